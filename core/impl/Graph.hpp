// Bodies of the graph generators; instantiated for PointXYZI and FPFHSignature33 in core/Graph.cpp.
#ifndef VARDOK_CORE_IMPL_GRAPH_HPP
#define VARDOK_CORE_IMPL_GRAPH_HPP

#include <climits>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <easylogging++.h>
#include <pcl/kdtree/kdtree_flann.h>

#include "core/Graph.h"
#include "core/impl/Distance.hpp"
#include "graph/common.h"

namespace vardok {
namespace graph_detail {

template <typename PointPtr, typename FeaturePtr>
void validateInputs(const GraphParameters& params, const PointPtr& source_keypoints, const PointPtr& target_keypoints,
                    const FeaturePtr& source_features, const FeaturePtr& target_features,
                    const pcl::CorrespondencesPtr& vertices) {
    if (!source_keypoints || !target_keypoints)
        throw std::invalid_argument("Keypoints must be provided for graph generation.");
    if (source_keypoints->empty() || target_keypoints->empty())
        throw std::invalid_argument("Keypoint clouds cannot be empty.");
    if (params.use_features) {
        if (!source_features || !target_features)
            throw std::invalid_argument("Features must be provided if use_features is true.");
        if (source_features->empty() || target_features->empty())
            throw std::invalid_argument("Feature clouds cannot be empty.");
        if (source_features->size() != source_keypoints->size() || target_features->size() != target_keypoints->size())
            throw std::invalid_argument("Keypoints and features must have the same size.");
    } else if (source_features || target_features) {
        throw std::invalid_argument("Features must not be provided if use_features is false.");
    }
    if (params.knn < 1) throw std::invalid_argument("KNN must be a positive integer.");
    if (params.edge_threshold <= 0) throw std::invalid_argument("Edge threshold must be a positive float.");
    if (params.rejection_threshold < 0) throw std::invalid_argument("Rejection threshold must be non-negative.");
    if (params.vertex_ratio <= 0) throw std::invalid_argument("Vertex ratio must be a positive float.");
    // A record filled by hand never passed the setters' checks; NaN passes every test above.
    requireGraphParameters(params.rejection_threshold, params.vertex_ratio, params.edge_threshold);
    if (params.minimum_number_vertices < 0)
        throw std::invalid_argument("Minimum number of vertices must be non-negative.");
    if (!vertices) throw std::invalid_argument("Vertices must be provided for graph generation.");
    if (!vertices->empty()) throw std::invalid_argument("Vertices should be empty when generating a new graph.");
    // Read as unsigned so that a negative value forced into the enum is refused too.
    if (static_cast<std::uint32_t>(params.weight_mode) > 1u)
        throw std::invalid_argument("Invalid weight mode specified.");
}

inline const char* weightModeName(GraphParameters::WeightMode mode) {
    return mode == GraphParameters::WeightMode::FeatureDistance ? "Feature Distance" : "Cosine Similarity";
}

/// Written with the stream's default formatting, as the log stream would write the values.
inline std::string parameterText(const GraphParameters& params) {
    std::ostringstream text;
    text << "KNN=" << params.knn << ", Edge Threshold=" << params.edge_threshold
         << ", Rejection Threshold=" << params.rejection_threshold << ", Vertex Ratio=" << params.vertex_ratio
         << ", Mutual Correspondences=" << params.mutual_correspondences << ", Use Features=" << params.use_features;
    return text.str();
}

/// Every source point against every target point, source-major.
inline void pairAll(std::size_t n_source, std::size_t n_target, float distance, pcl::Correspondences& out) {
    out.reserve(n_source * n_target);
    for (std::size_t i = 0; i < n_source; ++i)
        for (std::size_t j = 0; j < n_target; ++j) out.emplace_back(static_cast<int>(i), static_cast<int>(j), distance);
}

struct Match {
    int source;      ///< source descriptor index
    int target;      ///< target descriptor index
    float distance;  ///< squared descriptor distance
};

/// Matches target descriptors to their nearest source descriptors; distances are squared.
template <typename FeatureT>
class DescriptorMatcher {
public:
    using FeatureCloudConstPtr = typename pcl::PointCloud<FeatureT>::ConstPtr;

    DescriptorMatcher(const FeatureCloudConstPtr& source, const FeatureCloudConstPtr& target,
                      const GraphParameters& params)
        : source_(source), target_(target), params_(params), source_tree_(true), target_tree_(true) {
        source_tree_.setInputCloud(source);
        // The target index only answers the mutual check.
        if (params.mutual_correspondences) target_tree_.setInputCloud(target);
    }

