// Life cycle and storage of the clique search base, driven on Clique<Ugraph<BBIntrin>>, whose
// search body is empty.
#include "clique/clique.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <limits>
#include <new>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/info.h"
#include "clique/param.h"
#include "graph/graph.h"
#include "graph/logger.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using UG = Ugraph<BBIntrin>;
using Search = Clique<UG>;

// Thirty-nine hyphens, searched for in the log after the allocation failure and after the trace of
// search_allocation.
const std::string HYPHENS(39, '-');

// Vertex 0 joined to each other vertex, so the centre has degree n - 1 and the leaves form one
// independent set. For n = 6, greedy colouring gives two classes: the centre, then the five
// leaves.
UG star(int n) {
    Edges e;
    for (int i = 1; i < n; ++i) e.emplace_back(0, i);
    return graph_of(n, e);
}

/// No tabu search and no reordering unless asked.
CLQParam params(int alg = 0, clqo::init_order_t order = clqo::NONE) {
    // Per the tabu-search test below, no_amts = 1 is the one value that skips the tabu search.
    // NONE keeps the vertex numbers as built, so expected vertex sets match the input.
    CLQParam p;
    p.no_amts = 1;
    p.init_order = order;
    p.alg = alg;
    return p;
}

/// Exposes the array lengths and lets a test make one allocation step throw.
class ProbeSearch : public Search {
public:
    using Search::color_labels_count;
    using Search::color_sets_count;
    using Search::nodelists_count;
    using Search::Search;
    // When set, init_others throws before the base step runs. It is the last step of
    // search_allocation, so every earlier array is already built when it fails.
    bool throw_in_others = false;
    int init_others() override {
        if (throw_in_others) throw std::bad_alloc();
        return Search::init_others();
    }
};

// Each bit of mask stands for one storage group: 1 bit arrays, 2 node lists, 4 colour labels, 8
// the two class bit sets, 16 colour sets. A present group must be freshly initialised and an
// absent one null. Block counts use (n - 1) / 64 + 1: n = 70 gives 2, n = 5 gives 1.
void expect_allocated_mask(ProbeSearch& s, int mask) {
    const int n = s.n;
    ASSERT_NE(s.path, nullptr);
    // A fresh path holds -1 at every depth.
    for (int i = 0; i < n; ++i) EXPECT_EQ(s.path[i], -1);
    ASSERT_EQ((mask & 1) != 0, s.bbs != nullptr);
    if (mask & 1) {
        // The root candidate set holds every vertex, while each per-depth set starts empty.
        EXPECT_EQ(s.bbroot.popcn64(), n);
        for (int d = 0; d < s.depth_cap; ++d) {
            EXPECT_EQ(s.bbs[d].nBB, (n - 1) / 64 + 1);
            EXPECT_TRUE(s.bbs[d].is_empty());
        }
    }
    ASSERT_EQ((mask & 2) != 0, s.nodelists != nullptr);
    if (mask & 2) {
        ASSERT_EQ(s.nodelists_count, s.depth_cap);
        for (int d = 0; d < s.depth_cap; ++d) EXPECT_EQ(s.nodelists[d].top, 0);
        // The root list holds all n vertices in index order, with top at n - 1, the last filled
        // slot.
        ASSERT_EQ(s.root_nodelist.top, n - 1);
        for (int i = 0; i < n; ++i) EXPECT_EQ(s.root_nodelist.items[i], i);
    }
    ASSERT_EQ((mask & 4) != 0, s.color_labels != nullptr);
    if (mask & 4) {
        ASSERT_EQ(s.color_labels_count, s.depth_cap);
        // Only depth 0 is filled, with the value n for every vertex; deeper rows stay null until
        // used.
        for (int i = 0; i < n; ++i) EXPECT_EQ(s.color_labels[0][i], n);
        for (int d = 1; d < s.depth_cap; ++d) EXPECT_EQ(s.color_labels[d], nullptr);
    }
    ASSERT_EQ((mask & 16) != 0, s.color_sets != nullptr);
    if (mask & 16) {
        // The class count is capped by n. For depth_cap 3 and n 70 it is 2 * 4 = 8; for depth_cap
        // 4 and n 4 it is min(10, 4) = 4.
        const int classes = std::min(2 * (s.depth_cap + 1), n);
        ASSERT_EQ(s.color_sets_count, classes);
        for (int k = 0; k < classes; ++k) EXPECT_TRUE(s.color_sets[k].is_empty());
    }
    // These two are bit-set members rather than pointers, so only their block counts can show the
    // group was allocated.
    if (mask & 8) {
        EXPECT_EQ(s.bb_class.nBB, (n - 1) / 64 + 1);
        EXPECT_EQ(s.bb_uncoloured.nBB, (n - 1) / 64 + 1);
    }
}

