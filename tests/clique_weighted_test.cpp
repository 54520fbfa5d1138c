// The maximum-weight searches CliqueWeighted and CliqueWeighted_MO against an independent
// reference, their set-up shortcuts, callback and failure paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <new>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "clique/clique_weighted.h"
#include "clique/drive_weighted.h"
#include "clique/info.h"
#include "clique/qfunc.h"
#include "support.h"
#include "weighted_support.h"

namespace {

using namespace weighted_support;

/// Runs the variant on a copy of g and checks its clique against g and the reference weight.
void expect_exact(const GW& g, const Variant& v, const CLQParam& p, double expected) {
    GW searched(g);
    LogThreshold quiet;
    const search_run_t run = drive_weighted_search(searched, p, v.multi_order, {});
    ASSERT_EQ(run.status, search_run_t::OK);
    EXPECT_EQ(run.weight, expected);
    EXPECT_TRUE(qfunc::is_clique(g, run.clique));
    EXPECT_EQ(weight_of(g, run.clique), expected);
}

TEST(CliqueWeighted, EveryAlgorithmMatchesBruteForceOnSmallGraphs) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        const int n = 4 + static_cast<int>(seed % 13);
        const double density = 0.2 + 0.07 * (seed % 11);
        const GW g = weighted_random(n, density, seed);
        const double expected = reference_max_weight(g);
        for (const Variant& v : VARIANTS) {
            SCOPED_TRACE(std::string(v.name) + " seed " + std::to_string(seed));
            expect_exact(g, v, params_for(v.alg), expected);
        }
    }
}

TEST(CliqueWeighted, EveryAlgorithmMatchesTheReferenceOnSeededGraphs) {
    struct Case {
        int n;
        double density;
        unsigned seed;
    };
    const Case cases[] = {{40, 0.5, 11},  {60, 0.3, 12},  {80, 0.7, 13},  {100, 0.5, 14},
                          {120, 0.8, 15}, {150, 0.4, 16}, {150, 0.6, 17}, {70, 0.9, 18}};
    for (const Case& c : cases) {
        const GW g = weighted_random(c.n, c.density, c.seed);
        const double expected = reference_max_weight(g);
        for (const Variant& v : VARIANTS) {
            SCOPED_TRACE(std::string(v.name) + " n " + std::to_string(c.n) + " p " + std::to_string(c.density));
            expect_exact(g, v, params_for(v.alg), expected);
        }
    }
}

// The tabu search and the RLF branch (dense graph, code 2) only change where the search starts.
TEST(CliqueWeighted, TabuSearchAndOrderingsKeepTheOptimum) {
    const GW g = weighted_random(90, 0.75, 21);
    const double expected = reference_max_weight(g);
    for (const Variant& v : VARIANTS)
        for (clqo::init_order_t order : {clqo::NONE, clqo::MIN_WIDTH, clqo::RLF, clqo::AUTO})
            for (bool amts : {false, true}) {
                SCOPED_TRACE(std::string(v.name) + " order " + std::to_string(order) + " amts " + std::to_string(amts));
                expect_exact(g, v, params_for(v.alg, amts, order), expected);
            }
}

// Weights that make the bound rest on initial_lb (1): no greedy, tabu or search clique beats it,
// so the set-up or the search would finish without a clique to report.
TEST(CliqueWeighted, LowWeightInstancesStillReportAHeaviestClique) {
    struct Case {
        const char* what;
        std::vector<double> weights;
        double expected;
    };
    const Case cases[] = {{"all weights 0", {0, 0, 0, 0}, 0},
                          {"total weight 1", {0, 1, 0, 0}, 1},
                          {"optimum 1", {1, 0, 1, 0}, 1}};
    for (const Case& c : cases)
        for (const Variant& v : VARIANTS) {
            SCOPED_TRACE(std::string(c.what) + ", " + v.name);
            expect_exact(vertex_weighted(path_graph(4), c.weights), v, params_for(v.alg), c.expected);
        }
}

