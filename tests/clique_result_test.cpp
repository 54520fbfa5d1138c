/*
 * Exercises the search result record. It checks construction defaults and a clear that resets the
 * outcome but keeps limits and settings. It checks a solution list capped by max_sol, additive
 * counters, the text formats of solutions and the report line, an assignment that copies only the
 * outcome, and wall-clock timers that share a single start time.
 */
#include "clique/result.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iomanip>
#include <ios>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// A record with every member away from its cleared value.
Result filled() {
    // Every field is given a non-default value, so each test can see which fields clear or
    // assignment resets and which it keeps.
    Result r;
    r.steps = 40;
    r.best = 4;
    r.lb = 3;
    r.time_search = 1.5;
    r.time_preproc = 0.25;
    r.time_limit = 10;
    r.alg = 1007;
    r.name = "g";
    r.n = 9;
    r.m = 20;
    r.order_code = 2;
    r.tic_time = 123.0;
    r.counters = {1.0, 2.0};
    r.add_solution(std::vector<int>{0, 1, 2, 3});
    return r;
}

TEST(ResultTest, ConstructedCleared) {
    Result r;
    // The default cap on stored solutions.
    EXPECT_EQ(r.max_sol, 5000);
    EXPECT_EQ(r.steps, 0u);
    EXPECT_EQ(r.best, 0);
    EXPECT_EQ(r.lb, 0);
    EXPECT_EQ(r.time_search, 0);
    EXPECT_EQ(r.time_preproc, 0);
    EXPECT_EQ(r.tic_time, 0);
    EXPECT_EQ(r.n, 0);
    EXPECT_EQ(r.m, 0);
    EXPECT_TRUE(r.name.empty());
    EXPECT_TRUE(r.counters.empty());
    EXPECT_TRUE(r.solutions.empty());
}

TEST(ResultTest, ClearKeepsLimitsAndSetUpFields) {
    Result r = filled();
    r.max_sol = 2;
    // n and m are reset here, while the assignment test below shows assignment leaves them alone.
    r.clear();
    EXPECT_EQ(r.steps, 0u);
    EXPECT_EQ(r.best, 0);
    EXPECT_EQ(r.lb, 0);
    EXPECT_EQ(r.time_search, 0);
    EXPECT_EQ(r.time_preproc, 0);
    EXPECT_TRUE(r.name.empty());
    EXPECT_TRUE(r.counters.empty());
    EXPECT_TRUE(r.solutions.empty());
    EXPECT_EQ(r.n, 0);
    EXPECT_EQ(r.m, 0);

    EXPECT_EQ(r.max_sol, 2);
    EXPECT_EQ(r.time_limit, 10);
    EXPECT_EQ(r.alg, 1007);
    EXPECT_EQ(r.order_code, 2);
    EXPECT_EQ(r.tic_time, 123.0);
}

TEST(ResultTest, SolutionListIsCappedAcrossClears) {
    Result r;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Clearing empties the list, so the cap counts again from zero in the second round.
        r.clear();
        for (int i = 0; i < 5000; ++i) ASSERT_EQ(r.add_solution(std::vector<int>{i}), 1);
        // Both forms of add_solution refuse the 5001st solution with 0 and leave the list at 5000.
        EXPECT_EQ(r.add_solution(std::vector<int>{1, 2}), 0);
        int v[] = {1, 2};
        EXPECT_EQ(r.add_solution(2, v), 0);
        ASSERT_EQ(r.solutions.size(), 5000u);
        EXPECT_EQ(r.solutions.back(), std::vector<int>{4999});
    }

    r.clear();
    r.max_sol = 0;
    EXPECT_EQ(r.add_solution(std::vector<int>{1}), 0);
    r.max_sol = -1;  // read as unsigned: no limit
    EXPECT_EQ(r.add_solution(std::vector<int>{1}), 1);
}

TEST(ResultTest, AddSolutionFromArray) {
    Result r;
    int v[] = {4, 8, 15, 16};
    EXPECT_EQ(r.add_solution(3, v), 1);
    // A zero length with no array still stores a solution, an empty one.
    EXPECT_EQ(r.add_solution(0, nullptr), 1);
    ASSERT_EQ(r.solutions.size(), 2u);
    EXPECT_EQ(r.solutions[0], (std::vector<int>{4, 8, 15}));
    EXPECT_TRUE(r.solutions[1].empty());
    v[0] = 0;  // stored as a copy
    EXPECT_EQ(r.solutions[0][0], 4);
}

TEST(ResultTest, StepsAndCounters) {
    Result r;
    r.inc_number_of_steps(3);
    r.inc_number_of_steps(100);
    EXPECT_EQ(r.steps, 103u);

    EXPECT_EQ(r.inc_counter(0, 2.5), 0);   // appended
    // Returns -1 when the value is added to an existing counter; otherwise it returns the index
    // the value was appended at.
    EXPECT_EQ(r.inc_counter(0, 1.0), -1);  // added
    EXPECT_EQ(r.counters, (std::vector<double>{3.5}));
    EXPECT_EQ(r.inc_counter(7, 1.0), 1);   // no counter 7: appended at index 1
    EXPECT_EQ(r.inc_counter(-1, 4.0), 2);  // negative index appends too
    EXPECT_EQ(r.counters, (std::vector<double>{3.5, 1.0, 4.0}));
}