// Matches both a fresh object and one after tear_down: every array pointer is null and the root
// list is empty with top -1.
void expect_freed(const Search& s) {
    EXPECT_EQ(s.bbs, nullptr);
    EXPECT_EQ(s.nodelists, nullptr);
    EXPECT_EQ(s.root_nodelist.items, nullptr);
    EXPECT_EQ(s.root_nodelist.top, -1);
    EXPECT_EQ(s.path, nullptr);
    EXPECT_EQ(s.color_labels, nullptr);
    EXPECT_EQ(s.color_sets, nullptr);
}

// The enum values are checked as ints because results report the order as a number and other tests
// cast codes such as 3, 5 and 6.
TEST(CliqueParam, Defaults) {
    const CLQParam p;
    EXPECT_EQ(p.initial_lb, 1);
    EXPECT_EQ(p.max_ub, 536870911);
    EXPECT_EQ(p.k_target, 536870911);
    EXPECT_EQ(p.no_amts, 0);
    EXPECT_EQ(p.init_order, clqo::MIN_WIDTH);
    EXPECT_EQ(p.applied_order, clqo::NONE);
    EXPECT_EQ(p.alg, 0);
    EXPECT_FALSE(p.unrolled);
    EXPECT_EQ(p.time_limit, DBL_MAX);
    EXPECT_EQ(p.time_limit_heur, DBL_MAX);
    EXPECT_EQ(sizeof(clqo::init_order_t), sizeof(int));
    EXPECT_EQ(static_cast<int>(clqo::AUTO), 0);
    EXPECT_EQ(static_cast<int>(clqo::RLF), 2);
    EXPECT_EQ(static_cast<int>(clqo::DEG_APPLIED), 4);
    EXPECT_EQ(static_cast<int>(clqo::MAX_DEG), 6);
}

// The constructor only copies the graph pointer and parameters. depth_cap starts at n, ub at
// max_ub, and every bit set has nBB -1. The clears and an unchecked tear_down must therefore work
// on nothing.
TEST(CliqueConstruction, NothingAllocatedAndClearsAreHarmless) {
    UG g = path_graph(5);
    CLQParam p = params();
    p.spare_name = "copied";
    ProbeSearch s(g, p);
    EXPECT_EQ(s.g, &g);
    EXPECT_EQ(s.spare_name, "copied");
    EXPECT_EQ(s.n, 5);
    EXPECT_EQ(s.depth_cap, 5);
    EXPECT_EQ(s.ub, 536870911);
    EXPECT_EQ(s.lb, 0);
    EXPECT_EQ(s.incumbent_size, 0);
    EXPECT_EQ(s.run_time_limit, DBL_MAX);
    EXPECT_EQ(s.res.max_sol, 5000);
    EXPECT_TRUE(s.res.solutions.empty());
    EXPECT_TRUE(s.decode.orderings.empty());
    EXPECT_EQ(s.bbroot.nBB, -1);
    EXPECT_EQ(s.bb_class.nBB, -1);
    EXPECT_EQ(s.bb_uncoloured.nBB, -1);
    expect_freed(s);

    s.clear_bitarrays();
    s.clear_nodelists();
    s.clear_color_labels();
    s.clear_color_sets();
    s.clear_all();
    expect_freed(s);
    EXPECT_TRUE(s.tear_down(false));
    // set_up_non_unrolled returns 0 here without allocating, since path stays null.
    EXPECT_EQ(s.set_up_non_unrolled(clqo::search_alloc_t{3, 31}), 0);
    EXPECT_EQ(s.path, nullptr);
}

