// The unweighted clique solver adapter: option mapping and refusals, the printed lines, the
// statistics log, the callback in the caller's numbering, the time limit and the failures that
// must come back as a status instead of ending the process.
#include "core/Solver.h"

#include <gtest/gtest.h>

#include <cmath>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "clique/info.h"
#include "clique/qfunc.h"
#include "core/impl/Solver.hpp"
#include "graph/common.h"
#include "graph/logger.h"
#include "tests/support.h"

namespace {

using vardok::CliqueParameters;
using vardok::DefaultCliqueSolver;
using UG = Ugraph<BBIntrin>;
using V = std::vector<int>;

/// 12 vertices: the 5-clique {3, 6, 8, 10, 11} among uneven degrees, so that both degree
/// orderings move it; a 4-clique {0, 1, 2, 4} and a tail keep the search busy. omega = 5.
UG fixture_graph() {
    // Each group is joined pairwise: the 5-clique gives 10 edges and the 4-clique gives 6. With
    // the 7 tail edges that makes the 23 edges checked later as M.
    Edges edges;
    const V five = {3, 6, 8, 10, 11};
    for (std::size_t i = 0; i < five.size(); ++i)
        for (std::size_t j = i + 1; j < five.size(); ++j) edges.push_back({five[i], five[j]});
    const V four = {0, 1, 2, 4};
    for (std::size_t i = 0; i < four.size(); ++i)
        for (std::size_t j = i + 1; j < four.size(); ++j) edges.push_back({four[i], four[j]});
    // The tail links the two groups ({2, 6} and {0, 11}) and chains through 5, 7 and 9. The
    // assertion that omega is 5 confirms that none of these edges builds a larger clique.
    for (auto e : Edges{{4, 5}, {5, 7}, {7, 9}, {9, 3}, {2, 6}, {0, 11}, {1, 5}}) edges.push_back(e);
    return graph_of(12, edges);
}

// Each case changes one input from the base (ordering 0, AMTS 0, algorithm 2). Orderings 0 to 4
// become NONE, MIN_WIDTH, RLF, AUTO and MAX_DEG. AMTS 1 turns into no_amts 0. Algorithms 1, 2 and
// 3 become variants 1000, 1007 and 1008.
TEST(PrepareCliqueParameters, MapsTheUserNumbersAndFixesTheRest) {
    struct Case {
        int ordering, amts, algorithm;
        clqo::init_order_t order;
        int no_amts, alg;
    };
    const Case cases[] = {
        {0, 0, 2, clqo::NONE, 1, 1007}, {1, 0, 2, clqo::MIN_WIDTH, 1, 1007}, {2, 0, 2, clqo::RLF, 1, 1007},
        {3, 0, 2, clqo::AUTO, 1, 1007}, {4, 0, 2, clqo::MAX_DEG, 1, 1007},   {0, 1, 2, clqo::NONE, 0, 1007},
        {0, 0, 1, clqo::NONE, 1, 1000}, {0, 0, 3, clqo::NONE, 1, 1008},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ordering " << c.ordering << " amts " << c.amts << " algorithm "
                                        << c.algorithm);
        infoCLQ info;
        // 2.5 and 0.25 are exact binary fractions, so the later EXPECT_EQ can compare the copied
        // limits exactly.
        info.TIME_LIMIT = 2.5;
        info.TIME_LIMIT_HEUR = 0.25;
        info.SORTING = c.ordering;
        info.AMTS = c.amts;
        info.ALG = c.algorithm;
        const CLQParam p = vardok::prepareCliqueParameters(info);
        EXPECT_EQ(p.init_order, c.order);
        EXPECT_EQ(p.no_amts, c.no_amts);
        EXPECT_EQ(p.alg, c.alg);
        // These fields do not depend on the three user numbers, so every case expects the same
        // fixed values.
        EXPECT_EQ(p.initial_lb, 1);
        EXPECT_EQ(p.max_ub, 536870911);
        EXPECT_EQ(p.k_target, 536870911);
        EXPECT_EQ(p.applied_order, clqo::NONE);
        EXPECT_FALSE(p.unrolled);
        EXPECT_EQ(p.time_limit, 2.5);
        EXPECT_EQ(p.time_limit_heur, 0.25);
        EXPECT_TRUE(p.spare_name.empty());
        EXPECT_EQ(p.spare_int_a, 1);
        EXPECT_EQ(p.spare_int_c, 1);
        EXPECT_EQ(p.spare_int_d, 7);
    }
}

