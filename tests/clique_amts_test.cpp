// The tabu search: cliques of known size, its budget and status codes, weighted graphs, the
// refused weight mode, and the lower bound it gives a search's set-up.
#include "clique/amts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using UG = Ugraph<BBIntrin>;
using GW = Graph_W<UG, double>;
using GEW = Graph_EW<UG, double>;

/// G(n, p) with the clique {0, step, 2 step, ...} of k vertices added.
UG planted(int n, double p, int k, int step, unsigned seed) {
    UG g = random_graph(n, p, seed);
    for (int i = 0; i < k; ++i)
        for (int j = i + 1; j < k; ++j)
            if (!g.is_edge(i * step, j * step)) g.add_edge(i * step, j * step);
    return g;
}

AMTSexec restarts(double budget) {
    AMTSexec a;
    a.n_runs = 10;
    a.time_limit = budget;
    a.iter_limit = 500;
    a.target = -1;
    a.Wmode = 0;
    return a;
}

bool increasing(const V& v) {
    return std::is_sorted(v.begin(), v.end()) && std::adjacent_find(v.begin(), v.end()) == v.end();
}

TEST(Amts, FindsTheMaximumCliqueOnGraphsWithKnownAnswers) {
    const struct {
        const char* name;
        UG g;
    } cases[] = {
        {"K7", complete_graph(7)},
        {"edgeless 8", random_graph(8, 0.0, 1u)},
        {"12-clique planted in G(60, 0.25)", planted(60, 0.25, 12, 5, 3u)},
        {"G(50, 0.5)", random_graph(50, 0.5, 7u)},
        {"20-clique planted in G(150, 0.1)", planted(150, 0.1, 20, 7, 4u)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int omega = reference_omega(c.g);
        AMTSexec a = restarts(0.2);
        double time_of_best = -1;
        EXPECT_EQ(a.run(c.g, true, &time_of_best), omega);
        EXPECT_EQ(static_cast<int>(a.solution.size()), omega);
        EXPECT_TRUE(increasing(a.solution));
        EXPECT_TRUE(qfunc::is_clique(c.g, a.solution));
        EXPECT_GE(time_of_best, 0);
        EXPECT_EQ(a.target, c.g.number_of_vertices());
    }
}

// Quality within a budget the search ends by itself: the known clique is the target, and the
// processor-time limit, far beyond the milliseconds the search needs, only bounds a failing run.
// The construction alone stops well short of each (35 of 55, 16 of 30, 7 of 12, 3 of 10): only
// the tabu moves get there. The choices come from rand(), seeded per case, so each run repeats.
TEST(Amts, TabuMovesReachKnownCliquesThatTheConstructionMisses) {
    const struct {
        const char* name;
        UG g;
        int k;  ///< 0: the optimum, from the reference
    } cases[] = {
        {"55-clique planted in G(200, 0.9)", planted(200, 0.9, 55, 3, 21u), 55},
        {"30-clique planted in G(150, 0.75)", planted(150, 0.75, 30, 5, 22u), 30},
        {"G(200, 0.5)", random_graph(200, 0.5, 23u), 0},
        {"G(120, 0.3)", random_graph(120, 0.3, 24u), 0},
        {"12-clique planted in G(300, 0.1)", planted(300, 0.1, 12, 25, 25u), 12},
        {"10-clique planted in G(400, 0.05)", planted(400, 0.05, 10, 39, 26u), 10},
    };
    unsigned seed = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int k = c.k > 0 ? c.k : reference_omega(c.g);
        std::srand(seed++);
        AMTSexec a = restarts(10.0);
        a.target = k;
        EXPECT_EQ(a.run(c.g, true, nullptr), k);
        EXPECT_EQ(static_cast<int>(a.solution.size()), k);
        EXPECT_TRUE(qfunc::is_clique(c.g, a.solution));
    }
}

// Below the target the first run's tabu phase runs until the budget is spent and reports 108; a
// budget of 0 leaves the construction's clique. A complete graph ends in the construction (101).
TEST(Amts, StatusOfARun) {
    const UG hard = random_graph(80, 0.5, 5u);
    for (double budget : {0.0, 0.02}) {
        SCOPED_TRACE(budget);
        mnts m(&hard, 80, 0, 500, static_cast<double>(std::clock()), budget);
        int status = 0;
        const double w = tabu(500, m, status);
        EXPECT_EQ(status, mnts::STATUS_STOPPED);
        EXPECT_GE(w, 2);
        EXPECT_EQ(m.best_size, static_cast<int>(w));
        V best;
        for (int v = 0; v < 80; ++v)
            if (m.best_in_clique[static_cast<std::size_t>(v)]) best.push_back(v);
        EXPECT_TRUE(qfunc::is_clique(hard, best));
    }
    const UG k5 = complete_graph(5);
    mnts m(&k5, 5, 0, 500, static_cast<double>(std::clock()), 1.0);
    int status = 0;
    EXPECT_EQ(tabu(500, m, status), 5);
    EXPECT_EQ(status, mnts::STATUS_OWN_END);

    // No vertices: the target 0 is met at once.
    const UG empty;
    mnts e(&empty, 0, 0, 500, static_cast<double>(std::clock()), 1.0);
    EXPECT_EQ(tabu(500, e, status), 0);
    EXPECT_EQ(status, mnts::STATUS_STOPPED);
    AMTSexec a = restarts(1.0);
    EXPECT_EQ(a.run(empty, true, nullptr), 0);
    EXPECT_TRUE(a.solution.empty());
}

