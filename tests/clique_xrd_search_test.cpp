// The default search (algorithm 1007) end to end: exactness against an independent reference,
// the incumbents handed to the callback, its printed lines, the time limit and the dispatch.
#include "clique_xrd/clique_xrd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "bitsets/bbintrin.h"
#include "bitsets/bitword.h"
#include "clique/info.h"
#include "clique/param.h"
#include "clique/qfunc.h"
#include "graph/graph.h"
#include "graph/graph_w.h"
#include "graph/logger.h"
#include "tests/support.h"

namespace {

using UG = Ugraph<BBIntrin>;
using V = std::vector<int>;
using Callback = std::function<bool(const std::vector<int>&)>;

void reset_run_record(double time_limit = DBL_MAX) {
    all_info.reset_preproc_info();
    all_info.reset_search_info();
    all_info.TIME_LIMIT = time_limit;
    all_info.TIME_LIMIT_HEUR = DBL_MAX;
}

CLQParam params(clqo::init_order_t order, int alg = 1007) {
    CLQParam p;
    p.alg = alg;
    p.init_order = order;
    p.no_amts = 1;
    return p;
}

/// Starts the search and incumbent timers as the solver does just before the run.
void start_search_timers() {
    all_info.start_timer(infoCLQ::SEARCH);
    all_info.start_timer(infoCLQ::INCUMBENT);
}

struct Solve {
    int setup = 0;            ///< set_up's result
    int seed_size = 0;        ///< incumbent size after set-up
    int size = 0;             ///< size of the final clique
    V clique;                 ///< final clique in the caller's numbering
    std::vector<V> reported;  ///< cliques handed to the callback, in order
    std::uint64_t steps = 0;
};

/// Runs a search over a copy of g (the copy is renumbered) and checks the result on the way out.
template <int MAXNC = 320>
Solve solve(const UG& original, clqo::init_order_t order, bool with_callback = true) {
    UG g(original);
    reset_run_record();
    CliqueXRD<UG, MAXNC> clq(g, params(order));
    Solve out;
    out.setup = clq.set_up();
    EXPECT_GE(out.setup, 0);
    out.seed_size = clq.incumbent_size;
    Callback cb;
    if (with_callback)
        cb = [&out](const V& c) {
            out.reported.push_back(c);
            return true;
        };
    if (out.setup == 0) {
        start_search_timers();
        clq.run(cb);
    }
    EXPECT_FALSE(clq.search_failed);
    EXPECT_FALSE(all_info.time_out);
    EXPECT_FALSE(clq.res.solutions.empty());
    if (!clq.res.solutions.empty()) out.clique = clq.decode.decode_list(clq.res.solutions[0]);
    out.size = static_cast<int>(clq.res.best);
    out.steps = clq.res.steps;
    EXPECT_EQ(out.size, clq.incumbent_size);
    EXPECT_EQ(out.size, static_cast<int>(out.clique.size()));
    EXPECT_TRUE(qfunc::is_clique(original, out.clique));
    // Every class record keeps its node range, and no virtual node outlives its pass.
    for (int k = 1; k < clq.iset_capacity; ++k) {
        EXPECT_EQ(clq.isets[k].bb.nBB, clq.node_blocks) << "class " << k;
        EXPECT_FALSE(clq.has_virtual(k)) << "class " << k;
    }
    EXPECT_TRUE(clq.tear_down(true));
    return out;
}

// The callback sees every improvement, in the caller's numbering, one size at a time.
void expect_reports_rise_to_result(const UG& original, const Solve& s) {
    for (std::size_t i = 0; i < s.reported.size(); ++i) {
        SCOPED_TRACE("report " + std::to_string(i));
        EXPECT_TRUE(qfunc::is_clique(original, s.reported[i]));
        EXPECT_EQ(static_cast<int>(s.reported[i].size()), s.seed_size + 1 + static_cast<int>(i));
    }
    if (s.setup == 0 && s.size > s.seed_size) {
        ASSERT_FALSE(s.reported.empty());
        V last = s.reported.back(), result = s.clique;
        std::sort(last.begin(), last.end());
        std::sort(result.begin(), result.end());
        EXPECT_EQ(last, result);
    } else {
        EXPECT_TRUE(s.reported.empty());
    }
}

TEST(CliqueXrdSearch, FindsTheMaximumCliqueOfRandomGraphs) {
    LogThreshold quiet;
    struct Case {
        int n;
        double density;
    };
    // Sizes around the 64-vertex block edges, and up to four blocks.
    const Case cases[] = {{12, 0.5}, {30, 0.1},  {40, 0.5},  {50, 0.9},   {60, 0.95}, {64, 0.7},  {65, 0.6}, {70, 0.3},
                          {90, 0.8}, {100, 0.9}, {128, 0.5}, {129, 0.75}, {150, 0.2}, {180, 0.6}, {200, 0.4}};
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 3; ++seed) {
            const UG g = random_graph(c.n, c.density, seed * 7919u + static_cast<unsigned>(c.n));
            const int omega = reference_omega(g);
            for (clqo::init_order_t order : {clqo::NONE, clqo::MIN_WIDTH}) {
                SCOPED_TRACE("n " + std::to_string(c.n) + " p " + std::to_string(c.density) + " seed " +
                             std::to_string(seed) + " order " + std::to_string(order));
                const Solve s = solve(g, order);
                EXPECT_EQ(s.size, omega);
                expect_reports_rise_to_result(g, s);
            }
        }
    }
}

