// Set-up, dispatch and the search of CliqueXRD: a Russian doll at the root, greedy colouring below
// it, and incremental MaxSAT filtering of the colour classes. One core serves every variant; the
// switches of variants.h decide, at compile time, which of its steps a variant takes.
#ifndef VARDOK_CLIQUE_XRD_IMPL_SEARCH_HPP
#define VARDOK_CLIQUE_XRD_IMPL_SEARCH_HPP

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "bitsets/bitword.h"
#include "clique/info.h"
#include "clique_xrd/clique_xrd.h"
#include "clique_xrd/root_extension.h"
#include "graph/common.h"
#include "graph/logger.h"

namespace xrd_search_detail {

// cls[j] := src[j] without the members of row, for the blocks above b up to hi (src may be cls);
// returns the last of those blocks that kept a member, or b.
VARDOK_XRD_STEP int thin_above(BITBOARD* cls, const BITBOARD* src, const BITBOARD* __restrict row, int b, int hi) {
    int last = b;
    for (int j = b + 1; j <= hi; ++j) {
        const BITBOARD x = src[j] & ~row[j];
        cls[j] = x;
        if (x) last = j;
    }
    return last;
}

// Builds colour class `cls` from the uncoloured vertices U, which lie in blocks lo..hi: the class
// starts as U and, scanning upwards, keeps each member while dropping the neighbours of every
// member kept. Blocks below a kept vertex are already settled, so the neighbours go only from its
// block up. Kept vertices leave U and get colour k; returns the class size and lowers `left` by
// it. Blocks lo..hi are all written, and the class's readers look nowhere else; the virtual blocks
// stay as they are, because every pass leaves them empty. The first member is U's lowest vertex,
// so the blocks above it are written once, as U without its neighbours, instead of copied and
// then thinned.
template <class Row>
VARDOK_XRD_STEP int colour_class(BITBOARD* __restrict cls, BITBOARD* __restrict U, int lo, int hi, const Row* rows,
                                 int* __restrict node_col, int k, int& left) {
    int b = lo;
    while (b <= hi && !U[b]) cls[b++] = 0;
    if (b > hi) return 0;
    int bit = bitword::lowest(U[b]);
    int v = (b << 6) + bit;
    node_col[v] = k;
    int count = 1;
    if (--left == 0) {
        for (int j = b; j <= hi; ++j) cls[j] = U[j];
        U[b] = 0;
        return count;
    }
    const BITBOARD* __restrict row = rows[v].blocks;
    hi = thin_above(cls, U, row, b, hi);
    // The block's members stay in a register while it is scanned; it is stored once.
    BITBOARD cur = U[b] & ~row[b];
    BITBOARD w = cur & (~BITBOARD(1) << bit);
    for (;;) {
        while (w) {
            bit = bitword::lowest(w);
            v = (b << 6) + bit;
            node_col[v] = k;
            ++count;
            if (--left == 0) {
                cls[b] = cur;
                U[b] &= ~cur;
                return count;
            }
            row = rows[v].blocks;
            cur &= ~row[b];
            w = cur & (~BITBOARD(1) << bit);
            hi = thin_above(cls, cls, row, b, hi);
        }
        cls[b] = cur;
        U[b] &= ~cur;
        if (++b > hi) break;
        cur = cls[b];
        w = cur;
    }
    return count;
}

// colour_class under the last-vertex cut, for a class that the parent's row covers. A candidate
// whose recorded class lies above k is measured against `last`, the parent's last vertex of class
// k: before it, the candidate stays uncoloured for a later class; beyond it, once the class has a
// member, the candidate and every remaining candidate of the class leave the node (P, U and the
// class) and the class ends. Returns the class size, or -1 when the cut came before any member.
// `examined` and `measured` count the candidates looked at and those measured against `last`.
template <class Row>
VARDOK_XRD_STEP int colour_class_cut(BITBOARD* __restrict cls, BITBOARD* __restrict U, BITBOARD* __restrict P, int lo,
                                     int hi, const Row* rows, int* __restrict node_col, int k, int& left,
                                     const int* col, int last, std::uint64_t& examined, std::uint64_t& measured) {
    for (int i = lo; i <= hi; ++i) cls[i] = U[i];
    int count = 0;
    for (int b = lo; b <= hi; ++b) {
        BITBOARD cur = cls[b];
        BITBOARD w = cur;
        while (w) {
            const int bit = bitword::lowest(w);
            const int v = (b << 6) + bit;
            const BITBOARD above = ~BITBOARD(1) << bit;
            ++examined;
            if (col[v] > k) {
                ++measured;
                if (last >= v) {
                    cur &= ~(BITBOARD(1) << bit);
                    w = cur & above;
                    continue;
                }
                if (count == 0) return -1;
                const BITBOARD drop = cur & ~((BITBOARD(1) << bit) - 1);
                int gone = bitword::count(drop);
                cur &= ~drop;
                P[b] &= ~drop;
                U[b] &= ~drop;
                for (int j = b + 1; j <= hi; ++j) {
                    const BITBOARD x = cls[j];
                    gone += bitword::count(x);
                    P[j] &= ~x;
                    U[j] &= ~x;
                    cls[j] = 0;
                }
                left -= gone;
                cls[b] = cur;
                U[b] &= ~cur;
                return count;
            }
            node_col[v] = k;
            ++count;
            if (--left == 0) {
                cls[b] = cur;
                U[b] &= ~cur;
                return count;
            }
            const BITBOARD* __restrict row = rows[v].blocks;
            cur &= ~row[b];
            w = cur & above;
            hi = thin_above(cls, cls, row, b, hi);
        }
        cls[b] = cur;
        U[b] &= ~cur;
    }
    return count;
}

}  // namespace xrd_search_detail

