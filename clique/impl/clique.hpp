// Bodies of the clique search base; instantiated for the graph types of the system in clique.cpp.
#ifndef VARDOK_CLIQUE_IMPL_CLIQUE_HPP
#define VARDOK_CLIQUE_IMPL_CLIQUE_HPP

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <numeric>
#include <utility>

#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "bitsets/bitword.h"
#include "clique/amts.h"
#include "clique/clique.h"
#include "clique/fast_sort.h"
#include "clique/info.h"
#include "clique/numeric.h"
#include "clique/qfunc.h"
#include "graph/common.h"
#include "graph/logger.h"
#include "graph/root_sort.h"

namespace clique_detail {

// The graph object keeps its address for the caller: only its contents are replaced. The
// renumbered copies carry weights 1.0 (Graph_W) and the no-weight table (Graph_EW).
// Moved, not copied: a copy would hold the graph a third time while the search's own copy and
// the old rows are still there.
inline void assign_renumbered(Ugraph<BBIntrin>& dst, Ugraph<BBIntrin>&& src) { dst = std::move(src); }
template <class G, class W>
void assign_renumbered(Graph_W<G, W>& dst, Graph_W<G, W>&& src) {
    dst.g = std::move(src.g);
    dst.w = std::move(src.w);
}
template <class G, class W>
void assign_renumbered(Graph_EW<G, W>& dst, Graph_EW<G, W>&& src) {
    dst.g = std::move(src.g);
    dst.we = std::move(src.we);
    dst.n = src.n;
}

// The old rows of a renumbered graph are many small blocks in the middle of the heap, which the
// allocator keeps mapped; the search's classes, allocated next, would otherwise add to them
// rather than reuse them. Handing the free pages back walks the whole heap and makes the next
// allocations fault their pages in again, so it is done only when the rows freed are large.
inline void release_freed_memory(double freed_bytes) {
    constexpr double WORTH_RELEASING = 8.0 * 1024 * 1024;
#ifdef __GLIBC__
    if (freed_bytes >= WORTH_RELEASING) malloc_trim(0);
#else
    (void)freed_bytes;
#endif
}

// A negative length must fail as a length error, not reach operator new as a huge size.
template <class T>
T* new_array(int count) {
    if (count < 0) throw std::bad_array_new_length();
    return new T[static_cast<std::size_t>(count)]();
}

inline const char* const HYPHEN_LINE = "---------------------------------------";

}  // namespace clique_detail

template <class Graph_t>
Clique<Graph_t>::Clique(Graph_t& gr, const CLQParam& param)
    : CLQParam(param), g(&gr), depth_cap(gr.number_of_vertices()), n(gr.number_of_vertices()), run_time_limit(DBL_MAX) {
    res.clear();
}

// The base bodies, not the slots: a subclass has already freed its own storage.
template <class Graph_t>
Clique<Graph_t>::~Clique() {
    Clique<Graph_t>::clear_bitarrays();
    Clique<Graph_t>::clear_nodelists();
    delete[] path;
    path = nullptr;
    Clique<Graph_t>::clear_color_labels();
    Clique<Graph_t>::clear_color_sets();
}

template <class Graph_t>
void Clique<Graph_t>::set_graph(Graph_t* gr) {
    clear_all();
    g = gr;
    ub = CLQ_NONE;
    lb = 0;
    incumbent_size = 0;
    depth_cap = n = g->number_of_vertices();
}

template <class Graph_t>
double Clique<Graph_t>::allocation_bytes(int n, int depth, int mask) {
    const double v = std::max(n, 0);
    const double d = std::max(depth, 0);
    const double row = sizeof(BBIntrin) + 8.0 * (n > 0 ? (n - 1) / 64 + 1 : 0);
    double bytes = v * sizeof(int);                                                       // path
    if (mask & 1) bytes += (d + 1) * row;                                                 // bbs, bbroot
    if (mask & 2) bytes += d * (sizeof(nodelist_t) + v * sizeof(int)) + v * sizeof(int);  // and the root list
    if (mask & 4) bytes += d * sizeof(int*) + v * sizeof(int);                            // labels of depth 0
    if (mask & 16) bytes += std::min(2.0 * (d + 1), v) * row;                             // colour classes
    if (mask & 8) bytes += 2.0 * row;                                                     // uncoloured, class
    return bytes;
}

