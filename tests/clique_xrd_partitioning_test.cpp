// The root partitioning of the infra-chromatic search with its MaxSAT pruning, the colour-class
// insertion it places vertices with, and the colour-class dump, on graphs whose answers follow
// from how they are built.
#include "clique_xrd/clique_xrd.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/param.h"
#include "graph/graph.h"
#include "graph/logger.h"
#include "tests/support.h"

namespace {

using UG = Ugraph<BBIntrin>;
using V = std::vector<int>;
using Lines = std::vector<std::string>;

CLQParam params() {
    CLQParam p;
    p.alg = 1007;
    p.init_order = clqo::NONE;
    p.no_amts = 1;
    return p;
}

/// A search with its storage allocated as set-up allocates it, without set-up's bounds.
struct Allocated {
    UG g;
    CliqueXRD<UG, 320> clq;
    explicit Allocated(const UG& graph) : g(graph), clq(g, params()) {
        EXPECT_EQ(clq.search_allocation(clqo::search_alloc_t{g.number_of_vertices(), 31}), 0);
    }
    ~Allocated() { clq.tear_down(false); }
    void load(int k, const V& members) {
        clq.isets[k].bb.erase_all();
        for (int v : members) {
            clq.isets[k].bb.set_bit(v);
            clq.node_col[v] = k;
        }
        clq.isets[k].count = static_cast<int>(members.size());
    }
    V members(int k) {
        V out;
        clq.isets[k].bb.to_vector(out);
        return out;
    }
    V root_list() const { return V(clq.root_nodelist.items, clq.root_nodelist.items + clq.root_nodelist.top + 1); }
    V root_set() {
        V out;
        clq.bbroot.to_vector(out);
        return out;
    }
    Lines partition(int lb, int* result) {
        const int saved = Logger::predefined_type;
        Logger::predefined_type = 2;
        LogCapture capture;
        *result = clq.partitioning(lb);
        Logger::predefined_type = saved;
        return capture.lines();
    }
};

// Classes {0, 1}, {2}, {3} over 6 vertices; 4 is joined to 0 and 2, 5 to 0, 1 and 3.
TEST(ColourClassInsertion, PlacesDirectlyOrByMovingTheOneBlocker) {
    const UG g = graph_of(6, {{0, 4}, {2, 4}, {0, 5}, {1, 5}, {3, 5}, {2, 3}});
    Allocated a(g);
    BBIntrin out(6, true);
    a.load(1, {0, 1});
    a.load(2, {2});
    a.load(3, {3});
    EXPECT_EQ(insert_in_color_class(a.g, 4, a.clq.isets, 1, a.clq.node_col, 0, out), 0);  // k = 1: no class

    // 4 meets only 0 in class 1; 0 has no neighbour in class 2, so it moves there and 4 takes
    // its place. Class 1 keeps its count, class 2 gains one.
    EXPECT_EQ(insert_in_color_class(a.g, 4, a.clq.isets, 3, a.clq.node_col, 1, out), 1);
    EXPECT_EQ(a.members(1), (V{1, 4}));
    EXPECT_EQ(a.members(2), (V{0, 2}));
    EXPECT_EQ(a.clq.isets[1].count, 2);
    EXPECT_EQ(a.clq.isets[2].count, 2);
    EXPECT_EQ(a.clq.node_col[0], 2);
    EXPECT_EQ(a.clq.node_col[4], 1);
    V above;
    out.to_vector(above);
    EXPECT_EQ(above, V{0});  // class 2 lies above kmin 1; class 1 does not

    // Classes where every blocker is blocked in turn.
    Allocated b(graph_of(6, {{1, 5}, {1, 2}, {1, 3}, {5, 2}, {5, 3}, {2, 3}}));
    BBIntrin none(6, true);
    b.load(1, {0, 1});
    b.load(2, {2});
    b.load(3, {3});
    // 5 meets only 1 in class 1, but 1 meets class 2 and class 3; in class 2 5 meets only 2, but
    // 2 meets class 3: no place, nothing moved.
    EXPECT_EQ(insert_in_color_class(b.g, 5, b.clq.isets, 3, b.clq.node_col, 0, none), 0);
    EXPECT_EQ(b.members(1), (V{0, 1}));
    EXPECT_EQ(b.members(2), V{2});
    EXPECT_EQ(b.members(3), V{3});
    EXPECT_TRUE(none.is_empty());

    // A vertex with no neighbour in class 1 goes there, though class 2 would take it too.
    Allocated c(graph_of(6, {}));
    c.load(1, {0});
    c.load(2, {1});
    EXPECT_EQ(insert_in_color_class(c.g, 5, c.clq.isets, 3, c.clq.node_col, 0, none), 1);
    EXPECT_EQ(c.members(1), (V{0, 5}));
    EXPECT_EQ(c.clq.isets[1].count, 2);
    EXPECT_EQ(c.clq.node_col[5], 1);
}

TEST(CliqueXrdPartitioning, IsolatedVerticesFitOneClass) {
    Allocated a(graph_of(5, {}));
    int r = -1;
    EXPECT_TRUE(a.partition(1, &r).empty());
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(a.root_list().empty());
    EXPECT_EQ(a.root_set(), (V{0, 1, 2, 3, 4}));

    BBIntrin P = bitset_of(5, {0, 1, 2, 3, 4});
    CliqueXRD<UG, 320>::nodelist_t B = a.clq.nodelists[0];
    const int saved = Logger::predefined_type;
    Logger::predefined_type = 2;
    {
        LogCapture capture;
        EXPECT_EQ(a.clq.partitioning(1, P, B), 0);
        EXPECT_EQ(capture.lines(),
                  (Lines{"CliqueXRD<Graph_t, MAXNC>::partitioning()-Trivial cut found", "nCol:1\tlb:1"}));
    }
    {
        LogCapture capture;
        BBIntrin empty(5, true);
        EXPECT_EQ(a.clq.partitioning(1, empty, B), 0);
        EXPECT_EQ(a.clq.partitioning(0, P, B), 0);
        EXPECT_EQ(a.clq.partitioning(0), 0);
        EXPECT_EQ(capture.lines(), (Lines{"CliqueXRD<Graph_t>::partitioning()-bizarre empty set for partitioning",
                                          "CliqueXRD<Graph_t>::partitioning()-bizarre lb for partitioning",
                                          "CliqueXRD<Graph_t, MAXNC>::partitioning()-bizarre lb for partitioning"}));
    }
    Logger::predefined_type = saved;
}

// A triangle with lb 2: classes {0}, {1}, {2}; the whole-node test finds the triangle possible,
// so 2, the only vertex above lb, is branched on.
TEST(CliqueXrdPartitioning, OneClassAboveLbPassingTheWholeNodeTest) {
    Allocated a(graph_of(3, {{0, 1}, {0, 2}, {1, 2}}));
    int r = -1;
    EXPECT_EQ(a.partition(2, &r), (Lines{"updating color set at root....."}));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(a.root_list(), V{2});
    EXPECT_EQ(a.root_set(), (V{0, 1}));
    EXPECT_EQ(a.clq.max_fl_size_full, 6);
    EXPECT_EQ(a.clq.max_fl_nested_size_full, 2);
}

// The 5-cycle 0-1-2-3-4 with lb 2: classes {0, 2}, {1, 3}, {4}. Setting 4 leaves {0} and {3},
// and 0 excludes 3: no triangle, nothing to branch on.
TEST(CliqueXrdPartitioning, OneClassAboveLbRefutedByTheWholeNodeTest) {
    Allocated a(graph_of(5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}}));
    int r = -1;
    EXPECT_TRUE(a.partition(2, &r).empty());
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(a.root_list().empty());
    EXPECT_EQ(a.clq.max_fl_size_full, 6);
}

