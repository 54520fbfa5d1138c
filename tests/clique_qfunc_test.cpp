/*
 * Checks the greedy clique lower bounds and the clique test on three graph types: plain,
 * vertex-weighted and edge-weighted. A typed suite runs each check once per type. Small
 * hand-traced fixtures come first. Seeded random graphs then compare each greedy rule with a
 * vector-based reference that applies the same rule step by step. Last, the double-to-int
 * conversion is checked for truncation and saturation.
 */
#include "clique/qfunc.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/numeric.h"
#include "graph/graph.h"
#include "graph/graph_w.h"
#include "graph/logger.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using UG = Ugraph<BBIntrin>;
using GW = Graph_W<UG, double>;
using GEW = Graph_EW<UG, double>;

// Triangle {0, 1, 2} plus vertex 3 joined to 0 only; vertices 4 and 5 are isolated.
const Edges TRIANGLE_TAIL = {{0, 1}, {0, 2}, {1, 2}, {0, 3}};

// Holds no state; each TYPED_TEST below is built and run once for every type in GraphTypes.
template <class G>
class QfuncAllGraphs : public ::testing::Test {};
using GraphTypes = ::testing::Types<UG, GW, GEW>;
TYPED_TEST_SUITE(QfuncAllGraphs, GraphTypes);

TYPED_TEST(QfuncAllGraphs, GreedyConstructionsOnSmallFixtures) {
    // Six vertices, so 4 and 5 stay in the graph with no edges and can appear in the sets.
    TypeParam g = graph_of<TypeParam>(6, TRIANGLE_TAIL);
    struct Case {
        const char* what;
        V set;
        bool max_deg;
        bool reverse;
        V clique;
    };
    const std::vector<Case> cases = {
        {"empty set", {}, false, false, {}},
        {"empty set", {}, true, false, {}},
        {"empty set", {}, true, true, {}},
        // 0 first (three neighbours), then 1 (one neighbour left, met first), then 2.
        {"triangle and tail", {0, 1, 2, 3}, true, false, {0, 1, 2}},
        // Downward, 2 and 1 tie after 0; the higher one is met first. The last vertex left has
        // no neighbour left and is taken by the closing rule.
        {"triangle and tail", {0, 1, 2, 3}, true, true, {0, 2, 1}},
        {"triangle and tail", {0, 1, 2, 3}, false, false, {0, 1, 2}},
        {"triangle and tail", {0, 1, 2, 3}, false, true, {3, 0}},
        // No edges inside the set: the lowest vertex, whatever the direction.
        {"independent set", {3, 1, 4, 5}, true, false, {1}},
        {"independent set", {3, 1, 4, 5}, true, true, {1}},
        {"independent set", {3, 1, 4, 5}, false, true, {5}},
        {"single vertex", {4}, true, true, {4}},
        {"tail only", {0, 3, 5}, true, true, {3, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.what) + (c.max_deg ? " max_deg" : " order") + (c.reverse ? " reverse" : " forward"));
        const BBIntrin bb = bitset_of(6, c.set);
        // Prefilled so a function that appended instead of replacing its output would fail the
        // comparison.
        V clq = {9, 9, 9};  // must be emptied
        const int size = c.max_deg ? qfunc::greedy_clique_LB_max_deg(g, bb, clq, c.reverse)
                                   : qfunc::greedy_clique_LB(g, bb, clq, c.reverse);
        EXPECT_EQ(clq, c.clique);
        EXPECT_EQ(size, static_cast<int>(c.clique.size()));
    }
}

