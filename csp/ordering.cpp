/*
 * Builds new vertex orders that keep each variable's values together. Each sort_partition form
 * gets a vertex list, either from GraphFastRootSort or from the caller. group_by_variable then
 * walks that list, moving every later value of a variable next to the first one met and recording
 * each group's size in new_dom. The form without pegged values checks the groups against dom_in
 * and hands new_order to Decode::reverse_in_place. The pegged forms pass the result to
 * finish_with_pegged. group_by_variable finishes all its checks before it writes to L, new_order
 * or new_dom.
 */
#include "csp/ordering.h"

#include <algorithm>
#include <cstddef>

#include "graph/decode.h"
#include "graph/logger.h"
#include "graph/root_sort.h"

namespace cfunc {

namespace {

// Entry 0 is not a size and is skipped, so {3, 2, 1, 4} sums to 7.
long long sum_of_sizes(const std::vector<int>& dom) {
    long long sum = 0;
    for (std::size_t i = 1; i < dom.size(); ++i) sum += dom[i];
    return sum;
}

/// Groups the vertices of L by variable in the order L first reaches each variable; positions
/// taken become -1. pegged_list is null for the form without pegged values. Returns -1, with
/// nothing touched, when the domain or the lists cannot be indexed safely.
int group_by_variable(int n, std::vector<int>& L, std::vector<int>& new_order, std::vector<int>& new_dom,
                      const std::vector<int>& dom_in, const std::vector<int>* pegged_list) {
    // Entry v is the variable (from 1) that owns value v.
    std::vector<int> var_of;
    // Values are numbered consecutively by variable, so dom_in {3, 2, 2, 1} gives var_of {1, 1, 2,
    // 2, 3}.
    for (std::size_t m = 1; m < dom_in.size(); ++m)
        for (int i = 0; i < dom_in[m]; ++i) var_of.push_back(static_cast<int>(m));
    // A negative size adds no entry but lowers the sum, so this check also refuses it.
    if (static_cast<long long>(var_of.size()) != sum_of_sizes(dom_in)) {
        Logger(0).line << "bizarre size of iset_no, exiting...-InitCSP_RLF<Graph_t>::compute_NEW_ordering";
        return -1;
    }
    if (dom_in.empty()) {
        Logger(0).line << "empty domain, no variable count-cfunc::sort_partition";
        return -1;
    }
    // var_of[v] is read for every vertex of L, so var_of must reach index n - 1.
    if (var_of.size() < static_cast<std::size_t>(n)) {
        Logger(0).line << "domain sizes add up to " << var_of.size() << ", fewer than the " << n
                       << " vertices of the graph-cfunc::sort_partition";
        return -1;
    }
    for (int v : L) {
        if (v != -1 && (v < 0 || v >= n)) {
            Logger(0).line << "vertex " << v << " of the ordering is not one of the " << n
                           << " vertices of the graph-cfunc::sort_partition";
            return -1;
        }
    }
    // The bitset gets at least one bit even when the graph has no vertices.
    BBIntrin pegged(n > 0 ? n : 1);
    if (pegged_list) {
        for (int v : *pegged_list) {
            if (v < 0 || v >= n) {
                Logger(0).line << "pegged value " << v << " is not one of the " << n
                               << " vertices of the graph-cfunc::sort_partition";
                return -1;
            }
            pegged.set_bit(v);
        }
    }

    new_order.clear();
    new_dom.assign(1, dom_in[0]);
    const std::size_t size = L.size();
    // With var_of {1, 1, 2, 2, 3} and L {2, 0, 4, 3, 1}: vertex 2 takes 3 (group 2), vertex 0
    // takes 1 (group 2), and vertex 4 stands alone. That gives new_order {2, 3, 0, 1, 4} and
    // new_dom {dom_in[0], 2, 2, 1}.
    for (std::size_t o = 0; o < size; ++o) {
        const int v = L[o];
        // Pegged values stay in L unchanged and never open or join a group.
        if (v == -1 || pegged.is_bit_set(v)) continue;
        new_order.push_back(v);
        L[o] = -1;
        int count = 1;
        const int var = var_of[static_cast<std::size_t>(v)];
        for (std::size_t p = o + 1; p < size; ++p) {
            const int w = L[p];
            if (w == -1 || pegged.is_bit_set(w) || var_of[static_cast<std::size_t>(w)] != var) continue;
            new_order.push_back(w);
            L[p] = -1;
            ++count;
        }
        new_dom.push_back(count);
    }
    return 0;
}

/// Forms with pegged values: checks the groups against the values left, then puts the pegged
/// values first in the reversed list.
int finish_with_pegged(int n, std::vector<int>& new_order, const std::vector<int>& new_dom,
                       const std::vector<int>& dom_in, const std::vector<int>& pegged) {
    const long long got = sum_of_sizes(new_dom);
    // The pegged values form no group, so they are subtracted from the values the domain counts.
    const long long expected = sum_of_sizes(dom_in) - static_cast<long long>(pegged.size());
    if (got != expected) {
        Logger(0).line << "bizarre ordering (taking into account pegged values), exiting...-cfunc::sort_partition";
        Logger(0).line << "nVal new ordering:" << got << " expected:" << expected;
        return -1;
    }
    new_order.insert(new_order.end(), pegged.begin(), pegged.end());
    // The pegged values, appended last, move to the front.
    std::reverse(new_order.begin(), new_order.end());
    if (new_order.size() != static_cast<std::size_t>(n)) {
        Logger(0).line << "bizarre ordering exiting...--InitCSP_RLF<Graph_t>::compute_NEW_ordering";
        Logger(0).line << "ordering size: " << new_order.size() << " NB_VAL:" << n;
        return -1;
    }
    return 0;
}

}  // namespace

int sort_partition(Ugraph<BBIntrin>& g, std::vector<int>& new_order, std::vector<int>& new_dom, int alg, int reverse,
                   const std::vector<int>& dom_in) {
    const int n = g.number_of_vertices();
    std::vector<int> L = GraphFastRootSort<Ugraph<BBIntrin>>(g).new_order(alg, reverse != 0, false);
    if (group_by_variable(n, L, new_order, new_dom, dom_in, nullptr) != 0) return -1;

    // new_dom has one entry per group after entry 0, so a variable with no value in L makes it
    // shorter than dom_in.
    if (new_dom.size() != dom_in.size()) {
        Logger(0).line << "bizarre new domain size, exiting...--InitCSP_RLF<Graph_t>::compute_NEW_ordering";
        return -1;
    }
    if (sum_of_sizes(new_dom) != sum_of_sizes(dom_in)) {
        Logger(0).line << "bizarre new domain values, exiting...--InitCSP_RLF<Graph_t>::compute_NEW_ordering";
        return -1;
    }
    Decode::reverse_in_place(new_order);
    return 0;
}

int sort_partition(Ugraph<BBIntrin>& g, std::vector<int>& new_order, std::vector<int>& new_dom, int alg, int reverse,
                   const std::vector<int>& dom_in, const std::vector<int>& pegged) {
    const int n = g.number_of_vertices();
    std::vector<int> L = GraphFastRootSort<Ugraph<BBIntrin>>(g).new_order(alg, reverse != 0, false);
    if (group_by_variable(n, L, new_order, new_dom, dom_in, &pegged) != 0) return -1;
    return finish_with_pegged(n, new_order, new_dom, dom_in, pegged);
}

int sort_partition(Ugraph<BBIntrin>& g, std::vector<int>& new_order, std::vector<int>& new_dom, std::vector<int>& order,
                   const std::vector<int>& dom_in, const std::vector<int>& pegged) {
    const int n = g.number_of_vertices();
    // The caller's list serves directly as L, so its taken entries become -1.
    if (group_by_variable(n, order, new_order, new_dom, dom_in, &pegged) != 0) return -1;
    return finish_with_pegged(n, new_order, new_dom, dom_in, pegged);
}

}  // namespace cfunc
