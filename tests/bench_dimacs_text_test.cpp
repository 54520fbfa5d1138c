// The benchmarks' DIMACS reader: weights are read whole or refused with their line.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/dimacs_text.h"

namespace {

using Weights = std::vector<std::pair<int, double>>;

/// Reads text as the file "g.clq"; the weights listed, or the refusal's message.
std::string read(const std::string& text, Weights& weights) {
    std::istringstream in(text);
    Ugraph<BBIntrin> g;
    try {
        bench_text::read_dimacs(in, "g.clq", g, &weights);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

/// A two-vertex graph whose line 3 is the given line.
std::string with_line_3(const std::string& line) { return "c one edge\np edge 2 1\n" + line + "\ne 1 2\n"; }

TEST(BenchDimacsText, WholeWeightsAreReadExactly) {
    const std::vector<std::pair<std::string, double>> cases = {
        {"5", 5},
        {"-3", -3},
        {"1.5e3", 1500},
        {"+2", 2},
        {"7.", 7},
        {"2.5e+1", 25},
        {"-0", 0},
        {"9007199254740992", 9007199254740992.0},
        {"-9007199254740992", -9007199254740992.0},
        {"9.007199254740991e15", 9007199254740991.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Weights w;
        EXPECT_EQ(read(with_line_3("n 2 " + c.first), w), "");
        ASSERT_EQ(w.size(), 1u);
        EXPECT_EQ(w[0].first, 1);
        EXPECT_EQ(w[0].second, c.second);
    }
}

TEST(BenchDimacsText, PartReadableWeightsAreRefusedWithTheirLine) {
    // The last ones read as decimals, but the search takes whole weights of at most 2^53, and a
    // double would round 2^53 + 1 to 2^53.
    for (const std::string weight : {"0x10",
                                     "5abc",
                                     "1e",
                                     "--5",
                                     "+-5",
                                     "inf",
                                     "-inf",
                                     "nan",
                                     "abc",
                                     "1e400",
                                     "1.2.3",
                                     "5,0",
                                     "e5",
                                     "+",
                                     ".",
                                     "1e+",
                                     "0x1p3",
                                     "5e2.5",
                                     "0.25",
                                     ".5",
                                     "1E-2",
                                     "1e-400",
                                     "9007199254740993",
                                     "-9007199254740993",
                                     "9007199254740992.5",
                                     "1e16"}) {
        SCOPED_TRACE(weight);
        Weights w;
        const std::string message = read(with_line_3("n 2 " + weight), w);
        EXPECT_EQ(message.rfind("g.clq:3: ", 0), 0u) << message;
        EXPECT_NE(message.find("'" + weight + "'"), std::string::npos) << message;
        EXPECT_TRUE(w.empty());
    }
}

TEST(BenchDimacsText, PartReadableCountsAndVertexNumbersAreRefusedWithTheirLine) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {with_line_3("n 2"), "g.clq:3: expected 'n V W'"},
        {with_line_3("n 1.5 7"), "g.clq:3: expected 'n V W'"},
        {with_line_3("n 2x 7"), "g.clq:3: expected 'n V W'"},
        {with_line_3("e 1 2x"), "g.clq:3: expected 'e U V'"},
        {with_line_3("e 1.9 2"), "g.clq:3: expected 'e U V'"},
        {with_line_3("e 0x1 2"), "g.clq:3: expected 'e U V'"},
        {with_line_3("e 1 99999999999999999999"), "g.clq:3: expected 'e U V'"},  // beyond a long
        {"p edge 2x 1\n", "g.clq:1: expected 'p edge N M'"},
        {"p edge 2 1.0\n", "g.clq:1: expected 'p edge N M'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Weights w;
        EXPECT_EQ(read(c.first, w), c.second);
        EXPECT_TRUE(w.empty());
    }
}

TEST(BenchDimacsText, WeightsArePrintedWithEveryDigit) {
    const std::vector<std::pair<double, std::string>> cases = {
        {12283, "12283"},
        {-2.5, "-2.5"},
        {0.1, "0.1"},
        {1234.5678, "1234.5678"},
        {9007199254740992.0, "9007199254740992"},  // 2^53 and the next double, 2^53 + 2
        {9007199254740994.0, "9007199254740994"},
        {1e308, "1e+308"},
        {1.7976931348623157e308, "1.7976931348623157e+308"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.second);
        EXPECT_EQ(bench_text::number_text(c.first), c.second);
        double back = 0;
        ASSERT_TRUE(bench_text::parse_decimal(c.second, back));
        EXPECT_EQ(back, c.first);
    }
}

}  // namespace
