// Bodies of the registration pipeline; instantiated for PointXYZI and FPFHSignature33 in
// core/Registration.cpp.
#ifndef VARDOK_CORE_IMPL_REGISTRATION_HPP
#define VARDOK_CORE_IMPL_REGISTRATION_HPP

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <easylogging++.h>
#include <pcl/common/point_tests.h>
#include <pcl/common/transforms.h>
#include <pcl/features/normal_3d.h>
#include <pcl/kdtree/kdtree_flann.h>
#include <pcl/search/kdtree.h>

#include "core/Registration.h"

namespace vardok {
namespace registration_detail {

inline constexpr const char* kNoResults = "No registration results available. Run compute() first.";

template <typename CloudPtr>
bool hasPoints(const CloudPtr& cloud) {
    return cloud && !cloud->empty();
}

inline void emptyGraph(ugraph& graph) { graph.reset(); }
inline void emptyGraph(ugraph_w& graph) {
    graph.g.reset();
    graph.w.clear();
}

inline int vertexCount(const ugraph& graph) { return graph.number_of_vertices(); }
inline int vertexCount(const ugraph_w& graph) { return graph.g.number_of_vertices(); }
inline std::uint64_t edgeCount(ugraph& graph) { return graph.number_of_edges(); }
inline std::uint64_t edgeCount(ugraph_w& graph) { return graph.g.number_of_edges(); }

/// x, y, z from columns 0..2; every other field at the point type's default.
template <typename PointT>
typename pcl::PointCloud<PointT>::Ptr toPointCloud(const Eigen::MatrixXf& m) {
    typename pcl::PointCloud<PointT>::Ptr cloud(new pcl::PointCloud<PointT>);
    const auto n = static_cast<std::size_t>(m.rows());
    cloud->points.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        PointT& p = cloud->points[i];
        p.x = m(i, 0);
        p.y = m(i, 1);
        p.z = m(i, 2);
    }
    cloud->width = static_cast<std::uint32_t>(n);
    cloud->height = 1;
    return cloud;
}

inline pcl::PointCloud<pcl::Normal>::Ptr toNormals(const Eigen::MatrixXf& m) {
    pcl::PointCloud<pcl::Normal>::Ptr normals(new pcl::PointCloud<pcl::Normal>);
    const auto n = static_cast<std::size_t>(m.rows());
    normals->points.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        pcl::Normal& p = normals->points[i];
        p.normal_x = m(i, 0);
        p.normal_y = m(i, 1);
        p.normal_z = m(i, 2);
    }
    normals->width = static_cast<std::uint32_t>(n);
    normals->height = 1;
    return normals;
}

/// Width and height stay 0: only the point list is filled. Bins beyond the matrix stay 0; the
/// caller has refused matrices wider than the descriptor.
template <typename FeatureT>
typename pcl::PointCloud<FeatureT>::Ptr toFeatures(const Eigen::MatrixXf& m) {
    typename pcl::PointCloud<FeatureT>::Ptr features(new pcl::PointCloud<FeatureT>);
    const auto n = static_cast<std::size_t>(m.rows());
    const auto c = static_cast<int>(m.cols());
    features->points.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        FeatureT& d = features->points[i];
        for (int j = 0; j < FeatureT::descriptorSize(); ++j) d.histogram[j] = 0.0f;
        for (int j = 0; j < c; ++j) d.histogram[j] = m(i, j);
    }
    return features;
}

inline Eigen::MatrixXi indexPairs(const pcl::Correspondences& list) {
    Eigen::MatrixXi out(static_cast<Eigen::Index>(list.size()), 2);
    for (std::size_t i = 0; i < list.size(); ++i) {
        out(i, 0) = list[i].index_query;
        out(i, 1) = list[i].index_match;
    }
    return out;
}

template <typename Field>
Eigen::MatrixXf indexColumn(const pcl::Correspondences& list, Field field) {
    Eigen::MatrixXf out(static_cast<Eigen::Index>(list.size()), 1);
    for (std::size_t i = 0; i < list.size(); ++i) out(i, 0) = static_cast<float>(list[i].*field);
    return out;
}

