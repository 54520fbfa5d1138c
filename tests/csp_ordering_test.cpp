/*
 * Checks cfunc::sort_partition, which regroups the values (vertices) of a graph by the variable
 * that owns them. It uses a domain vector whose first entry is the variable count and whose later
 * entries give each variable's run of consecutive values. Worked examples fix the outputs by hand,
 * and seeded runs compare them with a reference grouping of the same vertex order. Bad input is
 * checked for its -1 and its log lines, and out-of-range input also for untouched outputs. The
 * form without pegged values returns each vertex's position in the grouped list; the forms with
 * pegged values return the grouped list with the pegged values appended, then reversed.
 */
#include "csp/ordering.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/graph.h"
#include "graph/root_sort.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using UG = Ugraph<BBIntrin>;

// Degrees 3: 3, 2: 0 and 2, 1: 1, so the degree order (algorithm 4, stable) is 3, 0, 2, 1.
UG star_graph() { return graph_of(4, {{3, 0}, {3, 2}, {3, 1}, {0, 2}}); }
// The ordering algorithm number that gives star_graph's degree order 3, 0, 2, 1, which the first
// assertion of WorkedExamples checks.
const int DEGREE_DOWN = 4;

// dom [2, 2, 2]: variable 1 owns 0-1, variable 2 owns 2-3. The order 3, 0, 2, 1 reaches
// variable 2 first: groups 3, 2 and then 0, 1.
TEST(CspOrdering, WorkedExamples) {
    UG g = star_graph();
    // Checking the reference order first makes a change in GraphFastRootSort show here, rather
    // than as a wrong grouping further down.
    ASSERT_EQ(GraphFastRootSort<UG>(g).new_order(DEGREE_DOWN, false, false), (V{3, 0, 2, 1}));
    const V dom = {2, 2, 2};

    // order starts as {9}, so the expectation shows that the call replaces its output instead of
    // appending to it.
    V order = {9}, new_dom;
    EXPECT_EQ(cfunc::sort_partition(g, order, new_dom, DEGREE_DOWN, 0, dom), 0);
    EXPECT_EQ(order, (V{2, 3, 1, 0}));  // positions of 0..3 in 3, 2, 0, 1
    // new_dom keeps dom[0], then lists the group sizes in group order: variable 2's two values
    // come before variable 1's.
    EXPECT_EQ(new_dom, (V{2, 2, 2}));

    // Pegging 2: groups 3 and 0, 1; then 2 is appended and the list reversed.
    EXPECT_EQ(cfunc::sort_partition(g, order, new_dom, DEGREE_DOWN, 0, dom, V{2}), 0);
    EXPECT_EQ(order, (V{2, 1, 0, 3}));
    // With 2 pegged, variable 2 keeps only 3, so the sizes read 2 variables, then 1 value, then 2
    // values.
    EXPECT_EQ(new_dom, (V{2, 1, 2}));

    // Same order as the algorithm gives, so the results match the call above; the list form also
    // rewrites L, marking each unpegged entry -1.
    V L = {3, 0, 2, 1};
    EXPECT_EQ(cfunc::sort_partition(g, order, new_dom, L, dom, V{2}), 0);
    EXPECT_EQ(order, (V{2, 1, 0, 3}));
    EXPECT_EQ(new_dom, (V{2, 1, 2}));
    EXPECT_EQ(L, (V{-1, -1, 2, -1}));  // the pegged entry keeps its value

    // Entries already -1 are skipped; a variable whose values are all pegged has no group.
    L = {-1, 1, 0, 3, 2};
    UG five = graph_of(5, {});
    // Variable 1 owns 0-1, variable 2 owns 2-3 and variable 3 owns 4; dom[0] stays 3 in new_dom
    // though only two groups remain.
    EXPECT_EQ(cfunc::sort_partition(five, order, new_dom, L, V{3, 2, 2, 1}, V{4}), 0);
    EXPECT_EQ(new_dom, (V{3, 2, 2}));
    EXPECT_EQ(order, (V{4, 2, 3, 0, 1}));  // 1, 0, 3, 2 then 4, reversed
}

