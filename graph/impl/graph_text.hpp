// Bodies of the graph text writers and printers; included by graph.cpp and graph_w.cpp, where
// the graph classes are instantiated.
#ifndef VARDOK_GRAPH_IMPL_GRAPH_TEXT_HPP
#define VARDOK_GRAPH_IMPL_GRAPH_TEXT_HPP

#include <ostream>
#include <vector>

#include "graph/common.h"
#include "graph/graph.h"
#include "graph/graph_w.h"

template <class T>
void Graph<T>::write_dimacs(std::ostream& o) {
    o << "c File written by GRAPH:" << com::local_time_text();
    if (!name_.empty()) o << "\nc " << name_ << std::endl;
    // The header takes the cached arc count when it is nonzero and recounts only when the cache
    // holds 0.
    o << "p edge " << n_vertices << " " << number_of_edges(true) << std::endl << std::endl;
    // Each arc gets its own line, 1-based, so arcs 0->1 and 1->0 write 'e 1 2' and 'e 2 1'. The
    // diagonal is skipped.
    for (int i = 0; i < n_vertices; ++i)
        for (int j = 0; j < n_vertices; ++j)
            if (i != j && is_edge(i, j)) o << "e " << i + 1 << " " << j + 1 << std::endl;
}

template <class T>
void Graph<T>::write_mtx(std::ostream& o) {
    o << "% File written by GRAPH:" << com::local_time_text();
    if (!name_.empty()) o << "\n%  " << name_ << std::endl;
    // Only the 1-based entry lines follow the comment header, one per arc; no size line is
    // written.
    for (int i = 0; i < n_vertices; ++i)
        for (int j = 0; j < n_vertices; ++j)
            if (i != j && is_edge(i, j)) o << i + 1 << " " << j + 1 << std::endl;
}

// Every pair i < j whose ends keep(v) admits: with arcs, each arc of the pair as "[i]-->[j]", the
// one from i first; without, the edge once as "[i]--[j]".
template <class T>
template <class Keep>
std::ostream& Graph<T>::print_pairs(std::ostream& o, Keep keep, bool arcs) {
    const char* const link = arcs ? "-->" : "--";
    const auto line = [&o, link](int from, int to) {
        o << "[" << from << "]" << link << "[" << to << "]" << std::endl;
    };
    // The last vertex never starts a pair, since no j lies above it, but it still appears as the j
    // of earlier pairs.
    for (int i = 0; i + 1 < n_vertices; ++i) {
        if (!keep(i)) continue;
        for (int j = i + 1; j < n_vertices; ++j) {
            if (!keep(j)) continue;
            if (is_edge(i, j)) line(i, j);
            // For undirected printing arcs is false, so only is_edge(i, j) is tested and each edge
            // prints once.
            if (arcs && is_edge(j, i)) line(j, i);
        }
    }
    return o;
}

template <class T>
std::ostream& Graph<T>::print_edges(std::ostream& o) {
    // Every vertex is admitted, so all arcs are printed in the '-->' form.
    return print_pairs(
        o, [](int) { return true; }, true);
}

template <class T>
std::ostream& Graph<T>::print_edges(const T& set, std::ostream& o) {
    // Membership is decided by in_set, so an arc prints only when both of its ends are in set.
    return print_pairs(
        o, [this, &set](int v) { return in_set(set, v); }, true);
}

template <class T>
std::ostream& Graph<T>::print_data(bool lazy, std::ostream& o, bool endl) {
    // The fields are tab-separated: name, vertex count, edge count, density.
    o << name_ << "\t" << n_vertices << "\t";
    // Fixed notation and the precision of 6 are set on the caller's stream and stay set after this
    // returns.
    o.setf(std::ios::fixed, std::ios::floatfield);
    o << number_of_edges(lazy) << "\t";
    o.precision(6);
    // density(true) reuses the count that number_of_edges(lazy) has just refreshed or confirmed,
    // unless that count was 0.
    o << density(true);
    if (endl) o << std::endl;
    return o;
}

template <class T>
void Ugraph<T>::write_dimacs(std::ostream& o) {
    o << "c File written by GRAPH:" << com::local_time_text();
    if (!this->name_.empty()) o << "c " << this->name_ << std::endl;
    // number_of_edges(false) forces a recount, so the p line agrees with the e lines written
    // below.
    o << "p edge " << this->n_vertices << " " << number_of_edges(false) << std::endl << std::endl;
    // j starts above i, so each undirected edge gets one line; a triangle on 0,1,2 writes e 1 2, e
    // 1 3 and e 2 3.
    for (int i = 0; i < this->n_vertices; ++i)
        for (int j = i + 1; j < this->n_vertices; ++j)
            if (this->is_edge(i, j)) o << "e " << i + 1 << " " << j + 1 << std::endl;
}

