#include "csp/pegging.h"

#include <cstddef>

#include "clique/qfunc.h"
#include "csp/detail.h"
#include "graph/logger.h"

namespace cfunc {

namespace {

/// set := set minus the row; the row spans the graph's blocks, and S may span more or fewer.
void remove_row(BBIntrin& set, const BBIntrin& row) {
    const int n = set.nBB < row.nBB ? set.nBB : row.nBB;
    for (int i = 0; i < n; ++i) set.blocks[i] &= ~row.blocks[i];
}

/// set := set AND the row; blocks of set beyond the row hold no neighbour.
void keep_row(BBIntrin& set, const BBIntrin& row) {
    for (int i = 0; i < set.nBB; ++i) set.blocks[i] &= i < row.nBB ? row.blocks[i] : 0;
}

/// One pass over S: values are taken from the low end (direct) or the high end (reverse) of the
/// set being built. The first value of a set fixes the bound c of its variable; a later value
/// beyond c belongs to another variable and is pegged, without narrowing the set.
int pegg_pass(const Ugraph<BBIntrin>& g, BBIntrin& S, const std::vector<qfunc::range_t>& r, std::vector<int>& pegged,
              bool reverse, const char* where) {
    std::vector<int> values;
    S.to_vector(values);
    const int n = g.number_of_vertices();
    if (!detail::values_are_vertices(values, n, where) || !detail::ranges_hold(values, r, where)) return -1;
    // Each step takes one value, so a pass ends after |S| steps; an empty S opens no set.
    if (values.empty()) return 0;

    BBIntrin U(n), R(n);
    for (int v : values) U.set_bit(v);
    int remaining = static_cast<int>(values.size());
    int sets = 0;
    while (remaining > 0) {
        R = U;
        ++sets;
        bool first = true;
        int c = 0;
        for (int f = reverse ? R.msbn64() : R.lsbn64(); f != -1; f = reverse ? R.msbn64() : R.lsbn64()) {
            R.erase_bit(f);
            U.erase_bit(f);
            --remaining;
            const qfunc::range_t& rf = r[static_cast<std::size_t>(f)];
            if (first) {
                c = reverse ? rf.first : rf.last;
                first = false;
                remove_row(R, g.row(f));
            } else if (reverse ? f >= c : f <= c) {
                remove_row(R, g.row(f));
            } else {
                pegged.push_back(f);
                S.erase_bit(f);
            }
        }
    }
    return sets;
}

/// Passes until one pegs nothing; every other round takes at least one value out of S, so there
/// are at most |S| + 1 rounds.
int pegging_rounds(const Ugraph<BBIntrin>& g, BBIntrin& S, const std::vector<int>& dom,
                   const std::vector<qfunc::range_t>& r, std::vector<int>& pegged, bool run_reverse, bool run_direct,
                   const char* where) {
    const int k = dom.empty() ? 0 : dom[0];
    pegged.clear();
    for (;;) {
        const std::size_t before = pegged.size();
        if (run_reverse) {
            const int sets = pegg_pass(g, S, r, pegged, true, where);
            if (sets < 0) return -1;
            if (sets < k) return 1;
        }
        if (run_direct) {
            const int sets = pegg_pass(g, S, r, pegged, false, where);
            if (sets < 0) return -1;
            if (sets < k) return 1;
        }
        if (pegged.size() == before) return 0;
    }
}

int pegging_and_fixing(const Ugraph<BBIntrin>& g, BBIntrin& S, std::vector<int>& dom,
                       const std::vector<qfunc::range_t>& r, int& fixed, std::vector<int>& pegged,
                       std::vector<int>* fixed_values) {
    fixed = 0;
    pegged.clear();
    if (fixed_values) fixed_values->clear();
    // Refused before the first pass touches S; the domain update would refuse them one step later.
    if (dom.empty() || r.empty()) {
        Logger(0).line << "error during update domain, exiting...-cfunc::update_domain";
        return -1;
    }
    const char* where = "arc_consistent_pegging_and_fixing";
    int k = dom[0];
    std::vector<int> units;
    // A round that goes on has pegged a value or fixed a unit; both leave S (a unit is not its own
    // neighbour), so the rounds end within |S| + 1.
    for (;;) {
        const std::size_t before = pegged.size();
        int sets = pegg_pass(g, S, r, pegged, true, where);
        if (sets < 0) return -1;
        if (sets < k) return 1;
        sets = pegg_pass(g, S, r, pegged, false, where);
        if (sets < 0) return -1;
        if (sets < k) return 1;
        const bool pegged_any = pegged.size() != before;

        const int update = update_domain(g, S, r, dom);
        if (update != 0) return update;

        const int removal = remove_unit_domains(g, S, dom, units);
        if (fixed_values) fixed_values->insert(fixed_values->end(), units.begin(), units.end());
        if (removal == 1 || removal == 2) return removal;
        fixed += static_cast<int>(units.size());
        if (!pegged_any && units.empty()) return update;
        k -= static_cast<int>(units.size());
    }
}

}  // namespace

int pegg_isets_direct(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, const std::vector<qfunc::range_t>& r,
                      std::vector<int>& pegged) {
    return pegg_pass(g, S, r, pegged, false, "pegg_isets_direct");
}

int pegg_isets_reverse(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, const std::vector<qfunc::range_t>& r,
                       std::vector<int>& pegged) {
    return pegg_pass(g, S, r, pegged, true, "pegg_isets_reverse");
}

int arc_consistent_pegging(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, const std::vector<int>& dom,
                           const std::vector<qfunc::range_t>& r, std::vector<int>& pegged) {
    return pegging_rounds(g, S, dom, r, pegged, true, true, "arc_consistent_pegging");
}

int arc_consistent_pegging_direct(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, const std::vector<int>& dom,
                                  const std::vector<qfunc::range_t>& r, std::vector<int>& pegged) {
    return pegging_rounds(g, S, dom, r, pegged, false, true, "arc_consistent_pegging_direct");
}

int arc_consistent_pegging_reverse(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, const std::vector<int>& dom,
                                   const std::vector<qfunc::range_t>& r, std::vector<int>& pegged) {
    return pegging_rounds(g, S, dom, r, pegged, true, false, "arc_consistent_pegging_reverse");
}

int remove_unit_domains(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, std::vector<int>& dom,
                        std::vector<int>& units) {
    units.clear();
    std::vector<int> values;
    S.to_vector(values);
    // The walk below reads the value list at running offsets given by the sizes.
    if (dom.empty()) {
        Logger(0).line << "empty domain, no variable count-cfunc::remove_unit_domains";
        return -1;
    }
    long long sum = 0;
    for (std::size_t i = 1; i < dom.size(); ++i) {
        if (dom[i] < 0) {
            Logger(0).line << "negative size " << dom[i] << " of variable " << i << "-cfunc::remove_unit_domains";
            return -1;
        }
        sum += dom[i];
    }
    if (sum != static_cast<long long>(values.size())) {
        Logger(0).line << "domain sizes add up to " << sum << ", not to the " << values.size()
                       << " values of the set-cfunc::remove_unit_domains";
        return -1;
    }
    if (!detail::values_are_vertices(values, g.number_of_vertices(), "remove_unit_domains")) return -1;

    std::size_t index = 0;
    for (std::size_t i = 1; i < dom.size(); ++i) {
        const int s = dom[i];
        if (s == 1) {
            units.push_back(values[index]);
            dom[i] = 0;
            --dom[0];
        }
        index += static_cast<std::size_t>(s);
    }

    if (units.empty()) return 0;
    if (dom[0] < 0) {
        Logger(0).line << "bizarre domain after compute_unit_domain:SAT-remove_unit_domains";
        return -1;
    }
    if (!qfunc::is_clique(g, units)) return 1;
    if (dom[0] == 0) return 2;
    for (int u : units) keep_row(S, g.row(u));
    return S.is_empty() ? 1 : 0;
}

int arc_consistent_pegging_and_fixing(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, std::vector<int>& dom,
                                      const std::vector<qfunc::range_t>& r, int& fixed, std::vector<int>& pegged) {
    return pegging_and_fixing(g, S, dom, r, fixed, pegged, nullptr);
}

int arc_consistent_pegging_and_fixing(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, std::vector<int>& dom,
                                      const std::vector<qfunc::range_t>& r, int& fixed, std::vector<int>& pegged,
                                      std::vector<int>& fixed_values) {
    return pegging_and_fixing(g, S, dom, r, fixed, pegged, &fixed_values);
}

}  // namespace cfunc
