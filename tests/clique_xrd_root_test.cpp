// The extension routines of the Russian-doll root skip, on graphs whose answers follow from how
// they are built.
#include "clique_xrd/root_extension.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/qfunc.h"
#include "graph/graph.h"
#include "graph/graph_w.h"
#include "graph/logger.h"
#include "tests/support.h"

namespace {

using UG = Ugraph<BBIntrin>;
using GW = Graph_W<UG, double>;
using V = std::vector<int>;
using Lines = std::vector<std::string>;

// 0 is joined to 1 and 4; 2 and 3 are joined to each other.
TEST(QfuncRootExtension, IndependentRunAfterARootVertex) {
    const UG g = graph_of(6, {{0, 1}, {0, 4}, {2, 3}});
    const int order[] = {0, 5, 2, 3, 1, 4};
    struct Case {
        int v, from, to, expected;
    };
    const Case cases[] = {
        {0, 1, 1, 0},  // from = to
        {0, 1, 3, 2},  // 5, 2: a whole run away from 0 and from each other
        {0, 1, 6, 2},  // 3 meets 2
        {0, 4, 6, 0},  // 1 is adjacent to 0 at once
        {4, 3, 4, 1},  // 3 alone
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "v " << c.v << " from " << c.from << " to " << c.to);
        EXPECT_EQ(qfunc::find_iset(g, c.v, c.from, order, c.to), c.expected);
        EXPECT_EQ(qfunc::find_iset(vertex_weighted(g), c.v, c.from, order, c.to), c.expected);
    }
}

// Greedy in list order: 5 and 2 join, 3 meets 2, 1 joins, 4 joins (its only neighbour is 0).
TEST(QfuncRootExtension, GreedyIndependentSetOfAListPart) {
    const UG g = graph_of(6, {{0, 1}, {0, 4}, {2, 3}});
    const int order[] = {0, 5, 2, 3, 1, 4};
    EXPECT_EQ(qfunc::find_iset(g, order, 1, 6), 4);
    EXPECT_EQ(qfunc::find_iset(g, order, 0, 6), 3);  // 0, 5, 2: then 3, 1 and 4 all meet one
    EXPECT_EQ(qfunc::find_iset(g, order, 2, 3), 1);  // a single position is taken untested
    BBIntrin taken(6, true);
    taken.set_bit(3);  // emptied first
    EXPECT_EQ(qfunc::find_iset(vertex_weighted(g), order, 1, 6, taken), 4);
    V members;
    taken.to_vector(members);
    EXPECT_EQ(members, (V{1, 2, 4, 5}));
}

// Triangle 0-1-2 with 3 joined to 0 and 1, and 4 joined to 0 only.
TEST(QfuncRootExtension, GreedyCliqueExtensionInListOrder) {
    const UG g = graph_of(5, {{0, 1}, {0, 2}, {1, 2}, {0, 3}, {1, 3}, {0, 4}});
    const int order[] = {4, 2, 3, 1, 0};
    V clq{0, 1};
    EXPECT_EQ(qfunc::find_clq(g, clq, 0, order, 5), 1);  // 4 misses 1; 2 joins; 3 then misses 2
    EXPECT_EQ(clq, (V{0, 1, 2}));
    V empty;
    EXPECT_EQ(qfunc::find_clq(g, empty, 0, order, 5), 2);  // 4 untested, then 0 joins it
    EXPECT_EQ(empty, (V{4, 0}));
    V unchanged{0};
    EXPECT_EQ(qfunc::find_clq(g, unchanged, 3, order, 3), 0);
    EXPECT_EQ(unchanged, V{0});
}

// Clique {3, 4} at the top. Vertices 0 and 1 both miss only 4 (joined to 3), 2 misses both.
TEST(QfuncRootExtension, QuasiCliqueMarksOneMissingMember) {
    const UG g = graph_of(6, {{3, 4}, {0, 3}, {1, 3}, {0, 1}, {5, 4}});
    V clq{3, 4};
    int partner[6] = {-1, -1, -1, -1, -1, -1};
    const BBIntrin cand = bitset_of(6, {0, 1, 2, 3, 5});
    EXPECT_EQ(qfunc::quasi_clq(g, clq, partner, cand), 2);
    EXPECT_EQ(partner[4], 1);  // the later of 0 and 1
    EXPECT_EQ(partner[3], -1);
    EXPECT_EQ(clq, (V{3, 4}));

    V single{0};
    EXPECT_EQ(qfunc::quasi_clq(g, single, partner, cand), 0);  // nothing lies below vertex 0
    V none;
    EXPECT_EQ(qfunc::quasi_clq(g, none, partner, cand), 0);
}

TEST(QfuncRootExtension, QuasiCliqueAppendsAVertexJoinedToEveryMember) {
    const UG g = graph_of(4, {{0, 2}, {0, 3}, {2, 3}});
    V clq{3, 2};
    int partner[4] = {-1, -1, -1, -1};
    const int saved = Logger::predefined_type;
    Logger::predefined_type = 0;
    LogCapture capture(0);
    EXPECT_EQ(qfunc::quasi_clq(g, clq, partner, bitset_of(4, {0, 1})), -1);
    EXPECT_EQ(capture.lines(),
              (Lines{"clique found in preceding dolls-com::quasi_clq()",
                     "may only happen in QUASI-CLIQUE mode, and if a new solution of size > +1 has been found "
                     "previously"}));
    Logger::predefined_type = saved;
    EXPECT_EQ(clq, (V{3, 2, 0}));
}

// Clique {3, 4}; 1 misses only 4 (partner[4] = 1). From the end of the list: 5 misses 4 and is
// joined to 1, so 4 gives way to 1 and 5 joins: {3, 1, 5}, a triangle. 2 would do as well, but
// the scan meets 5 first.
TEST(QfuncRootExtension, SwapExtensionThroughAPartner) {
    const UG g = graph_of(6, {{3, 4}, {1, 3}, {3, 5}, {1, 5}, {3, 2}, {1, 2}});
    int partner[6] = {-1, 1, -1, -1, 1, -1};
    const int order[] = {0, 2, 5};
    V clq{3, 4};
    EXPECT_EQ(qfunc::find_clq(g, clq, partner, 0, order, 3), 1);
    EXPECT_EQ(clq, (V{3, 1, 5}));
    EXPECT_TRUE(qfunc::is_clique(g, clq));

    // The only candidate is the partner itself: no swap.
    V again{3, 4};
    const int self[] = {1};
    EXPECT_EQ(qfunc::find_clq(g, again, partner, 0, self, 1), 0);
    EXPECT_EQ(again, (V{3, 4}));

    // A candidate joined to every member is appended after a level-0 line.
    const UG full = graph_of(3, {{0, 1}, {0, 2}, {1, 2}});
    V pair{0, 1};
    const int two[] = {2};
    const int saved = Logger::predefined_type;
    Logger::predefined_type = 0;
    LogCapture capture(0);
    EXPECT_EQ(qfunc::find_clq(vertex_weighted(full), pair, partner, 0, two, 1), 1);
    EXPECT_EQ(capture.lines(), (Lines{"warning!- improving clique with previous dolls, find_clq(...)2"}));
    Logger::predefined_type = saved;
    EXPECT_EQ(pair, (V{0, 1, 2}));
}

}  // namespace
