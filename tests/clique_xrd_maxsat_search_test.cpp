// Exactness of the default search when a pass runs out of room for virtual nodes: filtering stops
// for the rest of the pass and the remaining candidates are branched on, so the answer must not
// change, only the work.
#include "clique_xrd/clique_xrd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bitset>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/info.h"
#include "clique/param.h"
#include "graph/graph.h"
#include "graph/logger.h"

namespace {

using UG = Ugraph<BBIntrin>;

/// A search whose passes may use only `room` virtual nodes (-1: as many as MAXNC gives).
template <int MAXNC>
struct Limited : CliqueXRD<UG, MAXNC> {
    int room;
    Limited(UG& g, const CLQParam& p, int r) : CliqueXRD<UG, MAXNC>(g, p), room(r) {}
    int init_others() override {
        const int r = CliqueXRD<UG, MAXNC>::init_others();
        if (room >= 0) this->virtual_limit = this->next_virtual + room;
        return r;
    }
};

struct Outcome {
    int size = 0;
    std::uint64_t steps = 0;
    std::uint64_t pruned = 0;  ///< classes and vertices pruned by MaxSAT
};

template <int MAXNC>
Outcome solve(UG g, int room) {
    all_info.reset_general_info();
    all_info.reset_search_info();
    all_info.reset_preproc_info();
    CLQParam p;
    p.alg = 1007;
    p.no_amts = 1;
    Limited<MAXNC> s(g, p, room);
    Outcome out;
    const int r = s.set_up();
    EXPECT_GE(r, 0);
    if (r > 0) {
        out.size = r;
        return out;
    }
    s.run(typename Clique<UG>::callback_t());
    EXPECT_FALSE(s.search_failed);
    EXPECT_FALSE(all_info.time_out);
    out.size = static_cast<int>(s.res.best);
    out.steps = s.res.steps;
    out.pruned = all_info.counters[7] + all_info.counters[8];
    EXPECT_TRUE(s.tear_down(true));  // the clique found is checked against the graph
    return out;
}

/// Reference maximum clique (graphs of at most 256 vertices): branch and bound with a greedy
/// colouring bound, nothing shared with the search under test.
struct Reference {
    using Bits = std::bitset<256>;
    std::vector<Bits> adj;
    int best = 0;
    explicit Reference(const UG& g) : adj(g.number_of_vertices()) {
        for (int i = 0; i < g.number_of_vertices(); ++i)
            for (int j = 0; j < g.number_of_vertices(); ++j)
                if (g.is_edge(i, j)) adj[i].set(j);
    }
    void expand(Bits P, int size) {
        std::vector<int> order, colour;
        Bits U = P;
        for (int k = 1; U.any(); ++k) {
            Bits Q = U;
            for (std::size_t v = Q._Find_first(); v < Q.size(); v = Q._Find_first()) {
                Q.reset(v);
                U.reset(v);
                Q &= ~adj[v];
                order.push_back(static_cast<int>(v));
                colour.push_back(k);
            }
        }
        for (int i = static_cast<int>(order.size()) - 1; i >= 0; --i) {
            if (size + colour[i] <= best) return;
            const int v = order[i];
            const Bits child = P & adj[v];
            if (child.none())
                best = std::max(best, size + 1);
            else
                expand(child, size + 1);
            P.reset(v);
        }
    }
    int value() {
        Bits all;
        for (std::size_t v = 0; v < adj.size(); ++v) all.set(v);
        expand(all, 0);
        return best;
    }
};

UG random_graph(std::mt19937& rng, int n, double p) {
    UG g;
    g.init(n);
    std::bernoulli_distribution edge(p);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (edge(rng)) g.add_edge(i, j);
    return g;
}

struct QuietLog {
    QuietLog() : saved(Logger::predefined_type) { Logger::predefined_type = -1; }
    ~QuietLog() { Logger::predefined_type = saved; }
    int saved;
};

TEST(CliqueXrdRoomSearch, AnswerStaysExactWhateverTheRoom) {
    QuietLog quiet;
    std::mt19937 rng(7151);
    int slower = 0, searched = 0;
    for (int round = 0; round < 80; ++round) {
        // Half the graphs span more than one block of vertices.
        const bool wide = round % 2 == 1;
        const int n = wide ? 65 + static_cast<int>(rng() % 80) : 30 + static_cast<int>(rng() % 35);
        const double p = wide ? 0.3 + 0.4 * (rng() % 1000) / 1000.0
                              : 0.5 + 0.45 * (rng() % 1000) / 1000.0;
        const UG g = random_graph(rng, n, p);
        SCOPED_TRACE("round " + std::to_string(round) + " n " + std::to_string(n));
        const int omega = Reference(g).value();
        const Outcome full = solve<128>(g, -1);
        EXPECT_EQ(omega, full.size);
        EXPECT_EQ(omega, solve<320>(g, -1).size);
        for (int room : {0, 1, 3}) {
            SCOPED_TRACE("room " + std::to_string(room));
            const Outcome cut = solve<128>(g, room);
            ASSERT_EQ(omega, cut.size);
            if (full.steps == 0) continue;
            ++searched;
            if (room == 0) {
                EXPECT_EQ(0u, cut.pruned);
            }
            if (cut.steps > full.steps) ++slower;
        }
    }
    // The limits must really have bitten for this test to mean anything.
    EXPECT_GT(searched, 30);
    EXPECT_GT(slower, 10);
}

TEST(CliqueXrdRoomSearch, LargerGraphsAgreeAcrossInstances) {
    QuietLog quiet;
    std::mt19937 rng(90210);
    for (int round = 0; round < 4; ++round) {
        const int n = 100 + 20 * round;
        const UG g = random_graph(rng, n, 0.8);
        SCOPED_TRACE("n " + std::to_string(n));
        const int reference = solve<320>(g, -1).size;
        EXPECT_EQ(reference, solve<128>(g, -1).size);
        EXPECT_EQ(reference, solve<128>(g, 2).size);
    }
}

}  // namespace