    /// Appends what target descriptor k yields and returns the number of neighbours found; when
    /// that is not knn (the source set is smaller, or k is not a finite descriptor) k yields
    /// nothing and the caller reports it.
    int match(int k, std::vector<Match>& accepted) {
        const int knn = params_.knn;
        const FeatureT& query = target_->at(static_cast<std::size_t>(k));
        // FPFH gives NaN bins to points without a neighbourhood; the index refuses such a query
        // (PCL asserts), so it finds no neighbour here.
        if (!isFinite(query)) return 0;
        const int found = source_tree_.nearestKSearch(query, knn, indices_, distances_);
        if (found != knn) return found;
        if (!(distances_[0] < params_.rejection_threshold)) return found;

        if (params_.mutual_correspondences) {
            const int s0 = indices_[0];
            const float d0 = distances_[0];
            const FeatureT& nearest = source_->at(static_cast<std::size_t>(s0));
            const int back = target_tree_.nearestKSearch(nearest, knn, back_indices_, back_distances_);
            if (back >= knn && back_indices_[0] == k) accepted.push_back({s0, k, d0});
            return found;
        }
        // Chained ratio test: each neighbour is compared with the one before it (the first with itself),
        // so a ratio below 1 admits the nearest only at distance 0.
        float previous = distances_[0];
        for (int i = 0; i < knn; ++i) {
            if (!(distances_[i] <= params_.vertex_ratio * previous)) break;
            accepted.push_back({indices_[i], k, distances_[i]});
            previous = distances_[i];
        }
        return found;
    }

private:
    static bool isFinite(const FeatureT& d) {
        for (int l = 0; l < FeatureT::descriptorSize(); ++l)
            if (!std::isfinite(d.histogram[l])) return false;
        return true;
    }

