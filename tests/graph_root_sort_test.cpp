/*
 * Checks `GraphFastRootSort`, which builds vertex orders and renumbered copies of a graph, and its
 * weight-aware form `GraphFastRootSort_W`. `new_order(alg, reverse, invert)` handles degree-based
 * orders for algorithms 0 to 7, the identity for 8, and a weight order for 100 in the weighted
 * form; other values are refused. It returns either the list of vertices in order or, when
 * `invert` is set, each vertex's position in that list, and it also stores the result in `nodes`.
 * `reorder(idx, out, decode)` gives old vertex v the new number `idx[v]` in `out` and appends one
 * ordering to `decode`. It refuses with -1, leaving `out` and `decode` unchanged, when `idx` is
 * not a permutation or `out` is the source. Logger output is caught with `LogCapture` and compared
 * exactly.
 */
#include "graph/root_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/decode.h"
#include "graph/graph.h"
#include "graph/graph_w.h"
#include "graph/logger.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using UG = Ugraph<BBIntrin>;
using GW = Graph_W<UG, double>;
using GEW = Graph_EW<UG, double>;

// Value expected in every edge-weight cell of a reordered edge-weighted copy, since the source's
// edge weights are not carried over.
const double NO_W = 536870911.0;

// Lists each edge once as (i, j) with i < j, in increasing order. Comparisons with `Edges`
// literals such as `PATH3` rely on that order.
Edges edges_of(UG& g) {
    Edges e;
    for (int i = 0; i < g.number_of_vertices(); ++i)
        for (int j = i + 1; j < g.number_of_vertices(); ++j)
            if (g.is_edge(i, j)) e.emplace_back(i, j);
    return e;
}

const Edges PATH3 = {{0, 1}, {1, 2}};
// Vertex 3 is the centre, with degree 3; the leaves 0, 1 and 2 have degree 1.
const Edges STAR4 = {{3, 0}, {3, 1}, {3, 2}};
// Path 0-1-2 glued to the triangle 2-3-4. Degrees 1, 2, 3, 2, 2; supports 2, 4, 6, 5, 5.
const Edges TAILED_TRIANGLE = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {2, 4}};

// Typed over the plain graph, the vertex-weighted graph and the edge-weighted graph, so every
// degree order is checked on all three.
template <class G>
class RootSortAllGraphs : public ::testing::Test {};
using GraphTypes = ::testing::Types<UG, GW, GEW>;
TYPED_TEST_SUITE(RootSortAllGraphs, GraphTypes);

