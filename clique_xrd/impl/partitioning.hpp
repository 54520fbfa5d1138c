// Root partitioning of CliqueXRD: a colouring with recolouring that keeps as many vertices as it
// can within lb classes, then incremental MaxSAT pruning of the vertices it could not keep there.
// Both forms need the storage of a successful set_up.
#ifndef VARDOK_CLIQUE_XRD_IMPL_PARTITIONING_HPP
#define VARDOK_CLIQUE_XRD_IMPL_PARTITIONING_HPP

#include <algorithm>

#include "bitsets/bitword.h"
#include "clique_xrd/clique_xrd.h"
#include "graph/logger.h"

namespace xrd_partition_detail {

/// Members of class cls adjacent to row, counted over nbb vertex blocks up to 2; the one
/// neighbour in u when there is exactly one.
inline int neighbours_in(const BITBOARD* cls, const BITBOARD* row, int nbb, int& u) {
    int found = 0;
    for (int b = 0; b < nbb; ++b) {
        BITBOARD w = cls[b] & row[b];
        if (!w) continue;
        found += bitword::count(w);
        if (found > 1) return found;
        u = (b << 6) + bitword::lowest(w);
    }
    return found;
}

}  // namespace xrd_partition_detail

template <class Graph_t>
int insert_in_color_class(const Graph_t& g, int v, bb_t<BBIntrin>* color_sets, int k, int* labels, int kmin,
                          BitBoardN& out) {
    if (k <= 1) return 0;
    const auto& rows = adjacency(g).rows;
    const BITBOARD* row = rows[v].blocks;
    const int nbb = rows[v].nBB;
    for (int i = 1; i < k; ++i) {
        int u = -1;
        const int found = xrd_partition_detail::neighbours_in(color_sets[i].bb.blocks, row, nbb, u);
        if (found == 0) {
            color_sets[i].bb.set_bit(v);
            ++color_sets[i].count;
            labels[v] = i;
            if (i > kmin) out.set_bit(v);
            return 1;
        }
        if (found > 1) continue;
        const BITBOARD* urow = rows[u].blocks;
        for (int j = i + 1; j <= k; ++j) {
            int w = -1;
            if (xrd_partition_detail::neighbours_in(color_sets[j].bb.blocks, urow, nbb, w) != 0) continue;
            color_sets[j].bb.set_bit(u);
            ++color_sets[j].count;
            color_sets[i].bb.erase_bit(u);
            color_sets[i].bb.set_bit(v);
            labels[u] = j;
            labels[v] = i;
            if (i > kmin) out.set_bit(v);
            if (j > kmin) out.set_bit(u);
            return 1;
        }
    }
    return 0;
}

template <class Graph_t, int MAXNC>
int CliqueXRD<Graph_t, MAXNC>::partitioning(int lb) {
    this->bbroot.set_bit(0, this->n - 1);
    return partition_and_prune(lb, this->bbroot, this->root_nodelist, true);
}

template <class Graph_t, int MAXNC>
int CliqueXRD<Graph_t, MAXNC>::partitioning(int lb, BBIntrin& P, nodelist_t& B) {
    return partition_and_prune(lb, P, B, false);
}