template <class Graph_t, int MAXNC>
int CliqueXRD<Graph_t, MAXNC>::set_up() {
    search_failed = false;
    search_unproven = false;
    const int r = Clique<Graph_t>::set_up();
    if (r != 0) return r;

    const int nv = this->n;
    // Algorithm numbers 4 and 5 allocate no colour labels.
    if (this->color_labels != nullptr)
        for (int i = 0; i < nv; ++i) this->color_labels[0][i] = i + 1;
    this->bbroot.erase_all();
    for (int i = 0; i < nv; ++i) this->root_nodelist.items[i] = i;
    this->root_nodelist.top = nv - 1;

    Logger(2).line << "NO_P AND B_SEPARATION_AT_ROOT"
                   << "- CliqueXRD<Graph_t, MAXNC>::set_up()";
    Logger(2).line << "ending setup specific...-CliqueXRD<Graph_t, MAXNC>::set_up()";
    return 0;
}

// Whatever searches nothing leaves search_failed set, so that set-up's seed clique is never taken
// for an answer.
template <class Graph_t, int MAXNC>
int CliqueXRD<Graph_t, MAXNC>::run_non_unrolled(callback_t cb) {
    BBIntrin& P = this->bbroot;
    nodelist_t& B = this->root_nodelist;
    switch (this->alg) {
        case 6: return expand_sel_R_doll_UBp_UBRD_NEW(0, P, B);
        case 1000: Logger(2).line << "TEST_ALL_SINGLE_VERTEX_ATTEMPT"; return TEST_ALL_SINGLE_VERTEX_ATTEMPT(0, P, B);
        case 1001:
        case 1002:
            Logger(2).line << "TEST_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT";
            return TEST_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT(0, P, B);
        case 1003:
            Logger(2).line << "TEST_ALL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER";
            return TEST_ALL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER(0, P, B);
        case 1004:
            Logger(2).line << "TEST_NO_ISET_CHUNKS_WITH_LAST_ISET_PREFILTER";
            return TEST_NO_ISET_CHUNKS_WITH_LAST_ISET_PREFILTER(0, P, B);
        case 1005: Logger(2).line << "TEST_NO_ISET_CHUNKS_NO_ISBOUND"; return TEST_NO_ISET_CHUNKS_NO_ISBOUND(0, P, B);
        case 1006: Logger(2).line << "TEST_NO_ISBOUND"; return TEST_NO_ISBOUND(0, P, B);
        case 1007:
            Logger(2).line << "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND";
            return TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(0, P, B,
                                                                                                       std::move(cb));
        case 1008:
            Logger(2).line << "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER";
            return TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER(0, P, B);
        case 1009: search_failed = search_unproven = true; return 0;
        case 1010:
            Logger(2).line
                << "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND_KCLIQUE";
            return TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND_KCLIQUE(0, P, B);
        default:
            Logger(0).line << "CliqueXRD<Graph_t>::run-non_unrolled()-unknown clique algorithm";
            search_failed = search_unproven = true;
            return 0;
    }
}