template <class Graph_t>
int Clique<Graph_t>::init_path() {
    int* fresh = clique_detail::new_array<int>(n);
    std::fill(fresh, fresh + n, -1);
    delete[] path;
    path = fresh;
    return 0;
}

template <class Graph_t>
int Clique<Graph_t>::init_bitarrays() {
    clear_bitarrays();
    bbs = clique_detail::new_array<BBIntrin>(depth_cap);
    for (int d = 0; d < depth_cap; ++d) bbs[d].init(n, true);
    bbroot.init(n, true);
    bbroot.set_bit(0, n - 1);
    return 0;
}

template <class Graph_t>
int Clique<Graph_t>::init_nodelists() {
    clear_nodelists();
    nodelists = clique_detail::new_array<nodelist_t>(depth_cap);
    nodelists_count = depth_cap;
    for (int d = 0; d < depth_cap; ++d) {
        // Left unwritten: pages that no list reaches are never brought into memory.
        nodelists[d].items = new int[static_cast<std::size_t>(std::max(n, 0))];
        nodelists[d].top = 0;
    }
    root_nodelist.items = clique_detail::new_array<int>(n);
    std::iota(root_nodelist.items, root_nodelist.items + n, 0);
    root_nodelist.top = n - 1;
    return 0;
}

template <class Graph_t>
int Clique<Graph_t>::init_color_labels() {
    clear_color_labels();
    try {
        // Null rows first, so that a failure half-way leaves only rows clear_color_labels frees.
        color_labels = clique_detail::new_array<int*>(depth_cap);
        color_labels_count = depth_cap;
        if (depth_cap > 0) {
            color_labels[0] = clique_detail::new_array<int>(n);
            std::fill(color_labels[0], color_labels[0] + n, n);
        }
    } catch (const std::exception&) {
        throw std::exception();
    }
    return 0;
}

template <class Graph_t>
int Clique<Graph_t>::init_color_sets() {
    clear_color_sets();
    const long long wanted = 2LL * (static_cast<long long>(depth_cap) + 1);
    const int count = static_cast<int>(std::min(wanted, static_cast<long long>(n)));
    color_sets = clique_detail::new_array<BBIntrin>(count);
    color_sets_count = count;
    for (int k = 0; k < count; ++k) color_sets[k].init(n, true);
    return 0;
}

template <class Graph_t>
int Clique<Graph_t>::init_others() {
    bb_uncoloured.init(n, true);
    bb_class.init(n, true);
    return 0;
}

template <class Graph_t>
void Clique<Graph_t>::clear_bitarrays() {
    delete[] bbs;
    bbs = nullptr;
}

// Freed by the count of the last allocation: depth_cap may already hold the next size.
template <class Graph_t>
void Clique<Graph_t>::clear_nodelists() {
    if (nodelists != nullptr) {
        for (int d = 0; d < nodelists_count; ++d) delete[] nodelists[d].items;
        delete[] nodelists;
        nodelists = nullptr;
    }
    nodelists_count = 0;
    delete[] root_nodelist.items;
    root_nodelist.items = nullptr;
    root_nodelist.top = -1;
}

template <class Graph_t>
void Clique<Graph_t>::clear_color_labels() {
    if (color_labels != nullptr) {
        for (int d = 0; d < color_labels_count; ++d) delete[] color_labels[d];
        delete[] color_labels;
        color_labels = nullptr;
    }
    color_labels_count = 0;
}

template <class Graph_t>
void Clique<Graph_t>::clear_color_sets() {
    delete[] color_sets;
    color_sets = nullptr;
    color_sets_count = 0;
}

