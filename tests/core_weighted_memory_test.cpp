// What a weighted search says it reserves against what its set-up really allocates: every node
// list is reserved for n vertices, whatever part of it a branch writes. The RLF ordering counts
// where the set-up runs it; before the graph is built the worst is counted; the driver refuses a
// search beyond the memory available before setting it up.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "clique/clique_fo.h"
#include "clique/clique_weighted.h"
#include "clique/drive_weighted.h"
#include "core/impl/Solver.hpp"
#include "graph/common.h"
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
    const double figure = CliqueWeightedBase<GW>::reserved_bytes(g.g, false, clqo::NONE);
    EXPECT_LE(held, figure);
    // The figure's surplus is the scratch copy the set-up frees again.
    EXPECT_LE(figure, 1.1 * (held + copy));

    const double held_mo = held_after_set_up<CliqueWeighted_MO<GW>>(g);
    const double figure_mo = CliqueWeightedBase<GW>::reserved_bytes(g.g, true, clqo::NONE);
    EXPECT_LE(held_mo, figure_mo);
    EXPECT_LE(figure_mo, 1.1 * (held_mo + copy));

    // The adapter's guard counts its own copy of the graph on top.
    EXPECT_GE(vardok::solver_detail::weightedSearchMemoryBytes(g, clqo::NONE, false), held + copy);
    EXPECT_GE(vardok::solver_detail::weightedSearchMemoryBytes(g, clqo::NONE, true), held_mo + copy);
}

// The RLF ordering's storage counts exactly when the set-up runs that ordering: ordering 2 on a
// graph of density 0.7 or more, or of one vertex, whose density is not a number.
TEST(WeightedSearchMemory, TheRlfOrderingCountsWhereTheSetUpRunsIt) {
    using FO = CliqueFO<Ugraph<BBIntrin>>;
    const struct {
        const char* name;
        GW g;
    } graphs[] = {{"density 0.8", weighted_support::weighted_random(90, 0.8, 1)},
                  {"density 0.6", weighted_support::weighted_random(90, 0.6, 2)},
                  {"one vertex", vertex_weighted(graph_of(1, {}), {5})}};
    for (const auto& c : graphs) {
        for (const weighted_support::Variant& v : weighted_support::VARIANTS) {
            for (clqo::init_order_t order : {clqo::NONE, clqo::MIN_WIDTH, clqo::RLF, clqo::AUTO}) {
                SCOPED_TRACE(std::string(c.name) + " " + v.name + " order " + std::to_string(order));
                GW searched(c.g);
                FO::last_rlf = FO::rlf_report_t();
                all_info_CLQW.reset_preproc_info();
                LogThreshold quiet;
                const search_run_t run = drive_weighted_search(
                    searched, weighted_support::params_for(v.alg, false, order), v.multi_order, {});
                ASSERT_EQ(run.status, search_run_t::OK);
                const bool ran_rlf = FO::last_rlf.classes > 0;
                const double extra = CliqueWeightedBase<GW>::reserved_bytes(c.g.g, v.multi_order, order) -
                                     CliqueWeightedBase<GW>::reserved_bytes(c.g.g, v.multi_order, clqo::NONE);
                EXPECT_EQ(extra, ran_rlf ? FO::rlf_bytes(c.g.g) : 0.0);
                EXPECT_EQ(ran_rlf, order == clqo::RLF && std::string(c.name) != "density 0.6");
            }
        }
    }
}

// Before the graph is built only its vertex count is known: the figure for n vertices bounds the
// figure of every graph of n vertices, whatever its edges.
TEST(WeightedSearchMemory, TheFigureBeforeTheGraphBoundsEveryGraphOfItsSize) {
    const GW graphs[] = {
        weighted_support::weighted_random(200, 1.0, 1), weighted_support::weighted_random(200, 0.75, 2),
        weighted_support::weighted_random(200, 0.1, 3),
        vertex_weighted(graph_of(200, {}), std::vector<double>(200, 1.0)), vertex_weighted(graph_of(1, {}), {1})};
    for (const GW& g : graphs) {
        const int n = g.g.number_of_vertices();
        for (bool multi_order : {false, true})
            for (clqo::init_order_t order : {clqo::NONE, clqo::MIN_WIDTH, clqo::RLF, clqo::AUTO}) {
                SCOPED_TRACE(testing::Message() << "n " << n << " edges " << g.g.n_edges << " multi_order "
                                                << multi_order << " order " << order);
                EXPECT_LE(CliqueWeightedBase<GW>::reserved_bytes(g.g, multi_order, order),
                          CliqueWeightedBase<GW>::reserved_bytes(n, multi_order, order));
            }
    }
}

// The benchmark and the adapter share the driver: a search beyond the memory available gets the
// guard's line and a failed run, before its set-up renumbers the graph; one that just fits runs.
// The guard counts the RLF ordering's storage exactly where the set-up runs it: ordering 2 at
// density 0.7 or more, and not at 0.5, where only the unweighted searches run it.
TEST(WeightedSearchMemory, TheDriverRefusesASearchBeyondTheMemoryAvailable) {
    using FO = CliqueFO<Ugraph<BBIntrin>>;
    struct Restore {
        ~Restore() { com::set_available_memory_for_testing(0); }
    } restore;
    const struct {
        const char* name;
        GW g;
        bool rlf_runs;  // whether ordering 2 runs the RLF ordering on it
    } graphs[] = {{"density 0.5", weighted_support::weighted_random(80, 0.5, 9), false},
                  {"density 0.8", weighted_support::weighted_random(80, 0.8, 10), true}};
    for (const auto& c : graphs) {
        for (const weighted_support::Variant& v : weighted_support::VARIANTS) {
            for (clqo::init_order_t order : {clqo::NONE, clqo::RLF}) {
                SCOPED_TRACE(std::string(c.name) + " " + v.name + " order " + std::to_string(order));
                const bool rlf = order == clqo::RLF && c.rlf_runs;
                const double needed = CliqueWeightedBase<GW>::reserved_bytes(c.g.g, v.multi_order, clqo::NONE) +
                                      (rlf ? FO::rlf_bytes(c.g.g) : 0.0);
                com::set_available_memory_for_testing(needed - 1);
                GW searched(c.g);
                search_run_t run;
                {
                    LogCapture log(0);
                    run = drive_weighted_search(searched, weighted_support::params_for(v.alg, false, order),
                                                v.multi_order, {});
                    EXPECT_EQ(log.count_prefix("Not enough memory to search the weighted graph of 80 vertices: the "
                                               "search needs "),
                              1)
                        << log.text();
                }
                EXPECT_EQ(run.status, search_run_t::FAILED);
                EXPECT_TRUE(run.clique.empty());
                EXPECT_EQ(searched.w, c.g.w);

                com::set_available_memory_for_testing(needed);
                FO::last_rlf = FO::rlf_report_t();
                LogThreshold quiet;
                EXPECT_EQ(drive_weighted_search(searched, weighted_support::params_for(v.alg, false, order),
                                                v.multi_order, {})
                              .status,
                          search_run_t::OK);
                EXPECT_EQ(FO::last_rlf.classes > 0, rlf);
            }
        }
    }
}

}  // namespace
