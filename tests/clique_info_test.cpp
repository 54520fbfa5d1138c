/*
 * Tests the clique run records (infoCLQ, infoCLQW, infoCLQ_Enum and the process-wide instances) on
 * four things: the tab-separated statistics line their operator<< writes, the blocks their print
 * methods send to standard output as level-2 logger lines, their timers, and their resets. Each
 * print test captures standard output from a call and compares it in full with text built from the
 * helpers below. So any change to a label, its order or a separator in a block must be matched
 * here. filled_clq and filled_clqw give every field a distinct value, so each column's position in
 * the line is checked.
 */
#include "clique/info.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support.h"

namespace {

const std::string STARS = "*****************************";
// Default stream precision (six significant digits) prints numeric_limits<double>::max() this way;
// fresh records hold it in TIME_LIMIT and TIME_LIMIT_HEUR.
const std::string DBL_MAX_TEXT = "1.79769e+308";

// What standard output shows for these level-2 Logger lines: colour prefix, text, reset.
std::string level2(std::initializer_list<std::string> lines) {
    std::string out;
    // Every line gets its own prefix and reset before the newline, so an empty string still yields
    // a coloured blank line, as blocks begin.
    for (const auto& l : lines) out += "\x1b[1;32m" + l + "\x1b[0m\n";
    return out;
}

// Uses gtest's internal stdout capture, which does not nest, so print must not capture on its own.
std::string captured(const std::function<void()>& print) {
    testing::internal::CaptureStdout();
    print();
    return testing::internal::GetCapturedStdout();
}

template <class R>
std::string line_of(const R& r) {
    // A fresh stream each time: precision 6 and no boolalpha, so results do not depend on earlier
    // tests.
    std::ostringstream os;
    os << r;
    return os.str();
}

// Tabs go only between columns and a newline ends the line, e.g. {"a", "b"} gives "a\tb\n"; an
// empty name therefore makes the line start with a tab.
std::string join(std::initializer_list<std::string> cols) {
    std::string out;
    bool first = true;
    for (const auto& c : cols) {
        if (!first) out += '\t';
        out += c;
        first = false;
    }
    return out + "\n";
}

// Every field away from its initial value; counters[i] = 100 + i makes their order visible.
infoCLQ filled_clq() {
    infoCLQ r;
    r.name = "g1";
    r.N = 40;
    r.M = 300;
    r.TIME_LIMIT = 10;
    r.TIME_LIMIT_HEUR = 2.5;
    r.ALG = 2;
    r.SORTING = 3;
    r.sort_id = 6;
    r.sort_flag = true;
    r.AMTS = 1;
    r.lb_init = 4;
    r.lb_heur = 5;
    r.w = 7;
    r.omega = 8;
    r.time_parse = 0.125;
    r.time_preproc = 0.25;
    r.time_incumbent = 0.5;
    r.time_search = 1.75;
    r.time_out = true;
    // Larger than 2^32 - 1 = 4294967295, so the column shows whether steps is written without
    // truncation.
    r.steps = 12345678901ULL;
    for (int i = 0; i < 10; ++i) r.counters[i] = 100 + i;
    r.MAX_UB = 33;
    return r;
}

infoCLQW filled_clqw() {
    infoCLQW r;
    r.name = "gw";
    r.N = 5;
    r.M = 4;
    r.TIME_LIMIT = 3;
    r.TIME_LIMIT_HEUR = 1;
    r.ALG = 82;
    r.SORTING = 1;
    r.sort_id = 2;
    r.AMTS = 0;
    r.WEIGHT_GEN_MODE = true;
    r.weight_mode = 3;
    r.lb_init = 1.5;
    r.lb_heur = 2.5;
    r.w = 3.25;
    r.omega = 4.75;
    // Three vertices: the weighted line shows 3 as the clique size, and print_sol lists them in
    // this order.
    r.sol = {3, 1, 4};
    r.time_parse = 0.125;
    r.time_preproc = 0.25;
    r.time_incumbent = 0.5;
    r.time_search = 1.75;
    r.time_out = true;
    r.steps = 99;
    for (int i = 0; i < 6; ++i) r.counters[i] = 10 + i;
    return r;
}

TEST(InfoStatisticsLine, FreshRecordsAndProcessWideInstance) {
    // 31 columns: name, N, M, both limits, ALG, SORTING, sort_id, sort_flag, AMTS, lb_init,
    // lb_heur, w, omega, four timers, time_out, steps, ten counters, MAX_UB.
    const std::string fresh = join({"",  "-1", "-1", DBL_MAX_TEXT, DBL_MAX_TEXT, "-1", "-1", "-1", "0", "-1", "0",
                                    "0", "0",  "0",  "0",          "0",          "0",  "0",  "0",  "0", "0",  "0",
                                    "0", "0",  "0",  "0",          "0",          "0",  "0",  "0",  "-1"});
    EXPECT_EQ(line_of(infoCLQ()), fresh);
    // Holds only while nothing earlier in the process has changed all_info.
    EXPECT_EQ(line_of(all_info), fresh);

    // A weighted record that never ran reports its timers as 0, like the unweighted one.
    const std::string fresh_w = join({"",   "-1", "-1", DBL_MAX_TEXT, DBL_MAX_TEXT, "-1", "-1", "-1", "-1", "0",
                                      "-1", "0",  "0",  "0",          "0",          "0",  "0",  "0",  "0",  "0",
                                      "0",  "0",  "0",  "0",          "0",          "0",  "0",  "0"});
    // 28 columns: no sort_flag or MAX_UB, WEIGHT_GEN_MODE and weight_mode follow AMTS, the clique
    // size follows omega, and only six counters follow.
    EXPECT_EQ(line_of(infoCLQW()), fresh_w);
    EXPECT_EQ(line_of(all_info_CLQW), fresh_w);
    EXPECT_EQ(all_info.file_name, "info_clique.txt");
    EXPECT_EQ(all_info_CLQW.file_name, "info_cliquew.txt");
}

TEST(InfoStatisticsLine, FilledRecordColumnsInOrder) {
    // Counters go out as indices 1, 6, 0, 5, 2, 7, 3, 8, 4, 9, read off the 100 + i values.
    EXPECT_EQ(line_of(filled_clq()),
              join({"g1",  "40",  "300", "10",    "2.5",  "2",   "3",    "6",   "1",           "1",   "4",
                    "5",   "7",   "8",   "0.125", "0.25", "0.5", "1.75", "1",   "12345678901", "101", "106",
                    "100", "105", "102", "107",   "103",  "108", "104",  "109", "33"}));
    // Weighted counters go out as 0, 3, 1, 4, 2, 5; column 16 is the clique's size.
    EXPECT_EQ(line_of(filled_clqw()),
              join({"gw",   "5", "4",     "3",    "1",   "82",   "1", "2",  "0",  "1",  "3",  "1.5", "2.5", "3.25",
                    "4.75", "3", "0.125", "0.25", "0.5", "1.75", "1", "99", "10", "13", "11", "14",  "12",  "15"}));
}

TEST(InfoStatisticsLine, FollowsStreamSettingsAndFlushes) {
    infoCLQ r = filled_clq();
    // With precision 3 this prints as 0.333: the record uses the stream's precision, not a fixed
    // one.
    r.time_search = 1.0 / 3.0;
    std::ostringstream os;
    os.precision(3);
    os << r;
    EXPECT_NE(os.str().find("\t0.333\t"), std::string::npos) << os.str();
    // Emptying the buffer keeps the stream's flags, so precision stays 3 for the next write.
    os.str("");
    os << std::boolalpha << r;
    EXPECT_EQ(os.str().find("true"), std::string::npos) << "bools are written as 0 or 1";
}

TEST(InfoBlocks, UnweightedParamsResultsTimers) {
    infoCLQ r = filled_clq();
    r.N = 5;
    r.M = 4;  // 2*4 / (5*4) = 0.4
    std::ostringstream sink;
    std::ostream* back = nullptr;
    // The block goes to standard output, not to the stream passed in; the call still returns that
    // stream.
    EXPECT_EQ(captured([&] { back = &r.print_params(sink); }),
              level2({"", STARS, "DATA:g1\t N:5\t M:4\t D:0.4", "TIME_LIMIT:10", "TIME_LIMIT_HEUR:2.5", "ALG:2",
                      "SORTING:3", "AMTS:1", "MAX UB:33", STARS}));
    EXPECT_EQ(back, &sink);
    EXPECT_TRUE(sink.str().empty());

    infoCLQ fresh;
    // With N and M at -1 the density prints as 0. This block has no MAX UB line, which the filled
    // record shows for MAX_UB 33.
    EXPECT_EQ(captured([&] { fresh.print_params(sink); }),
              level2({"", STARS, "DATA:\t N:-1\t M:-1\t D:0", "TIME_LIMIT:" + DBL_MAX_TEXT,
                      "TIME_LIMIT_HEUR:" + DBL_MAX_TEXT, "ALG:-1", "SORTING:-1", "AMTS:-1", STARS}));

    // The results block has no leading blank line, unlike the params and timer blocks.
    EXPECT_EQ(captured([&] { r.print_results(sink); }),
              level2({STARS, "w:8\tt_par: 0.125\tt_pp: 0.25\tt_search: 1.75", STARS}));

    // Start times are clock() ticks divided by 1e6 when printed: 2500000 shows as 2.5 and 250000
    // as 0.25.
    r.start_time_parse = 2500000;
    r.start_time_preproc = 3000000;
    r.start_time_incumbent = 250000;
    r.start_time_search = 4000000;
    EXPECT_EQ(captured([&] { r.print_timers(sink); }),
              level2({"", STARS, "start_time_parse:2.5", "start_time_preproc:3", "start_time_incumbent:0.25",
                      "start_time_search:4", "time_parse:0.125", "time_preproc:0.25", "time_incumbent:0.5",
                      "time_search:1.75", "TIME_LIMIT:10", "TIME_LIMIT_HEUR:2.5", STARS}));
    EXPECT_TRUE(sink.str().empty());
}

TEST(InfoBlocks, WeightedParamsAndSolution) {
    infoCLQW r = filled_clqw();
    std::ostringstream sink;
    const std::vector<std::string> head = {
        "", STARS, "DATA:gw\t N:5\t M:4\t D:0.4", "TIME_LIMIT:3", "TIME_LIMIT_HEUR:1", "ALG:82", "SORTING:1", "AMTS:0"};
    EXPECT_EQ(captured([&] { r.print_params(sink); }),
              level2({head[0], head[1], head[2], head[3], head[4], head[5], head[6], head[7], "WEIGHT_GEN_MODE:1",
                      "WMDOE:3", STARS}));
    // With WEIGHT_GEN_MODE off, the WMDOE line (spelled as printed) disappears from the block.
    r.WEIGHT_GEN_MODE = false;
    EXPECT_EQ(captured([&] { r.print_params(sink); }), level2({head[0], head[1], head[2], head[3], head[4], head[5],
                                                               head[6], head[7], "WEIGHT_GEN_MODE:0", STARS}));

    // Vertices are separated by single spaces, then two spaces and the bracketed clique size; the
    // OMEGA line shows omega, not w.
    EXPECT_EQ(captured([&] { r.print_sol(sink); }),
              level2({"", STARS, "DATA:gw\t N:5\t M:4\t D:0.4", "TIME_LIMIT:3", "TIME_LIMIT_HEUR:1", "OMEGA:4.75",
                      "3 1 4  [3]", "TIME_OUT:1", STARS}));
    EXPECT_TRUE(sink.str().empty());
}

TEST(InfoBlocks, EnumerationRecord) {
    infoCLQ_Enum r;
    EXPECT_EQ(r.MAX_NUM_CLQ, 50);
    EXPECT_EQ(r.file_name, "info_clique_enum.txt");
    // The process-wide enumeration record starts with num_enum at -1.
    EXPECT_EQ(all_infoCLQ_Enum.num_enum, -1);
    EXPECT_EQ(all_infoMIP.file_name, "info_mip.txt");

    r.name = "e";
    r.N = 5;
    r.M = 4;
    r.TIME_LIMIT = 9;
    r.TARGET_SIZE_LB = 2;
    r.TARGET_SIZE_UB = 4;
    r.ALG = 1;
    r.SORTING_ALG = 0;
    r.num_enum = 12;
    r.sols = {{0, 1}, {2, 3}};
    // The enumeration timers are float; these values print exactly.
    r.time_parse = 0.5f;
    r.time_preproc = 0.25f;
    r.time_search = 2;
    r.start_time_parse = 1000000;
    std::ostringstream sink;
    EXPECT_EQ(captured([&] { r.print_params(sink); }),
              level2({"", STARS, "DATA:e\t N:5\t M:4\t D:0.4", "TIME_LIMIT:9", "TARGET_SIZE_LB:2", "TARGET_SIZE_UB:4",
                      "MAX_NUM_CLQ:50", "ALG:1", "SORTING ALG:0", STARS}));
    EXPECT_EQ(captured([&] { r.print_results(sink); }),
              level2({STARS, "#enum:12\t#sol:2\tt_par: 0.5\tt_pp: 0.25\tt_s: 2", STARS}));
    EXPECT_EQ(captured([&] { r.print_timers(sink); }),
              level2({"", STARS, "start_time_parse:1", "start_time_preproc:0", "start_time_search:0", "time_parse:0.5",
                      "time_preproc:0.25", "time_search:2", "TIME_LIMIT:9", STARS}));
    EXPECT_TRUE(sink.str().empty());
}

// N (N - 1) overflows 32 bits from N = 46,342; fewer than two vertices have density 0.
TEST(InfoBlocks, DensityWithoutOverflowOrDivisionByZero) {
    struct Case {
        int n;
        std::int64_t m;
        std::string d;
    };
    // Each expected D is 2M / (N (N - 1)): 2 * 1249975000 = 50000 * 49999 gives 1.
    const std::vector<Case> cases = {
        {50000, 1249975000, "1"},          // complete: 2M = N (N - 1)
        {100000, 1000000000, "0.200002"},  // 2e9 / 9.9999e9
        {46342, 0, "0"},
        {2, 1, "1"},
        {1, 0, "0"},
        {0, 0, "0"},
        {-1, -1, "0"},
    };
    std::ostringstream sink;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        const std::string data = "DATA:x\t N:" + std::to_string(c.n) + "\t M:" + std::to_string(c.m) + "\t D:" + c.d;
        const std::string want = level2({data});
        infoCLQ a;
        infoCLQW b;
        infoCLQ_Enum e;
        a.name = b.name = e.name = "x";
        a.N = b.N = e.N = c.n;
        a.M = b.M = e.M = c.m;
        // The same DATA line must appear in all four printers that show it.
        for (const std::string& out : {captured([&] { a.print_params(sink); }), captured([&] { b.print_params(sink); }),
                                       captured([&] { b.print_sol(sink); }), captured([&] { e.print_params(sink); })})
            EXPECT_NE(out.find(want), std::string::npos) << out;
    }
}