template <class Graph_t>
void Clique<Graph_t>::clear_all() {
    clear_bitarrays();
    clear_nodelists();
    delete[] path;
    path = nullptr;
    clear_color_labels();
    clear_color_sets();
}

template <class Graph_t>
int Clique<Graph_t>::search_allocation(clqo::search_alloc_t a) {
    Logger(3).line << "init search allocation-clique<Graph_t>::search_allocation()";

    int size = a.size;
    if (size < 1) {
        // No branch of a search is deeper than the largest neighbourhood plus its vertex.
        const Ugraph<BBIntrin>& ug = adjacency(*g);
        int max_deg = 0;
        for (int v = 0; v < n; ++v) max_deg = std::max(max_deg, ug.row(v).popcn64());
        size = max_deg + 1;
    }
    depth_cap = size;

    try {
        if (init_path() == -1) return -1;
        if (a.flags & 1) {
            Logger(3).line << "init bit array allocation-clique<Graph_t>::search_allocation()";
            if (init_bitarrays() == -1) return -1;
        }
        if (a.flags & 2) {
            Logger(3).line << "init nodelists-clique<Graph_t>::search_allocation()";
            if (init_nodelists() == -1) return -1;
        }
        if (a.flags & 4) {
            Logger(3).line << "init color labels-clique<Graph_t>::search_allocation()";
            if (init_color_labels() == -1) return -1;
        }
        if (a.flags & 16) {
            Logger(3).line << "init color sets-clique<Graph_t>::search_allocation()";
            if (init_color_sets() == -1) return -1;
        }
        if (a.flags & 8) {
            Logger(3).line << "init others-clique<Graph_t>::search_allocation()";
            if (init_others() == -1) return -1;
        }
    } catch (const std::exception& e) {
        Logger(0).line << e.what();
        Logger(0).line << clique_detail::HYPHEN_LINE;
        return -1;
    }

    Logger(3).line << clique_detail::HYPHEN_LINE;
    return 0;
}

template <class Graph_t>
bool Clique<Graph_t>::check_alg() {
    if ((alg >= 0 && alg <= 6) || (alg >= 1000 && alg <= 1010)) return true;
    Logger(0).line << "setup unknown algorithm-Clique<Graph_t>::check_alg()";
    return false;
}

template <class Graph_t>
int Clique<Graph_t>::apply_renumbering(const std::vector<int>& new_index) {
    GraphFastRootSort<Graph_t> sorter(*g);
    Graph_t copy;
    if (sorter.reorder(new_index, copy, &decode) == -1) return -1;
    const Ugraph<BBIntrin>& rows = adjacency(*g);
    const double freed = 8.0 * rows.number_of_vertices() * rows.number_of_blocks();
    clique_detail::assign_renumbered(*g, std::move(copy));
    clique_detail::release_freed_memory(freed);
    return 0;
}

// Below density 0.01, and for codes 1 and 6, a degree order; codes 0 and 2 go to the chooser;
// any other code keeps the numbering.
template <class Graph_t>
int Clique<Graph_t>::sorting_at_root() {
    if (init_order != NONE) {
        const double density = adjacency(*g).density(true);
        if (!rlf_dense_enough(density) || init_order == MIN_WIDTH || init_order == MAX_DEG) {
            all_info.sort_id = 2;
            all_info.sort_flag = true;
            GraphFastRootSort<Graph_t> sorter(*g);
            const std::vector<int> new_index = init_order == MAX_DEG ? sorter.new_order(3, false, true)
                                                                     : sorter.new_order(2, true, true);
            if (apply_renumbering(new_index) == -1) {
                res.order_code = applied_order;
                return -1;
            }
            applied_order = DEG_APPLIED;
        } else if (init_order == AUTO || init_order == RLF) {
            const init_order_t before = applied_order;
            const std::vector<int> new_index = CliqueFastSort<Graph_t>(*g).new_order(init_order, applied_order, lb,
                                                                                     true, true, nullptr);
            if (new_index.empty() || apply_renumbering(new_index) == -1) {
                applied_order = before;
                res.order_code = applied_order;
                return -1;
            }
        }
    }
    res.order_code = applied_order;
    return 0;
}

