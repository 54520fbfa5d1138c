#include "csp/pegging.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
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

// A value graph: k variables of 1 to `max_size` consecutive values, no edge inside a variable,
// each edge between variables drawn with probability p; S keeps most values, and dom counts
// them per variable (0 for a variable left without one).
struct Problem {
    UG g;
    V full;   // domain of all values
    V dom;    // domain of S
    V owner;  // variable of each value, 1..k
    Ranges r;
    BBIntrin S;
};

Problem random_problem(unsigned seed) {
    std::mt19937 gen(seed);
    Problem p;
    const int k = 2 + static_cast<int>(gen() % 9);
    const int max_size = 1 + static_cast<int>(gen() % 5);
    V& owner = p.owner;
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

// ---- References that know the variables, as the passes do not.

using Set = std::set<int>;

Set as_set(const BBIntrin& s) {
    const V m = members(s);
    return Set(m.begin(), m.end());
}

/// The values of S that belong to variable x.
V values_of(const Problem& p, const Set& S, int x) {
    V out;
    for (int v : S)
        if (p.owner[v] == x) out.push_back(v);
    return out;
}

bool supported(const Problem& p, int y, const V& support) {
    for (int x : support)
        if (p.g.is_edge(x, y)) return true;
    return false;
}

// In a value graph no two values of a variable are joined, so a pass's set opened by a value of
// variable X takes every value X has left, and the values of the variables after X (before it in
// reverse) that meet none of them are pegged, in the order the pass meets them. The variables
// come in order; one that has lost all its values opens no set.
int pass_by_variables(const Problem& p, Set& S, bool reverse, V& pegged) {
    const int k = p.full[0];
    int sets = 0;
    for (int i = 0; i < k; ++i) {
        const int x = reverse ? k - i : i + 1;
        const V support = values_of(p, S, x);
        if (support.empty()) continue;
        ++sets;
        const V all(S.begin(), S.end());
        for (std::size_t j = 0; j < all.size(); ++j) {
            const int y = all[reverse ? all.size() - 1 - j : j];
            const bool later = reverse ? p.owner[y] < x : p.owner[y] > x;
            if (later && !supported(p, y, support)) {
                pegged.push_back(y);
                S.erase(y);
            }
        }
    }
    return sets;
}

/// The largest part of S in which every value meets some value of each variable it is checked
/// against: the variables before its own (before) and after it (after). A value that a solution
/// uses (one value per variable, pairwise joined) is never struck, so propagation must keep all
/// of it. Found by striking unsupported values until none is left, in no order of passes.
Set closure(const Problem& p, Set S, bool before, bool after) {
    const int k = p.full[0];
    for (bool changed = true; changed;) {
        changed = false;
        for (auto it = S.begin(); it != S.end();) {
            const int y = *it;
            bool keep = true;
            for (int x = 1; x <= k && keep; ++x) {
                if ((x < p.owner[y] && before) || (x > p.owner[y] && after)) keep = supported(p, y, values_of(p, S, x));
            }
            it = keep ? std::next(it) : S.erase(it);
            changed |= !keep;
        }
    }
    return S;
}

/// Whether every variable keeps a value in S.
bool every_variable_in(const Problem& p, const Set& S) {
    for (int x = 1; x <= p.full[0]; ++x)
        if (values_of(p, S, x).empty()) return false;
    return true;
}

// Each pass on its own: the sets, the pegged values in their order and what S keeps are those of
// the variable-by-variable reference.
TEST(CspPegging, SeededPassesPegValuesUnsupportedByAVariableTheyFollow) {
    Watchdog watchdog;
    int pegging_seen = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        const Problem p = random_problem(seed);
        for (bool reverse : {false, true}) {
            SCOPED_TRACE(reverse ? "reverse" : "direct");
            BBIntrin S = p.S;
            Set ref = as_set(p.S);
            V pegged = {-5}, ref_pegged = {-5};
            const int sets = reverse ? cfunc::pegg_isets_reverse(p.g, S, p.r, pegged)
                                     : cfunc::pegg_isets_direct(p.g, S, p.r, pegged);
            ASSERT_EQ(sets, pass_by_variables(p, ref, reverse, ref_pegged));
            ASSERT_EQ(pegged, ref_pegged);
            ASSERT_EQ(as_set(S), ref);
            pegging_seen += pegged.size() > 1 ? 1 : 0;
        }
    }
    EXPECT_GT(pegging_seen, 100);
}

