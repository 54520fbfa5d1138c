// DIMACS graph text as the benchmarks read it, and weights as they print them.
#ifndef VARDOK_BENCH_DIMACS_TEXT_H
#define VARDOK_BENCH_DIMACS_TEXT_H

#include <charconv>
#include <cstdint>
#include <fstream>
#include <istream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/graph.h"

namespace bench_text {

/// True when text is a plain decimal (a sign, digits with at most one point, an exponent 'e' or
/// 'E' with a sign, sign and exponent optional) whose value is exactly a whole number from -2^53
/// to 2^53: what the weighted search takes, each held exactly by a double. Decided from the
/// digits, not from a rounded value: with the point moved by the exponent, every nonzero digit
/// must lie left of it, so "1.5e3" is whole and "1.0000000000000000000001" or "1e-5000" is not;
/// digits that are all zeros are 0 whatever the exponent.
inline bool parse_weight(std::string_view text, double& value) {
    const auto is_digit = [](char c) { return c >= '0' && c <= '9'; };
    const std::size_t size = text.size();
    std::size_t i = 0;
    const bool negative = i < size && text[i] == '-';
    if (i < size && (text[i] == '+' || text[i] == '-')) ++i;
    const std::size_t int_first = i;
    while (i < size && is_digit(text[i])) ++i;
    const std::size_t int_count = i - int_first;
    std::size_t frac_first = i;
    if (i < size && text[i] == '.') {
        frac_first = ++i;
        while (i < size && is_digit(text[i])) ++i;
    }
    const std::size_t frac_count = i - frac_first;
    const std::size_t count = int_count + frac_count;
    if (count == 0) return false;
    // Saturated far beyond any digit count, so that "1e99999999999999999999" stays huge.
    constexpr long long exponent_cap = 100000000000000000LL;  // 10^17
    long long exponent = 0;
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        const bool negative_exponent = i < size && text[i] == '-';
        if (i < size && (text[i] == '+' || text[i] == '-')) ++i;
        const std::size_t first = i;
        for (; i < size && is_digit(text[i]); ++i)
            if (exponent < exponent_cap) exponent = exponent * 10 + (text[i] - '0');
        if (i == first) return false;
        if (negative_exponent) exponent = -exponent;
    }
    if (i != size) return false;

    // Digit k of the mantissa, the point after digit point - 1 once the exponent has moved it.
    const auto digit = [&](long long k) {
        const std::size_t u = static_cast<std::size_t>(k);
        return u < int_count ? text[int_first + u] : text[frac_first + u - int_count];
    };
    const long long last = static_cast<long long>(count) - 1;
    const long long point = static_cast<long long>(int_count) + exponent;
    long long lead = 0;
    while (lead <= last && digit(lead) == '0') ++lead;
    if (lead > last) {
        value = negative ? -0.0 : 0.0;
        return true;
    }
    long long tail = last;
    while (digit(tail) == '0') --tail;
    if (tail >= point) return false;      // a nonzero digit right of the point
    if (point - lead > 16) return false;  // at least 10^16, beyond 2^53
    constexpr std::uint64_t limit = std::uint64_t{1} << 53;
    std::uint64_t whole = 0;
    for (long long k = lead; k < point; ++k) whole = whole * 10 + (k <= last ? digit(k) - '0' : 0);
    if (whole > limit) return false;
    value = negative ? -static_cast<double>(whole) : static_cast<double>(whole);
    return true;
}

/// True when the whole of text is a decimal integer with an optional sign that a long holds.
inline bool parse_integer(std::string_view text, long& value) {
    const char* first = text.data();
    const char* const last = first + text.size();
    if (text.size() > 1 && text[0] == '+' && text[1] != '-') ++first;  // from_chars takes no '+'
    long v = 0;
    const std::from_chars_result r = std::from_chars(first, last, v);
    if (r.ec != std::errc() || r.ptr != last) return false;
    value = v;
    return true;
}

/// The shortest text that reads back as value exactly: 9007199254740992 and 9007199254740994
/// stay apart, 1e308 is not cut to six digits.
inline std::string number_text(double value) {
    char buffer[32];
    const std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, r.ptr);
}

/// The tokens of one line, left to right: runs of characters other than blanks and tabs.
class LineTokens {
public:
    explicit LineTokens(std::string_view line) : line_(line) {}
    bool next(std::string_view& token) {
        while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
        const std::size_t first = pos_;
        while (pos_ < line_.size() && !is_blank(line_[pos_])) ++pos_;
        token = line_.substr(first, pos_ - first);
        return pos_ != first;
    }

private:
    static bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f'; }
    std::string_view line_;
    std::size_t pos_ = 0;
};

