// Root-order chooser: the RLF orders (permutations colouring the graph properly), the automatic
// choice on both sides of each of its thresholds, the degree codes and the colour count.
#include "clique/fast_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/clique_fo.h"
#include "clique/info.h"
#include "clique/param.h"
#include "graph/decode.h"
#include "graph/graph.h"
#include "graph/graph_w.h"
#include "graph/root_sort.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using UG = Ugraph<BBIntrin>;
using GW = Graph_W<UG, double>;
using GEW = Graph_EW<UG, double>;
using Sort = CliqueFastSort<UG>;

UG path3() { return graph_of(3, {{0, 1}, {1, 2}}); }

bool is_permutation_of_vertices(const V& order, int n) {
    V sorted = order;
    std::sort(sorted.begin(), sorted.end());
    V all(static_cast<std::size_t>(n));
    std::iota(all.begin(), all.end(), 0);
    return sorted == all;
}

/// Checks that the classes that sizes gives, read off the new numbers of order, are independent
/// sets of g that together hold every vertex once.
void expect_proper_colouring(const UG& g, const V& order, const V& sizes) {
    const int n = g.number_of_vertices();
    ASSERT_TRUE(is_permutation_of_vertices(order, n));
    V old_of_new = order;
    Decode::reverse_in_place(old_of_new);
    int first = 0;
    for (std::size_t k = 1; k < sizes.size(); ++k) {
        const int last = first + sizes[k];
        ASSERT_LE(last, n);
        for (int i = first; i < last; ++i)
            for (int j = i + 1; j < last; ++j)
                EXPECT_FALSE(
                    g.is_edge(old_of_new[static_cast<std::size_t>(i)], old_of_new[static_cast<std::size_t>(j)]))
                    << "class " << k << " joins new numbers " << i << " and " << j;
        first = last;
    }
    EXPECT_EQ(first, n);
    EXPECT_EQ(sizes[0], static_cast<int>(sizes.size()) - 1);
}

void reset_sort_info() {
    all_info.sort_id = -1;
    all_info.sort_flag = false;
}

TEST(RlfOrdering, PermutationsThatColourProperly) {
    for (unsigned seed = 1; seed <= 8; ++seed)
        for (double density : {0.05, 0.3, 0.6, 0.9}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " density " << density);
            UG g = random_graph(40 + 10 * static_cast<int>(seed), density, seed);
            const UG original = g;
            V order, sizes;
            int classes = 0, tail = 0;
            const int k = Sort::rlf_ordering_driver(g, 5, 1, 0.05, order, classes, tail, sizes);
            ASSERT_GT(k, 0);
            EXPECT_EQ(classes, k);
            EXPECT_EQ(sizes[0], k);
            expect_proper_colouring(original, order, sizes);
            // The tail's classes are single vertices.
            for (int t = 0; t < tail; ++t) EXPECT_EQ(sizes[sizes.size() - 1 - static_cast<std::size_t>(t)], 1);
            // The driver reads the graph only.
            for (int v = 0; v < g.number_of_vertices(); ++v) EXPECT_EQ(g.row(v).popcn64(), original.row(v).popcn64());

            V basic;
            int basic_tail = 0;
            EXPECT_GT(Sort::rlf_ordering_driver(g, 5, 1, 0.05, basic, basic_tail), 0);
            EXPECT_TRUE(is_permutation_of_vertices(basic, g.number_of_vertices()));
        }
}

// Path 0-1-2: presort {2, 0, 1} makes the star with centre 0 whose complement is the edge {1, 2};
// the first pass takes {1, 2}, the second vertex 0 alone. Mapped back the list is 2, 0, 1, so the
// new numbers are {1, 2, 0}: 2 classes, the last a tail of 1.
TEST(RlfOrdering, PathOfThree) {
    UG g = path3();
    V order;
    int tail = -1;
    EXPECT_EQ(Sort::rlf_ordering_driver(g, 5, 1, 0.05, order, tail), 2);
    EXPECT_EQ(order, (V{1, 2, 0}));
    EXPECT_EQ(tail, 1);
}

