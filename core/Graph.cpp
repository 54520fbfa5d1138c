#include "core/Graph.h"

#include "core/impl/Graph.hpp"

namespace vardok {

template class IGraphGenerator<ugraph, pcl::PointXYZI, pcl::FPFHSignature33>;
template class IGraphGenerator<ugraph_w, pcl::PointXYZI, pcl::FPFHSignature33>;
template class SimpleGraphGenerator<pcl::PointXYZI, pcl::FPFHSignature33>;
template class WeightedGraphGenerator<pcl::PointXYZI, pcl::FPFHSignature33>;

}  // namespace vardok
