// Helpers shared by the C++ test programs: graph builders, seeded random graphs, a reference
// maximum clique, the Logger and easylogging++ captures and colour-free console lines.
#ifndef VARDOK_TESTS_SUPPORT_H
#define VARDOK_TESTS_SUPPORT_H

#include <gtest/gtest.h>

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/graph.h"
#include "graph/graph_w.h"
#include "graph/logger.h"

using Edges = std::vector<std::pair<int, int>>;

#if defined(__SANITIZE_ADDRESS__)
// The sanitizer runtime's count of the bytes its allocator has handed out.
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

/// Bytes the allocator has handed out and not taken back, heap and mapped blocks together. Under
/// AddressSanitizer the C library's figures stay zero: its allocator keeps its own count.
inline double heap_bytes_in_use() {
#if defined(__SANITIZE_ADDRESS__)
    return static_cast<double>(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 m = mallinfo2();
    return static_cast<double>(m.uordblks) + static_cast<double>(m.hblkhd);
#endif
}

// ---- graphs

/// The graph on n vertices with the listed edges: Ugraph, directed Graph, Graph_W or Graph_EW
/// over BBIntrin. A Graph_W gets the uneven weights of vertex_weighted and a Graph_EW the table
/// of edge_weighted, so that a routine that must ignore weights cannot pass by chance.
template <class G = Ugraph<BBIntrin>>
G graph_of(int n, const Edges& edges);

/// Graph_W over g; vertex v weighs w[v], or 100 - v when w is empty.
inline Graph_W<Ugraph<BBIntrin>, double> vertex_weighted(const Ugraph<BBIntrin>& g, std::vector<double> w = {}) {
    const int n = g.number_of_vertices();
    Graph_W<Ugraph<BBIntrin>, double> out;
    out.init(n, 1.0);
    out.g = g;
    if (w.empty())
        for (int v = 0; v < n; ++v) w.push_back(100.0 - v);
    out.w = std::move(w);
    return out;
}

/// Graph_EW over g with every entry of its table at fill.
inline Graph_EW<Ugraph<BBIntrin>, double> edge_weighted(const Ugraph<BBIntrin>& g,
                                                        double fill = Graph_EW<Ugraph<BBIntrin>, double>::NO_WEIGHT) {
    Graph_EW<Ugraph<BBIntrin>, double> out;
    out.init(g.number_of_vertices(), fill);
    out.g = g;
    return out;
}

/// g as one of the graph types the searches take.
template <class G>
G as_graph(const Ugraph<BBIntrin>& g) {
    if constexpr (std::is_same<G, Graph_W<Ugraph<BBIntrin>, double>>::value) {
        return vertex_weighted(g);
    } else if constexpr (std::is_same<G, Graph_EW<Ugraph<BBIntrin>, double>>::value) {
        return edge_weighted(g);
    } else {
        static_assert(std::is_same<G, Ugraph<BBIntrin>>::value, "no builder for this graph type");
        return g;
    }
}

template <class G>
G graph_of(int n, const Edges& edges) {
    if constexpr (std::is_same<G, Graph<BBIntrin>>::value || std::is_same<G, Ugraph<BBIntrin>>::value) {
        G g;
        g.init(n);
        for (const auto& e : edges) g.add_edge(e.first, e.second);
        return g;
    } else {
        return as_graph<G>(graph_of(n, edges));
    }
}

inline Ugraph<BBIntrin> complete_graph(int n) {
    Edges e;
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j) e.emplace_back(i, j);
    return graph_of(n, e);
}

/// 0 - 1 - ... - n-1.
inline Ugraph<BBIntrin> path_graph(int n) {
    Edges e;
    for (int i = 0; i + 1 < n; ++i) e.emplace_back(i, i + 1);
    return graph_of(n, e);
}

/// G(n, p), each pair i < j drawn once, in order, from gen; in the directed Graph each ordered
/// pair i != j.
template <class G = Ugraph<BBIntrin>>
G random_graph(int n, double density, std::mt19937& gen) {
    const auto threshold = static_cast<std::uint32_t>(density * 4294967295.0);
    if constexpr (std::is_same<G, Graph<BBIntrin>>::value) {
        G g;
        g.init(n);
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (i != j && gen() < threshold) g.add_edge(i, j);
        return g;
    } else {
        Ugraph<BBIntrin> g;
        g.init(n);
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                if (gen() < threshold) g.add_edge(i, j);
        return as_graph<G>(g);
    }
}

/// The same from a generator seeded with seed.
template <class G = Ugraph<BBIntrin>>
G random_graph(int n, double density, unsigned seed) {
    std::mt19937 gen(seed);
    return random_graph<G>(n, density, gen);
}

/// The set of n bits holding members.
inline BBIntrin bitset_of(int n, const std::vector<int>& members) {
    BBIntrin bb(n);
    for (int v : members) bb.set_bit(v);
    return bb;
}

// ---- reference maximum clique

