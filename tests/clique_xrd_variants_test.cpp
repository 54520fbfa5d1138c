// The search variants other than the default: exactness against an independent reference on
// both virtual-node ranges and both graph types, the root skip and its lines, the time-out lines,
// the last-vertex cut and the statuses that drive_search gives them.
#include "clique_xrd/clique_xrd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstdint>
#include <ctime>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/drive.h"
#include "clique/info.h"
#include "clique/param.h"
#include "clique/qfunc.h"
#include "graph/common.h"
#include "graph/graph.h"
#include "graph/graph_w.h"
#include "graph/logger.h"
#include "tests/support.h"

namespace {

using UG = Ugraph<BBIntrin>;
using GW = Graph_W<UG, double>;
using V = std::vector<int>;
using Lines = std::vector<std::string>;

/// Every search variant with a maximum-clique answer; 1010 ends on its target and is tested apart.
const int EXACT_VARIANTS[] = {6, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1008};

void open_run_record(double time_limit = DBL_MAX) {
    all_info.reset_preproc_info();
    all_info.reset_search_info();
    all_info.TIME_LIMIT = time_limit;
    all_info.TIME_LIMIT_HEUR = DBL_MAX;
}

void start_search_timers() {
    all_info.start_timer(infoCLQ::SEARCH);
    all_info.start_timer(infoCLQ::INCUMBENT);
}

CLQParam params(int alg, clqo::init_order_t order, int initial_lb = 1, int k_target = CLQ_NONE) {
    CLQParam p;
    p.alg = alg;
    p.init_order = order;
    p.no_amts = 1;
    p.initial_lb = initial_lb;
    p.k_target = k_target;
    return p;
}

struct Outcome {
    int setup = 0;
    int result = 0;  ///< run_non_unrolled's
    int size = 0;
    V clique;  ///< in the caller's numbering
    std::uint64_t steps = 0;
    bool failed = false;
    std::array<std::uint64_t, 10> counters{};
};

/// Sets up and runs variant alg on a copy of g, which the root ordering may renumber.
template <class G, int MAXNC = 320>
Outcome run(const G& original, const CLQParam& p) {
    G g(original);
    open_run_record();
    CliqueXRD<G, MAXNC> clq(g, p);
    Outcome out;
    out.setup = clq.set_up();
    EXPECT_GE(out.setup, 0);
    if (out.setup == 0) {
        start_search_timers();
        out.result = clq.run_non_unrolled(typename CliqueXRD<G, MAXNC>::callback_t());
        clq.res.best = clq.incumbent_size;  // as Clique::run does
    }
    out.failed = clq.search_failed;
    out.size = static_cast<int>(clq.res.best);
    out.clique = clq.decode.decode_list(clq.res.solutions[0]);
    out.steps = clq.res.steps;
    out.counters = all_info.counters;
    EXPECT_FALSE(all_info.time_out);
    // No virtual node outlives its pass.
    if (out.setup == 0) {
        for (int k = 1; k < clq.iset_capacity; ++k) EXPECT_FALSE(clq.has_virtual(k)) << "class " << k;
    }
    clq.tear_down(false);
    return out;
}

void expect_maximum(const UG& g, const Outcome& o, int omega) {
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(o.size, omega);
    EXPECT_EQ(static_cast<int>(o.clique.size()), omega);
    EXPECT_TRUE(qfunc::is_clique(g, o.clique));
}

// Sizes about the 64-vertex block edges, sparse to dense; both root orders.
TEST(CliqueXrdVariants, EveryVariantFindsTheMaximumClique) {
    LogThreshold quiet;
    struct Case {
        int n;
        double density;
    };
    const Case cases[] = {{20, 0.5},  {40, 0.85},  {63, 0.6},   {64, 0.3},  {65, 0.75}, {100, 0.5},
                          {127, 0.4}, {128, 0.65}, {129, 0.55}, {192, 0.3}, {200, 0.6}};
    for (const Case& c : cases) {
        for (unsigned seed = 1; seed <= 2; ++seed) {
            const UG g = random_graph(c.n, c.density, seed * 104729u + static_cast<unsigned>(c.n));
            const int omega = reference_omega(g);
            for (clqo::init_order_t order : {clqo::NONE, clqo::MIN_WIDTH}) {
                for (int alg : EXACT_VARIANTS) {
                    SCOPED_TRACE(testing::Message() << "n " << c.n << " p " << c.density << " seed " << seed
                                                    << " order " << order << " alg " << alg);
                    expect_maximum(g, run<UG, 320>(g, params(alg, order)), omega);
                    expect_maximum(g, run<UG, 128>(g, params(alg, order)), omega);
                }
            }
        }
    }
}

// Correspondence-shaped graphs: two planted cliques in a sparse graph of ten blocks, so that
// below the root the candidates occupy a few blocks of many. The classes, candidate sets and
// nodes in play of one pass are written only there, and what earlier passes left elsewhere must
// never be read: the planted clique must come out whatever the numbering and the variant.
TEST(CliqueXrdVariants, CandidatesInAFewBlocksOfALargeGraph) {
    LogThreshold quiet;
    const int n = 640;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        UG g = random_graph(n, 0.03, seed * 31u + 5u);
        // The larger clique in blocks 2-3 (or spread over the graph), the smaller in blocks 7-8.
        const int big = 40, small = 36;
        std::vector<int> members(static_cast<std::size_t>(n));
        std::iota(members.begin(), members.end(), 0);
        if (seed == 3) std::shuffle(members.begin(), members.end(), std::mt19937(seed));
        auto plant = [&](int first, int count) {
            for (int i = first; i < first + count; ++i)
                for (int j = i + 1; j < first + count; ++j)
                    g.add_edge(members[static_cast<std::size_t>(i)], members[static_cast<std::size_t>(j)]);
        };
        plant(130, big);
        plant(450, small);
        for (clqo::init_order_t order : {clqo::NONE, clqo::MIN_WIDTH}) {
            for (int alg : {6, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008}) {
                SCOPED_TRACE(testing::Message() << "seed " << seed << " order " << order << " alg " << alg);
                expect_maximum(g, run<UG, 320>(g, params(alg, order)), big);
            }
        }
    }
}

