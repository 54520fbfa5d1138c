/*
 * Defines the greedy colour count over 64-bit blocks, and compiles the greedy-clique and
 * clique-test templates for the plain, weighted and edge-weighted graphs.
 */
#include "clique/qfunc.h"

#include "clique/impl/qfunc.hpp"

#include <algorithm>

#include "bitsets/bitword.h"

namespace qfunc {

// Vertices below the one just taken have left the class candidates, so the walk never looks back
// past the current block.
int greedy_colour_count(const Ugraph<BBIntrin>& g, const BBIntrin& set) {
    // Works on copies; left counts the vertices still uncoloured.
    BBIntrin uncoloured(set);
    int left = uncoloured.popcn64();
    if (left == 0) return 0;
    BBIntrin candidates(uncoloured);
    const int nbb = uncoloured.nBB;
    BITBOARD* const U = uncoloured.blocks;
    BITBOARD* const S = candidates.blocks;
    // Pass k builds class k and always colours at least the lowest uncoloured vertex, so left
    // reaches 0 and the return ends the loop; e.g. path 0-1-2 gives class {0,2}, then {1}, count
    // 2.
    for (int k = 1;; ++k) {
        std::copy(U, U + nbb, S);
        // b advances only once block b holds no candidates, so blocks below b are empty and each
        // pick is the lowest candidate left.
        for (int b = 0; b < nbb;) {
            const BITBOARD w = S[b];
            if (w == 0) {
                ++b;
                continue;
            }
            const int bit = bitword::lowest(w);
            const BITBOARD mask = BITBOARD(1) << bit;
            S[b] &= ~mask;
            U[b] &= ~mask;
            if (--left == 0) return k;
            // The vertex number is block times 64 plus bit; dropping its neighbours from the
            // candidates keeps the class free of edges.
            const BITBOARD* const row = g.row((b << 6) + bit).blocks;
            for (int i = b; i < nbb; ++i) S[i] &= ~row[i];
        }
    }
}

template int greedy_clique_LB(const Ugraph<BBIntrin>&, const BBIntrin&, std::vector<int>&, bool);
template int greedy_clique_LB(const Graph_W<Ugraph<BBIntrin>, double>&, const BBIntrin&, std::vector<int>&, bool);
template int greedy_clique_LB(const Graph_EW<Ugraph<BBIntrin>, double>&, const BBIntrin&, std::vector<int>&, bool);
template int greedy_clique_LB_max_deg(const Ugraph<BBIntrin>&, const BBIntrin&, std::vector<int>&, bool);
template int greedy_clique_LB_max_deg(const Graph_W<Ugraph<BBIntrin>, double>&, const BBIntrin&, std::vector<int>&,
                                      bool);
template int greedy_clique_LB_max_deg(const Graph_EW<Ugraph<BBIntrin>, double>&, const BBIntrin&, std::vector<int>&,
                                      bool);
template bool is_clique(const Ugraph<BBIntrin>&, const std::vector<int>&);
template bool is_clique(const Graph_W<Ugraph<BBIntrin>, double>&, const std::vector<int>&);
template bool is_clique(const Graph_EW<Ugraph<BBIntrin>, double>&, const std::vector<int>&);

}  // namespace qfunc
