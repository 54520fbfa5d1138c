// Set-up, dispatch and the default search of CliqueXRD (algorithm 1007): a Russian doll at the
// root, greedy colouring below it, and incremental MaxSAT filtering of the colour classes.
#ifndef VARDOK_CLIQUE_XRD_IMPL_SEARCH_HPP
#define VARDOK_CLIQUE_XRD_IMPL_SEARCH_HPP

#include <functional>
#include <vector>

#include "bitsets/bitword.h"
#include "clique/info.h"
#include "clique_xrd/clique_xrd.h"
#include "graph/logger.h"

namespace xrd_search_detail {

// Builds colour class `cls` from the uncoloured vertices U, which lie in blocks lo..hi: the class
// starts as U and, scanning upwards, keeps each member while dropping the neighbours of every
// member kept. Blocks below a kept vertex are already settled, so the neighbours go only from its
// block up. Kept vertices leave U and get colour k; returns the class size and lowers `left` by
// it. All nbb vertex blocks are written, since the MaxSAT routines read whole classes; the
// virtual blocks stay as they are, because every pass leaves them empty.
template <class Row>
VARDOK_XRD_STEP int colour_class(BITBOARD* __restrict cls, BITBOARD* __restrict U, int nbb, int lo,
                                 int hi, const Row* rows, int* __restrict node_col, int k,
                                 int& left) {
    for (int i = 0; i < nbb; ++i) cls[i] = U[i];
    int count = 0;
    for (int b = lo; b <= hi; ++b) {
        // The block's members stay in a register while it is scanned; it is stored once.
        BITBOARD cur = cls[b];
        BITBOARD w = cur;
        while (w) {
            const int bit = bitword::lowest(w);
            const int v = (b << 6) + bit;
            node_col[v] = k;
            ++count;
            if (--left == 0) {
                cls[b] = cur;
                U[b] &= ~cur;
                return count;
            }
            const BITBOARD* __restrict row = rows[v].blocks;
            cur &= ~row[b];
            w = cur & (~BITBOARD(1) << bit);
            int last = b;
            for (int j = b + 1; j <= hi; ++j) {
                const BITBOARD x = cls[j] & ~row[j];
                cls[j] = x;
                if (x) last = j;
            }
            hi = last;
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
    const int r = Clique<Graph_t>::set_up();
    if (r != 0) return r;

    const int nv = this->n;
    // Algorithm numbers 4 and 5 allocate no colour labels.
    if (this->color_labels != nullptr)
        for (int i = 0; i < nv; ++i) this->color_labels[0][i] = i + 1;
    this->bbroot.erase_all();
    for (int i = 0; i < nv; ++i) this->root_nodelist.items[i] = i;
    this->root_nodelist.top = nv - 1;

    Logger(2).line << "NO_P AND B_SEPARATION_AT_ROOT" << "- CliqueXRD<Graph_t, MAXNC>::set_up()";
    Logger(2).line << "ending setup specific...-CliqueXRD<Graph_t, MAXNC>::set_up()";
    return 0;
}

// Only 1007 is built here; the other variants come with their own search steps. Whatever searches
// nothing leaves search_failed set, so that set-up's seed clique is never taken for an answer.
template <class Graph_t, int MAXNC>
int CliqueXRD<Graph_t, MAXNC>::run_non_unrolled(callback_t cb) {
    const int a = this->alg;
    switch (a) {
        case 1007:
            Logger(2).line
                << "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND";
            return TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(
                0, this->bbroot, this->root_nodelist, std::move(cb));
        case 1009:
            search_failed = true;
            return 0;
        case 6:
        case 1000:
        case 1001:
        case 1002:
        case 1003:
        case 1004:
        case 1005:
        case 1006:
        case 1008:
        case 1010:
            Logger(0).line << "search variant " << a
                           << " not available in this build, use 1007-CliqueXRD<Graph_t>::run_non_unrolled()";
            search_failed = true;
            return 0;
        default:
            Logger(0).line << "CliqueXRD<Graph_t>::run-non_unrolled()-unknown clique algorithm";
            search_failed = true;
            return 0;
    }
}

// One node of the search. Below the root every vertex of B was taken out of P by the bound
// routine that filled B, and joins P again after its own turn; at the root P starts empty, so
// root vertex i is searched among root vertices 0..i-1 (Russian doll) and can raise the
// incumbent by one at most: a result of 1 goes straight back to the root.
template <class Graph_t, int MAXNC>
int CliqueXRD<Graph_t, MAXNC>::TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(
    int depth, BBIntrin& P, nodelist_t& B, callback_t cb) {
    this->res.inc_number_of_steps(1);
    if (this->res.steps % 100 == 0 &&
        infoCLQ::elapsed_time(all_info.start_time_search) > all_info.TIME_LIMIT) {
        Logger(0).line << "exiting on time out-CliqueXRD<Graph_t, MAXNC>::"
                          "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(...)";
        all_info.time_out = true;
        return -1;
    }
    if (B.top < 0) return 0;

    // The subtree shares the root's callback through a reference, whose copies never allocate
    // (a copied std::function of an arbitrary target would, once per node).
    callback_t shared;
    if (depth == 0 && cb) shared = std::cref(cb);
    const callback_t& child_cb = depth == 0 ? shared : cb;

    const auto& rows = adjacency(*this->g).rows;
    const int nbb = vertex_blocks;
    BBIntrin& Pt = this->bbs[depth];
    nodelist_t& Bt = this->nodelists[depth];
    BITBOARD* const pt = Pt.blocks;
    BITBOARD* const p = P.blocks;

    for (int i = 0; i <= B.top; ++i) {
        const int v = B.items[i];
        const BITBOARD* row = rows[v].blocks;
        BITBOARD any = 0;
        for (int k = 0; k < nbb; ++k) any |= (pt[k] = p[k] & row[k]);

        if (!any) {
            if (depth >= this->incumbent_size) {
                // v closes a clique of depth + 1 vertices, one more than the incumbent.
                const int size = depth + 1;
                this->incumbent_size = size;
                all_info.w = size;
                const double secs = all_info.read_timer(infoCLQ::INCUMBENT);
                Logger(2).line << "time of last incumbent: " << secs << "\tw:" << this->incumbent_size;
                this->res.best = this->incumbent_size;
                this->res.solutions.clear();
                this->path[depth] = v;
                this->res.add_solution(static_cast<unsigned long>(size), this->path);
                if (cb) {
                    // A result record that keeps no solutions (max_sol 0) still reports the clique.
                    if (!this->res.solutions.empty())
                        cb(this->decode.decode_list(this->res.solutions[0]));
                    else
                        cb(this->decode.decode_list(std::vector<int>(this->path, this->path + size)));
                }
                return 1;
            }
        } else {
            paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(depth);
            if (search_failed) return -1;
            if (Bt.top >= 0) {
                this->path[depth] = v;
                const int r = TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(
                    depth + 1, Pt, Bt, child_cb);
                if (r == 1) {
                    if (depth > 0) return 1;
                    this->color_labels[0][v] = this->incumbent_size;
                } else if (r == -1) {
                    return -1;
                }
            }
        }
        p[v >> 6] |= BITBOARD(1) << (v & 63);
    }
    return 0;
}

// Bound routine of the child at `depth`: colours P_t into classes, keeps out of B_t every vertex
// that colouring or MaxSAT shows cannot lead past the incumbent, and moves the rest from P_t into
// B_t in increasing order within each group. kmin = incumbent_size - depth classes are needed.
// All work is restricted to blocks lo..hi of P_t, outside which it is empty.
template <class Graph_t, int MAXNC>
void CliqueXRD<Graph_t, MAXNC>::paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(
    int depth) {
    pass_t p;
    p.depth = depth;
    if (!colour_up_to_kmin(p)) return;
    if (p.s == 0) {
        test_exact_fit(p);
        return;
    }
    const int c = test_classes(p);
    if (c > 0) attempt_single_vertices(p, c);
}

// U := P_t, then classes 1, 2, ... until U is empty or class kmin is complete. The returns that
// prune come before any MaxSAT routine has run, so nothing needs resetting.
template <class Graph_t, int MAXNC>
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
    for (int i = 0; i < vertex_blocks; ++i) {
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
        Logger(0).line << " bizarre empty candidate set- CliqueXRD<Graph_t, MAXNC>::"
                          "paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND()";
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
        isets[k].count = xrd_search_detail::colour_class(isets[k].bb.blocks, U, vertex_blocks, p.ulo,
                                                         p.uhi, rows, node_col, k, s);
        p.shrink_uncoloured();
        if (s == 0 && k < kmin) return false;  // fewer than kmin classes
        if (s == 0 || k >= kmin) break;
    }
    p.s = s;
    return true;
}

// P_t fits exactly kmin classes: each of them must supply a vertex.
template <class Graph_t, int MAXNC>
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
    init_active_nodes(p.depth);
    num_isets = p.kmin;
    ++all_info.counters[0];
    if (filter_unit_iset(this->bbs[p.depth])) {
        ++all_info.counters[5];
        reset_isets_enlarged();
        return;
    }
    restack_unit_isets(p.kmin);
    test_whole_node(p, p.kmin);
}

// A class refuted by MaxSAT stays coloured and the next class is built from U; the first class
// that survives is handed to the single-vertex attempts.
template <class Graph_t, int MAXNC>
inline int CliqueXRD<Graph_t, MAXNC>::test_classes(pass_t& p) {
    init_active_nodes(p.depth);
    num_isets = p.kmin;
    ++all_info.counters[0];
    restack_unit_isets(p.kmin);

    const auto* rows = adjacency(*this->g).rows.data();
    BITBOARD* const act = active_nodes.blocks;
    int c = p.kmin;
    for (;;) {
        bb_t<BBIntrin>& cls = isets[c];
        if (maxsat_exhausted) break;
        ++all_info.counters[2];
        if (cls.count == 1) unit_stack.items[unit_stack.top++] = c;
        if (!filter_inc_iset(cls.count)) break;
        ++all_info.counters[7];
        ++c;
        bb_t<BBIntrin>& next = isets[c];
        next.count = xrd_search_detail::colour_class(next.bb.blocks, p.U, vertex_blocks, p.ulo,
                                                     p.uhi, rows, node_col, c, p.s);
        p.shrink_uncoloured();
        num_isets = c;
        for (int b = p.lo; b <= p.hi; ++b) act[b] |= next.bb.blocks[b];
        active_isets.set_bit(c);
        if (next.count == 1) unit_stack.push_bottom(c);
        if (p.s == 0) {
            test_whole_node(p, c);
            return 0;
        }
    }
    if (search_failed) {
        reset_isets_enlarged();
        return 0;
    }
    return c;
}

// SELECTIVE: while U holds more than one vertex, only its vertices up to d are tested.
// FIRST_FAIL: the first vertex that survives its test is branched on, and so is every later one,
// untested. A pruned vertex stays in P_t with its one-member class.
template <class Graph_t, int MAXNC>
inline void CliqueXRD<Graph_t, MAXNC>::attempt_single_vertices(pass_t& p, int c) {
    dissolve_class(p, c);
    const int d = selective_limit(p);
    const bool selective = p.s > 1;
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
            if (testing && !(selective && v > d) && !maxsat_exhausted) {
                open_unit_iset(v);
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
            }
            testing = false;
            P[b] &= ~bit;
            out[++top] = v;
        }
    }
    this->nodelists[p.depth].top = top;
    reset_isets_enlarged();
}