// The reference the searches answer to, against every vertex subset of small graphs: over the
// whole graph and inside a set of vertices.
TEST(ReferenceClique, AgreesWithEverySubset) {
    std::mt19937 rng(4111);
    for (int n : {1, 2, 7, 12, 16}) {
        for (double p : {0.0, 0.3, 0.7, 1.0}) {
            SCOPED_TRACE("n " + std::to_string(n) + " p " + std::to_string(p));
            const UG g = random_graph(n, p, rng);
            const std::uint32_t among = static_cast<std::uint32_t>(rng()) & ((1u << n) - 1);
            int omega = 0, omega_among = 0;
            for (std::uint32_t subset = 1; subset < (1u << n); ++subset) {
                bool clique = true;
                for (int u = 0; u < n && clique; ++u)
                    for (int v = u + 1; v < n && clique; ++v)
                        clique = !((subset >> u) & 1u) || !((subset >> v) & 1u) || g.is_edge(u, v);
                if (!clique) continue;
                const int size = bitword::count(subset);
                omega = std::max(omega, size);
                if ((subset & ~among) == 0) omega_among = std::max(omega_among, size);
            }
            ReferenceClique reference(g);
            EXPECT_EQ(reference.omega(), omega);
            EXPECT_EQ(reference.of(ReferenceClique::Set(among)), omega_among);
        }
    }
}

TEST(CliqueXrdSearch, SmallerVirtualRangeInstanceAgrees) {
    LogThreshold quiet;
    for (unsigned seed = 11; seed <= 13; ++seed) {
        SCOPED_TRACE(seed);
        const UG g = random_graph(130, 0.8, seed);
        const Solve s = solve<128>(g, clqo::MIN_WIDTH);
        EXPECT_EQ(s.size, reference_omega(g));
        expect_reports_rise_to_result(g, s);
    }
}

// The weighted-graph instance searches the Ugraph it holds; weights play no part.
TEST(CliqueXrdSearch, WeightedGraphInstanceSearchesItsUgraph) {
    LogThreshold quiet;
    using GW = Graph_W<UG, double>;
    for (unsigned seed = 21; seed <= 22; ++seed) {
        SCOPED_TRACE(seed);
        const UG plain = random_graph(100, 0.7, seed);
        GW g = vertex_weighted(plain);
        reset_run_record();
        CliqueXRD<GW, 128> clq(g, params(clqo::MIN_WIDTH));
        ASSERT_EQ(clq.set_up(), 0);
        start_search_timers();
        EXPECT_EQ(clq.run_non_unrolled(Callback()), 0);
        EXPECT_EQ(clq.incumbent_size, reference_omega(plain));
        ASSERT_FALSE(clq.res.solutions.empty());
        EXPECT_TRUE(qfunc::is_clique(plain, clq.decode.decode_list(clq.res.solutions[0])));
        clq.tear_down(true);
    }
}

