// Incremental clique partition: the steps cover every vertex once with cliques, on seeded and
// hand-made graphs, through both step forms and both graph types.
#include "clique/partition_inc.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/clique.h"
#include "clique/impl/partition_inc.hpp"  // for the partition over the test's own search
#include "clique/qfunc.h"
#include "graph/graph.h"
#include "graph/graph_w.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using UG = Ugraph<BBIntrin>;
using GW = Graph_W<UG, double>;

template <class G>
using Partition = CliquePartitionInc<Clique<G>>;

/// The cliques that next_clique hands out until it returns 0, with a check per step that the
/// size returned is the clique's and that n_remaining fell by it.
template <class G>
std::vector<V> cliques_by_next_clique(Partition<G>& p) {
    std::vector<V> out;
    V q;
    // The steps that search write their cliques to standard output.
    testing::internal::CaptureStdout();
    for (int guard = 0; guard <= p.g->number_of_vertices(); ++guard) {
        const int before = p.n_remaining;
        const int size = p.next_clique(q, 1.0);
        EXPECT_EQ(size, static_cast<int>(q.size()));
        EXPECT_EQ(p.n_remaining, before - size);
        if (size == 0) break;
        out.push_back(q);
    }
    testing::internal::GetCapturedStdout();
    if (p.n_remaining != 0) ADD_FAILURE() << p.n_remaining << " vertices left when the steps stopped";
    return out;
}

/// The same through next_clique_size, each clique read off the growth of taken.
template <class G>
std::vector<V> cliques_by_size(Partition<G>& p) {
    std::vector<V> out;
    const int n = p.g->number_of_vertices();
    for (int guard = 0; guard <= n; ++guard) {
        const BBIntrin before = p.taken;
        const int size = p.next_clique_size();
        V q;
        for (int v = 0; v < n; ++v)
            if (p.taken.is_bit_set(v) && !before.is_bit_set(v)) q.push_back(v);
        EXPECT_EQ(size, static_cast<int>(q.size()));
        if (size == 0) return out;
        out.push_back(q);
    }
    ADD_FAILURE() << "more steps than vertices";
    return out;
}

/// Every clique is one of g, and together they hold every vertex exactly once.
template <class G>
void expect_clique_partition(const G& g, const std::vector<V>& cliques) {
    const int n = g.number_of_vertices();
    std::vector<int> seen(static_cast<std::size_t>(n), 0);
    for (const V& q : cliques) {
        ASSERT_FALSE(q.empty());
        for (int v : q) {
            ASSERT_TRUE(v >= 0 && v < n) << v;
            ++seen[static_cast<std::size_t>(v)];
        }
        EXPECT_TRUE(qfunc::is_clique(g, q)) << testing::PrintToString(q);
    }
    for (int v = 0; v < n; ++v) EXPECT_EQ(seen[static_cast<std::size_t>(v)], 1) << "vertex " << v;
}

template <class G>
class PartitionInc : public testing::Test {};
using GraphTypes = testing::Types<UG, GW>;
TYPED_TEST_SUITE(PartitionInc, GraphTypes);

TYPED_TEST(PartitionInc, SeededGraphsArePartitionedIntoCliques) {
    LogThreshold quiet;
    for (unsigned seed = 1; seed <= 6; ++seed)
        for (double density : {0.1, 0.5, 0.9}) {
            const int n = 20 + 25 * static_cast<int>(seed);  // up to 170: rows of several blocks
            SCOPED_TRACE(testing::Message() << "seed " << seed << " n " << n << " density " << density);
            TypeParam g = random_graph<TypeParam>(n, density, seed);
            {
                Partition<TypeParam> p(g);
                ASSERT_EQ(p.init(), 0);
                const std::vector<V> cliques = cliques_by_next_clique(p);
                expect_clique_partition(g, cliques);
                // The first clique is maximal: no remaining vertex extends it.
                ASSERT_FALSE(cliques.empty());
                for (int v = 0; v < n; ++v) {
                    V bigger = cliques[0];
                    if (std::find(bigger.begin(), bigger.end(), v) != bigger.end()) continue;
                    bigger.push_back(v);
                    EXPECT_FALSE(qfunc::is_clique(g, bigger)) << "vertex " << v << " extends the first clique";
                }
                EXPECT_TRUE(p.remaining.is_empty());
            }
            {
                Partition<TypeParam> p(g);
                ASSERT_EQ(p.init(), 0);
                expect_clique_partition(g, cliques_by_size(p));
                EXPECT_EQ(p.next_clique_size(), 0);
            }
        }
}

struct HandMade {
    std::string name;
    UG g;
    std::vector<V> cliques;  // in the order both step forms take them out
};