// No code-6 branch: a caller that gets new_index back empty keeps its own numbering.
template <class Graph_t>
int Clique<Graph_t>::sorting_at_root(std::vector<int>& new_index) {
    if (init_order != NONE) {
        const double density = adjacency(*g).density(true);
        std::vector<int> order;
        const init_order_t before = applied_order;
        if (!rlf_dense_enough(density) || init_order == MIN_WIDTH) {
            all_info.sort_id = 2;
            all_info.sort_flag = true;
            order = GraphFastRootSort<Graph_t>(*g).new_order(2, true, true);
            applied_order = DEG_APPLIED;
        } else if (init_order == AUTO || init_order == RLF) {
            order = CliqueFastSort<Graph_t>(*g).new_order(init_order, applied_order, lb, true, true, nullptr);
            if (order.empty()) {
                applied_order = before;
                res.order_code = applied_order;
                return -1;
            }
        } else {
            res.order_code = applied_order;
            return 0;
        }
        if (apply_renumbering(order) == -1) {
            applied_order = before;
            res.order_code = applied_order;
            return -1;
        }
        new_index = std::move(order);
    }
    res.order_code = applied_order;
    return 0;
}

template <class Graph_t>
int Clique<Graph_t>::keep_greedy_clique(int c, std::vector<int>& clq, int& bound) {
    if (c > bound) bound = c;
    if (c >= bound) {
        res.solutions.clear();
        res.add_solution(clq);
        if (!qfunc::is_clique(*g, clq)) {
            Logger(0).line << "bizarre initial heur-Clique<Graph_t>::compute_non_heur_lb";
            com::exit_process(-1);
        }
    }
    return bound;
}

template <class Graph_t>
int Clique<Graph_t>::compute_non_heur_lb(int& bound) {
    BBIntrin all(n, true);
    all.set_bit(0, n - 1);
    std::vector<int> clq;
    const int c = qfunc::greedy_clique_LB_max_deg(*g, all, clq, false);
    return keep_greedy_clique(c, clq, bound);
}

template <class Graph_t>
int Clique<Graph_t>::compute_non_heur_lb(BBIntrin& bb, int& bound) {
    BBIntrin subset(bb);
    std::vector<int> clq;
    const int c = qfunc::greedy_clique_LB_max_deg(*g, subset, clq, false);
    if (c == 0) {
        bound = 0;
        return 0;
    }
    return keep_greedy_clique(c, clq, bound);
}

template <class Graph_t>
int Clique<Graph_t>::compute_heur_lb(int& bound) {
    AMTSexec amts = set_up_amts(time_limit_heur);
    // Unweighted: stop at a clique of every vertex. Weighted: at the weight of all vertices.
    std::vector<double> weights;
    if (amts_detail::vertex_weights(*g, weights)) {
        double total = 0;
        for (double w : weights) total += w;
        amts.target = com::saturate_to_int(total);
    } else {
        amts.target = -1;
    }
    const int c = com::saturate_to_int(amts.run(*g, true, nullptr));
    if (c > bound) {
        res.solutions.clear();
        res.add_solution(amts.solution);
        res.lb = c;
        bound = c;
    }
    return bound;
}

template <class Graph_t>
int Clique<Graph_t>::greedy_color_bound() {
    if (n <= 0) return 0;
    BBIntrin all(n, true);
    all.set_bit(0, n - 1);
    return qfunc::greedy_colour_count(adjacency(*g), all);
}

template <class Graph_t>
int Clique<Graph_t>::allocation_mask() const {
    if ((alg >= 0 && alg <= 1) || alg == 3 || alg == 6 || (alg >= 1000 && alg <= 1010)) return 31;
    if (alg == 4 || alg == 5) return 11;
    Logger(0).line << "Clique<Graph_t>::allocation(int ub)-algorithm not known during setup, allocation cancelled";
    return -1;
}