// From a seed of size L, root vertex s-1 is searched among 0..s-2 and closes the clique of size
// s: the root vertex first, then the others in decreasing order. One report per size L+1..n.
TEST(CliqueXrdSearch, CompleteGraphReportsOneIncumbentPerRootVertex) {
    LogThreshold quiet;
    for (int n : {2, 10, 70}) {
        SCOPED_TRACE(n);
        const UG g = complete_graph(n);
        const Solve s = solve(g, clqo::NONE);
        EXPECT_EQ(s.size, n);
        ASSERT_EQ(s.setup, 0);
        ASSERT_EQ(static_cast<int>(s.reported.size()), n - s.seed_size);
        for (std::size_t i = 0; i < s.reported.size(); ++i) {
            const int size = s.seed_size + 1 + static_cast<int>(i);
            V expected;
            for (int v = size - 1; v >= 0; --v) expected.push_back(v);
            EXPECT_EQ(s.reported[i], expected);
        }
    }
}

// The callback's clique does not depend on the result record keeping a copy.
TEST(CliqueXrdSearch, ResultKeepingNoSolutionsStillReportsEachClique) {
    LogThreshold quiet;
    UG g = complete_graph(4);
    reset_run_record();
    CliqueXRD<UG, 320> clq(g, params(clqo::NONE));
    ASSERT_EQ(clq.set_up(), 0);
    clq.res.max_sol = 0;
    std::vector<V> reported;
    start_search_timers();
    EXPECT_EQ(clq.run_non_unrolled([&reported](const V& c) {
        reported.push_back(c);
        return true;
    }),
              0);
    EXPECT_TRUE(clq.res.solutions.empty());
    ASSERT_EQ(reported.size(), 3u);
    EXPECT_EQ(reported.back(), (V{3, 2, 1, 0}));
    clq.tear_down(false);
}

TEST(CliqueXrdSearch, EmptyCallbackSearchesTheSameTree) {
    LogThreshold quiet;
    const UG g = random_graph(100, 0.7, 2024);
    const Solve with = solve(g, clqo::MIN_WIDTH, true);
    const Solve without = solve(g, clqo::MIN_WIDTH, false);
    EXPECT_FALSE(with.reported.empty());
    EXPECT_EQ(with.size, without.size);
    EXPECT_EQ(with.steps, without.steps);
    EXPECT_EQ(with.clique, without.clique);
}

// Triangle, seed clique of one vertex: root vertex 1 closes {1, 0}, root vertex 2 closes {2, 1, 0}.
TEST(CliqueXrdSearch, WritesItsLinesAtSetUpAndAtEachIncumbent) {
    LogThreshold loud(2);
    UG g = complete_graph(3);
    reset_run_record();
    CliqueXRD<UG, 320> clq(g, params(clqo::NONE));

    testing::internal::CaptureStdout();
    ASSERT_EQ(clq.set_up(), 0);
    const std::vector<std::string> setup = plain_lines(testing::internal::GetCapturedStdout());
    ASSERT_GE(setup.size(), 2u);
    EXPECT_EQ(setup[setup.size() - 2], "NO_P AND B_SEPARATION_AT_ROOT- CliqueXRD<Graph_t, MAXNC>::set_up()");
    EXPECT_EQ(setup.back(), "ending setup specific...-CliqueXRD<Graph_t, MAXNC>::set_up()");
    ASSERT_EQ(clq.incumbent_size, 1);

    start_search_timers();
    testing::internal::CaptureStdout();
    EXPECT_EQ(clq.run_non_unrolled(Callback()), 0);
    const std::vector<std::string> run = plain_lines(testing::internal::GetCapturedStdout());
    ASSERT_EQ(run.size(), 3u);
    EXPECT_EQ(run[0], "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND");
    for (int w : {2, 3}) {
        const std::string& line = run[static_cast<std::size_t>(w - 1)];
        const std::string head = "time of last incumbent: ", tail = "\tw:" + std::to_string(w);
        ASSERT_GT(line.size(), head.size() + tail.size());
        EXPECT_EQ(line.substr(0, head.size()), head);
        EXPECT_EQ(line.substr(line.size() - tail.size()), tail);
        const std::string secs = line.substr(head.size(), line.size() - head.size() - tail.size());
        EXPECT_GE(std::stod(secs), 0.0) << secs;
    }
    EXPECT_EQ(all_info.w, 3);
    ASSERT_EQ(clq.res.solutions.size(), 1u);
    EXPECT_EQ(clq.res.solutions[0], (V{2, 1, 0}));
    // Row 0 of the colour labels records the incumbent at each root vertex that raised it.
    EXPECT_EQ(clq.color_labels[0][0], 1);
    EXPECT_EQ(clq.color_labels[0][1], 2);
    EXPECT_EQ(clq.color_labels[0][2], 3);
    clq.tear_down(true);
}