// The three instances order the Ugraph inside and must agree.
TYPED_TEST(RootSortAllGraphs, DegreeOrders) {
    // `invert` turns the list into positions. For example, the reversed list 2 4 3 1 0 puts vertex
    // 0 at position 4 and vertex 2 at position 0, which gives 4 3 0 2 1.
    struct Case {
        const char* what;
        const Edges* edges;
        int n, alg;
        bool reverse, invert;
        V expected;
    } cases[] = {
        // path, degrees 1 2 1: ties go to the earlier vertex
        {"path alg0", &PATH3, 3, 0, false, false, {0, 1, 2}},
        {"path alg1", &PATH3, 3, 1, false, false, {1, 0, 2}},
        {"path alg4", &PATH3, 3, 4, false, false, {1, 0, 2}},
        {"path alg5", &PATH3, 3, 5, false, false, {0, 2, 1}},
        {"path alg0 rev", &PATH3, 3, 0, true, false, {2, 1, 0}},
        {"star alg6", &STAR4, 4, 6, false, false, {3, 0, 1, 2}},
        {"star alg7", &STAR4, 4, 7, false, false, {0, 1, 2, 3}},
        // picks 0, 1 (degree now 1), 2 (first of three at 2), 3, 4
        {"tailed alg0", &TAILED_TRIANGLE, 5, 0, false, false, {0, 1, 2, 3, 4}},
        // picks 2; then 0, 1, 3, 4 all at 1 -> 0; then 3 (1 beats 1's 0), 1, 4
        {"tailed alg1", &TAILED_TRIANGLE, 5, 1, false, false, {2, 0, 3, 1, 4}},
        // presort 0 1 3 4 2: picks 0, 1, then 3 before 2 (both at 2, 3 scanned first), 4, 2
        {"tailed alg2", &TAILED_TRIANGLE, 5, 2, false, false, {0, 1, 3, 4, 2}},
        // reversed 2 4 3 1 0, inverted
        {"tailed alg2 rev inv", &TAILED_TRIANGLE, 5, 2, true, true, {4, 3, 0, 2, 1}},
        // presort 2 3 4 1 0: picks 2, then 3 (first at 1), then 1 (4 fell to 0), 4, 0
        {"tailed alg3", &TAILED_TRIANGLE, 5, 3, false, false, {2, 3, 1, 4, 0}},
        {"tailed alg4", &TAILED_TRIANGLE, 5, 4, false, false, {2, 1, 3, 4, 0}},
        {"tailed alg5", &TAILED_TRIANGLE, 5, 5, false, false, {0, 1, 3, 4, 2}},
        // degree 2 split by support: 3 and 4 (5) before 1 (4)
        {"tailed alg6", &TAILED_TRIANGLE, 5, 6, false, false, {2, 3, 4, 1, 0}},
        {"tailed alg7", &TAILED_TRIANGLE, 5, 7, false, false, {0, 1, 3, 4, 2}},
        {"tailed alg6 rev", &TAILED_TRIANGLE, 5, 6, true, false, {0, 1, 4, 3, 2}},
        // 2 1 3 4 0 inverted
        {"tailed alg4 inv", &TAILED_TRIANGLE, 5, 4, false, true, {4, 1, 0, 2, 3}},
    };
    // An empty log shows that algorithms 0 to 7 succeed silently; `nodes` must equal the returned
    // order.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypeParam g = graph_of<TypeParam>(c.n, *c.edges);
        GraphFastRootSort<TypeParam> sort(g);
        LogCapture log;
        EXPECT_EQ(sort.new_order(c.alg, c.reverse, c.invert), c.expected);
        EXPECT_EQ(sort.nodes, c.expected);
        EXPECT_EQ(log.text(), "");
    }
}

// The answers for algorithms 3 and 6 match those of the fresh objects in `DegreeOrders`, and
// repeating algorithm 2 gives its first answer, so the degrees are rebuilt on every call.
TYPED_TEST(RootSortAllGraphs, ObjectCanBeAskedAgain) {
    // The picking algorithms wear the degrees down; each call starts from the graph again.
    TypeParam g = graph_of<TypeParam>(5, TAILED_TRIANGLE);
    GraphFastRootSort<TypeParam> sort(g);
    const V first = sort.new_order(2, false, false);
    EXPECT_EQ(sort.new_order(3, false, false), (V{2, 3, 1, 4, 0}));
    EXPECT_EQ(sort.new_order(2, false, false), first);
    EXPECT_EQ(sort.new_order(6, false, false), (V{2, 3, 4, 1, 0}));
}

TYPED_TEST(RootSortAllGraphs, NoVerticesGivesEmptyListsSilently) {
    TypeParam g = graph_of<TypeParam>(0, {});
    GraphFastRootSort<TypeParam> sort(g);
    LogCapture log;
    for (int alg = 0; alg <= 7; ++alg) {
        SCOPED_TRACE(alg);
        EXPECT_TRUE(sort.new_order(alg, true, true).empty());
    }
    EXPECT_EQ(log.text(), "");
}

// Algorithm 8 returns the identity even when both flags are set and logs a level-0 notice. The
// values 9, -1 and 100 return an empty list with a different level-0 line.
TYPED_TEST(RootSortAllGraphs, IdentityAndUnknownAlgorithms) {
    TypeParam g = graph_of<TypeParam>(3, PATH3);
    GraphFastRootSort<TypeParam> sort(g);
    {
        LogCapture log;
        EXPECT_EQ(sort.new_order(8, true, true), (V{0, 1, 2}));
        EXPECT_EQ(log.text(),
                  "\x1b[1;31mNONE alg. sorting petition detected, returning trivial isomorphism- "
                  "GraphFastRootSort<Graph_t>::new_order()\x1b[0m\n");
    }
    for (int alg : {9, -1, 100}) {
        SCOPED_TRACE(alg);
        LogCapture log;
        EXPECT_TRUE(sort.new_order(alg, true, true).empty());
        EXPECT_EQ(log.text(), "\x1b[1;31m GraphFastRootSort<Graph_t>::new_order-bizarre algorithm\x1b[0m\n");
    }
}