// Complete graph: one class per vertex, all of them the tail. Edgeless: one class, no tail.
// One vertex: one class, a tail of one.
TEST(RlfOrdering, CompleteEdgelessAndSingleVertex) {
    const struct {
        const char* name;
        UG g;
        int classes;
        int tail;
    } cases[] = {{"K5", complete_graph(5), 5, 5},
                 {"edgeless 5", graph_of(5, {}), 1, 0},
                 {"one vertex", graph_of(1, {}), 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UG g = c.g;
        V order;
        int tail = -1;
        EXPECT_EQ(Sort::rlf_ordering_driver(g, 5, 1, 0.05, order, tail), c.classes);
        EXPECT_EQ(tail, c.tail);
        EXPECT_TRUE(is_permutation_of_vertices(order, g.number_of_vertices()));
    }
}

TEST(RlfOrdering, WeightedGraphsAreOrderedByTheirAdjacency) {
    const UG u = random_graph(60, 0.4, 9u);
    UG plain = u;
    V expected;
    int tail = 0;
    const int k = Sort::rlf_ordering_driver(plain, 5, 1, 0.05, expected, tail);

    GW w;
    w.init(60, 2.5);
    w.g = u;
    V order;
    int w_tail = 0;
    EXPECT_EQ(CliqueFastSort<GW>::rlf_ordering_driver(w, 5, 1, 0.05, order, w_tail), k);
    EXPECT_EQ(order, expected);
    EXPECT_EQ(w.w, std::vector<double>(60, 2.5));

    GEW ew;
    ew.init(60, 1.0);
    ew.g = u;
    EXPECT_EQ(CliqueFastSort<GEW>::rlf_ordering_driver(ew, 5, 1, 0.05, order, w_tail), k);
    EXPECT_EQ(order, expected);
}

TEST(RlfOrdering, DriverWritesTheLimitOfItsGraphTypeOnly) {
    const double weighted_before = CliqueFO<GW>::TIME_LIMIT_NEXT_CLIQUE;
    UG g = path3();
    V order;
    int tail = 0;
    Sort::rlf_ordering_driver(g, 5, 1, 0.03, order, tail);
    EXPECT_EQ(CliqueFO<UG>::TIME_LIMIT_NEXT_CLIQUE, 0.03);
    EXPECT_EQ(CliqueFO<GW>::TIME_LIMIT_NEXT_CLIQUE, weighted_before);
}

// Held-back vertices are numbered last in list order; a list naming a vertex twice, or one
// outside the graph, makes the driver fail instead of ending the process.
TEST(RlfOrdering, HeldBackVertices) {
    UG g = random_graph(30, 0.4, 2u);
    V held{7, 3};
    V order, sizes;
    int classes = 0, tail = 0;
    const int k = Sort::rlf_ordering_driver(g, held, 5, 1, 0.05, order, classes, tail, sizes);
    ASSERT_GT(k, 0);
    ASSERT_TRUE(is_permutation_of_vertices(order, 30));
    EXPECT_EQ(order[7], 28);
    EXPECT_EQ(order[3], 29);
    // Without the held-back vertices the classes colour the rest properly.
    int coloured = 0;
    for (std::size_t c = 1; c < sizes.size(); ++c) coloured += sizes[c];
    EXPECT_EQ(coloured, 28);

    const struct {
        const char* name;
        V held;
        const char* line;
    } bad[] = {
        {"twice", {4, 4}, "bizarre sorting of vertices, exiting...- CliqueFastSort<Graph_t>::rlf_ordering_driver()"},
        {"outside", {30}, "held-back vertex 30 outside 0..29-CliqueFastSort<Graph_t>::rlf_ordering_driver()"},
    };
    for (const auto& b : bad) {
        SCOPED_TRACE(b.name);
        LogCapture log;
        V h = b.held;
        EXPECT_EQ(Sort::rlf_ordering_driver(g, h, 5, 1, 0.05, order, classes, tail, sizes), -1);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{b.line}));
    }
}

// The decision rule with the thresholds' own numbers: RLF when its class count equals lb;
// otherwise it must save colours, and with a tail more than 1.5 colours per colour above lb.
TEST(AutomaticChoice, DecisionRule) {
    const struct {
        int c_deg, d, tail, lb;
        bool rlf;
    } cases[] = {
        {9, 3, 2, 3, true},   // d == lb, whatever else
        {2, 3, 0, 3, true},   // d == lb even when the degree order is better
        {7, 5, 0, 1, true},   // no tail, gain 2
        {5, 5, 0, 1, false},  // no tail, gain 0
        {6, 3, 1, 1, false},  // tail, gain 3 over 2 = 1.5: not more than 1.5
        {7, 3, 1, 1, true},   // tail, gain 4 over 2 = 2.0
        {6, 3, 1, 2, true},   // tail, gain 3 over 1
        {3, 4, 1, 1, false},  // the degree order is better
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.c_deg << " " << c.d << " " << c.tail << " " << c.lb);
        EXPECT_EQ(Sort::rlf_wins(c.c_deg, c.d, c.tail, c.lb), c.rlf);
    }
}