// Bad numbers are refused before anything runs: no search, no log file line, no callback, and
// the previous clique stays. Only the first bad number (ordering, then AMTS, then algorithm) is named.
TEST(DefaultCliqueSolver, RefusesBadOptionNumbersFirstBadOneOnly) {
    struct Case {
        int ordering, amts, algorithm;
        const char* line;
        const char* what;
    };
    // The last case has both the ordering and the algorithm out of range. Only the ordering line
    // and message are expected, which is why at most one "unknown " line is allowed below.
    const Case cases[] = {
        {5, 0, 2, "unknown ordering strategy, please select 1-RLF, 2-DEG or 3-RLF_COND...exiting",
         "Invalid ordering strategy"},
        {-1, 0, 2, "unknown ordering strategy, please select 1-RLF, 2-DEG or 3-RLF_COND...exiting",
         "Invalid ordering strategy"},
        {0, 2, 2, "unknown AMTS strategy, please select 1-ON or 0-OFF...exiting", "Invalid AMTS strategy"},
        {0, 0, 4, "unknown algorithm number, exiting....", "Invalid algorithm number"},
        {0, 0, 0, "unknown algorithm number, exiting....", "Invalid algorithm number"},
        {9, 0, 9, "unknown ordering strategy, please select 1-RLF, 2-DEG or 3-RLF_COND...exiting",
         "Invalid ordering strategy"},
    };
    const UG g = fixture_graph();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ordering " << c.ordering << " amts " << c.amts << " algorithm "
                                        << c.algorithm);
        // The file is removed first, so the existence check at the end shows that the refused
        // solve did not create it.
        const std::string log_path = temp_path("refused.log");
        std::remove(log_path.c_str());
        DefaultCliqueSolver<UG> solver;
        // {7, 7} is not a real clique, so it can only still be there if the refusal left the
        // stored clique untouched.
        solver.clique = {7, 7};
        solver.clique_params.ordering = c.ordering;
        solver.clique_params.amts = c.amts;
        solver.clique_params.algorithm = c.algorithm;
        solver.clique_params.log_path = log_path;
        int calls = 0;
        // The callback only counts calls and always returns true, so a count of 0 proves it was
        // never reached.
        solver.callback = [&calls](const V&) { return ++calls > 0; };

        LogCapture log;
        // Reaching the line after solve means no exception was thrown, which fails the case.
        try {
            solver.solve(g);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.what);
        }
        EXPECT_TRUE(log.has(c.line));
        EXPECT_EQ(log.count_prefix("unknown "), 1);
        EXPECT_EQ(log.count_prefix("SETUP FINISHED"), 0);
        EXPECT_EQ(solver.clique, (V{7, 7}));
        EXPECT_EQ(calls, 0);
        EXPECT_FALSE(std::filesystem::exists(log_path));
    }
}

TEST(DefaultCliqueSolver, DefaultsRunVariant1007AndFindAMaximumClique) {
    const UG g = fixture_graph();
    // The clique number is fixed by a separate reference before the solver's answer is judged
    // against it.
    ASSERT_EQ(reference_omega(g), 5);
    DefaultCliqueSolver<UG> solver;

    // The set-up and search lines go to standard output here, so gtest's capture collects them for
    // the searches below.
    testing::internal::CaptureStdout();
    const vardok::ReturnType status = solver.solve(g);
    const std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(status, vardok::Success);
    EXPECT_EQ(solver.clique.size(), 5u);
    EXPECT_TRUE(qfunc::is_clique(g, solver.clique));
    for (const char* line :
         {"ending setup specific...-CliqueXRD<Graph_t, MAXNC>::set_up()", "SETUP FINISHED", "RUNNING CLQ",
          "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND",
          "time of last incumbent: "})
        EXPECT_NE(out.find(line), std::string::npos) << line;
    // Without verbose there is neither the parameter block nor the closing report.
    EXPECT_EQ(out.find("starting the clique solver"), std::string::npos);
    EXPECT_EQ(out.find("****************************"), std::string::npos);
    // solve fills the global all_info. ALG keeps the user's number 2, not the variant 1007, and M
    // is 10 + 6 + 7.
    EXPECT_EQ(all_info.N, 12);
    EXPECT_EQ(all_info.M, 23);
    EXPECT_EQ(all_info.ALG, 2);
    EXPECT_EQ(all_info.w, 5);
}