/// Size of a largest clique, for graphs of at most CAPACITY vertices. It reads the graph through
/// is_edge only and shares nothing with the library's searches: a plain recursion over
/// std::bitset rows. The one refinement is the classic colour bound: the candidates are coloured
/// greedily, class after class from the lowest vertex (any proper colouring bounds a clique), and
/// branched on from the highest colour down, each pruned by its colour number.
class ReferenceClique {
public:
    static constexpr int CAPACITY = 256;
    using Set = std::bitset<CAPACITY>;

    template <class G>
    explicit ReferenceClique(const G& g) : adj(static_cast<std::size_t>(g.number_of_vertices())) {
        const int n = g.number_of_vertices();
        if (n > CAPACITY)
            throw std::invalid_argument("ReferenceClique: graph of " + std::to_string(n) + " vertices, at most 256");
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (i != j && g.is_edge(i, j)) adj[static_cast<std::size_t>(i)].set(static_cast<std::size_t>(j));
    }

    /// Size of a largest clique among the vertices of among.
    int of(const Set& among) {
        best = 0;
        expand(among, 0);
        return best;
    }

    /// Size of a largest clique of the graph.
    int omega() {
        Set all;
        for (std::size_t v = 0; v < adj.size(); ++v) all.set(v);
        return of(all);
    }

private:
    void expand(Set P, int size) {
        std::vector<std::size_t> order;
        std::vector<int> colour;
        Set U = P;
        for (int k = 1; U.any(); ++k) {
            for (Set Q = U; Q.any();) {
                const std::size_t v = Q._Find_first();
                Q.reset(v);
                Q &= ~adj[v];
                U.reset(v);
                order.push_back(v);
                colour.push_back(k);
            }
        }
        for (std::size_t i = order.size(); i-- > 0;) {
            if (size + colour[i] <= best) return;
            const std::size_t v = order[i];
            const Set R = P & adj[v];
            if (R.none())
                best = std::max(best, size + 1);
            else
                expand(R, size + 1);
            P.reset(v);
        }
    }

    std::vector<Set> adj;
    int best = 0;
};

template <class G>
int reference_omega(const G& g) {
    return ReferenceClique(g).omega();
}

/// Weight of a heaviest clique of a vertex-weighted graph of at most 256 vertices with any finite
/// weights, read through is_edge and weight only: a plain recursion over std::bitset rows that
/// weighs every clique it builds, not only maximal ones (a vertex of negative weight makes a
/// clique lighter), each node bounded by a greedy colouring of its candidates (classes from the
/// lowest vertex; a clique takes at most one vertex of a class, so the classes' heaviest weights,
/// or 0 when that is negative, add up to a bound). On graphs of at most 16 vertices it checks
/// every non-empty vertex subset instead. A graph without vertices weighs 0.
class ReferenceWeightedClique {
public:
    static constexpr int CAPACITY = 256;
    using Set = std::bitset<CAPACITY>;

    explicit ReferenceWeightedClique(const Graph_W<Ugraph<BBIntrin>, double>& g)
        : adj(static_cast<std::size_t>(g.number_of_vertices())), weight(g.w) {
        const int n = g.number_of_vertices();
        if (n > CAPACITY)
            throw std::invalid_argument("ReferenceWeightedClique: graph of " + std::to_string(n) +
                                        " vertices, at most 256");
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (i != j && g.g.is_edge(i, j)) adj[static_cast<std::size_t>(i)].set(static_cast<std::size_t>(j));
    }

    double max_weight() {
        const std::size_t n = adj.size();
        if (n == 0) return 0;
        best = -std::numeric_limits<double>::infinity();
        if (n <= 16) {
            for (unsigned mask = 1; mask < (1u << n); ++mask) {
                double total = 0;
                bool clique = true;
                for (std::size_t i = 0; i < n && clique; ++i) {
                    if (!(mask >> i & 1u)) continue;
                    total += weight[i];
                    for (std::size_t j = i + 1; j < n && clique; ++j)
                        if ((mask >> j & 1u) && !adj[i].test(j)) clique = false;
                }
                if (clique) best = std::max(best, total);
            }
            return best;
        }
        Set all;
        for (std::size_t v = 0; v < n; ++v) all.set(v);
        expand(all, 0);
        return best;
    }

private:
    void expand(Set P, double w) {
        std::vector<std::size_t> order;
        std::vector<double> bound;  // bound[i]: heaviest weights of the classes up to order[i]'s
        double sum = 0;
        for (Set U = P; U.any();) {
            double top = 0;
            for (Set Q = U; Q.any();) {
                const std::size_t v = Q._Find_first();
                Q.reset(v);
                Q &= ~adj[v];
                U.reset(v);
                top = std::max(top, weight[v]);
                order.push_back(v);
                bound.push_back(sum + top);
            }
            sum += top;
        }
        for (std::size_t i = order.size(); i-- > 0;) {
            if (w + bound[i] <= best) return;
            const std::size_t v = order[i];
            const Set R = P & adj[v];
            best = std::max(best, w + weight[v]);
            if (R.any()) expand(R, w + weight[v]);
            P.reset(v);
        }
    }