// Support is the sum of the neighbours' degrees. For vertex 2 it is 2 + 2 + 2 = 6, from vertices
// 1, 3 and 4; for vertex 3 it is 3 + 2 = 5.
TEST(RootSortSupport, SumsNeighbourDegrees) {
    UG g = graph_of(5, TAILED_TRIANGLE);
    GraphFastRootSort<UG> sort(g);
    sort.compute_deg_root();
    sort.compute_support_root();
    EXPECT_EQ(sort.deg, (V{1, 2, 3, 2, 2}));
    EXPECT_EQ(sort.support, (V{2, 4, 6, 5, 5}));
}

// Only three weights give the path 0-1-2; any other count gives a graph with no edges.
GW weighted_path(std::vector<double> w) {
    const int n = static_cast<int>(w.size());
    return vertex_weighted(graph_of(n, n == 3 ? PATH3 : Edges{}), std::move(w));
}

// With weights 5 7 5, the heaviest vertex (1) comes first, and the tie puts 0 before 2. Reversing
// keeps the tie order, giving 0 2 1 rather than 2 0 1.
TEST(RootSortWeighted, WeightOrder) {
    GW g = weighted_path({5, 7, 5});
    GraphFastRootSort_W<GW> sort(g);
    LogCapture log;
    EXPECT_EQ(sort.new_order(100, false, false), (V{1, 0, 2}));
    // not the mirror image: equal weights keep increasing vertex order both ways
    EXPECT_EQ(sort.new_order(100, true, false), (V{0, 2, 1}));
    EXPECT_EQ(sort.new_order(100, true, true), (V{0, 2, 1}));  // 0 2 1 is its own inverse
    EXPECT_EQ(sort.new_order(100, false, true), (V{1, 0, 2}));

    GW g2 = weighted_path({1, 9, 4});
    GraphFastRootSort_W<GW> sort2(g2);
    // With weights 1 9 4 the list is 1 2 0, which puts vertex 0 at position 2, vertex 1 at 0 and
    // vertex 2 at 1.
    EXPECT_EQ(sort2.new_order(100, false, true), (V{2, 0, 1}));  // list 1 2 0 inverted

    GW empty = weighted_path({});
    EXPECT_TRUE(GraphFastRootSort_W<GW>(empty).new_order(100, false, true).empty());
    EXPECT_EQ(log.text(), "");
}

// For algorithms 0 to 7 the weighted form ignores the weights and matches the plain sort of the
// same path; 8 still gives the identity with its notice.
TEST(RootSortWeighted, DegreeAlgorithmsPassThrough) {
    GW g = weighted_path({5, 7, 5});
    GraphFastRootSort_W<GW> sort(g);
    UG plain = graph_of(3, PATH3);
    GraphFastRootSort<UG> base(plain);
    for (int alg = 0; alg <= 7; ++alg) {
        SCOPED_TRACE(alg);
        EXPECT_EQ(sort.new_order(alg, true, true), base.new_order(alg, true, true));
    }
    LogCapture log;
    EXPECT_EQ(sort.new_order(8, true, true), (V{0, 1, 2}));
    EXPECT_NE(log.text().find("NONE alg. sorting petition detected"), std::string::npos);
}

// Here unknown values end the process with code 255 instead of returning an empty list. The logged
// line goes to standard output, which is redirected so the death-test matcher sees it on standard
// error. 101 is used because 100 is the weight order.
TEST(RootSortWeightedDeathTest, UnknownAlgorithmEndsTheProcess) {
    for (int alg : {9, -1, 101}) {
        SCOPED_TRACE(alg);
        GW g = weighted_path({5, 7, 5});
        GraphFastRootSort_W<GW> sort(g);
        EXPECT_EXIT(
            {
                stdout_to_stderr();
                sort.new_order(alg, false, false);
            },
            ::testing::ExitedWithCode(255),
            "bizarre algorithm- GraphFastRootSort_W<Graph_t>::new_order\\(\\.\\.\\.\\), exiting\\.\\.\\.");
    }
}