TEST(InfoTimers, StartingSearchClearsSearchStatistics) {
    infoCLQ r = filled_clq();
    // Starting the search timer clears the search results and counters, but not what preprocessing
    // or parsing set.
    r.start_timer(infoCLQ::SEARCH);
    EXPECT_FALSE(r.time_out);
    EXPECT_EQ(r.w, 0);
    EXPECT_EQ(r.omega, 0);
    EXPECT_EQ(r.steps, 0u);
    EXPECT_EQ(r.time_search, 0);
    EXPECT_EQ(r.time_incumbent, 0);
    for (auto c : r.counters) EXPECT_EQ(c, 0u);
    // Preprocessing and general information stay.
    EXPECT_EQ(r.sort_id, 6);
    EXPECT_EQ(r.lb_init, 4);
    EXPECT_EQ(r.N, 40);

    r.sol = {1, 2};
    // Starting the preprocessing timer clears sort_id, sort_flag, sol, both lower bounds and its
    // own elapsed time.
    r.start_timer(infoCLQ::PREPROC);
    EXPECT_EQ(r.sort_id, -1);
    EXPECT_FALSE(r.sort_flag);
    EXPECT_TRUE(r.sol.empty());
    EXPECT_EQ(r.lb_init, 0);
    EXPECT_EQ(r.lb_heur, 0);
    EXPECT_EQ(r.time_preproc, 0);
}