template <class Graph_t, int MAXNC>
int CliqueXRD<Graph_t, MAXNC>::TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(
    int depth, BBIntrin& P, nodelist_t& B, callback_t cb) {
    return search<xrd::variant_1007>(depth, P, B, cb);
}

template <class Graph_t, int MAXNC>
void CliqueXRD<Graph_t, MAXNC>::
    paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(int depth) {
    paint<xrd::variant_1007>(depth);
}

template <class Graph_t, int MAXNC>
template <class V>
void CliqueXRD<Graph_t, MAXNC>::report_time_out(double elapsed) {
    Logger out(V::time_out_level);
    out.line << V::time_out_line;
    if (V::time_out_shows_seconds) out.line << elapsed << V::time_out_tail;
}

// One node of the search. Below the root every vertex of B was taken out of P by the bound
// routine that filled B, and joins P again after its own turn; at the root P starts empty, so
// root vertex i is searched among root vertices 0..i-1 (Russian doll) and can raise the
// incumbent by one at most: a result of 1 goes straight back to the root.
//
// The last-vertex record belongs to the subtree of the vertex whose node recorded it: the level
// at its depth gives it up whenever it leaves that vertex, on every path but a new incumbent
// closed here or a time-out.
template <class Graph_t, int MAXNC>
template <class V>
int CliqueXRD<Graph_t, MAXNC>::search(int depth, BBIntrin& P, nodelist_t& B, const callback_t& cb) {
    return search_node<V>(depth, P, B, cb, 0, last_vertex_block);
}

