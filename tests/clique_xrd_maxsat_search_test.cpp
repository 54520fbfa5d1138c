// Exactness of the default search when a pass runs out of room for virtual nodes: filtering stops
// for the rest of the pass and the remaining candidates are branched on, so the answer must not
// change, only the work.
#include "clique_xrd/clique_xrd.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/info.h"
#include "clique/param.h"
#include "graph/graph.h"
#include "graph/logger.h"
#include "tests/support.h"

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

TEST(CliqueXrdRoomSearch, AnswerStaysExactWhateverTheRoom) {
    LogThreshold quiet;
    std::mt19937 rng(7151);
    int slower = 0, searched = 0;
    for (int round = 0; round < 80; ++round) {
        // Half the graphs span more than one block of vertices.
        const bool wide = round % 2 == 1;
        const int n = wide ? 65 + static_cast<int>(rng() % 80) : 30 + static_cast<int>(rng() % 35);
        const double p = wide ? 0.3 + 0.4 * (rng() % 1000) / 1000.0 : 0.5 + 0.45 * (rng() % 1000) / 1000.0;
        const UG g = random_graph(n, p, rng);
        SCOPED_TRACE("round " + std::to_string(round) + " n " + std::to_string(n));
        const int omega = reference_omega(g);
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
    LogThreshold quiet;
    std::mt19937 rng(90210);
    for (int round = 0; round < 4; ++round) {
        const int n = 100 + 20 * round;
        const UG g = random_graph(n, 0.8, rng);
        SCOPED_TRACE("n " + std::to_string(n));
        const int reference = solve<320>(g, -1).size;
        EXPECT_EQ(reference, solve<128>(g, -1).size);
        EXPECT_EQ(reference, solve<128>(g, 2).size);
    }
}

}  // namespace