TEST(InfoTimers, ParseAndIncumbentTimersTouchOnlyThemselves) {
    infoCLQ r = filled_clq();
    r.start_time_search = 17;
    // Start times are not columns, so an equal line means no statistic changed.
    const std::string before = line_of(r);
    r.start_timer(infoCLQ::PARSE);
    EXPECT_EQ(line_of(r), before);
    EXPECT_EQ(r.start_time_search, 17);

    r.start_timer(infoCLQ::INCUMBENT);
    // read_timer stores its reading in the matching elapsed field and returns it; other timers
    // keep their values.
    const double t = r.read_timer(infoCLQ::INCUMBENT);
    EXPECT_GE(t, 0.0);
    EXPECT_EQ(r.time_incumbent, t);
    EXPECT_EQ(r.time_search, 1.75);
    EXPECT_EQ(r.start_time_search, 17);
}

// The timers count processor time in clock() units over 1e6.
TEST(InfoTimers, ReadTimerMeasuresProcessorTime) {
    // Kinds 0 to 3 are the valid timers; 4 and -1 end the process, as the death tests show.
    for (int kind = 0; kind < 4; ++kind) {
        SCOPED_TRACE(kind);
        const auto k = static_cast<infoCLQ::timer_t>(kind);
        infoCLQ r;
        infoCLQW rw;
        r.start_timer(k);
        rw.start_timer(k);
        // Busy-waits 20000 clock() ticks, which is 0.02 in the records' units.
        const std::clock_t start = std::clock();
        volatile unsigned sink = 0;
        while (std::clock() - start < 20000) sink = sink + 1;
        EXPECT_GE(r.read_timer(k), 0.02);
        EXPECT_GE(rw.read_timer(k), 0.02);
        EXPECT_LT(r.read_timer(k), 60.0);
    }
    // elapsed_time is static and measures from the tick count it is given, so starting now or at 0
    // both give a value of at least 0.
    EXPECT_GE(infoCLQ::elapsed_time(static_cast<long>(std::clock())), 0.0);
    EXPECT_GE(infoCLQW::elapsed_time(0), 0.0);
}