// Lower bound 0 on a graph of total weight 0: the set-up solves it before allocating anything,
// and the run that follows must touch no search storage.
TEST(CliqueWeighted, WeightZeroGraphSolvedAtSetUpRunsNoSearch) {
    for (const Variant& v : VARIANTS) {
        SCOPED_TRACE(v.name);
        CLQParam p = params_for(v.alg);
        p.initial_lb = 0;
        GW g = vertex_weighted(graph_of(1, {}), {0});
        LogThreshold quiet;
        const search_run_t run = drive_weighted_search(g, p, v.multi_order, {});
        ASSERT_EQ(run.status, search_run_t::OK);
        EXPECT_EQ(run.weight, 0);
        EXPECT_EQ(run.clique, std::vector<int>{0});
    }
    // A caller that runs the search anyway after such a set-up.
    CLQParam p = params_for(84);
    p.initial_lb = 0;
    GW g = vertex_weighted(graph_of(1, {}), {0});
    LogThreshold quiet;
    CliqueWeighted_MO<GW> search(g, p);
    ASSERT_EQ(search.set_up(), 0);
    EXPECT_EQ(search.set_up_outcome, CliqueWeightedBase<GW>::set_up_outcome_t::SOLVED);
    search.run();
    EXPECT_EQ(search.res.best, 0);
    EXPECT_TRUE(search.tear_down(true));
}

// Weights, and sums of weights, beyond the range of an int are carried whole.
TEST(CliqueWeighted, WeightsBeyondTheIntRangeAreExact) {
    std::mt19937 gen(81);
    const Ugraph<BBIntrin> random = random_graph(40, 0.6, gen);
    std::uniform_int_distribution<long long> heavy(1000000000LL, 4000000000LL);
    std::vector<double> w;
    for (int v = 0; v < 40; ++v) w.push_back(static_cast<double>(heavy(gen)));
    const GW graphs[] = {vertex_weighted(graph_of(2, {{0, 1}}), {1.6e9, 1.7e9}),
                         vertex_weighted(graph_of(3, {{0, 1}}), {1.6e9, 1.7e9, 3e9}), vertex_weighted(random, w)};
    for (const GW& g : graphs) {
        const double expected = reference_max_weight(g);
        for (const Variant& v : VARIANTS)
            for (bool amts : {false, true}) {
                SCOPED_TRACE(std::string(v.name) + " n " + std::to_string(g.number_of_vertices()) + " tabu " +
                             std::to_string(amts));
                expect_exact(g, v, params_for(v.alg, amts), expected);
            }
    }
}

TEST(CliqueWeighted, CompleteGraphIsSolvedAtSetUpWithEveryVertex) {
    GW g = vertex_weighted(complete_graph(5), {3, 1, 4, 1, 5});
    LogThreshold quiet;
    CliqueWeighted<GW> search(g, params_for(82));
    EXPECT_EQ(search.set_up(), 14);  // 3 + 1 + 4 + 1 + 5
    ASSERT_EQ(search.res.solutions.size(), 1u);
    EXPECT_EQ(search.res.solutions[0].size(), 5u);
    EXPECT_TRUE(search.tear_down(true));
}

// The greedy clique steps over a vertex of negative weight: from vertex 0 (-100) it would end at
// -90 and give way to the heaviest vertex (5); without it, {1, 2} weighs 10.
TEST(CliqueWeighted, GreedyLowerBoundLeavesOutNegativeWeights) {
    GW g = vertex_weighted(complete_graph(3), {-100, 5, 5});
    CliqueWeighted<GW> search(g, params_for(82));
    EXPECT_EQ(search.compute_non_heur_lb(1), 10);
    ASSERT_EQ(search.res.solutions.size(), 1u);
    EXPECT_EQ(search.res.solutions[0], (std::vector<int>{1, 2}));
}

