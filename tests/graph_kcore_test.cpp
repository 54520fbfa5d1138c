// Core numbers against a reference that peels by definition: the k-core is what remains after
// vertices with fewer than k neighbours are removed until none is left.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "graph/kcore.h"
#include "support.h"

namespace {

typedef std::vector<std::pair<int, int>> edges_t;

Ugraph<BBIntrin> make_graph(int n, const edges_t& edges) {
    Ugraph<BBIntrin> g;
    g.init(n);
    for (const auto& e : edges) g.add_edge(e.first, e.second);
    return g;
}

// Core number of every vertex of `vertices` within the subgraph they induce; 0 elsewhere.
std::vector<int> reference_cores(const Ugraph<BBIntrin>& g, const std::vector<int>& vertices) {
    const int n = g.number_of_vertices();
    std::vector<int> core(n, 0);
    for (int k = 1;; ++k) {
        std::vector<bool> alive(n, false);
        for (int v : vertices) alive[v] = true;
        for (bool removed = true; removed;) {
            removed = false;
            for (int v = 0; v < n; ++v) {
                if (!alive[v]) continue;
                int d = 0;
                for (int u = 0; u < n; ++u) d += alive[u] && g.is_edge(v, u);
                if (d < k) {
                    alive[v] = false;
                    removed = true;
                }
            }
        }
        if (std::find(alive.begin(), alive.end(), true) == alive.end()) return core;
        for (int v = 0; v < n; ++v)
            if (alive[v]) core[v] = k;
    }
}

std::vector<int> all_vertices(int n) {
    std::vector<int> v(n);
    for (int i = 0; i < n; ++i) v[i] = i;
    return v;
}

// n entries: k at the vertices given, 0 elsewhere.
std::vector<int> cores_of(int n, const std::vector<int>& vertices, int k) {
    std::vector<int> c(n, 0);
    for (int v : vertices) c[v] = k;
    return c;
}

// deg holds the core numbers, ver the vertices counted in non-decreasing core number, pos its
// inverse, bin the first position of every core number present.
template <class G>
void expect_decomposition(const KCore<G>& kc, const std::vector<int>& want, std::vector<int> vertices) {
    EXPECT_EQ(kc.deg, want);
    std::vector<int> listed = kc.ver;
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, vertices);
    for (std::size_t j = 0; j < kc.ver.size(); ++j) {
        const int v = kc.ver[j];
        EXPECT_EQ(kc.pos[v], static_cast<int>(j));
        if (j > 0) {
            EXPECT_LE(kc.deg[kc.ver[j - 1]], kc.deg[v]) << "position " << j;
        }
        if (j == 0 || kc.deg[kc.ver[j - 1]] < kc.deg[v]) {
            EXPECT_EQ(kc.bin[kc.deg[v]], static_cast<int>(j));
        }
    }
}

TEST(KCore, HandMadeGraphs) {
    struct Case {
        const char* name;
        int n;
        edges_t edges;
        std::vector<int> cores;
    };
    const Case cases[] = {
        {"no vertices", 0, {}, {}},
        {"isolated vertices", 3, {}, {0, 0, 0}},
        {"complete K5",
         5,
         {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {1, 2}, {1, 3}, {1, 4}, {2, 3}, {2, 4}, {3, 4}},
         {4, 4, 4, 4, 4}},
        {"path of 5", 5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}}, {1, 1, 1, 1, 1}},
        {"star with 5 leaves", 6, {{0, 1}, {0, 2}, {0, 3}, {0, 4}, {0, 5}}, {1, 1, 1, 1, 1, 1}},
        // triangle 0-1-2, pendant 3 on 2, isolated 4
        {"triangle, pendant, isolated", 5, {{0, 1}, {1, 2}, {0, 2}, {2, 3}}, {2, 2, 2, 1, 0}},
        // K4 on 0..3 joined through 4 to the triangle 6-7-8; 5 hangs from 4. Without 5 every
        // vertex has two neighbours or more, and only the K4 has three.
        {"K4, bridge and triangle",
         9,
         {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}, {3, 4}, {4, 5}, {4, 6}, {6, 7}, {7, 8}, {6, 8}},
         {3, 3, 3, 3, 2, 1, 2, 2, 2}},
        // the path 60-64-129-0 across three blocks
        {"path across blocks", 130, {{60, 64}, {64, 129}, {0, 129}}, cores_of(130, {0, 60, 64, 129}, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Ugraph<BBIntrin> g = make_graph(c.n, c.edges);
        KCore<Ugraph<BBIntrin>> kc(g);
        EXPECT_EQ(kc.ver, std::vector<int>(c.n, -1));
        kc.kcore();
        expect_decomposition(kc, c.cores, all_vertices(c.n));
    }
}

TEST(KCore, EmptyGraphAndCliqueOrder) {
    Ugraph<BBIntrin> empty;
    KCore<Ugraph<BBIntrin>> none(empty);
    none.kcore();
    EXPECT_TRUE(none.deg.empty());
    EXPECT_TRUE(none.ver.empty());
    EXPECT_TRUE(none.pos.empty());
    EXPECT_EQ(none.bin, std::vector<int>{0});

    // equal degrees keep the bin sort's order: increasing vertex number
    Ugraph<BBIntrin> k4 = make_graph(4, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}});
    KCore<Ugraph<BBIntrin>> kc(k4);
    kc.kcore();
    EXPECT_EQ(kc.deg, (std::vector<int>{3, 3, 3, 3}));
    EXPECT_EQ(kc.ver, (std::vector<int>{0, 1, 2, 3}));
}