// Many more graphs for the variants with the last-vertex cut, whose rows are the easiest part to
// get wrong, and for the two variants the solver offers.
TEST(CliqueXrdVariants, LastVertexCutVariantsStayExactOnManyGraphs) {
    LogThreshold quiet;
    for (unsigned seed = 1; seed <= 100; ++seed) {
        const double density = 0.25 + 0.05 * (seed % 13);
        const int n = 30 + static_cast<int>(seed * 37 % (density > 0.6 ? 70 : 140));
        const UG g = random_graph(n, density, seed * 7u + 3u);
        const int omega = reference_omega(g);
        for (int alg : {1000, 1003, 1004, 1008}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " p " << density << " seed " << seed << " alg " << alg);
            expect_maximum(g, run<UG>(g, params(alg, seed % 2 ? clqo::NONE : clqo::MIN_WIDTH)), omega);
        }
    }
}

// A Graph_W is searched through the Ugraph it holds: the same tree whatever the weights.
TEST(CliqueXrdVariants, WeightedGraphInstanceSearchesItsUgraph) {
    LogThreshold quiet;
    for (unsigned seed : {5u, 6u}) {
        const UG g = random_graph(90, 0.6, seed);
        const int omega = reference_omega(g);
        for (int alg : EXACT_VARIANTS) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " alg " << alg);
            const Outcome plain = run<UG, 128>(g, params(alg, clqo::MIN_WIDTH));
            const Outcome held = run<GW, 128>(vertex_weighted(g), params(alg, clqo::MIN_WIDTH));
            expect_maximum(g, held, omega);
            EXPECT_EQ(held.steps, plain.steps);
            EXPECT_EQ(held.counters, plain.counters);
            EXPECT_EQ(held.clique, plain.clique);
        }
    }
}

// With at most 128 vertices no pass can record more than 127 conflicts (one per candidate of the
// node), so the two virtual-node ranges search the same tree.
TEST(CliqueXrdVariants, SmallerVirtualRangeSearchesTheSameTree) {
    LogThreshold quiet;
    std::uint64_t steps = 0;
    for (int n : {64, 65, 110, 128}) {
        const UG g = random_graph(n, 0.8, static_cast<unsigned>(n) * 13u);
        for (clqo::init_order_t order : {clqo::NONE, clqo::MIN_WIDTH}) {
            for (int alg : EXACT_VARIANTS) {
                SCOPED_TRACE(testing::Message() << "n " << n << " order " << order << " alg " << alg);
                const Outcome wide = run<UG, 320>(g, params(alg, order));
                const Outcome narrow = run<UG, 128>(g, params(alg, order));
                steps += wide.steps;
                EXPECT_EQ(narrow.steps, wide.steps);
                EXPECT_EQ(narrow.counters, wide.counters);
                EXPECT_EQ(narrow.clique, wide.clique);
            }
        }
    }
    EXPECT_GT(steps, 5000u);  // trees worth comparing
}

// The k-clique variant stops at its target: a clique of k_target vertices, not proven maximum,
// so it leaves search_failed set. Its default target ends it before the second root vertex.
TEST(CliqueXrdVariants, KCliqueVariantEndsAtItsTarget) {
    LogThreshold quiet;
    const UG g = random_graph(120, 0.7, 77);
    const int omega = reference_omega(g);
    for (int k : {omega - 2, omega}) {
        SCOPED_TRACE(k);
        const Outcome o = run<UG>(g, params(1010, clqo::MIN_WIDTH, 1, k));
        EXPECT_TRUE(o.failed);
        EXPECT_GE(o.size, k);
        EXPECT_TRUE(qfunc::is_clique(g, o.clique));
    }
    const Outcome first = run<UG>(g, params(1010, clqo::NONE));
    EXPECT_TRUE(first.failed);
    EXPECT_EQ(first.result, 0);
    EXPECT_EQ(first.steps, 1u);
    // Seeded with the optimum and aiming at it, nothing is pruned and nothing improves: the
    // search proves the seed.
    const Outcome proof = run<UG>(g, params(1010, clqo::MIN_WIDTH, omega, omega));
    EXPECT_FALSE(proof.failed);
    EXPECT_EQ(proof.size, omega);
}