    FeatureCloudConstPtr source_;
    FeatureCloudConstPtr target_;
    const GraphParameters& params_;
    pcl::KdTreeFLANN<FeatureT> source_tree_;
    pcl::KdTreeFLANN<FeatureT> target_tree_;
    pcl::Indices indices_, back_indices_;
    std::vector<float> distances_, back_distances_;
};

/// A target descriptor that found a number of neighbours other than knn, and yielded nothing.
struct Skipped {
    int target;
    int found;
};

/// Every target descriptor in index order against the source descriptors: the accepted matches
/// in the order found, and the descriptors skipped for too few neighbours, which the caller logs.
template <typename FeatureT>
std::vector<Match> matchDescriptors(const typename pcl::PointCloud<FeatureT>::ConstPtr& source,
                                    const typename pcl::PointCloud<FeatureT>::ConstPtr& target,
                                    const GraphParameters& params, std::vector<Skipped>& skipped) {
    DescriptorMatcher<FeatureT> matcher(source, target, params);
    std::vector<Match> accepted;
    const int n_target = static_cast<int>(target->size());
    for (int k = 0; k < n_target; ++k) {
        const int found = matcher.match(k, accepted);
        if (found != params.knn) skipped.push_back({k, found});
    }
    return accepted;
}

/// Rounded to float on its own: a contracted multiply-add (the AArch64 default) would round the
/// sum only once and shift the weights.
inline float roundedProduct(float a, float b) {
    volatile float p = a * b;
    return p;
}

/// dot / (|a| |b| + 1e-6) x 1000 in single precision, rounded half away from zero; 0 for a zero descriptor.
template <typename FeatureT>
float cosineWeight(const FeatureT& a, const FeatureT& b) {
    float dot = 0.0f, na = 0.0f, nb = 0.0f;
    for (int l = 0; l < FeatureT::descriptorSize(); ++l) {
        dot += roundedProduct(a.histogram[l], b.histogram[l]);
        na += roundedProduct(a.histogram[l], a.histogram[l]);
        nb += roundedProduct(b.histogram[l], b.histogram[l]);
    }
    const float denominator = roundedProduct(std::sqrt(na), std::sqrt(nb)) + 1e-6f;
    return std::round(dot / denominator * 1000.0f);
}

/// (1 - d / D) x 1000 with D the largest distance (1 when it is below 1e-6), rounded half away from zero.
inline void featureDistanceWeights(const std::vector<Match>& accepted, pcl::Correspondences& out) {
    float largest = 0.0f;
    for (const Match& m : accepted)
        if (m.distance > largest) largest = m.distance;
    if (largest < 1e-6f) largest = 1.0f;
    out.reserve(accepted.size());
    for (const Match& m : accepted)
        out.emplace_back(m.source, m.target, std::round((1.0f - m.distance / largest) * 1000.0f));
}

/// A run holds the correspondence graph three times: the generator's graph, the copy it returns
/// to the registration, and the search's working copy (its colour classes, or the renumbered
/// graph); search_bytes, when the caller knows them, are what the search reserves besides.
/// Allocations succeed far beyond the memory there is, so the whole is checked against what the
/// system has available before the first row is allocated; the kernel would otherwise kill the
/// process in the middle of the build.
inline void requireGraphMemory(std::size_t n, double bytes_per_vertex, double search_bytes = 0) {
    const double blocks = std::floor((static_cast<double>(n) - 1) / 64) + 1;
    const double copy = static_cast<double>(n) * (blocks * 8.0 + sizeof(BBIntrin) + bytes_per_vertex);
    const double needed = 3 * copy + search_bytes;
    const double available = com::available_memory_bytes();
    if (needed > available)
        throw std::runtime_error(
            "Not enough memory for the correspondence graph of " + std::to_string(n) +
            " candidates: a run holds it three times" +
            (search_bytes > 0 ? " and its search reserves " + com::memory_text(search_bytes) : std::string()) + ", " +
            com::memory_text(needed) + " in all, but only " + com::memory_text(available) + " is available.");
}

/// Throws when the graph cannot hold n vertices (too many for an int, or no memory); init has
/// already logged the memory failure.
template <typename InitF>
void initOrThrow(std::size_t n, InitF init) {
    if (n > static_cast<std::size_t>(INT_MAX) || init(static_cast<int>(n)) != 0)
        throw std::runtime_error("Could not allocate the correspondence graph for " + std::to_string(n) + " vertices.");
}

/// Distance as the edge rule takes it: float differences, squares summed in double (x, y, z),
/// double square root, rounded to float.
template <typename A, typename B>
inline float pointDistance(const A& a, const B& b) {
    return static_cast<float>(std::sqrt(distance_detail::squaredDistance<double>(a, b)));
}

/// Joins every pair i < j of candidates that share neither point and whose source and target
/// distances differ by less than edge_threshold; g must have one vertex per candidate and no edges.
/// Returns the number of edges added.
template <typename PointT>
std::uint64_t addConsistentEdges(ugraph& g, const pcl::PointCloud<PointT>& source,
                                 const pcl::PointCloud<PointT>& target, const pcl::Correspondences& candidates,
                                 float edge_threshold) {
    struct Point {
        float x, y, z;
    };
    struct Ends {
        Point s, t;
        int query, match;
    };
    const std::size_t n = candidates.size();
    std::vector<Ends> ends(n);
    for (std::size_t i = 0; i < n; ++i) {
        const pcl::Correspondence& c = candidates[i];
        if (c.index_query < 0 || static_cast<std::size_t>(c.index_query) >= source.size() || c.index_match < 0 ||
            static_cast<std::size_t>(c.index_match) >= target.size())
            throw std::out_of_range("Candidate " + std::to_string(i) + " refers to source point " +
                                    std::to_string(c.index_query) + " and target point " +
                                    std::to_string(c.index_match) + ", outside the " + std::to_string(source.size()) +
                                    " source and " + std::to_string(target.size()) + " target points.");
        const PointT& s = source[static_cast<std::size_t>(c.index_query)];
        const PointT& t = target[static_cast<std::size_t>(c.index_match)];
        ends[i] = {{s.x, s.y, s.z}, {t.x, t.y, t.z}, c.index_query, c.index_match};
    }

    // Only pairs i < j are tested; an edge sets bit j of row i and bit i of row j at once.
    std::uint64_t edges = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const Ends a = ends[i];
        for (std::size_t j = i + 1; j < n; ++j) {
            const Ends& b = ends[j];
            if (a.query == b.query || a.match == b.match) continue;
            const float ds = pointDistance(a.s, b.s);
            const float dt = pointDistance(a.t, b.t);
            if (std::fabs(dt - ds) < edge_threshold) {
                g.join(static_cast<int>(i), static_cast<int>(j));
                ++edges;
            }
        }
    }
    return edges;
}

/// edges / pairs in single precision; 0 / 0 (one vertex) is not a number.
inline float edgeDensity(std::uint64_t edges, std::size_t n) {
    const std::uint64_t pairs = static_cast<std::uint64_t>(n) * (n - 1) / 2;
    return static_cast<float>(edges) / static_cast<float>(pairs);
}

/// The size rules on the candidate count: throws when too few are not allowed; otherwise the
/// warning that goes with returning an empty graph, or empty text when the graph is built.
inline std::string emptyGraphWarning(const GraphParameters& params, std::size_t n) {
    if (n == 0) return "No vertices found in the graph. Returning an empty graph.";
    if (n >= static_cast<std::size_t>(params.minimum_number_vertices)) return {};
    if (!params.allow_small_graphs)
        throw std::runtime_error("Graph must have at least " + std::to_string(params.minimum_number_vertices) +
                                 " vertices.");
    return "Graph has less than " + std::to_string(params.minimum_number_vertices) +
           " vertices. Returning an empty graph.";
}

}  // namespace graph_detail

