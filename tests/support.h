// Helpers shared by the C++ test programs: Logger capture, colour-free console lines, seeded graphs.
#ifndef VARDOK_TESTS_SUPPORT_H
#define VARDOK_TESTS_SUPPORT_H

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