/// Reads DIMACS text ("p edge n m" or "p col n m", then "e u v" with 1-based vertices) into g;
/// a line ends at CR, LF or CRLF; comment and unknown lines are skipped, repeated edges and loops
/// are not added twice. With weights, "n v w" lines add (v - 1, w) to it, one line per vertex at
/// most and nothing after w. Numbers are read whole: "0x10", "5abc" or "2.5" is no weight, "2x"
/// no vertex. Throws std::runtime_error naming name and the line on malformed input.
inline void read_dimacs_text(std::string_view text, const std::string& name, Ugraph<BBIntrin>& g,
                             std::vector<std::pair<int, double>>* weights = nullptr) {
    long line_no = 0;
    long n = -1;
    std::vector<long> weight_line;  // per vertex, the line that weighed it; 0 for none yet
    auto where = [&] { return name + ":" + std::to_string(line_no) + ": "; };
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = pos;
        while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
        LineTokens tokens(text.substr(pos, end - pos));
        pos = end + (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n' ? 2 : 1);
        ++line_no;
        std::string_view tag;
        if (!tokens.next(tag)) continue;
        if (tag == "p") {
            std::string_view format, nt, mt;
            long m = -1;
            if (n != -1) throw std::runtime_error(where() + "second problem line");
            if (!tokens.next(format) || !tokens.next(nt) || !tokens.next(mt) || (format != "edge" && format != "col") ||
                !parse_integer(nt, n) || !parse_integer(mt, m))
                throw std::runtime_error(where() + "expected 'p edge N M'");
            if (n < 1 || n > 1000000 || m < 0)
                throw std::runtime_error(where() + "vertex count must be 1 to 1000000, edges >= 0");
            if (g.init(static_cast<int>(n)) != 0) throw std::runtime_error(where() + "graph too large");
        } else if (tag == "e") {
            std::string_view ut, vt;
            long u = 0, v = 0;
            if (n == -1) throw std::runtime_error(where() + "edge before the problem line");
            if (!tokens.next(ut) || !tokens.next(vt) || !parse_integer(ut, u) || !parse_integer(vt, v))
                throw std::runtime_error(where() + "expected 'e U V'");
            if (u < 1 || u > n || v < 1 || v > n)
                throw std::runtime_error(where() + "vertex outside 1.." + std::to_string(n));
            const int a = static_cast<int>(u - 1), b = static_cast<int>(v - 1);
            if (a != b && !g.is_edge(a, b)) g.add_edge(a, b);
        } else if (tag == "n" && weights != nullptr) {
            std::string_view vt, wt, extra;
            long v = 0;
            double w = 0;
            if (n == -1) throw std::runtime_error(where() + "vertex weight before the problem line");
            if (!tokens.next(vt) || !tokens.next(wt) || !parse_integer(vt, v))
                throw std::runtime_error(where() + "expected 'n V W'");
            if (!parse_weight(wt, w))
                throw std::runtime_error(where() + "bad weight '" + std::string(wt) +
                                         "': expected 'n V W' with W a whole number from -2^53 to 2^53");
            if (tokens.next(extra))
                throw std::runtime_error(where() + "unexpected '" + std::string(extra) +
                                         "' after the weight: expected 'n V W'");
            if (v < 1 || v > n) throw std::runtime_error(where() + "vertex outside 1.." + std::to_string(n));
            if (weight_line.empty()) weight_line.assign(static_cast<std::size_t>(n), 0);
            long& first = weight_line[static_cast<std::size_t>(v - 1)];
            if (first != 0)
                throw std::runtime_error(where() + "second weight for vertex " + std::to_string(v) +
                                         ", first on line " + std::to_string(first));
            first = line_no;
            weights->emplace_back(static_cast<int>(v - 1), w);
        }
    }
    if (n == -1) throw std::runtime_error(name + ": no problem line 'p edge N M'");
    g.set_name(name);
}

/// The stream's text, as above; a failed read is refused ("cannot read NAME"), not read in part.
inline void read_dimacs(std::istream& in, const std::string& name, Ugraph<BBIntrin>& g,
                        std::vector<std::pair<int, double>>* weights = nullptr) {
    std::string text;
    char block[1 << 16];
    while (in.read(block, sizeof block) || in.gcount() > 0) text.append(block, static_cast<std::size_t>(in.gcount()));
    // A failed read ends the loop as the end of the text does: a directory, or an I/O error.
    if (in.bad()) throw std::runtime_error("cannot read " + name);
    read_dimacs_text(text, name, g, weights);
}

/// The file's text, as above.
inline void read_dimacs(const std::string& file, Ugraph<BBIntrin>& g,
                        std::vector<std::pair<int, double>>* weights = nullptr) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file);
    read_dimacs(in, file, g, weights);
}

}  // namespace bench_text

#endif
