/*
 * Tests the CSP domain helpers, where a domain vector holds the variable count first and then each
 * variable's size, so values are numbered consecutively by variable. Ranges give each value the
 * first and last value of its variable, or of those in a subset S, with {-1, -1} for none. Covers
 * split variables into multi-value lists and single values. Partitions and size lists turn into
 * domains, graphs into runs of non-adjacent vertices, and bad input gives a logged line and an
 * empty or unchanged result.
 */
#include "csp/domain.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/graph.h"
#include "tests/csp_support.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using UG = Ugraph<BBIntrin>;
using Ranges = std::vector<qfunc::range_t>;
using Pairs = std::vector<std::pair<int, int>>;
using Cover = cfunc::cover_t<V>;

// Converts ranges to plain pairs so that EXPECT_EQ can compare and print them.
Pairs pairs(const Ranges& r) {
    Pairs out;
    for (const auto& x : r) out.emplace_back(x.first, x.last);
    return out;
}

// Three ranges that hold no value.
const Pairs NONE3 = {{-1, -1}, {-1, -1}, {-1, -1}};

// dom = [3, 2, 1, 3]: variable 1 owns 0-1, variable 2 owns 2, variable 3 owns 3-5.
TEST(CspDomain, WorkedExampleGivesRangesAndCover) {
    // dom[0] = 3 variables of sizes 2, 1 and 3, giving values 0-1, 2 and 3-5, six values in all.
    const V dom = {3, 2, 1, 3};
    Ranges r;
    // The function returns the vector it filled, so calls can be chained, as
    // pairs(domain_2_range(...)) does below.
    EXPECT_EQ(&cfunc::domain_2_range(6, dom, r), &r);
    EXPECT_EQ(pairs(r), (Pairs{{0, 1}, {0, 1}, {2, 2}, {3, 5}, {3, 5}, {3, 5}}));

    Cover c;
    c.unit_values = {9};  // a cover is rebuilt from nothing
    EXPECT_EQ(cfunc::domain_2_cover(dom, c), 0);
    // A variable with more than one value goes to value_sets. A variable with exactly one value
    // goes to unit_values.
    EXPECT_EQ(c.value_sets, (std::vector<V>{{0, 1}, {3, 4, 5}}));
    EXPECT_EQ(c.unit_values, (V{2}));

    // The subset {1, 3, 5}: variable 1 keeps 1 alone, variable 2 nothing, variable 3 spans 3-5.
    const BBIntrin S = bitset_of(6, {1, 3, 5});
    cfunc::domain_2_range(6, S, dom, r);
    // Value 3 gets [3, 5] because 3 and 5 are both in S, even though 4 is not.
    EXPECT_EQ(pairs(r), (Pairs{{-1, -1}, {1, 1}, {-1, -1}, {3, 5}, {-1, -1}, {3, 5}}));
    EXPECT_EQ(cfunc::domain_2_cover(S, dom, c), 0);
    EXPECT_EQ(c.value_sets, (std::vector<V>{{3, 5}}));
    // A variable with no value in S is dropped from the subset cover entirely.
    EXPECT_EQ(c.unit_values, (V{1}));

    // A size of 0 owns no value; the full cover still lists it, as an empty list.
    EXPECT_EQ(cfunc::domain_2_cover(V{3, 1, 0, 2}, c), 0);
    // Variable 1 holds value 0, variable 2 holds none and variable 3 holds 1-2. The empty variable
    // is not a single value, so it lands among the sets.
    EXPECT_EQ(c.value_sets, (std::vector<V>{{}, {1, 2}}));
    EXPECT_EQ(c.unit_values, (V{0}));
}

