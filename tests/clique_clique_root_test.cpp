// Root ordering at set-up, decoding through it, the greedy lower bounds of the base search and
// the weighted instances.
#include <gtest/gtest.h>

#include <cstddef>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/clique.h"
#include "clique/info.h"
#include "clique/param.h"
#include "clique/qfunc.h"
#include "graph/graph.h"
#include "graph/graph_w.h"
#include "graph/logger.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using UG = Ugraph<BBIntrin>;
using GW = Graph_W<UG, double>;
using GEW = Graph_EW<UG, double>;

// Value every edge-weight entry must hold once reordering has reset the table.
const double NO_W = 536870911.0;

// Each search built here has no_amts at 1 and the root order code under test; alg defaults to 0.
CLQParam params(clqo::init_order_t order, int alg = 0) {
    CLQParam p;
    p.no_amts = 1;
    p.init_order = order;
    p.alg = alg;
    return p;
}

// Old-of-new map of a graph left in its own order: vertex k stays vertex k.
V identity(int n) {
    V id(static_cast<std::size_t>(n));
    std::iota(id.begin(), id.end(), 0);
    return id;
}

/// Vertex k of the renumbered graph is vertex old_of_new[k] of the original.
void expect_renumbered(const UG& original, const UG& renumbered, const V& old_of_new) {
    const int n = original.number_of_vertices();
    ASSERT_EQ(renumbered.number_of_vertices(), n);
    ASSERT_EQ(old_of_new.size(), static_cast<std::size_t>(n));
    // Every ordered pair is compared, including i equal to j. ASSERT returns only from this
    // helper, so the calling test still runs its later checks.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            ASSERT_EQ(renumbered.is_edge(i, j), original.is_edge(old_of_new[i], old_of_new[j])) << i << " " << j;
}

// all_info is shared by every search, so tests that read sort_id or sort_flag reset it first.
// Otherwise they would see the value an earlier search left.
void reset_sort_info() {
    all_info.sort_id = -1;
    all_info.sort_flag = false;
}

// The using-declaration makes the protected apply_renumbering public, so bad maps can be fed to it
// directly.
class ProbeSearch : public Clique<UG> {
public:
    using Clique<UG>::Clique;
    using Clique<UG>::apply_renumbering;
};

TEST(CliqueRootOrder, KeepOrderTouchesNothing) {
    UG g = path_graph(4);
    const UG before = g;
    reset_sort_info();
    Clique<UG> s(g, params(clqo::NONE));
    ASSERT_EQ(s.set_up(), 0);
    // identity(4) as the map: every edge must stay exactly where it was.
    expect_renumbered(before, g, identity(4));
    EXPECT_TRUE(s.decode.orderings.empty());
    EXPECT_EQ(s.applied_order, clqo::NONE);
    EXPECT_EQ(s.res.order_code, 3);
    EXPECT_EQ(all_info.sort_id, -1);
}

