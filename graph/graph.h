// Directed and undirected graphs whose adjacency rows are dense bit sets: bit j of row i joins
// vertex i to vertex j. The searches intersect candidate sets with the rows block by block, so
// the row layout (n_vertices bits, n_blocks blocks, nothing at or beyond n_vertices) is a contract.
#ifndef VARDOK_GRAPH_GRAPH_H
#define VARDOK_GRAPH_GRAPH_H

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"

template <class T>
class filterGraphEncodingType {};

template <class T>
class Graph : public filterGraphEncodingType<T> {
public:
    typedef T _bbt;

    Graph() = default;
    Graph(const Graph&) = default;
    Graph(Graph&&) = default;
    // Rows already held are assigned in place (their scan cursor comes from the source);
    // rows created for the copy start with a fresh cursor.
    Graph& operator=(const Graph&) = default;
    Graph& operator=(Graph&&) = default;
    virtual ~Graph() = default;

    /// Drops every edge and gives the graph n vertices; 0, or -1 (logged) when n is negative or
    /// memory runs out, after which the graph counts as having no vertices.
    int init(int n);
    /// Destroys every row and empties both texts and all counts.
    void reset();

    /// i == j is ignored; adding an existing edge counts it again in the cache.
    virtual void add_edge(int i, int j) {
        if (i == j) return;
        rows[i].set_bit(j);
        ++n_edges;
    }
    /// The cache only falls when the arc was really there, so it never wraps below 0.
    virtual void remove_edge(int i, int j);
    /// lazy: the cached count when it is not 0; otherwise counts the arcs and caches them.
    virtual std::uint64_t number_of_edges(bool lazy = true);
    /// Ordered pairs inside the set (an undirected edge counts twice); nothing is cached.
    virtual std::uint64_t number_of_edges(const T& set) const;
    /// m / (n (n-1)); not a number for fewer than 2 vertices.
    virtual double density(bool lazy = true);
    /// Vertices must lie in 0 to n-1: this is the searches' adjacency test and stays unchecked.
    virtual bool is_edge(int i, int j) const { return rows[i].is_bit_set(j); }
    /// Rebuilds the graph on the vertices outside the set, renumbered in increasing order.
    virtual void remove_vertices(const T& set);

    // Text writers: vertices 1-based in DIMACS and edge lists, 0-based in the printers; nothing
    // is opened, stream errors stay in the stream.
    /// DIMACS: header comment with the local time, the name comment, "p edge n m", "e i j" per arc.
    virtual void write_dimacs(std::ostream& o);
    /// One "i j" line per arc after the "%" comments.
    virtual void write_mtx(std::ostream& o);
    virtual std::ostream& print_edges(std::ostream& o);
    /// Only the pairs with both ends in the set.
    virtual std::ostream& print_edges(const T& set, std::ostream& o);
    /// name, n, m and the density on one tab-separated line; leaves fixed notation and precision
    /// 6 on the stream.
    std::ostream& print_data(bool lazy, std::ostream& o, bool endl);

    int number_of_vertices() const { return n_vertices; }
    int number_of_blocks() const { return n_blocks; }
    T& row(int v) { return rows[v]; }
    const T& row(int v) const { return rows[v]; }
    std::string name() const { return name_; }
    /// Setting the name drops aux_text.
    void set_name(std::string text) {
        name_ = std::move(text);
        aux_text.clear();
    }

    std::vector<T> rows;        ///< adjacency row of vertex v at index v, n_vertices bits each
    int n_vertices = 0;         ///< vertices are 0 to n_vertices-1
    int n_blocks = 0;           ///< 64-bit blocks per row; (n-1)/64+1 after init, 0 when reset
    std::uint64_t n_edges = 0;  ///< cached edge count; 0 means not known
    std::string name_;          ///< graph name, read through name(); empty unless set
    std::string aux_text;       ///< travels with copies and renumbered copies; nothing reads it

protected:
    /// Number of vertices of the set below n_vertices; bits beyond the graph are not its vertices.
    int count_in_graph(const T& set) const;
    /// Whether v (below n_vertices) is in the set; a set with fewer blocks holds nothing beyond them.
    bool in_set(const T& set, int v) const { return v < 64 * set.nBB && set.is_bit_set(v); }
    /// The lines of the print_edges forms: the pairs whose ends keep admits, as arcs or as edges.
    template <class Keep>
    std::ostream& print_pairs(std::ostream& o, Keep keep, bool arcs);
};

template <class T>
class Ugraph : public Graph<T> {
public:
    typedef T _bbt;

    /// i == j is ignored; adding an existing edge counts it again in the cache.
    void add_edge(int i, int j) override {
        if (i == j) return;
        this->rows[i].set_bit(j);
        this->rows[j].set_bit(i);
        ++this->n_edges;
    }
    void remove_edge(int i, int j) override;
    /// Sets both bits of the edge {i, j} without the virtual call and without touching the edge
    /// count: for builders that write many edges of a fresh graph and set n_edges once. i != j,
    /// both below n, the edge not yet there.
    void join(int i, int j) {
        this->rows[i].set_bit(j);
        this->rows[j].set_bit(i);
    }
    /// Counts the pairs i < j when the cache is empty or lazy is false.
    std::uint64_t number_of_edges(bool lazy = true) override;
    using Graph<T>::number_of_edges;
    /// 2m / (n (n-1)); not a number for fewer than 2 vertices.
    double density(bool lazy = true) override;
    void remove_vertices(const T& set) override;
    /// Edges i < j with both ends in the set; nothing is cached.
    virtual std::uint64_t number_of_edges_in(const T& set) const;

    /// out becomes the complement on the same vertices (its name and aux_text are kept);
    /// 0, or -1 when out could not be sized. out may be this graph.
    int create_complement(Ugraph& out) const;

    /// Each edge once, i < j; m is counted afresh (and cached).
    void write_dimacs(std::ostream& o) override;
    void write_mtx(std::ostream& o) override;
    std::ostream& print_edges(std::ostream& o) override;
    std::ostream& print_edges(const T& set, std::ostream& o) override;
    /// One row of 0 and 1 per vertex.
    std::ostream& print_matrix(std::ostream& o);
};

extern template class Graph<BBIntrin>;
extern template class Ugraph<BBIntrin>;

#endif
