// The weighted clique solver adapter: option mapping and refusals (a status, never an exception),
// the printed lines, the statistics line with the best weight, the callback in the caller's
// numbering and the guards before the search.
#include "core/Solver.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "clique/clique_fo.h"
#include "clique/info.h"
#include "clique/qfunc.h"
#include "core/impl/Solver.hpp"
#include "graph/common.h"
#include "tests/support.h"
#include "tests/weighted_support.h"

namespace {

using vardok::WeightedCliqueSolver;
using GW = Graph_W<Ugraph<BBIntrin>, double>;

/// Two triangles joined by the edge 2-3: {0, 1, 2} weighs 1 + 2 + 3 = 6 and {3, 4, 5} weighs
/// 4 + 5 + 6 = 15, the heaviest clique; {2, 3} weighs 7.
GW fixture_graph() {
    // Vertex i weighs i + 1. The name set here opens the statistics line and the first field of
    // the statistics file, which the verbose test checks as "two triangles".
    GW g = vertex_weighted(graph_of(6, {{0, 1}, {0, 2}, {1, 2}, {2, 3}, {3, 4}, {3, 5}, {4, 5}}), {1, 2, 3, 4, 5, 6});
    g.set_name("two triangles");
    return g;
}

TEST(WeightedCliqueSolver, EveryAlgorithmOrderingAndTabuSettingFindsTheHeaviestClique) {
    const GW g = fixture_graph();
    // Four algorithms, four orderings and two tabu settings make 32 solves on one fixture. Every
    // one of them must reach the same heaviest clique.
    for (int algorithm = 1; algorithm <= 4; ++algorithm)
        for (int ordering = 0; ordering <= 3; ++ordering)
            for (int amts = 0; amts <= 1; ++amts) {
                SCOPED_TRACE(testing::Message()
                             << "algorithm " << algorithm << " ordering " << ordering << " amts " << amts);
                WeightedCliqueSolver<GW> solver;
                solver.clique_params.algorithm = algorithm;
                solver.clique_params.ordering = ordering;
                solver.clique_params.amts = amts;
                std::vector<int> last;
                // Returning true lets the search go on. Each call overwrites last, so after the
                // solve last holds only the most recent clique reported.
                solver.callback = [&](const std::vector<int>& c) {
                    last = c;
                    return true;
                };
                LogThreshold quiet;
                ASSERT_EQ(solver.solve(g), vardok::Success);
                // The solver returns the clique in no fixed order, so a sorted copy is compared.
                // The unsorted vector is compared with last, which shows the callback received
                // that exact vector in the caller's numbering.
                std::vector<int> clique = solver.clique;
                std::sort(clique.begin(), clique.end());
                EXPECT_EQ(clique, (std::vector<int>{3, 4, 5}));
                EXPECT_EQ(last, solver.clique);  // the final call carries the answer
                // The global statistics record keeps the best weight of the run: 4 + 5 + 6 = 15.
                EXPECT_EQ(all_info_CLQW.omega, 15);
            }
}

TEST(WeightedCliqueSolver, BadNumbersAreLoggedAndFailWithoutException) {
    const struct {
        int ordering, amts, algorithm;
        const char* line;
    } cases[] = {{4, 0, 1, "unknown ordering strategy"},
                 {9, 0, 9, "unknown ordering strategy"},
                 {0, 2, 1, "unknown AMTS strategy"},
                 {0, 0, 5, "unknown algorithm number"},
                 {0, 0, 0, "unknown algorithm number"}};
    const GW g = fixture_graph();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string log_path = temp_path("refused.log");
        // The file is removed first, so the check that it still does not exist shows a refused
        // solve writes no statistics line.
        std::remove(log_path.c_str());
        WeightedCliqueSolver<GW> solver;
        solver.clique_params.ordering = c.ordering;
        solver.clique_params.amts = c.amts;
        solver.clique_params.algorithm = c.algorithm;
        solver.clique_params.log_path = log_path;
        // A preset clique and a flag on the callback show that a refusal touches neither the
        // answer nor the caller.
        solver.clique = {7};
        bool called = false;
        solver.callback = [&](const std::vector<int>&) { return called = true; };
        LogCapture log(0);
        EXPECT_EQ(solver.solve(g), vardok::Failure);
        // Exactly one line is logged: the refusal, with nothing else printed before the search is
        // abandoned.
        EXPECT_EQ(log.lines(), std::vector<std::string>{c.line});
        EXPECT_EQ(solver.clique, std::vector<int>{7});
        EXPECT_FALSE(called);
        EXPECT_FALSE(std::filesystem::exists(log_path));
    }
}

