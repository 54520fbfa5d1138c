// Colouring partitions of the base search and its set-up on a vertex subset.
#include "clique/clique.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/info.h"
#include "clique/param.h"
#include "clique/qfunc.h"
#include "graph/graph.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using UG = Ugraph<BBIntrin>;
using Edges = std::vector<std::pair<int, int>>;
using Search = Clique<UG>;

CLQParam params(int alg = 0) {
    CLQParam p;
    p.no_amts = 1;
    p.init_order = clqo::NONE;
    p.alg = alg;
    return p;
}

BBIntrin set_of(int n, const V& members) {
    BBIntrin s(n, true);
    for (int v : members) s.set_bit(v);
    return s;
}

V members(const BBIntrin& s) {
    V out;
    for (int v = 0; v < 64 * s.nBB; ++v)
        if (s.is_bit_set(v)) out.push_back(v);
    return out;
}

V listed(const Search::nodelist_t& nl) { return V(nl.items, nl.items + nl.top + 1); }

/// Plain greedy colouring of 0..4: {0, 1}, {2}, {3}, {4}. With recolouring, 3 (one neighbour, 0,
/// in class 1; 0 free of neighbours in class 2) sends 0 to class 2 and takes its place: {1, 3},
/// {0, 2}, and 4 then fits class 3. omega 3 ({1, 2, 4}).
UG recolouring_graph() { return graph_of(5, {{0, 3}, {2, 3}, {1, 2}, {4, 1}, {4, 2}, {4, 3}}); }

// Path 0-1-2: one class takes 0 and 2 and leaves 1; two classes take every vertex.
TEST(Partitioning, RootAndSetFormsOnAPath) {
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        UG g = graph_of(3, {{0, 1}, {1, 2}});
        Search s(g, params());
        ASSERT_EQ(s.search_allocation(clqo::search_alloc_t{3, 31}), 0);
        const int expected = k == 1 ? 1 : 0;
        EXPECT_EQ(s.partitioning(k), expected);
        EXPECT_EQ(listed(s.root_nodelist), k == 1 ? V{1} : V{});

        Search::nodelist_t& nl = s.nodelists[0];
        BBIntrin all = set_of(3, {0, 1, 2});
        EXPECT_EQ(s.partitioning(k, all, nl), expected);
        EXPECT_EQ(listed(nl), k == 1 ? V{1} : V{});
        EXPECT_EQ(members(s.color_sets[1]), (V{0, 2}));
        EXPECT_EQ(members(all), (V{0, 1, 2}));
    }
}

TEST(Partitioning, RecolouringIntoAnEarlierClass) {
    UG g = recolouring_graph();
    Search s(g, params());
    ASSERT_EQ(s.search_allocation(clqo::search_alloc_t{4, 31}), 0);
    BBIntrin all = set_of(5, {0, 1, 2, 3, 4});
    EXPECT_EQ(s.partitioning(3, all, s.nodelists[0]), 0);
    EXPECT_EQ(members(s.color_sets[1]), (V{1, 3}));
    EXPECT_EQ(members(s.color_sets[2]), (V{0, 2}));
    EXPECT_EQ(members(s.color_sets[3]), (V{4}));
    // Without recolouring (the root form) 4 needs a fourth class.
    EXPECT_EQ(s.partitioning(3), 1);
    EXPECT_EQ(listed(s.root_nodelist), (V{4}));
}

// An empty set or a bound of 0 colours nothing. Without colour classes (algorithm 5 allocates
// none) nothing is pruned: every vertex is left to branch on.
TEST(Partitioning, NothingToColour) {
    UG g = graph_of(3, {{0, 1}});
    {
        LogCapture log;
        Search s(g, params());
        ASSERT_EQ(s.search_allocation(clqo::search_alloc_t{3, 31}), 0);
        BBIntrin empty(3, true);
        EXPECT_EQ(s.partitioning(2, empty, s.nodelists[0]), 0);
        BBIntrin some = set_of(3, {0, 1});
        EXPECT_EQ(s.partitioning(0, some, s.nodelists[0]), 0);
        s.bbroot.erase_all();
        EXPECT_EQ(s.partitioning(1), 0);
        EXPECT_EQ(log.lines(),
                  (std::vector<std::string>{"Clique<Graph_t>::partitioning()-bizarre empty set for partitioning",
                                            "Clique<Graph_t>::partitioning()-bizarre lb for partitioning",
                                            "Clique<Graph_t>::partitioning()-bizarre empty set for partitioning"}));
    }
    LogCapture log;
    Search s(g, params(5));
    ASSERT_EQ(s.search_allocation(clqo::search_alloc_t{3, 11}), 0);
    BBIntrin all = set_of(3, {0, 1, 2});
    EXPECT_EQ(s.partitioning(1, all, s.nodelists[0]), 3);
    EXPECT_EQ(listed(s.nodelists[0]), (V{0, 1, 2}));
    ASSERT_EQ(log.lines().size(), 1u);
}