/// The lines a search writes from the dispatch on, the seconds of each incumbent line as "T".
Lines run_lines(const UG& original, const CLQParam& p, Outcome* out = nullptr) {
    UG g(original);
    open_run_record();
    CliqueXRD<UG, 320> clq(g, p);
    Lines lines;
    {
        LogThreshold silent;
        EXPECT_EQ(clq.set_up(), 0);
    }
    {
        LogThreshold loud(2);
        LogCapture capture;
        start_search_timers();
        const int r = clq.run_non_unrolled(CliqueXRD<UG, 320>::callback_t());
        lines = capture.lines();
        if (out != nullptr) {
            out->result = r;
            out->clique = clq.res.solutions[0];
            out->size = clq.incumbent_size;
            out->steps = clq.res.steps;
            out->failed = clq.search_failed;
        }
    }
    const std::string head = "time of last incumbent: ";
    for (std::string& l : lines) {
        const std::size_t tab = l.find("\tw:");
        if (l.compare(0, head.size(), head) == 0 && tab != std::string::npos) l = head + "T" + l.substr(tab);
    }
    clq.tear_down(false);
    return lines;
}

struct RootTexts {
    int alg;
    const char* name;  ///< nullptr: variant 6 writes none
    const char* skip;
    const char* end;
    const char* clique;
};

const char* const ALL_ATTEMPT = "-CliqueXRD<Graph_t, MAXNC>::TEST_ALL_SINGLE_VERTEX_ATTEMPT(...)";
const RootTexts ROOT_TEXTS[] = {
    {6, nullptr, "", "", ""},
    {1000, "TEST_ALL_SINGLE_VERTEX_ATTEMPT", ALL_ATTEMPT, ALL_ATTEMPT, ALL_ATTEMPT},
    {1001, "TEST_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT", "", "", ""},
    {1002, "TEST_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT", "", "", ""},
    {1003, "TEST_ALL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER", "", "", ""},
    {1004, "TEST_NO_ISET_CHUNKS_WITH_LAST_ISET_PREFILTER",
     "- CliqueXRD<Graph_t, MAXNC>::TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_NO_RUSSIAN_DOLL_WITH_LAST_ISET_"
     "PREFILTER(...)",
     " CliqueXRD<Graph_t, MAXNC>::TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_NO_RUSSIAN_DOLL_WITH_LAST_ISET_"
     "PREFILTER(...)",
     "- CliqueXRD<Graph_t, MAXNC>::TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER(...)"},
    {1005, "TEST_NO_ISET_CHUNKS_NO_ISBOUND", "- CliqueXRD<Graph_t, MAXNC>::TEST_NO_ISET_CHUNKS_NO_ISBOUND(...)",
     " CliqueXRD<Graph_t, MAXNC>::TEST_NO_ISET_CHUNKS_NO_ISBOUND(...)",
     "- CliqueXRD<Graph_t, MAXNC>::TEST_NO_ISET_CHUNKS_NO_ISBOUND(...)"},
    {1006, "TEST_NO_ISBOUND", "- CliqueXRD<Graph_t, MAXNC>::TEST_NO_ISBOUND(...)",
     " CliqueXRD<Graph_t, MAXNC>::TEST_NO_ISBOUND(...)", "- CliqueXRD<Graph_t, MAXNC>::TEST_NO_ISBOUND(...)"},
    {1008, "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER",
     "- CliqueXRD<Graph_t, MAXNC>::TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_NO_RUSSIAN_DOLL_WITH_LAST_ISET_"
     "PREFILTER(...)",
     " CliqueXRD<Graph_t, MAXNC>::TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_NO_RUSSIAN_DOLL_WITH_LAST_ISET_"
     "PREFILTER(...)",
     "- CliqueXRD<Graph_t, MAXNC>::TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER(...)"},
};

Lines with_name(const RootTexts& t, Lines rest) {
    if (t.name != nullptr) rest.insert(rest.begin(), t.name);
    return rest;
}