template <class Graph_t, int MAXNC>
template <class V>
int CliqueXRD<Graph_t, MAXNC>::search_node(int depth, BBIntrin& P, nodelist_t& B, const callback_t& cb, int lo,
                                           int hi) {
    this->res.inc_number_of_steps(1);
    if (this->res.steps % 100 == 0) {
        const double elapsed = infoCLQ::elapsed_time(all_info.start_time_search);
        if (elapsed > all_info.TIME_LIMIT) {
            report_time_out<V>(elapsed);
            all_info.time_out = true;
            return -1;
        }
    }
    auto leave_vertex = [this, depth] {
        if (V::last_vertex_bound && isbound.depth == depth) isbound.valid = false;
    };
    if (B.top < 0) {
        leave_vertex();
        return 0;
    }

    const auto& rows = adjacency(*this->g).rows;
    BBIntrin& Pt = this->bbs[depth];
    nodelist_t& Bt = this->nodelists[depth];
    BITBOARD* const pt = Pt.blocks;
    BITBOARD* const p = P.blocks;
    // A child's candidate set lies in the blocks of P: only those are written, and the child
    // and its bound routine read only the blocks it occupies, pt_first..pt_last; what earlier
    // nodes left in the other blocks of bbs[depth] stays there unread.

    for (int i = 0; i <= B.top; ++i) {
        if (V::k_target_checks && depth == 0 && i > 0 && k_target_unreachable(i, B)) {
            search_failed = search_unproven = true;  // no k_target clique; the incumbent is not proven maximum
            return 0;
        }
        const int v = B.items[i];
        const BITBOARD* row = rows[v].blocks;
        BITBOARD any = 0;
        for (int k = lo; k <= hi; ++k) any |= (pt[k] = p[k] & row[k]);
        int pt_first = lo, pt_last = hi;
        if (any) {
            while (!pt[pt_first]) ++pt_first;
            while (!pt[pt_last]) --pt_last;
        }

        if (!any) {
            if (depth >= this->incumbent_size) {
                // v closes a clique of depth + 1 vertices, one more than the incumbent.
                const int size = depth + 1;
                this->incumbent_size = size;
                all_info.w = size;
                const double secs = all_info.read_timer(infoCLQ::INCUMBENT);
                Logger(2).line << "time of last incumbent: " << secs << "\tw:" << this->incumbent_size;
                if (V::restarts_incumbent_timer) all_info.start_timer(infoCLQ::INCUMBENT);
                this->res.best = this->incumbent_size;
                this->res.solutions.clear();
                this->path[depth] = v;
                this->res.add_solution(static_cast<unsigned long>(size), this->path);
                if (V::reports_incumbents && cb) {
                    // A result record that keeps no solutions (max_sol 0) still reports the clique.
                    if (!this->res.solutions.empty())
                        cb(this->decode.decode_list(this->res.solutions[0]));
                    else
                        cb(this->decode.decode_list(std::vector<int>(this->path, this->path + size)));
                }
                return 1;
            }
        } else {
            paint<typename V::bound>(depth, pt_first, pt_last);
            if (search_failed) return -1;
            if (Bt.top >= 0) {
                this->path[depth] = v;
                const int r = search_node<V>(depth + 1, Pt, Bt, cb, pt_first, pt_last);
                if (r == 1) {
                    if (depth > 0) {
                        leave_vertex();
                        return 1;
                    }
                    this->color_labels[0][v] = this->incumbent_size;
                    if (V::k_target_checks && this->incumbent_size >= this->k_target) {
                        search_failed = search_unproven = true;  // a k_target clique, not proven maximum
                        return 1;
                    }
                    if (V::root != xrd::root_t::NONE) {
                        int next = i + 1;
                        if (improve_at_root<V>(i, P, B, next)) return 1;
                        p[v >> 6] |= BITBOARD(1) << (v & 63);
                        leave_vertex();
                        i = next - 1;
                        continue;
                    }
                } else if (r == -1) {
                    return -1;
                }
            }
        }
        p[v >> 6] |= BITBOARD(1) << (v & 63);
        leave_vertex();
    }
    return 0;
}