template <class Graph_t>
int Clique<Graph_t>::allocate_search() {
    const int mask = allocation_mask();
    if (mask == -1) return -1;
    const int size = ub == -1 ? n : ub;
    return search_allocation(clqo::search_alloc_t{size, mask}) == -1 ? -1 : 0;
}

namespace clique_detail {

/// Appends the members of s to nl in increasing order; returns their number.
template <class NodeList>
int append_members(const BBIntrin& s, NodeList& nl) {
    const int before = nl.top;
    for (int b = 0; b < s.nBB; ++b)
        for (BITBOARD w = s.blocks[b]; w; w &= w - 1) nl.items[++nl.top] = (b << 6) + bitword::lowest(w);
    return nl.top - before;
}

/// Lowest member of s above v; -1 when none.
inline int next_above(const BBIntrin& s, int v) {
    int b = v >> 6;
    BITBOARD w = s.blocks[b] & Tables::mask_left[v & 63];
    while (w == 0) {
        if (++b >= s.nBB) return -1;
        w = s.blocks[b];
    }
    return (b << 6) + bitword::lowest(w);
}

/// Members of s adjacent to the row, counted up to limit.
inline int neighbours_in(const BITBOARD* row, const BBIntrin& s, int limit, int& last) {
    int count = 0;
    for (int b = 0; b < s.nBB; ++b)
        for (BITBOARD w = s.blocks[b] & row[b]; w; w &= w - 1) {
            last = (b << 6) + bitword::lowest(w);
            if (++count == limit) return count;
        }
    return count;
}

}  // namespace clique_detail

// Both partitionings start alike: an empty branching list and every vertex of bb uncoloured;
// nothing to colour, or no class to colour into, is logged and leaves the list empty.
template <class Graph_t>
bool Clique<Graph_t>::start_partitioning(int k_max, const BBIntrin& bb, nodelist_t& nl) {
    nl.top = -1;
    bb_uncoloured = bb;
    if (bb_uncoloured.is_empty()) {
        Logger(0).line << "Clique<Graph_t>::partitioning()-bizarre empty set for partitioning";
        return false;
    }
    if (k_max == 0) {
        Logger(0).line << "Clique<Graph_t>::partitioning()-bizarre lb for partitioning";
        return false;
    }
    return true;
}

// Only lb colours are built: the vertices that need more are the ones a larger clique starts from.
template <class Graph_t>
int Clique<Graph_t>::partitioning(int k_max) {
    if (!start_partitioning(k_max, bbroot, root_nodelist)) return 0;
    const Ugraph<BBIntrin>& ug = adjacency(*g);
    const int nbb = bb_uncoloured.nBB;
    BITBOARD* const U = bb_uncoloured.blocks;
    BITBOARD* const W = bb_class.blocks;
    int left = bb_uncoloured.popcn64();
    for (int k = 1; k <= k_max; ++k) {
        std::copy(U, U + nbb, W);
        for (int b = 0; b < nbb;) {
            if (W[b] == 0) {
                ++b;
                continue;
            }
            const int bit = bitword::lowest(W[b]);
            const BITBOARD mask = BITBOARD(1) << bit;
            W[b] &= ~mask;
            U[b] &= ~mask;
            if (--left == 0) return 0;
            const BITBOARD* const row = ug.row((b << 6) + bit).blocks;
            for (int i = b; i < nbb; ++i) W[i] &= ~row[i];
        }
    }
    return clique_detail::append_members(bb_uncoloured, root_nodelist);
}

