// Bodies of the root orderings; instantiated for the graph types of the system in root_sort.cpp.
#ifndef VARDOK_GRAPH_IMPL_ROOT_SORT_HPP
#define VARDOK_GRAPH_IMPL_ROOT_SORT_HPP

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <numeric>
#include <stdexcept>
#include <type_traits>

#include "bitsets/bitword.h"
#include "graph/common.h"
#include "graph/logger.h"
#include "graph/root_sort.h"

namespace root_sort_detail {

// Sizes a renumbered copy: vertex weights 1.0, edge weights the no-weight value.
inline void size_copy(Ugraph<BBIntrin>& out, int n) { out.init(n); }
template <class G, class W>
void size_copy(Graph_W<G, W>& out, int n) {
    out.init(n, W(1.0));
}
template <class G, class W>
void size_copy(Graph_EW<G, W>& out, int n) {
    out.init(n, Base_Graph_EW<G, W>::NO_WEIGHT);
}

// A renumbering that is not a permutation would drop or merge vertices (or write past the copy's
// rows); it is refused with the first bad value named.
inline bool is_renumbering(const std::vector<int>& new_index, int n, const char* where) {
    if (new_index.size() != static_cast<std::size_t>(n)) {
        Logger(0).line << "new order of " << new_index.size() << " entries for " << n << " vertices, not a permutation-"
                       << where;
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
        Logger(0).line << "copy holds " << to.number_of_vertices() << " vertices instead of " << n << ", not filled-"
                       << where;
        return -1;
    }
    to.set_name(from.name());
    to.aux_text = from.aux_text;

    // Row by row: row i of the source becomes row new_index[i] of the copy, so only one row of
    // the copy is written at a time. Each edge i < j is counted once, as add_edge would count it.
    std::uint64_t edges = 0;
    for (int i = 0; i < n; ++i) {
        const BITBOARD* const src = from.row(i).blocks;
        BBIntrin& dst = to.row(new_index[static_cast<std::size_t>(i)]);
        for (int b = 0; b < from.number_of_blocks(); ++b) {
            for (BITBOARD x = src[b]; x; x &= x - 1) {
                const int j = (b << 6) + bitword::lowest(x);
                if (j == i) continue;
                dst.set_bit(new_index[static_cast<std::size_t>(j)]);
                edges += j > i;
            }
        }
    }
    to.n_edges = edges;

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
        const BBIntrin& row = g.row(v);
        int sum = 0;
        for (int b = 0; b < row.nBB; ++b)
            for (BITBOARD x = row.blocks[b]; x; x &= x - 1)
                sum += deg[static_cast<std::size_t>((b << 6) + bitword::lowest(x))];
        support[static_cast<std::size_t>(v)] = sum;
    }
}

// Minimum picking is the degeneracy (minimum-width) order; deg ends up holding the degrees in
// the graph of the vertices not yet picked, support is never updated. The current degrees are
// also kept in cand's order (negated for maximum picking, INT_MAX once picked): each pick is the
// first position of the least key, the earliest candidate of the smallest (or largest) degree, as
// a scan of cand finds it. With minimum picking a key only falls until it is picked, so the least
// key of each run of 64 positions is kept too and a pick reads those before one run.
template <class Graph_t>
void GraphFastRootSort<Graph_t>::pick(const std::vector<int>& cand, bool minimum) {
    Ugraph<BBIntrin>& g = adjacency(graph);
    work.erase_all();
    if (n_vertices > 0) work.set_bit(0, n_vertices - 1);

    const std::size_t count = cand.size();
    std::vector<int> key(count, INT_MAX);
    std::vector<int> position(static_cast<std::size_t>(n_vertices), -1);
    for (std::size_t i = 0; i < count; ++i) {
        const int v = cand[i];
        if (position[static_cast<std::size_t>(v)] != -1) continue;  // a repeat never wins a scan
        position[static_cast<std::size_t>(v)] = static_cast<int>(i);
        const int d = deg[static_cast<std::size_t>(v)];
        key[i] = minimum ? d : -d;
    }
    const std::size_t runs = (count + 63) / 64;
    std::vector<int> run_least(runs, INT_MAX);
    auto refresh = [&](std::size_t r) {
        int least = INT_MAX;
        for (std::size_t i = 64 * r, end = std::min(count, 64 * r + 64); i < end; ++i) least = std::min(least, key[i]);
        run_least[r] = least;
    };
    if (minimum)
        for (std::size_t r = 0; r < runs; ++r) refresh(r);

    for (int k = 0; k < n_vertices; ++k) {
        std::size_t at = 0;
        int least = INT_MAX;
        if (minimum) {
            for (std::size_t r = 0; r < runs; ++r) least = std::min(least, run_least[r]);
            if (least == INT_MAX) break;
            std::size_t r = 0;
            while (run_least[r] != least) ++r;
            at = 64 * r;
        } else {
            for (std::size_t i = 0; i < count; ++i) least = std::min(least, key[i]);
            if (least == INT_MAX) break;
        }
        while (key[at] != least) ++at;
        const int best = cand[at];
        key[at] = INT_MAX;
        if (minimum) refresh(at / 64);
        nodes.push_back(best);
        work.erase_bit(best);

        const BITBOARD* const row = g.row(best).blocks;
        const BITBOARD* const left = work.blocks;
        for (int b = 0; b < work.nBB; ++b) {
            for (BITBOARD x = row[b] & left[b]; x; x &= x - 1) {
                const int u = (b << 6) + bitword::lowest(x);
                --deg[static_cast<std::size_t>(u)];
                const int pos = position[static_cast<std::size_t>(u)];
                if (pos == -1) continue;
                int& ku = key[static_cast<std::size_t>(pos)];
                if (minimum) {
                    --ku;
                    int& run = run_least[static_cast<std::size_t>(pos) / 64];
                    run = std::min(run, ku);
                } else {
                    ++ku;
                }
            }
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
        default: Logger(0).line << " GraphFastRootSort<Graph_t>::new_order-bizarre algorithm"; break;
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