template <typename PointT, typename FeatureT>
ugraph SimpleGraphGenerator<PointT, FeatureT>::generate(const PointCloudConstPtr& source_keypoints,
                                                        const PointCloudConstPtr& target_keypoints,
                                                        const FeatureCloudConstPtr& source_features,
                                                        const FeatureCloudConstPtr& target_features,
                                                        const pcl::CorrespondencesPtr& vertices) const {
    const GraphParameters& params = this->graph_params;
    graph_detail::validateInputs(params, source_keypoints, target_keypoints, source_features, target_features,
                                 vertices);
    LOG(DEBUG) << "Generating graph with parameters: " << graph_detail::parameterText(params);

    computeVertices(source_keypoints, target_keypoints, source_features, target_features, vertices);

    const std::string warning = graph_detail::emptyGraphWarning(params, vertices->size());
    if (!warning.empty()) {
        LOG(WARNING) << warning;
        return ugraph();
    }
    computeEdges(source_keypoints, target_keypoints, vertices);
    return this->graph;
}

template <typename PointT, typename FeatureT>
void SimpleGraphGenerator<PointT, FeatureT>::requireAllPairsMemory(std::size_t source_points, std::size_t target_points,
                                                                   double search_bytes) const {
    graph_detail::requireGraphMemory(source_points * target_points, sizeof(pcl::Correspondence), search_bytes);
}

template <typename PointT, typename FeatureT>
void SimpleGraphGenerator<PointT, FeatureT>::computeVertices(const PointCloudConstPtr& source_keypoints,
                                                             const PointCloudConstPtr& target_keypoints,
                                                             const FeatureCloudConstPtr& source_features,
                                                             const FeatureCloudConstPtr& target_features,
                                                             const pcl::CorrespondencesPtr& vertices) const {
    if (!this->graph_params.use_features) {
        // Every pair is a candidate: a list too large for the graph it would make is refused
        // before it is built.
        requireAllPairsMemory(source_keypoints->size(), target_keypoints->size(), 0);
        graph_detail::pairAll(source_keypoints->size(), target_keypoints->size(), 0.0f, *vertices);
        LOG(DEBUG) << "Generated full graph with " << vertices->size() << " vertices.";
        return;
    }
    std::vector<graph_detail::Skipped> skipped;
    const std::vector<graph_detail::Match> accepted = graph_detail::matchDescriptors<FeatureT>(
        source_features, target_features, this->graph_params, skipped);
    for (const graph_detail::Skipped& k : skipped)
        LOG(WARNING) << "Not enough neighbors found for keypoint " << k.target << ". Expected "
                     << this->graph_params.knn << ", found " << k.found << ". Skipping this keypoint.";
    vertices->reserve(accepted.size());
    for (const graph_detail::Match& m : accepted) vertices->emplace_back(m.source, m.target, m.distance);
    LOG(DEBUG) << "Generated graph with " << vertices->size() << " vertices.";
}

template <typename PointT, typename FeatureT>
void SimpleGraphGenerator<PointT, FeatureT>::computeEdges(const PointCloudConstPtr& source_keypoints,
                                                          const PointCloudConstPtr& target_keypoints,
                                                          const pcl::CorrespondencesPtr& vertices) const {
    const std::size_t n = vertices->size();
    ugraph& g = this->graph;
    graph_detail::requireGraphMemory(n, 0);
    graph_detail::initOrThrow(n, [&g](int size) { return g.init(size); });
    g.n_edges = graph_detail::addConsistentEdges(g, *source_keypoints, *target_keypoints, *vertices,
                                                 this->graph_params.edge_threshold);
    LOG(INFO) << "Edge density: " << graph_detail::edgeDensity(g.n_edges, n);
    LOG(INFO) << "Graph generated with " << g.number_of_vertices() << " vertices and " << g.number_of_edges()
              << " edges.";
}

