// Correspondence graph generators: every candidate match (source point, target point) becomes a
// vertex, and two candidates are joined when they are rigidly consistent. Vertex i is entry i of
// the caller's candidate list. Bodies in core/impl/Graph.hpp, instantiated in core/Graph.cpp.
#ifndef VARDOK_CORE_GRAPH_H
#define VARDOK_CORE_GRAPH_H

#include <cstddef>

#include <pcl/correspondence.h>
#include <pcl/point_cloud.h>
#include <pcl/point_types.h>

#include "bitsets/bbintrin.h"
#include "core/Types.h"
#include "graph/graph.h"
#include "graph/graph_w.h"

namespace vardok {

using ugraph = Ugraph<BBIntrin>;
using ugraph_w = Graph_W<Ugraph<BBIntrin>, double>;

/// Throws std::invalid_argument naming the field and the value when a graph parameter is NaN, or
/// infinite where infinity_allowed is false: a NaN tolerance refuses every pair and an infinite
/// one joins every pair, either way without a word. `name` is the field's name in the message.
void requireGraphParameter(float value, const char* name, bool infinity_allowed);

/// requireGraphParameter on the three thresholds; an infinite rejection_threshold reads as "no
/// threshold" and stays allowed.
void requireGraphParameters(float rejection_threshold, float vertex_ratio, float edge_threshold);

template <typename GraphT, typename PointT, typename FeatureT>
class IGraphGenerator {
public:
    using PointCloudConstPtr = typename pcl::PointCloud<PointT>::ConstPtr;
    using FeatureCloudConstPtr = typename pcl::PointCloud<FeatureT>::ConstPtr;

    explicit IGraphGenerator(const GraphParameters& params = GraphParameters()) : graph_params(params) {}
    virtual ~IGraphGenerator() = default;

    /// Fills the empty candidate list `vertices` and returns a copy of the graph built over it, or
    /// an empty graph when there are no candidates (or too few and small graphs are allowed).
    /// Descriptors must be null exactly when graph_params.use_features is false.
    virtual GraphT generate(const PointCloudConstPtr& source_keypoints, const PointCloudConstPtr& target_keypoints,
                            const FeatureCloudConstPtr& source_features, const FeatureCloudConstPtr& target_features,
                            const pcl::CorrespondencesPtr& vertices) const = 0;

    /// Without features every pair of points is a candidate: throws std::runtime_error when the
    /// graph over source_points x target_points candidates, with search_bytes that the search of
    /// it reserves besides, does not fit in the memory available, so that a caller can refuse
    /// before the stages that lead up to it. A generator without such a rule accepts every count.
    virtual void requireAllPairsMemory(std::size_t /*source_points*/, std::size_t /*target_points*/,
                                       double /*search_bytes*/) const {}

    /// Graph of the last call that got as far as building one; generate() is const, yet rebuilds it.
    mutable GraphT graph;
    GraphParameters graph_params;
};

/// Unweighted graph; a candidate's distance is its squared descriptor distance (0 without features).
template <typename PointT, typename FeatureT>
class SimpleGraphGenerator : public IGraphGenerator<ugraph, PointT, FeatureT> {
public:
    using Base = IGraphGenerator<ugraph, PointT, FeatureT>;
    using Base::Base;
    using typename Base::FeatureCloudConstPtr;
    using typename Base::PointCloudConstPtr;

    ugraph generate(const PointCloudConstPtr& source_keypoints, const PointCloudConstPtr& target_keypoints,
                    const FeatureCloudConstPtr& source_features, const FeatureCloudConstPtr& target_features,
                    const pcl::CorrespondencesPtr& vertices) const override;
    void requireAllPairsMemory(std::size_t source_points, std::size_t target_points,
                               double search_bytes) const override;

private:
    void computeVertices(const PointCloudConstPtr& source_keypoints, const PointCloudConstPtr& target_keypoints,
                         const FeatureCloudConstPtr& source_features, const FeatureCloudConstPtr& target_features,
                         const pcl::CorrespondencesPtr& vertices) const;
    void computeEdges(const PointCloudConstPtr& source_keypoints, const PointCloudConstPtr& target_keypoints,
                      const pcl::CorrespondencesPtr& vertices) const;
};

/// Vertex-weighted graph; a candidate's distance is its weight in 0..1000 (1000 without
/// features), and vertex i weighs the distance of candidate i.
template <typename PointT, typename FeatureT>
class WeightedGraphGenerator : public IGraphGenerator<ugraph_w, PointT, FeatureT> {
public:
    using Base = IGraphGenerator<ugraph_w, PointT, FeatureT>;
    using Base::Base;
    using typename Base::FeatureCloudConstPtr;
    using typename Base::PointCloudConstPtr;

    ugraph_w generate(const PointCloudConstPtr& source_keypoints, const PointCloudConstPtr& target_keypoints,
                      const FeatureCloudConstPtr& source_features, const FeatureCloudConstPtr& target_features,
                      const pcl::CorrespondencesPtr& vertices) const override;
    void requireAllPairsMemory(std::size_t source_points, std::size_t target_points,
                               double search_bytes) const override;

private:
    void computeVertices(const PointCloudConstPtr& source_keypoints, const PointCloudConstPtr& target_keypoints,
                         const FeatureCloudConstPtr& source_features, const FeatureCloudConstPtr& target_features,
                         const pcl::CorrespondencesPtr& vertices) const;
    void computeEdges(const PointCloudConstPtr& source_keypoints, const PointCloudConstPtr& target_keypoints,
                      const pcl::CorrespondencesPtr& vertices) const;
};

extern template class IGraphGenerator<ugraph, pcl::PointXYZI, pcl::FPFHSignature33>;
extern template class IGraphGenerator<ugraph_w, pcl::PointXYZI, pcl::FPFHSignature33>;
extern template class SimpleGraphGenerator<pcl::PointXYZI, pcl::FPFHSignature33>;
extern template class WeightedGraphGenerator<pcl::PointXYZI, pcl::FPFHSignature33>;

}  // namespace vardok

#endif
