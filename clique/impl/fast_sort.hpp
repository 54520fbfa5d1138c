// Bodies of the root-order chooser and the RLF drivers; instantiated in fast_sort.cpp.
#ifndef VARDOK_CLIQUE_IMPL_FAST_SORT_HPP
#define VARDOK_CLIQUE_IMPL_FAST_SORT_HPP

#include <cstddef>
#include <utility>
#include <vector>

#include "clique/clique_fo.h"
#include "clique/fast_sort.h"
#include "clique/info.h"
#include "clique/partition_inc.h"
#include "clique/qfunc.h"
#include "graph/decode.h"
#include "graph/logger.h"
#include "graph/root_sort.h"

namespace fast_sort_detail {

// The complement that the RLF searches run on; the edge-weighted graph keeps its table.
inline int complement_of(const Ugraph<BBIntrin>& src, Ugraph<BBIntrin>& out) { return src.create_complement(out); }
template <class G, class W>
int complement_of(const Graph_W<G, W>& src, Graph_W<G, W>& out) {
    return src.create_complement(out);
}
template <class G, class W>
int complement_of(const Graph_EW<G, W>& src, Graph_EW<G, W>& out) {
    // The weight table and vertex count are copied over before the inner graph is complemented, so
    // out carries src's weights alongside the complemented edges.
    out.we = src.we;
    out.n = src.n;
    return src.g.create_complement(out.g);
}

// One body for the three driver forms: sizes and held_back may be null.
template <class Graph_t>
int rlf_driver(Graph_t& g, const std::vector<int>* held_back, int alg, int reverse, double time_limit,
               std::vector<int>& order, int& classes, int& tail, std::vector<int>* sizes) {
    const int n = g.number_of_vertices();
    GraphFastRootSort<Graph_t> presort(g);
    const std::vector<int> P = presort.new_order(alg, reverse != 0, true);
    Graph_t G1;
    Decode D1;
    // D1 records the presort's renumbering so the order found on the complement can be mapped back
    // to g's vertex numbers after the search.
    if (presort.reorder(P, G1, &D1) == -1) return -1;
    Graph_t G2;
    if (complement_of(G1, G2) == -1) return -1;

    CliqueFO<Graph_t> search(G2, CLQParam());
    // The limit is set through the class, so it applies to every CliqueFO search of this graph
    // type, not only this one.
    CliqueFO<Graph_t>::TIME_LIMIT_NEXT_CLIQUE = time_limit;

    int k;
    if (held_back != nullptr) {
        // Every held-back vertex is checked before any is used, so a bad one returns -1 before the
        // search runs.
        for (int v : *held_back) {
            if (v < 0 || v >= n) {
                Logger(0).line << "held-back vertex " << v << " outside 0.." << n - 1
                               << "-CliqueFastSort<Graph_t>::rlf_ordering_driver()";
                return -1;
            }
        }
        BBIntrin start(n, true);
        // The guard keeps an empty graph from asking for the range 0..-1.
        if (n > 0) start.set_bit(0, n - 1);
        // P[v] is taken as v's number in the presorted graph; clearing that bit keeps the vertex
        // out of the RLF search.
        for (int v : *held_back) start.erase_bit(P[static_cast<std::size_t>(v)]);
        k = search.rlf_ordering(start, order, classes, tail, *sizes);
        if (k == -1) return -1;
        // Held-back vertices go on the end, in the order the caller listed them.
        for (int v : *held_back) order.push_back(P[static_cast<std::size_t>(v)]);
        // A held-back vertex listed twice is appended twice, e.g. n=4 with held_back {3,3} gives
        // five entries, so the length test rejects it.
        if (static_cast<int>(order.size()) != n) {
            Logger(0).line << "bizarre sorting of vertices, exiting...- CliqueFastSort<Graph_t>::rlf_ordering_driver()";
            return -1;
        }
    } else if (sizes != nullptr) {
        k = search.rlf_ordering(order, classes, tail, *sizes);
        if (k == -1) {
            Logger(0).line << "bizarre rlf ordering, CliqueFastSort<Graph_t>::rlf_ordering_driver()";
            return -1;
        }
    } else {
        // This form passes neither classes nor sizes, so the search fills only order and tail.
        k = search.rlf_ordering(order, tail);
        if (k == -1) return -1;
    }

    // Back to g's vertices, then from the list of placements to new numbers.
    for (auto it = D1.orderings.rbegin(); it != D1.orderings.rend(); ++it)
        for (int& x : order) x = (*it)[static_cast<std::size_t>(x)];
    Decode::reverse_in_place(order);
    // k is the search's own result; new_order takes it as the bound d for the RLF order.
    return k;
}

}  // namespace fast_sort_detail