// Weights a double cannot add exactly are refused at set-up: positive weights summing past 2^53,
// absolute values summing past it (the huge negative weights beside small positive ones,
// which the tabu search used to add into a figure its clique does not weigh), and weights that
// are not finite or not whole; with the tabu search or without. The graph is complete, so an
// accepted case's answer is every vertex of non-negative weight.
TEST(CliqueWeighted, WeightsTheSearchCannotHoldExactlyAreRefused) {
    constexpr double LIMIT = 9007199254740992.0;  // 2^53
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::vector<double> w;
        const char* line;  ///< part of the refusal line; null: accepted
        double expected;   ///< weight of the answer when accepted
    };
    const Case cases[] = {
        // 9007199254740993 is held as 2^53: the pair sums to 2^54.
        {"2^53 + 1 and 2^53", {9007199254740993.0, LIMIT, 0}, "positive vertex weights sum to 18014398509481984", 0},
        {"three of 1e308", {1e308, 1e308, 1e308}, "positive vertex weights sum to 3e+308", 0},
        // A double sum would round back to 2^53.
        {"2^53 - 1 and 2", {LIMIT - 1, 2, 0}, "positive vertex weights sum to 9007199254740993", 0},
        {"-2^53 beside 1 and 2", {-LIMIT, 1, 2}, "absolute values of the vertex weights sum to 9007199254740995", 0},
        {"-4e15, -6e15 and -8e15 beside 3, 5 and 7",
         {-4e15, 3, -6e15, 5, -8e15, 7},
         "absolute values of the vertex weights sum to 18000000000000015",
         0},
        {"-1e20 beside 3 and 4", {3, -1e20, 4}, "absolute values of the vertex weights sum to 1e+20", 0},
        {"-1e308 beside 2^53", {LIMIT, 0, -1e308}, "absolute values of the vertex weights sum to 1e+308", 0},
        // 2^53 - 3 + 2 + 2; a double sum would round back to 2^53.
        {"absolute values 2^53 + 1",
         {-(LIMIT - 3), 2, 2},
         "absolute values of the vertex weights sum to 9007199254740993",
         0},
        {"NaN", {1, std::nan(""), 2}, "-vertex 1 weighs nan: weights must be finite", 0},
        {"+inf", {inf, 1, 2}, "-vertex 0 weighs inf: weights must be finite", 0},
        {"-inf", {1, 2, -inf}, "-vertex 2 weighs -inf: weights must be finite", 0},
        {"a quarter", {1, 2.25, 2}, "-vertex 1 weighs 2.25: weights must be whole numbers", 0},
        {"a fraction below zero", {1, 2, -0.5}, "-vertex 2 weighs -0.5: weights must be whole numbers", 0},
        {"sum exactly 2^53", {LIMIT - 3, 3, 0}, nullptr, LIMIT},
        {"absolute values exactly 2^53", {-(LIMIT - 3), 1, 2}, nullptr, 3},
        {"-2^53 beside 0 and 0", {-LIMIT, 0, 0}, nullptr, 0},
    };
    for (const Case& c : cases)
        for (const Variant& v : VARIANTS)
            for (bool amts : {false, true}) {
                SCOPED_TRACE(std::string(c.what) + " " + v.name + " tabu " + std::to_string(amts));
                const GW original = vertex_weighted(complete_graph(static_cast<int>(c.w.size())), c.w);
                GW g(original);
                LogCapture log(0);
                const search_run_t run = drive_weighted_search(g, params_for(v.alg, amts), v.multi_order, {});
                if (c.line == nullptr) {
                    ASSERT_EQ(run.status, search_run_t::OK) << log.text();
                    EXPECT_EQ(run.weight, c.expected);
                    EXPECT_EQ(weight_of(original, run.clique), c.expected);
                    continue;
                }
                EXPECT_EQ(run.status, search_run_t::FAILED);
                const std::string who = v.multi_order ? "CliqueWeighted_MO::set_up()-" : "CliqueWeighted::set_up()-";
                const std::vector<std::string> lines = log.lines();
                ASSERT_EQ(lines.size(), 1u) << log.text();
                const std::string& line = lines[0];
                EXPECT_EQ(line.find(who), 0u) << line;
                EXPECT_NE(line.find(c.line), std::string::npos) << line;
                if (c.line[0] != '-') {
                    EXPECT_NE(line.find(", more than 2^53 = 9007199254740992, the largest sum a double holds "
                                        "exactly; set up failed"),
                              std::string::npos)
                        << line;
                }
            }
}