// Seed clique of one vertex, no reordering. Root vertex 1 closes {1, 0} in two steps and raises
// the incumbent to 2; what follows depends on the graph:
//  - K4 + isolated 4: 2 is adjacent to 1, so nothing is skipped; 2 and 3 extend {1, 0} to
//    {1, 0, 2, 3}, root positions 2 and 3 join P unsearched, and vertex 4 ends the list;
//  - K4: the same extension reaches the end of the list and ends the search (the short form of
//    variant 6 has no such cut: it joins the vertices and runs out of list);
//  - edge 0-1 + isolated 2, 3, 4: the three vertices after 1 form an independent set with it and
//    reach the end of the list.
TEST(CliqueXrdVariants, RootSkipWritesTheVariantsLines) {
    const UG k4_plus = graph_of(5, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}});
    const UG k4 = complete_graph(4);
    const UG edge_plus = graph_of(5, {{0, 1}});
    const std::string incumbent = "time of last incumbent: T\tw:2";
    for (const RootTexts& t : ROOT_TEXTS) {
        SCOPED_TRACE(t.alg);
        const bool short_form = t.alg == 6;
        const std::string skip0 = std::string("skipping 0 vertices...") + t.skip;
        const std::string grown = std::string("attempting to find new solution succesful...") + t.clique;
        Outcome o;

        EXPECT_EQ(run_lines(k4_plus, params(t.alg, clqo::NONE), &o),
                  with_name(t, {incumbent, skip0, grown, "1 0 2 3  [4]"}));
        EXPECT_EQ(o.clique, (V{1, 0, 2, 3}));
        EXPECT_EQ(o.size, 4);
        EXPECT_EQ(o.steps, 2u);
        EXPECT_EQ(o.result, 0);

        const Lines k4_lines = run_lines(k4, params(t.alg, clqo::NONE), &o);
        if (short_form) {
            EXPECT_EQ(k4_lines, with_name(t, {incumbent, skip0, grown, "1 0 2 3  [4]"}));
            EXPECT_EQ(o.result, 0);
        } else {
            EXPECT_EQ(k4_lines,
                      with_name(t, {incumbent, skip0,
                                    std::string("CUT-clique found of max size, skipping all remaining vertices...") +
                                        t.clique}));
            EXPECT_EQ(o.result, 1);
        }
        EXPECT_EQ(o.size, 4);

        const Lines edge_lines = run_lines(edge_plus, params(t.alg, clqo::NONE), &o);
        const std::string skip3 = std::string("skipping 3 vertices...") + t.skip;
        if (short_form) {
            EXPECT_EQ(edge_lines, with_name(t, {incumbent, skip3}));
        } else {
            EXPECT_EQ(edge_lines,
                      with_name(t, {incumbent, skip3, std::string("CUT-skipping all remaining vertices") + t.end}));
        }
        EXPECT_EQ(o.clique, (V{1, 0}));
        EXPECT_FALSE(o.failed);
    }
}

// The default variant grows its incumbent by search alone, one report per size.
TEST(CliqueXrdVariants, DefaultVariantHasNoRootSkip) {
    const UG k4_plus = graph_of(5, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}});
    EXPECT_EQ(
        run_lines(k4_plus, params(1007, clqo::NONE)),
        (Lines{"TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND",
               "time of last incumbent: T\tw:2", "time of last incumbent: T\tw:3", "time of last incumbent: T\tw:4"}));
}

// Before root position 1 of K4 + isolated 4: the greedy independent set of positions 1..4 is
// {1, 4}, so gap = (5 - 1 + 1) - 2 = 3, and 3 + 1 cannot reach the default target.
TEST(CliqueXrdVariants, KCliqueVariantWritesItsTargetLines) {
    const UG k4_plus = graph_of(5, {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}});
    const std::string name =
        "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND_KCLIQUE";
    const std::string suffix =
        "- CliqueXRD<Graph_t, MAXNC>::"
        "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND_KCLIQUE(...)";
    Outcome o;
    EXPECT_EQ(
        run_lines(k4_plus, params(1010, clqo::NONE), &o),
        (Lines{name, "incumbent: 1 target: 536870911 gap: 3 iset_size: 2 i:1 BSet: 5 depth: 0",
               "K target PRUNING!!!!!!!!!!!t - "
               "TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND_KCLIQUE(...)"}));
    EXPECT_TRUE(o.failed);
    EXPECT_EQ(o.steps, 1u);

    // Target 4: reachable at position 1 (3 + 1), met by the grown incumbent, then position 4
    // (gap (5 - 4 + 1) - 1 = 1) still allows it, and the list runs out: a proven answer.
    EXPECT_EQ(run_lines(k4_plus, params(1010, clqo::NONE, 1, 4), &o),
              (Lines{name, "incumbent: 1 target: 4 gap: 3 iset_size: 2 i:1 BSet: 5 depth: 0",
                     "time of last incumbent: T\tw:2", "skipping 0 vertices..." + suffix,
                     "attempting to find new solution succesful..." + suffix, "1 0 2 3  [4]",
                     "incumbent: 4 target: 4 gap: 1 iset_size: 1 i:4 BSet: 5 depth: 0"}));
    EXPECT_FALSE(o.failed);
    EXPECT_EQ(o.size, 4);
}