TEST(KCore, SubsetsOfHandMadeGraphs) {
    // triangle 0-1-2 with pendant 3 on 2
    Ugraph<BBIntrin> g = make_graph(5, {{0, 1}, {1, 2}, {0, 2}, {2, 3}});
    struct Case {
        std::vector<int> subset, cores;
    };
    const Case cases[] = {
        {{1}, {0, 0, 0, 0, 0}},        // one vertex of the triangle: no neighbour inside
        {{0, 1}, {1, 1, 0, 0, 0}},     // an edge
        {{0, 1, 2}, {2, 2, 2, 0, 0}},  // the triangle alone
        {{1, 2, 3}, {0, 1, 1, 1, 0}},  // a path
        {{}, {0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.subset));
        BBIntrin subset(5);
        for (int v : c.subset) subset.set_bit(v);
        KCore<Ugraph<BBIntrin>> kc(g, &subset);
        EXPECT_EQ(kc.ver.size(), c.subset.size());
        kc.kcore();
        expect_decomposition(kc, c.cores, c.subset);
    }
}

TEST(KCore, SeededGraphsWholeAndSubsets) {
    std::mt19937 rng(1607);
    for (int round = 0; round < 24; ++round) {
        const int n = 1 + static_cast<int>(rng() % 150);
        const double density = 0.02 + (rng() % 60) / 100.0;
        const unsigned seed = 500u + round;
        SCOPED_TRACE("n " + std::to_string(n) + " density " + std::to_string(density));
        Ugraph<BBIntrin> g = random_graph(n, density, seed);

        KCore<Ugraph<BBIntrin>> whole(g);
        whole.kcore();
        expect_decomposition(whole, reference_cores(g, all_vertices(n)), all_vertices(n));

        BBIntrin subset(n);
        std::vector<int> members;
        for (int v = 0; v < n; ++v) {
            if (rng() % 3 != 0) {
                subset.set_bit(v);
                members.push_back(v);
            }
        }
        KCore<Ugraph<BBIntrin>> induced(g, &subset);
        induced.kcore();
        expect_decomposition(induced, reference_cores(g, members), members);
    }
}

// The weighted instances decompose the Ugraph they hold and ignore the weights.
TEST(KCore, WeightedGraphs) {
    const Ugraph<BBIntrin> g = random_graph(90, 0.3, 11);
    const std::vector<int> want = reference_cores(g, all_vertices(90));

    Graph_W<Ugraph<BBIntrin>, double> gw;
    gw.init(90, 2.5);
    gw.g = g;
    for (int v = 0; v < 90; ++v) gw.set_weight(v, 100.0 - v);
    KCore<Graph_W<Ugraph<BBIntrin>, double>> kw(gw);
    kw.kcore();
    expect_decomposition(kw, want, all_vertices(90));

    Graph_EW<Ugraph<BBIntrin>, double> ge;
    ge.init(90, 1.0);
    ge.g = g;
    BBIntrin subset(90);
    subset.set_bit(0, 44);
    KCore<Graph_EW<Ugraph<BBIntrin>, double>> ke(ge, &subset);
    ke.kcore();
    expect_decomposition(ke, reference_cores(g, all_vertices(45)), all_vertices(45));
}

// Subsets that do not fit the graph: the decomposition keeps to the graph's vertices.
TEST(KCore, SubsetsThatDoNotFit) {
    Ugraph<BBIntrin> g = make_graph(70, {{0, 1}, {1, 2}, {0, 2}, {65, 66}, {66, 69}});
    // bits at and past the vertex count, in the last block and in a block of its own
    BBIntrin wide(300);
    wide.set_bit(0, 2);
    wide.set_bit(65);
    wide.set_bit(66);
    wide.set_bit(70, 127);
    wide.set_bit(250);
    KCore<Ugraph<BBIntrin>> kc(g, &wide);
    EXPECT_EQ(kc.ver.size(), 5u);
    kc.kcore();
    std::vector<int> want = cores_of(70, {0, 1, 2}, 2);
    want[65] = want[66] = 1;  // 69 is outside the subset
    expect_decomposition(kc, want, {0, 1, 2, 65, 66});

    // a subset with fewer blocks than the rows holds nothing beyond them
    BBIntrin narrow(64);
    narrow.set_bit(0, 63);
    KCore<Ugraph<BBIntrin>> kn(g, &narrow);
    kn.kcore();
    expect_decomposition(kn, cores_of(70, {0, 1, 2}, 2), all_vertices(64));

    // a subset without blocks holds nothing
    BBIntrin no_blocks;
    KCore<Ugraph<BBIntrin>> k0(g, &no_blocks);
    k0.kcore();
    EXPECT_TRUE(k0.ver.empty());
    EXPECT_EQ(k0.deg, std::vector<int>(70, 0));
}

// A second run reads the subset as it is then, whatever it held at construction.
TEST(KCore, RunAgainAfterTheSubsetChanged) {
    Ugraph<BBIntrin> g = random_graph(100, 0.25, 3);
    BBIntrin subset(100);
    subset.set_bit(0, 29);
    KCore<Ugraph<BBIntrin>> kc(g, &subset);
    kc.kcore();
    expect_decomposition(kc, reference_cores(g, all_vertices(30)), all_vertices(30));

    subset.set_bit(30, 79);  // grows
    kc.kcore();
    expect_decomposition(kc, reference_cores(g, all_vertices(80)), all_vertices(80));

    subset.erase_all();  // shrinks
    subset.set_bit(50, 59);
    kc.kcore();
    std::vector<int> members;
    for (int v = 50; v < 60; ++v) members.push_back(v);
    expect_decomposition(kc, reference_cores(g, members), members);
}

}  // namespace
