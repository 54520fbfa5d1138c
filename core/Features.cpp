/*
 * Compiles the feature templates once for pcl::PointXYZI, matching the header's extern
 * declarations.
 */
#include "core/impl/Features.hpp"

namespace vardok {

template double cloudResolution<pcl::PointXYZI>(const pcl::PointCloud<pcl::PointXYZI>&);
template class ISSKeypointDetector<pcl::PointXYZI>;
template class FPFHFeatureExtractor<pcl::PointXYZI>;

}  // namespace vardok