// Colours P class after class; from class 3 above lb a vertex first tries an earlier class, by
// itself or by moving the one neighbour that blocks it (insert_in_color_class), so that as few
// vertices as possible end above lb (the set M). Only those can start a clique larger than lb.
// When exactly one class lies above lb, the whole-node test may refute them all; otherwise each
// of M, tested as a one-member class against classes 1..lb, is pruned when MaxSAT refutes it.
// P keeps the pruned vertices and those of colour at most lb; B gets the rest in increasing order.
template <class Graph_t, int MAXNC>
int CliqueXRD<Graph_t, MAXNC>::partition_and_prune(int lb, BBIntrin& P, nodelist_t& B, bool root_form) {
    constexpr int PRUNING_LIMIT = 2500;
    BBIntrin& U = this->bb_uncoloured;
    BITBOARD* const u = U.blocks;
    BITBOARD* const pb = P.blocks;
    // U starts as P; s counts the vertices still to colour.
    B.top = -1;
    int s = 0;
    for (int b = 0; b < vertex_blocks; ++b) {
        u[b] = pb[b];
        s += bitword::count(pb[b]);
    }
    if (s == 0) {
        Logger(0).line << (root_form ? "CliqueXRD<Graph_t, MAXNC>::partitioning(int)-bizarre empty set for partitioning"
                                     : "CliqueXRD<Graph_t>::partitioning()-bizarre empty set for partitioning");
        return 0;
    }
    if (lb == 0) {
        Logger(0).line << (root_form ? "CliqueXRD<Graph_t, MAXNC>::partitioning()-bizarre lb for partitioning"
                                     : "CliqueXRD<Graph_t>::partitioning()-bizarre lb for partitioning");
        return 0;
    }

    // Colouring: class k takes, lowest first, the uncoloured vertices adjacent to none it holds;
    // from class 3 above lb, a vertex that an earlier class can take leaves class k again.
    const auto& rows = adjacency(*this->g).rows;
    BBIntrin M(this->n, true);
    int k = 0;
    while (s > 0) {
        ++k;
        bb_t<BBIntrin>& cls = isets[k];
        cls.count = 0;
        load_iset(k, U);
        BITBOARD* const m = cls.bb.blocks;
        for (int b = 0; b < vertex_blocks && s > 0; ++b) {
            BITBOARD pending = m[b];
            while (pending) {
                const int bit = bitword::lowest(pending);
                pending &= pending - 1;
                const int c = (b << 6) + bit;
                u[b] &= ~(BITBOARD(1) << bit);
                --s;
                if (k > lb && k >= 3 && insert_in_color_class(*this->g, c, isets, k - 1, node_col, lb, M)) {
                    m[b] &= ~(BITBOARD(1) << bit);
                } else {
                    ++cls.count;
                    node_col[c] = k;
                    if (k > lb) M.set_bit(c);
                    const BITBOARD* row = rows[c].blocks;
                    for (int j = b; j <= last_vertex_block; ++j) m[j] &= ~row[j];
                    pending &= ~row[b];
                }
                if (s == 0) break;
            }
        }
    }
    // The last class may have lost every member to earlier ones.
    const int K = isets[k].count > 0 ? k : k - 1;

    // The tests below raise the failed-literal limits and widen the blocks in play; the search
    // gets the usual limits back.
    auto restore_limits = [this] {
        max_fl_size = 3;
        max_fl_nested_size = 2;
        max_fl_size_full = 6;
        max_fl_nested_size_full = 2;
    };
    auto play_everywhere = [this] {
        play_first_block = 0;
        play_last_block = last_vertex_block;
    };
    // Off the root, a colouring within lb classes cuts the whole node.
    if (!root_form && K <= lb) {
        Logger(2).line << "CliqueXRD<Graph_t, MAXNC>::partitioning()-Trivial cut found";
        Logger(2).line << "nCol:" << K << "\t"
                       << "lb:" << lb;
        return 0;
    }

    BITBOARD* const act = active_nodes.blocks;
    BITBOARD* const mb = M.blocks;
    // What is left of M after the tests below is branched on; lb <= 1 tries no one-vertex test.
    bool branch_the_rest = lb <= 1;
    if (K == lb + 1) {
        // One class above lb: the whole-node test refutes all of M at once, or none of it.
        restack_unit_isets(K);
        for (int b = 0; b < vertex_blocks; ++b) act[b] = pb[b];
        for (int b = vertex_blocks; b < node_blocks; ++b) act[b] = 0;
        play_everywhere();
        max_fl_size_full = 10;
        max_fl_nested_size_full = 10;
        const bool infeasible = filter_inc_full_node();
        restore_limits();
        if (infeasible) return 0;
        Logger(2).line << "updating color set at root.....";
        branch_the_rest = true;
    } else if (lb > 1) {
        // Otherwise each vertex of M, as a one-member class against classes 1..lb and the vertices
        // pruned before it, stays in P when MaxSAT refutes it; one that survives goes to B and
        // leaves P and the formula. Past PRUNING_LIMIT prunes the rest is branched on.
        Logger(2).line << "CliqueXRD<Graph_t, MAXNC>::partitioning()- starting maxsat pruning at root...";
        // Classes above K do not belong to this colouring; with K <= lb, M is empty anyway.
        restack_unit_isets(std::min(lb, K));
        for (int b = 0; b < vertex_blocks; ++b) act[b] = pb[b] & ~mb[b];
        play_everywhere();
        max_fl_size = 10;
        max_fl_nested_size = 10;
        int pruned = 0;
        for (int b = 0; b < vertex_blocks && !branch_the_rest; ++b) {
            while (mb[b]) {
                const int V = (b << 6) + bitword::lowest(mb[b]);
                mb[b] &= mb[b] - 1;
                open_unit_iset(V);
                unit_stack.items[unit_stack.top++] = num_isets;
                if (filter_inc_vertex()) {
                    if (pruned == PRUNING_LIMIT) {
                        Logger(2).line << "CliqueXRD<Graph_t, MAXNC>::partitioning()- exiting after exceeding the "
                                          "limit of vertices transferred to P of: "
                                       << PRUNING_LIMIT;
                        reset_isets_enlarged();
                        branch_the_rest = true;
                        break;
                    }
                    ++pruned;
                    Logger(2).line << "CliqueXRD<Graph_t, MAXNC>::partitioning()- pmaxsat pruning of " << V
                                   << " at ROOT"
                                   << " nC:" << pruned;
                    continue;
                }
                B.items[++B.top] = V;
                P.erase_bit(V);
                active_nodes.erase_bit(V);
                active_isets.erase_bit(num_isets);
                --num_isets;
                --unit_stack.top;
            }
        }
        if (!branch_the_rest) {
            max_fl_size = 3;
            max_fl_nested_size = 2;
            reset_isets_enlarged();
            return B.top + 1;
        }
    }

    // Branch on what is left of M, unpruned.
    restore_limits();
    for (int b = 0; b < vertex_blocks; ++b) {
        while (mb[b]) {
            const int V = (b << 6) + bitword::lowest(mb[b]);
            mb[b] &= mb[b] - 1;
            B.items[++B.top] = V;
            P.erase_bit(V);
        }
    }
    return B.top + 1;
}

#endif