TEST(DefaultCliqueSolver, VerboseReportsParametersAndTheClique) {
    UG g = fixture_graph();
    // The name starts the summary line checked below, so it must be set before solving.
    g.set_name("fixture");
    DefaultCliqueSolver<UG> solver;
    solver.clique_params.verbose = true;
    LogCapture log;
    ASSERT_EQ(solver.solve(g), vardok::Success);

    const std::vector<std::string> lines = log.lines();
    EXPECT_TRUE(log.has("starting the clique solver...runCLQ::clique()"));
    EXPECT_TRUE(log.has("ALG:2"));
    EXPECT_TRUE(log.has("SORTING:0"));
    EXPECT_TRUE(log.has("AMTS:0"));
    // The line ends in "ts:" followed by a timing value that varies, so only the prefix is
    // matched, and exactly once.
    EXPECT_EQ(log.count_prefix("fixture\tn:12\tm:23\tomega:5\tts:"), 1);
    // The expected line is each vertex followed by a space, then one more space and the size in
    // brackets. For example, {3, 6, 8} would print "3 6 8  [3]".
    std::ostringstream clique_line;
    for (int v : solver.clique) clique_line << v << " ";
    clique_line << " [5]";
    EXPECT_TRUE(log.has(clique_line.str()));
    EXPECT_FALSE(log.has("TIME OUT"));
    // No time-out is expected, since the fixture is solved well inside the default limit.
    EXPECT_EQ(log.count_prefix("****************************"), 4);  // two around the parameters, two around the report
}

TEST(DefaultCliqueSolver, AppendsOneStatisticsLinePerSolve) {
    const std::string path = temp_path("stats.log");
    // The file is removed first, so each solve must append to it rather than find older lines.
    std::remove(path.c_str());
    const UG g = fixture_graph();
    DefaultCliqueSolver<UG> solver;
    solver.clique_params.log_path = path;

    ASSERT_EQ(solver.solve(g), vardok::Success);
    ASSERT_EQ(solver.solve(g), vardok::Success);

    const std::vector<std::string> lines = file_lines(path);
    ASSERT_EQ(lines.size(), 2u);
    for (const std::string& line : lines) {
        const std::vector<std::string> f = fields(line);
        // More than 18 fields are needed before f[18] can be read, and ASSERT stops the loop if
        // the line is too short.
        ASSERT_GT(f.size(), 18u);
        EXPECT_EQ(f[1], "12");  // N
        EXPECT_EQ(f[2], "23");  // M
        EXPECT_EQ(f[12], "5");  // w
        EXPECT_EQ(f[18], "0");  // time-out flag
    }
    std::remove(path.c_str());
}

TEST(DefaultCliqueSolver, UnopenableLogPathIsReportedAndTheSolveGoesOn) {
    // The folder under the temporary path is not created here, so opening a file inside it fails.
    const std::string path = temp_path("no_such_folder") + "/stats.log";
    DefaultCliqueSolver<UG> solver;
    solver.clique_params.log_path = path;
    LogCapture log;
    // A failed open of the statistics file only logs a line; the solve still returns Success with
    // the 5-clique.
    EXPECT_EQ(solver.solve(fixture_graph()), vardok::Success);
    EXPECT_TRUE(log.has("cannot open log file- runCLQ::clique(...)"));
    EXPECT_EQ(solver.clique.size(), 5u);
}

// Only a regular file (or a new one) gets the line: a FIFO would block the open until a reader
// came, and a device or a folder is no statistics file.
TEST(DefaultCliqueSolver, StatisticsGoOnlyToRegularFiles) {
    const std::string fifo = temp_path("stats.fifo");
    std::remove(fifo.c_str());
    // The FIFO is created with owner-only permissions. The ASSERT stops the test if it could not
    // be made, since the loop depends on it.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // The three paths are a FIFO, a character device and a directory, and none of them is a
    // regular file.
    for (const std::string& path : {fifo, std::string("/dev/null"), std::filesystem::temp_directory_path().string()}) {
        SCOPED_TRACE(path);
        DefaultCliqueSolver<UG> solver;
        solver.clique_params.log_path = path;
        LogCapture log;
        EXPECT_EQ(solver.solve(fixture_graph()), vardok::Success);
        EXPECT_TRUE(log.has("cannot open log file- runCLQ::clique(...)"));
        EXPECT_EQ(solver.clique.size(), 5u);
    }
    // The FIFO is removed so that a rerun can create it again.
    std::remove(fifo.c_str());
}

