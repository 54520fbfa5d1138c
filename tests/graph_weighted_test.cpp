/*
 * Checks the vertex-weighted Graph_W and the edge-weighted Base_Graph_EW and Graph_EW over Ugraph:
 * init, weight access, copying, complements and filling the n by n weight table. Each weighted
 * graph reaches its Ugraph through graph(). Refused requests print red lines to standard output,
 * which are captured and compared exactly, and they return -1 or throw while leaving the weights
 * as they were. path3 calls init before adding edges, because init clears the graph.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/graph.h"
#include "graph/graph_w.h"

namespace {

typedef Ugraph<BBIntrin> UG;
typedef Graph_W<UG, double> GW;
typedef Base_Graph_EW<UG, double> BEW;
typedef Graph_EW<UG, double> EW;
typedef std::vector<std::vector<double>> Table;

// This is the value the edge-weighted tables hold for a missing weight: set_we(mat) writes it onto
// non-edges, and Graph_EW accepts it even on a non-edge.
const double N = 536870911.0;
const std::string RED = "\x1b[1;31m";
const std::string RESET = "\x1b[0m";

// The exact text of an error line as printed: bold red, then the message, a reset and a line end.
std::string level0(const std::string& text) { return RED + text + RESET + "\n"; }

template <class G>
void add_edges(G& g, const std::vector<std::pair<int, int>>& edges) {
    // Going through graph() lets the same helper serve Graph_W and both edge-weighted classes.
    for (const auto& e : edges) g.graph().add_edge(e.first, e.second);
}

// Path 0-1-2 with its table left at `fill`.
template <class G>
G path3(double fill) {
    G g;
    g.init(3, fill);
    add_edges(g, {{0, 1}, {1, 2}});
    return g;
}

TEST(GraphW, InitEmptiesNameAndSetsWeights) {
    GW g;
    g.init(5, 2.0);
    g.set_name("old");
    g.graph().aux_text = "aux";
    add_edges(g, {{0, 1}});
    // Re-initialising a used graph returns 0 and resets the size, the weights to the new fill, the
    // name, aux_text and the edges.
    EXPECT_EQ(g.init(3, 1.0), 0);
    EXPECT_EQ(g.number_of_vertices(), 3);
    EXPECT_EQ(g.weights(), std::vector<double>(3, 1.0));
    EXPECT_EQ(g.name(), "");
    EXPECT_EQ(g.graph().aux_text, "");
    EXPECT_EQ(g.graph().number_of_edges(false), 0u);
}

TEST(GraphW, NegativeSizeWritesBothLines) {
    GW g;
    testing::internal::CaptureStdout();
    // The graph's init prints its line first and Base_Graph_W's follows; the object is left
    // without vertices or weights.
    EXPECT_EQ(g.init(-1, 1.0), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              level0("memory for graph not allocated-Graph<T>::init") +
                  level0("Base_Graph_W<Graph_t, W>::init()-error during memory graph allocation"));
    EXPECT_EQ(g.number_of_vertices(), 0);
    EXPECT_TRUE(g.weights().empty());
}

TEST(GraphW, WeightAccessors) {
    GW g;
    g.init(3, 1.0);
    g.set_weight(2, 4.5);
    g.weights()[0] = 0.5;
    EXPECT_DOUBLE_EQ(g.weight(0), 0.5);
    EXPECT_DOUBLE_EQ(g.weight(1), 1.0);
    EXPECT_DOUBLE_EQ(g.weight(2), 4.5);
    // Indices -1 and 3, one past the last vertex, throw out_of_range and leave the weights
    // untouched.
    for (int v : {-1, 3}) {
        SCOPED_TRACE(v);
        EXPECT_THROW(g.set_weight(v, 1.0), std::out_of_range);
    }
    EXPECT_EQ(g.weights(), (std::vector<double>{0.5, 1.0, 4.5}));
}

TEST(GraphW, CopyAssignmentCopiesGraphAndWeights) {
    GW src;
    src.init(130, 3.0);
    // The destination starts with 2 vertices, so the assignment must resize it; the edge 0-129 is
    // then checked as 129-0.
    add_edges(src, {{0, 129}, {64, 65}});
    src.set_name("src");
    src.graph().aux_text = "aux";
    GW dst;
    dst.init(2, 1.0);
    dst = src;
    EXPECT_EQ(dst.number_of_vertices(), 130);
    EXPECT_EQ(dst.graph().number_of_blocks(), 3);
    EXPECT_TRUE(dst.graph().is_edge(129, 0));
    EXPECT_TRUE(dst.graph().is_edge(64, 65));
    EXPECT_EQ(dst.graph().n_edges, 2u);
    EXPECT_EQ(dst.weights(), std::vector<double>(130, 3.0));
    EXPECT_EQ(dst.name(), "src");
    EXPECT_EQ(dst.graph().aux_text, "aux");
}

TEST(GraphW, ComplementCarriesNameTextAndWeights) {
    GW g;
    g.init(3, 1.0);
    g.weights() = {5.0, 7.0, 9.0};
    add_edges(g, {{0, 1}});
    g.set_name("g");
    g.graph().aux_text = "aux";

    GW out;
    out.init(1, 0.0);
    out.set_name("previous");
    // The complement of edge 0-1 on three vertices has the edges 0-2 and 1-2. Name, aux_text and
    // weights come from the source and replace the target's own name.
    EXPECT_EQ(g.create_complement(out), 0);
    EXPECT_EQ(out.name(), "g");
    EXPECT_EQ(out.graph().aux_text, "aux");
    EXPECT_EQ(out.weights(), (std::vector<double>{5.0, 7.0, 9.0}));
    EXPECT_EQ(out.number_of_vertices(), 3);
    EXPECT_FALSE(out.graph().is_edge(0, 1));
    EXPECT_TRUE(out.graph().is_edge(0, 2));
    EXPECT_TRUE(out.graph().is_edge(1, 2));
    EXPECT_EQ(out.graph().n_edges, 2u);

    // The source may also be its own target, with the same result.
    EXPECT_EQ(g.create_complement(g), 0);
    EXPECT_EQ(g.graph().n_edges, 2u);
    EXPECT_TRUE(g.graph().is_edge(1, 2));
    EXPECT_EQ(g.name(), "g");
    EXPECT_EQ(g.graph().aux_text, "aux");
    EXPECT_EQ(g.weights(), (std::vector<double>{5.0, 7.0, 9.0}));
}

TEST(GraphEW, InitSizesTableAndOwnCount) {
    EW g;
    EXPECT_EQ(g.init(3, N), 0);
    EXPECT_EQ(g.number_of_vertices(), 3);
    EXPECT_EQ(g.graph().number_of_vertices(), 3);
    // Both the weighted graph's vertex count and the Ugraph's are checked.
    EXPECT_EQ(g.we, Table(3, std::vector<double>(3, N)));

    testing::internal::CaptureStdout();
    EXPECT_EQ(g.init(-1, 0.0), -1);
    const std::string out = testing::internal::GetCapturedStdout();
    // Other lines may come before this one, so only containment is checked; the failed init keeps
    // the previous size and table.
    EXPECT_NE(out.find(level0("bad allocation- Base_Graph_EW<Graph_t, W>::init(int, W)")), std::string::npos) << out;
    EXPECT_EQ(g.number_of_vertices(), 3);
    EXPECT_EQ(g.we, Table(3, std::vector<double>(3, N)));
}

TEST(GraphEW, PairWeightOnNonEdgeIsRefused) {
    const std::string lines =
        level0("bizarre petition to add weight to the non-edge[0,2]-Base_Graph_EW<Graph_t,W >::set_we(int, int, W)") +
        level0("weight not added");
    EW g = path3<EW>(N);
    BEW b = path3<BEW>(N);
    // Both classes refuse weight 4.5 on the non-edge 0-2 with the same two lines and leave the
    // table unchanged.
    for (BEW* p : {static_cast<BEW*>(&g), &b}) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(p->set_we(0, 2, 4.5), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), lines);
        EXPECT_EQ(p->we, Table(3, std::vector<double>(3, N)));
    }
    // The no-weight value may go on any pair of the symmetric graph, not on the base's.
    EXPECT_EQ(g.set_we(0, 2, N), 0);
    testing::internal::CaptureStdout();
    EXPECT_EQ(b.set_we(0, 2, N), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), lines);
}

TEST(GraphEW, SingleEntries) {
    EW g = path3<EW>(N);
    // Graph_EW writes a pair's weight into both [2][1] and [1][2], and it accepts diagonal
    // entries.
    EXPECT_EQ(g.set_we(1, 1, 4.5), 0);
    EXPECT_EQ(g.set_we(2, 1, 0.5), 0);
    EXPECT_EQ(g.we, (Table{{N, N, N}, {N, 4.5, 0.5}, {N, 0.5, N}}));

    BEW b = path3<BEW>(N);
    // The base class writes only the entry asked for, so [1][2] stays N.
    EXPECT_EQ(b.set_we(2, 1, 0.5), 0);
    EXPECT_EQ(b.set_we(0, 0, 1.5), 0);
    EXPECT_EQ(b.we, (Table{{1.5, N, N}, {N, N, N}, {N, 0.5, N}}));
}

TEST(GraphEW, WholeTableFromOneWeight) {
    const Table expected{{2, 2, N}, {2, 2, 2}, {N, 2, 2}};
    EW g = path3<EW>(0.0);
    // Diagonal and edge entries take the weight and non-edges get N, even though the table started
    // at 0.
    g.set_we(2.0);
    EXPECT_EQ(g.we, expected);
    BEW b = path3<BEW>(0.0);
    b.set_we(2.0);
    EXPECT_EQ(b.we, expected);

    EW empty;
    empty.init(0, 0.0);
    // With no vertices there is nothing to fill, and the table stays empty.
    empty.set_we(2.0);
    EXPECT_TRUE(empty.we.empty());
}

TEST(GraphEW, TableFromMatrix) {
    const Table mat{{1, 12, 13}, {21, 2, 23}, {31, 32, 3}};
    EW g = path3<EW>(0.0);
    EXPECT_EQ(g.set_we(mat), 0);
    // Edges 0-1 and 1-2: each half from its own side of mat; the non-edge 0-2 gets N.
    EXPECT_EQ(g.we, (Table{{1, 12, N}, {21, 2, 23}, {N, 32, 3}}));

    BEW b = path3<BEW>(0.0);
    EXPECT_EQ(b.set_we(mat), 0);
    EXPECT_EQ(b.we, (Table{{1, 12, 0}, {21, 2, 23}, {0, 32, 3}}));  // the non-edge keeps its entry
}

// Only n rows of at least n entries are read; anything else is refused before a read past a row.
TEST(GraphEW, MatrixOfWrongShapeIsRefused) {
    struct Case {
        const char* what;
        Table mat;
    };
    const std::vector<Case> cases{
        {"n+1 rows", Table(4, std::vector<double>(3, 7.0))},
        {"n-1 rows", Table(2, std::vector<double>(3, 7.0))},
        {"short row", Table{{7, 7, 7}, {7, 7}, {7, 7, 7}}},
        {"empty rows", Table(3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets fresh graphs; each class refuses with its own message, and the
        // zero-filled tables stay as built.
        EW g = path3<EW>(0.0);
        BEW b = path3<BEW>(0.0);
        testing::internal::CaptureStdout();
        EXPECT_EQ(g.set_we(c.mat), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  level0("bizarre matrix of weights-Graph_EW< ugraph, W >::set_we(mat_t)"));
        testing::internal::CaptureStdout();
        EXPECT_EQ(b.set_we(c.mat), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  level0("bizarre matrix of weights-Base_Graph_EW<Graph_t,W >::set_we(mat_t...)"));
        EXPECT_EQ(g.we, Table(3, std::vector<double>(3, 0.0)));
        EXPECT_EQ(b.we, Table(3, std::vector<double>(3, 0.0)));
    }
    // Longer rows are fine: only the first n entries are read.
    EW g = path3<EW>(0.0);
    EXPECT_EQ(g.set_we(Table(3, std::vector<double>(5, 7.0))), 0);
}

}  // namespace