// Bound = number of classes of the greedy colouring in vertex order; set-up leaves it in ub
// (the cap max_ub is far away) and returns lb = 1 when it is 1, else 0.
TEST(CliqueSetUp, ColouringBoundOverSmallGraphs) {
    // Vertices 0..5 lie in the first 64-bit block and 64..69 in the second, so each class of the
    // colouring needs bits from both blocks.
    Edges cross;  // vertex i joined to i + 64: the classes straddle two blocks
    for (int i = 0; i < 6; ++i) cross.emplace_back(i, i + 64);
    struct Case {
        const char* name;
        UG g;
        int bound;
    } cases[] = {
        {"single vertex", graph_of(1, {}), 1},
        {"edgeless 5", graph_of(5, {}), 1},
        {"edgeless 130", graph_of(130, {}), 1},
        {"complete 4", complete_graph(4), 4},
        {"complete 70", complete_graph(70), 70},
        {"path 5", path_graph(5), 2},
        {"star 6", star(6), 2},
        {"cycle 5", graph_of(5, {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 0}}), 3},
        // path a-b-c-d numbered a=0, d=1, b=2, c=3: classes {0, 1}, {2}, {3}, though 2 colours do
        {"path in bad order", graph_of(4, {{0, 2}, {2, 3}, {3, 1}}), 3},
        {"cross-block matching", graph_of(70, cross), 2},
    };
    // Every case stores the incumbent {0} with lb 1. A bound of 1 means that clique is already
    // maximum, so set_up returns 1 and frees everything. Otherwise it returns 0 with depth_cap
    // equal to the bound and all five groups allocated.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeSearch s(c.g, params());
        const int st = s.set_up();
        EXPECT_EQ(s.ub, c.bound);
        EXPECT_EQ(s.lb, 1);
        EXPECT_EQ(s.incumbent_size, 1);
        EXPECT_EQ(s.res.lb, 1.0);
        EXPECT_EQ(s.res.solutions, (std::vector<V>{{0}}));
        if (c.bound == 1) {
            EXPECT_EQ(st, 1);
            EXPECT_EQ(s.res.best, 1.0);
            expect_freed(s);
        } else {
            EXPECT_EQ(st, 0);
            EXPECT_EQ(s.depth_cap, c.bound);
            expect_allocated_mask(s, 31);
        }
    }
}

// An edgeless graph is solved inside set_up, and its {0} solution, with best 1, satisfies the
// checked tear_down.
TEST(CliqueSetUp, EdgelessGraphIsSolvedAtSetUpAndPassesTheCheckedTearDown) {
    UG g = graph_of(4, {});
    Search s(g, params());
    ASSERT_EQ(s.set_up(), 1);
    EXPECT_EQ(s.res.solutions, (std::vector<V>{{0}}));
    EXPECT_EQ(s.res.best, 1.0);
    EXPECT_TRUE(s.tear_down(true));
}

// K5 colours to 5. max_ub 3 lowers ub to 3, leaving the search open with depth_cap 3. max_ub 1, 0
// and -7 set ub to max_ub and the result is 1 in each case. max_ub 100 leaves 5.
TEST(CliqueSetUp, MaxUbCapsTheBound) {
    struct Case {
        int max_ub;
        int result;
        int ub;
    } cases[] = {{3, 0, 3}, {1, 1, 1}, {0, 1, 0}, {-7, 1, -7}, {100, 0, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.max_ub);
        UG g = complete_graph(5);
        CLQParam p = params();
        p.max_ub = c.max_ub;
        ProbeSearch s(g, p);
        EXPECT_EQ(s.set_up(), c.result);
        EXPECT_EQ(s.ub, c.ub);
        if (c.result == 0) {
            EXPECT_EQ(s.depth_cap, c.ub);
            expect_allocated_mask(s, 31);
        } else {
            EXPECT_EQ(s.res.best, 1.0);
            expect_freed(s);
        }
    }
}

// Codes 4 and 5 get mask 11 (1 + 2 + 8), with no colour labels or colour sets. Every other code
// listed, including the 1000 range, gets the full mask 31.
TEST(CliqueSetUp, AllocationMaskFollowsTheAlgorithm) {
    const struct {
        int alg;
        int mask;
    } cases[] = {{0, 31}, {1, 31}, {3, 31}, {6, 31}, {1000, 31}, {1007, 31}, {1010, 31}, {4, 11}, {5, 11}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.alg);
        UG g = complete_graph(4);
        ProbeSearch s(g, params(c.alg));
        ASSERT_EQ(s.set_up(), 0);
        EXPECT_EQ(s.depth_cap, 4);
        expect_allocated_mask(s, c.mask);
        EXPECT_TRUE(s.tear_down(false));
        expect_freed(s);
    }
}