TEST(DefaultCliqueSolver, NanTimeLimitsAreRefusedAndInfinityMeansNoLimit) {
    for (const bool heuristic : {false, true}) {
        DefaultCliqueSolver<UG> solver;
        (heuristic ? solver.clique_params.time_limit_heur : solver.clique_params.time_limit) = NAN;
        try {
            solver.solve(fixture_graph());
            ADD_FAILURE() << "a NaN limit was accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), heuristic
                                       ? "time_limit_heur must be a number of seconds (inf for no limit), got nan."
                                       : "time_limit must be a number of seconds (inf for no limit), got nan.");
        }
        // The refusal comes before any search, so the default-constructed clique stays empty.
        EXPECT_TRUE(solver.clique.empty());
    }
    DefaultCliqueSolver<UG> solver;
    // An infinite limit is accepted and runs the search to the end.
    solver.clique_params.time_limit = INFINITY;
    EXPECT_EQ(solver.solve(fixture_graph()), vardok::Success);
    EXPECT_EQ(solver.clique.size(), 5u);
}

// The search's storage is checked against the memory available before anything is allocated;
// the reordered copies count only when an ordering is asked for, the RLF ordering's storage only
// for the orderings that may run it.
TEST(DefaultCliqueSolver, SearchNeedingMoreMemoryThanAvailableIsRefusedBeforeSetUp) {
    // The destructor resets the memory override to 0 on any exit from the test, including a return
    // from a failed ASSERT, so later tests do not run under a lowered figure.
    struct Restore {
        ~Restore() { com::set_available_memory_for_testing(0); }
    } restore;
    const UG g = fixture_graph();
    // The figure grows from in-place to reordered to RLF. AUTO is charged as much as RLF and
    // MAX_DEG as much as MIN_WIDTH, matching which orderings may run RLF.
    const double in_place = vardok::solver_detail::searchMemoryBytes(g, clqo::NONE);
    const double reordered = vardok::solver_detail::searchMemoryBytes(g, clqo::MIN_WIDTH);
    const double rlf = vardok::solver_detail::searchMemoryBytes(g, clqo::RLF);
    ASSERT_GT(reordered, in_place);
    ASSERT_GT(rlf, reordered);
    EXPECT_EQ(vardok::solver_detail::searchMemoryBytes(g, clqo::AUTO), rlf);
    EXPECT_EQ(vardok::solver_detail::searchMemoryBytes(g, clqo::MAX_DEG), reordered);
    // Each available amount lies halfway between two figures. For example, at (in_place +
    // reordered) / 2 ordering 0 fits but ordering 1 does not, and at (reordered + rlf) / 2
    // ordering 1 fits but 2 (RLF) and 3 (AUTO) do not.
    const struct {
        double available;
        int ordering;
        bool searched;
    } cases[] = {{(in_place + reordered) / 2, 0, true},
                 {(in_place + reordered) / 2, 1, false},
                 {(reordered + rlf) / 2, 1, true},
                 {(reordered + rlf) / 2, 2, false},
                 {(reordered + rlf) / 2, 3, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "ordering " << c.ordering << " available " << c.available);
        com::set_available_memory_for_testing(c.available);
        DefaultCliqueSolver<UG> solver;
        solver.clique_params.ordering = c.ordering;
        LogCapture log;
        if (c.searched) {
            EXPECT_EQ(solver.solve(g), vardok::Success);
            // A search that fits only needs to succeed, so the refusal checks are skipped.
            continue;
        }
        try {
            solver.solve(g);
            ADD_FAILURE() << "searched beyond the memory available";
        } catch (const std::runtime_error& e) {
            const std::string text = e.what();
            // rfind with position 0 only matches at the start, so this checks that the message
            // begins with the prefix. The prefix's count is the graph's 12 vertices.
            EXPECT_EQ(text.rfind("Not enough memory to search the correspondence graph of " +
                                     std::to_string(g.number_of_vertices()) + " candidates: the search needs ",
                                 0),
                      0u)
                << text;
        }
        // No set-up line confirms that the refusal happened before the search was built.
        EXPECT_FALSE(log.has("SETUP FINISHED"));
        EXPECT_TRUE(solver.clique.empty());
    }
}