TEST(CliqueXrdSearch, TimeLimitStopsAtTheHundredthStepKeepingAValidClique) {
    LogThreshold loud(2);
    UG g = random_graph(200, 0.8, 77);
    const UG original(g);
    reset_run_record(0.0);
    CliqueXRD<UG, 320> clq(g, params(clqo::MIN_WIDTH));
    testing::internal::CaptureStdout();
    ASSERT_EQ(clq.set_up(), 0);
    start_search_timers();
    // The limit is exceeded only once some processor time has passed.
    const std::clock_t t0 = std::clock();
    while (std::clock() == t0) {
    }
    const int r = clq.run_non_unrolled(Callback());
    const std::vector<std::string> out = plain_lines(testing::internal::GetCapturedStdout());

    EXPECT_EQ(r, -1);
    EXPECT_TRUE(all_info.time_out);
    EXPECT_FALSE(clq.search_failed);
    EXPECT_EQ(clq.res.steps, 100u);
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(),
              "exiting on time out-CliqueXRD<Graph_t, MAXNC>::"
              "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(...)");
    ASSERT_FALSE(clq.res.solutions.empty());
    const V best = clq.decode.decode_list(clq.res.solutions[0]);
    EXPECT_EQ(static_cast<int>(best.size()), clq.incumbent_size);
    EXPECT_TRUE(qfunc::is_clique(original, best));
    EXPECT_TRUE(clq.tear_down(true));
}

// K5 from a seed of one vertex takes fewer than 100 steps: the limit is never looked at.
TEST(CliqueXrdSearch, ShortSearchNeverChecksTheTimeLimit) {
    LogThreshold quiet;
    UG g = complete_graph(5);
    reset_run_record(0.0);
    CliqueXRD<UG, 320> clq(g, params(clqo::NONE));
    ASSERT_EQ(clq.set_up(), 0);
    start_search_timers();
    const std::clock_t t0 = std::clock();
    while (std::clock() == t0) {
    }
    EXPECT_EQ(clq.run_non_unrolled(Callback()), 0);
    EXPECT_LT(clq.res.steps, 100u);
    EXPECT_FALSE(all_info.time_out);
    EXPECT_EQ(clq.incumbent_size, 5);
    clq.tear_down(true);
}