// Root vertex B[i] has just raised the incumbent. The run of following root vertices that are
// adjacent neither to it nor to each other cannot raise it again: each adds at most one vertex to
// a prefix whose cliques the incumbent already matches. Every root position adds at most one to
// the clique number of its prefix, so when the incumbent grows by f, the next f positions are
// settled too.
template <class Graph_t, int MAXNC>
template <class V>
bool CliqueXRD<Graph_t, MAXNC>::improve_at_root(int i, BBIntrin& P, const nodelist_t& B, int& next) {
    const Graph_t& g = *this->g;
    const int* items = B.items;
    const int len = B.top + 1;
    const int v = items[i];
    const int j = i + 1;
    const bool cuts = V::root == xrd::root_t::SKIP;

    const int k = qfunc::find_iset(g, v, j, items, len);
    Logger(2).line << "skipping " << k << " vertices..." << V::skip_suffix;
    int end = j;
    if (k > 0) {
        end = j + k;
        if (cuts && end > len - 1) {
            Logger(2).line << "CUT-skipping all remaining vertices" << V::end_suffix;
            return true;
        }
        for (int q = j; q < end; ++q) P.set_bit(items[q]);
    }
    next = end;
    // Without a stored clique (a result record that keeps none) there is nothing to grow.
    if (this->res.solutions.empty()) return false;

    std::vector<int>& best = this->res.solutions[0];
    int f = qfunc::find_clq(g, best, end, items, len);
    if (cuts) {
        std::vector<int> partner(static_cast<std::size_t>(this->n), -1);
        const int q = qfunc::quasi_clq(g, best, partner.data(), P);
        if (q == -1)
            ++f;
        else if (q > 0)
            f += qfunc::find_clq(g, best, partner.data(), end, items, len);
    }
    if (f == 0) return false;

    this->incumbent_size = static_cast<int>(best.size());
    if (cuts && end + f > len - 1) {
        Logger(2).line << "CUT-clique found of max size, skipping all remaining vertices..." << V::clique_suffix;
        return true;
    }
    for (int q = end; q < end + f; ++q) P.set_bit(items[q]);
    Logger(2).line << "attempting to find new solution succesful..." << V::clique_suffix;
    {
        Logger line(2);
        com::print_vector(best, line.line, false);
    }
    next = end + f;
    return false;
}

// gap: the root positions from i on plus one, less a greedy independent set among them, bounds
// what they can add to a clique of the positions before i. The set is built in bb_class, which
// no colouring of this search uses.
template <class Graph_t, int MAXNC>
bool CliqueXRD<Graph_t, MAXNC>::k_target_unreachable(int i, const nodelist_t& B) {
    const int len = B.top + 1;
    const int s = qfunc::find_iset(*this->g, B.items, i, len, this->bb_class);
    const int gap = (len - i + 1) - s;
    Logger(0).line << "incumbent: " << this->incumbent_size << " target: " << this->k_target << " gap: " << gap
                   << " iset_size: " << s << " i:" << i << " BSet: " << len << " depth: " << 0;
    if (gap + this->incumbent_size >= this->k_target) return false;
    Logger(2).line
        << "K target PRUNING!!!!!!!!!!!t - "
           "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND_KCLIQUE(...)";
    return true;
}

// Bound routine of the child at `depth`: colours P_t into classes, keeps out of B_t every vertex
// that colouring or MaxSAT shows cannot lead past the incumbent, and moves the rest from P_t into
// B_t in increasing order within each group. kmin = incumbent_size - depth classes are needed.
// All work is restricted to blocks lo..hi of P_t, the blocks its candidates occupy.
template <class Graph_t, int MAXNC>
template <class V>
void CliqueXRD<Graph_t, MAXNC>::paint(int depth, int lo, int hi) {
    pass_t p;
    p.depth = depth;
    p.lo = lo;
    p.hi = hi;
    if (V::last_vertex_bound) {
        p.cut_classes = 0;
        p.cut_last = nullptr;
        p.cut_col = nullptr;
        if (has_isbound_tables()) {
            if (isbound.valid && depth > isbound.depth) {
                p.cut_classes = isbound.row_classes[depth - 1];
                p.cut_last = isbound.last_in_col[depth - 1];
                p.cut_col = isbound.col;
            }
            isbound.row_classes[depth] = 0;
        }
    }
    if (!colour_up_to_kmin<V>(p)) return;
    if (p.s == 0) {
        test_exact_fit<V>(p);
        return;
    }
    int c = p.kmin;
    if (V::class_tests) {
        c = test_classes<V>(p);
        if (c <= 0) return;
    } else {
        open_formula<V>(p);
    }
    attempt_single_vertices<V>(p, c);
}

template <class Graph_t, int MAXNC>
template <class V>
void CliqueXRD<Graph_t, MAXNC>::report_empty_class(int k, int kmin) {
    const char* tail = V::empty_class_exiting ? " exiting..." : "";
    auto found = [&] {
        Logger(V::empty_class_level).line << "found bizarre empty iset using last vertex in iset filter-"
                                          << "col: " << k << " kmin:" << kmin << tail;
    };
    if (V::empty_class_routine_first) {
        Logger(V::empty_class_level).line << V::empty_class_routine;
        found();
    } else {
        found();
        Logger(V::empty_class_level).line << V::empty_class_routine;
    }
    search_failed = true;
}

