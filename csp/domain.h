// Variables of a constraint-satisfaction problem read off a value graph: every vertex is a value
// and the values of one variable are consecutive vertices. A domain vector is
// [number of variables, size of variable 1, ..., size of variable k]; variable 1 owns values
// 0 to s1 - 1, variable 2 the next s2 values, and so on (a size of 0 owns no value).
// The functions hold no state and write into vectors the caller owns.
#ifndef VARDOK_CSP_DOMAIN_H
#define VARDOK_CSP_DOMAIN_H

#include <ostream>
#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/graph.h"

namespace qfunc {

/// First and last value of the variable that owns a value; {-1, -1} for a value without one.
struct range_t {
    int first;  ///< lowest value of the variable, -1 when none
    int last;   ///< highest value of the variable, -1 when none
};

}  // namespace qfunc

namespace cfunc {

/// The values of a domain: one list per variable with more than one value (or none), and the
/// single value of each variable with exactly one, in variable order.
template <class vint>
struct cover_t {
    std::vector<vint> value_sets;  ///< values of each variable whose size is not 1
    vint unit_values;              ///< the value of each variable of size 1
};

/// dom = [parts.size() - 1, |parts[1]|, ..., |parts.back()|]; part 0 is not a variable, so fewer
/// than two parts give [0].
void set_domain(const std::vector<std::vector<int>>& parts, std::vector<int>& dom);

/// dom = [part.size(), part...] with its old storage released; returns dom.size(), or 0 (logged)
/// for an empty part.
int part2domain(const std::vector<int>& part, std::vector<int>& dom);

/// dom[i] = |parts[i]| for i >= 1 (dom[0] is kept); 0, or -1 (logged) when the sizes differ.
int update_domain(const std::vector<std::vector<int>>& parts, std::vector<int>& dom);

/// Groups the vertices, in increasing order, into runs of pairwise non-adjacent vertices: a vertex
/// adjacent to one of the run closes it and opens the next. A graph without vertices gives [1, 0].
std::vector<int> build_trivial_domain(const Ugraph<BBIntrin>& g);
/// The same over the members of S; empty (logged) when S is empty or holds a non-vertex.
std::vector<int> build_trivial_domain(const Ugraph<BBIntrin>& g, const Ugraph<BBIntrin>::_bbt& S);

/// r = nV ranges: each value gets the first and last value of its variable. Sizes that are
/// negative or add up to more than nV (or a negative nV) are refused: r is emptied and logged.
std::vector<qfunc::range_t>& domain_2_range(int nV, const std::vector<int>& dom, std::vector<qfunc::range_t>& r);
/// As above, but only the values in S get a range, the lowest and highest of their variable's
/// values in S; values of S beyond the domain's last value get none.
std::vector<qfunc::range_t>& domain_2_range(int nV, const BBIntrin& S, const std::vector<int>& dom,
                                            std::vector<qfunc::range_t>& r);

/// Cover of every value of dom. 0, or -1 (logged, c emptied) when the cover does not account for
/// the domain's values and variables, or dom is empty or has a negative size.
int domain_2_cover(const std::vector<int>& dom, cover_t<std::vector<int>>& c);
/// Cover of the values of dom present in S; -1 also when S holds a value beyond the domain.
int domain_2_cover(const BBIntrin& S, const std::vector<int>& dom, cover_t<std::vector<int>>& c);

/// Recounts dom over S with the ranges r: dom[0] stays, the sizes become the numbers of values of
/// S per variable that still has one. 0; 1 when fewer (or more) variables than dom[0] have values
/// left; -1 (logged, dom untouched) when dom or r is empty or a value of S has no range that
/// holds it.
int update_domain(const Ugraph<BBIntrin>& g, const Ugraph<BBIntrin>::_bbt& S, const std::vector<qfunc::range_t>& r,
                  std::vector<int>& dom);

std::ostream& print_domain(const std::vector<int>& dom, std::ostream& o);
std::ostream& print_range(const std::vector<qfunc::range_t>& r, std::ostream& o);
/// o2n prints the ordering as given; otherwise its inverse, which throws std::out_of_range,
/// before anything is written, when the ordering holds an entry outside 0 to size - 1.
std::ostream& print_ordering(const std::vector<int>& order, std::ostream& o, bool o2n);
std::ostream& print_pegged_val(const std::vector<int>& pegged, std::ostream& o);

}  // namespace cfunc

#endif