TEST(CspDomain, PartitionsAndSizeListsBecomeDomains) {
    V dom = {7};
    // Part 0 is ignored. dom becomes the number of remaining parts, 2, followed by their sizes, 2
    // and 1.
    cfunc::set_domain({{}, {0, 1}, {2}}, dom);
    EXPECT_EQ(dom, (V{2, 2, 1}));
    EXPECT_EQ(cfunc::update_domain({{}, {0, 1}, {2}}, dom), 0);
    EXPECT_EQ(dom, (V{2, 2, 1}));
    // Element 0 is not touched; the sizes follow the parts.
    dom = {7, 0, 0};
    EXPECT_EQ(cfunc::update_domain({{5}, {0}, {1, 2, 3}}, dom), 0);
    // update_domain keeps dom[0] at 7 and rewrites only the sizes. It needs as many entries in dom
    // as there are parts.
    EXPECT_EQ(dom, (V{7, 1, 3}));
    for (const auto& parts : std::vector<std::vector<V>>{{}, {{0, 1}}}) {
        cfunc::set_domain(parts, dom);
        // With no parts, or only part 0, the domain has no variables.
        EXPECT_EQ(dom, (V{0}));
    }

    {
        LogCapture log;
        dom = {2, 2};
        // Two entries against three parts is refused. dom is left as it was and -1 is returned.
        EXPECT_EQ(cfunc::update_domain({{}, {0, 1}, {2}}, dom), -1);
        EXPECT_EQ(dom, (V{2, 2}));
        EXPECT_EQ(
            log.lines(),
            (std::vector<std::string>{"bizarre different sizes of domain and iset_part- cfunc::update_domain_info()"}));
    }

    // The list of sizes gains its count in front, and the return value is the total of 2 + 1 = 3
    // values.
    EXPECT_EQ(cfunc::part2domain({2, 1}, dom), 3);
    EXPECT_EQ(dom, (V{2, 2, 1}));
    LogCapture log;
    EXPECT_EQ(cfunc::part2domain({}, dom), 0);
    EXPECT_TRUE(dom.empty());
    // The refused empty partition also releases the vector's storage.
    EXPECT_EQ(dom.capacity(), 0u);
    EXPECT_EQ(log.lines(),
              (std::vector<std::string>{"attempting to build a domain from an empty partition-cfunc::part2domain"}));
}

TEST(CspDomain, TrivialDomainGroupsNonAdjacentRuns) {
    struct Case {
        const char* name;
        int n;
        Edges edges;
        V expected;
    };
    const std::vector<Case> cases = {
        {"path 0-1-2: every vertex meets the run before it", 3, {{0, 1}, {1, 2}}, {3, 1, 1, 1}},
        {"edgeless: one run", 4, {}, {1, 4}},
        {"edge 1-2 splits 0-3 in two", 4, {{1, 2}}, {2, 2, 2}},
        {"no vertex: one empty run", 0, {}, {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(cfunc::build_trivial_domain(graph_of(c.n, c.edges)), c.expected);
    }

    const UG g = graph_of(4, {{1, 2}});
    // Over {0, 2, 3} no edge lies inside the set, giving one run of 3. Over {1, 2} the edge splits
    // it into two runs.
    EXPECT_EQ(cfunc::build_trivial_domain(g, bitset_of(4, {0, 2, 3})), (V{1, 3}));
    EXPECT_EQ(cfunc::build_trivial_domain(g, bitset_of(4, {1, 2})), (V{2, 1, 1}));

    LogCapture log;
    EXPECT_TRUE(cfunc::build_trivial_domain(g, bitset_of(4, {})).empty());
    // Bit 100 is no vertex of the graph: its row is never read, and the size check reports it.
    EXPECT_TRUE(cfunc::build_trivial_domain(g, bitset_of(128, {0, 100})).empty());
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"bizarre bbsg empty-cfunc::build_trivial_domain(...)",
                                                     "bizarre domain size,  cfunc::build_trivial_domain()"}));
}

TEST(CspDomain, SeededTrivialDomainsPartitionTheSet) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 gen(seed);
        // Forty seeds give 1 to 150 vertices and densities from 0.05 to 0.45. About two thirds of
        // the vertices go into S, and never none.
        const int n = 1 + static_cast<int>(gen() % 150);
        const UG g = random_graph(n, 0.05 + 0.1 * (seed % 5), seed);
        BBIntrin S(n);
        for (int v = 0; v < n; ++v)
            if (gen() % 3 != 0) S.set_bit(v);
        if (S.is_empty()) S.set_bit(0);
        V members;
        S.to_vector(members);

        const V dom = cfunc::build_trivial_domain(g, S);
        ASSERT_FALSE(dom.empty());
        // The leading count must equal the number of runs that follow it.
        ASSERT_EQ(dom[0] + 1, static_cast<int>(dom.size()));
        // Each run is independent, and the vertex after it meets one of its vertices.
        std::size_t at = 0;
        for (std::size_t i = 1; i < dom.size(); ++i) {
            // Each run is the next dom[i] members of S in increasing order.
            const V run(members.begin() + at, members.begin() + at + dom[i]);
            for (std::size_t a = 0; a < run.size(); ++a)
                for (std::size_t b = a + 1; b < run.size(); ++b) EXPECT_FALSE(g.is_edge(run[a], run[b]));
            at += dom[i];
            // The last run has no following vertex to check.
            if (at < members.size()) {
                bool meets = false;
                for (int u : run) meets = meets || g.is_edge(u, members[at]);
                EXPECT_TRUE(meets);
            }
        }
        // The runs together cover every member of S exactly once.
        EXPECT_EQ(at, members.size());
    }
}

