// Conversions of the clique code's doubles (weights, bounds, time limits) to ints.
#ifndef VARDOK_CLIQUE_NUMERIC_H
#define VARDOK_CLIQUE_NUMERIC_H

#include <climits>
#include <cmath>

namespace com {

/// Truncates toward zero; out-of-range values saturate and NaN gives 0, where a plain cast
/// would be undefined.
inline int saturate_to_int(double x) {
    if (std::isnan(x)) return 0;
    if (x >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (x <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(x);
}

}  // namespace com

#endif
