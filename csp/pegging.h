// Propagation over a value graph (see csp/domain.h) and the set S of values still present.
// A pass partitions S greedily into sets whose values are pairwise non-adjacent: fewer sets than
// variables means no clique can take one value from every variable. A value that joins a set
// opened by a value of another variable is pegged: recorded and taken out of S.
//
// The passes and loops refuse, with a level-0 line, a set S holding a value that is not a vertex
// of the graph or whose range in r does not hold it: they return -1 before S changes.
#ifndef VARDOK_CSP_PEGGING_H
#define VARDOK_CSP_PEGGING_H

#include <vector>

#include "bitsets/bbintrin.h"
#include "csp/domain.h"
#include "graph/graph.h"

namespace cfunc {

/// One pass taking the lowest value left at each step; pegged values are appended to `pegged`
/// and leave S. Returns the number of sets (0 for an empty S), or -1 when refused.
int pegg_isets_direct(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, const std::vector<qfunc::range_t>& r,
                      std::vector<int>& pegged);
/// The same taking the highest value left at each step.
int pegg_isets_reverse(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, const std::vector<qfunc::range_t>& r,
                       std::vector<int>& pegged);

/// Reverse and direct passes until one pegs nothing (0) or one gives fewer sets than dom[0]
/// (1, infeasible); -1 when refused. `pegged` is emptied first.
int arc_consistent_pegging(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, const std::vector<int>& dom,
                           const std::vector<qfunc::range_t>& r, std::vector<int>& pegged);
/// The same with direct passes only.
int arc_consistent_pegging_direct(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, const std::vector<int>& dom,
                                  const std::vector<qfunc::range_t>& r, std::vector<int>& pegged);
/// The same with reverse passes only.
int arc_consistent_pegging_reverse(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, const std::vector<int>& dom,
                                   const std::vector<qfunc::range_t>& r, std::vector<int>& pegged);

/// Fixes the variables of dom with one value in S: their values go to `units`, their sizes
/// become 0 and dom[0] falls by their number. 0 when there is none or S keeps values compatible
/// with all of them (S is cut to their common neighbourhood); 1 when they are not pairwise
/// adjacent or leave S empty; 2 when every variable is fixed; -1 when dom[0] falls below 0, and
/// (logged, nothing changed) when dom does not count the values of S.
int remove_unit_domains(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, std::vector<int>& dom,
                        std::vector<int>& units);

/// Passes, domain update and unit fixing until nothing changes: 0 at a fixpoint, 1 infeasible,
/// 2 solved, -1 when refused (dom or r empty, or ranges that do not hold the values of S).
/// `fixed` counts the values fixed on the way.
int arc_consistent_pegging_and_fixing(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, std::vector<int>& dom,
                                      const std::vector<qfunc::range_t>& r, int& fixed, std::vector<int>& pegged);
/// The same, also listing the fixed values in `fixed_values` as they are found.
int arc_consistent_pegging_and_fixing(const Ugraph<BBIntrin>& g, Ugraph<BBIntrin>::_bbt& S, std::vector<int>& dom,
                                      const std::vector<qfunc::range_t>& r, int& fixed, std::vector<int>& pegged,
                                      std::vector<int>& fixed_values);

}  // namespace cfunc

#endif