// Algorithm 2 passes the check but has no allocation mask: only a search solved at set-up survives.
TEST(CliqueSetUp, AlgorithmTwoHasNoAllocation) {
    {
        // Code 2 gets through check_alg but fails when storage is allocated, so the log names
        // allocation and not check_alg, and nothing stays allocated.
        LogCapture log;
        UG g = complete_graph(4);
        ProbeSearch s(g, params(2));
        EXPECT_EQ(s.set_up(), -1);
        EXPECT_TRUE(Contains(log.text(),
                             "Clique<Graph_t>::allocation(int ub)-algorithm not known during setup, "
                             "allocation cancelled"));
        EXPECT_FALSE(Contains(log.text(), "check_alg"));
        expect_freed(s);
    }
    // With no edges, set-up finishes before allocation, so code 2 never reaches the missing mask.
    UG g = graph_of(3, {});
    Search s(g, params(2));
    EXPECT_EQ(s.set_up(), 1);
}

// The reset runs before the algorithm check: the result name comes from the graph, and old
// solutions and orderings are dropped. The MIN_WIDTH reordering is never applied, so the graph
// keeps its edges.
TEST(CliqueSetUp, UnknownAlgorithmFailsAfterTheResetBeforeAnyReordering) {
    for (int alg : {7, 999, 1011, -1}) {
        SCOPED_TRACE(alg);
        LogCapture log;
        UG g = path_graph(4);
        g.set_name("p4");
        Search s(g, params(alg, clqo::MIN_WIDTH));
        s.res.solutions = {{3}};
        s.decode.add_ordering({3, 2, 1, 0});
        EXPECT_EQ(s.set_up(), -1);
        EXPECT_TRUE(Contains(log.text(), "setup unknown algorithm-Clique<Graph_t>::check_alg()"));
        EXPECT_EQ(s.res.name, "p4");  // reset done
        EXPECT_TRUE(s.res.solutions.empty());
        EXPECT_TRUE(s.decode.orderings.empty());
        EXPECT_EQ(s.applied_order, clqo::NONE);  // no reordering
        EXPECT_TRUE(g.is_edge(0, 1));
        EXPECT_TRUE(g.is_edge(2, 3));
    }
}

// The unrolled refusal comes first, so the result fields set by hand survive and nothing is
// allocated.
TEST(CliqueSetUp, UnrolledIsRefusedBeforeTheReset) {
    LogCapture log;
    UG g = complete_graph(3);
    CLQParam p = params();
    p.unrolled = true;
    Search s(g, p);
    s.res.name = "kept";
    s.res.solutions = {{2}};
    EXPECT_EQ(s.set_up(), -1);
    EXPECT_TRUE(Contains(log.text(), "setup for unrolled currently switched off - Clique<Graph_t>::set_up()"));
    EXPECT_EQ(s.res.name, "kept");
    EXPECT_EQ(s.res.solutions, (std::vector<V>{{2}}));
    expect_freed(s);
}

// The stored limit is an int-range value. Fractions truncate toward zero (12.7 → 12, -5.5 → -5),
// NaN becomes 0, and out-of-range values clamp to INT_MIN or 2147483647. The header copies the
// graph's name, vertex count and edge count, and the algorithm code.
TEST(CliqueSetUp, ResultHeaderAndSaturatedTimeLimit) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double limit;
        double expected;
    } cases[] = {{DBL_MAX, 2147483647.0},   {12.7, 12.0},       {-5.5, -5.0}, {nan, 0.0},
                 {-1e300, double(INT_MIN)}, {3e9, 2147483647.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.limit);
        UG g = graph_of(5, {{0, 1}, {1, 2}, {3, 4}});
        g.set_name("g5");
        CLQParam p = params(1003);
        p.time_limit = c.limit;
        Search s(g, p);
        ASSERT_EQ(s.set_up(), 0);
        EXPECT_EQ(s.res.time_limit, c.expected);
        EXPECT_EQ(s.res.name, "g5");
        EXPECT_EQ(s.res.n, 5);
        EXPECT_EQ(s.res.m, 3);
        EXPECT_EQ(s.res.alg, 1003);
        EXPECT_EQ(s.res.order_code, 3);
    }
}