inline el::base::PerformanceTracker timedScope(const std::string& name) {
    return el::base::PerformanceTracker(name, el::base::TimestampUnit::Millisecond, "performance", true,
                                        el::Level::Info);
}

}  // namespace registration_detail

template <typename PointT, typename FeatureT, typename GraphT>
Registration<PointT, FeatureT, GraphT>::Registration(KeypointDetectorPtr keypoint_detector,
                                                     FeatureExtractorPtr feature_extractor,
                                                     GraphGeneratorPtr graph_generator, CliqueSolverPtr clique_solver)
    : keypoint_detector(std::move(keypoint_detector)),
      feature_extractor(std::move(feature_extractor)),
      graph_generator(std::move(graph_generator)),
      clique_solver(std::move(clique_solver)) {
    if (!this->keypoint_detector) throw std::invalid_argument("Keypoint detector cannot be null.");
    if (!this->feature_extractor) throw std::invalid_argument("Feature extractor cannot be null.");
    if (!this->graph_generator) throw std::invalid_argument("Graph generator cannot be null.");
    if (!this->clique_solver) throw std::invalid_argument("Clique solver cannot be null.");

    source_cloud.reset(new PointCloud);
    target_cloud.reset(new PointCloud);
    source_normals.reset(new NormalCloud);
    target_normals.reset(new NormalCloud);
    source_keypoints.reset(new PointCloud);
    target_keypoints.reset(new PointCloud);
    source_features.reset(new FeatureCloud);
    target_features.reset(new FeatureCloud);
    transformed_source_cloud.reset(new PointCloud);
    transformation_estimation = std::make_shared<TransformationEstimation>();
    vertices = std::make_shared<pcl::Correspondences>();
    inlier_correspondences = std::make_shared<pcl::Correspondences>();

    graph_params = this->graph_generator->graph_params;
    graph = GraphT();

    if (this->clique_solver->clique_params.use_callback) this->clique_solver->callback = CliqueEvaluation{this};
}

template <typename PointT, typename FeatureT, typename GraphT>
Registration<PointT, FeatureT, GraphT>::~Registration() {
    // A solver may outlive this object or serve another one: it must never call back into a
    // destroyed object, and another object's callback stays where it is.
    if (clique_solver && holdsOwnCallback()) clique_solver->callback = nullptr;
}