template <class Graph_t, int MAXNC>
template <class V, class Row>
inline int CliqueXRD<Graph_t, MAXNC>::colour_next_class(pass_t& p, int k, int& s, const Row* rows) {
    int count;
    isets[k].first = p.ulo;
    isets[k].last = p.uhi;
    if (V::last_vertex_bound && k <= p.cut_classes) {
        count = xrd_search_detail::colour_class_cut(isets[k].bb.blocks, p.U, p.P, p.ulo, p.uhi, rows, node_col, k, s,
                                                    p.cut_col, p.cut_last[k], all_info.counters[4],
                                                    all_info.counters[9]);
        if (count < 0) return -1;
    } else {
        count = xrd_search_detail::colour_class(isets[k].bb.blocks, p.U, p.ulo, p.uhi, rows, node_col, k, s);
    }
    isets[k].count = count;
    p.shrink_uncoloured();
    return count;
}

// U := P_t, then classes 1, 2, ... until U is empty or class kmin is complete. The returns that
// prune come before any MaxSAT routine has run, so nothing needs resetting.
template <class Graph_t, int MAXNC>
template <class V>
inline bool CliqueXRD<Graph_t, MAXNC>::colour_up_to_kmin(pass_t& p) {
    BITBOARD* const P = this->bbs[p.depth].blocks;
    BITBOARD* const U = this->bb_uncoloured.blocks;
    nodelist_t& Bt = this->nodelists[p.depth];
    p.P = P;
    p.U = U;
    p.out = Bt.items;
    p.top = -1;
    Bt.top = -1;

    int lo = -1, hi = -1, s = 0;
    for (int i = p.lo, last = p.hi; i <= last; ++i) {
        const BITBOARD w = P[i];
        U[i] = w;
        if (w) {
            if (lo < 0) lo = i;
            hi = i;
            s += bitword::count(w);
        }
    }

    int kmin = this->incumbent_size - p.depth;
    if (s < kmin) return false;
    if (s == 0) {
        // Only with no incumbent to beat (kmin <= 0), which a search never meets.
        Logger(0).line << " bizarre empty candidate set- CliqueXRD<Graph_t, MAXNC>::" << V::paint_name;
        Logger(0).line << " exiting...";
        search_failed = true;
        return false;
    }
    if (kmin < 1) kmin = 1;
    p.kmin = kmin;
    p.lo = p.ulo = lo;
    p.hi = p.uhi = hi;

    const auto* rows = adjacency(*this->g).rows.data();
    for (int k = 1;; ++k) {
        const int count = colour_next_class<V>(p, k, s, rows);
        if (V::last_vertex_bound && count < 0) {
            // The cut came before class k had a member: below kmin the classes left cannot
            // hold kmin vertices, at kmin the record contradicts the colouring.
            if (k >= kmin) report_empty_class<V>(k, kmin);
            return false;
        }
        if (s == 0 && k < kmin) return false;  // fewer than kmin classes
        if (s == 0 || k >= kmin) break;
    }
    p.s = s;
    return true;
}