// The search's own figure holds what its set-up keeps allocated: on a complete graph the greedy
// colouring needs every vertex, so the depth bound is met and the figure is about what is there.
TEST(DefaultCliqueSolver, SetUpBytesCoverWhatTheSearchReserves) {
    LogThreshold quiet;
    struct Case {
        UG g;
        bool tight;
    };
    // Only the complete graph must come within 90% of the figure. The other two are checked only
    // against the upper bound.
    const Case cases[] = {{random_graph(150, 1.0, 1), true},
                          {random_graph(300, 0.5, 2), false},
                          {fixture_graph(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.g.number_of_vertices());
        UG g(c.g);
        CLQParam p;
        // The search is built directly with variant 1007, no ordering and AMTS off, bypassing the
        // adapter's option mapping.
        p.alg = 1007;
        p.init_order = clqo::NONE;
        p.no_amts = 1;
        // The global counters are cleared so that this search does not start from another test's
        // figures.
        all_info.reset_preproc_info();
        all_info.reset_search_info();
        // The figure is taken before construction, and the heap is measured around the constructor
        // and set_up only.
        const double figure = CliqueXRD<UG, 320>::set_up_bytes(g, clqo::NONE);
        const double before = heap_bytes_in_use();
        CliqueXRD<UG, 320> search(g, p);
        ASSERT_EQ(search.set_up(), 0);
        const double held = heap_bytes_in_use() - before;
        EXPECT_LE(held, 1.01 * figure + 4096);  // allocator headers and the result record
        if (c.tight) {
            EXPECT_GE(held, 0.9 * figure);
        }
        // The search is torn down so its storage does not carry into the next case's heap measure.
        search.tear_down(false);
    }
}

// A search that ended unproven hands its best clique to the solver and its callback, as a
// time-out does, and stays a failure; one without a clique hands over nothing.
TEST(DefaultCliqueSolver, UnprovenSearchKeepsItsCliqueReadable) {
    DefaultCliqueSolver<UG> solver;
    std::vector<V> seen;
    solver.callback = [&seen](const V& clique) {
        seen.push_back(clique);
        return true;
    };
    search_run_t empty;
    // A default search_run_t has no clique, so fail reports Failure without calling back or
    // storing anything.
    EXPECT_EQ(vardok::solver_detail::fail(empty, solver), vardok::Failure);
    EXPECT_TRUE(seen.empty());
    EXPECT_TRUE(solver.clique.empty());
    search_run_t unproven;
    unproven.clique = {4, 1, 7};
    EXPECT_EQ(vardok::solver_detail::fail(unproven, solver), vardok::Failure);
    // The clique is handed over in its given order, {4, 1, 7}, with no sorting.
    EXPECT_EQ(seen, std::vector<V>{V({4, 1, 7})});
    EXPECT_EQ(solver.clique, V({4, 1, 7}));
}

// The orderings renumber the searched graph; every clique handed out must still be in the
// numbering of the graph given to solve, and that graph keeps its numbering.
TEST(DefaultCliqueSolver, CallbackGetsEveryIncumbentAndTheFinalCliqueInTheCallersNumbering) {
    const UG g = fixture_graph();
    for (int ordering : {0, 1, 2, 3, 4}) {
        SCOPED_TRACE(testing::Message() << "ordering " << ordering);
        // The copy is what solve gets, and the loop at the end compares its edges with the
        // untouched g to show the numbering was not changed.
        UG searched = g;
        DefaultCliqueSolver<UG> solver;
        solver.clique_params.ordering = ordering;
        std::vector<V> calls;
        solver.callback = [&calls](const V& clique) {
            calls.push_back(clique);
            return true;
        };
        ASSERT_EQ(solver.solve(searched), vardok::Success);

        ASSERT_GE(calls.size(), 2u);  // at least one incumbent, then the final clique
        for (std::size_t i = 0; i < calls.size(); ++i) {
            EXPECT_TRUE(qfunc::is_clique(g, calls[i])) << "call " << i;
            // Sizes must strictly grow from one incumbent to the next. The last call is left out,
            // because the final clique may be the same size as the last incumbent.
            if (i > 0 && i + 1 < calls.size()) {
                EXPECT_GT(calls[i].size(), calls[i - 1].size());
            }
        }
        EXPECT_EQ(calls.back(), solver.clique);
        EXPECT_EQ(solver.clique.size(), 5u);
        V sorted = solver.clique;
        // The order of vertices in the clique may differ between orderings, so it is sorted before
        // being compared with the fixture's only 5-clique.
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (V{3, 6, 8, 10, 11}));
        for (int u = 0; u < g.number_of_vertices(); ++u)
            for (int v = 0; v < g.number_of_vertices(); ++v)
                EXPECT_EQ(searched.is_edge(u, v), g.is_edge(u, v)) << u << "-" << v;
    }
}