TEST(CliqueXrdSearch, NumbersWithoutASearchRunNothingAndFail) {
    LogThreshold loud(2);
    struct Case {
        int alg;
        const char* line;  // nullptr: nothing is written
    };
    const char* unknown = "CliqueXRD<Graph_t>::run-non_unrolled()-unknown clique algorithm";
    const Case cases[] = {{1009, nullptr}, {0, unknown}, {5, unknown}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alg);
        UG g = random_graph(40, 0.5, 5);
        reset_run_record();
        CliqueXRD<UG, 320> clq(g, params(clqo::NONE, c.alg));
        clq.search_failed = true;  // left over from an earlier solve: set-up clears it
        testing::internal::CaptureStdout();
        const int setup = clq.set_up();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(setup, 0);
        EXPECT_FALSE(clq.search_failed);
        int calls = 0;
        start_search_timers();
        testing::internal::CaptureStdout();
        EXPECT_EQ(clq.run_non_unrolled([&calls](const V&) { return ++calls > 0; }), 0);
        const std::vector<std::string> out = plain_lines(testing::internal::GetCapturedStdout());
        EXPECT_TRUE(clq.search_failed);
        EXPECT_EQ(clq.res.steps, 0u);
        EXPECT_EQ(calls, 0);
        if (c.line == nullptr) {
            EXPECT_TRUE(out.empty());
        } else {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0], c.line);
        }
        clq.tear_down(false);
    }
}

// Both inconsistencies are reached by driving the bound routine by hand: a search never meets
// them. Neither ends the process.
TEST(CliqueXrdSearch, BoundRoutineInconsistenciesAreReportedNotFatal) {
    LogThreshold loud(2);
    UG g = random_graph(20, 0.5, 3);
    g.add_edge(4, 9);
    reset_run_record();
    CliqueXRD<UG, 320> clq(g, params(clqo::NONE));
    testing::internal::CaptureStdout();
    ASSERT_EQ(clq.set_up(), 0);
    testing::internal::GetCapturedStdout();

    {
        SCOPED_TRACE("empty candidate set, nothing to beat");
        clq.bbs[1].erase_all();
        clq.incumbent_size = 1;  // kmin = 0 at depth 1
        testing::internal::CaptureStdout();
        clq.paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(1);
        const std::vector<std::string> out = plain_lines(testing::internal::GetCapturedStdout());
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0],
                  " bizarre empty candidate set- CliqueXRD<Graph_t, MAXNC>::"
                  "paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND()");
        EXPECT_EQ(out[1], " exiting...");
        EXPECT_TRUE(clq.search_failed);
        EXPECT_EQ(clq.nodelists[1].top, -1);
    }
    {
        // kmin = 1 with the edge 4-9: class {4} survives, so nothing stays coloured; 4 goes first
        // and 9, the only vertex left, is tested and branched.
        SCOPED_TRACE("no coloured vertex");
        clq.search_failed = false;
        clq.bbs[1].erase_all();
        clq.bbs[1].set_bit(4);
        clq.bbs[1].set_bit(9);
        clq.incumbent_size = 2;
        testing::internal::CaptureStdout();
        clq.paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(1);
        const std::vector<std::string> out = plain_lines(testing::internal::GetCapturedStdout());
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0],
                  "bizarre B set equalling Vhat..-paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_"
                  "WITH_LAST_ISET_PREFILTER_NO_ISBOUND(...)");
        EXPECT_FALSE(clq.search_failed);
        ASSERT_EQ(clq.nodelists[1].top, 1);
        EXPECT_EQ(clq.nodelists[1].items[0], 4);
        EXPECT_EQ(clq.nodelists[1].items[1], 9);
        EXPECT_TRUE(clq.bbs[1].is_empty());
    }
    clq.tear_down(false);
}

// A failure met inside a pass unwinds the whole search like a time-out, without its flag. The
// failure is planted: every class already holds the first virtual node of a pass, so the first
// enlargement finds it there.
TEST(CliqueXrdSearch, InconsistencyInAPassUnwindsTheSearch) {
    LogThreshold quiet;
    UG g = random_graph(120, 0.7, 9);
    reset_run_record();
    CliqueXRD<UG, 320> clq(g, params(clqo::MIN_WIDTH));
    ASSERT_EQ(clq.set_up(), 0);
    for (int k = 1; k < clq.iset_capacity; ++k) clq.isets[k].bb.set_bit(clq.next_virtual);
    start_search_timers();
    testing::internal::CaptureStdout();  // the diagnostics also dump a class
    EXPECT_EQ(clq.run_non_unrolled(Callback()), -1);
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(clq.search_failed);
    EXPECT_FALSE(all_info.time_out);
    clq.tear_down(false);
}

}  // namespace