// The loops end at the closure whatever the order of their passes: 1 exactly when it leaves a
// variable without values, else S is the closure and the pegged values are those it lacks. The
// fixing loop takes the variables left with one value out of S, into the fixed values: between
// them, S and the fixed values are the closure against every variable, and dom counts what S
// keeps.
TEST(CspPegging, SeededLoopsEndAtTheConsistencyClosure) {
    Watchdog watchdog;
    int outcomes[3] = {0, 0, 0};
    int pegging_seen = 0;
    for (unsigned seed = 1; seed <= 400; ++seed) {
        SCOPED_TRACE(seed);
        const Problem p = random_problem(seed);
        const Set initial = as_set(p.S);

        for (int mode = 0; mode < 3; ++mode) {
            SCOPED_TRACE(testing::Message() << "mode " << mode);
            const bool reverse = mode != 1, direct = mode != 2;
            BBIntrin S = p.S;
            V pegged = {-5};
            const int got = mode == 0   ? cfunc::arc_consistent_pegging(p.g, S, p.dom, p.r, pegged)
                            : mode == 1 ? cfunc::arc_consistent_pegging_direct(p.g, S, p.dom, p.r, pegged)
                                        : cfunc::arc_consistent_pegging_reverse(p.g, S, p.dom, p.r, pegged);
            // A direct pass checks each value against the variables before it, a reverse pass
            // against those after it.
            const Set want = closure(p, initial, direct, reverse);
            const bool feasible = every_variable_in(p, want);
            ASSERT_EQ(got, feasible ? 0 : 1);
            const Set kept = as_set(S), gone(pegged.begin(), pegged.end());
            ASSERT_EQ(gone.size(), pegged.size());  // pegged once, as it leaves S
            for (int v : want) ASSERT_TRUE(kept.count(v)) << v;
            for (int v : pegged) ASSERT_TRUE(initial.count(v) && !kept.count(v)) << v;
            ASSERT_EQ(kept.size() + gone.size(), initial.size());
            if (feasible) {
                ASSERT_EQ(kept, want);
            }
        }

        BBIntrin S = p.S;
        V dom = p.dom, pegged = {-5}, fixed_values = {-5};
        int fixed = -1;
        const int got = cfunc::arc_consistent_pegging_and_fixing(p.g, S, dom, p.r, fixed, pegged, fixed_values);
        const Set want = closure(p, initial, true, true);
        const bool feasible = every_variable_in(p, want);
        Set singletons, rest;
        for (int v : want) (values_of(p, want, p.owner[v]).size() == 1 ? singletons : rest).insert(v);
        const bool solved = feasible && rest.empty();
        ASSERT_EQ(got, !feasible ? 1 : solved ? 2 : 0);
        const Set gone(pegged.begin(), pegged.end());
        ASSERT_EQ(gone.size(), pegged.size());
        for (int v : pegged) ASSERT_TRUE(initial.count(v) && !want.count(v)) << v;
        if (feasible) {
            ASSERT_EQ(Set(fixed_values.begin(), fixed_values.end()), singletons);
        }
        if (got == 0) {
            ASSERT_EQ(as_set(S), rest);
            ASSERT_EQ(fixed, static_cast<int>(fixed_values.size()));
            V counts;
            for (int x = 1; x <= p.full[0]; ++x) {
                const std::size_t c = values_of(p, rest, x).size();
                if (c > 0) counts.push_back(static_cast<int>(c));
            }
            counts.insert(counts.begin(), static_cast<int>(counts.size()));
            ASSERT_EQ(dom, counts);
        }

        // The overload without the list of fixed values ends the same way.
        BBIntrin S1 = p.S;
        V dom1 = p.dom, pegged1;
        int fixed1 = -1;
        ASSERT_EQ(cfunc::arc_consistent_pegging_and_fixing(p.g, S1, dom1, p.r, fixed1, pegged1), got);
        ASSERT_EQ(fixed1, fixed);
        ASSERT_EQ(pegged1, pegged);
        ASSERT_EQ(as_set(S1), as_set(S));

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
