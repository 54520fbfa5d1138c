#include "csp/pegging.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "csp/domain.h"
#include "graph/graph.h"
#include "tests/csp_support.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using UG = Ugraph<BBIntrin>;
using Ranges = std::vector<qfunc::range_t>;

V members(const BBIntrin& s) {
    V out;
    s.to_vector(out);
    return out;
}

Ranges ranges_of(int n, const V& dom) {
    Ranges r;
    cfunc::domain_2_range(n, dom, r);
    return r;
}

// ---- A plain reference propagation: ordered sets and edge tests, step by step as described. ----

using Set = std::set<int>;

int ref_pass(const UG& g, Set& S, const Ranges& r, V& pegged, bool reverse) {
    Set U = S;
    int sets = 0;
    while (!U.empty()) {
        Set R = U;
        ++sets;
        bool first = true;
        int c = 0;
        while (!R.empty()) {
            const int f = reverse ? *R.rbegin() : *R.begin();
            R.erase(f);
            U.erase(f);
            bool narrow = true;
            if (first) {
                c = reverse ? r[f].first : r[f].last;
                first = false;
            } else if (reverse ? f < c : f > c) {
                pegged.push_back(f);
                S.erase(f);
                narrow = false;
            }
            if (narrow)
                for (auto it = R.begin(); it != R.end();) it = g.is_edge(f, *it) ? R.erase(it) : std::next(it);
        }
    }
    return sets;
}

int ref_rounds(const UG& g, Set& S, const V& dom, const Ranges& r, V& pegged, bool rev, bool dir) {
    const int k = dom.empty() ? 0 : dom[0];
    pegged.clear();
    for (;;) {
        const std::size_t before = pegged.size();
        if (rev && ref_pass(g, S, r, pegged, true) < k) return 1;
        if (dir && ref_pass(g, S, r, pegged, false) < k) return 1;
        if (pegged.size() == before) return 0;
    }
}

int ref_update(Set& S, const Ranges& r, V& dom) {
    dom.resize(1);
    const V values(S.begin(), S.end());
    for (std::size_t i = 0; i < values.size();) {
        const int last = r[values[i]].last;
        int count = 0;
        for (; i < values.size() && values[i] <= last; ++i) ++count;
        dom.push_back(count);
    }
    return static_cast<int>(dom.size()) - 1 == dom[0] ? 0 : 1;
}

int ref_units(const UG& g, Set& S, V& dom, V& units) {
    units.clear();
    const V values(S.begin(), S.end());
    std::size_t index = 0;
    for (std::size_t i = 1; i < dom.size(); ++i) {
        const int s = dom[i];
        if (s == 1) {
            units.push_back(values[index]);
            dom[i] = 0;
            --dom[0];
        }
        index += s;
    }
    if (units.empty()) return 0;
    for (std::size_t a = 0; a < units.size(); ++a)
        for (std::size_t b = a + 1; b < units.size(); ++b)
            if (!g.is_edge(units[a], units[b])) return 1;
    if (dom[0] == 0) return 2;
    for (int u : units)
        for (auto it = S.begin(); it != S.end();) it = g.is_edge(u, *it) ? std::next(it) : S.erase(it);
    return S.empty() ? 1 : 0;
}

int ref_fixing(const UG& g, Set& S, V& dom, const Ranges& r, int& fixed, V& pegged, V& fixed_values) {
    int k = dom[0];
    fixed = 0;
    pegged.clear();
    fixed_values.clear();
    for (;;) {
        const std::size_t before = pegged.size();
        if (ref_pass(g, S, r, pegged, true) < k) return 1;
        if (ref_pass(g, S, r, pegged, false) < k) return 1;
        if (ref_update(S, r, dom) == 1) return 1;
        V units;
        const int removal = ref_units(g, S, dom, units);
        fixed_values.insert(fixed_values.end(), units.begin(), units.end());
        if (removal == 1 || removal == 2) return removal;
        fixed += static_cast<int>(units.size());
        if (pegged.size() == before && units.empty()) return 0;
        k -= static_cast<int>(units.size());
    }
}

