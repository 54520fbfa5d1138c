/*
 * Checks, with GoogleTest, the graph classes that keep one BBIntrin bitset row per vertex. It
 * covers sizing and re-sizing, the name and aux texts, adding and removing edges together with the
 * cached count n_edges, density, edge counts over a vertex set, vertex removal, copy assignment
 * and the complement. Inputs come from graph_of, random_graph and bitset_of of the shared test
 * support. Random graphs of 63 to 150 vertices are compared with brute-force loops over is_edge,
 * so rows that span several 64-bit blocks are covered. expect_rows_clean runs after many
 * row-rebuilding steps and checks that no row holds its own vertex or any bit at or past
 * n_vertices.
 */
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/graph.h"
#include "tests/support.h"

namespace {

// UG is the undirected class and DG the directed one. Both are tested with the same helpers.
typedef Ugraph<BBIntrin> UG;
typedef Graph<BBIntrin> DG;

// init writes its failure message between these two codes, so the expected stdout includes them.
const std::string RED = "\x1b[1;31m";
const std::string RESET = "\x1b[0m";

// Rows must never hold bits at or beyond n_vertices (the searches AND whole blocks).
void expect_rows_clean(const DG& g) {
    // There must be exactly one row per vertex.
    ASSERT_EQ(g.rows.size(), static_cast<std::size_t>(g.n_vertices));
    for (int v = 0; v < g.n_vertices; ++v) {
        const BBIntrin& r = g.row(v);
        ASSERT_EQ(r.nBB, g.n_blocks);
        EXPECT_FALSE(r.is_bit_set(v)) << "self-loop at " << v;
        // Checks from n up to the end of the last block. For example, n = 65 has 2 blocks, so bits
        // 65 to 127 must all be clear.
        for (int b = g.n_vertices; b < 64 * r.nBB; ++b) EXPECT_FALSE(r.is_bit_set(b)) << "row " << v << " bit " << b;
    }
}

TEST(GraphInit, SizesRowsAndBlocks) {
    struct Case {
        int n;
        int blocks;
    };
    // The block count is n / 64 rounded up, but never below 1: 0 gives 1, 64 gives 1, 65 gives 2
    // and 130 gives 3.
    for (const Case& c : {Case{0, 1}, Case{1, 1}, Case{64, 1}, Case{65, 2}, Case{130, 3}}) {
        SCOPED_TRACE(c.n);
        UG g;
        EXPECT_EQ(g.number_of_blocks(), 0);
        EXPECT_EQ(g.init(c.n), 0);
        EXPECT_EQ(g.number_of_vertices(), c.n);
        EXPECT_EQ(g.number_of_blocks(), c.blocks);
        // false forces a count over the rows instead of returning the cache.
        EXPECT_EQ(g.number_of_edges(false), 0u);
        expect_rows_clean(g);
    }
}

TEST(GraphInit, ReinitDropsEdgesAndKeepsName) {
    UG g = graph_of<UG>(5, {{0, 1}, {3, 4}});
    g.set_name("g");
    // Re-initialising a graph with edges clears them and the cache, but keeps the name.
    ASSERT_EQ(g.init(3), 0);
    EXPECT_EQ(g.n_edges, 0u);
    EXPECT_EQ(g.number_of_edges(false), 0u);
    EXPECT_EQ(g.name(), "g");
    expect_rows_clean(g);
}

TEST(GraphInit, NegativeSizeFailsAndLeavesNoVertices) {
    UG g = graph_of<UG>(5, {{0, 1}});
    testing::internal::CaptureStdout();
    // A failed init returns -1, prints its message, and leaves no vertices rather than keeping the
    // old five.
    EXPECT_EQ(g.init(-1), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              RED + "memory for graph not allocated-Graph<T>::init" + RESET + "\n");
    EXPECT_EQ(g.number_of_vertices(), 0);
    EXPECT_EQ(g.number_of_blocks(), 0);
    EXPECT_EQ(g.number_of_edges(false), 0u);
}

// 2^31 - 1 vertices need about 5e17 bytes of rows: refused up front, not left to the kernel's
// out-of-memory killer one row at a time.
TEST(GraphInit, SizeBeyondThePhysicalMemoryFails) {
    UG g = graph_of<UG>(5, {{0, 1}});
    testing::internal::CaptureStdout();
    // The size is the largest int.
    EXPECT_EQ(g.init(std::numeric_limits<int>::max()), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              RED + "memory for graph not allocated-Graph<T>::init" + RESET + "\n");
    EXPECT_EQ(g.number_of_vertices(), 0);
}

TEST(GraphTexts, SetNameEmptiesAuxTextAndResetEmptiesAll) {
    UG g = graph_of<UG>(3, {{0, 1}});
    g.aux_text = "aux";
    // Setting the name also empties aux_text. reset then empties both texts and all rows.
    g.set_name("p3");
    EXPECT_EQ(g.name(), "p3");
    EXPECT_EQ(g.aux_text, "");
    g.aux_text = "aux";
    g.reset();
    EXPECT_EQ(g.name(), "");
    EXPECT_EQ(g.aux_text, "");
    EXPECT_TRUE(g.rows.empty());
    EXPECT_EQ(g.number_of_vertices(), 0);
    EXPECT_EQ(g.number_of_blocks(), 0);
    EXPECT_EQ(g.n_edges, 0u);
}

TEST(GraphEdges, UndirectedEdgeSetsBothRowsDirectedOnlyOne) {
    // Vertices 2 and 66 lie in different blocks, so both rows are written across blocks.
    UG u = graph_of<UG>(70, {{2, 66}});
    EXPECT_TRUE(u.is_edge(2, 66));
    EXPECT_TRUE(u.is_edge(66, 2));
    // Removing in the reverse order still clears both directions of an undirected edge.
    u.remove_edge(66, 2);
    EXPECT_FALSE(u.is_edge(2, 66));
    EXPECT_FALSE(u.is_edge(66, 2));

    DG d = graph_of<DG>(70, {{2, 66}});
    EXPECT_TRUE(d.is_edge(2, 66));
    EXPECT_FALSE(d.is_edge(66, 2));
}

template <class G>
void check_self_loops_ignored() {
    G g = graph_of<G>(5, {{0, 1}});
    // Adding or removing a self-loop changes neither the rows nor the count of 1.
    g.add_edge(3, 3);
    EXPECT_FALSE(g.is_edge(3, 3));
    EXPECT_EQ(g.n_edges, 1u);
    g.remove_edge(3, 3);
    EXPECT_EQ(g.n_edges, 1u);
    expect_rows_clean(g);
}

TEST(GraphEdges, SelfLoopsChangeNothing) {
    check_self_loops_ignored<UG>();
    check_self_loops_ignored<DG>();
}

TEST(GraphEdges, CacheCountsRepeatsUntilFullCount) {
    // The same edge is added twice. The cache counts both adds (2), but a full count finds one
    // edge and stores 1, which the next cached query returns.
    UG g = graph_of<UG>(2, {{0, 1}, {0, 1}});
    EXPECT_EQ(g.number_of_edges(true), 2u);
    EXPECT_EQ(g.number_of_edges(false), 1u);
    EXPECT_EQ(g.number_of_edges(true), 1u);
}

// Removing an edge that is not there must not move the cache (it used to wrap below 0).
TEST(GraphEdges, RemovingAbsentEdgeKeepsCount) {
    UG g = graph_of<UG>(3, {{0, 1}, {1, 2}});
    // A real removal lowers the cache from 2 to 1. The absent edges 0-1 and 0-2 below leave it as
    // it is.
    g.remove_edge(0, 1);
    EXPECT_EQ(g.number_of_edges(true), 1u);
    g.remove_edge(0, 1);
    g.remove_edge(0, 2);
    EXPECT_EQ(g.number_of_edges(true), 1u);
    g.remove_edge(2, 1);
    EXPECT_EQ(g.n_edges, 0u);
    g.remove_edge(2, 1);
    EXPECT_EQ(g.n_edges, 0u);
    EXPECT_EQ(g.number_of_edges(true), 0u);

    UG fresh;
    fresh.init(4);
    fresh.remove_edge(1, 3);
    EXPECT_EQ(fresh.number_of_edges(true), 0u);

    DG d = graph_of<DG>(2, {{0, 1}});
    // Only the arc 0->1 exists, so removing 1->0 changes neither the rows nor the count.
    d.remove_edge(1, 0);  // the reverse arc is absent
    EXPECT_TRUE(d.is_edge(0, 1));
    EXPECT_EQ(d.number_of_edges(true), 1u);
    d.remove_edge(0, 1);
    d.remove_edge(0, 1);
    EXPECT_EQ(d.n_edges, 0u);
}

// An unknown cache (0) stays unknown when an edge goes, and the next lazy query counts.
TEST(GraphEdges, RemovingWithUnknownCacheRecounts) {
    UG g = graph_of<UG>(3, {{0, 1}, {1, 2}});
    g.n_edges = 0;
    g.remove_edge(0, 1);
    EXPECT_EQ(g.n_edges, 0u);
    EXPECT_EQ(g.number_of_edges(true), 1u);
}

TEST(GraphDensity, ByClassAndSize) {
    // One undirected edge among 1 pair gives 1.0. One arc among 2 ordered pairs gives 0.5.
    EXPECT_DOUBLE_EQ(graph_of<UG>(2, {{0, 1}}).density(), 1.0);
    EXPECT_DOUBLE_EQ(graph_of<DG>(2, {{0, 1}}).density(), 0.5);
    // 3 edges of 4 * 3 / 2 = 6 pairs
    EXPECT_DOUBLE_EQ(graph_of<UG>(4, {{0, 1}, {1, 2}, {0, 2}}).density(), 0.5);
    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        // With 0 or 1 vertex there are no pairs, so the density is 0 / 0, which is NaN.
        EXPECT_TRUE(std::isnan(graph_of<UG>(n, {}).density()));
        EXPECT_TRUE(std::isnan(graph_of<DG>(n, {}).density()));
    }
}