// Random domains (sizes 0 to 5) with spare values after them, and random subsets of those values.
TEST(CspDomain, SeededRangesCoversAndUpdatesFollowTheVariables) {
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 gen(seed);
        // One to eight variables of sizes 0 to 5. nV adds up to three spare values after the
        // domain, and these belong to no variable.
        const int k = 1 + static_cast<int>(gen() % 8);
        V dom = {k};
        V owner;  // owner[v] = variable (from 1) of value v
        std::vector<std::pair<int, int>> span(static_cast<std::size_t>(k) + 1);
        for (int m = 1; m <= k; ++m) {
            const int s = static_cast<int>(gen() % 6);
            dom.push_back(s);
            // A variable of size 0 gets the span {start, start - 1}, which holds no value and
            // makes the expected full-cover list below empty.
            span[m] = {static_cast<int>(owner.size()), static_cast<int>(owner.size()) + s - 1};
            for (int i = 0; i < s; ++i) owner.push_back(m);
        }
        const int values = static_cast<int>(owner.size());
        const int nV = values + static_cast<int>(gen() % 4);

        Ranges r;
        cfunc::domain_2_range(nV, dom, r);
        ASSERT_EQ(static_cast<int>(r.size()), nV);
        for (int v = 0; v < nV; ++v) {
            // Spare values beyond the domain's total get {-1, -1}.
            const std::pair<int, int> want = v < values ? span[owner[v]] : std::make_pair(-1, -1);
            EXPECT_EQ(std::make_pair(r[v].first, r[v].last), want) << "value " << v;
        }

        // At least one bit is allocated, because nV can be 0 when every size is 0 and no spare
        // value is drawn.
        BBIntrin S(nV > 0 ? nV : 1);
        std::vector<V> present(static_cast<std::size_t>(k) + 1);
        for (int v = 0; v < values; ++v) {
            if (gen() % 3 == 0) continue;
            S.set_bit(v);
            present[owner[v]].push_back(v);
        }
        Ranges rs;
        cfunc::domain_2_range(nV, S, dom, rs);
        ASSERT_EQ(static_cast<int>(rs.size()), nV);
        for (int v = 0; v < nV; ++v) {
            std::pair<int, int> want(-1, -1);
            // In subset form a present value's range runs from the first to the last present value
            // of its own variable.
            if (v < values && S.is_bit_set(v)) want = {present[owner[v]].front(), present[owner[v]].back()};
            EXPECT_EQ(std::make_pair(rs[v].first, rs[v].last), want) << "value " << v;
        }

        Cover full, part;
        ASSERT_EQ(cfunc::domain_2_cover(dom, full), 0);
        ASSERT_EQ(cfunc::domain_2_cover(S, dom, part), 0);
        std::vector<V> full_sets, part_sets;
        V full_units, part_units, sizes;
        for (int m = 1; m <= k; ++m) {
            V all;
            for (int v = span[m].first; v <= span[m].second; ++v) all.push_back(v);
            // The expected full cover mirrors the worked example: one value makes a unit, and
            // anything else, including an empty variable, makes a set.
            if (all.size() == 1) {
                full_units.push_back(all[0]);
            } else {
                full_sets.push_back(all);
            }
            if (present[m].size() == 1) part_units.push_back(present[m][0]);
            if (present[m].size() > 1) part_sets.push_back(present[m]);
            // Sizes of the variables that keep at least one value in S, in variable order. This is
            // the expected result of the update below.
            if (!present[m].empty()) sizes.push_back(static_cast<int>(present[m].size()));
        }
        EXPECT_EQ(full.value_sets, full_sets);
        EXPECT_EQ(full.unit_values, full_units);
        EXPECT_EQ(part.value_sets, part_sets);
        EXPECT_EQ(part.unit_values, part_units);

        // Recounting over S with either kind of ranges keeps the variables that still have values.
        for (const Ranges* ranges : {&r, &rs}) {
            V updated = dom;
            // The expected result depends only on S and the ranges; the graph passed is empty. The
            // count stays k even when fewer sizes follow, and the result is 1 whenever some
            // variable lost all its values.
            const int result = cfunc::update_domain(UG(), S, *ranges, updated);
            V want = {k};
            want.insert(want.end(), sizes.begin(), sizes.end());
            EXPECT_EQ(updated, want);
            EXPECT_EQ(result, static_cast<int>(sizes.size()) == k ? 0 : 1);
        }
    }
}