// Left: algorithm 2 reversed on the path (list 1 2 0, index map 2 0 1). Right: weights 5 7 9 by
// weight down (list 2 1 0, index map 2 1 0). Vertex v has left number l[v], right number r[v].
TEST(GraphMapFromOrderings, MapsTwoRootOrderingsOfAWeightedGraph) {
    // The left map is 2 0 1 and the right map is 2 1 0. For vertex 1 (left number 0, right number
    // 1), `l2r[0]` is 1. For vertex 2 (left 1, right 0), `l2r[1]` is 0, which gives 1 0 2; `r2l`
    // is its inverse. A return value of 0 means success.
    GW g = weighted_path({5, 7, 9});
    GraphMap m;
    ASSERT_EQ((m.build_mapping<GW, GraphFastRootSort_W<GW>>(g, 2, true, 100, false, "MIN_WIDTH_LF", "MAXW_FL")), 0);
    EXPECT_EQ(m.order_l, (V{2, 0, 1}));
    EXPECT_EQ(m.order_r, (V{2, 1, 0}));
    EXPECT_EQ(m.l2r, (V{1, 0, 2}));
    EXPECT_EQ(m.r2l, (V{1, 0, 2}));
    EXPECT_EQ(m.name_l, "MIN_WIDTH_LF");
    EXPECT_EQ(m.name_r, "MAXW_FL");
}

// ---- reorder ----

TEST(Reorder, PathRenumbered) {
    // `idx` 2 0 1 sends old 0 to 2, old 1 to 0 and old 2 to 1. The stored ordering is the inverse,
    // 1 2 0: new vertex 0 was old 1. `out`'s former five vertices, edges and name are replaced,
    // and the source's name and `aux_text` are copied.
    UG src = graph_of(3, PATH3);
    src.set_name("path");
    src.aux_text = "note";
    UG out = graph_of(5, {{0, 4}, {1, 3}});
    out.set_name("old");

    GraphFastRootSort<UG> sort(src);
    Decode d;
    ASSERT_EQ(sort.reorder({2, 0, 1}, out, &d), 0);
    EXPECT_EQ(out.number_of_vertices(), 3);
    EXPECT_EQ(edges_of(out), (Edges{{0, 1}, {0, 2}}));  // {0,1} -> {2,0}, {1,2} -> {0,1}
    EXPECT_EQ(out.n_edges, 2u);
    EXPECT_EQ(out.name(), "path");
    EXPECT_EQ(out.aux_text, "note");
    ASSERT_EQ(d.orderings.size(), 1u);
    EXPECT_EQ(d.orderings[0], (V{1, 2, 0}));

    // Each call that is given a `Decode` appends exactly one ordering; a null pointer records
    // nothing.
    ASSERT_EQ(sort.reorder({0, 1, 2}, out, &d), 0);
    EXPECT_EQ(d.orderings.size(), 2u);  // one ordering per call
    ASSERT_EQ(sort.reorder({1, 2, 0}, out, nullptr), 0);
    EXPECT_EQ(d.orderings.size(), 2u);
}

// Adding an existing edge again inflates the source's cached count, yet the copy counts its 2
// edges from the edges it actually holds.
TEST(Reorder, EdgeCountIsExactWhateverTheSourceCached) {
    UG src = graph_of(3, PATH3);
    src.add_edge(0, 1);  // counted twice in the source's cache
    UG out;
    ASSERT_EQ(GraphFastRootSort<UG>(src).reorder({0, 1, 2}, out, nullptr), 0);
    EXPECT_EQ(out.n_edges, 2u);
}

// Graphs with zero or one vertex still produce a copy and record the identity ordering.
TEST(Reorder, TinySources) {
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        UG src = graph_of(n, {});
        UG out;
        Decode d;
        V idx(static_cast<std::size_t>(n));
        std::iota(idx.begin(), idx.end(), 0);
        ASSERT_EQ(GraphFastRootSort<UG>(src).reorder(idx, out, &d), 0);
        EXPECT_EQ(out.number_of_vertices(), n);
        EXPECT_EQ(out.n_edges, 0u);
        ASSERT_EQ(d.orderings.size(), 1u);
        EXPECT_EQ(d.orderings[0], idx);
    }
}