TEST(GraphEdgeCounts, SetQueriesOnTriangle) {
    UG g = graph_of<UG>(4, {{0, 1}, {1, 2}, {0, 2}, {2, 3}});
    const BBIntrin tri = bitset_of(4, {0, 1, 2});
    // number_of_edges(set) counts each undirected edge from both ends: the 3 triangle edges give
    // 6. number_of_edges_in counts each edge once, giving 3. The edge 2-3 leaves the set and
    // counts in neither.
    EXPECT_EQ(g.number_of_edges(tri), 6u);
    EXPECT_EQ(g.number_of_edges_in(tri), 3u);
    const BBIntrin pair = bitset_of(4, {1, 3});
    EXPECT_EQ(g.number_of_edges(pair), 0u);
    EXPECT_EQ(g.number_of_edges_in(pair), 0u);
    EXPECT_EQ(g.number_of_edges_in(bitset_of(4, {})), 0u);
    EXPECT_EQ(g.n_edges, 4u) << "set queries must not touch the cache";
}

// Brute-force counts through is_edge on graphs whose rows span several blocks.
TEST(GraphEdgeCounts, MatchBruteForceAcrossBlocks) {
    for (unsigned seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        const int n = 150;
        UG u = random_graph<UG>(n, 0.3, seed);
        DG d = random_graph<DG>(n, 0.3, seed + 100);
        std::mt19937 gen(seed + 200);
        std::bernoulli_distribution pick(0.5);
        BBIntrin set(n, true);
        std::vector<int> members;
        for (int v = 0; v < n; ++v) {
            if (pick(gen)) {
                set.set_bit(v);
                members.push_back(v);
            }
        }

        // d_all sums over all ordered pairs and u_all over i < j only. u_set counts ordered pairs
        // inside the set, so it must be twice u_in.
        std::uint64_t u_all = 0, d_all = 0, u_set = 0, d_set = 0, u_in = 0;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                d_all += d.is_edge(i, j);
                if (i < j) u_all += u.is_edge(i, j);
            }
        }
        for (int i : members) {
            for (int j : members) {
                u_set += u.is_edge(i, j);
                d_set += d.is_edge(i, j);
                if (i < j) u_in += u.is_edge(i, j);
            }
        }
        EXPECT_EQ(u.number_of_edges(false), u_all);
        EXPECT_EQ(d.number_of_edges(false), d_all);
        EXPECT_EQ(u.number_of_edges(set), u_set);
        EXPECT_EQ(u_set, 2 * u_in);
        EXPECT_EQ(d.number_of_edges(set), d_set);
        EXPECT_EQ(u.number_of_edges_in(set), u_in);
    }
}