TEST(ResultTest, PrintSolutions) {
    Result r;
    std::ostringstream none;
    r.print_first_sol(none);
    r.print_last_sol(none);
    EXPECT_EQ(none.str(), "");  // nothing stored: nothing to print, no read past the list
    r.print_all_sol(none);
    // The trailing newline is written even when the list is empty.
    EXPECT_EQ(none.str(), "\n");

    r.add_solution(std::vector<int>{3, 7});
    r.add_solution(std::vector<int>{});
    r.add_solution(std::vector<int>{1});

    std::ostringstream first, last, all;
    r.print_first_sol(first);
    r.print_last_sol(last);
    r.print_all_sol(all);
    EXPECT_EQ(first.str(), "3 7 [2]");
    EXPECT_EQ(last.str(), "1 [1]");
    // Each vertex is followed by a blank, then a blank and the size in brackets end the line, and
    // one extra newline closes the list. The first and last forms write a single blank before the
    // size and no newline.
    EXPECT_EQ(all.str(), "3 7  [2]\n [0]\n1  [1]\n\n");
}

TEST(ResultTest, AssignmentCopiesOutcomeOnly) {
    const Result src = filled();
    Result dst;
    dst.n = 1;
    dst.m = 2;
    dst.alg = 6;
    dst.time_limit = 3;
    dst.time_preproc = 0.75;
    dst.order_code = 4;
    dst.max_sol = 7;
    dst.tic_time = 5.0;

    // Copies steps, best, lb, time_search, name, counters and solutions. The size, limits,
    // settings, preprocessing time and start time of dst stay as they were.
    dst = src;
    EXPECT_EQ(dst.steps, 40u);
    EXPECT_EQ(dst.best, 4);
    EXPECT_EQ(dst.lb, 3);
    EXPECT_EQ(dst.time_search, 1.5);
    EXPECT_EQ(dst.name, "g");
    EXPECT_EQ(dst.counters, src.counters);
    EXPECT_EQ(dst.solutions, src.solutions);

    EXPECT_EQ(dst.n, 1);
    EXPECT_EQ(dst.m, 2);
    EXPECT_EQ(dst.alg, 6);
    EXPECT_EQ(dst.time_limit, 3);
    EXPECT_EQ(dst.time_preproc, 0.75);
    EXPECT_EQ(dst.order_code, 4);
    EXPECT_EQ(dst.max_sol, 7);
    EXPECT_EQ(dst.tic_time, 5.0);
}

TEST(ResultTest, ReportLine) {
    Result r;
    r.name = "g";
    r.steps = 12;
    r.best = 3;
    r.lb = 2;
    r.time_search = 0.5;
    std::ostringstream os;
    os << r;
    // Name padded to 30, steps to 15, best and lb to 10 each, left-aligned; the search time is
    // right-aligned in 12 with three decimals.
    const std::string expected = "g" + std::string(29, ' ') + "12" + std::string(13, ' ') + "3" + std::string(9, ' ') +
                                 "2" + std::string(9, ' ') + "       0.500\n";
    EXPECT_EQ(os.str(), expected);

    // The stream stays right-aligned, fixed, 3 decimals.
    os.str("");
    os << std::setw(6) << 1.0;
    EXPECT_EQ(os.str(), " 1.000");

    // Counters: a blank padded to 8, the counter, a blank; each counter in turn.
    r.counters = {1.5, 2.0};
    std::ostringstream oc;
    oc << r;
    // The counters go before the closing newline, so expected is reused without its last
    // character.
    EXPECT_EQ(oc.str(), expected.substr(0, expected.size() - 1) + std::string(8, ' ') + "1.500 " + std::string(8, ' ') +
                            "2.000 \n");
}

TEST(ResultTest, WallClockTimers) {
    Result r;
    r.time_search = 9;
    // Zeroes time_search and stores the current wall-clock time in tic_time.
    r.tic(false);
    EXPECT_EQ(r.time_search, 0);
    EXPECT_GT(r.tic_time, 1.0e9);  // seconds since the epoch
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Both pairs share one start time: toc(true) measures from the last tic of either kind.
    double t = r.toc(true);
    EXPECT_GE(t, 0.015);
    EXPECT_LT(t, 5.0);
    EXPECT_EQ(r.time_preproc, t);
    EXPECT_EQ(r.time_search, 0);

    // Resets the preprocessing time, leaving the search time for the following toc(false) to
    // write.
    r.tic(true);
    EXPECT_EQ(r.time_preproc, 0);
    double s = r.toc(false);
    EXPECT_GE(s, 0);
    EXPECT_EQ(r.time_search, s);
}

TEST(ResultTest, LocalTimeText) {
    // Called without a Result, so it is static and depends on no stored timer.
    const std::string t = Result::get_current_local_time();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back(), '\n');
    EXPECT_EQ(t.size(), 25u);  // "Www Mmm dd hh:mm:ss yyyy\n"
}

}  // namespace