// A random graph renumbered by a random permutation: every edge of the copy decodes to an edge of
// the source and the counts agree. 150 vertices span three blocks per row.
TEST(Reorder, RoundTripThroughDecode) {
    // 150 vertices need three 64-bit blocks per row. Each new edge must decode to a source edge,
    // and `idx[v]` must decode back to v.
    std::mt19937 rng(20240611u);
    const int n = 150;
    UG src = random_graph(n, 0.1, rng);
    V idx(n);
    std::iota(idx.begin(), idx.end(), 0);
    std::shuffle(idx.begin(), idx.end(), rng);

    UG out;
    Decode d;
    ASSERT_EQ(GraphFastRootSort<UG>(src).reorder(idx, out, &d), 0);
    EXPECT_EQ(out.n_edges, src.number_of_edges(false));
    EXPECT_EQ(out.number_of_edges(false), src.number_of_edges(false));
    for (const auto& e : edges_of(out)) {
        const V back = d.decode_list({e.first, e.second});
        ASSERT_EQ(back.size(), 2u);
        EXPECT_TRUE(src.is_edge(back[0], back[1])) << e.first << "-" << e.second;
    }
    for (int v = 0; v < n; ++v) EXPECT_EQ(d.decode_list({idx[v]}), V{v});
}

// Copying onto the source returns -1 and logs a line naming `reorder`. The source's edges and
// weights stay as they were, and no ordering is recorded.
TEST(Reorder, CopyOntoTheSourceIsRefused) {
    UG src = graph_of(3, PATH3);
    Decode d;
    LogCapture log;
    EXPECT_EQ(GraphFastRootSort<UG>(src).reorder({2, 0, 1}, src, &d), -1);
    EXPECT_NE(log.text().find("-GraphFastRootSort<Graph_t>::reorder"), std::string::npos);
    EXPECT_EQ(edges_of(src), PATH3);
    EXPECT_TRUE(d.orderings.empty());

    GW w = weighted_path({5, 7, 9});
    EXPECT_EQ(GraphFastRootSort_W<GW>(w).reorder({2, 0, 1}, w, &d), -1);
    EXPECT_EQ(w.w, (std::vector<double>{5, 7, 9}));
    EXPECT_EQ(edges_of(w.g), PATH3);
}

// The weight-carrying form moves each weight with its vertex, so new vertex 0, which was old 1,
// gets 7, giving 7 9 5. The plain form leaves every vertex weight of the copy at 1.0.
TEST(Reorder, WeightedVariants) {
    GW src = weighted_path({5, 7, 9});
    src.set_name("w");
    src.g.aux_text = "aux";
    {
        GW out;
        Decode d;
        ASSERT_EQ(GraphFastRootSort_W<GW>(src).reorder({2, 0, 1}, out, &d), 0);
        EXPECT_EQ(out.w, (std::vector<double>{7, 9, 5}));
        EXPECT_EQ(edges_of(out.g), (Edges{{0, 1}, {0, 2}}));
        EXPECT_EQ(out.name(), "w");
        EXPECT_EQ(out.g.aux_text, "aux");
        ASSERT_EQ(d.orderings.size(), 1u);
        EXPECT_EQ(d.orderings[0], (V{1, 2, 0}));
    }
    {
        GW out;
        ASSERT_EQ(GraphFastRootSort<GW>(src).reorder({2, 0, 1}, out, nullptr), 0);
        EXPECT_EQ(out.w, (std::vector<double>{1.0, 1.0, 1.0}));
        EXPECT_EQ(edges_of(out.g), (Edges{{0, 1}, {0, 2}}));
        EXPECT_EQ(out.g.n_edges, 2u);
    }
}

// The copy has the source's vertices, edges and name, but its 3 by 3 edge-weight table holds
// `NO_W` everywhere.
TEST(Reorder, EdgeWeightsAreNotCarried) {
    GEW src = graph_of<GEW>(3, PATH3);
    src.set_we(2.5);
    src.g.set_name("ew");
    GEW out;
    Decode d;
    ASSERT_EQ(GraphFastRootSort<GEW>(src).reorder({2, 0, 1}, out, &d), 0);
    EXPECT_EQ(out.number_of_vertices(), 3);
    EXPECT_EQ(out.g.name(), "ew");
    EXPECT_EQ(edges_of(out.g), (Edges{{0, 1}, {0, 2}}));
    ASSERT_EQ(out.we.size(), 3u);
    for (const auto& row : out.we) EXPECT_EQ(row, (std::vector<double>(3, NO_W)));
    EXPECT_EQ(d.orderings.size(), 1u);
}

