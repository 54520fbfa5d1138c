// Correspondence graph generators: every candidate match (source point, target point) becomes a
// vertex, and two candidates are joined when they are rigidly consistent. Vertex i is entry i of
// the caller's candidate list. Bodies in core/impl/Graph.hpp, instantiated in core/Graph.cpp.
#ifndef VARDOK_CORE_GRAPH_H
#define VARDOK_CORE_GRAPH_H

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