// The search stops at step 100 once any processor time has passed, with its own line.
TEST(CliqueXrdVariants, TimeOutLinePerVariant) {
    struct Case {
        int alg;
        int level;
        const char* line;
    };
    const Case cases[] = {
        {6, 2, "exiting on time out-expand_sel_R_doll_UBp_UBRD_NEW"},
        {1000, 0, "exiting on time out-CliqueXRD<Graph_t, MAXNC>::TEST_ALL_SINGLE_VERTEX_ATTEMPT(...)"},
        {1001, 2, "exiting on time out-TEST_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT"},
        {1002, 2, "exiting on time out-TEST_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT"},
        {1003, 2, "exiting on time out-TEST_ALL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER"},
        {1004, 2, "exiting on time out-TEST_NO_ISET_CHUNKS_WITH_LAST_ISET_PREFILTER"},
        {1005, 2, "exiting on time out-TEST_NO_ISET_CHUNKS_NO_ISBOUND"},
        {1006, 2, "exiting on time out-TEST_NO_ISBOUND"},
        {1008, 0,
         "exiting on time out-CliqueXRD<Graph_t, MAXNC>::TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_"
         "ISET_PREFILTER(...)"},
        {1010, 2, nullptr},
    };
    const UG original = random_graph(200, 0.8, 91);
    const int omega = [&] {
        LogThreshold quiet;
        return run<UG>(original, params(1007, clqo::MIN_WIDTH)).size;
    }();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alg);
        UG g(original);
        open_run_record(0.0);
        // 1010 proves a seed of the optimum, aiming at it: neither target check ends it.
        const bool k = c.alg == 1010;
        CliqueXRD<UG, 320> clq(g, params(c.alg, clqo::MIN_WIDTH, k ? omega : 1, k ? omega : CLQ_NONE));
        {
            LogThreshold silent;
            ASSERT_EQ(clq.set_up(), 0);
        }
        LogThreshold level(c.level);  // the line is written at exactly this level
        LogCapture capture(c.level);
        start_search_timers();
        const std::clock_t t0 = std::clock();
        while (std::clock() == t0) {
        }
        EXPECT_EQ(clq.run_non_unrolled(CliqueXRD<UG, 320>::callback_t()), -1);
        EXPECT_TRUE(all_info.time_out);
        EXPECT_EQ(clq.res.steps, 100u);
        const Lines lines = capture.lines();
        ASSERT_FALSE(lines.empty());
        if (c.line != nullptr) {
            EXPECT_EQ(lines.back(), c.line);
        } else {
            const std::string head = "exiting on time out- elapsed time: ",
                              tail =
                                  "-TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_"
                                  "ISBOUND_KCLIQUE";
            const std::string& l = lines.back();
            ASSERT_GT(l.size(), head.size() + tail.size());
            EXPECT_EQ(l.substr(0, head.size()), head);
            EXPECT_EQ(l.substr(l.size() - tail.size()), tail);
            EXPECT_GT(std::stod(l.substr(head.size())), 0.0);
        }
        if (!k) {
            EXPECT_TRUE(qfunc::is_clique(original, clq.decode.decode_list(clq.res.solutions[0])));
        }
        clq.tear_down(false);
    }
}

// Variants 6, 1001 and 1002 restart the incumbent timer after each incumbent line, so that the
// next line gives the time since the previous incumbent; the others keep it running.
TEST(CliqueXrdVariants, IncumbentTimerRestartsInThreeVariants) {
    LogThreshold quiet;
    for (int alg : {6, 1001, 1002, 1000, 1008}) {
        SCOPED_TRACE(alg);
        UG g = complete_graph(6);
        open_run_record();
        CliqueXRD<UG, 320> clq(g, params(alg, clqo::NONE));
        ASSERT_EQ(clq.set_up(), 0);
        start_search_timers();
        const long started = all_info.start_time_incumbent;
        const std::clock_t t0 = std::clock();
        while (std::clock() == t0) {
        }
        clq.run_non_unrolled(CliqueXRD<UG, 320>::callback_t());
        const bool restarts = alg == 6 || alg == 1001 || alg == 1002;
        EXPECT_EQ(all_info.start_time_incumbent != started, restarts);
        clq.tear_down(false);
    }
}

/// Variant alg's own bound routine for the child at depth.
void paint_of(CliqueXRD<UG, 320>& c, int alg, int depth) {
    switch (alg) {
        case 6: c.paint_incRD_lastIset(depth); break;
        case 1000: c.paint_TEST_ALL_SINGLE_VERTEX_ATTEMPT(depth); break;
        case 1001: c.paint_TEST_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT(depth); break;
        case 1003: c.paint_TEST_ALL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER(depth); break;
        case 1004: c.paint_TEST_NO_ISET_CHUNKS_WITH_LAST_ISET_PREFILTER(depth); break;
        case 1005: c.paint_TEST_NO_ISET_CHUNKS_NO_ISBOUND(depth); break;
        case 1006: c.paint_TEST_NO_ISBOUND(depth); break;
        case 1007:
            c.paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(depth);
            break;
        case 1008: c.paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER(depth); break;
        default: ADD_FAILURE() << "no bound routine for " << alg;
    }
}

