// Helpers shared by the C++ test programs: Logger capture, colour-free console lines, seeded graphs.
#ifndef VARDOK_TESTS_SUPPORT_H
#define VARDOK_TESTS_SUPPORT_H

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/graph.h"
#include "graph/logger.h"

/// The lines of a console text with the Logger's colour codes removed.
inline std::vector<std::string> plain_lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::string plain;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\x1b') {
                while (i < line.size() && line[i] != 'm') ++i;
                continue;
            }
            plain += line[i];
        }
        lines.push_back(plain);
    }
    return lines;
}

/// G(n, p) with every pair i < j drawn once, in order, from a generator seeded with seed.
inline Ugraph<BBIntrin> random_graph(int n, double density, unsigned seed) {
    std::mt19937 gen(seed);
    const auto threshold = static_cast<std::uint32_t>(density * 4294967295.0);
    Ugraph<BBIntrin> g;
    g.init(n);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (gen() < threshold) g.add_edge(i, j);
    return g;
}

/// A maximum clique (up to 256 vertices) by a plain colour-bounded branch and bound, written apart
/// from the library's searches: P is coloured greedily class by class from its lowest vertex, and
/// the vertices are branched on from the highest colour down, each pruned by its colour number.
inline std::vector<int> reference_max_clique(const Ugraph<BBIntrin>& g) {
    using Set = std::bitset<256>;
    struct Search {
        std::vector<Set> adj;
        std::vector<int> path, best;
        void expand(Set P) {
            std::vector<std::size_t> order;
            std::vector<std::size_t> colour;
            Set U = P;
            for (std::size_t k = 1; U.any(); ++k)
                for (Set Q = U; Q.any();) {
                    std::size_t v = 0;
                    while (!Q.test(v)) ++v;
                    Q.reset(v);
                    Q &= ~adj[v];
                    U.reset(v);
                    order.push_back(v);
                    colour.push_back(k);
                }
            for (std::size_t i = order.size(); i-- > 0;) {
                if (path.size() + colour[i] <= best.size()) return;
                const std::size_t v = order[i];
                path.push_back(static_cast<int>(v));
                const Set R = P & adj[v];
                if (R.any()) {
                    expand(R);
                } else if (path.size() > best.size()) {
                    best = path;
                }
                path.pop_back();
                P.reset(v);
            }
        }
    } s;
    const int n = g.number_of_vertices();
    s.adj.resize(static_cast<std::size_t>(n));
    Set all;
    for (int i = 0; i < n; ++i) {
        all.set(static_cast<std::size_t>(i));
        for (int j = 0; j < n; ++j)
            if (i != j && g.is_edge(i, j)) s.adj[static_cast<std::size_t>(i)].set(static_cast<std::size_t>(j));
    }
    s.expand(all);
    return s.best;
}

/// The graph on the same vertices joining exactly the pairs that g does not join.
inline Ugraph<BBIntrin> complement_graph(const Ugraph<BBIntrin>& g) {
    const int n = g.number_of_vertices();
    Ugraph<BBIntrin> c;
    c.init(n);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (!g.is_edge(i, j)) c.add_edge(i, j);
    return c;
}

/// Collects the Logger lines a test provokes, at a chosen threshold, and restores the settings.

struct LogCapture {
    explicit LogCapture(int threshold = 2) : saved(Logger::predefined_type) {
        Logger::predefined_type = threshold;
        Logger::string_stream.str("");
        Logger::use_string_stream = true;
    }
    ~LogCapture() {
        Logger::use_string_stream = false;
        Logger::string_stream.str("");
        Logger::predefined_type = saved;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::string text() const { return Logger::string_stream.str(); }
    std::vector<std::string> lines() const { return plain_lines(text()); }
    int saved;
};

#endif