template <class T>
void Ugraph<T>::write_mtx(std::ostream& o) {
    o << "% File written by GRAPH:" << com::local_time_text();
    if (!this->name_.empty()) o << "% " << this->name_ << std::endl;
    // As in write_dimacs, only the upper triangle is written, one 1-based line per edge.
    for (int i = 0; i < this->n_vertices; ++i)
        for (int j = i + 1; j < this->n_vertices; ++j)
            if (this->is_edge(i, j)) o << i + 1 << " " << j + 1 << std::endl;
}

template <class T>
std::ostream& Ugraph<T>::print_edges(std::ostream& o) {
    // false selects the '--' link and one line per edge.
    return this->print_pairs(
        o, [](int) { return true; }, false);
}

template <class T>
std::ostream& Ugraph<T>::print_edges(const T& set, std::ostream& o) {
    return this->print_pairs(
        o, [this, &set](int v) { return this->in_set(set, v); }, false);
}

template <class T>
std::ostream& Ugraph<T>::print_matrix(std::ostream& o) {
    for (int i = 0; i < this->n_vertices; ++i) {
        // Every row is printed in full, with no separators, so an edge between 0 and 1 shows as 01
        // in row 0 and 10 in row 1.
        for (int j = 0; j < this->n_vertices; ++j) o << (this->is_edge(i, j) ? "1" : "0");
        o << std::endl;
    }
    return o;
}

namespace graph_text {

// Width of the rule that header opens with; the closing rules pass their own counts of 33, 35 and
// 37.
constexpr int HEADER_STARS = 35;

inline void stars(std::ostream& o, int count) {
    // A count of 0 or less writes only the newline.
    for (int k = 0; k < count; ++k) o << "*";
    o << std::endl;
}

inline void header(std::ostream& o) {
    o << "\n";
    stars(o, HEADER_STARS);
}

}  // namespace graph_text

template <class Graph_t, class W>
std::ostream& Base_Graph_W<Graph_t, W>::print_data(bool lazy, std::ostream& o, bool endl) {
    // The inner graph writes its line without ending it, so ' w' is appended before the optional
    // newline.
    g.print_data(lazy, o, false);
    o << " w";
    if (endl) o << std::endl;
    return o;
}

template <class Graph_t, class W>
void Base_Graph_W<Graph_t, W>::print_weights(const std::vector<int>& vertices, std::ostream& o) const {
    // Each vertex prints as [v,weight] and the list's size ends the line. v indexes w directly, so
    // every entry must lie below w.size().
    for (int v : vertices) o << "[" << v << "," << w[v] << "] ";
    o << "(" << vertices.size() << ")" << std::endl;
}

template <class Graph_t, class W>
void Base_Graph_EW<Graph_t, W>::write_dimacs(std::ostream& o) {
    o << "c File written by GRAPH:" << com::local_time_text();
    if (!g.name().empty()) o << "c " << g.name() << std::endl;
    // The p line takes its vertex count from n, the side of the weight table, and its edge count
    // from the graph's lazy cache.
    o << "p edge " << n << " " << g.number_of_edges(true) << std::endl;
    for (int i = 0; i < n; ++i)
        if (we[i][i] != NO_WEIGHT) o << "n " << i + 1 << " " << we[i][i] << std::endl;
    const int nv = g.number_of_vertices();
    for (int i = 0; i < nv; ++i)
        for (int j = 0; j < nv; ++j)
            if (i != j && g.row(i).is_bit_set(j)) o << "e " << i + 1 << " " << j + 1 << " " << we[i][j] << std::endl;
}

template <class Graph_t, class W>
std::ostream& Base_Graph_EW<Graph_t, W>::print_data(bool lazy, std::ostream& o, bool endl) {
    g.print_data(lazy, o, false);
    // This appends a marker to the inner graph's line, as Base_Graph_W does with ' w'.
    o << " ew";
    if (endl) o << std::endl;
    return o;
}