// The tabu search keeps its clique's weight as a running sum. On two unjoined vertices of -2^53
// and 3 (past what set-up accepts, so the tabu bound is asked directly), a run that takes -2^53
// first swaps 3 in for it at a gain of 2^53 + 3, which a double rounds to 2^53 + 4, and so holds
// {3} at 4. The bound must be what the clique weighs: 3. Each call draws again; a run that takes
// -2^53 first ends the restarts, which happens in all but about one call in a thousand.
TEST(CliqueWeighted, TabuLowerBoundIsTheWeightOfItsClique) {
    struct Probe : CliqueWeighted<GW> {
        using CliqueWeighted<GW>::CliqueWeighted;
        using CliqueWeightedBase<GW>::tabu_weight_lb;
    };
    GW g = vertex_weighted(graph_of(2, {}), {-9007199254740992.0, 3});
    std::srand(1);
    for (int call = 0; call < 8; ++call) {
        SCOPED_TRACE(call);
        Probe search(g, params_for(82, true));
        EXPECT_EQ(search.tabu_weight_lb(0), 3);
        EXPECT_EQ(search.res.solutions, std::vector<std::vector<int>>{{1}});
    }
}

// A vertex joined to every other one is fixed by the root analysis; with a star it empties the
// root set, and the centre with the heaviest leaf is the answer.
TEST(CliqueWeighted, SuperWeightAnalysisSolvesAStar) {
    const Ugraph<BBIntrin> star = graph_of(5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}});
    for (const Variant& v : VARIANTS) {
        SCOPED_TRACE(v.name);
        expect_exact(vertex_weighted(star, {2, 7, 3, 9, 4}), v, params_for(v.alg), 11);
    }
}

// The callback receives cliques in the caller's numbering; every improvement stored is reported
// once at its leaf (and the stored one again at nodes entered above it), so without fixed root
// vertices the weights never fall and the last clique reported is the answer.
TEST(CliqueWeighted, CallbackReportsImprovedCliquesInTheCallersNumbering) {
    const GW g = weighted_random(60, 0.6, 31);
    const double expected = reference_max_weight(g);
    for (int alg : {82, 83}) {
        SCOPED_TRACE(alg);
        GW searched(g);
        std::vector<std::vector<int>> seen;
        LogThreshold quiet;
        const search_run_t run = drive_weighted_search(searched, params_for(alg), false,
                                                       [&](const std::vector<int>& c) {
                                                           seen.push_back(c);
                                                           return true;
                                                       });
        ASSERT_EQ(run.status, search_run_t::OK);
        ASSERT_FALSE(seen.empty());
        for (std::size_t i = 0; i < seen.size(); ++i) {
            EXPECT_TRUE(qfunc::is_clique(g, seen[i]));
            if (i > 0) {
                EXPECT_GE(weight_of(g, seen[i]), weight_of(g, seen[i - 1]));
            }
        }
        EXPECT_EQ(seen.back(), run.clique);
        EXPECT_EQ(weight_of(g, seen.back()), expected);
    }
}

// With fixed root vertices the search's path starts at their weight: every clique reported is
// heavier than the one before, and the last is the optimum.
TEST(CliqueWeighted, FixedRootVerticesKeepTheFinalOptimumExact) {
    // Vertex 0 is joined to all others; the rest is a random graph.
    std::mt19937 gen(41);
    Ugraph<BBIntrin> base = random_graph(40, 0.4, gen);
    for (int v = 1; v < 40; ++v)
        if (!base.is_edge(0, v)) base.add_edge(0, v);
    std::vector<double> w(40);
    std::uniform_int_distribution<int> weight(1, 1000);
    for (double& x : w) x = weight(gen);
    const GW g = vertex_weighted(base, w);
    const double expected = reference_max_weight(g);
    for (int alg : {82, 83}) {
        SCOPED_TRACE(alg);
        GW searched(g);
        double heaviest_reported = 0;
        LogThreshold quiet;
        const search_run_t run = drive_weighted_search(
            searched, params_for(alg), false, [&](const std::vector<int>& c) {
                EXPECT_TRUE(qfunc::is_clique(g, c));
                EXPECT_GE(weight_of(g, c), heaviest_reported);
                heaviest_reported = std::max(heaviest_reported, weight_of(g, c));
                return true;
            });
        ASSERT_EQ(run.status, search_run_t::OK);
        EXPECT_EQ(run.weight, expected);
        EXPECT_EQ(heaviest_reported, expected);
    }
}

