// Bodies of the complement-graph search; instantiated for the graph types of the system in
// clique_fo.cpp.
#ifndef VARDOK_CLIQUE_IMPL_CLIQUE_FO_HPP
#define VARDOK_CLIQUE_IMPL_CLIQUE_FO_HPP

#include <ctime>
#include <vector>

#include "bitsets/bitword.h"
#include "clique/clique_fo.h"
#include "clique/qfunc.h"
#include "graph/common.h"
#include "graph/logger.h"

namespace clique_fo_detail {

inline int lowest_in(const BBIntrin& s) { return s.lsbn64(); }
inline int highest_in(const BBIntrin& s) { return s.msbn64(); }

/// Processor seconds since start, as the run records count them.
inline double seconds_since(long start) { return static_cast<double>(std::clock() - start) / 1000000.0; }

// Colours classes into `coloured`, taking vertices out of U until `left` reaches 0 (true) or
// `classes` classes are closed (false). Upward classes start from their lowest vertex and drop
// the neighbours of each member from its block up; downward ones mirror that. Blocks on the
// scanned side of a member hold only vertices the class already passed.
template <bool upward>
bool colour_classes(const Ugraph<BBIntrin>& g, BBIntrin& U, BBIntrin& W, BBIntrin& coloured, int classes, int& left) {
    const int nbb = U.nBB;
    BITBOARD* const w = W.blocks;
    BITBOARD* const u = U.blocks;
    BITBOARD* const col = coloured.blocks;
    for (int k = 1; k <= classes; ++k) {
        for (int i = 0; i < nbb; ++i) w[i] = u[i];
        if (upward) {
            for (int b = 0; b < nbb;) {
                if (w[b] == 0) {
                    ++b;
                    continue;
                }
                const int bit = bitword::lowest(w[b]);
                const BITBOARD mask = BITBOARD(1) << bit;
                w[b] &= ~mask;
                u[b] &= ~mask;
                col[b] |= mask;
                if (--left == 0) return true;
                const BITBOARD* row = g.row((b << 6) + bit).blocks;
                for (int i = b; i < nbb; ++i) w[i] &= ~row[i];
            }
        } else {
            for (int b = nbb - 1; b >= 0;) {
                if (w[b] == 0) {
                    --b;
                    continue;
                }
                const int bit = bitword::highest(w[b]);
                const BITBOARD mask = BITBOARD(1) << bit;
                w[b] &= ~mask;
                u[b] &= ~mask;
                col[b] |= mask;
                if (--left == 0) return true;
                const BITBOARD* row = g.row((b << 6) + bit).blocks;
                for (int i = b; i >= 0; --i) w[i] &= ~row[i];
            }
        }
    }
    return false;
}

/// Pushes the members of U onto L: lowest first (the top is the highest) or highest first.
inline void push_members(const BBIntrin& U, int* items, int& top, bool lowest_first) {
    const BITBOARD* u = U.blocks;
    if (lowest_first) {
        for (int b = 0; b < U.nBB; ++b)
            for (BITBOARD w = u[b]; w; w &= w - 1) items[++top] = (b << 6) + bitword::lowest(w);
    } else {
        for (int b = U.nBB - 1; b >= 0; --b)
            for (BITBOARD w = u[b]; w;) {
                const int bit = bitword::highest(w);
                items[++top] = (b << 6) + bit;
                w &= ~(BITBOARD(1) << bit);
            }
    }
}

}  // namespace clique_fo_detail

namespace clique_fo_detail {

/// Classes of a greedy clique cover of ug (a greedy colouring of its complement), each class grown
/// from its lowest vertex.
inline int greedy_clique_cover(const Ugraph<BBIntrin>& ug) {
    const int n = ug.number_of_vertices();
    if (n <= 0) return 0;
    BBIntrin left(n, true);
    left.set_bit(0, n - 1);
    BBIntrin cls(n, true);
    int classes = 0;
    for (int v = left.lsbn64(); v != -1; v = left.lsbn64()) {
        ++classes;
        cls = left;
        for (int u = v; u != -1; u = cls.lsbn64()) {
            left.erase_bit(u);
            cls.erase_bit(u);
            cls &= ug.row(u);
        }
    }
    return classes;
}

}  // namespace clique_fo_detail