// Path 0-1-2, minimum width: degrees 1 2 1, supports 2 2 2, presort 0 2 1; picks 0, 2, 1,
// reversed 1 2 0, so new_index = {2, 0, 1} and decode holds its inverse {1, 2, 0}.
// Path 0-1-2-3, maximum degree: presort 1 2 0 3; picks 1 (degree 2), 2 (degree 1, met before 3),
// 0, 3, so new_index = {2, 0, 1, 3} and decode holds {1, 2, 0, 3}.
TEST(CliqueRootOrder, DegreeOrdersOnPaths) {
    const struct {
        int n;
        clqo::init_order_t code;
        V old_of_new;
    } cases[] = {{3, clqo::MIN_WIDTH, {1, 2, 0}}, {4, clqo::MAX_DEG, {1, 2, 0, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        UG g = path_graph(c.n);
        const UG before = g;
        reset_sort_info();
        Clique<UG> s(g, params(c.code));
        ASSERT_EQ(s.set_up(), 0);
        EXPECT_EQ(s.ub, 2);
        ASSERT_EQ(s.decode.orderings.size(), 1u);
        EXPECT_EQ(s.decode.orderings[0], c.old_of_new);
        expect_renumbered(before, g, c.old_of_new);
        EXPECT_EQ(s.applied_order, clqo::DEG_APPLIED);
        // res.order_code records the applied order as a number: 4 here, and 3 when no order is
        // applied.
        EXPECT_EQ(s.res.order_code, 4);
        // init_order keeps the code that was asked for, while applied_order reports the order
        // actually run.
        EXPECT_EQ(s.init_order, c.code);
        EXPECT_EQ(all_info.sort_id, 2);
        EXPECT_TRUE(all_info.sort_flag);
        // The single stored solution is vertex 0 in the new numbering.
        EXPECT_EQ(s.res.solutions, (std::vector<V>{{0}}));
    }
}

// Below density 0.01 every reordering code but 3 gets the minimum-width order.
TEST(CliqueRootOrder, SparseGraphGetsTheMinimumWidthOrder) {
    for (auto code : {clqo::AUTO, clqo::RLF, clqo::DEG_APPLIED, static_cast<clqo::init_order_t>(5)}) {
        SCOPED_TRACE(code);
        UG g = graph_of(100, {{10, 20}, {20, 30}});  // density 4 / 9900
        const UG before = g;
        Clique<UG> s(g, params(code));
        ASSERT_EQ(s.set_up(), 0);
        EXPECT_EQ(s.applied_order, clqo::DEG_APPLIED);
        ASSERT_EQ(s.decode.orderings.size(), 1u);
        // The exact order is not fixed here, only that the graph matches the map decode holds.
        expect_renumbered(before, g, s.decode.orderings[0]);
    }
}

// From density 0.01 up (and for a graph whose density is not a number) codes 0 and 2 go to the
// chooser: code 2 always applies the RLF order (sort_id 5), code 0 whichever order it picks.
// One vertex: the RLF order has 1 class, equal to lb = 1, so even the automatic choice takes it.
TEST(CliqueRootOrder, ChooserCodesAtOrAboveOnePercent) {
    Edges ring;  // 201 edges on 201 vertices: density 402 / (201 * 200) = 0.01 exactly
    for (int i = 0; i < 201; ++i) ring.emplace_back(i, (i + 1) % 201);
    const struct {
        const char* name;
        UG g;
    } graphs[] = {{"density 0.5", path_graph(4)},
                  {"density 0.01", graph_of(201, ring)},
                  {"one vertex, density NaN", path_graph(1)},
                  {"random 60", random_graph(60, 0.4, 5u)}};
    for (const auto& gc : graphs) {
        for (auto code : {clqo::AUTO, clqo::RLF}) {
            SCOPED_TRACE(std::string(gc.name) + " code " + std::to_string(code));
            reset_sort_info();
            UG g = gc.g;
            Clique<UG> s(g, params(code));
            // ASSERT_GE, not EQ: set-up can return a positive code, as it returns 1 for an
            // edgeless weighted graph further down.
            ASSERT_GE(s.set_up(), 0);
            ASSERT_EQ(s.decode.orderings.size(), 1u);
            expect_renumbered(gc.g, g, s.decode.orderings[0]);
            // With one vertex, code 0 also ends in RLF, so only the other graphs under code 0
            // leave the choice open.
            if (code == clqo::RLF || g.number_of_vertices() == 1) {
                EXPECT_EQ(s.applied_order, clqo::RLF);
            } else {
                EXPECT_TRUE(s.applied_order == clqo::RLF || s.applied_order == clqo::DEG_APPLIED);
            }
            EXPECT_EQ(s.res.order_code, s.applied_order);
            // The sort id tells which order ran: 5 for RLF, 2 for the degree order. sort_flag is
            // set only for the degree order.
            EXPECT_EQ(all_info.sort_id, s.applied_order == clqo::RLF ? 5 : 2);
            EXPECT_EQ(all_info.sort_flag, s.applied_order != clqo::RLF);
            EXPECT_TRUE(s.tear_down(false));
        }
    }
}

TEST(CliqueRootOrder, UnhandledCodesOnADenseGraphKeepTheOrder) {
    // On this path of density 0.5, codes 4, 5, 7 and 40 reach no order and act like NONE, whereas
    // on a sparse graph code 5 got the minimum-width order.
    for (int code : {4, 5, 7, 40}) {
        SCOPED_TRACE(code);
        UG g = path_graph(4);
        const UG before = g;
        Clique<UG> s(g, params(static_cast<clqo::init_order_t>(code)));
        ASSERT_EQ(s.set_up(), 0);
        EXPECT_TRUE(s.decode.orderings.empty());
        EXPECT_EQ(s.applied_order, clqo::NONE);
        EXPECT_EQ(s.res.order_code, 3);
        expect_renumbered(before, g, identity(4));
    }
}

TEST(CliqueRootOrder, RefusedRenumberingLeavesGraphAndDecode) {
    UG g = path_graph(4);
    const UG before = g;
    ProbeSearch s(g, params(clqo::MIN_WIDTH));
    // Each bad map is refused with -1 before anything changes: one too short, one with a repeated
    // vertex, and one naming a vertex past the last.
    for (const V& bad : {V{0, 1, 2}, V{0, 1, 1, 3}, V{0, 1, 2, 4}}) {
        EXPECT_EQ(s.apply_renumbering(bad), -1);
        EXPECT_TRUE(s.decode.orderings.empty());
        expect_renumbered(before, g, identity(4));
    }
    // Reversal is its own inverse, so the map given to expect_renumbered matches whichever way the
    // renumbering is read.
    EXPECT_EQ(s.apply_renumbering({3, 2, 1, 0}), 0);
    expect_renumbered(before, g, {3, 2, 1, 0});

    // Overriding the root ordering to fail makes set-up pass the -1 through and store no solution.
    struct FailingOrder : Clique<UG> {
        using Clique<UG>::Clique;
        int sorting_at_root() override { return -1; }
    };
    UG h = path_graph(4);
    FailingOrder f(h, params(clqo::MIN_WIDTH));
    EXPECT_EQ(f.set_up(), -1);
    EXPECT_TRUE(f.res.solutions.empty());
}

// A clique of the renumbered graph, mapped back through decode, is a clique of the original.
TEST(CliqueRootOrder, CliquesDecodeToTheCallersNumbering) {
    const struct {
        const char* name;
        UG g;
    } graphs[] = {{"path 6", path_graph(6)},
                  {"random 40", random_graph(40, 0.3, 7u)},
                  {"random 90", random_graph(90, 0.5, 11u)}};
    for (const auto& gc : graphs) {
        for (auto code : {clqo::MIN_WIDTH, clqo::MAX_DEG}) {
            SCOPED_TRACE(std::string(gc.name) + " code " + std::to_string(code));
            UG g = gc.g;
            Clique<UG> s(g, params(code));
            ASSERT_GE(s.set_up(), 0);
            ASSERT_EQ(s.decode.orderings.size(), 1u);
            expect_renumbered(gc.g, g, s.decode.orderings[0]);

            // Starting from lb 1, the greedy bound finds at least an edge on each graph. It stores
            // the clique in the renumbered numbering, which is then decoded and checked against
            // the original.
            int lb = 1;
            const int size = s.compute_non_heur_lb(lb);
            ASSERT_GE(size, 2);
            ASSERT_EQ(s.res.solutions.size(), 1u);
            const V back = s.decode.decode_list(s.res.solutions[0]);
            EXPECT_EQ(back.size(), static_cast<std::size_t>(size));
            EXPECT_TRUE(qfunc::is_clique(gc.g, back));
            s.tear_down(false);
        }
    }
}

TEST(CliqueRootOrder, VectorFormHandsBackTheRenumbering) {
    {
        UG g = random_graph(30, 0.4, 3u);
        Clique<UG> s(g, params(clqo::MIN_WIDTH));
        V new_index;
        // In the vector form, new_index receives new-of-old positions while decode holds
        // old-of-new, so composing the two gives back each vertex.
        ASSERT_EQ(s.sorting_at_root(new_index), 0);
        ASSERT_EQ(new_index.size(), 30u);
        ASSERT_EQ(s.decode.orderings.size(), 1u);
        for (int v = 0; v < 30; ++v) EXPECT_EQ(s.decode.orderings[0][new_index[v]], v);
        EXPECT_EQ(s.applied_order, clqo::DEG_APPLIED);
    }
    // No renumbering: the vector comes back as it went in.
    for (int code : {3, 6, 4}) {
        SCOPED_TRACE(code);
        UG g = path_graph(4);
        Clique<UG> s(g, params(static_cast<clqo::init_order_t>(code)));
        V new_index{9, 9};
        ASSERT_EQ(s.sorting_at_root(new_index), 0);
        EXPECT_EQ(new_index, (V{9, 9}));
        EXPECT_TRUE(s.decode.orderings.empty());
        EXPECT_EQ(s.applied_order, clqo::NONE);
    }
    // Code 2 on a dense graph: the RLF renumbering, exactly the one decode inverts.
    {
        LogCapture log;
        UG g = random_graph(30, 0.5, 4u);
        Clique<UG> s(g, params(clqo::RLF));
        V new_index{9, 9};
        ASSERT_EQ(s.sorting_at_root(new_index), 0);
        ASSERT_EQ(new_index.size(), 30u);
        ASSERT_EQ(s.decode.orderings.size(), 1u);
        for (int v = 0; v < 30; ++v) EXPECT_EQ(s.decode.orderings[0][new_index[v]], v);
        EXPECT_EQ(s.applied_order, clqo::RLF);
    }
}

// Triangle 0 1 2 with vertex 3 hanging from 0: the max-degree greedy clique is {0, 1, 2}.
TEST(CliqueLowerBound, GreedyCliqueReplacesTheSolutionWhenItReachesTheBound) {
    const Edges tri = {{0, 1}, {1, 2}, {0, 2}, {0, 3}};
    const struct {
        int lb_in;
        int lb_out;
        bool stored;
    } cases[] = {{1, 3, true}, {3, 3, true}, {5, 5, false}};
    // The greedy clique of 3 is stored when the bound is at most 3, equality included. A bound of
    // 5 is kept as is, along with the old solution.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lb_in);
        UG g = graph_of(4, tri);
        Clique<UG> s(g, params(clqo::NONE));
        s.res.solutions = {{3}};
        int lb = c.lb_in;
        EXPECT_EQ(s.compute_non_heur_lb(lb), c.lb_out);
        EXPECT_EQ(lb, c.lb_out);
        const std::vector<V> expected = c.stored ? std::vector<V>{{0, 1, 2}} : std::vector<V>{{3}};
        EXPECT_EQ(s.res.solutions, expected);
    }
}

TEST(CliqueLowerBound, SetFormOverAVertexSubset) {
    const Edges tri = {{0, 1}, {1, 2}, {0, 2}, {0, 3}};
    const struct {
        const char* name;
        V members;
        int lb_in;
        int lb_out;
        std::vector<V> stored;
    } cases[] = {
        {"empty set lowers the bound", {}, 4, 0, {{3}}},
        {"non-adjacent pair", {1, 3}, 0, 1, {{1}}},
        {"smaller than the bound", {1, 3}, 2, 2, {{3}}},
        {"edge", {0, 3}, 2, 2, {{0, 3}}},
    };
    // The set form can also lower the bound, to 0 on an empty set. A non-adjacent pair yields a
    // single vertex, the lower one, and an edge equal to the bound replaces the stored solution.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UG g = graph_of(4, tri);
        Clique<UG> s(g, params(clqo::NONE));
        s.res.solutions = {{3}};
        BBIntrin bb(4, true);
        for (int v : c.members) bb.set_bit(v);
        int lb = c.lb_in;
        EXPECT_EQ(s.compute_non_heur_lb(bb, lb), c.lb_out);
        EXPECT_EQ(lb, c.lb_out);
        EXPECT_EQ(s.res.solutions, c.stored);
        // The subset passed in still has the same number of members after the call.
        EXPECT_EQ(bb.popcn64(), static_cast<int>(c.members.size()));
    }
}