// A set of a different size than the graph: only its vertices below n count, and nothing is read
// past either the set's blocks or the graph's rows.
TEST(GraphEdgeCounts, SetOfOtherSizeIsClipped) {
    // The edge 63-64 crosses a block boundary. The 64-bit set keeps 0-1 and 1-63, giving 2 edges,
    // or 4 when counted from both ends. 63-64 and 64-129 drop out because 64 is not in the set.
    UG g = graph_of<UG>(130, {{0, 1}, {1, 63}, {63, 64}, {64, 129}});
    const BBIntrin small = bitset_of(64, {0, 1, 63});  // one block against three
    EXPECT_EQ(g.number_of_edges_in(small), 2u);
    EXPECT_EQ(g.number_of_edges(small), 4u);

    UG h = graph_of<UG>(10, {{0, 9}, {3, 4}});
    BBIntrin big(300, true);
    // All 10 real vertices are in the set, so both edges count.
    big.set_bit(0, 299);  // vertices 10..299 do not exist
    EXPECT_EQ(h.number_of_edges_in(big), 2u);
    EXPECT_EQ(h.number_of_edges(big), 4u);
    // A set with no blocks counts nothing.
    EXPECT_EQ(h.number_of_edges_in(BBIntrin()), 0u);  // a set without blocks
}