// A new numbering that is not a permutation used to be applied as it stood (lost or merged
// vertices, writes past the copy's rows); now it is refused before anything is written.
struct BadIndex {
    // A numbering that is not a permutation of 0..n-1, paired with the text the log line must
    // contain.
    const char* what;
    V idx;
    const char* named;  // the bad value the line must name
};
const BadIndex BAD_INDICES[] = {
    {"too short", {1, 0}, "new order of 2 entries for 3 vertices"},
    {"too long", {1, 0, 2, 3}, "new order of 4 entries for 3 vertices"},
    {"empty", {}, "new order of 0 entries for 3 vertices"},
    {"above range", {0, 3, 1}, "new number 3 of vertex 1 outside 0..2"},
    {"negative", {-1, 0, 1}, "new number -1 of vertex 0 outside 0..2"},
    {"repeated", {2, 0, 2}, "new number 2 given to vertices 0 and 2"},
};

// `out` starts as a one-edge graph named "kept", and `d` starts with one ordering. A refusal must
// return -1, log at level 0 (the same prefix as level 0 in the logger tests), and leave both
// exactly as they were.
template <class G>
void expect_refused(GraphFastRootSort<G>& sort, const char* place) {
    for (const BadIndex& b : BAD_INDICES) {
        SCOPED_TRACE(b.what);
        G out = graph_of<G>(2, {{0, 1}});
        adjacency(out).set_name("kept");
        Decode d;
        d.add_ordering({1, 0});
        LogCapture log;
        EXPECT_EQ(sort.reorder(b.idx, out, &d), -1);
        EXPECT_NE(log.text().find(b.named), std::string::npos) << log.text();
        EXPECT_NE(log.text().find(std::string("-") + place), std::string::npos) << log.text();
        EXPECT_EQ(log.text().rfind("\x1b[1;31m", 0), 0u);  // level 0
        EXPECT_EQ(adjacency(out).number_of_vertices(), 2);
        EXPECT_EQ(edges_of(adjacency(out)), (Edges{{0, 1}}));
        EXPECT_EQ(adjacency(out).name(), "kept");
        ASSERT_EQ(d.orderings.size(), 1u);
        EXPECT_EQ(d.orderings[0], (V{1, 0}));
    }
}

// All three graph types are refused by the base `reorder`, which names the same place in each log
// line.
TEST(Reorder, NonPermutationsAreRefusedUntouched) {
    UG u = graph_of(3, PATH3);
    GraphFastRootSort<UG> su(u);
    expect_refused(su, "GraphFastRootSort<Graph_t>::reorder");

    GW w = weighted_path({5, 7, 9});
    GraphFastRootSort<GW> sw(w);
    expect_refused(sw, "GraphFastRootSort<Graph_t>::reorder");

    GEW e = graph_of<GEW>(3, PATH3);
    GraphFastRootSort<GEW> se(e);
    expect_refused(se, "GraphFastRootSort<Graph_t>::reorder");
}

// The weight-carrying form makes the same checks, names itself in the line, and leaves `out`'s two
// weights and `d` untouched.
TEST(Reorder, NonPermutationsAreRefusedByTheWeightCarryingVariant) {
    GW src = weighted_path({5, 7, 9});
    GraphFastRootSort_W<GW> sort(src);
    for (const BadIndex& b : BAD_INDICES) {
        SCOPED_TRACE(b.what);
        GW out = weighted_path({1, 2});
        Decode d;
        LogCapture log;
        EXPECT_EQ(sort.reorder(b.idx, out, &d), -1);
        EXPECT_NE(log.text().find(b.named), std::string::npos) << log.text();
        EXPECT_NE(log.text().find("-GraphFastRootSort_W<Graph_t>::reorder"), std::string::npos) << log.text();
        EXPECT_EQ(out.w, (std::vector<double>{1, 2}));
        EXPECT_EQ(out.number_of_vertices(), 2);
        EXPECT_TRUE(d.orderings.empty());
    }
}

}  // namespace
