// The search on the complement graph: both search families against a reference maximum
// independent set, its RLF ordering, its time and depth limits and its replaced operations.
#include "clique/clique_fo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/param.h"
#include "clique/qfunc.h"
#include "graph/graph.h"
#include "graph/graph_w.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using UG = Ugraph<BBIntrin>;
using FO = CliqueFO<UG>;

CLQParam fo_params() {
    CLQParam p;
    p.no_amts = 1;
    p.init_order = clqo::NONE;
    p.alg = 0;
    return p;
}

bool independent(const UG& g, const V& set) {
    for (std::size_t i = 0; i < set.size(); ++i)
        for (std::size_t j = i + 1; j < set.size(); ++j)
            if (g.is_edge(set[i], set[j])) return false;
    return true;
}

/// Restores the static limit a test changes.
struct LimitGuard {
    double saved = FO::TIME_LIMIT_NEXT_CLIQUE;
    ~LimitGuard() { FO::TIME_LIMIT_NEXT_CLIQUE = saved; }
};

TEST(CliqueFO, ReplacedOperations) {
    UG h = complete_graph(3);
    {
        LogCapture log;
        CLQParam p = fo_params();
        p.alg = 1000;
        FO s(h, p);
        EXPECT_FALSE(s.check_alg());
        EXPECT_EQ(log.lines(), (std::vector<std::string>{"setup unknown algorithm- CliqueFO<Graph_t>::check_alg()"}));
    }
    LogCapture log;
    FO s(h, fo_params());
    EXPECT_TRUE(s.check_alg());
    int lb = 3;
    EXPECT_EQ(s.compute_heur_lb(lb), 3);
    EXPECT_EQ(lb, 3);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"AMTS cancelled..-CliqueFO<Graph_t>::compute_heur_lb()"}));
    // Scanning down, the first of the equal counts met is the highest vertex: 2, then 1, then 0.
    lb = 1;
    EXPECT_EQ(s.compute_non_heur_lb(lb), 3);
    EXPECT_EQ(s.res.solutions.back(), (V{2, 1, 0}));
}

// The largest independent set of g is a largest clique of its complement, found by the l2f search
// that set-up and run drive, and by the first pass of the RLF ordering (the f2l search) when its
// time limit is generous. The class sizes of that ordering are those of independent sets too.
TEST(CliqueFO, BothSearchesFindAMaximumIndependentSet) {
    LimitGuard guard;
    for (unsigned seed = 1; seed <= 12; ++seed) {
        for (double density : {0.2, 0.5, 0.8}) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " density " << density);
            const UG g = random_graph(30 + static_cast<int>(seed) * 3, density, seed);
            const int alpha = reference_omega(complement_graph(g));

            UG h = complement_graph(g);
            FO l2f(h, fo_params());
            const int r = l2f.set_up();
            ASSERT_GE(r, 0);
            if (r == 0) {
                l2f.run(nullptr);
                EXPECT_EQ(l2f.res.best, alpha);
            }
            EXPECT_TRUE(independent(g, l2f.res.solutions[0]));
            EXPECT_EQ(static_cast<int>(l2f.res.solutions[0].size()), alpha);
            EXPECT_TRUE(l2f.tear_down(true));

            FO::TIME_LIMIT_NEXT_CLIQUE = 1000;
            UG h2 = complement_graph(g);
            FO f2l(h2, fo_params());
            V order, sizes;
            int classes = 0, tail = 0;
            ASSERT_GT(f2l.rlf_ordering(order, classes, tail, sizes), 0);
            ASSERT_GE(sizes.size(), 2u);
            EXPECT_EQ(sizes[1], alpha);
            EXPECT_EQ(FO::last_rlf.stopped, 0);
        }
    }
}