// The global all_info is shared by every search. With no_amts 1, lb_heur keeps its old value,
// lb_init becomes 1 and no preprocessing time is recorded.
TEST(CliqueSetUp, TabuSearchSwitch) {
    {
        UG g = path_graph(4);
        Search s(g, params());
        all_info.lb_heur = 42;
        all_info.lb_init = -3;
        ASSERT_EQ(s.set_up(), 0);
        EXPECT_EQ(all_info.lb_heur, 42);
        EXPECT_EQ(all_info.lb_init, 1);
        EXPECT_EQ(s.res.time_preproc, 0);
    }
    // Any no_amts but 1 runs the tabu search: on the path 0-1-2-3 it finds an edge, which meets
    // the colouring bound 2, so set-up solves the graph with the tabu clique as its solution.
    for (int no_amts : {0, 2}) {
        SCOPED_TRACE(no_amts);
        LogCapture log;
        UG g = path_graph(4);
        CLQParam p = params();
        p.no_amts = no_amts;
        p.time_limit_heur = 0.01;
        ProbeSearch s(g, p);
        all_info.lb_heur = 42;
        // Return value 2 marks the graph as solved by the heuristic: lb_heur holds the clique size
        // 2, and that clique is the only solution.
        EXPECT_EQ(s.set_up(), 2);
        EXPECT_EQ(all_info.lb_init, 1);
        EXPECT_EQ(all_info.lb_heur, 2);
        ASSERT_EQ(s.res.solutions.size(), 1u);
        EXPECT_EQ(s.res.solutions[0].size(), 2u);
        EXPECT_EQ(s.res.lb, 2);
        EXPECT_TRUE(s.tear_down(true));
    }
}

// The failure in init_others is caught by set_up, which logs the exception text and the hyphen
// rule and returns -1. The incumbent {0} is stored, best stays 0, and earlier arrays remain until
// tear_down(false) frees them.
TEST(CliqueSetUp, AllocationFailureIsReportedAndLeavesEarlierStorageToTearDown) {
    LogCapture log;
    UG g = complete_graph(4);
    ProbeSearch s(g, params());
    s.throw_in_others = true;
    EXPECT_EQ(s.set_up(), -1);
    const std::string text = log.text();
    EXPECT_TRUE(Contains(text, std::bad_alloc().what()));
    EXPECT_TRUE(Contains(text, HYPHENS));
    EXPECT_EQ(s.res.solutions, (std::vector<V>{{0}}));
    EXPECT_EQ(s.res.best, 0);
    EXPECT_NE(s.bbs, nullptr);
    EXPECT_NE(s.color_sets, nullptr);
    EXPECT_TRUE(s.tear_down(false));
    expect_freed(s);
}

// A size of 0 takes the depth from the largest degree plus one: the star's centre has degree 5,
// giving depth_cap 6. At log level 3 each step writes a trace line.
TEST(CliqueAllocation, TraceLinesAndDepthFromTheLargestDegree) {
    const std::string pre = "-clique<Graph_t>::search_allocation()";
    {
        LogCapture log(3);
        UG g = star(6);  // centre degree 5
        ProbeSearch s(g, params());
        ASSERT_EQ(s.search_allocation(clqo::search_alloc_t{0, 31}), 0);
        EXPECT_EQ(s.depth_cap, 6);
        expect_allocated_mask(s, 31);
        const std::string text = log.text();
        const char* lines[] = {"init search allocation", "init bit array allocation", "init nodelists",
                               "init color labels",      "init color sets",           "init others"};
        std::size_t at = 0;
        for (const char* l : lines) {
            // Each search starts where the previous line was found, so the lines must appear in
            // this order.
            const std::size_t found = text.find(std::string(l) + pre, at);
            ASSERT_NE(found, std::string::npos) << l;
            at = found;
        }
        EXPECT_NE(text.find(HYPHENS, at), std::string::npos);
    }
    {
        LogCapture log(3);
        UG g = graph_of(3, {});
        ProbeSearch s(g, params());
        // A negative size also falls back to the largest degree: 0 on an edgeless graph, so
        // depth_cap 1. Mask 11 skips the colour steps and their trace lines.
        ASSERT_EQ(s.search_allocation(clqo::search_alloc_t{-2, 11}), 0);
        EXPECT_EQ(s.depth_cap, 1);
        expect_allocated_mask(s, 11);
        EXPECT_FALSE(Contains(log.text(), "init color labels"));
        EXPECT_FALSE(Contains(log.text(), "init color sets"));
    }
}

