// Set-up, dispatch and the default search of CliqueXRD (algorithm 1007): a Russian doll at the
// root, greedy colouring below it, and incremental MaxSAT filtering of the colour classes.
#ifndef VARDOK_CLIQUE_XRD_IMPL_SEARCH_HPP
#define VARDOK_CLIQUE_XRD_IMPL_SEARCH_HPP

#include <functional>
#include <vector>

#include "clique/info.h"
#include "clique_xrd/clique_xrd.h"
#include "graph/logger.h"

namespace xrd_search_detail {

inline int lowest(BITBOARD w) { return __builtin_ctzll(w); }
inline int highest(BITBOARD w) { return 63 - __builtin_clzll(w); }

// Builds colour class `cls` from the uncoloured vertices U, which lie in blocks lo..hi: the class
// starts as U and, scanning upwards, keeps each member while dropping the neighbours of every
// member kept. Blocks below a kept vertex are already settled, so the neighbours go only from its
// block up. Kept vertices leave U and get colour k; returns the class size and lowers `left` by
// it. All nbb vertex blocks are written, since the MaxSAT routines read whole classes; the
// virtual blocks stay as they are, because every pass leaves them empty.
template <class Row>
inline int colour_class(BITBOARD* __restrict cls, BITBOARD* __restrict U, int nbb, int lo, int hi,
                        const Row* rows, int* __restrict node_col, int k, int& left) {
    for (int i = 0; i < nbb; ++i) cls[i] = U[i];
    int count = 0;
    for (int b = lo; b <= hi; ++b) {
        // The block's members stay in a register while it is scanned; it is stored once.
        BITBOARD cur = cls[b];
        BITBOARD w = cur;
        while (w) {
            const int bit = lowest(w);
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
    using namespace xrd_search_detail;
    const auto* rows = adjacency(*this->g).rows.data();
    BITBOARD* const P = this->bbs[depth].blocks;
    BITBOARD* const U = this->bb_uncoloured.blocks;
    nodelist_t& Bt = this->nodelists[depth];
    int* const out = Bt.items;
    int top = -1;
    Bt.top = -1;
    auto counters = all_info.counters.data();

    int lo = -1, hi = -1, s = 0;
    for (int i = 0; i < vertex_blocks; ++i) {
        const BITBOARD w = P[i];
        U[i] = w;
        if (w) {
            if (lo < 0) lo = i;
            hi = i;
            s += __builtin_popcountll(w);
        }
    }

    int kmin = this->incumbent_size - depth;
    if (s < kmin) return;
    if (s == 0) {
        // Only with no incumbent to beat (kmin <= 0), which a search never meets.
        Logger(0).line << " bizarre empty candidate set- CliqueXRD<Graph_t, MAXNC>::"
                          "paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND()";
        Logger(0).line << " exiting...";
        search_failed = true;
        return;
    }
    if (kmin < 1) kmin = 1;

    // Every vertex of class c moves from P_t to B_t, in increasing order.
    auto branch_class = [&](int c) {
        const BITBOARD* m = isets[c].bb.blocks;
        for (int b = lo; b <= hi; ++b) {
            BITBOARD w = m[b];
            P[b] &= ~w;
            while (w) {
                out[++top] = (b << 6) + lowest(w);
                w &= w - 1;
            }
        }
    };
    // Whole-node test of the class that emptied U: either nothing survives or all of it does.
    auto whole_node = [&](int c) {
        ++counters[1];
        if (filter_inc_full_node()) {
            ++counters[6];
        } else {
            branch_class(c);
        }
        Bt.top = top;
        reset_isets_enlarged();
    };

    // ulo..uhi: the blocks where uncoloured vertices are left.
    int ulo = lo, uhi = hi;
    auto shrink_uncoloured = [&] {
        while (!U[ulo] && ulo < uhi) ++ulo;
        while (!U[uhi] && uhi > ulo) --uhi;
    };
    int k = 1;
    for (;; ++k) {
        isets[k].count = colour_class(isets[k].bb.blocks, U, vertex_blocks, ulo, uhi, rows, node_col, k, s);
        shrink_uncoloured();
        if (s == 0) {
            if (k < kmin) return;  // fewer than kmin classes
            break;
        }
        if (k >= kmin) break;
    }

    if (s == 0) {
        // P_t fits exactly kmin classes: each of them must supply a vertex.
        if (kmin == 1) {
            int b = lo;
            while (!P[b]) ++b;
            const int v = (b << 6) + lowest(P[b]);
            P[b] &= P[b] - 1;
            out[0] = v;
            Bt.top = 0;
            return;
        }
        init_active_nodes(depth);
        num_isets = kmin;
        ++counters[0];
        if (filter_unit_iset(this->bbs[depth])) {
            ++counters[5];
            reset_isets_enlarged();
            return;
        }
        restack_unit_isets(kmin);
        whole_node(kmin);
        return;
    }

    init_active_nodes(depth);
    num_isets = kmin;
    ++counters[0];
    restack_unit_isets(kmin);

    // Class tests: a class refuted by MaxSAT stays coloured and the next class is built; the
    // first class that survives is dissolved into single-vertex attempts.
    int c = kmin;
    BITBOARD* const act = active_nodes.blocks;
    for (;;) {
        bb_t<BBIntrin>& cls = isets[c];
        if (maxsat_exhausted) break;
        ++counters[2];
        if (cls.count == 1) unit_stack.items[unit_stack.top++] = c;
        if (!filter_inc_iset(cls.count)) break;
        ++counters[7];
        ++c;
        bb_t<BBIntrin>& next = isets[c];
        next.count = colour_class(next.bb.blocks, U, vertex_blocks, ulo, uhi, rows, node_col, c, s);
        shrink_uncoloured();
        num_isets = c;
        for (int b = lo; b <= hi; ++b) act[b] |= next.bb.blocks[b];
        active_isets.set_bit(c);
        if (next.count == 1) unit_stack.push_bottom(c);
        if (s == 0) {
            whole_node(c);
            return;
        }
    }
    if (search_failed) {
        reset_isets_enlarged();
        return;
    }

    // Single-vertex attempts. Class c is dissolved first.
    {
        const BITBOARD* m = isets[c].bb.blocks;
        if (isets[c].count == 1) {
            branch_class(c);
        } else {
            for (int b = lo; b <= hi; ++b) U[b] |= m[b];
            s += isets[c].count;
        }
        for (int b = lo; b <= hi; ++b) act[b] &= ~m[b];
        num_isets = c - 1;
        active_isets.erase_bit(c);
        unit_stack.top = 0;
    }

    // d: the highest coloured vertex of the lowest block holding one.
    int d = -1;
    for (int b = lo; b <= hi; ++b) {
        const BITBOARD w = P[b] & ~U[b];
        if (w) {
            d = (b << 6) + highest(w);
            break;
        }
    }
    if (d < 0)
        Logger(0).line << "bizarre B set equalling Vhat.."
                       << "-paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(...)";

    const bool selective = s > 1;
    bool testing = true;
    for (int b = lo; b <= hi; ++b) {
        BITBOARD w = U[b];
        U[b] = 0;
        while (w) {
            const int v = (b << 6) + lowest(w);
            const BITBOARD bit = w & (0 - w);
            w ^= bit;
            if (testing && !(selective && v > d) && !maxsat_exhausted) {
                open_unit_iset(v);
                unit_stack.push_bottom(num_isets);
                ++counters[3];
                if (filter_inc_vertex()) {
                    ++counters[8];
                    continue;  // pruned: stays in P_t with its one-member class
                }
                if (search_failed) {
                    reset_isets_enlarged();
                    return;
                }
            }
            // First vertex that survives (or is untested): it and every later one are branched.
            testing = false;
            P[b] &= ~bit;
            out[++top] = v;
        }
    }
    Bt.top = top;
    reset_isets_enlarged();
}

#endif