// K4 with lb 1: classes {0}, {1}, {2}, {3}, none movable; everything above class 1 is branched
// on, without MaxSAT.
TEST(CliqueXrdPartitioning, LbOfOneBranchesOnEveryVertexAboveIt) {
    Allocated a(graph_of(4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}));
    int r = -1;
    EXPECT_TRUE(a.partition(1, &r).empty());
    EXPECT_EQ(r, 3);
    EXPECT_EQ(a.root_list(), (V{1, 2, 3}));
    EXPECT_EQ(a.root_set(), V{0});
}

// Greedy classes {0, 1}, {2}, {3}; vertex 4 would open class 4, but it meets only 0 in class 1,
// and 0 has no neighbour in class 2: 0 moves to class 2 and 4 takes its place. With lb 2 only
// class 3 = {3} lies above lb, and the whole-node test allows the triangle 1-2-3.
TEST(CliqueXrdPartitioning, RecolouringKeepsAVertexOutOfANewClass) {
    Allocated a(graph_of(5, {{1, 2}, {1, 3}, {2, 3}, {0, 4}, {2, 4}, {3, 4}}));
    int r = -1;
    EXPECT_EQ(a.partition(2, &r), (Lines{"updating color set at root....."}));
    EXPECT_EQ(a.members(1), (V{1, 4}));
    EXPECT_EQ(a.members(2), (V{0, 2}));
    EXPECT_EQ(a.clq.node_col[0], 2);
    EXPECT_EQ(a.clq.node_col[4], 1);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(a.root_list(), V{3});
}