template <class Graph_t, class W>
std::ostream& Base_Graph_EW<Graph_t, W>::print_weights(std::ostream& o, bool pairs) {
    graph_text::header(o);
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < n; ++k) {
            // With pairs, each weighted entry gets its own line. Without it, the output is a
            // tab-separated matrix with -- for a missing weight, and each row is ended after the
            // inner loop.
            if (pairs) {
                if (we[i][k] != NO_WEIGHT) o << "[" << i << "->" << k << " (" << we[i][k] << ")] " << std::endl;
            } else if (we[i][k] == NO_WEIGHT) {
                o << "--"
                  << "\t";
            } else {
                o << we[i][k] << "\t";
            }
        }
        if (!pairs) o << std::endl;
    }
    graph_text::stars(o, 37);
    return o;
}

template <class Graph_t, class W>
std::ostream& Base_Graph_EW<Graph_t, W>::print_weights(const std::vector<int>& vertices, std::ostream& o) {
    graph_text::header(o);
    // Every ordered pair of listed vertices is tried, a->b, b->a and a->a alike, so a duplicate in
    // the list prints its entries again.
    for (int a : vertices)
        for (int b : vertices)
            if (we[a][b] != NO_WEIGHT) o << "[" << a << "->" << b << " (" << we[a][b] << ")] " << std::endl;
    graph_text::stars(o, 33);
    return o;
}

template <class Graph_t, class W>
void Graph_EW<Graph_t, W>::write_dimacs(std::ostream& o) {
    const int n = this->n;
    Graph_t& g = this->g;
    o << "c File written by GRAPH:" << com::local_time_text();
    if (!g.name().empty()) o << "c " << g.name() << std::endl;
    o << "p edge " << n << " " << g.number_of_edges(true) << std::endl;
    for (int i = 0; i < n; ++i)
        if (this->we[i][i] != this->NO_WEIGHT) o << "n " << i + 1 << " " << this->we[i][i] << std::endl;
    const int nv = g.number_of_vertices();
    // Only j > i is visited, so each edge is written once, carrying the upper-triangle weight
    // we[i][j].
    for (int i = 0; i < nv; ++i)
        for (int j = i + 1; j < nv; ++j)
            if (g.is_edge(i, j)) o << "e " << i + 1 << " " << j + 1 << " " << this->we[i][j] << std::endl;
}

template <class Graph_t, class W>
std::ostream& Graph_EW<Graph_t, W>::print_weights(std::ostream& o, bool both, bool vertices_only) {
    const int n = this->n;
    const auto& we = this->we;
    const W none = this->NO_WEIGHT;
    graph_text::header(o);
    // Either flag lists the vertex weights one per line, and both then adds each upper-triangle
    // edge weight. With neither flag, an upper-triangular table is printed, diagonal included.
    if (vertices_only || both) {
        for (int i = 0; i < n; ++i)
            if (we[i][i] != none) o << "[" << i << " (" << we[i][i] << ")] " << std::endl;
        if (!vertices_only)
            for (int i = 0; i < n; ++i)
                for (int j = i + 1; j < n; ++j)
                    if (we[i][j] != none) o << "[" << i << "-" << j << " (" << we[i][j] << ")] " << std::endl;
    } else {
        for (int i = 0; i < n; ++i) {
            // j starts at i, so row i has n - i cells and the rows get shorter down the table.
            for (int j = i; j < n; ++j) {
                if (we[i][j] == none)
                    o << "--"
                      << " ";
                else
                    o << "[" << i << "-" << j << " (" << we[i][j] << ")] ";
            }
            o << std::endl;
        }
    }
    graph_text::stars(o, 35);
    return o;
}

template <class Graph_t, class W>
std::ostream& Graph_EW<Graph_t, W>::print_weights(const std::vector<int>& vertices, std::ostream& o,
                                                  bool vertices_only) {
    const auto& we = this->we;
    const W none = this->NO_WEIGHT;
    graph_text::header(o);
    for (int v : vertices)
        if (we[v][v] != none) o << "[" << v << " (" << we[v][v] << ")] " << std::endl;
    if (!vertices_only)
        for (std::size_t p = 0; p < vertices.size(); ++p)
            for (std::size_t q = p + 1; q < vertices.size(); ++q) {
                const int a = vertices[p], b = vertices[q];
                if (we[a][b] != none) o << "[" << a << "-" << b << " (" << we[a][b] << ")] " << std::endl;
            }
    graph_text::stars(o, 35);
    return o;
}

#endif