// Each group holds the values of one variable in the order's order, and the groups come in the
// order in which the order first reaches their variable.
V grouped(const V& L, const V& dom, const V& pegged, V& sizes) {
    // owner maps each vertex to its variable: dom {2, 2, 2} gives 1, 1, 2, 2.
    V owner;
    for (std::size_t m = 1; m < dom.size(); ++m) owner.insert(owner.end(), dom[m], static_cast<int>(m));
    V seen_vars, out;
    // Records each variable once, when L first reaches one of its unpegged values; this fixes the
    // order of the groups.
    for (int v : L)
        if (std::find(pegged.begin(), pegged.end(), v) == pegged.end() &&
            std::find(seen_vars.begin(), seen_vars.end(), owner[v]) == seen_vars.end())
            seen_vars.push_back(owner[v]);
    // sizes mirrors new_dom: the variable count copied from dom, then one count per group.
    sizes = {dom[0]};
    for (int var : seen_vars) {
        int count = 0;
        for (int v : L)
            if (owner[v] == var && std::find(pegged.begin(), pegged.end(), v) == pegged.end()) {
                out.push_back(v);
                ++count;
            }
        sizes.push_back(count);
    }
    return out;
}

TEST(CspOrdering, SeededOrderingsKeepVariablesTogether) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 gen(seed);
        V dom = {0};
        int n = 0;
        // Sizes of 1 to 4 are added until dom holds at least 5 values and a one-in-four draw stops
        // it; dom[0] is set afterwards, to the number of sizes.
        while (n < 5 || gen() % 4 != 0) {
            const int s = 1 + static_cast<int>(gen() % 4);
            dom.push_back(s);
            n += s;
        }
        dom[0] = static_cast<int>(dom.size()) - 1;
        UG g = random_graph(n, 0.4, seed);
        V pegged;
        for (int v = 0; v < n; ++v)
            if (gen() % 5 == 0) pegged.push_back(v);
        std::shuffle(pegged.begin(), pegged.end(), gen);
        const int alg = static_cast<int>(gen() % 9);
        const int reverse = static_cast<int>(gen() % 2);
        // The reference must use the same algorithm and direction as sort_partition, or the
        // grouping would differ.
        const V L = GraphFastRootSort<UG>(g).new_order(alg, reverse != 0, false);

        V sizes;
        V order, new_dom;
        ASSERT_EQ(cfunc::sort_partition(g, order, new_dom, alg, reverse, dom), 0);
        V positions = grouped(L, dom, {}, sizes);
        // Turns the grouped list into the positions form that the call without pegged values
        // returns, as in WorkedExamples.
        Decode::reverse_in_place(positions);
        EXPECT_EQ(order, positions);
        EXPECT_EQ(new_dom, sizes);

        V list = grouped(L, dom, pegged, sizes);
        list.insert(list.end(), pegged.begin(), pegged.end());
        std::reverse(list.begin(), list.end());
        ASSERT_EQ(cfunc::sort_partition(g, order, new_dom, alg, reverse, dom, pegged), 0);
        EXPECT_EQ(order, list);
        EXPECT_EQ(new_dom, sizes);

        V shuffled(static_cast<std::size_t>(n));
        std::iota(shuffled.begin(), shuffled.end(), 0);
        // A shuffled identity gives the list form a vertex order that no algorithm produced.
        std::shuffle(shuffled.begin(), shuffled.end(), gen);
        list = grouped(shuffled, dom, pegged, sizes);
        list.insert(list.end(), pegged.begin(), pegged.end());
        std::reverse(list.begin(), list.end());
        ASSERT_EQ(cfunc::sort_partition(g, order, new_dom, shuffled, dom, pegged), 0);
        EXPECT_EQ(order, list);
        EXPECT_EQ(new_dom, sizes);
    }
}

