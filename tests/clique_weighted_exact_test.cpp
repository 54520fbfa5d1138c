// Exactness of every maximum-weight search, with and without the tabu search at set-up, against an
// independent reference: seeded small graphs whose weights range from unit and equal weights
// (where the weighted colouring's comparisons meet ties at every step) to 0..1000.
#include <gtest/gtest.h>

#include <cfloat>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "clique/drive_weighted.h"
#include "clique/qfunc.h"
#include "support.h"
#include "weighted_support.h"

namespace {

using namespace weighted_support;

/// A short tabu search: these graphs are small.
constexpr double HEUR = 0.002;

const clqo::init_order_t ORDERS[] = {clqo::NONE, clqo::MIN_WIDTH, clqo::RLF, clqo::AUTO};

/// Every variant, ordering and tabu setting on g gives expected with a clique of that weight, and
/// the callback (CliqueWeighted) never hears of a clique lighter than one it already heard of.
void expect_every_search_exact(const GW& g, double expected, unsigned seed) {
    for (const Variant& v : VARIANTS)
        for (clqo::init_order_t order : ORDERS)
            for (bool amts : {false, true}) {
                SCOPED_TRACE(std::string(v.name) + " order " + std::to_string(order) + " tabu " + std::to_string(amts));
                GW searched(g);
                double heaviest_heard = -std::numeric_limits<double>::infinity();
                bool fell = false;
                const auto cb = [&](const std::vector<int>& c) {
                    const double w = weight_of(g, c);
                    fell = fell || w < heaviest_heard;
                    heaviest_heard = std::max(heaviest_heard, w);
                    return true;
                };
                std::srand(seed);
                LogThreshold quiet;
                const search_run_t run = drive_weighted_search(searched, params_for(v.alg, amts, order, HEUR),
                                                               v.multi_order, cb);
                ASSERT_EQ(run.status, search_run_t::OK);
                EXPECT_EQ(run.weight, expected);
                EXPECT_TRUE(qfunc::is_clique(g, run.clique));
                EXPECT_EQ(weight_of(g, run.clique), expected);
                EXPECT_FALSE(fell);
                EXPECT_LE(heaviest_heard, expected);
            }
}

// The smallest graph on which the tabu search's clique used to give way to a lighter one: {1,4,5}
// (0-based) weighs 43, the search stopped at 41.
TEST(CliqueWeightedExact, TabuLowerBoundKeepsTheHeaviestClique) {
    const GW g = vertex_weighted(
        graph_of(7, {{0, 5}, {0, 6}, {1, 3}, {1, 4}, {2, 3}, {3, 4}, {3, 6}, {4, 5}, {4, 6}, {5, 6}}),
        {13, 19, 15, 7, 17, 12, 12});
    ASSERT_EQ(reference_max_weight(g), 43);
    expect_every_search_exact(g, 43, 1);
}

TEST(CliqueWeightedExact, SeededGraphsOverWeightRangesMatchTheReference) {
    struct Range {
        const char* what;
        int lo, hi;
    };
    const Range ranges[] = {{"unit", 1, 1}, {"equal 7", 7, 7}, {"0..1", 0, 1}, {"1..3", 1, 3}, {"0..1000", 0, 1000}};
    for (const Range& r : ranges)
        for (unsigned seed = 1; seed <= 24; ++seed) {
            const int n = 5 + static_cast<int>(seed * 7 % 26);
            const double density = 0.25 + 0.05 * (seed % 14);
            const GW g = weighted_random(n, density, seed, r.lo, r.hi);
            SCOPED_TRACE(std::string(r.what) + " seed " + std::to_string(seed) + " n " + std::to_string(n));
            expect_every_search_exact(g, reference_max_weight(g), seed);
        }
}

// Unit and small weights, where the bound's comparisons meet ties at almost every step: a dense
// graph of the size and density of the classic benchmark C125.9, and graphs on which a bound or a
// set-up split that is off by one weight unit gives a clique one unit too light.
TEST(CliqueWeightedExact, SmallWeightGraphsMatchTheReference) {
    struct Case {
        int n;
        double density;
        int lo, hi;
        unsigned seed;
    };
    const Case cases[] = {{125, 0.9, 1, 1, 91}, {12, 0.6, 1, 1, 92},  {60, 0.85, 1, 3, 93},   {90, 0.8, 2, 2, 94},
                          {23, 0.35, 1, 1, 1},  {32, 0.6, 1, 1, 34},  {18, 0.6, 1, 1, 6},     {14, 0.8, 1, 3, 38},
                          {17, 0.65, 1, 3, 49}, {49, 0.45, 1, 1, 3},  {17, 0.6, 1, 3, 193},   {20, 0.5, 1, 3, 224},
                          {9, 0.55, 1, 3, 517}, {53, 0.2, 1, 2, 465}, {121, 0.75, 1, 3, 821}, {125, 0.65, 1, 5, 849}};
    for (const Case& c : cases) {
        const GW g = weighted_random(c.n, c.density, c.seed, c.lo, c.hi);
        const double expected = reference_max_weight(g);
        if (c.lo == 1 && c.hi == 1) {
            ASSERT_EQ(expected, reference_omega(g.g));
        }
        for (const Variant& v : VARIANTS) {
            SCOPED_TRACE(std::string(v.name) + " n " + std::to_string(c.n) + " seed " + std::to_string(c.seed));
            GW searched(g);
            LogThreshold quiet;
            const search_run_t run = drive_weighted_search(searched, params_for(v.alg, false, clqo::NONE, HEUR),
                                                           v.multi_order, {});
            ASSERT_EQ(run.status, search_run_t::OK);
            EXPECT_EQ(run.weight, expected);
            EXPECT_EQ(weight_of(g, run.clique), expected);
        }
    }
}

// The reference weighs every clique, not only maximal ones, and an all-negative graph's heaviest
// vertex; its recursion (past 16 vertices) and its subset check are both tried.
TEST(CliqueWeightedExact, ReferenceHandlesNegativeWeights) {
    std::vector<double> one_positive(20, -1.0), all_negative;
    one_positive[7] = 5;
    for (int v = 0; v < 20; ++v) all_negative.push_back(-3.0 - v);
    all_negative[11] = -2;
    // K20: every vertex with another is lighter than it alone.
    EXPECT_EQ(reference_max_weight(vertex_weighted(complete_graph(20), one_positive)), 5);
    EXPECT_EQ(reference_max_weight(vertex_weighted(complete_graph(20), all_negative)), -2);
    EXPECT_EQ(reference_max_weight(vertex_weighted(graph_of(3, {{0, 1}, {0, 2}, {1, 2}}), {5, 5, -100})), 10);
    EXPECT_EQ(reference_max_weight(vertex_weighted(graph_of(2, {{0, 1}}), {-5, -3})), -3);
}

// A vertex of negative weight never makes a clique heavier: it belongs to the answer only when
// every vertex weighs less than 0, and then the heaviest one alone is the answer.
TEST(CliqueWeightedExact, NegativeAndZeroWeightsMatchTheReference) {
    struct Case {
        const char* what;
        Ugraph<BBIntrin> g;
        std::vector<double> w;
        double expected;
    };
    const auto triangle = [] { return graph_of(3, {{0, 1}, {0, 2}, {1, 2}}); };
    const Case cases[] = {
        // 5 + 5; all three weigh -90.
        {"triangle 5 5 -100", triangle(), {5, 5, -100}, 10},
        // Opposed descriptors: 1000 + 1000; all three weigh 1000.
        {"triangle -1000 1000 1000", triangle(), {-1000, 1000, 1000}, 2000},
        // 2 + 2; all three weigh 1, the search's starting bound.
        {"triangle 2 2 -3", triangle(), {2, 2, -3}, 4},
        // The single vertex -3; the pair weighs -8.
        {"edge -5 -3", graph_of(2, {{0, 1}}), {-5, -3}, -3},
        {"one vertex -4", graph_of(1, {}), {-4}, -4},
        // 0 alone beats 0 - 5.
        {"edge 0 -5", graph_of(2, {{0, 1}}), {0, -5}, 0},
        // A centre joined to every leaf: fixed at the root were it not negative; leaf 4 alone.
        {"star centre -10", graph_of(4, {{0, 1}, {0, 2}, {0, 3}}), {-10, 3, 4, 2}, 4},
        // Path 0-1-2-3: {2, 3} weighs 7, each edge with the -6 in it weighs less.
        {"path with -6 inside", graph_of(4, {{0, 1}, {1, 2}, {2, 3}}), {1, -6, 3, 4}, 7},
        {"all negative, K4", graph_of(4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}}), {-7, -2, -9, -2}, -2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const GW g = vertex_weighted(c.g, c.w);
        ASSERT_EQ(reference_max_weight(g), c.expected);
        expect_every_search_exact(g, c.expected, 1);
    }

    // Seeded graphs past the reference's subset check, with weights of both signs, and at most 0.
    struct Range {
        const char* what;
        int lo, hi;
    };
    const Range ranges[] = {{"-1000..1000", -1000, 1000}, {"-3..3", -3, 3}, {"-5..0", -5, 0}, {"-9..-1", -9, -1}};
    for (const Range& r : ranges)
        for (unsigned seed = 1; seed <= 6; ++seed) {
            const int n = 10 + static_cast<int>(seed * 11 % 30);
            const GW g = weighted_random(n, 0.3 + 0.1 * seed, seed, r.lo, r.hi);
            SCOPED_TRACE(std::string(r.what) + " seed " + std::to_string(seed) + " n " + std::to_string(n));
            expect_every_search_exact(g, reference_max_weight(g), seed);
        }
}

}  // namespace