// Each allocation frees the previous one by its own length, whatever depth_cap now says.
TEST(CliqueAllocation, ReallocationWithOtherDepths) {
    UG g = complete_graph(9);
    ProbeSearch s(g, params());
    // Sizes alternate up and down so each allocation must free arrays longer or shorter than the
    // new ones.
    for (int size : {2, 7, 1, 9, 3}) {
        SCOPED_TRACE(size);
        ASSERT_EQ(s.search_allocation(clqo::search_alloc_t{size, 31}), 0);
        EXPECT_EQ(s.depth_cap, size);
        expect_allocated_mask(s, 31);
    }
    s.depth_cap = 12;  // as search_allocation leaves it before the first init operation
    s.clear_all();
    expect_freed(s);
}

// Calling each init step twice without clearing checks that a step replaces its own earlier
// arrays; path_graph(70) spans two blocks.
TEST(CliqueAllocation, InitOperationsCanBeRepeatedAndPropagateFailures) {
    UG g = path_graph(70);
    ProbeSearch s(g, params());
    s.depth_cap = 3;
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(s.init_path(), 0);
        EXPECT_EQ(s.init_bitarrays(), 0);
        EXPECT_EQ(s.init_nodelists(), 0);
        EXPECT_EQ(s.init_color_labels(), 0);
        EXPECT_EQ(s.init_color_sets(), 0);
        EXPECT_EQ(s.init_others(), 0);
    }
    expect_allocated_mask(s, 31);
    EXPECT_EQ(s.color_sets_count, 8);  // 2 (3 + 1) < 70

    // A negative depth makes init_color_labels throw a plain std::exception and init_bitarrays
    // throw std::bad_alloc. clear_all still frees what the first round built.
    s.depth_cap = -1;
    try {
        s.init_color_labels();
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_EQ(typeid(e), typeid(std::exception));  // the cause is not passed on
    }
    EXPECT_THROW(s.init_bitarrays(), std::bad_alloc);
    s.clear_all();
    expect_freed(s);
}

// The base search body visits nothing, so the callback never runs. run returns the elapsed time,
// which it also stores in res.time_search. The best stays at the set-up incumbent.
TEST(CliqueRun, BaseBodySearchesNothing) {
    UG g = complete_graph(4);
    Search s(g, params());
    ASSERT_EQ(s.set_up(), 0);
    int calls = 0;
    const double t = s.run([&calls](const V&) {
        ++calls;
        return true;
    });
    EXPECT_GE(t, 0.0);
    EXPECT_EQ(s.res.time_search, t);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(s.res.best, 1.0);  // the incumbent {0} from set-up
    EXPECT_EQ(s.run_non_unrolled(nullptr), 0);
    EXPECT_TRUE(s.tear_down(true));
    expect_freed(s);
}

// alg is set after set_up because code 2 cannot be set up. The unrolled run copies incumbent_size
// into res.best and logs an unknown-algorithm line for every code except 0, 2 and 3.
TEST(CliqueRun, UnrolledPath) {
    for (int alg : {0, 2, 3, 1, 1007}) {
        SCOPED_TRACE(alg);
        LogCapture log;
        UG g = complete_graph(4);
        Search s(g, params(alg == 2 ? 0 : alg));
        ASSERT_EQ(s.set_up(), 0);
        s.alg = alg;
        s.unrolled = true;
        s.incumbent_size = 3;
        s.run(nullptr);
        EXPECT_EQ(s.res.best, 3.0);
        const bool known = alg == 0 || alg == 2 || alg == 3;
        EXPECT_EQ(log.text().find("unknown clique algorithm-Clique<Graph_t>::run_unrolled()") != std::string::npos,
                  !known);
        s.tear_down(false);
    }
}

// Three set-up, run, tear-down rounds on one object check that tear_down leaves a state from which
// set_up can rebuild.
TEST(CliqueLifeCycle, SetUpAgainAfterTearDown) {
    UG g = star(5);
    Search s(g, params(0, clqo::MIN_WIDTH));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(s.set_up(), 0);
        EXPECT_EQ(s.decode.orderings.size(), 1u);  // each set-up drops the earlier renumbering
        ASSERT_NE(s.bbs, nullptr);
        s.run(nullptr);
        EXPECT_TRUE(s.tear_down(true));
        expect_freed(s);
        EXPECT_EQ(s.res.solutions, (std::vector<V>{{0}}));  // kept until the next set-up
    }
}