TEST(WeightedCliqueSolver, VerboseReportAndStatisticsLineCarryTheBestWeight) {
    const std::string path = temp_path("stats.log");
    std::remove(path.c_str());
    WeightedCliqueSolver<GW> solver;
    solver.clique_params.verbose = true;
    solver.clique_params.log_path = path;
    const GW g = fixture_graph();
    LogCapture log;
    ASSERT_EQ(solver.solve(g), vardok::Success);
    // Solving twice into the same path after removing it leaves two lines, so each solve appends
    // to the statistics file rather than rewriting it.
    ASSERT_EQ(solver.solve(g), vardok::Success);
    EXPECT_TRUE(log.has("starting the weighted clique solver...runCLQ::cliqueVW()"));
    // One report line per solve: name, 6 vertices, 7 edges, best weight 15, then a timing field.
    EXPECT_EQ(log.count_prefix("two triangles\tn:6\tm:7\tomega:15\tts:"), 2);
    EXPECT_EQ(log.count_prefix("SETUP FINISHED"), 0);
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    const std::vector<std::string> f = fields(lines[0]);
    ASSERT_GE(f.size(), 22u);
    EXPECT_EQ(f[0], "two triangles");
    // Field 5 holds 2 here because the algorithm is left at the solver's default.
    EXPECT_EQ(f[5], "2");    // ALG as the user gave it
    EXPECT_EQ(f[14], "15");  // omega
    EXPECT_EQ(f[15], "3");   // vertices of the clique
}

TEST(WeightedCliqueSolver, CallerGraphKeepsItsNumbering) {
    const GW g = fixture_graph();
    // The solver may renumber internally, so a copy taken before the solve is compared weight by
    // weight and edge by edge over all 36 vertex pairs.
    const GW before(g);
    WeightedCliqueSolver<GW> solver;
    LogThreshold quiet;
    ASSERT_EQ(solver.solve(g), vardok::Success);
    EXPECT_EQ(g.w, before.w);
    for (int i = 0; i < 6; ++i)
        for (int j = 0; j < 6; ++j) EXPECT_EQ(g.g.is_edge(i, j), before.g.is_edge(i, j));
}

TEST(WeightedCliqueSolver, GuardsBeforeTheSearch) {
    // The destructor sets the memory override back to 0 when the test leaves, even after a failed
    // assertion.
    struct Restore {
        ~Restore() { com::set_available_memory_for_testing(0); }
    } restore;
    const GW g = fixture_graph();
    {
        WeightedCliqueSolver<GW> solver;
        // A NaN time limit is rejected by throwing, while infinity is accepted and the solve ends
        // normally.
        solver.clique_params.time_limit = std::nanf("");
        EXPECT_THROW(solver.solve(g), std::invalid_argument);
        solver.clique_params.time_limit = std::numeric_limits<float>::infinity();
        LogThreshold quiet;
        EXPECT_EQ(solver.solve(g), vardok::Success);
    }
    {
        GW empty;
        empty.init(0, 1.0);
        WeightedCliqueSolver<GW> solver;
        LogCapture log(0);
        EXPECT_EQ(solver.solve(empty), vardok::Failure);
        EXPECT_TRUE(log.has("graph with no vertices, nothing to search-WeightedCliqueSolver::solve()"));
    }
    {
        // Half of even the leaner estimate leaves too little for the default algorithm. The solve
        // must throw with a message about the 6 candidates and leave the clique empty.
        com::set_available_memory_for_testing(vardok::solver_detail::weightedSearchMemoryBytes(g, clqo::NONE, true) /
                                              2);
        WeightedCliqueSolver<GW> solver;
        LogThreshold quiet;
        try {
            solver.solve(g);
            ADD_FAILURE() << "searched beyond the memory available";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Not enough memory to search the weighted correspondence graph of 6 "
                                                  "candidates: the search needs ",
                                                  0),
                      0u);
        }
        EXPECT_TRUE(solver.clique.empty());
    }
}