// A value graph: k variables of 1 to `max_size` consecutive values, no edge inside a variable,
// each edge between variables drawn with probability p; S keeps most values, and dom counts
// them per variable (0 for a variable left without one).
struct Problem {
    UG g;
    V full;  // domain of all values
    V dom;   // domain of S
    Ranges r;
    BBIntrin S;
};

Problem random_problem(unsigned seed) {
    std::mt19937 gen(seed);
    Problem p;
    const int k = 2 + static_cast<int>(gen() % 9);
    const int max_size = 1 + static_cast<int>(gen() % 5);
    V owner;
    p.full = {k};
    for (int m = 1; m <= k; ++m) {
        const int s = 1 + static_cast<int>(gen() % max_size);
        p.full.push_back(s);
        owner.insert(owner.end(), s, m);
    }
    const int n = static_cast<int>(owner.size());
    const double density = 0.3 + 0.1 * (gen() % 7);
    const UG any = random_graph(n, density, seed);
    p.g.init(n);
    for (int i = 0; i < n; ++i)
        for (int j = i + 1; j < n; ++j)
            if (owner[i] != owner[j] && any.is_edge(i, j)) p.g.add_edge(i, j);
    p.r = ranges_of(n, p.full);
    p.S.init(n);
    p.dom = V(static_cast<std::size_t>(k) + 1, 0);
    p.dom[0] = k;
    for (int v = 0; v < n; ++v) {
        if (gen() % 8 == 0) continue;
        p.S.set_bit(v);
        ++p.dom[owner[v]];
    }
    return p;
}

Set as_set(const BBIntrin& s) {
    const V m = members(s);
    return Set(m.begin(), m.end());
}

// Problem: variable X = {0, 1}, Y = {2, 3}; edges 0-2 and 1-2, so value 3 meets no value of X.
struct CspTwoVariables : testing::Test {
    UG g = graph_of(4, {{0, 2}, {1, 2}});
    V dom = {2, 2, 2};
    Ranges r = ranges_of(4, dom);
    BBIntrin S = bitset_of(4, {0, 1, 2, 3});
};

// Direct: the set opened by 0 (bound 1) drops 2 with 0 and 1, then meets 3 > 1: pegged. The
// second set is {2}. Reverse: 3 opens (bound 2), 2 removes 0 and 1; the second set is {1, 0}.
TEST_F(CspTwoVariables, PassesPegTheUnsupportedValue) {
    Watchdog watchdog;
    V pegged = {9};
    BBIntrin s = S;
    EXPECT_EQ(cfunc::pegg_isets_reverse(g, s, r, pegged), 2);
    EXPECT_EQ(pegged, (V{9}));
    EXPECT_EQ(cfunc::pegg_isets_direct(g, s, r, pegged), 2);
    EXPECT_EQ(pegged, (V{9, 3}));
    EXPECT_EQ(members(s), (V{0, 1, 2}));

    s = S;
    EXPECT_EQ(cfunc::arc_consistent_pegging(g, s, dom, r, pegged), 0);
    EXPECT_EQ(pegged, (V{3}));
    EXPECT_EQ(members(s), (V{0, 1, 2}));
    s = S;
    EXPECT_EQ(cfunc::arc_consistent_pegging_reverse(g, s, dom, r, pegged), 0);
    EXPECT_TRUE(pegged.empty());
    EXPECT_EQ(members(s), (V{0, 1, 2, 3}));
}

// Round 1 pegs 3; Y is left with 2 alone, which is fixed and cuts S to {0, 1}. Round 2 changes
// nothing: fixpoint with one fixed value.
TEST_F(CspTwoVariables, LoopFixesTheValueLeftAlone) {
    Watchdog watchdog;
    int fixed = -1;
    V pegged, fixed_values = {7};
    V d = dom;
    EXPECT_EQ(cfunc::arc_consistent_pegging_and_fixing(g, S, d, r, fixed, pegged, fixed_values), 0);
    EXPECT_EQ(fixed, 1);
    EXPECT_EQ(pegged, (V{3}));
    EXPECT_EQ(fixed_values, (V{2}));
    EXPECT_EQ(members(S), (V{0, 1}));
    EXPECT_EQ(d, (V{1, 2}));
}

