// Evaluation of a vertex order by the infra-chromatic search's MaxSAT reasoning. It belongs to the
// root-order chooser but borrows the filtering of the 128-class search, so it is built here, above
// both; nothing in the pipeline calls it.
#include <algorithm>
#include <exception>
#include <vector>

#include "bitsets/bitword.h"
#include "clique/amts.h"
#include "clique/fast_sort.h"
#include "clique/numeric.h"
#include "clique_xrd/clique_xrd.h"
#include "graph/logger.h"
#include "graph/root_sort.h"

namespace {

/// Processor seconds of the tabu runs that size the coloured part: without a budget they would
/// only end on a clique of every vertex.
constexpr double PMS_TABU_BUDGET = 0.1;

}  // namespace

// Classes 2 .. lb-1 (lb the tabu clique's size) are coloured greedily in the new numbering;
// every vertex left is then tried as a one-vertex class of its own against that formula, and a
// conflict excludes it for the rest of the call. One pass of the reasoning, so at most 127
// exclusions are recorded: after that the remaining vertices count as left for branching.
template <class Graph_t>
int CliqueFastSort<Graph_t>::eval_ord_PMS(Graph_t& gr, std::vector<int>& order) {
    const int n = gr.number_of_vertices();
    if (n == 0) return 0;
    Graph_t h;
    if (GraphFastRootSort<Graph_t>(gr).reorder(order, h, nullptr) == -1) return -1;

    AMTSexec amts;
    amts.n_runs = 5;
    amts.time_limit = PMS_TABU_BUDGET;
    amts.iter_limit = 200;
    amts.target = -1;
    amts.Wmode = 0;
    const int lb = com::saturate_to_int(amts.run(h, false, nullptr));

    CliqueXRD<Graph_t, 128> xrd(h, CLQParam());
    bool allocated = false;
    try {
        allocated = xrd.init_path() == 0 && xrd.init_color_sets() == 0 && xrd.init_others() == 0;
    } catch (const std::exception&) {
        allocated = false;
    }
    if (!allocated) {
        Logger(2).line << "unable to allocate-CliqueXRD<Graph_t, MAXNC>::allocation_SAT_only()";
        return -1;
    }
    xrd.active_nodes.erase_all();

    const Ugraph<BBIntrin>& ug = adjacency(h);
    BBIntrin uncoloured(n, true);
    uncoloured.set_bit(0, n - 1);
    BBIntrin candidates(n, true);
    const int nbb = uncoloured.nBB;
    BITBOARD* const U = uncoloured.blocks;
    BITBOARD* const S = candidates.blocks;
    int remaining = n;
    for (int j = 2; j <= lb - 1; ++j) {
        bb_t<BBIntrin>& cls = xrd.isets[j];
        cls.count = 0;
        cls.bb.erase_all();
        cls.all_blocks();
        std::copy(U, U + nbb, S);
        for (int b = 0; b < nbb;) {
            if (S[b] == 0) {
                ++b;
                continue;
            }
            const int bit = bitword::lowest(S[b]);
            const int c = (b << 6) + bit;
            const BITBOARD mask = BITBOARD(1) << bit;
            S[b] &= ~mask;
            U[b] &= ~mask;
            cls.bb.set_bit(c);
            ++cls.count;
            xrd.node_col[c] = j;
            xrd.active_nodes.set_bit(c);
            if (--remaining == 0) return 0;
            const BITBOARD* const row = ug.row(c).blocks;
            for (int i = b; i < nbb; ++i) S[i] &= ~row[i];
        }
    }

    xrd.restack_unit_isets(lb > 1 ? lb - 1 : 0);
    for (int b = 0; b < nbb; ++b) {
        for (BITBOARD w = U[b]; w; w &= w - 1) {
            // A complete graph leaves its last vertices for classes n and above.
            if (!xrd.can_open_iset()) return remaining;
            const int a = (b << 6) + bitword::lowest(w);
            xrd.open_unit_iset(a);
            xrd.unit_stack.items[xrd.unit_stack.top++] = xrd.num_isets;
            if (xrd.filter_inc_vertex()) {
                --remaining;
            } else {
                xrd.active_nodes.erase_bit(a);
                xrd.active_isets.erase_bit(xrd.num_isets);
                --xrd.num_isets;
                --xrd.unit_stack.top;
            }
        }
    }
    return remaining;
}

template int CliqueFastSort<Ugraph<BBIntrin>>::eval_ord_PMS(Ugraph<BBIntrin>&, std::vector<int>&);
template int CliqueFastSort<Graph_W<Ugraph<BBIntrin>, double>>::eval_ord_PMS(Graph_W<Ugraph<BBIntrin>, double>&,
                                                                             std::vector<int>&);
