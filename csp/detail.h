// Checks shared by the csp routines: the domains and ranges they are given must describe the
// values they walk, or the walks would index past the caller's arrays.
#ifndef VARDOK_CSP_DETAIL_H
#define VARDOK_CSP_DETAIL_H

#include <vector>

#include "bitsets/bbintrin.h"
#include "csp/domain.h"

namespace cfunc {
namespace detail {

/// Whether v lies within S's blocks and is set there; a set without blocks holds nothing.
inline bool holds(const BBIntrin& S, int v) { return v >= 0 && v < 64 * S.nBB && S.is_bit_set(v); }

/// True when every listed value has a range in r that holds it (first <= v <= last); otherwise
/// logs the first value that has none, naming `where`, and returns false.
bool ranges_hold(const std::vector<int>& values, const std::vector<qfunc::range_t>& r, const char* where);

/// True when no listed value is at or beyond the graph's vertex count n; otherwise logs the first
/// such value, naming `where`, and returns false.
bool values_are_vertices(const std::vector<int>& values, int n, const char* where);

}  // namespace detail
}  // namespace cfunc

#endif