// P_t fits exactly kmin classes: each of them must supply a vertex.
template <class Graph_t, int MAXNC>
template <class V>
inline void CliqueXRD<Graph_t, MAXNC>::test_exact_fit(pass_t& p) {
    if (p.kmin == 1) {
        // P_t is one independent set: its lowest vertex alone is branched on.
        BITBOARD* const P = p.P;
        int b = p.lo;
        while (!P[b]) ++b;
        const int v = (b << 6) + bitword::lowest(P[b]);
        P[b] &= P[b] - 1;
        p.out[0] = v;
        this->nodelists[p.depth].top = 0;
        return;
    }
    if (V::last_vertex_bound && has_isbound_tables()) {
        if (!isbound.valid || p.depth <= isbound.depth)
            isbound.update(p.depth, this->bbs[p.depth], node_col, isets, p.kmin, p.lo, p.hi);
        else
            isbound.update_min_last_in_col(isets, p.kmin, p.depth, p.lo, p.hi);
        isbound.row_classes[p.depth] = p.kmin;
    }
    init_active_nodes(p.depth, p.lo, p.hi);
    num_isets = p.kmin;
    if (V::prefilter) {
        ++all_info.counters[0];
        if (filter_unit_iset(this->bbs[p.depth])) {
            ++all_info.counters[5];
            reset_isets_enlarged();
            return;
        }
    }
    restack_unit_isets(p.kmin);
    test_whole_node<V>(p, p.kmin);
}

// A class refuted by MaxSAT stays coloured and the next class is built from U; the first class
// that survives is handed to the single-vertex attempts.
template <class Graph_t, int MAXNC>
template <class V>
inline int CliqueXRD<Graph_t, MAXNC>::test_classes(pass_t& p) {
    open_formula<V>(p);

    const auto* rows = adjacency(*this->g).rows.data();
    BITBOARD* const act = active_nodes.blocks;
    int c = p.kmin;
    for (;;) {
        bb_t<BBIntrin>& cls = isets[c];
        if (maxsat_exhausted) break;
        ++all_info.counters[2];
        if (V::unit_class_branched && cls.count == 1) unit_stack.items[unit_stack.top++] = c;
        if (!filter_inc_iset(cls.count)) break;
        ++all_info.counters[7];
        ++c;
        const int count = colour_next_class<V>(p, c, p.s, rows);
        if (V::last_vertex_bound && count < 0) {
            report_empty_class<V>(c, p.kmin);
            reset_isets_enlarged();
            return 0;
        }
        bb_t<BBIntrin>& next = isets[c];
        num_isets = c;
        for (int b = next.first; b <= next.last; ++b) act[b] |= next.bb.blocks[b];
        active_isets.set_bit(c);
        if (next.count == 1) unit_stack.push_bottom(c);
        if (p.s == 0) {
            test_whole_node<V>(p, c);
            return 0;
        }
    }
    if (search_failed) {
        reset_isets_enlarged();
        return 0;
    }
    return c;
}

template <class Graph_t, int MAXNC>
template <class V>
inline void CliqueXRD<Graph_t, MAXNC>::open_formula(pass_t& p) {
    init_active_nodes(p.depth, p.lo, p.hi);
    num_isets = p.kmin;
    if (V::prefilter) ++all_info.counters[0];
    restack_unit_isets(p.kmin);
}