template <class Graph_t>
double CliqueFO<Graph_t>::rlf_bytes(const Ugraph<BBIntrin>& ug) {
    return rlf_bytes(ug.number_of_vertices(), clique_fo_detail::greedy_clique_cover(ug));
}

template <class Graph_t>
double CliqueFO<Graph_t>::rlf_bytes(int n, int classes) {
    const double row = sizeof(BBIntrin) + 8.0 * ((n - 1) / 64 + 1);  // the graph's row of n bits
    // Every algorithm number of this search allocates all five parts; init_others adds one row.
    return 2.0 * n * row + Clique<Graph_t>::allocation_bytes(n, classes, 31) + row;
}

template <class Graph_t>
int CliqueFO<Graph_t>::init_others() {
    bb_coloured.init(this->n, true);
    this->bb_uncoloured.init(this->n, true);
    this->bb_class.init(this->n, true);
    return 0;
}

template <class Graph_t>
bool CliqueFO<Graph_t>::check_alg() {
    if (this->alg == 0) return true;
    Logger(0).line << "setup unknown algorithm- CliqueFO<Graph_t>::check_alg()";
    return false;
}

template <class Graph_t>
int CliqueFO<Graph_t>::compute_non_heur_lb(int& lb) {
    const int nv = this->n;
    BBIntrin all(nv, true);
    all.set_bit(0, nv - 1);
    std::vector<int> clq;
    const int k = qfunc::greedy_clique_LB_max_deg(*this->g, all, clq, true);
    if (lb <= k) {
        lb = k;
        this->res.add_solution(clq);
    }
    return lb;
}

template <class Graph_t>
int CliqueFO<Graph_t>::compute_heur_lb(int& lb) {
    Logger(2).line << "AMTS cancelled..-CliqueFO<Graph_t>::compute_heur_lb()";
    return lb;
}

template <class Graph_t>
void CliqueFO<Graph_t>::new_incumbent(int depth, int v) {
    this->incumbent_size = depth + 1;
    this->res.best = depth + 1;
    this->res.solutions.clear();
    this->path[depth] = v;
    this->res.add_solution(static_cast<unsigned long>(this->incumbent_size), this->path);
}

// Of the vertices the colouring pruned, those above the lowest survivor of U are branched on too;
// L gets the whole branching set.
template <class Graph_t>
void CliqueFO<Graph_t>::branch_above_lowest(BBIntrin& U, nodelist_t& L) {
    const int m = clique_fo_detail::lowest_in(U);
    if (m == -1) {
        Logger(0).line << "bizarre first element in P-CliqueFO<Graph_t>::paint_l2f";
        com::exit_process(-1);
    }
    for (int v = bb_coloured.msbn64(); v != -1; v = bb_coloured.msbn64()) {
        bb_coloured.erase_bit(v);
        if (v <= m) break;
        U.set_bit(v);
    }
    clique_fo_detail::push_members(U, L.items, L.top, true);
}

// The start both paintings share: the node list of depth emptied and U the candidates of depth
// coloured into kmin - 1 classes; false when no candidate needs a colour of kmin or more.
template <class Graph_t>
template <bool l2f>
bool CliqueFO<Graph_t>::colour_from_kmin(int depth) {
    const int kmin = this->incumbent_size - depth;
    this->nodelists[depth].top = -1;
    bb_coloured.erase_all();
    BBIntrin& U = this->bb_uncoloured;
    U = this->bbs[depth];
    if (U.nBB <= 0) {
        if (kmin > 0) return false;
        Logger(0).line << "bizarre first element in P-CliqueFO<Graph_t>::paint_l2f";
        com::exit_process(-1);
    }
    int left = U.popcn64();
    if (left < kmin) return false;
    return !clique_fo_detail::colour_classes<l2f>(adjacency(*this->g), U, this->bb_class, bb_coloured, kmin - 1, left);
}

