// Weighted graphs: an unweighted graph held by value (not a base class) plus vertex weights
// (Graph_W) or an n by n table of vertex and pair weights (Graph_EW).
#ifndef VARDOK_GRAPH_GRAPH_W_H
#define VARDOK_GRAPH_GRAPH_W_H

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/graph.h"

template <class Graph_t, class W>
class Graph_W;

template <class Graph_t, class W>
class Base_Graph_W {
public:
    typedef typename Graph_t::_bbt _bbt;

    Base_Graph_W() = default;
    Base_Graph_W(const Base_Graph_W&) = default;
    Base_Graph_W(Base_Graph_W&&) = default;
    Base_Graph_W& operator=(const Base_Graph_W&) = default;
    Base_Graph_W& operator=(Base_Graph_W&&) = default;
    virtual ~Base_Graph_W() = default;

    /// Empties the graph (name included) and gives it n vertices of weight val; 0, or -1
    /// (logged) when n is negative or memory runs out.
    int init(int n, W val);

    Graph_t& graph() { return g; }
    const Graph_t& graph() const { return g; }
    int number_of_vertices() const { return g.number_of_vertices(); }
    std::vector<W>& weights() { return w; }
    const std::vector<W>& weights() const { return w; }
    /// v must lie in 0 to n-1: the weighted searches read weights in their inner loops.
    W weight(int v) const { return w[v]; }
    /// Throws std::out_of_range for a vertex outside 0 to n-1.
    void set_weight(int v, W val);
    std::string name() const { return g.name(); }
    void set_name(std::string text) { g.set_name(std::move(text)); }

    /// out becomes the complement with this graph's name, aux_text and weights; 0, or -1 when
    /// out could not be sized. out may be this graph.
    int create_complement(Graph_W<Graph_t, W>& out) const;

    /// The contained graph's summary line with " w" appended.
    std::ostream& print_data(bool lazy, std::ostream& o, bool endl);
    /// "[v,weight] " per listed vertex, then "(count)" and a line end.
    void print_weights(const std::vector<int>& vertices, std::ostream& o) const;

    Graph_t g;         ///< the adjacency structure, with the name and aux_text
    std::vector<W> w;  ///< weight of vertex v at index v
};

template <class Graph_t, class W>
class Graph_W : public Base_Graph_W<Graph_t, W> {
public:
    typedef typename Graph_t::_bbt _bbt;

    Graph_W() = default;
    Graph_W(const Graph_W&) = default;
    Graph_W(Graph_W&&) = default;
    Graph_W& operator=(const Graph_W&) = default;
    Graph_W& operator=(Graph_W&&) = default;
    ~Graph_W() override = default;
};

/// Pair weights live in both halves of the table only in Graph_EW; the base writes single entries.
template <class Graph_t, class W>
class Base_Graph_EW {
public:
    typedef typename Graph_t::_bbt _bbt;
    typedef std::vector<std::vector<W>> mat_t;

    /// Table entry of a pair or vertex without a weight (2^29 - 1, not 2^29).
    static constexpr W NO_WEIGHT = W(536870911.0);

    Base_Graph_EW() = default;
    Base_Graph_EW(const Base_Graph_EW&) = default;
    Base_Graph_EW(Base_Graph_EW&&) = default;
    Base_Graph_EW& operator=(const Base_Graph_EW&) = default;
    Base_Graph_EW& operator=(Base_Graph_EW&&) = default;
    virtual ~Base_Graph_EW() = default;

    /// g gets size vertices and the table size by size entries of val; 0, or -1 when either
    /// failed (a failed table is logged and leaves n as it was).
    int init(int size, W val);

    /// Weight of vertex i (i == j) or of the edge i, j; -1 (logged) for a non-edge.
    virtual int set_we(int i, int j, W val);
    /// val on the diagonal and on every edge, NO_WEIGHT on the non-edges.
    virtual void set_we(W val);
    /// Copies the diagonal and the edges of mat; -1 (logged) unless mat is at least n by n
    /// with exactly n rows.
    virtual int set_we(const mat_t& mat);

