// Root extension routines of the Russian-doll root: after a root vertex raised the incumbent, they
// find the following root vertices that cannot raise it again and grow the new incumbent with
// later root vertices. They read only adjacency (for a weighted graph, the Ugraph it holds).
#ifndef VARDOK_CLIQUE_XRD_ROOT_EXTENSION_H
#define VARDOK_CLIQUE_XRD_ROOT_EXTENSION_H

#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/graph.h"
#include "graph/graph_w.h"

namespace qfunc {

/// Length of the leading run of order[from..to) whose vertices, in order, are adjacent neither
/// to v nor to any vertex before them in the run; 0 when from >= to.
template <class Graph_t>
int find_iset(const Graph_t& g, int v, int from, const int* order, int to);

/// Size of the independent set built greedily from order[from..to) in list order. The vertex at
/// from is taken without a test, so callers pass from < to.
template <class Graph_t>
int find_iset(const Graph_t& g, const int* order, int from, int to);

/// The same, building the set in taken (a set of the graph's vertices, emptied first) instead of
/// allocating one: for a search, which allocates nothing while it runs.
template <class Graph_t>
int find_iset(const Graph_t& g, const int* order, int from, int to, typename Graph_t::_bbt& taken);

/// Appends to clq, in list order, every vertex of order[from..to) adjacent to all its members
/// (those appended by this call included; an empty clq takes the first vertex as it is).
/// Returns how many were appended.
template <class Graph_t>
int find_clq(const Graph_t& g, std::vector<int>& clq, int from, const int* order, int to);

/// Marks in partner the vertices of cand below clq's highest member that miss exactly one
/// member x (partner[x] := the highest such vertex) and returns their number. A vertex adjacent
/// to every member is appended to clq after two level-0 lines, and the result is then -1.
template <class Graph_t>
int quasi_clq(const Graph_t& g, std::vector<int>& clq, int* partner, const typename Graph_t::_bbt& cand);

/// Scans order[from..to) backwards for a vertex u that misses exactly one member x of clq, with
/// p = partner[x] set, different from u and adjacent to u: x is replaced by p and u appended,
/// a clique one larger. A vertex adjacent to every member is appended after a level-0 line.
/// 1 when clq grew, else 0.
template <class Graph_t>
int find_clq(const Graph_t& g, std::vector<int>& clq, const int* partner, int from, const int* order, int to);

#define VARDOK_QFUNC_ROOT_EXTENSION(G)                                                \
    extern template int find_iset(const G&, int, int, const int*, int);               \
    extern template int find_iset(const G&, const int*, int, int);                    \
    extern template int find_iset(const G&, const int*, int, int, G::_bbt&);          \
    extern template int find_clq(const G&, std::vector<int>&, int, const int*, int);  \
    extern template int quasi_clq(const G&, std::vector<int>&, int*, const G::_bbt&); \
    extern template int find_clq(const G&, std::vector<int>&, const int*, int, const int*, int);
VARDOK_QFUNC_ROOT_EXTENSION(Ugraph<BBIntrin>)
typedef Graph_W<Ugraph<BBIntrin>, double> root_extension_weighted_t;
VARDOK_QFUNC_ROOT_EXTENSION(root_extension_weighted_t)
#undef VARDOK_QFUNC_ROOT_EXTENSION

}  // namespace qfunc

#endif