// A state refuses a weight mode on a graph without vertex weights: the run gives 0 and an empty
// solution instead of searching storage that was never built.
TEST(Amts, WeightModeOnAnUnweightedGraphIsRefused) {
    const std::string line = "mnts::mnts-bizarre _Wmode for unweighted graph, killing AMTS heur...";
    const UG u = complete_graph(6);
    GEW ew;
    ew.init(6, 1.0);
    ew.g = u;
    for (int graph = 0; graph < 2; ++graph) {
        SCOPED_TRACE(graph);
        LogCapture log;
        AMTSexec a = restarts(1.0);
        a.Wmode = 3;
        a.solution = {9};
        const double w = graph == 0 ? a.run(u, true, nullptr) : a.run(ew, true, nullptr);
        EXPECT_EQ(w, 0);
        EXPECT_TRUE(a.solution.empty());
        EXPECT_EQ(log.lines(), (std::vector<std::string>{line}));
    }
    const UG k3 = complete_graph(3);
    mnts m(&k3, 3, 1, 500, 0, 1.0);
    EXPECT_FALSE(m.built());
    int status = 0;
    EXPECT_EQ(tabu(500, m, status), 0);
}

// Weighted: a complete graph of 2,100 vertices holds a clique longer than any fixed list of 2,000,
// and the construction reaches the weight of all of them. Weight mode 3 gives vertex i the
// weight ((i + 1) mod 3) + 1.
TEST(Amts, WeightedCliquesOfAnySize) {
    GW big;
    big.init(2100, 1.0);
    big.g = complete_graph(2100);
    for (int i = 0; i < 2100; ++i) big.w[static_cast<std::size_t>(i)] = 1 + i % 4;
    const double total = std::accumulate(big.w.begin(), big.w.end(), 0.0);
    AMTSexec a = restarts(1.0);
    a.target = total;
    EXPECT_EQ(a.run(big, true, nullptr), total);
    EXPECT_EQ(a.solution.size(), 2100u);

    GW small;
    small.init(4, 7.0);
    small.g = complete_graph(4);
    mnts m(&small, 100, 3, 500, static_cast<double>(std::clock()), 0.0);
    EXPECT_EQ(m.weight, (std::vector<double>{2, 3, 1, 2}));
}

// Triangle {0, 1, 2} of weights 1 against the edge {3, 4} of weights 5: the heavier clique wins.
TEST(Amts, WeightedSearchPrefersTheHeavierClique) {
    GW g;
    g.init(5, 1.0);
    for (auto e : std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {0, 2}, {3, 4}, {2, 3}})
        g.g.add_edge(e.first, e.second);
    g.w = {1, 1, 1, 5, 5};
    AMTSexec a = restarts(0.05);
    a.target = 13;
    EXPECT_EQ(a.run(g, true, nullptr), 10);
    EXPECT_EQ(a.solution, (V{3, 4}));
}

CLQParam heur_params(double budget) {
    CLQParam p;
    p.no_amts = 0;
    p.init_order = clqo::NONE;
    p.time_limit_heur = budget;
    return p;
}

// The bound rises to the tabu clique, which becomes the only stored solution; a bound already as
// large keeps its solution. A budget of 20 s or more draws a warning (K5 stops at its target).
TEST(CliqueHeurBound, RaisesTheBoundAndStoresTheClique) {
    UG k5 = complete_graph(5);
    {
        LogCapture log;
        Clique<UG> s(k5, heur_params(25));
        s.res.solutions = {{0}};
        int lb = 1;
        EXPECT_EQ(s.compute_heur_lb(lb), 5);
        EXPECT_EQ(lb, 5);
        EXPECT_EQ(s.res.solutions, (std::vector<V>{{0, 1, 2, 3, 4}}));
        EXPECT_EQ(s.res.lb, 5);
        EXPECT_EQ(
            log.lines(),
            (std::vector<std::string>{"Warning...AMTS time out value exceeds 20s- Clique<Graph_t>::compute_heur_lb"}));
    }
    {
        LogCapture log;
        Clique<UG> s(k5, heur_params(0.5));
        s.res.solutions = {{3}};
        int lb = 7;
        EXPECT_EQ(s.compute_heur_lb(lb), 7);
        EXPECT_EQ(s.res.solutions, (std::vector<V>{{3}}));
        EXPECT_TRUE(log.lines().empty());
    }
    // Weighted: the target is the total weight, 12, reached by the construction.
    GW w;
    w.init(4, 1.0);
    w.g = complete_graph(4);
    w.w = {1.5, 2.5, 3.5, 4.5};
    Clique<GW> s(w, heur_params(0.5));
    int lb = 1;
    EXPECT_EQ(s.compute_heur_lb(lb), 12);
    EXPECT_EQ(s.res.solutions, (std::vector<V>{{0, 1, 2, 3}}));
}

// The set-up starts from the tabu clique (here the planted one, omega): it is stored in the
// search's numbering and decodes to a clique of the original graph.
TEST(CliqueHeurBound, SetUpStartsFromTheTabuClique) {
    const UG original = planted(100, 0.05, 15, 6, 8u);
    const int omega = reference_omega(original);
    for (auto order : {clqo::NONE, clqo::MIN_WIDTH}) {
        SCOPED_TRACE(order);
        UG g = original;
        CLQParam p = heur_params(0.2);
        p.init_order = order;
        Clique<UG> s(g, p);
        const int r = s.set_up();
        ASSERT_GE(r, 0);
        EXPECT_EQ(s.lb, omega);
        EXPECT_EQ(all_info.lb_heur, omega);
        ASSERT_EQ(s.res.solutions.size(), 1u);
        const V back = s.decode.decode_list(s.res.solutions[0]);
        EXPECT_EQ(static_cast<int>(back.size()), omega);
        EXPECT_TRUE(qfunc::is_clique(original, back));
        s.tear_down(false);
    }
}

}  // namespace