// Before a vertex of class k (k >= 3) stays there, it is moved into an earlier class j that holds
// none of its neighbours, or that holds one, w, which can itself move up to a class between j and k.
template <class Graph_t>
int Clique<Graph_t>::partitioning(int k_max, BBIntrin& bb, nodelist_t& nl) {
    if (!start_partitioning(k_max, bb, nl)) return 0;
    // Without room for the classes nothing is pruned: every vertex is branched on.
    if (k_max >= color_sets_count) {
        Logger(0).line << "colour classes 1.." << k_max << " asked for, " << std::max(color_sets_count - 1, 0)
                       << " allocated: every vertex left to branch on-Clique<Graph_t>::partitioning(...)";
        return clique_detail::append_members(bb_uncoloured, nl);
    }
    const Ugraph<BBIntrin>& ug = adjacency(*g);
    const int nbb = bb_uncoloured.nBB;
    int left = bb_uncoloured.popcn64();
    for (int k = 1; k <= k_max; ++k) {
        BBIntrin& Ck = color_sets[k];
        Ck = bb_uncoloured;
        for (int v = Ck.lsbn64(); v != -1; v = clique_detail::next_above(Ck, v)) {
            bb_uncoloured.erase_bit(v);
            const BITBOARD* const row_v = ug.row(v).blocks;
            bool recoloured = false;
            for (int j = 1; j <= k - 2 && !recoloured; ++j) {
                BBIntrin& Cj = color_sets[j];
                int w = -1;
                const int met = clique_detail::neighbours_in(row_v, Cj, 2, w);
                if (met == 0) {
                    Cj.set_bit(v);
                    Ck.erase_bit(v);
                    recoloured = true;
                } else if (met == 1) {
                    const BITBOARD* const row_w = ug.row(w).blocks;
                    for (int l = j + 1; l <= k - 1; ++l) {
                        int unused = -1;
                        if (clique_detail::neighbours_in(row_w, color_sets[l], 1, unused) != 0) continue;
                        color_sets[l].set_bit(w);
                        Cj.set_bit(v);
                        Cj.erase_bit(w);
                        Ck.erase_bit(v);
                        recoloured = true;
                        break;
                    }
                }
            }
            if (--left == 0) return 0;
            if (!recoloured) {
                BITBOARD* const c = Ck.blocks;
                for (int i = v >> 6; i < nbb; ++i) c[i] &= ~row_v[i];
            }
        }
    }
    return clique_detail::append_members(bb_uncoloured, nl);
}

template <class Graph_t>
void Clique<Graph_t>::reset_result(bool clear_decode) {
    res.clear();
    if (clear_decode) decode.clear();
    Ugraph<BBIntrin>& ug = adjacency(*g);
    res.name = ug.name();
    res.n = n;
    const std::uint64_t m = ug.number_of_edges(true);
    res.m = m > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(m);
    res.alg = alg;
    res.time_limit = com::saturate_to_int(time_limit);
}

template <class Graph_t>
int Clique<Graph_t>::set_up() {
    if (n == 0) {
        Logger(0).line << "bizarre graph with no vertices! - Clique<Graph_t>::set_up()";
        Logger(0).line << "exiting...";
        com::exit_process(-1);
    }

    ub = n;
    lb = initial_lb;
    if (unrolled) {
        Logger(0).line << "setup for unrolled currently switched off - Clique<Graph_t>::set_up()";
        return -1;
    }

    reset_result(true);
    if (!check_alg()) return -1;
    if (sorting_at_root() == -1) return -1;

    res.lb = lb;
    res.add_solution(std::vector<int>{0});
    all_info.lb_init = lb;

    if (no_amts != 1) {
        res.tic(true);
        lb = compute_heur_lb(lb);
        all_info.lb_heur = lb;
        res.toc(true);
    }

    ub = std::min(ub, max_ub);
    ub = std::min(ub, greedy_color_bound());

    res.lb = lb;
    incumbent_size = lb;
    if (lb >= ub) {
        res.best = lb;
        return lb;
    }

    return allocate_search();
}