TEST(InfoTimers, ClearTimers) {
    infoCLQ r = filled_clq();
    r.start_time_search = r.start_time_preproc = r.start_time_parse = r.start_time_incumbent = 5;
    // clear_timer zeroes the start and elapsed values of one kind only; the others keep their 5.
    r.clear_timer(infoCLQ::PREPROC);
    EXPECT_EQ(r.start_time_preproc, 0);
    EXPECT_EQ(r.time_preproc, 0);
    EXPECT_EQ(r.start_time_search, 5);
    r.clear_all_timers();
    for (long s : {r.start_time_search, r.start_time_preproc, r.start_time_parse, r.start_time_incumbent})
        EXPECT_EQ(s, 0);
    for (double t : {r.time_search, r.time_preproc, r.time_parse, r.time_incumbent}) EXPECT_EQ(t, 0);

    infoCLQW w = filled_clqw();
    w.start_time_incumbent = 5;
    w.clear_timer(infoCLQW::INCUMBENT);
    EXPECT_EQ(w.start_time_incumbent, 0);
    EXPECT_EQ(w.time_incumbent, 0);
}

TEST(InfoResets, GeneralInfoKeepsHeuristicBudget) {
    infoCLQ r = filled_clq();
    // The heuristic budget survives, while TIME_LIMIT returns to its maximum and file_name is
    // emptied, so a process-wide record loses its output file name too.
    r.reset_general_info();
    EXPECT_EQ(r.TIME_LIMIT_HEUR, 2.5);
    EXPECT_EQ(r.TIME_LIMIT, std::numeric_limits<double>::max());
    EXPECT_TRUE(r.name.empty());
    EXPECT_TRUE(r.file_name.empty());
    for (std::int64_t v : {std::int64_t(r.N), r.M, std::int64_t(r.MAX_UB), std::int64_t(r.AMTS), std::int64_t(r.ALG),
                           std::int64_t(r.SORTING)})
        EXPECT_EQ(v, -1);
    EXPECT_EQ(r.time_parse, 0);
    EXPECT_EQ(r.omega, 8) << "search information is not general information";

    infoCLQW w = filled_clqw();
    w.reset_general_info();
    EXPECT_EQ(w.TIME_LIMIT_HEUR, 1);
    EXPECT_FALSE(w.WEIGHT_GEN_MODE);
    EXPECT_EQ(w.weight_mode, -1);
    EXPECT_EQ(w.N, -1);
    EXPECT_EQ(w.M, -1);
    EXPECT_TRUE(w.file_name.empty());
}