// Only vertices that need a colour of kmin or more can complete a larger clique; of the pruned
// ones, those above the lowest survivor are branched on too.
template <class Graph_t>
void CliqueFO<Graph_t>::paint_l2f(int depth) {
    if (colour_from_kmin<true>(depth)) branch_above_lowest(this->bb_uncoloured, this->nodelists[depth]);
}

template <class Graph_t>
int CliqueFO<Graph_t>::start_colouring(const BBIntrin& src, int classes, const char* line) {
    BBIntrin& U = this->bb_uncoloured;
    U = src;
    const int left = U.popcn64();
    if (left == 0 || classes == 0) {
        Logger(0).line << line;
        com::exit_process(-1);
    }
    bb_coloured.erase_all();
    return left;
}

template <class Graph_t>
int CliqueFO<Graph_t>::partitioning_l2f(int k, BBIntrin& P, nodelist_t& L) {
    int left = start_colouring(P, k, "bizarre empty set for partitioning-  CliqueFO<Graph_t>::partitioning_l2f(...)");
    BBIntrin& U = this->bb_uncoloured;
    L.top = -1;
    if (clique_fo_detail::colour_classes<true>(adjacency(*this->g), U, this->bb_class, bb_coloured, k, left)) return 0;

    branch_above_lowest(U, L);
    return L.top + 1;
}

// The mirror of paint_l2f, but the pruned vertices go back into the branching list only when all
// of them lie below the highest survivor.
template <class Graph_t>
void CliqueFO<Graph_t>::paint_f2l(int depth) {
    if (!colour_from_kmin<false>(depth)) return;
    nodelist_t& L = this->nodelists[depth];
    BBIntrin& U = this->bb_uncoloured;
    const int m = clique_fo_detail::highest_in(U);
    if (m == -1) {
        Logger(0).line << "bizarre first element in P-CliqueFO<Graph_t>::paint_l2f";
        com::exit_process(-1);
    }
    const int top_coloured = bb_coloured.msbn64();
    if (top_coloured >= m) {
        bb_coloured.erase_bit(top_coloured);
    } else if (top_coloured != -1) {
        U |= bb_coloured;
        bb_coloured.erase_all();
    }
    clique_fo_detail::push_members(U, L.items, L.top, false);
}

template <class Graph_t>
void CliqueFO<Graph_t>::expand(int depth, BBIntrin& P, nodelist_t& L) {
    search_from<false>(depth, P, L);
}

template <class Graph_t>
int CliqueFO<Graph_t>::expand_direct_order(int depth, BBIntrin& P, nodelist_t& L) {
    return search_from<true>(depth, P, L);
}

// The two searches differ in their colouring and in the limits of the f2l one, which stops (-1)
// past MAX_F2L_DEPTH or, checked every 100 steps, TIME_LIMIT_NEXT_CLIQUE processor seconds.
template <class Graph_t>
template <bool f2l>
int CliqueFO<Graph_t>::search_from(int depth, BBIntrin& P, nodelist_t& L) {
    ++this->res.steps;
    if constexpr (f2l) {
        if (depth > MAX_F2L_DEPTH) return -1;
        if (this->res.steps % 100 == 0 && clique_fo_detail::seconds_since(this->clock_start) > TIME_LIMIT_NEXT_CLIQUE)
            return -1;
    }
    const Ugraph<BBIntrin>& ug = adjacency(*this->g);
    BBIntrin& B = this->bbs[depth];
    while (L.top >= 0) {
        const int v = L.items[L.top--];
        AND(ug.row(v), P, B);
        if (!B.is_empty()) {
            if constexpr (f2l)
                paint_f2l(depth);
            else
                paint_l2f(depth);
            nodelist_t& next = this->nodelists[depth];
            if (next.top >= 0) {
                this->path[depth] = v;
                if (search_from<f2l>(depth + 1, B, next) == -1) return -1;
            }
        } else if (depth >= this->incumbent_size) {
            new_incumbent(depth, v);
        }
        P.erase_bit(v);
    }
    return 0;
}