/// A search object set up on g with variant alg, for driving its bound routine by hand.
struct HandDriven {
    UG g;
    CliqueXRD<UG, 320> clq;
    HandDriven(const UG& graph, int alg) : g(graph), clq(g, params(alg, clqo::NONE)) {
        LogThreshold silent;
        open_run_record();
        EXPECT_EQ(clq.set_up(), 0);
    }
    ~HandDriven() { clq.tear_down(false); }
    void candidates(int depth, const V& vs) {
        clq.bbs[depth].erase_all();
        for (int v : vs) clq.bbs[depth].set_bit(v);
    }
    V branched(int depth) const {
        const auto& B = clq.nodelists[depth];
        return V(B.items, B.items + B.top + 1);
    }
    V kept(int depth) {
        V out;
        clq.bbs[depth].to_vector(out);
        return out;
    }
};

// Depth 1 with kmin 2 over the path 0-1-2-3 and isolated 4..7: greedy classes {0, 2, 4, 5, 6, 7}
// and {1, 3}. A row that the parent never wrote (all -1) would cut every vertex whose recorded
// class lies above its class: it must cut nothing, whatever the record says.
TEST(CliqueXrdVariants, LastVertexRowThatTheParentDidNotWriteCutsNothing) {
    LogThreshold quiet;
    const UG g = graph_of(8, {{0, 1}, {1, 2}, {2, 3}});
    for (int alg : {6, 1000, 1001, 1003, 1004, 1008}) {
        SCOPED_TRACE(alg);
        V plain_branched, plain_kept;
        {
            HandDriven h(g, alg);
            h.clq.incumbent_size = 3;
            h.candidates(1, {0, 1, 2, 3, 4, 5, 6, 7});
            h.clq.isbound.valid = false;
            paint_of(h.clq, alg, 1);
            plain_branched = h.branched(1);
            plain_kept = h.kept(1);
        }
        HandDriven h(g, alg);
        ASSERT_TRUE(h.clq.has_isbound_tables());
        h.clq.incumbent_size = 3;
        h.candidates(1, {0, 1, 2, 3, 4, 5, 6, 7});
        h.clq.isbound.valid = true;
        h.clq.isbound.depth = 0;
        for (int v = 0; v < 8; ++v) h.clq.isbound.col[v] = 7;  // every class above 1 and 2
        h.clq.isbound.row_classes[0] = 0;                      // row 0 holds its initial -1s
        const std::uint64_t measured = all_info.counters[9];
        paint_of(h.clq, alg, 1);
        EXPECT_EQ(h.branched(1), plain_branched);
        EXPECT_EQ(h.kept(1), plain_kept);
        EXPECT_EQ(all_info.counters[9], measured);
        EXPECT_FALSE(h.clq.search_failed);
    }
}

// The same node under a row its parent did write: the last vertex of class 1 is 0, so vertex 2
// (recorded above class 1, beyond 0) ends class 1 = {0} and takes 3..7, the rest of the class's
// candidates, out of the node; class 2 = {1} then empties U, and the whole-node test branches on 1.
TEST(CliqueXrdVariants, LastVertexRowThatTheParentWroteCutsTheClassEnd) {
    LogThreshold quiet;
    const UG g = graph_of(8, {{0, 1}, {1, 2}, {2, 3}});
    HandDriven h(g, 1000);
    h.clq.incumbent_size = 3;
    h.candidates(1, {0, 1, 2, 3, 4, 5, 6, 7});
    h.clq.isbound.valid = true;
    h.clq.isbound.depth = 0;
    for (int v = 0; v < 8; ++v) h.clq.isbound.col[v] = v == 0 ? 1 : 2;
    h.clq.isbound.last_in_col[0][1] = 0;
    h.clq.isbound.last_in_col[0][2] = 7;
    h.clq.isbound.row_classes[0] = 2;
    h.clq.paint_TEST_ALL_SINGLE_VERTEX_ATTEMPT(1);
    EXPECT_EQ(h.branched(1), (V{1}));
    EXPECT_EQ(h.kept(1), (V{0}));
    EXPECT_EQ(all_info.counters[9], 1u);
    // Exact fit at depth 1 writes row 1 from the classes left, bounded by row 0.
    EXPECT_EQ(h.clq.isbound.row_classes[1], 2);
    EXPECT_EQ(h.clq.isbound.last_in_col[1][1], 0);
    EXPECT_EQ(h.clq.isbound.last_in_col[1][2], 1);
}

