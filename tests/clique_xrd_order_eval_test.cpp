// Evaluation of a vertex order by MaxSAT reasoning over a greedy colouring: the counts on graphs
// built to exclude a known number of vertices, the one-pass limit of 127 exclusions, and the
// class numbered n of a complete graph.
#include <gtest/gtest.h>

#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/fast_sort.h"
#include "clique_xrd/clique_xrd.h"
#include "graph/graph.h"
#include "graph/graph_w.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using UG = Ugraph<BBIntrin>;
using GW = Graph_W<UG, double>;

V identity(int n) {
    V order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    return order;
}

/// gadgets groups x, y, x', y' (vertices 4g .. 4g + 3), then q vertices Q, then one extra a_g per
/// group. Every pair is joined except x-y, x'-y', y-x', y-y' and a_g-x_g. Every maximal clique
/// takes two vertices per group (a_g standing in for one) and all of Q, so the tabu construction
/// alone finds omega = 2 gadgets + q. In the identity order the greedy classes 2 .. omega - 1 are
/// {x, y} and {x', y'} of every group, then single vertices of Q; two vertices of Q and every
/// extra are left. Q's vertices fit the formula; a_g does not: it removes x_g, which leaves y_g to
/// remove x' and y'. Each such conflict is disjoint from the others and uses one virtual node.
UG gadget_graph(int gadgets, int q) {
    const int n = 5 * gadgets + q;
    UG g;
    g.init(n);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) g.add_edge(i, j);
    for (int k = 0; k < gadgets; ++k) {
        const int x = 4 * k, y = x + 1, x2 = x + 2, y2 = x + 3, a = 4 * gadgets + q + k;
        g.remove_edge(x, y);
        g.remove_edge(x2, y2);
        g.remove_edge(y, x2);
        g.remove_edge(y, y2);
        g.remove_edge(a, x);
    }
    return g;
}

TEST(OrderEvaluation, VerticesLeftForBranching) {
    const struct {
        const char* name;
        UG g;
        int left;
    } cases[] = {
        // No edges: a tabu clique of 1, no class coloured, every vertex fits.
        {"edgeless", random_graph(12, 0.0, 1u), 12},
        // Omega 2: no class coloured either, and a one-vertex class never conflicts.
        {"bipartite",
         [] {
             UG g;
             g.init(8);
             for (int i = 0; i < 4; ++i)
                 for (int j = 4; j < 8; ++j) g.add_edge(i, j);
             return g;
         }(),
         8},
        // K5: classes 2, 3, 4 take 0, 1, 2; 3 and 4 each try class 5 (= n) and fit.
        {"complete",
         [] {
             UG g;
             g.init(5);
             for (int i = 0; i < 5; ++i)
                 for (int j = i + 1; j < 5; ++j) g.add_edge(i, j);
             return g;
         }(),
         2},
        // 2 of Q are left besides the 3 extras, which are all excluded.
        {"3 groups", gadget_graph(3, 4), 2},
        {"100 groups", gadget_graph(100, 4), 2},
        // One pass records 127 conflicts: 3 of the 130 extras stay, with 2 of Q.
        {"130 groups", gadget_graph(130, 4), 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UG g = c.g;
        V order = identity(g.number_of_vertices());
        EXPECT_EQ(CliqueFastSort<UG>::eval_ord_PMS(g, order), c.left);
        EXPECT_EQ(order, identity(g.number_of_vertices()));
        for (int v = 0; v < g.number_of_vertices(); ++v) EXPECT_EQ(g.row(v).popcn64(), c.g.row(v).popcn64());
    }
}

// The weighted instance reads the adjacency only; an order that is no permutation is refused.
TEST(OrderEvaluation, WeightedInstanceAndBadOrder) {
    const UG u = gadget_graph(3, 4);
    GW w;
    w.init(u.number_of_vertices(), 3.0);
    w.g = u;
    V order = identity(u.number_of_vertices());
    EXPECT_EQ(CliqueFastSort<GW>::eval_ord_PMS(w, order), 2);
    EXPECT_EQ(w.w, std::vector<double>(static_cast<std::size_t>(u.number_of_vertices()), 3.0));

    UG g = u;
    V bad = identity(u.number_of_vertices());
    bad[0] = 1;
    LogCapture quiet;
    EXPECT_EQ(CliqueFastSort<UG>::eval_ord_PMS(g, bad), -1);
}

}  // namespace