// The range vector has nV entries: a domain with more values, or a negative size that would
// step below value 0, is refused instead of written past it.
TEST(CspDomain, RangesRefuseDomainsTheyCannotHold) {
    struct Case {
        const char* name;
        int nV;
        V dom;
        const char* line;
    };
    const std::vector<Case> cases = {
        {"sizes add up to 4 > 3",
         3,
         {2, 2, 2},
         "domain sizes add up to 4, more than the 3 values-cfunc::domain_2_range"},
        {"negative size", 6, {3, 2, -1, 3}, "negative size -1 of variable 2-cfunc::domain_2_range"},
        {"negative value count", -1, {0}, "negative number of values -1-cfunc::domain_2_range"},
    };
    // Bit 40 lies beyond every case's values.
    const BBIntrin S = bitset_of(64, {0, 1, 2, 3, 40});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const bool subset : {false, true}) {
            LogCapture log;
            // r starts with two entries, so an empty result shows that the refusal clears r.
            Ranges r(2, qfunc::range_t{0, 0});
            if (subset) {
                cfunc::domain_2_range(c.nV, S, c.dom, r);
            } else {
                cfunc::domain_2_range(c.nV, c.dom, r);
            }
            EXPECT_TRUE(r.empty());
            EXPECT_EQ(log.lines(), (std::vector<std::string>{c.line}));
        }
    }
    // Exactly nV values fit; a subset reaching past its own blocks holds nothing there.
    Ranges r;
    // One variable of three values fills nV = 3 exactly, so every value gets [0, 2].
    EXPECT_EQ(pairs(cfunc::domain_2_range(3, V{1, 3}, r)), (Pairs{{0, 2}, {0, 2}, {0, 2}}));
    // An empty bitset holds no value, so all three ranges are {-1, -1}.
    EXPECT_EQ(pairs(cfunc::domain_2_range(3, BBIntrin(), V{1, 3}, r)), NONE3);
}