// The log is captured per case, so a case that passes must print nothing and a failing one prints
// exactly one line naming the first vertex found outside.
TYPED_TEST(QfuncAllGraphs, CliqueTest) {
    TypeParam g = graph_of<TypeParam>(6, TRIANGLE_TAIL);
    struct Case {
        V list;
        bool clique;
        std::string log;
    };
    const std::vector<Case> cases = {
        {{}, false, ""},
        {{5}, true, ""},  // one vertex is a clique even without edges
        {{2, 0, 1}, true, ""},
        {{0, 1, 0, 2}, true, ""},  // a repeat is not its own non-neighbour
        {{0, 3}, true, ""},
        // 0 sees 1 and 3; 1 is the first with a non-neighbour (3).
        {{0, 1, 3}, false, "\x1b[1;32mv:1not in clique-qfunc::is_clique()\x1b[0m\n"},
        {{4, 5}, false, "\x1b[1;32mv:4not in clique-qfunc::is_clique()\x1b[0m\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.list));
        LogCapture log;
        EXPECT_EQ(qfunc::is_clique(g, c.list), c.clique);
        EXPECT_EQ(log.text(), c.log);
    }
}

// Graph_EW keeps the size of its weight table apart from that of its graph; the clique test
// sizes its set by the graph.
TEST(QfuncEdgeWeighted, UsesTheGraphsVertexCount) {
    GEW g = graph_of<GEW>(130, {{1, 100}, {1, 129}, {100, 129}});
    // The adjacency still holds 130 vertices. With the set {1, 5, 100, 129}, vertex 5 has no
    // neighbour and 1, 100 and 129 each have two. The ascending scan meets 1 first, then 100, then
    // 129.
    g.n = 1;
    EXPECT_TRUE(qfunc::is_clique(g, {129, 1, 100}));
    V clq;
    EXPECT_EQ(qfunc::greedy_clique_LB_max_deg(g, bitset_of(130, {1, 5, 100, 129}), clq, false), 3);
    EXPECT_EQ(clq, (V{1, 100, 129}));
}

// Straightforward references: vertex order, and repeated largest degree inside the set.
V reference_order(const UG& g, const V& set, bool reverse) {
    V order = set;
    if (reverse) order.assign(set.rbegin(), set.rend());
    V clq;
    for (int v : order) {
        bool ok = true;
        for (int u : clq) ok = ok && g.is_edge(u, v);
        if (ok) clq.push_back(v);
    }
    return clq;
}

// The set is taken by value so the caller's list is untouched. Each round counts every vertex's
// neighbours inside what is left. The strict > keeps the first vertex met among equal counts, so
// the scan direction breaks ties. When no vertex has a neighbour, front() is taken whatever the
// direction, and the loop ends. Example on {0, 1, 2, 3}, reversed: 0 has three neighbours and is
// chosen. Of {1, 2, 3}, 2 and 1 have one each, and 2 is met first. {1} has no neighbour left, so 1
// closes: {0, 2, 1}.
V reference_max_deg(const UG& g, V set, bool reverse) {
    V clq;
    while (!set.empty()) {
        int best = 0, chosen = -1;
        const int k = static_cast<int>(set.size());
        for (int i = 0; i < k; ++i) {
            const int v = set[reverse ? k - 1 - i : i];
            int d = 0;
            for (int u : set) d += g.is_edge(v, u) ? 1 : 0;
            if (d > best) {
                best = d;
                chosen = v;
            }
        }
        if (chosen == -1) {
            clq.push_back(set.front());
            break;
        }
        clq.push_back(chosen);
        V rest;
        // Narrowing to the chosen vertex's neighbours keeps the list's order, which the next
        // round's tie-break relies on.
        for (int u : set)
            if (g.is_edge(chosen, u)) rest.push_back(u);
        set = rest;
    }
    return clq;
}

// Word-by-word comparison; used to prove the functions under test leave their input bitset as it
// was.
bool same_blocks(const BBIntrin& a, const BBIntrin& b) {
    if (a.nBB != b.nBB) return false;
    for (int i = 0; i < a.nBB; ++i)
        if (a.blocks[i] != b.blocks[i]) return false;
    return true;
}

TYPED_TEST(QfuncAllGraphs, RandomGraphsGiveMaximalCliquesInsideTheSet) {
    std::mt19937 rng(20240611);
    // The sizes 63, 64, 65 and 130 sit on and around 64-bit block boundaries, and 1 and 2 are the
    // smallest graphs.
    for (int n : {1, 2, 63, 64, 65, 130, 200}) {
        for (double p : {0.05, 0.5, 0.95}) {
            TypeParam g = random_graph<TypeParam>(n, p, rng);
            // The references read the plain adjacency, whichever weighted wrapper is under test.
            const UG& ug = adjacency(g);
            // A keep of 1.0 puts every vertex in the set; 0.3 makes a sparse subset.
            for (double keep : {0.3, 1.0}) {
                std::bernoulli_distribution in_set(keep);
                V set;
                for (int v = 0; v < n; ++v)
                    if (in_set(rng)) set.push_back(v);
                BBIntrin bb = bitset_of(n, set);
                const BBIntrin original(bb);
                for (bool max_deg : {false, true}) {
                    for (bool reverse : {false, true}) {
                        SCOPED_TRACE("n " + std::to_string(n) + " p " + std::to_string(p) + " keep " +
                                     std::to_string(keep) + (max_deg ? " max_deg" : "") + (reverse ? " reverse" : ""));
                        V clq;
                        const int size = max_deg ? qfunc::greedy_clique_LB_max_deg(g, bb, clq, reverse)
                                                 : qfunc::greedy_clique_LB(g, bb, clq, reverse);
                        ASSERT_TRUE(same_blocks(bb, original)) << "the input set changed";
                        ASSERT_EQ(size, static_cast<int>(clq.size()));
                        EXPECT_EQ(clq,
                                  max_deg ? reference_max_deg(ug, set, reverse) : reference_order(ug, set, reverse));
                        EXPECT_EQ(clq.empty(), set.empty());
                        if (!clq.empty()) {
                            EXPECT_TRUE(qfunc::is_clique(g, clq));
                        }
                        for (int v : clq) EXPECT_TRUE(original.is_bit_set(v)) << v;
                        // Maximal: no vertex of the set outside the clique sees all of it.
                        for (int v : set) {
                            bool sees_all = true;
                            // The u != v test stops a clique member from counting as a vertex that
                            // extends its own clique.
                            for (int u : clq) sees_all = sees_all && (u != v && ug.is_edge(u, v));
                            EXPECT_FALSE(sees_all) << v << " extends the clique";
                        }
                    }
                }
            }
        }
    }
}

TEST(SaturateToInt, TruncatesAndSaturates) {
    struct Case {
        double x;
        int want;
    };
    const std::vector<Case> cases = {
        {2.9, 2},
        {-2.9, -2},
        {0.0, 0},
        {-0.5, 0},
        {DBL_MAX, INT_MAX},
        {-DBL_MAX, INT_MIN},
        {HUGE_VAL, INT_MAX},
        {-HUGE_VAL, INT_MIN},
        {std::nan(""), 0},
        {2147483647.0, INT_MAX},
        {2147483646.9, 2147483646},
        {-2147483648.0, INT_MIN},
        {-2147483647.5, -2147483647},
        {536870911.0, 536870911},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        EXPECT_EQ(com::saturate_to_int(c.x), c.want);
    }
}

}  // namespace
