// K-core decomposition: the core number of a vertex is the largest k such that the vertex lies in
// a subgraph where every vertex has at least k neighbours.
#ifndef VARDOK_GRAPH_KCORE_H
#define VARDOK_GRAPH_KCORE_H

#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/graph.h"
#include "graph/graph_w.h"

/// Core numbers of every vertex of a graph, or of the vertices of a subset within the subgraph
/// the subset induces, by bin-sort peeling. The weighted instances decompose the Ugraph inside
/// the weighted graph and ignore the weights.
///
/// The scans move the cursors of the graph's rows and of the subset. Bits of the subset at or
/// past the graph's vertex count are not vertices of the graph and are left out.
template <class Graph_t>
class KCore {
public:
    /// subset: the vertices to decompose, or null for the whole graph; neither is owned.
    explicit KCore(Graph_t& g, BBIntrin* subset = nullptr);

    /// deg := the degree of every vertex counted (within the subset), 0 elsewhere; bin := the
    /// number of vertices of each degree 0..max degree. Takes the subset as it is now.
    void init_kcore();
    /// Sorts the vertices counted by init_kcore into ver by degree (increasing vertex number
    /// within a degree); bin := the first position of every degree. Nothing before init_kcore.
    void bin_sort();
    /// init_kcore, bin_sort and the peeling: deg[v] becomes the core number of v and ver lists
    /// the vertices in non-decreasing core number.
    void kcore();

    Graph_t& g;            ///< the graph, not owned
    BBIntrin* subset;      ///< vertex subset, or null for the whole graph; not owned
    int NV;                ///< the graph's vertex count
    std::vector<int> deg;  ///< current degree while peeling, core number afterwards; NV entries
    std::vector<int> bin;  ///< first position in ver of every degree 0..max degree
    std::vector<int> ver;  ///< the vertices counted, sorted by current degree
    std::vector<int> pos;  ///< position of each vertex in ver; NV entries

private:
    /// Number of subset vertices below NV.
    int subset_size() const;

    std::vector<int> members_;  ///< the vertices counted by init_kcore, in increasing order
};

extern template class KCore<Ugraph<BBIntrin>>;
extern template class KCore<Graph_W<Ugraph<BBIntrin>, double>>;
extern template class KCore<Graph_EW<Ugraph<BBIntrin>, double>>;

#endif