// set_graph frees all storage and restores the constructor's values for the new graph (n 7,
// depth_cap 7). The result's solutions and the earlier ordering are kept. The next set_up colours
// the path with 2 classes.
TEST(CliqueLifeCycle, SetGraphReturnsToTheConstructedState) {
    UG g = complete_graph(4);
    UG h = path_graph(7);
    Search s(g, params(0, clqo::MIN_WIDTH));
    ASSERT_EQ(s.set_up(), 0);
    s.res.solutions = {{1, 2}};
    s.set_graph(&h);
    expect_freed(s);
    EXPECT_EQ(s.g, &h);
    EXPECT_EQ(s.n, 7);
    EXPECT_EQ(s.depth_cap, 7);
    EXPECT_EQ(s.ub, 536870911);
    EXPECT_EQ(s.lb, 0);
    EXPECT_EQ(s.incumbent_size, 0);
    EXPECT_EQ(s.res.solutions, (std::vector<V>{{1, 2}}));
    EXPECT_EQ(s.decode.orderings.size(), 1u);

    ASSERT_EQ(s.set_up(), 0);
    EXPECT_EQ(s.ub, 2);
    EXPECT_EQ(s.res.n, 7);
    EXPECT_EQ(s.bbroot.popcn64(), 7);
    s.run(nullptr);
    EXPECT_TRUE(s.tear_down(true));
}

// Code 77 fails after the reset, leaving no solutions, so the checked tear_down would end the
// process; only the unchecked form returns true.
TEST(CliqueLifeCycle, FailedSetUpNeedsAnUncheckedTearDown) {
    UG g = path_graph(4);
    Search s(g, params(77));
    ASSERT_EQ(s.set_up(), -1);
    EXPECT_TRUE(s.res.solutions.empty());
    EXPECT_TRUE(s.tear_down(false));
}

// An empty graph makes set_up exit with code 255. Standard output is sent to standard error so the
// death-test regex can see the message.
TEST(CliqueDeathTest, GraphWithoutVerticesEndsTheProcess) {
    UG g;
    EXPECT_EXIT(
        {
            stdout_to_stderr();
            Search s(g, params());
            s.set_up();
        },
        ::testing::ExitedWithCode(255),
        "bizarre graph with no vertices! - Clique<Graph_t>::set_up\\(\\)(.|\n)*exiting\\.\\.\\.");
}

// Each bad case makes the checked tear_down exit with code 255. It covers no solutions, a
// non-adjacent pair, an empty clique, vertices outside 0..3 or negative, and a best that differs
// from the clique size.
TEST(CliqueDeathTest, CheckedTearDownEndsTheProcessOnABadSolution) {
    const struct {
        const char* name;
        std::vector<V> solutions;
        double best;
        const char* message;
    } cases[] = {
        {"empty set", {}, 0, "Clique<Graph_t>::tear_down\\(\\)-bizarre empty solution set, exiting\\.\\.\\."},
        {"non-adjacent",
         {{0, 2}},
         2,
         "Clique<Graph_t>::tear_down\\(\\)-bizarre solution not a clique, exiting\\.\\.\\."},
        {"empty clique", {{}}, 0, "bizarre solution not a clique, exiting"},
        {"vertex outside", {{1, 9}}, 2, "bizarre solution not a clique, exiting"},
        {"negative vertex", {{-1, 0}}, 2, "bizarre solution not a clique, exiting"},
        {"wrong size", {{1, 2}}, 3, "Clique<Graph_t>::tear_down\\(\\)-bizarre size of solution, exiting\\.\\.\\.\\."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        UG g = path_graph(4);
        Search s(g, params());
        s.res.solutions = c.solutions;
        s.res.best = c.best;
        EXPECT_EXIT(
            {
                stdout_to_stderr();
                s.tear_down(true);
            },
            ::testing::ExitedWithCode(255), c.message);
        // The same checks without the exit, for hosts that must survive a bad search.
        EXPECT_FALSE(s.check_solution());
    }
    // {1, 2} is an edge of the path and its size matches best 2, so the check passes.
    UG g = path_graph(4);
    Search s(g, params());
    s.res.solutions = {{1, 2}};
    s.res.best = 2;
    EXPECT_TRUE(s.check_solution());
}

}  // namespace