// These failures used to end the process; the caller now gets -1, the lines and an empty cover.
TEST(CspDomain, CoverFailuresAreReturned) {
    const std::string values_line =
        "bizarre number of values in the cover exiting... -cfunc::cover_t<vint>& domain_to_cover";
    const std::string vars_line =
        "bizarre number of variables (isets) in the cover exiting... -cfunc::cover_t<vint>& domain_g... "
        "-cfunc::cover_t<vint>& domain_to_cover_to_cover";
    struct Case {
        const char* name;
        bool subset;
        V S;
        V dom;
        std::vector<std::string> lines;
    };
    const std::vector<Case> cases = {
        {"3 variables announced, 2 given", false, {}, {3, 2, 1}, {vars_line, "n_isets: 2 n_var: 3"}},
        {"negative size: 3 values listed, sum 2", false, {}, {2, 3, -1}, {values_line, "nV cover: 3 n_var: 2"}},
        {"no variable count", false, {}, {}, {"empty domain, no variable count-cfunc::domain_2_cover"}},
        {"value 7 of S lies beyond the domain", true, {0, 1, 7}, {2, 2, 1}, {values_line, "nV cover: 2 n_var: 3"}},
        {"negative size in the subset form",
         true,
         {0},
         {2, 1, -1},
         {"negative size -1 of variable 2-cfunc::domain_2_cover"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Cover cover;
        // The cover is prefilled, so the checks below show that a failure clears both lists.
        cover.value_sets = {{8, 9}};
        cover.unit_values = {7};
        LogCapture log;
        const int result = c.subset ? cfunc::domain_2_cover(bitset_of(64, c.S), c.dom, cover)
                                    : cfunc::domain_2_cover(c.dom, cover);
        EXPECT_EQ(result, -1);
        EXPECT_TRUE(cover.value_sets.empty());
        EXPECT_TRUE(cover.unit_values.empty());
        EXPECT_EQ(log.lines(), c.lines);
    }
}

// A range that does not hold its value would send the walk back to that value for ever; the
// watchdog turns such a loop into a failure.
TEST(CspDomain, UpdateOverSubsetReportsLostVariablesAndRefusesBadInput) {
    Watchdog watchdog;
    const UG g = graph_of(6, {});
    const V dom = {3, 2, 1, 3};
    Ranges r;
    cfunc::domain_2_range(6, dom, r);

    V d = dom;
    EXPECT_EQ(cfunc::update_domain(g, bitset_of(6, {1, 2, 4}), r, d), 0);
    // Over {1, 2, 4} each variable keeps one value, so the sizes become 1, 1, 1 and 0 is returned.
    EXPECT_EQ(d, (V{3, 1, 1, 1}));
    d = dom;
    EXPECT_EQ(cfunc::update_domain(g, bitset_of(6, {0, 3, 5}), r, d), 1);  // variable 2 has lost value 2
    // Over {0, 3, 5} variable 2 keeps nothing, so only two sizes follow the unchanged count of 3.
    EXPECT_EQ(d, (V{3, 1, 2}));

    const std::string error = "error during update domain, exiting...-cfunc::update_domain";
    Ranges holed = r;
    // Value 3's range no longer holds it, and short_r ends before value 3.
    holed[3] = {-1, -1};
    Ranges short_r(r.begin(), r.begin() + 3);
    struct Case {
        const char* name;
        V dom;
        const Ranges* ranges;
        std::string line;
    };
    const std::vector<Case> cases = {
        {"empty domain", {}, &r, error},
        {"no ranges", dom, nullptr, error},
        {"range of 3 is {-1,-1}", dom, &holed, "range [-1,-1] does not hold its value 3-cfunc::update_domain"},
        {"value 3 has no range", dom, &short_r, "value 3 has no range (3 ranges)-cfunc::update_domain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Ranges none;
        V dc = c.dom;
        LogCapture log;
        // S includes value 3, so every bad range is reached. On -1 the domain copy must come back
        // unchanged.
        EXPECT_EQ(cfunc::update_domain(g, bitset_of(6, {0, 3, 4}), c.ranges ? *c.ranges : none, dc), -1);
        EXPECT_EQ(dc, c.dom);
        EXPECT_EQ(log.lines(), (std::vector<std::string>{c.line}));
    }
}

TEST(CspDomain, PrintedBlocks) {
    const std::string d35(35, '-');
    const std::string d31(31, '-');
    Ranges r;
    cfunc::domain_2_range(3, V{2, 2, 1}, r);
    struct Case {
        const char* name;
        // Only the ranges case reads r; the other lambdas print fixed input.
        std::ostream& (*print)(std::ostringstream&, const Ranges&);
        std::string text;
    };
    const std::vector<Case> cases = {
        {"domain",
         [](std::ostringstream& o, const Ranges&) -> std::ostream& {
             return cfunc::print_domain({3, 2, 1, 3}, o);
         },
         "------csp variable domains--------\n3 2 1 3  [4]\n" + d35 + "\n"},
        {"ranges", [](std::ostringstream& o, const Ranges& r) -> std::ostream& { return cfunc::print_range(r, o); },
         "------csp ranges --------\n[0,1][0,1][2,2]" + d35 + "\n"},
        {"no ranges", [](std::ostringstream& o, const Ranges&) -> std::ostream& { return cfunc::print_range({}, o); },
         "------csp ranges --------\n" + d35 + "\n"},
        {"o2n",
         [](std::ostringstream& o, const Ranges&) -> std::ostream& {
             return cfunc::print_ordering({2, 0, 1}, o, true);
         },
         "------csp o2n ordering --------\n2 0 1  [3]\n" + d35 + "\n"},
        // 0 stands at index 1, 1 at index 2, 2 at index 0.
        {"n2o",
         [](std::ostringstream& o, const Ranges&) -> std::ostream& {
             return cfunc::print_ordering({2, 0, 1}, o, false);
         },
         "------csp n2o ordering --------\n1 2 0  [3]\n" + d35 + "\n"},
        {"pegged",
         [](std::ostringstream& o, const Ranges&) -> std::ostream& {
             return cfunc::print_pegged_val({4, 7}, o);
         },
         "------csp pegged values--------\n4 7  [2]\n" + d31 + "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::ostringstream o;
        EXPECT_EQ(&c.print(o, r), &o);
        EXPECT_EQ(o.str(), c.text);
    }

    std::ostringstream o;
    // Inverting {0, 5} needs index 5 of a two-entry ordering. It throws out_of_range before
    // writing anything to the stream.
    EXPECT_THROW(cfunc::print_ordering({0, 5}, o, false), std::out_of_range);
    EXPECT_EQ(o.str(), "");
}

}  // namespace
