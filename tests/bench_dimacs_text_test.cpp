// The benchmarks' DIMACS reader: every line ending, weights read whole or refused with their line,
// vertex numbers within the graph.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ios>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

#include "bench/dimacs_text.h"

namespace {

using Weights = std::vector<std::pair<int, double>>;

/// Reads text as the file "g.clq" into g; the weights listed, or the refusal's message.
std::string read(const std::string& text, Weights& weights, Ugraph<BBIntrin>& g) {
    std::istringstream in(text);
    try {
        bench_text::read_dimacs(in, "g.clq", g, &weights);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

std::string read(const std::string& text, Weights& weights) {
    Ugraph<BBIntrin> g;
    return read(text, weights, g);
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
        // Whole from the digits, however far the point moves.
        {"4503599627370496.0000000", 4503599627370496.0},
        {"0e-5000", 0},
        {"0.000e99999999999999999999", 0},
        {"100000000000000000000e-20", 1},
        {"0.0000000000000000000000001e25", 1},
        {"000000000000000000009007199254740992", 9007199254740992.0},
        {"9007199254740992000e-3", 9007199254740992.0},
        {"-90071992547409920e-1", -9007199254740992.0},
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
    // double would round 2^53 + 1 to 2^53; from "4503599627370496.0000001" on, they lie within
    // long double's step of a whole number; the last is 2^64 + 5.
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
                                     "1e16",
                                     "4503599627370496.0000001",
                                     "0.9999999999999999999999999",
                                     "1.0000000000000000000000000001",
                                     "9007199254740992.00000000000000001",
                                     "1e-5000",
                                     "-1e-5000",
                                     "1e-99999999999999999999",
                                     "1e99999999999999999999",
                                     "90071992547409930e-1",
                                     "90071992547409921e-1",
                                     "18446744073709551621"}) {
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

TEST(BenchDimacsText, VertexNumbersLieInTheGraphAndVerticesAreWeighedOnce) {
    // Three vertices; an empty message means the line was read.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"n 1 5", ""},
        {"n 3 5", ""},
        {"n 0 5", "g.clq:2: vertex outside 1..3"},
        {"n 4 5", "g.clq:2: vertex outside 1..3"},
        {"n -1 5", "g.clq:2: vertex outside 1..3"},
        {"n 1 5 6", "g.clq:2: unexpected '6' after the weight: expected 'n V W'"},
        {"n 3 5 c", "g.clq:2: unexpected 'c' after the weight: expected 'n V W'"},
        {"n 2 5\nn 3 5\nc\nn 2 5", "g.clq:5: second weight for vertex 2, first on line 2"},
        {"n 3 -5\nn 3 7", "g.clq:3: second weight for vertex 3, first on line 2"},
        {"e 1 3", ""},
        {"e 3 2", ""},
        {"e 0 1", "g.clq:2: vertex outside 1..3"},
        {"e 1 0", "g.clq:2: vertex outside 1..3"},
        {"e 4 1", "g.clq:2: vertex outside 1..3"},
        {"e 1 4", "g.clq:2: vertex outside 1..3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        Weights w;
        EXPECT_EQ(read("p edge 3 1\n" + c.first + "\n", w), c.second);
        if (c.second.empty() && c.first[0] == 'n') {
            ASSERT_EQ(w.size(), 1u);
            EXPECT_EQ(w[0].first, c.first[2] - '1');
            EXPECT_EQ(w[0].second, 5);
        }
    }
}

TEST(BenchDimacsText, LinesEndAtCrLfOrCrlf) {
    // A 4-cycle 1-2-3-4 with the chord 1-3, vertices 2 and 4 weighed; each ending gives the
    // same graph, and lines are counted by their endings.
    const std::string lines[] = {"c diamond", "p edge 4 5", "e 1 2", "e 2 3", "e 3 4",
                                 "e 4 1",     "e 1 3",      "n 2 7", "n 4 9"};
    const std::vector<std::vector<std::string>> endings = {{"\n"}, {"\r\n"}, {"\r"}, {"\r", "\n", "\r\n"}};
    for (const auto& ending : endings) {
        std::string text;
        for (std::size_t i = 0; i < std::size(lines); ++i) text += lines[i] + ending[i % ending.size()];
        SCOPED_TRACE(::testing::PrintToString(text));
        Weights w;
        Ugraph<BBIntrin> g;
        ASSERT_EQ(read(text, w, g), "");
        EXPECT_EQ(g.number_of_edges(false), 5u);
        EXPECT_TRUE(g.is_edge(0, 1) && g.is_edge(1, 2) && g.is_edge(2, 3) && g.is_edge(3, 0) && g.is_edge(0, 2));
        EXPECT_EQ(w, (Weights{{1, 7.0}, {3, 9.0}}));
        // An edge out of range as the last line, unended: line 10, or 11 after an empty line.
        Weights more;
        EXPECT_EQ(read(text + "e 1 5", more), "g.clq:10: vertex outside 1..4");
        EXPECT_EQ(read(text + ending[0] + "e 1 5", more), "g.clq:11: vertex outside 1..4");
    }
}

/// Gives text, then fails as a file's buffer does when a read fails: by throwing from underflow.
class FailingAfter : public std::streambuf {
public:
    explicit FailingAfter(std::string text) : text_(std::move(text)) {
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

protected:
    int_type underflow() override { throw std::ios_base::failure("read error"); }

private:
    std::string text_;
};

TEST(BenchDimacsText, AReadErrorIsRefusedNotTakenForTheEnd) {
    // The failure comes at once, or where the edge "e 2 3" would follow, past the first 64 KiB
    // block: a reader taking it for the end would hold a graph with one edge less.
    const std::vector<std::string> texts = {"", "p edge 3 2\ne 1 2\nc " + std::string(70000, 'x') + "\n"};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text.size());
        FailingAfter failing(text);
        std::istream in(&failing);
        Ugraph<BBIntrin> g;
        Weights w;
        try {
            bench_text::read_dimacs(in, "g.clq", g, &w);
            ADD_FAILURE() << "read with " << g.number_of_edges(false) << " edges";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "cannot read g.clq");
        }
    }
    // A directory opens as a file on Linux, and then fails at its first read.
    Ugraph<BBIntrin> g;
    try {
        bench_text::read_dimacs(".", g);
        ADD_FAILURE() << "a directory read as a graph";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "cannot read .");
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
        char* end = nullptr;
        EXPECT_EQ(std::strtod(c.second.c_str(), &end), c.first);
        EXPECT_EQ(*end, '\0');
    }
}

}  // namespace