template <class Graph_t>
bool CliqueFastSort<Graph_t>::rlf_wins(int c_deg, int d, int tail, int lb) {
    // When RLF's count equals lb it is chosen without comparing it to the degree order.
    if (d == lb) return true;
    const int gain = c_deg - d;
    // gain is how many fewer classes RLF needs than the degree order; no saving means no switch.
    if (gain <= 0) return false;
    if (tail == 0) return true;
    // Example with tail nonzero: c_deg=20, d=17, lb=10 gives gain 3 and ratio 3/7, about 0.43,
    // tested against RLF_GAIN_RATIO. The d==lb case above keeps the divisor nonzero; with d below
    // lb the ratio is negative and the test fails.
    return static_cast<double>(gain) / static_cast<double>(d - lb) > RLF_GAIN_RATIO;
}

template <class Graph_t>
std::vector<int> CliqueFastSort<Graph_t>::new_order(clqo::init_order_t code, clqo::init_order_t& applied, int lb,
                                                    bool reverse, bool /*unused*/, int* bound) {
    // The bound is cleared first, so callers read 0 unless an RLF order is returned.
    if (bound != nullptr) *bound = 0;
    std::vector<int> result;
    switch (code) {
        case clqo::MIN_WIDTH:
            // MIN_WIDTH maps to sorter algorithm 0 and DEG_APPLIED below to algorithm 2; sort_id
            // records which one ran.
            result = GraphFastRootSort<Graph_t>(g).new_order(0, reverse, true);
            applied = clqo::MIN_WIDTH;
            all_info.sort_id = 0;
            all_info.sort_flag = true;
            return result;
        case clqo::DEG_APPLIED:
            result = GraphFastRootSort<Graph_t>(g).new_order(2, reverse, true);
            applied = clqo::DEG_APPLIED;
            all_info.sort_id = 2;
            all_info.sort_flag = true;
            return result;
        case clqo::RLF: {
            // applied and all_info are set before the search, so a failed RLF run still leaves
            // them marked RLF while an empty vector is returned.
            applied = clqo::RLF;
            all_info.sort_id = 5;
            all_info.sort_flag = false;
            int tail = 0;
            // The driver always runs with algorithm 5 and reverse set, whatever reverse the caller
            // passed.
            const int d = rlf_ordering_driver(g, 5, 1, RLF_TIME_LIMIT, result, tail);
            if (d == -1) return {};
            if (bound != nullptr) *bound = d;
            return result;
        }
        case clqo::AUTO: {
            // AUTO always sorts by degree with reverse set, ignoring the reverse argument, and
            // scores that order by its greedy colour count.
            result = GraphFastRootSort<Graph_t>(g).new_order(2, true, true);
            const int c_deg = eval_ord_partition(g, result);
            int tail = 0;
            std::vector<int> rlf;
            const int d = rlf_ordering_driver(g, 5, 1, RLF_TIME_LIMIT, rlf, tail);
            // A failed RLF search ends AUTO with an empty vector rather than falling back to the
            // degree order.
            if (d == -1) return {};
            // If eval_ord_partition fails, c_deg is -1, gain is negative and the degree order is
            // kept unless d equals lb.
            if (rlf_wins(c_deg, d, tail, lb)) {
                result = std::move(rlf);
                applied = clqo::RLF;
                if (bound != nullptr) *bound = d;
                all_info.sort_id = 5;
                all_info.sort_flag = false;
            } else {
                applied = clqo::DEG_APPLIED;
                all_info.sort_id = 2;
                all_info.sort_flag = true;
            }
            return result;
        }
        // An unhandled code returns an empty vector and leaves applied and all_info as they were.
        default: return result;
    }
}