// a_i = i (class 1), b_i = 3 + i (class 2), with a_i joined to b_(i+1); v_i = 6 + i is joined to
// a_i and b_i only, and 9 to every vertex. Classes {0, 1, 2}, {3, 4, 5}, {6, 7, 8}, {9}; lb 2.
// Setting v_i leaves {a_i} and {b_i}, which exclude each other: v_0, v_1, v_2 are pruned in turn
// (the later ones through the virtual node of the earlier conflicts), and only 9 is branched on.
TEST(CliqueXrdPartitioning, MaxSatPrunesTheVerticesAboveLb) {
    std::vector<std::pair<int, int>> e{{0, 4}, {1, 5}, {2, 3}, {0, 6}, {3, 6}, {1, 7}, {4, 7}, {2, 8}, {5, 8}};
    for (int v = 0; v < 9; ++v) e.emplace_back(v, 9);
    Allocated a(graph_of(10, e));
    int r = -1;
    EXPECT_EQ(a.partition(2, &r),
              (Lines{"CliqueXRD<Graph_t, MAXNC>::partitioning()- starting maxsat pruning at root...",
                     "CliqueXRD<Graph_t, MAXNC>::partitioning()- pmaxsat pruning of 6 at ROOT nC:1",
                     "CliqueXRD<Graph_t, MAXNC>::partitioning()- pmaxsat pruning of 7 at ROOT nC:2",
                     "CliqueXRD<Graph_t, MAXNC>::partitioning()- pmaxsat pruning of 8 at ROOT nC:3"}));
    EXPECT_EQ(r, 1);
    EXPECT_EQ(a.root_list(), V{9});
    EXPECT_EQ(a.root_set(), (V{0, 1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(a.clq.max_fl_size, 3);
    EXPECT_EQ(a.clq.max_fl_nested_size, 2);
    for (int k = 1; k < a.clq.iset_capacity; ++k) EXPECT_FALSE(a.clq.has_virtual(k)) << k;

    // The set form does the same on a given set and list.
    Allocated b(graph_of(10, e));
    BBIntrin P = bitset_of(10, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    CliqueXRD<UG, 320>::nodelist_t B = b.clq.nodelists[0];
    const int saved = Logger::predefined_type;
    Logger::predefined_type = -1;
    EXPECT_EQ(b.clq.partitioning(2, P, B), 1);
    Logger::predefined_type = saved;
    EXPECT_EQ(B.top, 0);
    EXPECT_EQ(B.items[0], 9);
    EXPECT_FALSE(P.is_bit_set(9));
    EXPECT_TRUE(P.is_bit_set(6));
}

TEST(CliqueXrdPrintIsets, OneLinePerClass) {
    Allocated a(graph_of(12, {}));
    a.load(3, {5, 9});
    a.clq.num_isets = 3;
    const int saved = Logger::predefined_type;
    Logger::predefined_type = 2;
    LogCapture capture;
    a.clq.print_isets(3, 3, false, false);
    Logger::predefined_type = saved;
    EXPECT_EQ(capture.lines(), (Lines{"CliqueXRD<Graph_t, MAXNC>::print_isets(...)--", "numero de colores(total):3",
                                      "3-[5 9 ][s:2][s_real:2]", "--------------------------------------------"}));
}

}  // namespace
