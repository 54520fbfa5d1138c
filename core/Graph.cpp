/*
 * Checks graph thresholds before a graph is built, and compiles the generators once for PointXYZI
 * points with FPFH descriptors, matching the header's extern declarations.
 */
#include "core/Graph.h"

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "core/impl/Graph.hpp"

namespace vardok {

void requireGraphParameter(float value, const char* name, bool infinity_allowed) {
    // NaN fails in every case; an infinite value fails only where infinity_allowed is false.
    if (std::isnan(value) || (!infinity_allowed && std::isinf(value))) {
        std::ostringstream text;
        text << name << " must be a " << (infinity_allowed ? "number (inf for no threshold)" : "finite number")
             << ", got " << value << ".";
        throw std::invalid_argument(text.str());
    }
}

void requireGraphParameters(float rejection_threshold, float vertex_ratio, float edge_threshold) {
    // Fields are checked in this order, and the first bad one throws, so the message names only
    // that field.
    requireGraphParameter(rejection_threshold, "rejection_threshold", true);
    requireGraphParameter(vertex_ratio, "vertex_ratio", false);
    requireGraphParameter(edge_threshold, "edge_threshold", false);
}

template class IGraphGenerator<ugraph, pcl::PointXYZI, pcl::FPFHSignature33>;
template class IGraphGenerator<ugraph_w, pcl::PointXYZI, pcl::FPFHSignature33>;
template class SimpleGraphGenerator<pcl::PointXYZI, pcl::FPFHSignature33>;
template class WeightedGraphGenerator<pcl::PointXYZI, pcl::FPFHSignature33>;

}  // namespace vardok
