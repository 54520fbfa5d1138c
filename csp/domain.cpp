/*
 * Builds, converts and checks the domain vectors of csp/domain.h against value graphs, bitsets and
 * range tables. Domains come from partitions (set_domain, part2domain) or from a graph's runs of
 * non-adjacent vertices (build_trivial_domain through runs_domain). ranges_of and domain_2_cover
 * walk the values in variable order with a running index that advances by each size. fits and
 * check_cover refuse domains whose sizes are negative or do not add up, logging at level 0 and
 * leaving the output empty. The bitset form of update_domain recounts sizes from a range table
 * such as domain_2_range writes, so both must use the same value numbering.
 */
#include "csp/domain.h"

#include <cstddef>

#include "csp/detail.h"
#include "graph/common.h"
#include "graph/decode.h"
#include "graph/logger.h"

namespace cfunc {

namespace detail {

bool ranges_hold(const std::vector<int>& values, const std::vector<qfunc::range_t>& r, const char* where) {
    for (int v : values) {
        // The cast turns a negative value into a huge index, so it is reported as having no range
        // instead of reading before r.
        if (static_cast<std::size_t>(v) >= r.size()) {
            Logger(0).line << "value " << v << " has no range (" << r.size() << " ranges)-cfunc::" << where;
            return false;
        }
        const qfunc::range_t& x = r[static_cast<std::size_t>(v)];
        // A value left at {-1, -1} by ranges_of fails here for any v >= 0, because last is below
        // v.
        if (x.first > v || x.last < v) {
            Logger(0).line << "range [" << x.first << "," << x.last << "] does not hold its value " << v
                           << "-cfunc::" << where;
            return false;
        }
    }
    return true;
}

bool values_are_vertices(const std::vector<int>& values, int n, const char* where) {
    for (int v : values) {
        // Values are checked in list order, so the first one at or beyond n is the one logged.
        if (v >= n) {
            Logger(0).line << "value " << v << " is not a vertex of the graph (" << n << " vertices)-cfunc::" << where;
            return false;
        }
    }
    return true;
}

}  // namespace detail

namespace {

/// Sum of dom[1..], wide enough that no int sizes overflow it.
long long sum_of_sizes(const std::vector<int>& dom) {
    long long sum = 0;
    // Starts at 1 because dom[0] is the variable count, not a size: [2, 3, 4] sums to 7.
    for (std::size_t i = 1; i < dom.size(); ++i) sum += dom[i];
    return sum;
}

/// A domain whose values are walked against nV slots: no negative size, and at most nV values.
bool fits(int nV, const std::vector<int>& dom, const char* where) {
    if (nV < 0) {
        Logger(0).line << "negative number of values " << nV << "-cfunc::" << where;
        return false;
    }
    for (std::size_t i = 1; i < dom.size(); ++i) {
        if (dom[i] < 0) {
            Logger(0).line << "negative size " << dom[i] << " of variable " << i << "-cfunc::" << where;
            return false;
        }
    }
    // The sum is taken only after the sign check, so a negative size cannot offset a large one:
    // without it, [2, 3, -1] would pass as 2.
    const long long sum = sum_of_sizes(dom);
    if (sum > nV) {
        Logger(0).line << "domain sizes add up to " << sum << ", more than the " << nV << " values-cfunc::" << where;
        return false;
    }
    return true;
}

/// Runs of pairwise non-adjacent vertices over `vertices` (increasing); the domain, or empty when
/// the run sizes do not add up to `expected`.
std::vector<int> runs_domain(const Ugraph<BBIntrin>& g, const std::vector<int>& vertices, long long expected) {
    std::vector<int> sizes(1, 0);
    // At least one bit, so the set has blocks to test even when the graph has no vertices; that
    // case leaves sizes at [0] and gives [1, 0].
    BBIntrin run(g.number_of_vertices() > 0 ? g.number_of_vertices() : 1);
    const int nbb = run.nBB;
    for (int v : vertices) {
        const BITBOARD* row = g.row(v).blocks;
        bool joined_by_edge = false;
        // v joins the current run only when its neighbourhood shares no bit with the run, tested
        // block by block.
        for (int i = 0; i < nbb; ++i) {
            if (run.blocks[i] & row[i]) {
                joined_by_edge = true;
                break;
            }
        }
        // For vertices 0, 1, 2 with the single edge 1-2, vertices 0 and 1 form a run and 2,
        // adjacent to 1, opens a second one: [2, 2, 1].
        if (joined_by_edge) {
            run.erase_all();
            sizes.push_back(0);
        }
        run.set_bit(v);
        ++sizes.back();
    }

    long long sum = 0;
    for (int s : sizes) sum += s;
    // Members that the caller dropped because they lie beyond the graph make the sizes add up to
    // less than expected, so the domain is refused.
    if (sum != expected) {
        Logger(0).line << "bizarre domain size,  cfunc::build_trivial_domain()";
        return {};
    }
    std::vector<int> dom;
    dom.reserve(sizes.size() + 1);
    // The first vertex always lands in the first run, because an empty run shares no bit with any
    // row. The first size is therefore 0 only when there are no vertices.
    dom.push_back(static_cast<int>(sizes.size()));
    dom.insert(dom.end(), sizes.begin(), sizes.end());
    return dom;
}

void print_block(std::ostream& o, const char* title, const std::vector<int>& v, int dashes) {
    o << title << std::endl;
    com::print_vector(v, o, true);
    o << std::string(static_cast<std::size_t>(dashes), '-') << std::endl;
}

const int RULE = 35;         // dashes closing the domain, range and ordering blocks
const int RULE_PEGGED = 31;  // dashes closing the pegged-value block

/// r = nV ranges, where each value that `in` keeps gets the lowest and highest kept value of its
/// variable and every other value gets none.
template <typename In>
std::vector<qfunc::range_t>& ranges_of(int nV, const std::vector<int>& dom, std::vector<qfunc::range_t>& r, In in) {
    r.clear();
    if (!fits(nV, dom, "domain_2_range")) return r;
    // Every value starts without a range; only kept values overwrite their entry.
    r.assign(static_cast<std::size_t>(nV), qfunc::range_t{-1, -1});
    int index = 0;
    for (std::size_t i = 1; i < dom.size(); ++i) {
        const int s = dom[i];
        int first = -1, last = -1;
        // With dom [2, 3, 2] and only 1, 2 and 4 kept, variable 1 owns 0..2 and gets first 1, last
        // 2. Variable 2 owns 3..4 and gets 4, 4. The result is r =
        // [{-1,-1},{1,2},{1,2},{-1,-1},{4,4}].
        for (int v = index; v < index + s; ++v) {
            if (!in(v)) continue;
            if (first == -1) first = v;
            last = v;
        }
        // The first != -1 guard skips a variable with no kept value. fits has bounded the sizes by
        // nV, so every write stays inside r.
        for (int v = first; v != -1 && v <= last; ++v)
            if (in(v)) r[static_cast<std::size_t>(v)] = {first, last};
        index += s;
    }
    return r;
}

}  // namespace

void set_domain(const std::vector<std::vector<int>>& parts, std::vector<int>& dom) {
    dom.clear();
    if (parts.size() < 2) {
        dom.push_back(0);
        return;
    }
    dom.push_back(static_cast<int>(parts.size() - 1));
    for (std::size_t i = 1; i < parts.size(); ++i) dom.push_back(static_cast<int>(parts[i].size()));
}

int part2domain(const std::vector<int>& part, std::vector<int>& dom) {
    // Swapping with an empty temporary releases dom's old storage, which clear alone would keep.
    std::vector<int>().swap(dom);
    if (part.empty()) {
        Logger(0).line << "attempting to build a domain from an empty partition-cfunc::part2domain";
        return 0;
    }
    dom.reserve(part.size() + 1);
    dom.push_back(static_cast<int>(part.size()));
    dom.insert(dom.end(), part.begin(), part.end());
    return static_cast<int>(dom.size());
}

int update_domain(const std::vector<std::vector<int>>& parts, std::vector<int>& dom) {
    // The sizes must match because dom[i] pairs with parts[i] for every i >= 1, and slot 0 pairs
    // with part 0.
    if (dom.size() != parts.size()) {
        Logger(0).line << "bizarre different sizes of domain and iset_part- cfunc::update_domain_info()";
        return -1;
    }
    for (std::size_t i = 1; i < dom.size(); ++i) dom[i] = static_cast<int>(parts[i].size());
    return 0;
}

std::vector<int> build_trivial_domain(const Ugraph<BBIntrin>& g) {
    std::vector<int> vertices;
    for (int v = 0; v < g.number_of_vertices(); ++v) vertices.push_back(v);
    return runs_domain(g, vertices, static_cast<long long>(vertices.size()));
}

std::vector<int> build_trivial_domain(const Ugraph<BBIntrin>& g, const Ugraph<BBIntrin>::_bbt& S) {
    // popcn64 is called only on a set that has blocks; a set without blocks counts as empty.
    const int members = S.nBB > 0 ? S.popcn64() : 0;
    if (members == 0) {
        Logger(0).line << "bizarre bbsg empty-cfunc::build_trivial_domain(...)";
        return {};
    }
    // Members beyond the graph are not visited, so the size check below reports them.
    std::vector<int> all, vertices;
    S.to_vector(all);
    for (int v : all)
        if (v < g.number_of_vertices()) vertices.push_back(v);
    return runs_domain(g, vertices, members);
}

std::vector<qfunc::range_t>& domain_2_range(int nV, const std::vector<int>& dom, std::vector<qfunc::range_t>& r) {
    return ranges_of(nV, dom, r, [](int) { return true; });
}

std::vector<qfunc::range_t>& domain_2_range(int nV, const BBIntrin& S, const std::vector<int>& dom,
                                            std::vector<qfunc::range_t>& r) {
    return ranges_of(nV, dom, r, [&S](int v) { return detail::holds(S, v); });
}

namespace {

/// The two consistency checks of a cover: its values against `n_values`, and, when n_vars is not
/// negative, its lists and units against n_vars. A failed check empties the cover.
int check_cover(cover_t<std::vector<int>>& c, long long n_values, long long n_vars) {
    // Each unit value counts as one value, alongside every member of every list.
    long long values = static_cast<long long>(c.unit_values.size());
    for (const auto& set : c.value_sets) values += static_cast<long long>(set.size());
    if (values != n_values) {
        Logger(0).line << "bizarre number of values in the cover exiting... -cfunc::cover_t<vint>& domain_to_cover";
        Logger(0).line << "nV cover: " << values << " n_var: " << n_values;
        c.value_sets.clear();
        c.unit_values.clear();
        return -1;
    }
    const long long isets = static_cast<long long>(c.value_sets.size() + c.unit_values.size());
    // A negative n_vars skips the variable check. The bitset form passes -1 because its variables
    // without present values drop out of the cover.
    if (n_vars >= 0 && isets != n_vars) {
        Logger(0).line << "bizarre number of variables (isets) in the cover exiting... "
                          "-cfunc::cover_t<vint>& domain_g... -cfunc::cover_t<vint>& domain_to_cover_to_cover";
        Logger(0).line << "n_isets: " << isets << " n_var: " << n_vars;
        c.value_sets.clear();
        c.unit_values.clear();
        return -1;
    }
    return 0;
}

}  // namespace

int domain_2_cover(const std::vector<int>& dom, cover_t<std::vector<int>>& c) {
    c.value_sets.clear();
    c.unit_values.clear();
    if (dom.empty()) {
        Logger(0).line << "empty domain, no variable count-cfunc::domain_2_cover";
        return -1;
    }
    // A negative size adds no value but counts in the sum, so the value check reports it.
    int index = 0;
    for (std::size_t i = 1; i < dom.size(); ++i) {
        const int s = dom[i];
        // Only size 1 gives a unit; a size of 0 adds an empty list that still counts as a
        // variable. For dom [3, 2, 1, 0] this gives lists {0,1} and {}, plus the unit value 2.
        if (s == 1) {
            c.unit_values.push_back(index);
        } else {
            std::vector<int> set;
            for (int v = index; v < index + s; ++v) set.push_back(v);
            c.value_sets.push_back(std::move(set));
        }
        index += s;
    }
    return check_cover(c, sum_of_sizes(dom), dom[0]);
}

int domain_2_cover(const BBIntrin& S, const std::vector<int>& dom, cover_t<std::vector<int>>& c) {
    c.value_sets.clear();
    c.unit_values.clear();
    // Negative sizes would walk values twice (or below 0) and could still add up to S's count.
    for (std::size_t i = 1; i < dom.size(); ++i) {
        if (dom[i] < 0) {
            Logger(0).line << "negative size " << dom[i] << " of variable " << i << "-cfunc::domain_2_cover";
            return -1;
        }
    }
    // Values at or beyond S's capacity cannot be present; the walk stops there.
    const long long capacity = S.nBB > 0 ? 64LL * S.nBB : 0;
    long long index = 0;
    for (std::size_t i = 1; i < dom.size(); ++i) {
        const long long s = dom[i];
        std::vector<int> present;
        for (long long v = index; v < index + s && v < capacity; ++v)
            if (detail::holds(S, static_cast<int>(v))) present.push_back(static_cast<int>(v));
        // Unlike the plain form, a variable with no value in S adds nothing to the cover, not even
        // an empty list.
        if (present.size() == 1) {
            c.unit_values.push_back(present[0]);
        } else if (!present.empty()) {
            c.value_sets.push_back(std::move(present));
        }
        index += s;
    }
    // Values of S past the domain's last value are never collected, so comparing with S's count
    // reports them.
    return check_cover(c, S.nBB > 0 ? S.popcn64() : 0, -1);
}

int update_domain(const Ugraph<BBIntrin>&, const Ugraph<BBIntrin>::_bbt& S, const std::vector<qfunc::range_t>& r,
                  std::vector<int>& dom) {
    if (dom.empty() || r.empty()) {
        Logger(0).line << "error during update domain, exiting...-cfunc::update_domain";
        return -1;
    }
    std::vector<int> values;
    S.to_vector(values);
    // A value whose range ends below it would send the walk back to the same value for ever.
    if (!detail::ranges_hold(values, r, "update_domain")) return -1;

    // Keeps dom[0] and drops the old sizes before they are rebuilt from S.
    dom.resize(1);
    std::size_t i = 0;
    // Each pass takes the last value of the first unvisited value's range and counts every value
    // up to it, which are the values of one variable. For values 1, 2, 4 with ranges
    // {1,2},{1,2},{4,4}, the counts are 2 and then 1.
    while (i < values.size()) {
        const int last = r[static_cast<std::size_t>(values[i])].last;
        int count = 0;
        for (; i < values.size() && values[i] <= last; ++i) ++count;
        if (count != 0) dom.push_back(count);
    }

    // A variable count that differs from dom[0] returns 1 before the value total is checked.
    if (static_cast<long long>(dom.size()) - 1 != dom[0]) return 1;
    if (sum_of_sizes(dom) != static_cast<long long>(values.size())) {
        Logger(0).line << "bizarre number of values in updated domain, exiting...- cfunc::update_domain";
        return -1;
    }
    return 0;
}

std::ostream& print_domain(const std::vector<int>& dom, std::ostream& o) {
    print_block(o, "------csp variable domains--------", dom, RULE);
    return o;
}

std::ostream& print_range(const std::vector<qfunc::range_t>& r, std::ostream& o) {
    o << "------csp ranges --------" << std::endl;
    for (const auto& x : r) o << "[" << x.first << "," << x.last << "]";
    o << std::string(RULE, '-') << std::endl;
    return o;
}

std::ostream& print_ordering(const std::vector<int>& order, std::ostream& o, bool o2n) {
    if (o2n) {
        print_block(o, "------csp o2n ordering --------", order, RULE);
        return o;
    }
    // The inverse is built in a copy, so the caller's ordering is left as given.
    std::vector<int> n2o(order);
    Decode::reverse_in_place(n2o);
    print_block(o, "------csp n2o ordering --------", n2o, RULE);
    return o;
}

std::ostream& print_pegged_val(const std::vector<int>& pegged, std::ostream& o) {
    print_block(o, "------csp pegged values--------", pegged, RULE_PEGGED);
    return o;
}

}  // namespace cfunc
