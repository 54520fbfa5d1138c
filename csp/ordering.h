// New vertex orders for a value graph (see csp/domain.h) that keep the values of each variable
// together: the variables come in the order in which a vertex ordering first reaches one of
// their values, and within a variable the values keep that ordering's order.
//
// Every form returns 0, or -1 after a level-0 line; besides the consistency checks of the
// orderings it refuses, before touching anything, a domain whose sizes are negative or cover
// fewer values than the graph has vertices, and vertices or pegged values outside the graph.
#ifndef VARDOK_CSP_ORDERING_H
#define VARDOK_CSP_ORDERING_H

#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/graph.h"

namespace cfunc {

/// Orders by GraphFastRootSort::new_order(alg, reverse != 0, no inversion). new_order gets, for
/// each vertex, its position in the new order; new_dom = [dom_in[0], group sizes in new order].
int sort_partition(Ugraph<BBIntrin>& g, std::vector<int>& new_order, std::vector<int>& new_dom, int alg, int reverse,
                   const std::vector<int>& dom_in);

/// As above, with the pegged values set aside: new_order is the new order as a vertex list with
/// the pegged values appended, then reversed (pegged values first). A variable whose values are
/// all pegged gets no group.
int sort_partition(Ugraph<BBIntrin>& g, std::vector<int>& new_order, std::vector<int>& new_dom, int alg, int reverse,
                   const std::vector<int>& dom_in, const std::vector<int>& pegged);

/// As the form above, ordering by the caller's vertex list `order` (every vertex once; -1 entries
/// are skipped). Each entry taken is overwritten by -1; entries holding pegged values stay.
int sort_partition(Ugraph<BBIntrin>& g, std::vector<int>& new_order, std::vector<int>& new_dom, std::vector<int>& order,
                   const std::vector<int>& dom_in, const std::vector<int>& pegged);

}  // namespace cfunc

#endif