TEST(CspPegging, OutcomesOfSmallProblems) {
    Watchdog watchdog;
    struct Case {
        const char* name;
        int n;
        Edges edges;
        V dom;
        int pegging;  // arc_consistent_pegging
        int fixing;   // arc_consistent_pegging_and_fixing
        V pegged;     // by the fixing loop
        V fixed_values;
    };
    const std::vector<Case> cases = {
        // One pass puts everything in one set: the reverse pass opened by 3 (or 2) pegs the
        // values below that variable before the loop stops.
        {"edgeless, 2 variables", 4, {}, {2, 2, 2}, 1, 1, {1, 0}, {}},
        {"edgeless, 3 variables", 3, {}, {3, 1, 1, 1}, 1, 1, {1, 0}, {}},
        {"edgeless, 1 variable", 3, {}, {1, 3}, 0, 0, {}, {}},
        // Every set is one variable: nothing pegged, fixpoint in the first round.
        {"complete between 2 variables", 4, {{0, 2}, {0, 3}, {1, 2}, {1, 3}}, {2, 2, 2}, 0, 0, {}, {}},
        // Two single values joined: both fixed at once, solved.
        {"one edge, two units", 2, {{0, 1}}, {2, 1, 1}, 0, 2, {}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const UG g = graph_of(c.n, c.edges);
        const Ranges r = ranges_of(c.n, c.dom);
        V all(static_cast<std::size_t>(c.n));
        for (int v = 0; v < c.n; ++v) all[v] = v;
        BBIntrin S = bitset_of(c.n, all);
        V pegged;
        EXPECT_EQ(cfunc::arc_consistent_pegging(g, S, c.dom, r, pegged), c.pegging);

        S = bitset_of(c.n, all);
        V d = c.dom, fixed_values;
        int fixed = -1;
        EXPECT_EQ(cfunc::arc_consistent_pegging_and_fixing(g, S, d, r, fixed, pegged, fixed_values), c.fixing);
        EXPECT_EQ(pegged, c.pegged);
        EXPECT_EQ(fixed_values, c.fixed_values);
    }
}

TEST(CspPegging, UnitRemoval) {
    // Variables {0}, {1}, {2, 3}; 0-1 missing, so the two units cannot both hold.
    const UG g = graph_of(4, {{0, 2}, {1, 2}, {1, 3}});
    V dom = {3, 1, 1, 2}, units = {5};
    BBIntrin S = bitset_of(4, {0, 1, 2, 3});
    EXPECT_EQ(cfunc::remove_unit_domains(g, S, dom, units), 1);
    EXPECT_EQ(units, (V{0, 1}));
    EXPECT_EQ(dom, (V{1, 0, 0, 2}));

    // With 0-1 present the units hold; S keeps what meets both: 2.
    const UG h = graph_of(4, {{0, 1}, {0, 2}, {1, 2}, {1, 3}});
    dom = {3, 1, 1, 2};
    S = bitset_of(4, {0, 1, 2, 3});
    EXPECT_EQ(cfunc::remove_unit_domains(h, S, dom, units), 0);
    EXPECT_EQ(members(S), (V{2}));
    // Unit 3 meets neither 0 nor 2, and leaves S itself: nothing left is 1 (infeasible).
    dom = {2, 2, 1};
    S = bitset_of(4, {0, 2, 3});
    EXPECT_EQ(cfunc::remove_unit_domains(h, S, dom, units), 1);
    EXPECT_EQ(units, (V{3}));
    EXPECT_EQ(dom, (V{1, 2, 0}));
    EXPECT_TRUE(S.is_empty());
    // Every variable a unit, all pairwise adjacent: solved.
    dom = {2, 1, 1};
    S = bitset_of(4, {0, 1});
    EXPECT_EQ(cfunc::remove_unit_domains(h, S, dom, units), 2);
    EXPECT_EQ(units, (V{0, 1}));
    EXPECT_EQ(dom, (V{0, 0, 0}));
    // No unit: nothing changes.
    dom = {1, 2};
    S = bitset_of(4, {2, 3});
    EXPECT_EQ(cfunc::remove_unit_domains(h, S, dom, units), 0);
    EXPECT_TRUE(units.empty());
    EXPECT_EQ(dom, (V{1, 2}));
    // dom[0] below the number of units.
    LogCapture log;
    dom = {0, 1, 2};
    S = bitset_of(4, {0, 2, 3});
    EXPECT_EQ(cfunc::remove_unit_domains(h, S, dom, units), -1);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"bizarre domain after compute_unit_domain:SAT-remove_unit_domains"}));
}

