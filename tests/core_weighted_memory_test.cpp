// What a weighted search says it reserves against what its set-up really allocates: every node
// list is reserved for n vertices, whatever part of it a branch writes.
#include <gtest/gtest.h>

#include <cfloat>
#include <string>
#include <vector>

#include "clique/clique_weighted.h"
#include "core/impl/Solver.hpp"
#include "tests/support.h"
#include "tests/weighted_support.h"

namespace {

using GW = Graph_W<Ugraph<BBIntrin>, double>;

/// Bytes held after the set-up of Search on a copy of g, beyond the copy.
template <class Search>
double held_after_set_up(const GW& g) {
    GW searched(g);
    CLQParam p;
    p.alg = 82;
    p.no_amts = 1;
    p.init_order = clqo::NONE;
    p.time_limit = DBL_MAX;
    LogThreshold quiet;
    const double before = heap_bytes_in_use();
    Search search(searched, p);
    EXPECT_EQ(search.set_up(), 0);
    return heap_bytes_in_use() - before;
}

TEST(WeightedSearchMemory, TheFigureCoversWhatTheSetUpAllocates) {
    // Sparse, so that the largest degree is far below the vertex count.
    const GW g = weighted_support::weighted_random(1500, 0.02, 5);
    const double copy = 1500.0 * (g.g.number_of_blocks() * 8.0 + sizeof(BBIntrin) + sizeof(double));

    const double held = held_after_set_up<CliqueWeighted<GW>>(g);
    const double figure = CliqueWeightedBase<GW>::reserved_bytes(g.g, false);
    EXPECT_LE(held, figure);
    // The figure's surplus is the scratch copy the set-up frees again.
    EXPECT_LE(figure, 1.1 * (held + copy));

    const double held_mo = held_after_set_up<CliqueWeighted_MO<GW>>(g);
    const double figure_mo = CliqueWeightedBase<GW>::reserved_bytes(g.g, true);
    EXPECT_LE(held_mo, figure_mo);
    EXPECT_LE(figure_mo, 1.1 * (held_mo + copy));

    // The adapter's guard counts its own copy of the graph on top.
    EXPECT_GE(vardok::solver_detail::weightedSearchMemoryBytes(g, clqo::NONE), held + copy);
}

}  // namespace