    Graph_t& graph() { return g; }
    const Graph_t& graph() const { return g; }
    /// The table's size, kept apart from that of g.
    int number_of_vertices() const { return n; }

    /// DIMACS with "n i w" vertex lines and "e i j w" for every ordered pair of the rows (each
    /// undirected edge twice, with the weight of its side).
    virtual void write_dimacs(std::ostream& o);
    /// The contained graph's summary line with " ew" appended.
    std::ostream& print_data(bool lazy, std::ostream& o, bool endl);
    /// pairs: every weighted entry of the table as "[i->k (w)] " lines; else the table as rows.
    virtual std::ostream& print_weights(std::ostream& o, bool pairs);
    /// Every ordered pair of listed vertices, diagonal included.
    virtual std::ostream& print_weights(const std::vector<int>& vertices, std::ostream& o);

    Graph_t g;  ///< the adjacency structure
    mat_t we;   ///< we[i][i] weight of vertex i, we[i][j] weight of the pair i, j
    int n = 0;  ///< size of the table

protected:
    /// Whether mat has n rows of at least n entries each.
    bool fits(const mat_t& mat) const;
    static void log_non_edge(int i, int j);
};

template <class Graph_t, class W>
class Graph_EW : public Base_Graph_EW<Graph_t, W> {
public:
    typedef typename Graph_t::_bbt _bbt;
    typedef typename Base_Graph_EW<Graph_t, W>::mat_t mat_t;

    Graph_EW() = default;
    Graph_EW(const Graph_EW&) = default;
    Graph_EW(Graph_EW&&) = default;
    Graph_EW& operator=(const Graph_EW&) = default;
    Graph_EW& operator=(Graph_EW&&) = default;
    ~Graph_EW() override = default;

    /// Writes both halves; NO_WEIGHT may be written on any pair, other weights only on edges.
    int set_we(int i, int j, W val) override;
    void set_we(W val) override;
    /// Each half of the table from its own side of mat; non-edges get NO_WEIGHT.
    int set_we(const mat_t& mat) override;

    /// As the base, with each edge once (i < j).
    void write_dimacs(std::ostream& o) override;
    using Base_Graph_EW<Graph_t, W>::print_weights;
    /// vertices_only: the vertex weights; both: the vertex weights, then the pairs i < j; neither:
    /// the upper triangle as rows.
    std::ostream& print_weights(std::ostream& o, bool both, bool vertices_only);
    std::ostream& print_weights(const std::vector<int>& vertices, std::ostream& o, bool vertices_only);
};

/// The adjacency structure of each graph type: a weighted graph's is the Ugraph it holds.
/// Searches, orderings and the pipeline read rows, vertex and edge counts and names through it
/// (Graph_EW's own vertex count is that of its weight table, so the Ugraph's is the one to use).
template <class T>
Ugraph<T>& adjacency(Ugraph<T>& g) {
    return g;
}
template <class T>
const Ugraph<T>& adjacency(const Ugraph<T>& g) {
    return g;
}
template <class G, class W>
G& adjacency(Base_Graph_W<G, W>& g) {
    return g.g;
}
template <class G, class W>
const G& adjacency(const Base_Graph_W<G, W>& g) {
    return g.g;
}
template <class G, class W>
G& adjacency(Base_Graph_EW<G, W>& g) {
    return g.g;
}
template <class G, class W>
const G& adjacency(const Base_Graph_EW<G, W>& g) {
    return g.g;
}

extern template class Base_Graph_W<Ugraph<BBIntrin>, double>;
extern template class Graph_W<Ugraph<BBIntrin>, double>;
extern template class Base_Graph_EW<Ugraph<BBIntrin>, double>;
extern template class Graph_EW<Ugraph<BBIntrin>, double>;

#endif