template <typename PointT, typename FeatureT>
ugraph_w WeightedGraphGenerator<PointT, FeatureT>::generate(const PointCloudConstPtr& source_keypoints,
                                                            const PointCloudConstPtr& target_keypoints,
                                                            const FeatureCloudConstPtr& source_features,
                                                            const FeatureCloudConstPtr& target_features,
                                                            const pcl::CorrespondencesPtr& vertices) const {
    const GraphParameters& params = this->graph_params;
    graph_detail::validateInputs(params, source_keypoints, target_keypoints, source_features, target_features,
                                 vertices);
    LOG(DEBUG) << "Generating weighted graph with parameters: " << graph_detail::parameterText(params)
               << ", Weight Mode=" << graph_detail::weightModeName(params.weight_mode);

    computeVertices(source_keypoints, target_keypoints, source_features, target_features, vertices);

    const std::string warning = graph_detail::emptyGraphWarning(params, vertices->size());
    if (!warning.empty()) {
        LOG(WARNING) << warning;
        return ugraph_w();
    }
    computeEdges(source_keypoints, target_keypoints, vertices);
    return this->graph;
}

template <typename PointT, typename FeatureT>
void WeightedGraphGenerator<PointT, FeatureT>::requireAllPairsMemory(std::size_t source_points,
                                                                     std::size_t target_points,
                                                                     double search_bytes) const {
    graph_detail::requireGraphMemory(source_points * target_points, sizeof(pcl::Correspondence) + sizeof(double),
                                     search_bytes);
}

template <typename PointT, typename FeatureT>
void WeightedGraphGenerator<PointT, FeatureT>::computeVertices(const PointCloudConstPtr& source_keypoints,
                                                               const PointCloudConstPtr& target_keypoints,
                                                               const FeatureCloudConstPtr& source_features,
                                                               const FeatureCloudConstPtr& target_features,
                                                               const pcl::CorrespondencesPtr& vertices) const {
    const GraphParameters& params = this->graph_params;
    if (!params.use_features) {
        // Every pair is a candidate: a list too large for the graph it would make is refused
        // before it is built.
        requireAllPairsMemory(source_keypoints->size(), target_keypoints->size(), 0);
        graph_detail::pairAll(source_keypoints->size(), target_keypoints->size(), 1000.0f, *vertices);
        LOG(DEBUG) << "Generated full weighted graph with " << vertices->size() << " vertices.";
        return;
    }
    std::vector<graph_detail::Skipped> skipped;
    const std::vector<graph_detail::Match> accepted = graph_detail::matchDescriptors<FeatureT>(
        source_features, target_features, params, skipped);
    for (const graph_detail::Skipped& k : skipped)
        LOG(WARNING) << "Not enough neighbors found for keypoint " << k.target << ". Expected " << params.knn
                     << ", found " << k.found << ". Skipping this keypoint.";
    if (params.weight_mode == GraphParameters::WeightMode::FeatureDistance) {
        graph_detail::featureDistanceWeights(accepted, *vertices);
        return;
    }
    vertices->reserve(accepted.size());
    for (const graph_detail::Match& m : accepted)
        vertices->emplace_back(m.source, m.target,
                               graph_detail::cosineWeight(source_features->at(static_cast<std::size_t>(m.source)),
                                                          target_features->at(static_cast<std::size_t>(m.target))));
}

template <typename PointT, typename FeatureT>
void WeightedGraphGenerator<PointT, FeatureT>::computeEdges(const PointCloudConstPtr& source_keypoints,
                                                            const PointCloudConstPtr& target_keypoints,
                                                            const pcl::CorrespondencesPtr& vertices) const {
    const std::size_t n = vertices->size();
    ugraph_w& gw = this->graph;
    graph_detail::requireGraphMemory(n, sizeof(double));
    graph_detail::initOrThrow(n, [&gw](int size) { return gw.init(size, 1.0); });
    std::vector<double>& weights = gw.weights();
    for (std::size_t i = 0; i < n; ++i) weights[i] = static_cast<double>((*vertices)[i].distance);

    gw.g.n_edges = graph_detail::addConsistentEdges(gw.g, *source_keypoints, *target_keypoints, *vertices,
                                                    this->graph_params.edge_threshold);
    LOG(INFO) << "Edge density: " << graph_detail::edgeDensity(gw.g.n_edges, n);
    LOG(INFO) << "Weighted graph generated with " << gw.number_of_vertices() << " vertices and "
              << gw.g.number_of_edges() << " edges [" << graph_detail::weightModeName(this->graph_params.weight_mode)
              << "].";
}

}  // namespace vardok

#endif