TEST(GraphRemoveVertices, SmallCases) {
    {
        SCOPED_TRACE("path 0-1-2 without 1");
        UG g = graph_of<UG>(3, {{0, 1}, {1, 2}});
        g.set_name("p3");
        // Removing 1 takes both edges with it, and old vertex 2 becomes vertex 1.
        g.remove_vertices(bitset_of(3, {1}));
        EXPECT_EQ(g.number_of_vertices(), 2);
        EXPECT_FALSE(g.is_edge(0, 1));
        EXPECT_EQ(g.n_edges, 0u);
        EXPECT_EQ(g.name(), "p3");
        expect_rows_clean(g);
    }
    {
        SCOPED_TRACE("triangle without 0");
        UG g = graph_of<UG>(3, {{0, 1}, {1, 2}, {0, 2}});
        // Survivors 1 and 2 become 0 and 1, so the edge 1-2 becomes 0-1.
        g.remove_vertices(bitset_of(3, {0}));
        EXPECT_EQ(g.number_of_vertices(), 2);
        EXPECT_TRUE(g.is_edge(0, 1));
        EXPECT_TRUE(g.is_edge(1, 0));
        EXPECT_EQ(g.n_edges, 1u);
    }
    {
        SCOPED_TRACE("all vertices");
        UG g = graph_of<UG>(3, {{0, 1}});
        g.set_name("x");
        g.remove_vertices(bitset_of(3, {0, 1, 2}));
        EXPECT_EQ(g.number_of_vertices(), 0);
        // An empty result keeps 1 block, as init(0) does, but has no rows.
        EXPECT_EQ(g.number_of_blocks(), 1);
        EXPECT_TRUE(g.rows.empty());
        EXPECT_EQ(g.name(), "x");
    }
    {
        SCOPED_TRACE("empty set");
        UG g = graph_of<UG>(3, {{0, 1}, {0, 1}});
        g.set_name("x");
        g.aux_text = "aux";
        g.remove_vertices(bitset_of(3, {}));
        EXPECT_EQ(g.number_of_vertices(), 3);
        EXPECT_TRUE(g.is_edge(0, 1));
        // An empty set leaves the graph as it is, including aux_text. A real removal clears
        // aux_text, as the directed case below shows.
        EXPECT_EQ(g.n_edges, 2u) << "an untouched graph keeps even a stale cache";
        EXPECT_EQ(g.aux_text, "aux");
    }
    {
        SCOPED_TRACE("directed 0->1, 1->2, 2->0 without 1");
        DG d = graph_of<DG>(3, {{0, 1}, {1, 2}, {2, 0}});
        d.aux_text = "aux";
        d.remove_vertices(bitset_of(3, {1}));
        EXPECT_EQ(d.number_of_vertices(), 2);
        // Old 2->0 becomes 1->0. Both 0->1 and 1->2 went with vertex 1.
        EXPECT_TRUE(d.is_edge(1, 0));
        EXPECT_FALSE(d.is_edge(0, 1));
        EXPECT_EQ(d.n_edges, 1u);
        EXPECT_EQ(d.aux_text, "");
    }
}

