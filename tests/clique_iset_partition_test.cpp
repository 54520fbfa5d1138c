// RLF partition into independent sets: covers that hold every vertex once in independent sets,
// on seeded graphs (both graph types, several presorts) and hand-made ones.
#include "clique/fast_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/graph.h"
#include "graph/graph_w.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using UG = Ugraph<BBIntrin>;
using GW = Graph_W<UG, double>;
using Cover = cover_t<V>;

template <class G>
int partition(const G& g, Cover& c, int alg = 5, bool reverse = true) {
    // The exact searches write their cliques to standard output.
    testing::internal::CaptureStdout();
    const int k = CliqueFastSort<G>::iset_partition_rlf(g, c, alg, reverse);
    testing::internal::GetCapturedStdout();
    return k;
}

/// The sets (two or more vertices each) are independent in g, the units are increasing, every
/// vertex is in exactly one of them, and k counts them.
template <class G>
void expect_iset_cover(const G& g, const Cover& c, int k) {
    const int n = g.number_of_vertices();
    EXPECT_EQ(k, static_cast<int>(c.sets.size() + c.units.size()));
    std::vector<int> seen(static_cast<std::size_t>(n), 0);
    for (const V& s : c.sets) {
        EXPECT_GE(s.size(), 2u);
        for (std::size_t i = 0; i < s.size(); ++i) {
            ASSERT_TRUE(s[i] >= 0 && s[i] < n) << s[i];
            ++seen[static_cast<std::size_t>(s[i])];
            for (std::size_t j = i + 1; j < s.size(); ++j)
                EXPECT_FALSE(g.is_edge(s[i], s[j])) << "set joins " << s[i] << " and " << s[j];
        }
    }
    EXPECT_TRUE(std::is_sorted(c.units.begin(), c.units.end()));
    for (int v : c.units) {
        ASSERT_TRUE(v >= 0 && v < n) << v;
        ++seen[static_cast<std::size_t>(v)];
    }
    for (int v = 0; v < n; ++v) EXPECT_EQ(seen[static_cast<std::size_t>(v)], 1) << "vertex " << v;
}

TEST(IsetPartitionRlf, SeededGraphsAreCoveredOnceByIndependentSets) {
    LogThreshold quiet;
    for (unsigned seed = 1; seed <= 5; ++seed)
        for (double density : {0.1, 0.5, 0.9})
            for (int alg : {5, 0, 8}) {
                const int n = 15 + 30 * static_cast<int>(seed);  // up to 165: rows of several blocks
                SCOPED_TRACE(testing::Message()
                             << "seed " << seed << " n " << n << " density " << density << " alg " << alg);
                const UG g = random_graph(n, density, seed);
                Cover c;
                const int k = partition(g, c, alg, alg != 0);
                expect_iset_cover(g, c, k);
                // The weighted instance reads only the adjacency: the same cover.
                Cover cw;
                EXPECT_EQ(partition(vertex_weighted(g), cw, alg, alg != 0), k);
                EXPECT_EQ(cw.sets, c.sets);
                EXPECT_EQ(cw.units, c.units);
            }
}

struct HandMade {
    std::string name;
    UG g;
    std::vector<V> sets;
    V units;
};

// Presort 5 reversed: the complement's vertices by degree, largest first, ties in decreasing
// vertex number; the sets come back in the numbering of g, in the order the partition took them.
std::vector<HandMade> hand_made() {
    return {
        {"one vertex", graph_of(1, {}), {}, {0}},
        // Complement without edges: the first clique has one vertex, so all are units.
        {"complete", complete_graph(5), {}, {0, 1, 2, 3, 4}},
        // Complement complete: one set of every vertex (renumbered 4..0, decoded in that order).
        {"no edges", graph_of(4, {}), {{3, 2, 1, 0}}, {}},
        // Complement the 4-cycle 0-2-1-3-0; renumbered by {3, 2, 1, 0} its greedy cliques are
        // {0, 2} and {1, 3}, that is {3, 1} and {2, 0}: one end of each edge in each set.
        {"two disjoint edges", graph_of(4, {{0, 1}, {2, 3}}), {{3, 1}, {2, 0}}, {}},
        // Complement: the leaves form K4, the centre is isolated and left as a unit.
        {"star", graph_of(5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}), {{4, 3, 2, 1}}, {0}},
        // Complement of the path 0-1-2-3-4 has degrees 3, 2, 2, 2, 3; presort 4, 0, 3, 2, 1.
        {"path", path_graph(5), {{4, 0, 2}, {3, 1}}, {}},
    };
}

TEST(IsetPartitionRlf, HandMadeGraphs) {
    LogThreshold quiet;
    for (const HandMade& c : hand_made()) {
        SCOPED_TRACE(c.name);
        Cover cover{{{9, 9}}, {9}};  // emptied first
        const int k = partition(c.g, cover);
        expect_iset_cover(c.g, cover, k);
        EXPECT_EQ(cover.sets, c.sets);
        EXPECT_EQ(cover.units, c.units);
    }
}

TEST(IsetPartitionRlf, EmptyGraphIsReportedAndGivesAnEmptyCover) {
    LogCapture log(0);
    Cover c{{{1, 2}}, {0}};
    EXPECT_EQ(partition(graph_of(0, {}), c), 0);
    EXPECT_TRUE(c.sets.empty());
    EXPECT_TRUE(c.units.empty());
    EXPECT_TRUE(log.has("iset_partition_rlf()-RLF over an empty graph")) << log.text();
}

TEST(IsetPartitionRlf, Algorithm8KeepsTheComplementNumbering) {
    const UG g = graph_of(4, {{0, 1}, {2, 3}});
    LogCapture log(0);
    Cover c;
    const int k = partition(g, c, 8, true);
    EXPECT_EQ(log.count_prefix("NONE alg."), 0) << log.text();
    // The 4-cycle unrenumbered: greedy cliques {0, 2} and {1, 3}.
    EXPECT_EQ(k, 2);
    EXPECT_EQ(c.sets, (std::vector<V>{{0, 2}, {1, 3}}));
}

TEST(IsetPartitionRlf, UnknownPresortStillCoversEveryVertex) {
    const UG g = random_graph(30, 0.4, 7u);
    for (int alg : {9, -1}) {
        SCOPED_TRACE(alg);
        LogCapture log(0);
        Cover c;
        const int k = partition(g, c, alg, false);
        EXPECT_TRUE(log.has(" GraphFastRootSort<Graph_t>::new_order-bizarre algorithm")) << log.text();
        expect_iset_cover(g, c, k);
        // Partitioned in the complement's own numbering, as algorithm 8 does.
        Cover plain;
        EXPECT_EQ(partition(g, plain, 8, false), k);
        EXPECT_EQ(c.sets, plain.sets);
        EXPECT_EQ(c.units, plain.units);
    }
}

}  // namespace
