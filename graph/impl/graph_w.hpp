// Bodies of the weighted graphs; instantiated over Ugraph<BBIntrin> and double in graph_w.cpp.
#ifndef VARDOK_GRAPH_IMPL_GRAPH_W_HPP
#define VARDOK_GRAPH_IMPL_GRAPH_W_HPP

#include <cstddef>
#include <exception>
#include <sstream>
#include <stdexcept>

#include "graph/graph_w.h"
#include "graph/impl/graph.hpp"
#include "graph/logger.h"

template <class Graph_t, class W>
int Base_Graph_W<Graph_t, W>::init(int n, W val) {
    // Both parts are emptied first, so a failure below cannot leave old weights beside a new
    // graph.
    g.reset();
    w.clear();
    int status = 0;
    try {
        // A failed graph init is only recorded; the weights are still sized, and the call then
        // returns -1 with weights present.
        if (g.init(n) != 0) status = -1;  // g has written its own line
        // Without this check, assign would convert a negative n to a huge size_t.
        if (n < 0) throw std::length_error("negative vertex count");
        w.assign(static_cast<std::size_t>(n), val);
    } catch (const std::exception&) {
        Logger(0).line << "Base_Graph_W<Graph_t, W>::init()-error during memory graph allocation";
        return -1;
    }
    return status;
}

template <class Graph_t, class W>
void Base_Graph_W<Graph_t, W>::set_weight(int v, W val) {
    if (v < 0 || static_cast<std::size_t>(v) >= w.size()) {
        std::ostringstream msg;
        // The bound is w.size(), not the graph's vertex count. The cast to long long makes an
        // empty w read as 0..-1 instead of wrapping.
        msg << "Base_Graph_W::set_weight: vertex " << v << " outside 0.." << static_cast<long long>(w.size()) - 1;
        throw std::out_of_range(msg.str());
    }
    w[v] = val;
}

template <class Graph_t, class W>
int Base_Graph_W<Graph_t, W>::create_complement(Graph_W<Graph_t, W>& out) const {
    const std::string aux = g.aux_text;  // set_name empties it, and out may be this graph
    out.set_name(g.name());
    out.g.aux_text = aux;
    // Weights are copied unchanged; only the edges are complemented.
    out.w = w;
    // g's own create_complement copies first when out.g is g, so complementing in place works.
    return g.create_complement(out.g);
}

template <class Graph_t, class W>
int Base_Graph_EW<Graph_t, W>::init(int size, W val) {
    // The graph's status is kept, but a failed graph init does not stop the table from being
    // built.
    const int status = g.init(size) == 0 ? 0 : -1;
    try {
        if (size < 0) throw std::length_error("negative vertex count");
        // Built aside so that a failure leaves the old table whole, matching the unchanged n.
        mat_t table(static_cast<std::size_t>(size), std::vector<W>(static_cast<std::size_t>(size), val));
        // The swap installs the new table in one step, and the old one is freed when table leaves
        // scope.
        we.swap(table);
        n = size;
    } catch (const std::exception&) {
        Logger(0).line << "bad allocation- Base_Graph_EW<Graph_t, W>::init(int, W)";
        return -1;
    }
    return status;
}

template <class Graph_t, class W>
void Base_Graph_EW<Graph_t, W>::log_non_edge(int i, int j) {
    Logger(0).line << "bizarre petition to add weight to the non-edge"
                   << "[" << i << "," << j << "]"
                   << "-Base_Graph_EW<Graph_t,W >::set_we(int, int, W)";
    Logger(0).line << "weight not added";
}

template <class Graph_t, class W>
bool Base_Graph_EW<Graph_t, W>::fits(const mat_t& mat) const {
    // A table fits with exactly n rows, each at least n long; entries beyond n in a longer row are
    // never read.
    if (mat.size() != static_cast<std::size_t>(n)) return false;
    for (const std::vector<W>& r : mat) {
        if (r.size() < static_cast<std::size_t>(n)) return false;
    }
    return true;
}

template <class Graph_t, class W>
int Base_Graph_EW<Graph_t, W>::set_we(int i, int j, W val) {
    // The diagonal holds a vertex weight and is always written. An off-diagonal entry is written
    // only where the arc exists, and only the i->j cell.
    if (i == j || g.is_edge(i, j)) {
        we[i][j] = val;
        return 0;
    }
    log_non_edge(i, j);
    return -1;
}

template <class Graph_t, class W>
void Base_Graph_EW<Graph_t, W>::set_we(W val) {
    for (int i = 0; i < n; ++i) {
        // Every arc and every diagonal cell gets val; every non-arc is reset to NO_WEIGHT.
        for (int j = 0; j < n; ++j) we[i][j] = (i == j || g.is_edge(i, j)) ? val : NO_WEIGHT;
    }
}

template <class Graph_t, class W>
int Base_Graph_EW<Graph_t, W>::set_we(const mat_t& mat) {
    if (!fits(mat)) {
        Logger(0).line << "bizarre matrix of weights-Base_Graph_EW<Graph_t,W >::set_we(mat_t...)";
        return -1;
    }
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            // Cells of non-edges keep their previous values here, unlike in set_we(W).
            if (i == j || g.is_edge(i, j)) we[i][j] = mat[i][j];
        }
    }
    return 0;
}

template <class Graph_t, class W>
int Graph_EW<Graph_t, W>::set_we(int i, int j, W val) {
    if (i == j) {
        // A diagonal write stores a vertex weight and always succeeds.
        this->we[i][i] = val;
        return 0;
    }
    // Setting NO_WEIGHT on a non-edge is allowed, since it only clears the weight; any other value
    // needs the edge. Both symmetric cells are then written.
    if (val != this->NO_WEIGHT && !this->g.is_edge(i, j)) {
        this->log_non_edge(i, j);
        return -1;
    }
    this->we[i][j] = val;
    this->we[j][i] = val;
    return 0;
}

template <class Graph_t, class W>
void Graph_EW<Graph_t, W>::set_we(W val) {
    const int n = this->n;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const W x = this->g.is_edge(i, j) ? val : this->NO_WEIGHT;
            this->we[i][j] = x;
            this->we[j][i] = x;
        }
    }
    // The diagonal is set separately because the loop above covers only i < j.
    for (int i = 0; i < n; ++i) this->we[i][i] = val;
}

template <class Graph_t, class W>
int Graph_EW<Graph_t, W>::set_we(const mat_t& mat) {
    if (!this->fits(mat)) {
        Logger(0).line << "bizarre matrix of weights-Graph_EW< ugraph, W >::set_we(mat_t)";
        return -1;
    }
    const int n = this->n;
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (this->g.is_edge(i, j)) {
                this->we[i][j] = mat[i][j];
                // Each cell takes its own mat entry, so where mat[i][j] and mat[j][i] differ, they
                // stay different.
                this->we[j][i] = mat[j][i];
            } else {
                this->we[i][j] = this->NO_WEIGHT;
                this->we[j][i] = this->NO_WEIGHT;
            }
        }
    }
    // Vertex weights come from mat's diagonal for every vertex, whatever its edges.
    for (int i = 0; i < n; ++i) this->we[i][i] = mat[i][i];
    return 0;
}

#endif