// The solver's algorithms 1 and 3 (variants 1000 and 1008) search exactly; being no default
// variant, they report only the final clique.
TEST(DefaultCliqueSolver, AlgorithmsOneAndThreeFindTheMaximumClique) {
    for (unsigned seed : {1u, 2u, 3u}) {
        const UG g = random_graph(130, 0.6, seed);
        // The default solver gives the reference size. Only sizes are compared, since the exact
        // variants may return a different clique of the same size.
        DefaultCliqueSolver<UG> reference;
        ASSERT_EQ(reference.solve(g), vardok::Success);
        for (int algorithm : {1, 3})
            for (int ordering : {0, 1}) {
                SCOPED_TRACE(testing::Message()
                             << "seed " << seed << " algorithm " << algorithm << " ordering " << ordering);
                DefaultCliqueSolver<UG> solver;
                solver.clique_params.algorithm = algorithm;
                solver.clique_params.ordering = ordering;
                std::vector<V> calls;
                solver.callback = [&calls](const V& c) {
                    calls.push_back(c);
                    return true;
                };
                EXPECT_EQ(solver.solve(g), vardok::Success);
                EXPECT_EQ(solver.clique.size(), reference.clique.size());
                EXPECT_TRUE(qfunc::is_clique(g, solver.clique));
                // Exactly one call is expected, and it is the final clique.
                ASSERT_EQ(calls.size(), 1u);
                EXPECT_EQ(calls[0], solver.clique);
            }
    }
}

// Algorithms 1 and 3 read an n x n table: refused with a line and a failed status when it would
// not fit in the memory there is, while the default, which needs none, searches.
TEST(DefaultCliqueSolver, LastVertexTableBeyondMemoryIsAFailedStatus) {
    struct Restore {
        ~Restore() { com::set_available_memory_for_testing(0); }
    } restore;
    const UG g = random_graph(300, 0.5, 8);
    // This is the size of the table for 300 vertices, on which the limit below is based.
    const double table = CliqueXRD<UG, 320>::sUB::bytes_for(300);
    // This confirms that the default search alone fits under the limit, so only the table can
    // cause the refusal.
    ASSERT_LT(vardok::solver_detail::searchMemoryBytes(g, clqo::NONE), table - 1);
    com::set_available_memory_for_testing(table - 1);
    for (int algorithm : {1, 3}) {
        SCOPED_TRACE(algorithm);
        DefaultCliqueSolver<UG> solver;
        solver.clique_params.algorithm = algorithm;
        // {-1} is a marker that a refused search must leave in place.
        solver.clique = {-1};
        LogCapture log;
        EXPECT_EQ(solver.solve(g), vardok::Failure);
        EXPECT_EQ(solver.clique, V{-1});
        const std::string alg = algorithm == 1 ? "1000" : "1008";
        // The line names the variant, 1000 for algorithm 1 and 1008 for algorithm 3, and must
        // appear once.
        EXPECT_EQ(log.count_prefix("not enough memory for the last-vertex table of algorithm " + alg +
                                   ": 300 x 300 ints need "),
                  1);
    }
    // Under the same lowered limit the default variant, which reads no table, still succeeds.
    DefaultCliqueSolver<UG> solver;
    EXPECT_EQ(solver.solve(g), vardok::Success);
}

