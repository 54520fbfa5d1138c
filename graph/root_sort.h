// Root vertex orderings: degree-based orders of a graph (GraphFastRootSort) and the weight order of
// a vertex-weighted graph (GraphFastRootSort_W), with the renumbered copies built from them.
//
// new_order gives a list (entry k = the vertex placed k-th) or, with invert, the index map
// (entry v = the new number of v) that reorder takes. Sorts are stable: vertices that compare
// equal stay in increasing vertex order.
#ifndef VARDOK_GRAPH_ROOT_SORT_H
#define VARDOK_GRAPH_ROOT_SORT_H

#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/decode.h"
#include "graph/graph.h"
#include "graph/graph_w.h"

/// Orders the vertices of Graph_t by degree. The weighted instances order the Ugraph inside the
/// weighted graph and ignore the weights.
template <class Graph_t>
class GraphFastRootSort {
public:
    explicit GraphFastRootSort(Graph_t& g);

    /// nodes := 0, 1, ..., n-1.
    void fill_stack_root();
    /// deg[v] := degree of v.
    void compute_deg_root();
    /// support[v] := sum of the degrees of v's neighbours; needs deg.
    void compute_support_root();

    /// Algorithms 0-3 pick by minimum (0, 2) or maximum (1, 3) remaining degree, 2 and 3 over a
    /// (degree, support) presort; 4-7 are plain stable sorts (4 degree down, 5 degree up,
    /// 6 degree and support down, 7 degree and support up); 8 is the identity, flags ignored.
    /// Other numbers give an empty list after a level-0 line. The list stays in `nodes`.
    std::vector<int> new_order(int alg, bool reverse, bool invert);

    /// Writes into out the source renumbered by new_index (entry v = new number of v) and, when
    /// decode is not null, appends the inverse to it. Returns 0, or -1 with out and decode
    /// untouched when new_index is not a permutation of 0..n-1.
    int reorder(const std::vector<int>& new_index, Graph_t& out, Decode* decode);

    Graph_t& graph;            ///< the graph being ordered, not owned
    int n_vertices;            ///< vertex count read at construction
    std::vector<int> deg;      ///< degrees; the picking algorithms lower them as vertices go
    std::vector<int> support;  ///< sum of the neighbours' degrees; shapes the presort only
    BBIntrin work;             ///< vertices not yet picked
    std::vector<int> nodes;    ///< the ordering being built

protected:
    /// n picks from cand (vertices still in work only); the earliest candidate wins ties.
    void pick(const std::vector<int>& cand, bool minimum);
};

/// Adds to the degree orders algorithm 100, the vertices by weight; any other number is fatal.
template <class Graph_t>
class GraphFastRootSort_W : public GraphFastRootSort<Ugraph<BBIntrin>> {
public:
    explicit GraphFastRootSort_W(Graph_t& g);

    /// 0-8 as the base; 100: stable sort by weight, non-increasing, or non-decreasing with
    /// reverse (equal weights keep increasing vertex order both ways).
    std::vector<int> new_order(int alg, bool reverse, bool invert);

    /// As the base's reorder, carrying the vertex weights into out.
    int reorder(const std::vector<int>& new_index, Graph_t& out, Decode* decode);

    Graph_t& gw;  ///< the weighted graph, for its weights
};

#endif