// The consistency checks of the orderings: each a -1 with its lines, nothing thrown or ended.
TEST(CspOrdering, InconsistentOrderingsAreReported) {
    const std::string iset_no = "bizarre size of iset_no, exiting...-InitCSP_RLF<Graph_t>::compute_NEW_ordering";
    struct Case {
        const char* name;
        // Selects the overload: 1 is the algorithm form without pegged values, 2 the algorithm
        // form with them, 3 the explicit list.
        int form;
        int alg;
        V L;
        V dom;
        V pegged;
        std::vector<std::string> lines;
    };
    // Sizes {2, 2, 3} add up to 5 values for 4 vertices: without pegged values this is reported as
    // wrong domain values, with them as a wrong ordering length; {1, 5} passes the count because 5
    // is not fewer than 4.
    const std::vector<Case> cases = {
        {"negative size", 1, DEGREE_DOWN, {}, {3, 2, -1, 3}, {}, {iset_no}},
        {"negative size, list form", 3, 0, {0, 1, 2, 3}, {2, 6, -2}, {}, {iset_no}},
        // An unknown algorithm gives no vertex list, hence no group.
        {"no list",
         1,
         99,
         {},
         {2, 2, 2},
         {},
         {" GraphFastRootSort<Graph_t>::new_order-bizarre algorithm",
          "bizarre new domain size, exiting...--InitCSP_RLF<Graph_t>::compute_NEW_ordering"}},
        {"5 values for 4 vertices",
         1,
         DEGREE_DOWN,
         {},
         {2, 2, 3},
         {},
         {"bizarre new domain values, exiting...--InitCSP_RLF<Graph_t>::compute_NEW_ordering"}},
        {"5 values for 4 vertices, pegged form",
         2,
         DEGREE_DOWN,
         {},
         {2, 2, 3},
         {},
         {"bizarre ordering (taking into account pegged values), exiting...-cfunc::sort_partition",
          "nVal new ordering:4 expected:5"}},
        // A pegged value listed twice passes the count but makes the list one too long.
        {"pegged twice",
         3,
         0,
         {0, 1, 2, 3},
         {1, 5},
         {0, 0},
         {"bizarre ordering exiting...--InitCSP_RLF<Graph_t>::compute_NEW_ordering", "ordering size: 5 NB_VAL:4"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UG g = star_graph();
        // L is copied for each case because the list form rewrites it.
        V order, new_dom, L = c.L;
        LogCapture log;
        const int result = c.form == 1   ? cfunc::sort_partition(g, order, new_dom, c.alg, 0, c.dom)
                           : c.form == 2 ? cfunc::sort_partition(g, order, new_dom, c.alg, 0, c.dom, c.pegged)
                                         : cfunc::sort_partition(g, order, new_dom, L, c.dom, c.pegged);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(log.lines(), c.lines);
    }
}

// Domains that leave vertices without a variable, and vertices or pegged values outside the
// graph, would be used as indices: refused before anything is written.
TEST(CspOrdering, InputOutsideTheGraphIsRefused) {
    struct Case {
        const char* name;
        V L;
        V dom;
        V pegged;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"3 values for 4 vertices",
         {0, 1, 2, 3},
         {2, 2, 1},
         {},
         "domain sizes add up to 3, fewer than the 4 vertices of the graph-cfunc::sort_partition"},
        {"empty domain", {0, 1, 2, 3}, {}, {}, "empty domain, no variable count-cfunc::sort_partition"},
        {"vertex 4",
         {0, 1, 4, 3},
         {2, 2, 2},
         {},
         "vertex 4 of the ordering is not one of the 4 vertices of the graph-cfunc::sort_partition"},
        {"vertex -2",
         {0, -2, 2, 3},
         {2, 2, 2},
         {},
         "vertex -2 of the ordering is not one of the 4 vertices of the graph-cfunc::sort_partition"},
        {"pegged 7",
         {0, 1, 2, 3},
         {2, 2, 2},
         {7},
         "pegged value 7 is not one of the 4 vertices of the graph-cfunc::sort_partition"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UG g = star_graph();
        // Sentinel contents let the test see that a refused call writes neither output, nor L.
        V order = {5}, new_dom = {6}, L = c.L;
        LogCapture log;
        EXPECT_EQ(cfunc::sort_partition(g, order, new_dom, L, c.dom, c.pegged), -1);
        EXPECT_EQ(L, c.L);
        EXPECT_EQ(order, (V{5}));
        EXPECT_EQ(new_dom, (V{6}));
        EXPECT_EQ(log.lines(), (std::vector<std::string>{c.line}));
    }
    UG g = star_graph();
    V order, new_dom;
    LogCapture log;
    // The algorithm forms refuse the same way: {1, 3} leaves a vertex without a variable, while
    // {1, 4} covers all 4 vertices, so only pegged value 4 is refused.
    EXPECT_EQ(cfunc::sort_partition(g, order, new_dom, DEGREE_DOWN, 0, V{1, 3}), -1);
    EXPECT_EQ(cfunc::sort_partition(g, order, new_dom, DEGREE_DOWN, 0, V{1, 4}, V{4}), -1);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{
                               "domain sizes add up to 3, fewer than the 4 vertices of the graph-cfunc::sort_partition",
                               "pegged value 4 is not one of the 4 vertices of the graph-cfunc::sort_partition"}));
}

}  // namespace