// The same rule on graphs. Path 0-1-2: degree order 2 colours, RLF 2 with a tail: the degree
// order stays unless lb = 2 = d. random_graph(10, 0.3, 3): degree order 4 colours, RLF 3 without
// a tail: RLF for any lb. random_graph(20, 0.5, 45): degree order 8, RLF 6 with a tail of 1:
// gain 2 over 6 - lb is 1.0 for lb 4 (degree), 2.0 for lb 5 (RLF), and lb 6 = d (RLF).
TEST(AutomaticChoice, OnBothSidesOfEachThreshold) {
    const struct {
        const char* name;
        UG g;
        int c_deg, d, tail;
        int lb;
        bool rlf;
    } cases[] = {
        {"path, lb 1", path3(), 2, 2, 1, 1, false},
        {"path, lb 2", path3(), 2, 2, 1, 2, true},
        {"gain 1 without tail", random_graph(10, 0.3, 3u), 4, 3, 0, 1, true},
        {"gain 2 with tail, lb 4", random_graph(20, 0.5, 45u), 8, 6, 1, 4, false},
        {"gain 2 with tail, lb 5", random_graph(20, 0.5, 45u), 8, 6, 1, 5, true},
        {"gain 2 with tail, lb 6", random_graph(20, 0.5, 45u), 8, 6, 1, 6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UG g = c.g;
        V degree = GraphFastRootSort<UG>(g).new_order(2, true, true);
        ASSERT_EQ(Sort::eval_ord_partition(g, degree), c.c_deg);
        V rlf;
        int tail = 0;
        ASSERT_EQ(Sort::rlf_ordering_driver(g, 5, 1, 0.05, rlf, tail), c.d);
        ASSERT_EQ(tail, c.tail);

        reset_sort_info();
        clqo::init_order_t applied = clqo::NONE;
        int bound = -1;
        const V chosen = Sort(g).new_order(clqo::AUTO, applied, c.lb, false, true, &bound);
        EXPECT_EQ(chosen, c.rlf ? rlf : degree);
        EXPECT_EQ(applied, c.rlf ? clqo::RLF : clqo::DEG_APPLIED);
        EXPECT_EQ(bound, c.rlf ? c.d : 0);
        EXPECT_EQ(all_info.sort_id, c.rlf ? 5 : 2);
        EXPECT_EQ(all_info.sort_flag, !c.rlf);
    }
}

TEST(Chooser, OtherCodes) {
    UG g = random_graph(25, 0.4, 6u);
    {
        reset_sort_info();
        clqo::init_order_t applied = clqo::NONE;
        int bound = -1;
        EXPECT_EQ(Sort(g).new_order(clqo::MIN_WIDTH, applied, 1, true, true, &bound),
                  GraphFastRootSort<UG>(g).new_order(0, true, true));
        EXPECT_EQ(applied, clqo::MIN_WIDTH);
        EXPECT_EQ(bound, 0);
        EXPECT_EQ(all_info.sort_id, 0);
        EXPECT_TRUE(all_info.sort_flag);
    }
    {
        reset_sort_info();
        clqo::init_order_t applied = clqo::NONE;
        EXPECT_EQ(Sort(g).new_order(clqo::DEG_APPLIED, applied, 1, false, true),
                  GraphFastRootSort<UG>(g).new_order(2, false, true));
        EXPECT_EQ(applied, clqo::DEG_APPLIED);
        EXPECT_EQ(all_info.sort_id, 2);
    }
    {
        reset_sort_info();
        clqo::init_order_t applied = clqo::NONE;
        int bound = -1;
        const V order = Sort(g).new_order(clqo::RLF, applied, 1, true, true, &bound);
        EXPECT_TRUE(is_permutation_of_vertices(order, 25));
        EXPECT_EQ(applied, clqo::RLF);
        EXPECT_GT(bound, 0);
        EXPECT_EQ(all_info.sort_id, 5);
        EXPECT_FALSE(all_info.sort_flag);
    }
    for (int code : {3, 5, 6}) {
        SCOPED_TRACE(code);
        reset_sort_info();
        clqo::init_order_t applied = clqo::MAX_DEG;
        int bound = -1;
        EXPECT_TRUE(Sort(g).new_order(static_cast<clqo::init_order_t>(code), applied, 1, true, true, &bound).empty());
        EXPECT_EQ(applied, clqo::MAX_DEG);
        EXPECT_EQ(bound, 0);
        EXPECT_EQ(all_info.sort_id, -1);
    }
}

// Path in its own order: 2 colours; triangle 3; edgeless 1; no vertices 0; a non-permutation -1.
TEST(ColourCount, OfAnOrder) {
    const struct {
        const char* name;
        UG g;
        V order;
        int colours;
    } cases[] = {
        {"path", path3(), {0, 1, 2}, 2},
        {"triangle", complete_graph(3), {2, 0, 1}, 3},
        {"edgeless", graph_of(4, {}), {3, 2, 1, 0}, 1},
        {"no vertices", graph_of(0, {}), {}, 0},
        {"not a permutation", path3(), {0, 0, 1}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UG g = c.g;
        V order = c.order;
        LogCapture quiet;
        EXPECT_EQ(Sort::eval_ord_partition(g, order), c.colours);
    }
    // Path 0-1-2-3 numbered 1, 2, 0, 3 (vertex 1 first): 1 and 3 share a class, 0 and 2 another.
    UG p4 = graph_of(4, {{0, 1}, {1, 2}, {2, 3}});
    V order{2, 0, 3, 1};
    EXPECT_EQ(Sort::eval_ord_partition(p4, order), 2);
}

}  // namespace