TEST(InfoResets, SearchResetTimesDifferBetweenRecords) {
    infoCLQ r = filled_clq();
    // The unweighted search reset zeroes the elapsed search times; the weighted one below sets
    // them to -1.
    r.reset_search_info();
    EXPECT_EQ(r.time_search, 0);
    EXPECT_EQ(r.time_incumbent, 0);

    infoCLQW w = filled_clqw();
    w.reset_search_info();
    EXPECT_EQ(w.time_search, -1.0);
    EXPECT_EQ(w.time_incumbent, -1.0);
    EXPECT_EQ(w.w, 0);
    EXPECT_EQ(w.omega, 0);
    EXPECT_EQ(w.sol, (std::vector<int>{3, 1, 4})) << "the clique is preprocessing information";
    // The weighted clique is cleared only by the preprocessing reset.
    w.reset_preproc_info();
    EXPECT_TRUE(w.sol.empty());
    EXPECT_EQ(w.sort_id, -1);
}

// One time-out must not make every later weighted solve report failure.
TEST(InfoResets, WeightedSearchStartClearsTimeOutStepsAndCounters) {
    infoCLQW w = filled_clqw();
    // Starting the search timer also leaves time_search at -1, the value of the weighted search
    // reset.
    w.start_timer(infoCLQW::SEARCH);
    EXPECT_FALSE(w.time_out);
    EXPECT_EQ(w.steps, 0u);
    for (auto c : w.counters) EXPECT_EQ(c, 0u);
    EXPECT_EQ(w.time_search, -1.0);
}

// EXPECT_EXIT matches only stderr, so each child first sends stdout there. Exit code 255 is the
// low byte of -1. Each method prints its own label, matched as printed, and then the bad kind.
TEST(InfoTimersDeathTest, BadKindEndsTheProcess) {
    infoCLQ r;
    infoCLQW w;
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            r.start_timer(static_cast<infoCLQ::timer_t>(4));
        },
        ::testing::ExitedWithCode(255),
        "bizarre timer type, exiting\\.\\.\\. - infoCLQ::start_timer.*\ntimer type: 4\n");
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            w.read_timer(static_cast<infoCLQ::timer_t>(-1));
        },
        ::testing::ExitedWithCode(255), "bizarre timer type, exiting\\.\\.\\.-infoCLQW::read_time.*\ntimer type: -1\n");
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            r.clear_timer(static_cast<infoCLQ::timer_t>(7));
        },
        ::testing::ExitedWithCode(255), "bizarre timer type, exiting\\.\\.\\.-infoCSP::clear_time");
}

}  // namespace