template <class Graph_t>
int CliqueFO<Graph_t>::run_non_unrolled() {
    if (this->alg != 0) {
        Logger(0).line << "CliqueFO<Graph_t>::run-non_unrolled()-unknown clique algorithm";
        return -1;
    }
    ++this->res.steps;
    const Ugraph<BBIntrin>& ug = adjacency(*this->g);
    nodelist_t& R = this->root_nodelist;
    BBIntrin& B = this->bbs[0];
    while (R.top >= 0) {
        const int v = R.items[R.top--];
        AND(ug.row(v), this->bbroot, B);
        if (!B.is_empty()) {
            paint_l2f(0);
            if (this->nodelists[0].top >= 0) {
                this->path[0] = v;
                expand(1, B, this->nodelists[0]);
            }
        } else if (this->incumbent_size < 1) {
            new_incumbent(0, v);
        }
        this->bbroot.erase_bit(v);
    }
    return 0;
}

template <class Graph_t>
int CliqueFO<Graph_t>::run_non_unrolled(callback_t /*cb*/) {
    return run_non_unrolled();
}

template <class Graph_t>
bool CliqueFO<Graph_t>::partitioning_f2l(const BBIntrin& R, int lb) {
    nodelist_t& L = this->root_nodelist;
    L.top = -1;
    int left = start_colouring(R, lb, "bizarre empty set for partitioning-CliqueFO<Graph_t>::partitioning_f2l(...)");
    BBIntrin& U = this->bb_uncoloured;
    if (clique_fo_detail::colour_classes<false>(adjacency(*this->g), U, this->bb_class, bb_coloured, lb, left))
        return false;

    const int m = clique_fo_detail::highest_in(U);
    if (m == -1) {
        Logger(0).line << "bizarre first element in P-CliqueFO<Graph_t>::paint_f2l";
        com::exit_process(-1);
    }
    for (int v = bb_coloured.lsbn64(); v != -1; v = bb_coloured.lsbn64()) {
        bb_coloured.erase_bit(v);
        if (v > m) break;
        U.set_bit(v);
    }
    clique_fo_detail::push_members(U, L.items, L.top, false);
    return true;
}