template <typename PointT, typename FeatureT, typename GraphT>
bool Registration<PointT, FeatureT, GraphT>::holdsOwnCallback() const {
    const CliqueEvaluation* installed = clique_solver->callback.template target<CliqueEvaluation>();
    return installed != nullptr && installed->registration == this;
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setSourceCloud(const Eigen::MatrixXf& cloud) {
    if (cloud.rows() == 0 || cloud.cols() < 3)
        throw std::invalid_argument("Source cloud must have at least 3 columns (x, y, z).");
    source_cloud = registration_detail::toPointCloud<PointT>(cloud);
    LOG(DEBUG) << "Source cloud set with " << source_cloud->size() << " points.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setTargetCloud(const Eigen::MatrixXf& cloud) {
    if (cloud.rows() == 0 || cloud.cols() < 3)
        throw std::invalid_argument("Target cloud must have at least 3 columns (x, y, z).");
    target_cloud = registration_detail::toPointCloud<PointT>(cloud);
    LOG(DEBUG) << "Target cloud set with " << target_cloud->size() << " points.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setSourceCloudResolution(double resolution) {
    if (resolution <= 0) throw std::invalid_argument("Source cloud resolution must be positive.");
    source_cloud_resolution = resolution;
    LOG(DEBUG) << "Source cloud resolution set to " << resolution;
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setTargetCloudResolution(double resolution) {
    if (resolution <= 0) throw std::invalid_argument("Target cloud resolution must be positive.");
    target_cloud_resolution = resolution;
    LOG(DEBUG) << "Target cloud resolution set to " << resolution;
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setSourceNormals(const Eigen::MatrixXf& normals) {
    if (normals.rows() == 0 || normals.cols() < 3)
        throw std::invalid_argument("Source normals must have at least 3 columns (normal_x, normal_y, normal_z).");
    source_normals = registration_detail::toNormals(normals);
    LOG(DEBUG) << "Source normals set with " << source_normals->size() << " normals.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setTargetNormals(const Eigen::MatrixXf& normals) {
    if (normals.rows() == 0 || normals.cols() < 3)
        throw std::invalid_argument("Target normals must have at least 3 columns (normal_x, normal_y, normal_z).");
    target_normals = registration_detail::toNormals(normals);
    LOG(DEBUG) << "Target normals set with " << target_normals->size() << " normals.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setSourceKeypoints(const Eigen::MatrixXf& keypoints) {
    if (keypoints.rows() == 0 || keypoints.cols() < 3)
        throw std::invalid_argument("Source keypoints must have at least 3 columns (x, y, z).");
    source_keypoints = registration_detail::toPointCloud<PointT>(keypoints);
    LOG(DEBUG) << "Source keypoints set with " << source_keypoints->size() << " points.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setTargetKeypoints(const Eigen::MatrixXf& keypoints) {
    if (keypoints.rows() == 0 || keypoints.cols() < 3)
        throw std::invalid_argument("Target keypoints must have at least 3 columns (x, y, z).");
    target_keypoints = registration_detail::toPointCloud<PointT>(keypoints);
    LOG(DEBUG) << "Target keypoints set with " << target_keypoints->size() << " points.";
}

// A wider matrix is refused rather than cut: its extra columns would be dropped without a word.
template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setSourceFeatures(const Eigen::MatrixXf& features) {
    if (features.rows() == 0 || features.cols() < 1)
        throw std::invalid_argument("Source features must have at least 1 column (descriptor).");
    if (features.cols() > FeatureT::descriptorSize()) {
        std::ostringstream text;
        text << "Source features must have at most " << FeatureT::descriptorSize() << " columns (descriptor), got "
             << features.cols() << ".";
        throw std::invalid_argument(text.str());
    }
    source_features = registration_detail::toFeatures<FeatureT>(features);
    LOG(DEBUG) << "Source features set with " << source_features->size() << " features.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setTargetFeatures(const Eigen::MatrixXf& features) {
    if (features.rows() == 0 || features.cols() < 1)
        throw std::invalid_argument("Target features must have at least 1 column (descriptor).");
    if (features.cols() > FeatureT::descriptorSize()) {
        std::ostringstream text;
        text << "Target features must have at most " << FeatureT::descriptorSize() << " columns (descriptor), got "
             << features.cols() << ".";
        throw std::invalid_argument(text.str());
    }
    target_features = registration_detail::toFeatures<FeatureT>(features);
    LOG(DEBUG) << "Target features set with " << target_features->size() << " features.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setGraphParameters(float rejection_threshold, float vertex_ratio,
                                                                float edge_threshold, int knn,
                                                                bool mutual_correspondences, bool order_vertices,
                                                                bool ascending_order, bool use_keypoints,
                                                                bool use_features, bool allow_small_graphs) {
    graph_params.rejection_threshold = rejection_threshold;
    graph_params.vertex_ratio = vertex_ratio;
    graph_params.edge_threshold = edge_threshold;
    graph_params.knn = knn;
    graph_params.mutual_correspondences = mutual_correspondences;
    graph_params.order_vertices = order_vertices;
    graph_params.ascending_order = ascending_order;
    graph_params.use_keypoints = use_keypoints;
    graph_params.use_features = use_features;
    graph_params.allow_small_graphs = allow_small_graphs;

    // Floats compare exactly, so a NaN always counts as a change.
    const GraphParameters& current = graph_generator->graph_params;
    const bool same = current.rejection_threshold == rejection_threshold && current.vertex_ratio == vertex_ratio &&
                      current.edge_threshold == edge_threshold && current.knn == knn &&
                      current.mutual_correspondences == mutual_correspondences &&
                      current.order_vertices == order_vertices && current.ascending_order == ascending_order &&
                      current.use_keypoints == use_keypoints && current.use_features == use_features &&
                      current.allow_small_graphs == allow_small_graphs;
    if (!same) {
        graph_generator->graph_params = graph_params;
        registration_detail::emptyGraph(graph_generator->graph);
    }
    LOG(DEBUG) << "Graph parameters updated";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setLogConf(const std::string& log_conf_path) {
    el::Configurations conf(log_conf_path);
    el::Loggers::reconfigureAllLoggers(conf);
}

template <typename PointT, typename FeatureT, typename GraphT>
RegistrationResult Registration<PointT, FeatureT, GraphT>::getRegistrationResult() const {
    if (results.empty()) throw std::runtime_error(registration_detail::kNoResults);
    return best_result;
}

template <typename PointT, typename FeatureT, typename GraphT>
std::vector<RegistrationResult> Registration<PointT, FeatureT, GraphT>::getRegistrationResults() const {
    if (results.empty()) throw std::runtime_error(registration_detail::kNoResults);
    return results;
}

template <typename PointT, typename FeatureT, typename GraphT>
pcl::CorrespondencesPtr Registration<PointT, FeatureT, GraphT>::getVertex() const {
    return vertices;
}

template <typename PointT, typename FeatureT, typename GraphT>
Eigen::MatrixXi Registration<PointT, FeatureT, GraphT>::getCorrespondences() const {
    return registration_detail::indexPairs(*vertices);
}

template <typename PointT, typename FeatureT, typename GraphT>
Eigen::MatrixXi Registration<PointT, FeatureT, GraphT>::getInlierCorrespondences() const {
    return registration_detail::indexPairs(*inlier_correspondences);
}

template <typename PointT, typename FeatureT, typename GraphT>
Eigen::MatrixXf Registration<PointT, FeatureT, GraphT>::getVertexQueryIndex() const {
    return registration_detail::indexColumn(*vertices, &pcl::Correspondence::index_query);
}

template <typename PointT, typename FeatureT, typename GraphT>
Eigen::MatrixXf Registration<PointT, FeatureT, GraphT>::getVertexMatchIndex() const {
    return registration_detail::indexColumn(*vertices, &pcl::Correspondence::index_match);
}

template <typename PointT, typename FeatureT, typename GraphT>
Eigen::MatrixXf Registration<PointT, FeatureT, GraphT>::getQueryIndex() const {
    return registration_detail::indexColumn(*inlier_correspondences, &pcl::Correspondence::index_query);
}

template <typename PointT, typename FeatureT, typename GraphT>
Eigen::MatrixXf Registration<PointT, FeatureT, GraphT>::getMatchIndex() const {
    return registration_detail::indexColumn(*inlier_correspondences, &pcl::Correspondence::index_match);
}

template <typename PointT, typename FeatureT, typename GraphT>
RegistrationResult Registration<PointT, FeatureT, GraphT>::compute() {
    using registration_detail::hasPoints;
    el::base::PerformanceTracker timer = registration_detail::timedScope("Registration::compute()");

    computeCloudResolution();
    computeNormals();

    if (graph_params.use_keypoints) {
        if (hasPoints(source_keypoints) && hasPoints(target_keypoints)) {
            LOG(DEBUG) << "Using pre-set keypoints.";
        } else {
            LOG(DEBUG) << "Keypoints not set. Computing keypoints.";
            computeKeypoints();
        }
    } else {
        source_keypoints.reset();
        target_keypoints.reset();
        LOG(DEBUG) << "Keypoints not used. Using full clouds instead.";
    }

    computeFeatures();
    computeGraph();

    const int nv = registration_detail::vertexCount(graph);
    if (nv == 0) throw std::runtime_error("Graph has no vertices. Ensure that keypoints and features are set correctly.");
    if (nv < graph_params.minimum_number_vertices && !graph_params.allow_small_graphs) {
        std::ostringstream text;
        text << "Graph size is too small for registration. Minimum size is " << graph_params.minimum_number_vertices
             << ", but got " << nv << ".";
        throw std::runtime_error(text.str());
    }
    const std::uint64_t ne = registration_detail::edgeCount(graph);
    if (ne == 0) throw std::runtime_error("Graph has no edges. Ensure that keypoints and features are set correctly.");
    LOG(INFO) << "Graph created with " << nv << " vertices and " << ne << " edges.";

    // The solver may serve several registration objects, or have been handed another object's
    // evaluation since this one was built: this solve reports to this object or to nobody.
    ICliqueSolver<GraphT>& solver = *clique_solver;
    typename ICliqueSolver<GraphT>::Callback set_aside;
    if (solver.clique_params.use_callback) {
        solver.callback = CliqueEvaluation{this};
    } else if (solver.callback.template target<CliqueEvaluation>() != nullptr) {
        set_aside = std::move(solver.callback);
        solver.callback = nullptr;
    }
    struct Restore {
        ICliqueSolver<GraphT>& solver;
        typename ICliqueSolver<GraphT>::Callback& set_aside;
        ~Restore() {
            if (set_aside) solver.callback = std::move(set_aside);
        }
    } restore{solver, set_aside};

    const ReturnType status = solver.solve(graph);
    if (status != Success) throw std::runtime_error("Clique solver did not find an optimal solution.");
    const std::vector<int> clique = solver.clique;
    if (clique.empty())
        throw std::runtime_error("Clique solution is empty. Ensure that the graph is correctly constructed.");
    LOG(INFO) << "Clique size obtained: " << clique.size();

    pcl::CorrespondencesPtr inliers(new pcl::Correspondences);
    for (int v : best_result.getCliqueVertices()) inliers->push_back(vertices->at(static_cast<std::size_t>(v)));
    inlier_correspondences = inliers;

    return getRegistrationResult();
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::computeCloudResolution() {
    if (source_cloud_resolution <= 0 || target_cloud_resolution <= 0) {
        LOG(DEBUG) << "Cloud resolution not set. Computing resolution.";
        el::base::PerformanceTracker timer = registration_detail::timedScope("Registration::computeCloudResolution()");
        source_cloud_resolution = cloudResolution(source_cloud);
        target_cloud_resolution = cloudResolution(target_cloud);
        LOG(DEBUG) << "Source cloud resolution: " << source_cloud_resolution;
        LOG(DEBUG) << "Target cloud resolution: " << target_cloud_resolution;
    } else {
        LOG(DEBUG) << "Using pre-set cloud resolutions.";
    }
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::computeNormals() {
    using registration_detail::hasPoints;
    if (hasPoints(source_normals) && hasPoints(target_normals)) {
        LOG(DEBUG) << "Using pre-set normals.";
        return;
    }
    LOG(DEBUG) << "Normals not set. Computing normals.";
    el::base::PerformanceTracker timer = registration_detail::timedScope("Registration::computeNormals()");
    if (!hasPoints(source_cloud) || !hasPoints(target_cloud))
        throw std::runtime_error("Source and target clouds must be set before computing normals.");
    source_normals = estimateNormals(source_cloud, source_cloud_resolution);
    target_normals = estimateNormals(target_cloud, target_cloud_resolution);
    if (!hasPoints(source_normals) || !hasPoints(target_normals))
        throw std::runtime_error("Failed to compute normals for source or target clouds.");
    LOG(DEBUG) << "Source normals computed with " << source_normals->size() << " normals.";
    LOG(DEBUG) << "Target normals computed with " << target_normals->size() << " normals.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::computeKeypoints() {
    using registration_detail::hasPoints;
    el::base::PerformanceTracker timer = registration_detail::timedScope("Registration::computeKeypoints()");
    if (!keypoint_detector) throw std::runtime_error("keypoint_detector is not set.");
    if (!hasPoints(source_cloud) || !hasPoints(target_cloud))
        throw std::runtime_error("Source and target clouds must be set before detecting keypoints.");
    source_keypoints = keypoint_detector->detect(source_cloud);
    target_keypoints = keypoint_detector->detect(target_cloud);
    if (!hasPoints(source_keypoints) || !hasPoints(target_keypoints))
        throw std::runtime_error("Failed to detect keypoints for source or target clouds.");
    LOG(DEBUG) << "Source keypoints computed with " << source_keypoints->size() << " points.";
    LOG(DEBUG) << "Target keypoints computed with " << target_keypoints->size() << " points.";
    LOG(DEBUG) << "Using keypoints for graph generation.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::computeFeatures() {
    using registration_detail::hasPoints;
    if (!graph_params.use_features) {
        source_features.reset();
        target_features.reset();
        LOG(DEBUG) << "Features not used. Using full clouds instead.";
        return;
    }
    if (hasPoints(source_features) && hasPoints(target_features)) {
        LOG(DEBUG) << "Using pre-set features.";
        return;
    }
    LOG(DEBUG) << "Features not set. Computing features.";
    el::base::PerformanceTracker timer = registration_detail::timedScope("Registration::computeFeatures()");
    if (!feature_extractor) throw std::runtime_error("feature_extractor is not set.");
    if (!hasPoints(source_cloud) || !hasPoints(target_cloud))
        throw std::runtime_error("Source and target clouds must be set before extracting features.");
    if (!hasPoints(source_normals) || !hasPoints(target_normals))
        throw std::runtime_error("Normals must be computed before extracting features.");
    const PointCloudPtr none;
    source_features = feature_extractor->extractFeatures(
        source_cloud, graph_params.use_keypoints ? source_keypoints : none, source_normals);
    target_features = feature_extractor->extractFeatures(
        target_cloud, graph_params.use_keypoints ? target_keypoints : none, target_normals);
    if (!hasPoints(source_features) || !hasPoints(target_features))
        throw std::runtime_error("Failed to extract features for source or target clouds.");
    LOG(DEBUG) << "Source features computed with " << source_features->size() << " features.";
    LOG(DEBUG) << "Target features computed with " << target_features->size() << " features.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::computeGraph() {
    using registration_detail::hasPoints;
    el::base::PerformanceTracker timer = registration_detail::timedScope("Registration::computeGraph()");
    if (!graph_generator) throw std::runtime_error("Graph generator is not set.");
    if (!hasPoints(source_cloud) || !hasPoints(target_cloud))
        throw std::runtime_error("Source and target clouds must be set before creating the graph.");
    if (graph_params.use_keypoints && (!hasPoints(source_keypoints) || !hasPoints(target_keypoints)))
        throw std::runtime_error("Keypoints must be computed before creating the graph.");
    if (graph_params.use_features && (!hasPoints(source_features) || !hasPoints(target_features)))
        throw std::runtime_error("Features must be computed before creating the graph.");
    graph = graph_generator->generate(evaluationSource(), evaluationTarget(), source_features, target_features,
                                      vertices);
}

template <typename PointT, typename FeatureT, typename GraphT>
double Registration<PointT, FeatureT, GraphT>::cloudResolution(const PointCloudPtr& cloud) const {
    return cloud ? ::vardok::cloudResolution<PointT>(*cloud) : 0.0;
}

template <typename PointT, typename FeatureT, typename GraphT>
typename Registration<PointT, FeatureT, GraphT>::NormalCloudPtr Registration<PointT, FeatureT, GraphT>::estimateNormals(
    const PointCloudPtr& cloud, double radius) const {
    NormalCloudPtr normals(new NormalCloud);
    if (!cloud) return normals;
    pcl::NormalEstimation<PointT, pcl::Normal> estimation;
    estimation.setInputCloud(cloud);
    estimation.setSearchMethod(typename pcl::search::KdTree<PointT>::Ptr(new pcl::search::KdTree<PointT>(true)));
    estimation.setRadiusSearch(radius > 0 ? radius : 2 * cloudResolution(cloud));
    // A radius of 0 is refused by PCL, with its own message and an empty output.
    estimation.compute(*normals);
    return normals;
}

template <typename PointT, typename FeatureT, typename GraphT>
const typename Registration<PointT, FeatureT, GraphT>::PointCloudPtr&
Registration<PointT, FeatureT, GraphT>::evaluationSource() const {
    return graph_params.use_keypoints ? source_keypoints : source_cloud;
}

template <typename PointT, typename FeatureT, typename GraphT>
const typename Registration<PointT, FeatureT, GraphT>::PointCloudPtr&
Registration<PointT, FeatureT, GraphT>::evaluationTarget() const {
    return graph_params.use_keypoints ? target_keypoints : target_cloud;
}

template <typename PointT, typename FeatureT, typename GraphT>
bool Registration<PointT, FeatureT, GraphT>::evalClique(const std::vector<int>& clique) {
    // Dropped keypoints leave nothing to evaluate against; every index is then out of range.
    const PointCloud none;
    const PointCloud& source = evaluationSource() ? *evaluationSource() : none;
    const PointCloud& target = evaluationTarget() ? *evaluationTarget() : none;

    // The estimator reads its points unchecked, so the clique's candidates are checked here,
    // before anything changes.
    pcl::Correspondences corres;
    corres.reserve(clique.size());
    for (int c : clique) {
        const pcl::Correspondence& candidate = vertices->at(static_cast<std::size_t>(c));
        source.at(static_cast<std::size_t>(candidate.index_query));
        target.at(static_cast<std::size_t>(candidate.index_match));
        corres.push_back(candidate);
    }

    Eigen::Matrix4f transformation = Eigen::Matrix4f::Identity();
    if (!corres.empty()) transformation_estimation->estimateRigidTransformation(source, target, corres, transformation);

    pcl::transformPointCloud(source, *transformed_source_cloud, transformation);

    RegistrationResult result = getRegistrationResultAndCorrespondences();
    result.setTransformation(transformation);
    result.setCliqueVertex(clique);
    results.push_back(result);

    if (result.getFitness() <= best_result.getFitness()) return false;
    best_result = result;
    LOG(INFO) << "corres->size(): " << corres.size();
    LOG(INFO) << "Inliers: " << best_result.getFitness();
    LOG(INFO) << "Correspondences: " << best_result.getNumberCorrespondences();
    LOG(INFO) << "Inlier RMSE: " << static_cast<double>(best_result.getInlierRmse());
    return true;
}

template <typename PointT, typename FeatureT, typename GraphT>
RegistrationResult Registration<PointT, FeatureT, GraphT>::getRegistrationResultAndCorrespondences() {
    el::base::PerformanceTracker timer = registration_detail::timedScope(__PRETTY_FUNCTION__);

    const PointCloud none;
    const PointCloud& target = evaluationTarget() ? *evaluationTarget() : none;
    const PointCloud& moved = *transformed_source_cloud;
    const double threshold = static_cast<double>(graph_params.edge_threshold);

    int inliers = 0;
    for (const pcl::Correspondence& candidate : *vertices) {
        const PointT& s = moved.at(static_cast<std::size_t>(candidate.index_query));
        const PointT& t = target.at(static_cast<std::size_t>(candidate.index_match));
        const float dx = s.x - t.x;
        const float dy = s.y - t.y;
        const float dz = s.z - t.z;
        const double distance = std::sqrt(static_cast<double>(dx) * dx + static_cast<double>(dy) * dy +
                                          static_cast<double>(dz) * dz);
        if (threshold > distance) ++inliers;
    }
    timer.checkpoint("INLIERS", __FILE__, __LINE__, __PRETTY_FUNCTION__);

    pcl::Correspondences matches;
    float sum = 0.0f;
    // A cloud without finite points (empty, or moved by a degenerate estimate) cannot hold a
    // search tree, and has no neighbours anyway.
    const bool searchable =
        std::any_of(moved.begin(), moved.end(), [](const PointT& p) { return pcl::isFinite(p); });
    if (searchable) {
        pcl::KdTreeFLANN<PointT> tree(true);
        tree.setInputCloud(transformed_source_cloud);
        pcl::Indices found;
        std::vector<float> squared;
        int previous = -1;
        for (std::size_t n = 0; n < vertices->size(); ++n) {
            const int m = (*vertices)[n].index_match;
            // A run of candidates with the same target point is searched once, for its first entry.
            if (m != previous) {
                const PointT& query = target.at(static_cast<std::size_t>(m));
                if (pcl::isFinite(query) && tree.radiusSearch(query, threshold, found, squared, 1) > 0) {
                    matches.emplace_back(found[0], static_cast<int>(n), squared[0]);
                    sum += squared[0];
                }
            }
            previous = m;
        }
    }
    timer.checkpoint("CORRESPONDENCES", __FILE__, __LINE__, __PRETTY_FUNCTION__);

    RegistrationResult result;
    if (!matches.empty()) {
        const std::size_t k = matches.size();
        result.setFitness(inliers);
        result.setNumberCorrespondences(static_cast<std::int32_t>(k));
        result.setInlierRmse(static_cast<float>(std::sqrt(static_cast<double>(sum) / static_cast<double>(k))));
    }
    for (const pcl::Correspondence& match : matches) result.addCliqueMatchSet(match);
    return result;
}

}  // namespace vardok

#endif