template <class Graph_t>
int CliqueFastSort<Graph_t>::rlf_ordering_driver(Graph_t& gr, int alg, int reverse, double time_limit,
                                                 std::vector<int>& order, int& tail) {
    // classes is a local here, so this form drops the class count.
    int classes = 0;
    return fast_sort_detail::rlf_driver(gr, nullptr, alg, reverse, time_limit, order, classes, tail, nullptr);
}

template <class Graph_t>
int CliqueFastSort<Graph_t>::rlf_ordering_driver(Graph_t& gr, int alg, int reverse, double time_limit,
                                                 std::vector<int>& order, int& classes, int& tail,
                                                 std::vector<int>& sizes) {
    return fast_sort_detail::rlf_driver(gr, nullptr, alg, reverse, time_limit, order, classes, tail, &sizes);
}

template <class Graph_t>
int CliqueFastSort<Graph_t>::rlf_ordering_driver(Graph_t& gr, std::vector<int>& held_back, int alg, int reverse,
                                                 double time_limit, std::vector<int>& order, int& classes, int& tail,
                                                 std::vector<int>& sizes) {
    return fast_sort_detail::rlf_driver(gr, &held_back, alg, reverse, time_limit, order, classes, tail, &sizes);
}

template <class Graph_t>
int CliqueFastSort<Graph_t>::eval_ord_partition(Graph_t& gr, std::vector<int>& order) {
    const int n = gr.number_of_vertices();
    // The early return avoids building a bitset over 0..-1.
    if (n == 0) return 0;
    Graph_t H;
    if (GraphFastRootSort<Graph_t>(gr).reorder(order, H, nullptr) == -1) return -1;
    BBIntrin all(n, true);
    all.set_bit(0, n - 1);
    // The result is the number of colours a greedy pass uses on the reordered graph, taken over
    // all vertices.
    return qfunc::greedy_colour_count(adjacency(H), all);
}

// The independent sets are cliques of the complement, taken out one after another by the
// incremental partition, whose decode record maps them back through the presort.
template <class Graph_t>
int CliqueFastSort<Graph_t>::iset_partition_rlf(const Graph_t& gr, cover_t<std::vector<int>>& cover, int alg,
                                                bool reverse) {
    // cover is emptied first, so an empty graph returns 0 with no sets left over from an earlier
    // call.
    cover.sets.clear();
    cover.units.clear();
    const int n = gr.number_of_vertices();
    if (n == 0) {
        Logger(0).line << "iset_partition_rlf()-RLF over an empty graph";
        return 0;
    }

    Graph_t H;
    if (fast_sort_detail::complement_of(gr, H) == -1) return -1;
    Decode D;
    // Algorithm 8 skips the presort, leaving D as constructed.
    if (alg != 8) {
        GraphFastRootSort<Graph_t> presort(H);
        const std::vector<int> P = presort.new_order(alg, reverse, true);
        // An algorithm number the sorter refuses (its line written) leaves the complement as it is.
        Graph_t renumbered;
        if (presort.reorder(P, renumbered, &D) == 0) H = std::move(renumbered);
    }

    CliquePartitionInc<Clique<Graph_t>> partition(H);
    if (partition.init() == -1) return -1;
    partition.clq.decode = D;

    BBIntrin left(n, true);
    left.set_bit(0, n - 1);
    std::vector<int> q;
    while (partition.n_remaining > 0) {
        partition.next_clique(q, RLF_TIME_LIMIT);
        if (q.empty()) break;
        // Once a single-vertex clique comes back, every vertex still in left is listed in units as
        // its own set and the loop stops; e.g. n=5 with sets {0,1} and {2,3}, then a singleton,
        // leaves units [4] and returns 3.
        if (q.size() == 1) {
            left.to_vector(cover.units);
            break;
        }
        // left tracks the vertices not yet placed in a set, which is what units receives.
        for (int v : q) left.erase_bit(v);
        cover.sets.push_back(q);
    }
    return static_cast<int>(cover.sets.size() + cover.units.size());
}

#endif
