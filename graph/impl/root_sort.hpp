// Bodies of the root orderings; instantiated for the graph types of the system in root_sort.cpp.
#ifndef VARDOK_GRAPH_IMPL_ROOT_SORT_HPP
#define VARDOK_GRAPH_IMPL_ROOT_SORT_HPP

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <stdexcept>
#include <type_traits>

#include "graph/common.h"
#include "graph/logger.h"
#include "graph/root_sort.h"

namespace root_sort_detail {

// Sizes a renumbered copy: vertex weights 1.0, edge weights the no-weight value.
inline void size_copy(Ugraph<BBIntrin>& out, int n) { out.init(n); }
template <class G, class W>
void size_copy(Graph_W<G, W>& out, int n) { out.init(n, W(1.0)); }
template <class G, class W>
void size_copy(Graph_EW<G, W>& out, int n) { out.init(n, Base_Graph_EW<G, W>::NO_WEIGHT); }

// A renumbering that is not a permutation would drop or merge vertices (or write past the copy's
// rows); it is refused with the first bad value named.
inline bool is_renumbering(const std::vector<int>& new_index, int n, const char* where) {
    if (new_index.size() != static_cast<std::size_t>(n)) {
        Logger(0).line << "new order of " << new_index.size() << " entries for " << n
                       << " vertices, not a permutation-" << where;
        return false;
    }
    std::vector<int> owner(new_index.size(), -1);
    for (int v = 0; v < n; ++v) {
        const int x = new_index[static_cast<std::size_t>(v)];
        if (x < 0 || x >= n) {
            Logger(0).line << "new number " << x << " of vertex " << v << " outside 0.." << n - 1
                           << ", not a permutation-" << where;
            return false;
        }
        int& first = owner[static_cast<std::size_t>(x)];
        if (first != -1) {
            Logger(0).line << "new number " << x << " given to vertices " << first << " and " << v
                           << ", not a permutation-" << where;
            return false;
        }
        first = v;
    }
    return true;
}

// Common steps of every reorder variant; the weights, if any, are the caller's.
template <class Graph_t>
int renumbered_copy(Graph_t& src, int n, const std::vector<int>& new_index, Graph_t& out, Decode* decode,
                    const char* where) {
    if (!is_renumbering(new_index, n, where)) return -1;

    Ugraph<BBIntrin>& from = adjacency(src);
    Ugraph<BBIntrin>& to = adjacency(out);
    // Sizing the copy empties it, so a copy onto the graph being ordered would lose every edge.
    if (&from == &to) {
        Logger(0).line << "copy asked onto the graph being ordered, not filled-" << where;
        return -1;
    }
    size_copy(out, n);
    // A failed allocation leaves the copy without rows; filling it would write past them.
    if (to.number_of_vertices() != n) {
        Logger(0).line << "copy holds " << to.number_of_vertices() << " vertices instead of " << n
                       << ", not filled-" << where;
        return -1;
    }
    to.set_name(from.name());
    to.aux_text = from.aux_text;

    for (int i = 0; i < n; ++i) {
        BBIntrin& row = from.row(i);
        row.init_scan(i, BBObject::SCAN_FORWARD);
        for (int j = row.next_bit(); j != -1; j = row.next_bit()) {
            to.add_edge(new_index[static_cast<std::size_t>(i)], new_index[static_cast<std::size_t>(j)]);
        }
    }

    if (decode != nullptr) {
        std::vector<int> old_of_new(new_index);
        Decode::reverse_in_place(old_of_new);
        decode->add_ordering(old_of_new);
    }
    return 0;
}

}  // namespace root_sort_detail

template <class Graph_t>
GraphFastRootSort<Graph_t>::GraphFastRootSort(Graph_t& g)
    : graph(g),
      n_vertices(g.number_of_vertices()),
      deg(static_cast<std::size_t>(n_vertices), 0),
      support(static_cast<std::size_t>(n_vertices), 0) {
    work.init(n_vertices, true);
}

template <class Graph_t>
void GraphFastRootSort<Graph_t>::fill_stack_root() {
    nodes.resize(static_cast<std::size_t>(n_vertices));
    std::iota(nodes.begin(), nodes.end(), 0);
}

template <class Graph_t>
void GraphFastRootSort<Graph_t>::compute_deg_root() {
    Ugraph<BBIntrin>& g = adjacency(graph);
    for (int v = 0; v < n_vertices; ++v) deg[static_cast<std::size_t>(v)] = g.row(v).popcn64();
}

template <class Graph_t>
void GraphFastRootSort<Graph_t>::compute_support_root() {
    Ugraph<BBIntrin>& g = adjacency(graph);
    for (int v = 0; v < n_vertices; ++v) {
        BBIntrin& row = g.row(v);
        int sum = 0;
        row.init_scan(BBObject::SCAN_FORWARD);
        for (int u = row.next_bit(); u != -1; u = row.next_bit()) sum += deg[static_cast<std::size_t>(u)];
        support[static_cast<std::size_t>(v)] = sum;
    }
}