template <class Graph_t>
int Clique<Graph_t>::set_up(BBIntrin& bb, bool /*unused*/) {
    if (n == 0) {
        Logger(0).line << "bizarre graph with no vertices! -Clique<Graph_t>::set_up(...)";
        return -1;
    }
    ub = n;
    lb = initial_lb;
    if (unrolled) {
        Logger(0).line << "setup for unrolled currently switched off -Clique<Graph_t>::set_up(...)";
        return -1;
    }
    reset_result(true);
    if (!check_alg()) return -1;
    std::vector<int> order;
    if (sorting_at_root(order) == -1) return -1;

    // The subset into the numbering after the root ordering; bits at or beyond n are no vertices.
    BBIntrin subset(n, true);
    for (int b = 0; b < bb.nBB && b < subset.nBB; ++b)
        for (BITBOARD w = bb.blocks[b]; w; w &= w - 1) {
            const int v = (b << 6) + bitword::lowest(w);
            if (v >= n) break;
            subset.set_bit(order.empty() ? v : order[static_cast<std::size_t>(v)]);
        }

    compute_non_heur_lb(subset, lb);
    res.lb = lb;
    all_info.lb_init = lb;
    // Only the full set-up runs the tabu search.
    if (no_amts != 1) {
        Logger(0).line
            << "computing AMTS heur... bizarre in set_up(subgrah) mode, exiting... -Clique<Graph_t>::set_up(...)";
        return -1;
    }

    ub = std::min(ub, max_ub);
    ub = std::min(ub, qfunc::greedy_colour_count(adjacency(*g), subset));
    res.lb = lb;
    incumbent_size = lb;
    if (lb >= ub) {
        Logger(2).line << "[w=" << lb << "]"
                       << "max clique solved during setup-Clique<Graph_t>::set_up(...)";
        res.best = lb;
        return lb;
    }

    if (allocate_search() == -1) return -1;
    bbroot = subset;
    if (partitioning(lb, bbroot, root_nodelist) > 0) return 0;
    Logger(2).line << "[w=" << lb << "]"
                   << "max clique solved during setup partitioning-Clique<Graph_t>::set_up(...)";
    res.best = lb;
    return lb;
}

template <class Graph_t>
double Clique<Graph_t>::run(callback_t cb) {
    res.tic(false);
    if (unrolled) {
        run_unrolled();
    } else {
        run_non_unrolled(cb);
    }
    const double t = res.toc(false);
    res.best = incumbent_size;
    return t;
}

template <class Graph_t>
void Clique<Graph_t>::run_unrolled() {
    if (alg == 0 || alg == 2 || alg == 3) return;
    Logger(0).line << "unknown clique algorithm-Clique<Graph_t>::run_unrolled()";
}

template <class Graph_t>
int Clique<Graph_t>::run_non_unrolled(callback_t /*cb*/) {
    return 0;
}

template <class Graph_t>
int Clique<Graph_t>::set_up_non_unrolled(clqo::search_alloc_t /*a*/) {
    return 0;
}

template <class Graph_t>
bool Clique<Graph_t>::check_solution() const {
    if (res.solutions.empty()) {
        Logger(0).line << "Clique<Graph_t>::tear_down()-bizarre empty solution set, exiting...";
        return false;
    }
    // A vertex outside the graph (a solution kept across set_graph) is no clique of it, and the
    // clique test would read past the rows.
    const std::vector<int>& best = res.solutions[0];
    const bool in_range = std::all_of(best.begin(), best.end(), [this](int v) { return v >= 0 && v < n; });
    if (!in_range || !qfunc::is_clique(*g, best)) {
        Logger(0).line << "Clique<Graph_t>::tear_down()-bizarre solution not a clique, exiting...";
        return false;
    }
    if (static_cast<double>(best.size()) != res.best) {
        Logger(0).line << "Clique<Graph_t>::tear_down()-bizarre size of solution, exiting....";
        return false;
    }
    return true;
}

template <class Graph_t>
bool Clique<Graph_t>::tear_down(bool check) {
    if (check && !check_solution()) com::exit_process(-1);
    clear_all();
    return true;
}

#endif