// Bits of the set beyond the graph are no vertices of it: counting them would size the rebuilt
// graph too small and write past its rows.
TEST(GraphRemoveVertices, IgnoresSetBitsBeyondGraph) {
    UG g = graph_of<UG>(10, {{2, 4}, {3, 4}});
    // Only bit 3 is a vertex of the graph. Removing it leaves 9 vertices: old 4 becomes 3, so 2-4
    // becomes 2-3, and 3-4 goes away.
    g.remove_vertices(bitset_of(128, {3, 70, 100}));
    EXPECT_EQ(g.number_of_vertices(), 9);
    EXPECT_TRUE(g.is_edge(2, 3));  // old 2-4
    EXPECT_EQ(g.number_of_edges(true), 1u);
    expect_rows_clean(g);

    UG h = graph_of<UG>(10, {{2, 4}});
    // Only bits beyond the graph are set, so nothing is removed.
    h.remove_vertices(bitset_of(128, {70}));
    EXPECT_EQ(h.number_of_vertices(), 10);
    h.remove_vertices(BBIntrin());
    EXPECT_EQ(h.number_of_vertices(), 10);
}

template <class G>
void check_remove_matches_brute_force(unsigned seed) {
    const int n = 140;
    const G g = random_graph<G>(n, 0.25, seed);
    std::mt19937 gen(seed + 7);
    std::bernoulli_distribution pick(0.3);
    BBIntrin set(n, true);
    std::vector<int> kept;
    for (int v = 0; v < n; ++v) {
        if (pick(gen)) {
            set.set_bit(v);
        } else {
            kept.push_back(v);
        }
    }
    G h = g;
    h.remove_vertices(set);
    const int m = static_cast<int>(kept.size());
    ASSERT_EQ(h.number_of_vertices(), m);
    // One block per 64 surviving vertices, rounded up.
    ASSERT_EQ(h.number_of_blocks(), (m - 1) / 64 + 1);
    for (int a = 0; a < m; ++a) {
        for (int b = 0; b < m; ++b) {
            // kept[a] is the old number of new vertex a, so removal must keep the survivors in
            // their old order.
            ASSERT_EQ(h.is_edge(a, b), g.is_edge(kept[a], kept[b])) << a << "," << b;
        }
    }
    // number_of_edges(false) stores its result in the cache. Counting on a copy keeps h.n_edges,
    // the value under test, unchanged.
    G recount = h;
    EXPECT_EQ(h.n_edges, recount.number_of_edges(false));
    expect_rows_clean(h);
}

TEST(GraphRemoveVertices, MatchesBruteForceAcrossBlocks) {
    for (unsigned seed : {11u, 12u}) {
        SCOPED_TRACE(seed);
        check_remove_matches_brute_force<UG>(seed);
        check_remove_matches_brute_force<DG>(seed);
    }
}