// Every algorithm the solver accepts answers exactly under every ordering, with and without the
// tabu search.
TEST(DefaultCliqueSolver, EveryOptionCombinationAnswersExactly) {
    for (unsigned seed : {11u, 12u, 13u}) {
        // Graphs of 51, 52 and 53 vertices keep the 90 combinations per test quick enough for an
        // exact reference.
        const UG g = random_graph(40 + static_cast<int>(seed), 0.5, seed);
        const int omega = reference_omega(g);
        for (int algorithm : {1, 2, 3})
            for (int ordering : {0, 1, 2, 3, 4})
                for (int amts : {0, 1}) {
                    SCOPED_TRACE(testing::Message() << "seed " << seed << " algorithm " << algorithm << " ordering "
                                                    << ordering << " amts " << amts);
                    DefaultCliqueSolver<UG> solver;
                    solver.clique_params.algorithm = algorithm;
                    solver.clique_params.ordering = ordering;
                    solver.clique_params.amts = amts;
                    // A short heuristic limit keeps each of the many runs brief, and the answer
                    // must still be exact.
                    solver.clique_params.time_limit_heur = 0.02f;
                    solver.clique = {-1};
                    int calls = 0;
                    solver.callback = [&calls](const V&) { return ++calls > 0; };
                    UG searched = g;
                    const vardok::ReturnType status = solver.solve(searched);
                    ASSERT_EQ(status, vardok::Success);
                    EXPECT_EQ(static_cast<int>(solver.clique.size()), omega);
                    EXPECT_TRUE(qfunc::is_clique(g, solver.clique));
                    EXPECT_GE(calls, 1);
                }
    }
}

TEST(DefaultCliqueSolver, GraphWithoutVerticesFailsWithoutEndingTheProcess) {
    DefaultCliqueSolver<UG> solver;
    int calls = 0;
    solver.callback = [&calls](const V&) { return ++calls > 0; };
    LogCapture log;
    // An empty graph comes back as a Failure status, with no set-up, no callback and no clique.
    EXPECT_EQ(solver.solve(UG()), vardok::Failure);
    EXPECT_TRUE(solver.clique.empty());
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.count_prefix("SETUP FINISHED"), 0);
}

TEST(DefaultCliqueSolver, TimeLimitGivesStatusOneWithTheBestCliqueSoFar) {
    const UG g = random_graph(200, 0.5, 3);  // thousands of steps; the limit is tested every 100
    const std::string path = temp_path("timeout.log");
    std::remove(path.c_str());
    DefaultCliqueSolver<UG> solver;
    // With a limit of 0, the first test of the limit ends the search.
    solver.clique_params.time_limit = 0.0f;
    solver.clique_params.verbose = true;
    solver.clique_params.log_path = path;
    int calls = 0;
    solver.callback = [&calls](const V&) { return ++calls > 0; };

    LogCapture log;
    EXPECT_EQ(solver.solve(g), vardok::TimeOut);
    EXPECT_TRUE(log.has("TIME OUT"));
    EXPECT_FALSE(solver.clique.empty());
    EXPECT_TRUE(qfunc::is_clique(g, solver.clique));
    // At least one incumbent was found and handed to the callback before the time-out.
    EXPECT_GE(calls, 1);
    const std::vector<std::string> lines = file_lines(path);
    ASSERT_EQ(lines.size(), 1u);
    const std::vector<std::string> f = fields(lines[0]);
    ASSERT_GT(f.size(), 18u);
    // The time-out flag is 1 here, where a solve that finishes writes 0.
    EXPECT_EQ(f[18], "1");
    std::remove(path.c_str());
}

// No callback is set, and the solve still finds and stores the 5-clique.
TEST(DefaultCliqueSolver, WithoutCallbackTheSearchStillRuns) {
    DefaultCliqueSolver<UG> solver;
    EXPECT_EQ(solver.solve(fixture_graph()), vardok::Success);
    EXPECT_EQ(solver.clique.size(), 5u);
}

// A graph without edges is solved by set-up (lower bound 1 = colouring bound 1): no search, yet
// the clique is reported, stored and handed to the callback.
TEST(DefaultCliqueSolver, CliqueFoundBySetUpIsReportedLikeASearchedOne) {
    // Four vertices with no edges.
    const UG g = graph_of(4, {});
    DefaultCliqueSolver<UG> solver;
    std::vector<V> calls;
    solver.callback = [&calls](const V& c) {
        calls.push_back(c);
        return true;
    };
    LogCapture log;
    EXPECT_EQ(solver.solve(g), vardok::Success);
    // On a graph with no edges, set-up stops with a single vertex as the clique, and it still
    // reaches the callback.
    EXPECT_EQ(solver.clique.size(), 1u);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], solver.clique);
    // No search line is printed, because the clique was settled before any search ran.
    EXPECT_EQ(log.count_prefix("TEST_SELECTIVE_FIRST_FAIL"), 0);
}

}  // namespace