// A cut before the first member of a class at or above kmin contradicts the record: the lines,
// then a failed search, never a process exit or a wait for input.
TEST(CliqueXrdVariants, EmptyClassUnderTheCutFailsTheSearch) {
    const std::string found = "found bizarre empty iset using last vertex in iset filter-col: 1 kmin:1";
    struct Case {
        int alg;
        Lines lines;
    };
    const Case cases[] = {
        {1000, {found + " exiting...", "-CliqueXRD<Graph_t, MAXNC>::paint_TEST_ALL_SINGLE_VERTEX_ATTEMPT"}},
        {1004,
         {"-CliqueXRD<Graph_t, MAXNC>::paint_TEST_NO_ISET_CHUNKS_WITH_LAST_ISET_PREFILTER(...)",
          found + " exiting..."}},
        {1008,
         {"-CliqueXRD<Graph_t, MAXNC>::paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_"
          "PREFILTER(...)",
          found + " exiting..."}},
        {6, {"CliqueXRD<Graph_t, MAXNC>::paint_incRD_lastIset()", found}},
        {1001, {"CliqueXRD<Graph_t, MAXNC>::paint_incRD_lastIset()", found}},
        {1003, {"CliqueXRD<Graph_t, MAXNC>::paint_incRD_lastIset()", found}},
    };
    const UG g = graph_of(6, {{0, 1}, {2, 3}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alg);
        HandDriven h(g, c.alg);
        h.clq.incumbent_size = 2;  // kmin 1 at depth 1
        h.candidates(1, {2, 4, 5});
        h.clq.isbound.valid = true;
        h.clq.isbound.depth = 0;
        h.clq.isbound.col[2] = 3;
        h.clq.isbound.last_in_col[0][1] = 1;
        h.clq.isbound.row_classes[0] = 1;
        LogThreshold loud(2);
        LogCapture capture;
        paint_of(h.clq, c.alg, 1);
        EXPECT_EQ(capture.lines(), c.lines);
        EXPECT_TRUE(h.clq.search_failed);
        EXPECT_TRUE(h.branched(1).empty());
    }
}

// A record the search leaves behind never reaches a later root vertex: every level gives it up
// when it leaves the vertex whose node recorded it.
TEST(CliqueXrdVariants, LastVertexRecordEndsWithItsSubtree) {
    LogThreshold quiet;
    for (int alg : {1000, 1008}) {
        std::uint64_t examined = 0;
        for (unsigned seed = 1; seed <= 3; ++seed) {
            SCOPED_TRACE(testing::Message() << "alg " << alg << " seed " << seed);
            UG g = random_graph(60, 0.7, seed);
            open_run_record();
            CliqueXRD<UG, 320> clq(g, params(alg, clqo::NONE));
            ASSERT_EQ(clq.set_up(), 0);
            start_search_timers();
            EXPECT_EQ(clq.run_non_unrolled(CliqueXRD<UG, 320>::callback_t()), 0);
            examined += all_info.counters[4];
            EXPECT_FALSE(clq.isbound.valid);
            clq.tear_down(false);
        }
        EXPECT_GT(examined, 0u) << alg;  // the cut was in force somewhere
    }
}

// What drive_search, which the solver adapter runs, makes of each number: a maximum clique from
// the variants that search exactly, a failure from those that search nothing or stop short, which
// still keep the best clique they hold readable, as a time-out does.
TEST(CliqueXrdVariants, DriveSearchReportsOnlyProvenCliquesAsAnswers) {
    LogThreshold quiet;
    const UG original = random_graph(80, 0.6, 4);
    const int omega = reference_omega(original);
    struct Case {
        int alg;
        bool answers;
        int k_target;
        int kept;  ///< size of the clique a failed run keeps
    };
    const Case cases[] = {{0, false, CLQ_NONE, 1},   {3, false, CLQ_NONE, 1},    {5, false, CLQ_NONE, 1},
                          {6, true, CLQ_NONE, 0},    {1000, true, CLQ_NONE, 0},  {1001, true, CLQ_NONE, 0},
                          {1002, true, CLQ_NONE, 0}, {1003, true, CLQ_NONE, 0},  {1004, true, CLQ_NONE, 0},
                          {1005, true, CLQ_NONE, 0}, {1006, true, CLQ_NONE, 0},  {1007, true, CLQ_NONE, 0},
                          {1008, true, CLQ_NONE, 0}, {1009, false, CLQ_NONE, 1}, {1010, false, CLQ_NONE, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "alg " << c.alg << " target " << c.k_target);
        UG g(original);
        open_run_record();
        const search_run_t r = drive_search<CliqueXRD<UG, 320>>(g, params(c.alg, clqo::MIN_WIDTH, 1, c.k_target),
                                                                CliqueXRD<UG, 320>::callback_t());
        if (c.answers) {
            EXPECT_EQ(r.status, search_run_t::OK);
            EXPECT_EQ(static_cast<int>(r.clique.size()), omega);
        } else {
            EXPECT_EQ(r.status, search_run_t::FAILED);
            ASSERT_FALSE(r.clique.empty());
            if (c.kept > 0) {
                EXPECT_EQ(static_cast<int>(r.clique.size()), c.kept);
            }
            EXPECT_LE(static_cast<int>(r.clique.size()), omega);
            EXPECT_EQ(r.weight, static_cast<double>(r.clique.size()));
        }
        EXPECT_TRUE(qfunc::is_clique(original, r.clique));
    }
}