    std::vector<Set> adj;
    std::vector<double> weight;
    double best = 0;
};

inline double reference_max_weight(const Graph_W<Ugraph<BBIntrin>, double>& g) {
    return ReferenceWeightedClique(g).max_weight();
}

// ---- files

/// A path in the temporary folder named after the running test, so that tests never collide.
inline std::string temp_path(const std::string& name) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    return (std::filesystem::temp_directory_path() / (std::string("vardok_") + info->name() + "_" + name)).string();
}

/// The lines of a text file; none when it cannot be read.
inline std::vector<std::string> file_lines(const std::string& path) {
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

/// The tab-separated fields of a line.
inline std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, '\t')) out.push_back(field);
    return out;
}

// ---- console and Logger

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

inline ::testing::AssertionResult Contains(const std::string& text, const std::string& part) {
    if (text.find(part) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\"" << part << "\" not in:\n" << text;
}

/// The Logger writes to standard output; a death test only sees the child's standard error.
inline void stdout_to_stderr() {
    std::cout.flush();
    std::fflush(stdout);
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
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

/// Sets the Logger's threshold for a scope (-1: silent) and puts the old one back.
struct LogThreshold {
    explicit LogThreshold(int threshold = -1) : saved(Logger::predefined_type) { Logger::predefined_type = threshold; }
    ~LogThreshold() { Logger::predefined_type = saved; }
    LogThreshold(const LogThreshold&) = delete;
    LogThreshold& operator=(const LogThreshold&) = delete;
    int saved;
};

/// Collects the Logger lines a test provokes, at a chosen threshold, and restores the settings.
struct LogCapture : LogThreshold {
    explicit LogCapture(int threshold = 2) : LogThreshold(threshold) {
        Logger::string_stream.str("");
        Logger::use_string_stream = true;
    }
    ~LogCapture() {
        Logger::use_string_stream = false;
        Logger::string_stream.str("");
    }
    std::string text() const { return Logger::string_stream.str(); }
    std::vector<std::string> lines() const { return plain_lines(text()); }
    bool has(const std::string& line) const {
        const std::vector<std::string> all = lines();
        return std::find(all.begin(), all.end(), line) != all.end();
    }
    int count_prefix(const std::string& prefix) const {
        int k = 0;
        for (const std::string& l : lines()) k += l.rfind(prefix, 0) == 0 ? 1 : 0;
        return k;
    }
};

// ---- easylogging++

// Only the programs that link the pipeline, and so share its easylogging++ definitions, may see
// the header.
#ifdef ELPP_NO_DEFAULT_LOG_FILE
#include <easylogging++.h>

/// One line written through easylogging++.
struct ElRecord {
    el::Level level;
    std::string logger;
    std::string message;
    std::string file;
    std::string func;
};

/// Records every line written through easylogging++ while it lives and keeps the pipeline's
/// loggers, "default" and "performance", off the console; both get their configuration back.
class ElCapture {
public:
    ElCapture() {
        if (active() != nullptr) throw std::logic_error("ElCapture: one capture at a time");
        for (const char* id : LOGGERS) {
            saved_.push_back(*el::Loggers::getLogger(id)->configurations());
            el::Loggers::reconfigureLogger(id, el::ConfigurationType::ToStandardOutput, "false");
        }
        active() = this;
        el::Helpers::installLogDispatchCallback<Sink>("ElCapture");
    }
    ~ElCapture() {
        el::Helpers::uninstallLogDispatchCallback<Sink>("ElCapture");
        active() = nullptr;
        for (std::size_t i = 0; i < saved_.size(); ++i) el::Loggers::reconfigureLogger(LOGGERS[i], saved_[i]);
    }
    ElCapture(const ElCapture&) = delete;
    ElCapture& operator=(const ElCapture&) = delete;

    /// The messages of one level, from every logger.
    std::vector<std::string> messages(el::Level level) const {
        std::vector<std::string> out;
        for (const ElRecord& r : records)
            if (r.level == level) out.push_back(r.message);
        return out;
    }
    std::vector<std::string> messages(const std::string& logger, el::Level level) const {
        std::vector<std::string> out;
        for (const ElRecord& r : records)
            if (r.logger == logger && r.level == level) out.push_back(r.message);
        return out;
    }
    /// Whether "default" wrote exactly this message at this level.
    bool logged(el::Level level, const std::string& text) const {
        const std::vector<std::string> m = messages("default", level);
        return std::find(m.begin(), m.end(), text) != m.end();
    }

    std::vector<ElRecord> records;

private:
    static constexpr const char* LOGGERS[] = {"default", "performance"};

    class Sink : public el::LogDispatchCallback {
    protected:
        void handle(const el::LogDispatchData* data) override {
            const el::LogMessage* m = data->logMessage();
            if (active() != nullptr)
                active()->records.push_back({m->level(), m->logger()->id(), m->message(), m->file(), m->func()});
        }
    };
    static ElCapture*& active() {
        static ElCapture* capture = nullptr;
        return capture;
    }

    std::vector<el::Configurations> saved_;
};
#endif

#endif