// Minimum picking is the degeneracy (minimum-width) order; deg ends up holding the degrees in
// the graph of the vertices not yet picked, support is never updated.
template <class Graph_t>
void GraphFastRootSort<Graph_t>::pick(const std::vector<int>& cand, bool minimum) {
    Ugraph<BBIntrin>& g = adjacency(graph);
    work.erase_all();
    if (n_vertices > 0) work.set_bit(0, n_vertices - 1);

    for (int k = 0; k < n_vertices; ++k) {
        int best = -1;
        int best_deg = minimum ? n_vertices : -1;
        for (int v : cand) {
            if (!work.is_bit_set(v)) continue;
            const int d = deg[static_cast<std::size_t>(v)];
            if (minimum ? d < best_deg : d > best_deg) {
                best = v;
                best_deg = d;
            }
        }
        nodes.push_back(best);
        work.erase_bit(best);

        BBIntrin& row = g.row(best);
        row.init_scan(BBObject::SCAN_FORWARD);
        for (int u = row.next_bit(); u != -1; u = row.next_bit()) {
            if (work.is_bit_set(u)) --deg[static_cast<std::size_t>(u)];
        }
    }
}

template <class Graph_t>
std::vector<int> GraphFastRootSort<Graph_t>::new_order(int alg, bool reverse, bool invert) {
    nodes.clear();
    std::vector<int> cand;
    switch (alg) {
        case 0:
        case 1:
            compute_deg_root();
            fill_stack_root();
            cand.swap(nodes);
            pick(cand, alg == 0);
            break;
        case 2:
        case 3:
            compute_deg_root();
            compute_support_root();
            fill_stack_root();
            if (alg == 2) {
                std::stable_sort(nodes.begin(), nodes.end(), com::has_smaller_val_with_tb<int>(deg, support));
            } else {
                std::stable_sort(nodes.begin(), nodes.end(), com::has_greater_val_with_tb<int>(deg, support));
            }
            cand.swap(nodes);
            pick(cand, alg == 2);
            break;
        case 4:
        case 5:
            compute_deg_root();
            fill_stack_root();
            if (alg == 4) {
                std::stable_sort(nodes.begin(), nodes.end(), com::has_greater_val<int>(deg));
            } else {
                std::stable_sort(nodes.begin(), nodes.end(), com::has_smaller_val<int>(deg));
            }
            break;
        case 6:
        case 7:
            compute_deg_root();
            compute_support_root();
            fill_stack_root();
            if (alg == 6) {
                std::stable_sort(nodes.begin(), nodes.end(), com::has_greater_val_with_tb<int>(deg, support));
            } else {
                std::stable_sort(nodes.begin(), nodes.end(), com::has_smaller_val_with_tb<int>(deg, support));
            }
            break;
        case 8:
            Logger(0).line << "NONE alg. sorting petition detected, returning trivial isomorphism- "
                              "GraphFastRootSort<Graph_t>::new_order()";
            fill_stack_root();
            return nodes;
        default:
            Logger(0).line << " GraphFastRootSort<Graph_t>::new_order-bizarre algorithm";
            break;
    }

    if (reverse && alg >= 0 && alg <= 7) std::reverse(nodes.begin(), nodes.end());
    if (invert) Decode::reverse_in_place(nodes);
    return nodes;
}

template <class Graph_t>
int GraphFastRootSort<Graph_t>::reorder(const std::vector<int>& new_index, Graph_t& out, Decode* decode) {
    return root_sort_detail::renumbered_copy(graph, n_vertices, new_index, out, decode,
                                             "GraphFastRootSort<Graph_t>::reorder");
}

template <class Graph_t>
GraphFastRootSort_W<Graph_t>::GraphFastRootSort_W(Graph_t& g)
    : GraphFastRootSort<Ugraph<BBIntrin>>(adjacency(g)), gw(g) {}

template <class Graph_t>
std::vector<int> GraphFastRootSort_W<Graph_t>::new_order(int alg, bool reverse, bool invert) {
    if (alg >= 0 && alg <= 8) return GraphFastRootSort<Ugraph<BBIntrin>>::new_order(alg, reverse, invert);
    if (alg != 100) {
        Logger(0).line << "bizarre algorithm- GraphFastRootSort_W<Graph_t>::new_order(...), exiting...";
        com::exit_process(-1);
    }

    this->nodes.resize(static_cast<std::size_t>(gw.number_of_vertices()));
    std::iota(this->nodes.begin(), this->nodes.end(), 0);
    using weight_t = typename std::decay_t<decltype(gw.w)>::value_type;
    if (reverse) {
        std::stable_sort(this->nodes.begin(), this->nodes.end(), com::has_smaller_val<weight_t>(gw.w));
    } else {
        std::stable_sort(this->nodes.begin(), this->nodes.end(), com::has_greater_val<weight_t>(gw.w));
    }
    if (invert) Decode::reverse_in_place(this->nodes);
    return this->nodes;
}

template <class Graph_t>
int GraphFastRootSort_W<Graph_t>::reorder(const std::vector<int>& new_index, Graph_t& out, Decode* decode) {
    const int n = this->n_vertices;
    const int st = root_sort_detail::renumbered_copy(gw, n, new_index, out, decode,
                                                     "GraphFastRootSort_W<Graph_t>::reorder");
    if (st != 0) return st;
    for (int v = 0; v < n; ++v) {
        out.w.at(static_cast<std::size_t>(new_index[static_cast<std::size_t>(v)])) = gw.w[static_cast<std::size_t>(v)];
    }
    return 0;
}

#endif
