// DIMACS graph text as the benchmarks read it.
#ifndef VARDOK_BENCH_DIMACS_TEXT_H
#define VARDOK_BENCH_DIMACS_TEXT_H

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

/// Reads DIMACS text ("p edge n m" or "p col n m", then "e u v" with 1-based vertices) into g;
/// comment and unknown lines are skipped, repeated edges and loops are not added twice. With
/// weights, "n v w" lines add (v - 1, w) to it. Throws std::runtime_error naming name and the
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
            std::string format;
            long m = -1;
            if (n != -1) throw std::runtime_error(where() + "second problem line");
            if (!(ls >> format >> n >> m) || (format != "edge" && format != "col"))
                throw std::runtime_error(where() + "expected 'p edge N M'");
            if (n < 1 || n > 1000000 || m < 0)
                throw std::runtime_error(where() + "vertex count must be 1 to 1000000, edges >= 0");
            if (g.init(static_cast<int>(n)) != 0) throw std::runtime_error(where() + "graph too large");
        } else if (tag == "e") {
            long u = 0, v = 0;
            if (n == -1) throw std::runtime_error(where() + "edge before the problem line");
            if (!(ls >> u >> v)) throw std::runtime_error(where() + "expected 'e U V'");
            if (u < 1 || u > n || v < 1 || v > n)
                throw std::runtime_error(where() + "vertex outside 1.." + std::to_string(n));
            const int a = static_cast<int>(u - 1), b = static_cast<int>(v - 1);
            if (a != b && !g.is_edge(a, b)) g.add_edge(a, b);
        } else if (tag == "n" && weights != nullptr) {
            long v = 0;
            double w = 0;
            if (n == -1) throw std::runtime_error(where() + "vertex weight before the problem line");
            if (!(ls >> v >> w)) throw std::runtime_error(where() + "expected 'n V W'");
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
