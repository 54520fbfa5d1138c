#include "core/Registration.h"

#include "core/impl/Registration.hpp"

namespace vardok {

template class Registration<pcl::PointXYZI, pcl::FPFHSignature33, ugraph>;
// Compiles without a weighted solver: the object reaches its solver only through ICliqueSolver.
template class Registration<pcl::PointXYZI, pcl::FPFHSignature33, ugraph_w>;

}  // namespace vardok