// The root skip of every variant that has one, under every root ordering, on many small graphs:
// after an incumbent rises at the root, the skipped run and the grown incumbent may end anywhere
// in the root list, also one position before its last vertex, where a cut one too early loses
// the maximum. Variant 1010 stops on its target, so it is held to what that allows: with the
// optimum as target it must reach it, with one more it may stop short of a proof but never
// claim less than the optimum as proven.
TEST(CliqueXrdVariants, RootSkipKeepsEveryVariantExactOnSmallGraphs) {
    LogThreshold quiet;
    const int SKIP_VARIANTS[] = {6, 1000, 1001, 1002, 1003, 1004, 1005, 1006, 1008};
    const clqo::init_order_t ORDERS[] = {clqo::AUTO, clqo::MIN_WIDTH,   clqo::RLF,
                                         clqo::NONE, clqo::DEG_APPLIED, clqo::MAX_DEG};
    int proofs_1010 = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        // Every other graph small and dense, where a grown incumbent most often ends next to the
        // end of the root list.
        const unsigned s = seed / 2;
        const int n = seed % 2 ? 5 + static_cast<int>(seed % 20) : 5 + static_cast<int>(s % 8);
        const double density = seed % 2 ? 0.15 + 0.1 * (seed % 8) : 0.5 + 0.06 * (s % 7);
        const UG original = random_graph(n, density, seed * 2654435761u);
        const int omega = reference_omega(original);
        for (clqo::init_order_t order : ORDERS) {
            for (int alg : SKIP_VARIANTS) {
                SCOPED_TRACE(testing::Message()
                             << "seed " << seed << " n " << n << " order " << order << " alg " << alg);
                UG g(original);
                open_run_record();
                const search_run_t r = drive_search<CliqueXRD<UG, 320>>(g, params(alg, order),
                                                                        CliqueXRD<UG, 320>::callback_t());
                ASSERT_EQ(r.status, search_run_t::OK);
                ASSERT_EQ(static_cast<int>(r.clique.size()), omega);
                ASSERT_TRUE(qfunc::is_clique(original, r.clique));
            }
            SCOPED_TRACE(testing::Message() << "seed " << seed << " order " << order << " alg 1010");
            const Outcome reached = run<UG>(original, params(1010, order, 1, omega));
            ASSERT_EQ(reached.size, omega);
            ASSERT_TRUE(qfunc::is_clique(original, reached.clique));
            const Outcome beyond = run<UG>(original, params(1010, order, 1, omega + 1));
            ASSERT_TRUE(qfunc::is_clique(original, beyond.clique));
            if (beyond.failed) {
                ASSERT_LE(beyond.size, omega);
            } else {
                ASSERT_EQ(beyond.size, omega);
                ++proofs_1010;
            }
        }
    }
    EXPECT_GT(proofs_1010, 0);  // some runs of 1010 end in a proof, not only at the target check
}

// The n x n last-vertex table is checked against the memory there is before it is allocated;
// the default variant needs no table and runs.
TEST(CliqueXrdVariants, LastVertexTableBeyondAvailableMemoryFailsSetUp) {
    struct Restore {
        ~Restore() { com::set_available_memory_for_testing(0); }
    } restore;
    const UG original = random_graph(300, 0.5, 12);
    com::set_available_memory_for_testing(CliqueXRD<UG, 320>::sUB::bytes_for(300) - 1);
    for (int alg : {1000, 1008, 6}) {
        SCOPED_TRACE(alg);
        UG g(original);
        open_run_record();
        CliqueXRD<UG, 320> clq(g, params(alg, clqo::MIN_WIDTH));
        LogThreshold level(0);
        LogCapture capture(0);
        EXPECT_EQ(clq.set_up(), -1);
        bool named = false;
        for (const std::string& l : capture.lines())
            named |= l.rfind("not enough memory for the last-vertex table of algorithm " + std::to_string(alg) +
                                 ": 300 x 300 ints need ",
                             0) == 0;
        EXPECT_TRUE(named);
        EXPECT_FALSE(clq.has_isbound_tables());
    }
    LogThreshold quiet;
    auto drive = [&](int alg) {
        UG g(original);
        open_run_record();
        return drive_search<CliqueXRD<UG, 320>>(g, params(alg, clqo::MIN_WIDTH), CliqueXRD<UG, 320>::callback_t());
    };
    EXPECT_EQ(drive(1000).status, search_run_t::FAILED);
    EXPECT_EQ(drive(1007).status, search_run_t::OK);
}

}  // namespace