TEST(SubsetSetUp, SolvedOrReadyToSearch) {
    const struct {
        const char* name;
        UG g;
        V subset;
        int result;
        std::string line;  // empty: none
        V branch;          // root_nodelist when a search is needed
    } cases[] = {
        {"empty subset",
         recolouring_graph(),
         {},
         0,
         "[w=0]max clique solved during setup-Clique<Graph_t>::set_up(...)",
         {}},
        // Triangle 1-2-4: greedy clique 3 = colour bound 3.
        {"triangle",
         recolouring_graph(),
         {1, 2, 4},
         3,
         "[w=3]max clique solved during setup-Clique<Graph_t>::set_up(...)",
         {}},
        // Colour bound 4, greedy clique 3, and the recolouring partition fits three classes.
        {"recolouring",
         recolouring_graph(),
         {0, 1, 2, 3, 4},
         3,
         "[w=3]max clique solved during setup partitioning-Clique<Graph_t>::set_up(...)",
         {}},
        // 5-cycle: greedy clique 2, three colours: vertex 4 is left to branch on.
        {"5-cycle", graph_of(6, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}, {0, 5}}), {0, 1, 2, 3, 4}, 0, "", {4}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UG g = c.g;
        LogCapture log;
        Search s(g, params());
        BBIntrin subset = set_of(g.number_of_vertices(), c.subset);
        EXPECT_EQ(s.set_up(subset, false), c.result);
        EXPECT_EQ(log.lines(), c.line.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.line});
        if (c.line.empty()) {
            EXPECT_EQ(listed(s.root_nodelist), c.branch);
            EXPECT_EQ(members(s.bbroot), c.subset);
        } else {
            EXPECT_EQ(s.res.best, c.result);
        }
        if (c.result > 0) {
            EXPECT_TRUE(qfunc::is_clique(g, s.res.solutions[0]));
        }
        EXPECT_EQ(all_info.lb_init, s.lb);
        s.tear_down(false);
    }
}

// With a root ordering the subset is carried into the new numbering, and the greedy clique
// decodes to vertices of the subset.
TEST(SubsetSetUp, SubsetFollowsTheRootOrdering) {
    const UG original = random_graph(40, 0.3, 12u);
    UG g = original;
    CLQParam p = params();
    p.init_order = clqo::MIN_WIDTH;
    Search s(g, p);
    const V subset = {1, 5, 8, 13, 21, 22, 30, 34, 39};
    BBIntrin bb = set_of(40, subset);
    ASSERT_GE(s.set_up(bb, true), 0);
    ASSERT_EQ(s.decode.orderings.size(), 1u);
    ASSERT_FALSE(s.res.solutions.empty());
    for (int v : s.decode.decode_list(s.res.solutions[0]))
        EXPECT_NE(std::find(subset.begin(), subset.end(), v), subset.end()) << v;
    EXPECT_TRUE(qfunc::is_clique(original, s.decode.decode_list(s.res.solutions[0])));
    EXPECT_EQ(members(bb), subset);
    s.tear_down(false);
}

// Failures return -1 with their line and leave the process running: no vertices, the tabu search
// switched on (only the full set-up runs it), and an algorithm without an allocation rule.
TEST(SubsetSetUp, Failures) {
    const struct {
        const char* name;
        UG g;
        int no_amts;
        int alg;
        std::string line;
    } cases[] = {
        {"no vertices", UG(), 1, 0, "bizarre graph with no vertices! -Clique<Graph_t>::set_up(...)"},
        {"tabu search", recolouring_graph(), 0, 0,
         "computing AMTS heur... bizarre in set_up(subgrah) mode, exiting... -Clique<Graph_t>::set_up(...)"},
        {"algorithm 2", recolouring_graph(), 1, 2,
         "Clique<Graph_t>::allocation(int ub)-algorithm not known during setup, allocation cancelled"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UG g = c.g;
        CLQParam p = params(c.alg);
        p.no_amts = c.no_amts;
        LogCapture log;
        Search s(g, p);
        BBIntrin subset = set_of(std::max(g.number_of_vertices(), 1), {0, 1, 2, 3});
        EXPECT_EQ(s.set_up(subset, false), -1);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{c.line}));
        s.tear_down(false);
    }
}

}  // namespace