TEST(GraphCopy, AssignmentResizesRowsAndCopiesEverything) {
    UG big = random_graph<UG>(130, 0.2, 5);
    big.set_name("big");
    big.aux_text = "aux";
    UG small = graph_of<UG>(10, {{0, 1}});
    // A 130-vertex graph assigned over a 10-vertex one: the rows grow to 130 with 3 blocks each,
    // and the cache and texts are copied too.
    small = big;
    ASSERT_EQ(small.rows.size(), 130u);
    for (int v = 0; v < 130; ++v) {
        ASSERT_EQ(small.row(v).nBB, 3);
        for (int b = 0; b < 3; ++b) ASSERT_EQ(small.row(v).blocks[b], big.row(v).blocks[b]) << v;
    }
    EXPECT_EQ(small.number_of_vertices(), 130);
    EXPECT_EQ(small.number_of_blocks(), 3);
    EXPECT_EQ(small.n_edges, big.n_edges);
    EXPECT_EQ(small.name(), "big");
    EXPECT_EQ(small.aux_text, "aux");

    // Back onto fewer rows: the surplus goes and the rows are independent of the source.
    UG tiny = graph_of<UG>(10, {{0, 1}});
    // Assigning back shrinks the rows to 10.
    small = tiny;
    ASSERT_EQ(small.rows.size(), 10u);
    EXPECT_EQ(small.number_of_blocks(), 1);
    // An edge added to the target must not appear in the source, so the rows are not shared.
    small.add_edge(5, 6);
    EXPECT_FALSE(tiny.is_edge(5, 6));
}

TEST(GraphComplement, SmallCases) {
    UG out;
    out.set_name("previous");
    UG tri = graph_of<UG>(3, {{0, 1}, {1, 2}, {0, 2}});
    tri.set_name("tri");
    // Returns 0 on success. The output keeps its own name rather than taking the source's.
    EXPECT_EQ(tri.create_complement(out), 0);
    EXPECT_EQ(out.number_of_vertices(), 3);
    EXPECT_EQ(out.n_edges, 0u);
    EXPECT_EQ(out.number_of_edges(false), 0u);
    EXPECT_EQ(out.name(), "previous");

    UG empty3 = graph_of<UG>(3, {});
    empty3.create_complement(out);
    // The complement of 3 isolated vertices is a triangle, and its cache is set to 3.
    EXPECT_EQ(out.n_edges, 3u);
    EXPECT_TRUE(out.is_edge(0, 1) && out.is_edge(1, 2) && out.is_edge(0, 2));
    expect_rows_clean(out);

    for (int n : {0, 1}) {
        SCOPED_TRACE(n);
        // With 0 or 1 vertex there are no pairs, so there are no edges.
        graph_of<UG>(n, {}).create_complement(out);
        EXPECT_EQ(out.number_of_vertices(), n);
        EXPECT_EQ(out.n_edges, 0u);
    }
}

// Sizes at and around block ends, where the complement must not set bits past n.
TEST(GraphComplement, MatchesBruteForceAtBlockEdges) {
    for (int n : {63, 64, 65, 128, 130}) {
        SCOPED_TRACE(n);
        UG g = random_graph<UG>(n, 0.4, 50u + static_cast<unsigned>(n));
        const std::uint64_t m = g.number_of_edges(false);
        UG c;
        ASSERT_EQ(g.create_complement(c), 0);
        expect_rows_clean(c);
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                if (i == j) continue;
                ASSERT_NE(c.is_edge(i, j), g.is_edge(i, j)) << i << "," << j;
            }
        }
        // For example, n = 65 has 65 * 64 / 2 = 2080 pairs. The complement's cache must equal the
        // pairs minus the source's edges.
        const std::uint64_t pairs = static_cast<std::uint64_t>(n) * (n - 1) / 2;
        EXPECT_EQ(c.n_edges, pairs - m);
        EXPECT_EQ(c.number_of_edges(false), pairs - m);
    }
}

TEST(GraphComplement, IntoItself) {
    UG g = graph_of<UG>(4, {{0, 1}, {2, 3}});
    g.set_name("self");
    // The source and the destination are the same object.
    EXPECT_EQ(g.create_complement(g), 0);
    // 4 vertices give 6 pairs; minus the 2 edges, that leaves 4.
    EXPECT_EQ(g.n_edges, 4u);
    EXPECT_FALSE(g.is_edge(0, 1));
    EXPECT_TRUE(g.is_edge(0, 2));
    EXPECT_TRUE(g.is_edge(1, 3));
    EXPECT_EQ(g.name(), "self");
}

}  // namespace