// The guard counts the search the algorithm runs (CliqueWeighted for 1 and 2, the leaner
// CliqueWeighted_MO for 3 and 4), and the RLF ordering's storage only where the set-up runs it:
// asked for by ordering 2, on a graph of density 0.7 or more.
TEST(WeightedCliqueSolver, TheGuardCountsTheSearchAndOrderingThatRun) {
    struct Restore {
        ~Restore() { com::set_available_memory_for_testing(0); }
    } restore;
    // Density 0.8 is at least 0.7, so ordering 2 runs RLF on dense. Density 0.3 keeps sparse below
    // that line, so RLF never runs there.
    const GW dense = weighted_support::weighted_random(120, 0.8, 3);
    const GW sparse = weighted_support::weighted_random(120, 0.3, 4);
    using vardok::solver_detail::weightedSearchMemoryBytes;
    const double single = weightedSearchMemoryBytes(dense, clqo::NONE, false);
    const double multi = weightedSearchMemoryBytes(dense, clqo::NONE, true);
    const double rlf = CliqueFO<Ugraph<BBIntrin>>::rlf_bytes(dense.g);
    // The case table depends on the leaner search needing less than the other one.
    ASSERT_LT(multi, single);
    const struct {
        const char* name;
        const GW& g;
        int ordering;
        double available;
        std::vector<int> searched;  // the algorithms that search; the others are refused
    } cases[] = {
        {"dense", dense, 0, (multi + single) / 2, {3, 4}},
        {"dense", dense, 0, single, {1, 2, 3, 4}},
        {"dense", dense, 2, single, {}},
        {"dense", dense, 2, multi + rlf, {3, 4}},
        {"dense", dense, 2, single + rlf, {1, 2, 3, 4}},
        {"sparse", sparse, 2, single, {1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        for (int algorithm = 1; algorithm <= 4; ++algorithm) {
            SCOPED_TRACE(testing::Message() << c.name << " ordering " << c.ordering << " available " << c.available
                                            << " algorithm " << algorithm);
            com::set_available_memory_for_testing(c.available);
            WeightedCliqueSolver<GW> solver;
            solver.clique_params.algorithm = algorithm;
            solver.clique_params.ordering = c.ordering;
            LogThreshold quiet;
            // Algorithms listed in searched must solve. Every other one must throw before
            // searching.
            if (std::find(c.searched.begin(), c.searched.end(), algorithm) != c.searched.end()) {
                EXPECT_EQ(solver.solve(c.g), vardok::Success);
                continue;
            }
            try {
                solver.solve(c.g);
                ADD_FAILURE() << "searched beyond the memory available";
            } catch (const std::runtime_error& e) {
                EXPECT_EQ(std::string(e.what()).rfind("Not enough memory to search the weighted correspondence "
                                                      "graph of 120 candidates: the search needs ",
                                                      0),
                          0u)
                    << e.what();
            }
        }
    }
}

TEST(WeightedCliqueSolver, TimeLimitGivesStatusOneWithTheBestCliqueSoFar) {
    // A 220-vertex graph of density 0.9 with a zero time limit makes a timeout likely for each
    // algorithm.
    const GW g = weighted_support::weighted_random(220, 0.9, 7);
    for (int algorithm = 1; algorithm <= 4; ++algorithm) {
        SCOPED_TRACE(algorithm);
        WeightedCliqueSolver<GW> solver;
        solver.clique_params.algorithm = algorithm;
        solver.clique_params.time_limit = 0.0f;
        LogThreshold quiet;
        const vardok::ReturnType status = solver.solve(g);
        if (status == vardok::Success) continue;  // solved within its first 100 steps
        // On a timeout the clique kept must still be a clique of g, so the partial answer is
        // usable.
        EXPECT_EQ(status, vardok::TimeOut);
        EXPECT_TRUE(qfunc::is_clique(g, solver.clique));
    }
}

}  // namespace
