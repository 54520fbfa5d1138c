// DIMACS graph text as the benchmarks read it, and weights as they print them.
#ifndef VARDOK_BENCH_DIMACS_TEXT_H
#define VARDOK_BENCH_DIMACS_TEXT_H

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/graph.h"

namespace bench_text {

/// True when the whole of text is a plain decimal number: a sign, digits with at most one
/// decimal point (one digit at least), an exponent "e" or "E" with a sign and one digit at least,
/// sign and exponent optional. value is then the nearest double; hexadecimal, "inf", "nan" and
/// numbers beyond the largest double are refused, numbers below the smallest are rounded.
inline bool parse_decimal(const std::string& text, double& value) {
    const auto digits = [&text](std::size_t& i) {
        const std::size_t start = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - start;
    };
    const auto sign = [&text](std::size_t& i) {
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    };
    std::size_t i = 0;
    sign(i);
    std::size_t mantissa = digits(i);
    if (i < text.size() && text[i] == '.') mantissa += digits(++i);
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        sign(++i);
        if (digits(i) == 0) return false;
    }
    if (i != text.size()) return false;
    // strtod, not from_chars: from_chars takes no "+" and reports underflow as out of range.
    const double v = std::strtod(text.c_str(), nullptr);
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

/// True when text is a plain decimal (as parse_decimal reads it) whose value is a whole number
/// from -2^53 to 2^53: what the weighted search takes, each held exactly by a double. Read in
/// long double first, so that 9007199254740993 is not taken for the 2^53 a double rounds it to.
inline bool parse_weight(const std::string& text, double& value) {
    double nearest = 0;
    if (!parse_decimal(text, nearest)) return false;
    const long double v = std::strtold(text.c_str(), nullptr);
    if (!(std::fabs(v) <= 9007199254740992.0L) || v != std::trunc(v)) return false;
    value = static_cast<double>(v);
    return true;
}

/// True when the whole of text is a decimal integer with an optional sign that a long holds.
inline bool parse_integer(const std::string& text, long& value) {
    std::size_t i = text.size() > 1 && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (i == text.size()) return false;
    for (std::size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9') return false;
    errno = 0;
    const long v = std::strtol(text.c_str(), nullptr, 10);
    if (errno == ERANGE) return false;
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

/// Reads DIMACS text ("p edge n m" or "p col n m", then "e u v" with 1-based vertices) into g;
/// comment and unknown lines are skipped, repeated edges and loops are not added twice. With
/// weights, "n v w" lines add (v - 1, w) to it. Numbers are read whole: "0x10", "5abc" or "2.5"
/// is no weight, "2x" no vertex. Throws std::runtime_error naming name and the
/// line on malformed input.
inline void read_dimacs(std::istream& in, const std::string& name, Ugraph<BBIntrin>& g,
                        std::vector<std::pair<int, double>>* weights = nullptr) {
    std::string line;
    long line_no = 0;
    long n = -1;
    auto where = [&] { return name + ":" + std::to_string(line_no) + ": "; };
    while (std::getline(in, line)) {
        ++line_no;
        std::istringstream ls(line);
        std::string tag;
        if (!(ls >> tag)) continue;
        if (tag == "p") {
            std::string format, nt, mt;
            long m = -1;
            if (n != -1) throw std::runtime_error(where() + "second problem line");
            if (!(ls >> format >> nt >> mt) || (format != "edge" && format != "col") || !parse_integer(nt, n) ||
                !parse_integer(mt, m))
                throw std::runtime_error(where() + "expected 'p edge N M'");
            if (n < 1 || n > 1000000 || m < 0)
                throw std::runtime_error(where() + "vertex count must be 1 to 1000000, edges >= 0");
            if (g.init(static_cast<int>(n)) != 0) throw std::runtime_error(where() + "graph too large");
        } else if (tag == "e") {
            std::string ut, vt;
            long u = 0, v = 0;
            if (n == -1) throw std::runtime_error(where() + "edge before the problem line");
            if (!(ls >> ut >> vt) || !parse_integer(ut, u) || !parse_integer(vt, v))
                throw std::runtime_error(where() + "expected 'e U V'");
            if (u < 1 || u > n || v < 1 || v > n)
                throw std::runtime_error(where() + "vertex outside 1.." + std::to_string(n));
            const int a = static_cast<int>(u - 1), b = static_cast<int>(v - 1);
            if (a != b && !g.is_edge(a, b)) g.add_edge(a, b);
        } else if (tag == "n" && weights != nullptr) {
            std::string vt, wt;
            long v = 0;
            double w = 0;
            if (n == -1) throw std::runtime_error(where() + "vertex weight before the problem line");
            if (!(ls >> vt >> wt) || !parse_integer(vt, v)) throw std::runtime_error(where() + "expected 'n V W'");
            if (!parse_weight(wt, w))
                throw std::runtime_error(where() + "bad weight '" + wt +
                                         "': expected 'n V W' with W a whole number from -2^53 to 2^53");
            if (v < 1 || v > n) throw std::runtime_error(where() + "vertex outside 1.." + std::to_string(n));
            weights->emplace_back(static_cast<int>(v - 1), w);
        }
    }
    if (n == -1) throw std::runtime_error(name + ": no problem line 'p edge N M'");
    g.set_name(name);
}

/// The file's text, as above.
inline void read_dimacs(const std::string& file, Ugraph<BBIntrin>& g,
                        std::vector<std::pair<int, double>>* weights = nullptr) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot open " + file);
    read_dimacs(in, file, g, weights);
}

}  // namespace bench_text

#endif
