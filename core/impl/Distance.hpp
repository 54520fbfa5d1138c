// The one formula for the distance between two points in the pipeline: coordinate differences
// formed in float, as the points hold them; each caller picks the precision the squares are summed
// in, as its own rule asks.
#ifndef VARDOK_CORE_IMPL_DISTANCE_HPP
#define VARDOK_CORE_IMPL_DISTANCE_HPP

namespace vardok {
namespace distance_detail {

/// Squared distance between a and b (anything with float x, y and z): the differences in float,
/// their squares summed x, y, then z in Sum.
template <typename Sum, typename A, typename B>
inline Sum squaredDistance(const A& a, const B& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return static_cast<Sum>(dx) * dx + static_cast<Sum>(dy) * dy + static_cast<Sum>(dz) * dz;
}

}  // namespace distance_detail
}  // namespace vardok

#endif