// Each pass takes the largest independent set its search finds among the vertices left (a
// clique of this complement graph) as the next class. Once the best set has one vertex the rest
// are pairwise adjacent in the graph being ordered, and each becomes a class of its own (the tail).
template <class Graph_t>
int CliqueFO<Graph_t>::rlf_core(const BBIntrin* start, std::vector<int>& order, int& classes, int& tail,
                                std::vector<int>* sizes) {
    const long started = std::clock();
    last_rlf = rlf_report_t();
    // Storage for searches as deep as the greedy colouring bound (capped by max_ub) allows.
    const int nv = this->n;
    const int u = this->greedy_color_bound();
    const int ub = u < this->max_ub ? u : (this->max_ub == -1 ? nv : this->max_ub);
    const int mask = this->allocation_mask();
    if (mask == -1 || this->search_allocation(clqo::search_alloc_t{ub, mask}) == -1) return -1;

    // R: the vertices still to order, those of start or all of them.
    BBIntrin R(nv, true);
    if (start != nullptr) {
        for (int i = 0; i < R.nBB && i < start->nBB; ++i) R.blocks[i] = start->blocks[i];
    } else if (nv > 0) {
        R.set_bit(0, nv - 1);
    }
    const int expected = R.popcn64();
    int remaining = expected;
    tail = 0;
    order.clear();
    int k = 0;
    if (sizes != nullptr) sizes->assign(1, -1);

    // One pass per class: the best clique its search finds in R becomes class k.
    std::vector<int> clq;
    bool to_tail = false;
    while (remaining > 0) {
        ++k;
        this->res.solutions.clear();
        // A last vertex is the tail's only member.
        if (R.popcn64() == 1) {
            const int v = R.lsbn64();
            order.push_back(v);
            R.erase_bit(v);
            to_tail = true;
            break;
        }

        // A greedy clique is the first incumbent; when R fits in lb classes it is a largest one
        // and nothing is searched. Otherwise the f2l search branches on the list the colouring
        // left, until it is exhausted or stopped by its time or depth limit.
        const int lb = qfunc::greedy_clique_LB(*this->g, R, clq, false);
        if (lb != 0) this->res.add_solution(clq);
        if (partitioning_f2l(R, lb)) {
            this->incumbent_size = lb;
            this->bbroot = R;
            this->clock_start = std::clock();
            ++this->res.steps;
            const bool expired = this->res.steps % 100 == 0 &&
                                 clique_fo_detail::seconds_since(this->clock_start) > TIME_LIMIT_NEXT_CLIQUE;
            const Ugraph<BBIntrin>& ug = adjacency(*this->g);
            nodelist_t& L = this->root_nodelist;
            BBIntrin& B = this->bbs[0];
            bool stopped = expired;
            while (!stopped && L.top >= 0) {
                const int v = L.items[L.top--];
                AND(ug.row(v), this->bbroot, B);
                if (!B.is_empty()) {
                    paint_f2l(0);
                    if (this->nodelists[0].top >= 0) {
                        this->path[0] = v;
                        stopped = expand_direct_order(1, B, this->nodelists[0]) == -1;
                        if (stopped) break;
                    }
                }
                this->bbroot.erase_bit(v);
            }
            last_rlf.stopped += stopped;
        }

        // The pass's best clique leaves R as class k; a one-vertex best means the rest of R is
        // pairwise adjacent in the graph being ordered, so it all goes to the tail.
        const std::vector<int> S = this->res.solutions.empty() ? std::vector<int>() : this->res.solutions[0];
        for (int v : S) {
            R.erase_bit(v);
            order.push_back(v);
        }
        remaining -= static_cast<int>(S.size());
        if (sizes != nullptr && S.size() != 1) sizes->push_back(static_cast<int>(S.size()));
        if (S.size() == 1) {
            to_tail = true;
            break;
        }
        if (S.empty()) break;  // nothing placed: the count check below reports it
    }

    // Tail: the class that ended the passes (counted in k) and one class per vertex left.
    if (to_tail) {
        tail = 1;
        if (sizes != nullptr) sizes->push_back(1);
        for (int v = R.lsbn64(); v != -1; v = R.lsbn64()) {
            R.erase_bit(v);
            order.push_back(v);
            ++k;
            ++tail;
            if (sizes != nullptr) sizes->push_back(1);
        }
    }

    // Every vertex to order must have been placed exactly once.
    if (static_cast<int>(order.size()) != expected) {
        Logger(0).line << (start != nullptr ? "bizarre rlf ordering, exiting... -CliqueFO<Graph_t>::rlf_ordering"
                                            : "bizarre rlf ordering-CliqueFO<Graph_t>::rlf_ordering");
        return -1;
    }
    if (sizes != nullptr) (*sizes)[0] = k;
    classes = k;
    last_rlf.classes = k;
    last_rlf.seconds = clique_fo_detail::seconds_since(started);
    return k;
}

template <class Graph_t>
int CliqueFO<Graph_t>::rlf_ordering(std::vector<int>& order, int& tail) {
    int classes = 0;
    return rlf_core(nullptr, order, classes, tail, nullptr);
}

template <class Graph_t>
int CliqueFO<Graph_t>::rlf_ordering(std::vector<int>& order, int& classes, int& tail, std::vector<int>& sizes) {
    return rlf_core(nullptr, order, classes, tail, &sizes);
}

template <class Graph_t>
int CliqueFO<Graph_t>::rlf_ordering(const BBIntrin& start, std::vector<int>& order, int& classes, int& tail,
                                    std::vector<int>& sizes) {
    return rlf_core(&start, order, classes, tail, &sizes);
}

#endif