TEST(CliqueWeighted, TwoEquallyHeavyCliquesKeepTheFirstFound) {
    // Two disjoint edges of weight 5 + 5; whichever is found first stays.
    for (const Variant& v : VARIANTS) {
        SCOPED_TRACE(v.name);
        expect_exact(vertex_weighted(graph_of(4, {{0, 1}, {2, 3}}), {5, 5, 5, 5}), v, params_for(v.alg), 10);
    }
}

TEST(CliqueWeighted, RefusedNumbersAndUnsupportedRunsFailWithoutEndingTheProcess) {
    const GW g = weighted_random(30, 0.5, 51);
    struct Case {
        bool multi_order;
        int alg;
        bool unrolled;
        const char* line;
    };
    const Case cases[] = {
        {false, 84, false, "setup unknown algorithm- CliqueWeighted::check_alg()"},
        {false, 82, true, "setup for unrolled currently switched off - CliqueWeighted::set_up()...set up failed"},
        {false, 70, false, "unknown clique algorithm- CliqueWeighted::run()"},
        {true, 85, false, "bizarre algorithm - CliqueWeighted_MO::set_up(), exiting"},
        {true, 82, true, "bizarre param.unrolled switch ON - CliqueWeighted_MO::set_up()...set up failed, exiting"},
        {true, 83, false, "bizarre algorithm- CliqueWeighted_MO::run(),...exiting"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        GW searched(g);
        CLQParam p = params_for(c.alg);
        p.unrolled = c.unrolled;
        LogCapture log(0);
        const search_run_t run = drive_weighted_search(searched, p, c.multi_order, {});
        EXPECT_EQ(run.status, search_run_t::FAILED);
        EXPECT_TRUE(log.has(c.line)) << log.text();
    }
}

TEST(CliqueWeighted, MultiOrderSearchRefusesAnEmptyGraph) {
    GW empty;
    empty.init(0, 1.0);
    LogCapture log(0);
    CliqueWeighted_MO<GW> search(empty, params_for(82));
    EXPECT_EQ(search.set_up(), -1);
    EXPECT_TRUE(log.has("bizarre graph with no vertices! - CliqueWeighted_MO::set_up()"));
}

/// A search whose allocation runs out of memory.
template <class Search>
struct Starved : Search {
    using Search::Search;
    int init_others() override { throw std::bad_alloc(); }
};

TEST(CliqueWeighted, AllocationFailureIsAFailedSetUp) {
    GW g = weighted_random(30, 0.5, 61);
    {
        GW searched(g);
        LogCapture log(0);
        Starved<CliqueWeighted<GW>> search(searched, params_for(82));
        EXPECT_EQ(search.set_up(), -1);
        EXPECT_TRUE(log.has("bad allocation-CliqueWeighted::set_up(), exiting..."));
    }
    {
        GW searched(g);
        LogCapture log(0);
        Starved<CliqueWeighted_MO<GW>> search(searched, params_for(82));
        EXPECT_EQ(search.set_up(), -1);
        EXPECT_TRUE(log.has("bad allocation-CliqueWeighted_MO::set_up(), exiting..."));
    }
}

/// Sets up without a limit, then runs with limit 0: the search stops at its 100th step.
template <class Search>
void expect_search_times_out(const GW& g, int alg) {
    GW searched(g);
    LogCapture log(0);
    Search search(searched, params_for(alg));
    ASSERT_EQ(search.set_up(), 0);
    search.time_limit = 0.0;
    all_info_CLQW.start_timer(infoCLQW::SEARCH);
    if constexpr (std::is_same<Search, CliqueWeighted<GW>>::value)
        search.run({});
    else
        search.run();
    EXPECT_TRUE(all_info_CLQW.time_out);
    EXPECT_EQ(search.res.steps, 100);
    ASSERT_TRUE(search.tear_down(true));
    const std::vector<int> clique = search.decode.decode_list(search.res.solutions[0]);
    EXPECT_TRUE(qfunc::is_clique(g, clique));
    EXPECT_EQ(weight_of(g, clique), search.res.best);
}

TEST(CliqueWeighted, TimeLimitStopsTheSearchWithItsBestClique) {
    const GW g = weighted_random(200, 0.9, 71);
    for (int alg : {82, 83}) {
        SCOPED_TRACE(alg);
        expect_search_times_out<CliqueWeighted<GW>>(g, alg);
    }
    for (int alg : {82, 84}) {
        SCOPED_TRACE(alg);
        expect_search_times_out<CliqueWeighted_MO<GW>>(g, alg);
    }
}

// The root super-weight analysis runs before the search's clock starts; it checks the limit
// itself and ends the run as a time-out with the set-up's clique.
TEST(CliqueWeighted, TimeLimitStopsTheRootAnalysis) {
    const GW g = weighted_random(300, 0.5, 73);
    const char* const lines[] = {"exiting on time out-CliqueWeighted::set_up()",
                                 "exiting on time out-CliqueWeighted_MO::set_up()"};
    for (const Variant& v : VARIANTS) {
        SCOPED_TRACE(v.name);
        GW searched(g);
        CLQParam p = params_for(v.alg);
        p.time_limit = 0.0;
        LogCapture log(0);
        const search_run_t run = drive_weighted_search(searched, p, v.multi_order, {});
        ASSERT_EQ(run.status, search_run_t::TIME_OUT);
        EXPECT_TRUE(all_info_CLQW.time_out);  // the run record says so for the report
        EXPECT_TRUE(log.has(lines[v.multi_order ? 1 : 0])) << log.text();
        EXPECT_EQ(run.steps, 0);
        EXPECT_TRUE(qfunc::is_clique(g, run.clique));
        EXPECT_GT(run.weight, 0);
        EXPECT_EQ(weight_of(g, run.clique), run.weight);
    }
    // The set-up itself says how it ended: timed out, with its clique stored.
    GW searched(g);
    CLQParam p = params_for(82);
    p.time_limit = 0.0;
    LogThreshold quiet;
    CliqueWeighted<GW> search(searched, p);
    EXPECT_GT(search.set_up(), 0);
    EXPECT_EQ(search.set_up_outcome, CliqueWeightedBase<GW>::set_up_outcome_t::TIMED_OUT);
    EXPECT_TRUE(search.tear_down(true));
}

TEST(CliqueWeighted, TearDownRejectsAWrongSolution) {
    GW g = vertex_weighted(path_graph(3), {1, 2, 3});
    CliqueWeighted<GW> search(g, params_for(82));
    search.res.best = 6;
    search.res.solutions = {{1, 2}};  // a clique, but of weight 5
    LogCapture log(0);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(search.tear_down(true));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(log.has("CliqueWeighted::tear_down()-bizarre omega"));
    EXPECT_TRUE(log.has("omega: 6 sol:5"));
    EXPECT_TRUE(Contains(out, "[1,2] [2,3] (2)"));
    search.res.solutions = {{0, 2}};
    testing::internal::CaptureStdout();
    EXPECT_FALSE(search.tear_down(true));
    EXPECT_TRUE(log.has("CliqueWeighted::tear_down()-bizarre clique"));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(search.tear_down(false));
}

// The set-up reads its time limit from its own start, not from the process's: a solve that
// starts after the process has spent more processor time than the limit (in the pipeline,
// normals and features run first) still searches.
TEST(CliqueWeighted, SetUpTimeLimitCountsFromTheSetUp) {
    constexpr double LIMIT = 0.3;  // processor seconds
    const GW g = weighted_random(60, 0.6, 75);
    const double expected = reference_max_weight(g);
    volatile double spent = 0;
    while (std::clock() < static_cast<std::clock_t>((LIMIT + 0.1) * CLOCKS_PER_SEC)) spent = spent + 1;
    for (const Variant& v : VARIANTS) {
        SCOPED_TRACE(v.name);
        GW searched(g);
        CLQParam p = params_for(v.alg);
        p.time_limit = LIMIT;
        LogCapture log(0);
        const search_run_t run = drive_weighted_search(searched, p, v.multi_order, {});
        ASSERT_EQ(run.status, search_run_t::OK) << log.text();
        EXPECT_GT(run.steps, 0u);
        EXPECT_EQ(run.weight, expected);
        EXPECT_EQ(weight_of(g, run.clique), expected);
    }
}

}  // namespace
