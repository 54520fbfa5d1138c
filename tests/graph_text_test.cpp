// Graph text writers and printers: their formats character by character.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "graph/common.h"
#include "graph/graph.h"
#include "graph/graph_w.h"
#include "support.h"

namespace {

// A trailing line end adds no empty element, but a blank line inside the text stays as "", which
// the DIMACS checks rely on.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

const std::string HEADER_PREFIX = "c File written by GRAPH:";

TEST(GraphText, DimacsAndEdgeListOfAPath) {
    Ugraph<BBIntrin> p3 = path_graph(3);
    p3.set_name("p3");
    std::ostringstream dimacs, mtx;
    p3.write_dimacs(dimacs);
    p3.write_mtx(mtx);
    const std::vector<std::string> d = lines_of(dimacs.str());
    ASSERT_EQ(d.size(), 6u);
    EXPECT_EQ(d[0].rfind(HEADER_PREFIX, 0), 0u);
    EXPECT_EQ(d[0].size(), HEADER_PREFIX.size() + 24);  // the ctime text without its line end
    // Vertices count from 1, so the path 0-1-2 gives "e 1 2" and "e 2 3", with a blank line after
    // the p line.
    EXPECT_EQ(std::vector<std::string>(d.begin() + 1, d.end()),
              (std::vector<std::string>{"c p3", "p edge 3 2", "", "e 1 2", "e 2 3"}));
    const std::vector<std::string> m = lines_of(mtx.str());
    ASSERT_EQ(m.size(), 4u);
    EXPECT_EQ(m[0].rfind("% File written by GRAPH:", 0), 0u);
    // The edge list has no p line and no blank line, only one "i j" pair per edge.
    EXPECT_EQ(std::vector<std::string>(m.begin() + 1, m.end()), (std::vector<std::string>{"% p3", "1 2", "2 3"}));
}

// Without a name no "c" name line is written; writing recounts the edges, so it prints 2 and
// stores 2 over the stale 5.
TEST(GraphText, UnnamedGraphRecountsAStaleEdgeCount) {
    Ugraph<BBIntrin> p3 = path_graph(3);
    p3.n_edges = 5;
    std::ostringstream o;
    p3.write_dimacs(o);
    const std::vector<std::string> d = lines_of(o.str());
    ASSERT_EQ(d.size(), 5u);
    EXPECT_EQ(d[1], "p edge 3 2");
    EXPECT_EQ(p3.n_edges, 2u);
}

// The directed writer adds a blank line after the header, and it counts and lists both arcs, 0->1
// and 1->0.
TEST(GraphText, DirectedGraphWritesEveryArc) {
    Graph<BBIntrin> g = graph_of<Graph<BBIntrin>>(2, {{0, 1}, {1, 0}});
    g.set_name("d");
    std::ostringstream dimacs, edges;
    g.write_dimacs(dimacs);
    g.print_edges(edges);
    const std::vector<std::string> d = lines_of(dimacs.str());
    EXPECT_EQ(std::vector<std::string>(d.begin() + 1, d.end()),
              (std::vector<std::string>{"", "c d", "p edge 2 2", "", "e 1 2", "e 2 1"}));
    EXPECT_EQ(edges.str(), "[0]-->[1]\n[1]-->[0]\n");
}

// Each edge prints once, lower end first, and the bitset overload keeps only edges with both ends
// in the set. For the density, 3 edges out of 3 possible pairs give 1.000000.
TEST(GraphText, PrintersOfTheUndirectedGraph) {
    Ugraph<BBIntrin> g = graph_of(3, {{0, 1}, {0, 2}, {1, 2}});
    std::ostringstream edges, part, matrix, data;
    g.print_edges(edges);
    g.print_edges(bitset_of(3, {0, 2}), part);
    g.print_matrix(matrix);
    g.print_data(false, data, true);
    EXPECT_EQ(edges.str(), "[0]--[1]\n[0]--[2]\n[1]--[2]\n");
    EXPECT_EQ(part.str(), "[0]--[2]\n");
    EXPECT_EQ(matrix.str(), "011\n101\n110\n");
    EXPECT_EQ(data.str(), "\t3\t3\t1.000000\n");

    std::ostringstream wdata;
    // The weighted data line adds " w", and with false as the last argument it has no line end.
    Graph_W<Ugraph<BBIntrin>, double> gw = vertex_weighted(g);
    gw.print_data(false, wdata, false);
    EXPECT_EQ(wdata.str(), "\t3\t3\t1.000000 w");
}

TEST(GraphText, VertexWeightsOfAList) {
    // The list prints in its own order with default stream formatting (2.0 as "2"), followed by
    // its count.
    const Graph_W<Ugraph<BBIntrin>, double> g = vertex_weighted(path_graph(3), {2, 7, 1.5});
    std::ostringstream o, empty;
    g.print_weights({2, 0}, o);
    g.print_weights({}, empty);
    EXPECT_EQ(o.str(), "[2,1.5] [0,2] (2)\n");
    EXPECT_EQ(empty.str(), "(0)\n");
}

// The base writer emits each pair from both sides and Graph_EW's writer emits each edge once;
// neither puts a blank line before the edges.
TEST(GraphText, EdgeWeightedDimacs) {
    Graph_EW<Ugraph<BBIntrin>, double> g = edge_weighted(graph_of(2, {{0, 1}}));
    g.g.set_name("x");
    g.set_we(0, 1, 0.5);
    std::ostringstream both_sides, once;
    g.Base_Graph_EW<Ugraph<BBIntrin>, double>::write_dimacs(both_sides);
    g.write_dimacs(once);
    const std::vector<std::string> o = lines_of(once.str());
    EXPECT_EQ(std::vector<std::string>(o.begin() + 1, o.end()),
              (std::vector<std::string>{"c x", "p edge 2 1", "e 1 2 0.5"}));
    const std::vector<std::string> b = lines_of(both_sides.str());
    EXPECT_EQ(std::vector<std::string>(b.begin() + 1, b.end()),
              (std::vector<std::string>{"c x", "p edge 2 1", "e 1 2 0.5", "e 2 1 0.5"}));
}

TEST(GraphText, EdgeWeightListings) {
    Graph_EW<Ugraph<BBIntrin>, double> g = edge_weighted(graph_of(2, {{0, 1}}));
    // Entry 0-0 is vertex 0's weight, while 1-1 keeps the no-weight fill that edge_weighted uses
    // by default.
    g.set_we(0, 0, 3.0);
    g.set_we(0, 1, 0.5);
    const std::string head = "\n" + std::string(35, '*') + "\n";
    std::ostringstream vertices, all, table, listed;
    // Vertices without a weight are left out. (false, false) prints the upper triangle by rows,
    // with "--" for a missing entry, and the listed overload follows list order, hence "[1-0
    // (0.5)]".
    g.print_weights(vertices, false, true);
    g.print_weights(all, true, false);
    g.print_weights(table, false, false);
    g.print_weights(std::vector<int>{1, 0}, listed, false);
    EXPECT_EQ(vertices.str(), head + "[0 (3)] \n" + std::string(35, '*') + "\n");
    EXPECT_EQ(all.str(), head + "[0 (3)] \n[0-1 (0.5)] \n" + std::string(35, '*') + "\n");
    EXPECT_EQ(table.str(), head + "[0-0 (3)] [0-1 (0.5)] \n-- \n" + std::string(35, '*') + "\n");
    EXPECT_EQ(listed.str(), head + "[0 (3)] \n[1-0 (0.5)] \n" + std::string(35, '*') + "\n");

    std::ostringstream pairs, rows, base_listed;
    // The base printers show both orientations with "->", and their closing rows of stars are 37
    // or 33 long.
    g.Base_Graph_EW<Ugraph<BBIntrin>, double>::print_weights(pairs, true);
    g.Base_Graph_EW<Ugraph<BBIntrin>, double>::print_weights(rows, false);
    g.Base_Graph_EW<Ugraph<BBIntrin>, double>::print_weights(std::vector<int>{0, 1}, base_listed);
    EXPECT_EQ(pairs.str(), head + "[0->0 (3)] \n[0->1 (0.5)] \n[1->0 (0.5)] \n" + std::string(37, '*') + "\n");
    EXPECT_EQ(rows.str(), head + "3\t0.5\t\n0.5\t--\t\n" + std::string(37, '*') + "\n");
    EXPECT_EQ(base_listed.str(), head + "[0->0 (3)] \n[0->1 (0.5)] \n[1->0 (0.5)] \n" + std::string(33, '*') + "\n");
}

}  // namespace