// Greedy cliques in vertex order, each settled by the bounds or, with the base search's empty
// body, kept when the exact search finds nothing better.
std::vector<HandMade> hand_made() {
    return {
        {"no vertices", graph_of(0, {}), {}},
        {"one vertex", graph_of(1, {}), {{0}}},
        // Colour bound 1: every step takes the lowest vertex left.
        {"no edges", graph_of(4, {}), {{0}, {1}, {2}, {3}}},
        // The greedy clique meets min(n, colour bound) = n at once.
        {"complete", complete_graph(6), {{0, 1, 2, 3, 4, 5}}},
        {"path", path_graph(5), {{0, 1}, {2, 3}, {4}}},
        // Centre 0: {0, 1}, then the leaves left have core number 0, a bound of 1.
        {"star", graph_of(5, {{0, 1}, {0, 2}, {0, 3}, {0, 4}}), {{0, 1}, {2}, {3}, {4}}},
        // 0 is isolated and taken first: greedy size 1 against the triangle's k-core bound 3,
        // so the exact search runs and, finding nothing, leaves {0}.
        {"isolated vertex before a triangle", graph_of(4, {{1, 2}, {1, 3}, {2, 3}}), {{0}, {1, 2, 3}}},
    };
}

TYPED_TEST(PartitionInc, HandMadeGraphs) {
    for (const HandMade& c : hand_made()) {
        SCOPED_TRACE(c.name);
        TypeParam g = as_graph<TypeParam>(c.g);
        testing::internal::CaptureStderr();  // the empty graph's allocation reports its empty range
        std::vector<V> by_clique, by_size;
        {
            Partition<TypeParam> p(g);
            ASSERT_EQ(p.init(), 0);
            by_clique = cliques_by_next_clique(p);
            // Exhausted: further steps empty clq_out and return 0.
            V q{7, 8};
            EXPECT_EQ(p.next_clique(q, 1.0), 0);
            EXPECT_TRUE(q.empty());
            EXPECT_EQ(p.next_clique_size(), 0);
        }
        {
            Partition<TypeParam> p(g);
            ASSERT_EQ(p.init(), 0);
            by_size = cliques_by_size(p);
        }
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(by_clique, c.cliques);
        EXPECT_EQ(by_size, c.cliques);
    }
}

TEST(PartitionInc, NextCliquePrintsTheCliqueOnlyWhenTheExactSearchRan) {
    UG g = graph_of(4, {{1, 2}, {1, 3}, {2, 3}});
    Partition<UG> p(g);
    ASSERT_EQ(p.init(), 0);
    V q;
    testing::internal::CaptureStdout();
    p.next_clique(q, 0.5);
    const std::string searched = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    p.next_clique(q, 0.5);  // greedy {1, 2, 3} meets the bound: no search
    const std::string settled = testing::internal::GetCapturedStdout();
    EXPECT_EQ(searched, "0  [1]");
    EXPECT_EQ(settled, "");
    EXPECT_EQ(p.clq.run_time_limit, 0.5);
}

TEST(PartitionInc, CliquesLeaveThroughTheSearchDecodeRecord) {
    // The triangle {1, 2, 3} of this graph stands for the old vertices {0, 3, 1} (old of new).
    UG g = graph_of(4, {{1, 2}, {1, 3}, {2, 3}});
    Partition<UG> p(g);
    ASSERT_EQ(p.init(), 0);
    p.clq.decode.add_ordering({2, 0, 3, 1});
    V q;
    testing::internal::CaptureStdout();
    EXPECT_EQ(p.next_clique(q, 1.0), 1);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(q, (V{2}));
    EXPECT_EQ(p.next_clique(q, 1.0), 3);
    EXPECT_EQ(q, (V{0, 3, 1}));
}

TEST(PartitionInc, StepsBeforeInitTakeNothing) {
    UG g = complete_graph(5);
    Partition<UG> p(g);
    V q{1};
    EXPECT_EQ(p.next_clique_size(), 0);
    EXPECT_EQ(p.next_clique(q, 1.0), 0);
    EXPECT_TRUE(q.empty());
    ASSERT_EQ(p.init(), 0);
    EXPECT_EQ(p.next_clique_size(), 5);
}

/// A search whose body stores its clique with a vertex named twice and a vertex placed before.
class RepeatingSearch : public Clique<UG> {
public:
    using Clique<UG>::Clique;
    int run_non_unrolled(callback_t) override {
        res.solutions.clear();
        res.add_solution(V{3, 3, 0});
        incumbent_size = 3;
        return 0;
    }
};

TEST(PartitionInc, EachVertexOfAStepIsCountedOnceAndOnlyIfRemaining) {
    LogThreshold quiet;
    // 0 isolated first (a search runs and stores {3, 3, 0}); 0 is placed again by nothing.
    UG g = graph_of(5, {{1, 2}, {1, 3}, {2, 3}, {3, 4}});
    CliquePartitionInc<RepeatingSearch> p(g);
    ASSERT_EQ(p.init(), 0);
    EXPECT_EQ(p.next_clique_size(), 3);  // the size of the list the search left
    EXPECT_EQ(p.n_remaining, 3);         // but only 3 and 0 left the remaining vertices
    EXPECT_EQ(p.remaining.popcn64(), p.n_remaining);
    EXPECT_TRUE(p.taken.is_bit_set(0) && p.taken.is_bit_set(3));
}

}  // namespace