// Complement of K4 (no edges): one pass, greedy clique {0}, the rest is the tail.
// Complement of an edgeless graph (K4): the greedy clique takes all four; no search.
// One vertex: placed by the single-vertex step.
TEST(CliqueFO, RlfOrderingOnSmallGraphs) {
    const struct {
        const char* name;
        UG h;
        int classes;
        int tail;
        V sizes;
    } cases[] = {
        {"no edges", graph_of(4, {}), 4, 4, {4, 1, 1, 1, 1}},
        {"complete", complete_graph(4), 1, 0, {1, 4}},
        {"one vertex", graph_of(1, {}), 1, 1, {1, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UG h = c.h;
        FO basic(h, fo_params());
        V order;
        int tail = -1;
        EXPECT_EQ(basic.rlf_ordering(order, tail), c.classes);
        EXPECT_EQ(tail, c.tail);
        V expected(static_cast<std::size_t>(h.number_of_vertices()));
        std::iota(expected.begin(), expected.end(), 0);
        EXPECT_EQ(order, expected);

        FO with_sizes(h, fo_params());
        V sizes;
        int classes = 0;
        EXPECT_EQ(with_sizes.rlf_ordering(order, classes, tail, sizes), c.classes);
        EXPECT_EQ(classes, c.classes);
        EXPECT_EQ(sizes, c.sizes);
    }
}

// The restricted form colours only the starting set.
TEST(CliqueFO, RlfOrderingOverAStartingSet) {
    UG h = complete_graph(5);  // complement of an edgeless graph: one class
    FO s(h, fo_params());
    BBIntrin start(5, true);
    for (int v : {1, 3, 4}) start.set_bit(v);
    V order, sizes;
    int classes = 0, tail = 0;
    EXPECT_EQ(s.rlf_ordering(start, order, classes, tail, sizes), 1);
    EXPECT_EQ(order, (V{1, 3, 4}));
    EXPECT_EQ(sizes, (V{1, 3}));
}

// With no time at all each pass stops at its first clock check, and still every vertex is placed
// exactly once, in classes that are independent sets of the graph ordered.
TEST(CliqueFO, ZeroTimeLimitStillPlacesEveryVertexOnce) {
    LimitGuard guard;
    FO::TIME_LIMIT_NEXT_CLIQUE = 0;
    const UG g = random_graph(150, 0.1, 3u);
    UG h = complement_graph(g);
    FO s(h, fo_params());
    V order, sizes;
    int classes = 0, tail = 0;
    ASSERT_GT(s.rlf_ordering(order, classes, tail, sizes), 0);
    V sorted = order;
    std::sort(sorted.begin(), sorted.end());
    V all(150);
    std::iota(all.begin(), all.end(), 0);
    EXPECT_EQ(sorted, all);
    std::size_t at = 0;
    for (std::size_t k = 1; k < sizes.size(); ++k) {
        const V cls(order.begin() + static_cast<long>(at), order.begin() + static_cast<long>(at + sizes[k]));
        EXPECT_TRUE(independent(g, cls)) << "class " << k;
        at += static_cast<std::size_t>(sizes[k]);
    }
    EXPECT_EQ(at, order.size());
}

TEST(CliqueFO, DepthLimitStopsTheF2lSearch) {
    UG h = complete_graph(4);
    FO s(h, fo_params());
    ASSERT_EQ(s.search_allocation(clqo::search_alloc_t{4, 31}), 0);
    Clique<UG>::nodelist_t L;
    const auto steps = s.res.steps;
    EXPECT_EQ(s.expand_direct_order(FO::MAX_F2L_DEPTH + 1, s.bbroot, L), -1);
    EXPECT_EQ(s.res.steps, steps + 1);
}

// Candidates 0..3, incumbent 2 at depth 0: kmin 2, so one class is coloured from the top down.
// Edge 2-3: the class takes 3, 1, 0 (2 is 3's neighbour) and 2 is left alone to branch on. A star
// at 0: the class takes 3, 2, 1 and 0 is left. The class always starts with the highest candidate,
// which lies above every survivor, so nothing coloured is put back. Incumbent 1: no class, every
// candidate is listed, the lowest on top. kmin above the candidate count: nothing is listed.
TEST(CliqueFO, F2lColouringLeavesTheBranchingList) {
    const struct {
        const char* name;
        std::vector<std::pair<int, int>> edges;
        int incumbent;
        V list;  // bottom to top
    } cases[] = {
        {"edge 2-3", {{2, 3}}, 2, {2}},
        {"star at 0", {{0, 1}, {0, 2}, {0, 3}}, 2, {0}},
        {"no class", {{2, 3}}, 1, {3, 2, 1, 0}},
        {"kmin above the candidates", {}, 6, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UG h = graph_of(4, c.edges);
        FO s(h, fo_params());
        ASSERT_EQ(s.search_allocation(clqo::search_alloc_t{4, 31}), 0);
        s.incumbent_size = c.incumbent;
        s.bbs[0] = s.bbroot;
        s.paint_f2l(0);
        const Clique<UG>::nodelist_t& L = s.nodelists[0];
        EXPECT_EQ(V(L.items, L.items + L.top + 1), c.list);
    }
}

}  // namespace