template <class Graph_t, int MAXNC>
inline void CliqueXRD<Graph_t, MAXNC>::dissolve_class(pass_t& p, int c) {
    const BITBOARD* m = isets[c].bb.blocks;
    if (isets[c].count == 1) {
        branch_class(p, c);
    } else {
        for (int b = p.lo; b <= p.hi; ++b) p.U[b] |= m[b];
        p.s += isets[c].count;
    }
    BITBOARD* const act = active_nodes.blocks;
    for (int b = p.lo; b <= p.hi; ++b) act[b] &= ~m[b];
    num_isets = c - 1;
    active_isets.erase_bit(c);
    unit_stack.top = 0;
}

template <class Graph_t, int MAXNC>
inline int CliqueXRD<Graph_t, MAXNC>::selective_limit(const pass_t& p) const {
    for (int b = p.lo; b <= p.hi; ++b) {
        const BITBOARD w = p.P[b] & ~p.U[b];
        if (w) return (b << 6) + bitword::highest(w);
    }
    Logger(0).line << "bizarre B set equalling Vhat.."
                   << "-paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(...)";
    return -1;
}

template <class Graph_t, int MAXNC>
inline void CliqueXRD<Graph_t, MAXNC>::test_whole_node(pass_t& p, int c) {
    ++all_info.counters[1];
    if (filter_inc_full_node()) {
        ++all_info.counters[6];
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
    for (int b = p.lo; b <= p.hi; ++b) {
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