// SELECTIVE: only the vertices of U up to d are tested (while U holds more than one vertex,
// unless the variant drops that condition). FIRST_FAIL: the first vertex that survives its test
// is branched on, and so is every later one, untested. ALL: every survivor is branched on and its
// trial class withdrawn, and the tests go on. A pruned vertex stays in P_t with its one-member
// class.
template <class Graph_t, int MAXNC>
template <class V>
inline void CliqueXRD<Graph_t, MAXNC>::attempt_single_vertices(pass_t& p, int c) {
    using xrd::attempts_t;
    constexpr bool uses_d = V::attempts == attempts_t::SELECTIVE_FIRST_FAIL || V::attempts == attempts_t::SELECTIVE_ALL;
    constexpr bool first_fail = V::attempts == attempts_t::FIRST_FAIL ||
                                V::attempts == attempts_t::SELECTIVE_FIRST_FAIL;
    dissolve_class<V>(p, c);
    int d = -1;
    bool selective = false;
    if (uses_d) {
        d = selective_limit<V>(p);
        selective = V::attempts == attempts_t::SELECTIVE_ALL || p.s > 1;
    }
    bool testing = true;
    BITBOARD* const P = p.P;
    BITBOARD* const U = p.U;
    int* const out = p.out;
    int top = p.top;
    for (int b = p.lo, hi = p.hi; b <= hi; ++b) {
        BITBOARD w = U[b];
        U[b] = 0;
        while (w) {
            const int v = (b << 6) + bitword::lowest(w);
            const BITBOARD bit = w & (0 - w);
            w ^= bit;
            if (testing && !(uses_d && selective && v > d) && !maxsat_exhausted) {
                open_trial_class(v);
                unit_stack.push_bottom(num_isets);
                ++all_info.counters[3];
                if (filter_inc_vertex()) {
                    ++all_info.counters[8];
                    continue;
                }
                if (search_failed) {
                    reset_isets_enlarged();
                    return;
                }
                if (!first_fail) {
                    // The survivor's trial class leaves the formula; its entry at the bottom of
                    // unit_stack is replaced by the last one.
                    active_isets.erase_bit(num_isets);
                    --num_isets;
                    active_nodes.erase_bit(v);
                    unit_stack.top = unit_stack.top > 1 ? unit_stack.top - 1 : 0;
                    if (unit_stack.top > 0) unit_stack.items[0] = unit_stack.items[unit_stack.top];
                }
            }
            if (first_fail) testing = false;
            P[b] &= ~bit;
            out[++top] = v;
        }
    }
    this->nodelists[p.depth].top = top;
    reset_isets_enlarged();
}

template <class Graph_t, int MAXNC>
template <class V>
inline void CliqueXRD<Graph_t, MAXNC>::dissolve_class(pass_t& p, int c) {
    const BITBOARD* m = isets[c].bb.blocks;
    const int lo = std::max(p.lo, isets[c].first), hi = std::min(p.hi, isets[c].last);
    if (V::unit_class_branched && isets[c].count == 1) {
        branch_class(p, c);
    } else {
        for (int b = lo; b <= hi; ++b) p.U[b] |= m[b];
        p.s += isets[c].count;
    }
    BITBOARD* const act = active_nodes.blocks;
    for (int b = lo; b <= hi; ++b) act[b] &= ~m[b];
    num_isets = c - 1;
    active_isets.erase_bit(c);
    unit_stack.top = 0;
}

template <class Graph_t, int MAXNC>
template <class V>
inline int CliqueXRD<Graph_t, MAXNC>::selective_limit(const pass_t& p) const {
    for (int b = p.lo; b <= p.hi; ++b) {
        const BITBOARD w = p.P[b] & ~p.U[b];
        if (w) return (b << 6) + bitword::highest(w);
    }
    Logger(0).line << "bizarre B set equalling Vhat.." << V::vhat_suffix;
    return -1;
}

template <class Graph_t, int MAXNC>
template <class V>
inline void CliqueXRD<Graph_t, MAXNC>::test_whole_node(pass_t& p, int c) {
    if (V::whole_node_test) {
        ++all_info.counters[1];
        if (filter_inc_full_node()) {
            ++all_info.counters[6];
        } else {
            branch_class(p, c);
        }
    } else {
        branch_class(p, c);
    }
    this->nodelists[p.depth].top = p.top;
    reset_isets_enlarged();
}

template <class Graph_t, int MAXNC>
inline void CliqueXRD<Graph_t, MAXNC>::branch_class(pass_t& p, int c) {
    const BITBOARD* m = isets[c].bb.blocks;
    BITBOARD* const P = p.P;
    int* const out = p.out;
    int top = p.top;
    for (int b = std::max(p.lo, isets[c].first), hi = std::min(p.hi, isets[c].last); b <= hi; ++b) {
        BITBOARD w = m[b];
        P[b] &= ~w;
        while (w) {
            out[++top] = (b << 6) + bitword::lowest(w);
            w &= w - 1;
        }
    }
    p.top = top;
}

#endif