// Seeded value graphs: every routine ends where the plain reference ends, with the same result,
// set, pegged values, fixed values and domain.
TEST(CspPegging, SeededPropagationMatchesThePlainReference) {
    Watchdog watchdog;
    int outcomes[3] = {0, 0, 0};
    int pegging_seen = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        const Problem p = random_problem(seed);

        for (int mode = 0; mode < 3; ++mode) {
            BBIntrin S = p.S;
            Set ref = as_set(p.S);
            V pegged, ref_pegged;
            const bool rev = mode != 1, dir = mode != 2;
            const int got = mode == 0   ? cfunc::arc_consistent_pegging(p.g, S, p.dom, p.r, pegged)
                            : mode == 1 ? cfunc::arc_consistent_pegging_direct(p.g, S, p.dom, p.r, pegged)
                                        : cfunc::arc_consistent_pegging_reverse(p.g, S, p.dom, p.r, pegged);
            ASSERT_EQ(got, ref_rounds(p.g, ref, p.dom, p.r, ref_pegged, rev, dir)) << "mode " << mode;
            ASSERT_EQ(pegged, ref_pegged) << "mode " << mode;
            ASSERT_EQ(as_set(S), ref) << "mode " << mode;
        }

        BBIntrin S = p.S;
        Set ref = as_set(p.S);
        V dom = p.dom, ref_dom = p.dom;
        V pegged, fixed_values, ref_pegged, ref_fixed_values;
        int fixed = -1, ref_fixed = -1;
        const int got = cfunc::arc_consistent_pegging_and_fixing(p.g, S, dom, p.r, fixed, pegged, fixed_values);
        const int want = ref_fixing(p.g, ref, ref_dom, p.r, ref_fixed, ref_pegged, ref_fixed_values);
        ASSERT_EQ(got, want);
        ASSERT_EQ(pegged, ref_pegged);
        ASSERT_EQ(fixed_values, ref_fixed_values);
        ASSERT_EQ(fixed, ref_fixed);
        ASSERT_EQ(dom, ref_dom);
        ASSERT_EQ(as_set(S), ref);
        // Pegged values leave S at once: no value is pegged twice.
        ASSERT_EQ(Set(pegged.begin(), pegged.end()).size(), pegged.size());

        BBIntrin S1 = p.S;
        V dom1 = p.dom, pegged1;
        int fixed1 = -1;
        ASSERT_EQ(cfunc::arc_consistent_pegging_and_fixing(p.g, S1, dom1, p.r, fixed1, pegged1), got);
        ASSERT_EQ(fixed1, fixed);

        ++outcomes[got];
        if (!pegged.empty()) ++pegging_seen;
    }
    // The seeds reach every outcome, and pegging, so the comparison covers all of them.
    EXPECT_GT(outcomes[0], 0);
    EXPECT_GT(outcomes[1], 0);
    EXPECT_GT(outcomes[2], 0);
    EXPECT_GT(pegging_seen, 0);
}

// An empty S used to open sets for ever; the watchdog turns a hang into a failure.
TEST(CspPegging, EmptySetEndsEveryLoop) {
    Watchdog watchdog;
    const UG g = graph_of(4, {{0, 2}});
    const Ranges r = ranges_of(4, {2, 2, 2});
    BBIntrin S(4);
    V pegged;
    EXPECT_EQ(cfunc::pegg_isets_direct(g, S, r, pegged), 0);
    EXPECT_EQ(cfunc::pegg_isets_reverse(g, S, r, pegged), 0);
    EXPECT_EQ(cfunc::arc_consistent_pegging(g, S, {2, 2, 2}, r, pegged), 1);  // 0 sets < 2 variables
    EXPECT_EQ(cfunc::arc_consistent_pegging_direct(g, S, {0}, r, pegged), 0);
    EXPECT_EQ(cfunc::arc_consistent_pegging_reverse(g, S, {}, r, pegged), 0);
    V dom = {2, 2, 2};
    int fixed = -1;
    EXPECT_EQ(cfunc::arc_consistent_pegging_and_fixing(g, S, dom, r, fixed, pegged), 1);
    dom = {0};
    EXPECT_EQ(cfunc::arc_consistent_pegging_and_fixing(g, S, dom, r, fixed, pegged), 0);
    EXPECT_EQ(fixed, 0);
}