TEST(CliqueWeightedInstance, ReorderingResetsWeightsToOne) {
    for (auto code : {clqo::MIN_WIDTH, clqo::MAX_DEG}) {
        SCOPED_TRACE(code);
        const UG p = path_graph(3);
        GW g = vertex_weighted(p, {5.0, 7.0, 9.0});
        // The address is kept to check that set-up renumbers g in place and that the search still
        // points at it.
        GW* const address = &g;
        Clique<GW> s(g, params(code));
        ASSERT_EQ(s.set_up(), 0);
        EXPECT_EQ(s.g, address);
        EXPECT_EQ(g.w, (std::vector<double>{1.0, 1.0, 1.0}));
        ASSERT_EQ(s.decode.orderings.size(), 1u);
        expect_renumbered(p, g.g, s.decode.orderings[0]);
        EXPECT_EQ(s.ub, 2);
        s.run(nullptr);
        EXPECT_TRUE(s.tear_down(true));
    }
    GW keep = vertex_weighted(path_graph(3), {5.0, 7.0, 9.0});
    Clique<GW> s(keep, params(clqo::NONE));
    ASSERT_EQ(s.set_up(), 0);
    EXPECT_EQ(keep.w, (std::vector<double>{5.0, 7.0, 9.0}));
}

TEST(CliqueWeightedInstance, LifeCycleAndLowerBound) {
    GW edgeless;
    edgeless.init(4, 2.5);
    edgeless.set_name("w4");
    Clique<GW> e(edgeless, params(clqo::NONE));
    // Set-up returns 1 on this edgeless graph, yet the graph's name reaches res and tear_down
    // still succeeds.
    EXPECT_EQ(e.set_up(), 1);
    EXPECT_EQ(e.res.name, "w4");
    EXPECT_TRUE(e.tear_down(true));

    GW k3 = vertex_weighted(graph_of(3, {{0, 1}, {1, 2}, {0, 2}}), {1.0, 2.0, 3.0});
    Clique<GW> s(k3, params(clqo::NONE, 1007));
    ASSERT_EQ(s.set_up(), 0);
    EXPECT_EQ(s.ub, 3);
    EXPECT_EQ(s.res.m, 3);
    int lb = s.lb;
    EXPECT_EQ(s.compute_non_heur_lb(lb), 3);
    s.incumbent_size = 3;
    s.run(nullptr);
    EXPECT_TRUE(s.tear_down(true));
}

TEST(CliqueEdgeWeightedInstance, ReorderingResetsTheTable) {
    const UG p = path_graph(4);
    GEW g = edge_weighted(p, 2.0);
    // Every entry is set to 3.0 here, yet each reads NO_W after the MAX_DEG reorder: the table is
    // reset, not permuted.
    g.set_we(3.0);
    Clique<GEW> s(g, params(clqo::MAX_DEG));
    ASSERT_EQ(s.set_up(), 0);
    EXPECT_EQ(g.n, 4);
    for (const auto& row : g.we)
        for (double w : row) EXPECT_EQ(w, NO_W);
    ASSERT_EQ(s.decode.orderings.size(), 1u);
    // Same map as the 4-vertex path under MAX_DEG in the degree-order test above.
    EXPECT_EQ(s.decode.orderings[0], (V{1, 2, 0, 3}));
    expect_renumbered(p, g.g, s.decode.orderings[0]);
    s.run(nullptr);
    EXPECT_TRUE(s.tear_down(true));
}

}  // namespace
