// Greedy cliques inside a vertex set and the clique test of the searches' tear-down checks.
// Only the adjacency rows and the vertex count are read: for the weighted graphs those of the
// contained Ugraph, so weights play no part and a clique's size is its number of vertices.
#ifndef VARDOK_CLIQUE_QFUNC_H
#define VARDOK_CLIQUE_QFUNC_H

#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/graph.h"
#include "graph/graph_w.h"

namespace qfunc {

/// Takes the vertices of bb in scan order (upward, or downward when reverse), each one that is
/// adjacent to all taken before. clq is emptied first and gets the clique in the order taken;
/// returns its size. bb is not changed; it has the graph's block count.
template <class Graph_t>
int greedy_clique_LB(const Graph_t& g, const typename Graph_t::_bbt& bb, std::vector<int>& clq, bool reverse = false);

/// Takes, pass after pass, the vertex with most neighbours left in the set (first met wins a
/// tie); when none has a neighbour, the lowest vertex left closes the clique. The clique is
/// maximal inside bb and empty only when bb is. clq is emptied first; returns its size.
template <class Graph_t>
int greedy_clique_LB_max_deg(const Graph_t& g, const typename Graph_t::_bbt& bb, std::vector<int>& clq,
                             bool reverse = false);

/// Whether the listed vertices (all below the vertex count; repeats allowed) are pairwise
/// adjacent. An empty list is not a clique. The first vertex with a non-neighbour in the list
/// is reported at Logger level 2.
template <class Graph_t>
bool is_clique(const Graph_t& g, const std::vector<int>& clq);

/// Classes of the greedy sequential colouring of the set, in increasing vertex order: each class
/// takes every still uncoloured vertex adjacent to none already in it. 0 for an empty set; the
/// set has the graph's block count and is not changed.
int greedy_colour_count(const Ugraph<BBIntrin>& g, const BBIntrin& set);

extern template int greedy_clique_LB(const Ugraph<BBIntrin>&, const BBIntrin&, std::vector<int>&, bool);
extern template int greedy_clique_LB(const Graph_W<Ugraph<BBIntrin>, double>&, const BBIntrin&, std::vector<int>&,
                                     bool);
extern template int greedy_clique_LB(const Graph_EW<Ugraph<BBIntrin>, double>&, const BBIntrin&, std::vector<int>&,
                                     bool);
extern template int greedy_clique_LB_max_deg(const Ugraph<BBIntrin>&, const BBIntrin&, std::vector<int>&, bool);
extern template int greedy_clique_LB_max_deg(const Graph_W<Ugraph<BBIntrin>, double>&, const BBIntrin&,
                                             std::vector<int>&, bool);
extern template int greedy_clique_LB_max_deg(const Graph_EW<Ugraph<BBIntrin>, double>&, const BBIntrin&,
                                             std::vector<int>&, bool);
extern template bool is_clique(const Ugraph<BBIntrin>&, const std::vector<int>&);
extern template bool is_clique(const Graph_W<Ugraph<BBIntrin>, double>&, const std::vector<int>&);
extern template bool is_clique(const Graph_EW<Ugraph<BBIntrin>, double>&, const std::vector<int>&);

}  // namespace qfunc

#endif