// Values without a vertex or a range, and domains that do not count S, are refused before S,
// the domain or the lists change.
TEST(CspPegging, InputThatDoesNotDescribeTheSetIsRefused) {
    Watchdog watchdog;
    const UG g = graph_of(4, {{0, 2}, {1, 2}});
    const V dom = {2, 2, 2};
    const Ranges r = ranges_of(4, dom);
    Ranges holed = r;
    holed[1] = {-1, -1};
    const Ranges none;
    struct Case {
        const char* name;
        BBIntrin S;
        const Ranges* ranges;
        V dom;
        std::string pass_line;  // the direct pass's refusal ("" when the pass runs)
        std::string loop_line;  // the fixing loop's refusal
    };
    const std::vector<Case> cases = {
        {"value 100 is no vertex", bitset_of(128, {0, 3, 100}), &r, dom,
         "value 100 is not a vertex of the graph (4 vertices)-cfunc::pegg_isets_direct",
         "value 100 is not a vertex of the graph (4 vertices)-cfunc::arc_consistent_pegging_and_fixing"},
        {"range of 1 is {-1,-1}", bitset_of(4, {0, 1, 3}), &holed, dom,
         "range [-1,-1] does not hold its value 1-cfunc::pegg_isets_direct",
         "range [-1,-1] does not hold its value 1-cfunc::arc_consistent_pegging_and_fixing"},
        {"no ranges", bitset_of(4, {0, 1}), &none, dom, "value 0 has no range (0 ranges)-cfunc::pegg_isets_direct",
         "error during update domain, exiting...-cfunc::update_domain"},
        {"no domain", bitset_of(4, {0, 1}), &r, {}, "", "error during update domain, exiting...-cfunc::update_domain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const V before = members(c.S);
        BBIntrin S = c.S;
        V pegged = {9};
        if (!c.pass_line.empty()) {
            LogCapture log;
            EXPECT_EQ(cfunc::pegg_isets_direct(g, S, *c.ranges, pegged), -1);
            EXPECT_EQ(cfunc::arc_consistent_pegging(g, S, c.dom, *c.ranges, pegged), -1);
            EXPECT_EQ(log.lines().at(0), c.pass_line);
        }
        LogCapture log;
        V d = c.dom;
        int fixed = -1;
        EXPECT_EQ(cfunc::arc_consistent_pegging_and_fixing(g, S, d, *c.ranges, fixed, pegged), -1);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{c.loop_line}));
        EXPECT_EQ(members(S), before);
        EXPECT_EQ(d, c.dom);
        EXPECT_TRUE(pegged.empty());
    }

    // The unit walk reads S's values at offsets given by the sizes: sizes must count them.
    struct Units {
        V dom;
        std::string line;
    };
    for (const auto& c : std::vector<Units>{
             {{2, 1, 3}, "domain sizes add up to 4, not to the 3 values of the set-cfunc::remove_unit_domains"},
             {{2, 1, -1, 3}, "negative size -1 of variable 2-cfunc::remove_unit_domains"},
             {{}, "empty domain, no variable count-cfunc::remove_unit_domains"}}) {
        SCOPED_TRACE(c.line);
        BBIntrin S = bitset_of(4, {0, 1, 3});
        V d = c.dom, units = {9};
        LogCapture log;
        EXPECT_EQ(cfunc::remove_unit_domains(g, S, d, units), -1);
        EXPECT_EQ(d, c.dom);
        EXPECT_TRUE(units.empty());
        EXPECT_EQ(members(S), (V{0, 1, 3}));
        EXPECT_EQ(log.lines(), (std::vector<std::string>{c.line}));
    }
}

}  // namespace
