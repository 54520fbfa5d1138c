// Bodies of the registration pipeline; instantiated for PointXYZI and FPFHSignature33 in
// core/Registration.cpp.
#ifndef VARDOK_CORE_IMPL_REGISTRATION_HPP
#define VARDOK_CORE_IMPL_REGISTRATION_HPP

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include <easylogging++.h>
#include <pcl/common/point_tests.h>
#include <pcl/common/transforms.h>
#include <pcl/features/normal_3d.h>
#include <pcl/kdtree/kdtree_flann.h>
#include <pcl/search/kdtree.h>

#include "core/Registration.h"
#include "core/impl/Distance.hpp"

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

/// The library reads a configuration path only up to its first NUL, and meets a missing file with
/// a line on standard error and its defaults. The configuration is read whole: a FIFO, a terminal
/// or a device such as /dev/zero would block the caller or never end.
inline void requireConfigurationFile(const std::string& path) {
    if (const std::size_t nul = path.find('\0'); nul != std::string::npos) {
        const std::string where = "got one at position " + std::to_string(nul) + ".";
        throw std::invalid_argument("setLogConf: log_conf_path must be a path without NUL characters, " + where);
    }
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    if (std::filesystem::is_regular_file(status)) return;
    if (status.type() == std::filesystem::file_type::not_found)
        throw std::invalid_argument("setLogConf: '" + path +
                                    "' does not exist; give the path of an easylogging++ configuration file.");
    throw std::invalid_argument("setLogConf: '" + path +
                                "' is not a regular file; give the path of an easylogging++ configuration file.");
}

inline constexpr el::Level kConfigurableLevels[] = {el::Level::Global,  el::Level::Trace, el::Level::Debug,
                                                    el::Level::Fatal,   el::Level::Error, el::Level::Warning,
                                                    el::Level::Verbose, el::Level::Info};

/// The logger writes each expanded date into a buffer of 30 bytes with its terminating NUL, and
/// reads past it when the date is longer.
inline constexpr std::size_t kMaxDateLength = 29;
inline constexpr char kDatetime[] = "%datetime";
/// The format the logger takes for a %datetime without braces.
inline constexpr char kDefaultDateFormat[] = "%Y-%M-%d %H:%m:%s,%g";

/// Longest text a date format can expand to, in bytes. Names are the logger's English ones, the
/// longest "Wednesday" and "September"; %g has at most 6 digits, the largest subsecond precision
/// the logger takes. What the logger writes for an undocumented specifier, or for the escape %%
/// and the character after it, is not documented: each counts as its two characters plus the
/// longest name, so that none can slip under the limit.
inline std::size_t longestDate(const std::string& format) {
    std::size_t length = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%' || i + 1 == format.size()) {
            ++length;
            continue;
        }
        switch (format[++i]) {
            case 'a':  // Mon
            case 'b':  // Jan
                length += 3;
                break;
            case 'A':  // Wednesday
            case 'B':  // September
                length += 9;
                break;
            case 'Y': length += 4; break;
            case 'd':
            case 'M':
            case 'y':
            case 'h':
            case 'H':
            case 'm':
            case 's':
            case 'F':  // AM, PM
                length += 2;
                break;
            case 'g': length += 6; break;
            default: length += 2 + 9; break;
        }
    }
    return length;
}

/// Refuses a FORMAT or FILENAME, of any level, one of whose %datetime dates could outgrow the
/// logger's date buffer.
inline void requireShortDates(el::Configurations& conf, const std::string& conf_path) {
    const std::pair<el::ConfigurationType, const char*> types[] = {{el::ConfigurationType::Format, "FORMAT"},
                                                                   {el::ConfigurationType::Filename, "FILENAME"}};
    for (el::Level level : kConfigurableLevels) {
        for (const auto& [type, name] : types) {
            const el::Configuration* entry = conf.get(level, type);
            if (entry == nullptr) continue;
            const std::string& value = entry->value();
            for (std::size_t at = value.find(kDatetime); at != std::string::npos; at = value.find(kDatetime, at + 1)) {
                const std::size_t open = at + sizeof(kDatetime) - 1;
                std::string format = kDefaultDateFormat;
                if (open < value.size() && value[open] == '{') {
                    // An unclosed brace is taken to run to the end.
                    const std::size_t close = value.find('}', open);
                    format = value.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1);
                }
                const std::size_t length = longestDate(format);
                if (length <= kMaxDateLength) continue;
                throw std::invalid_argument("setLogConf: the date format '" + format + "' in the " + name + " of '" +
                                            conf_path + "' can expand to " + std::to_string(length) +
                                            " characters; the logger holds dates of at most " +
                                            std::to_string(kMaxDateLength) + ".");
            }
        }
    }
}

/// Refuses a configuration that names a FIFO as any level's log file: the logger opens the file
/// even when it does not write to it, and opening a FIFO for writing waits for a reader, forever.
/// Devices such as /dev/null take writes at once and stay allowed.
inline void requireWritableLogFiles(el::Configurations& conf, const std::string& conf_path) {
    for (el::Level level : kConfigurableLevels) {
        const el::Configuration* file = conf.get(level, el::ConfigurationType::Filename);
        if (file == nullptr || file->value().empty()) continue;
        std::error_code error;
        if (!std::filesystem::is_fifo(std::filesystem::status(file->value(), error))) continue;
        throw std::invalid_argument("setLogConf: the log file '" + file->value() + "' named in '" + conf_path +
                                    "' is a FIFO, which would block until a reader opens it; name a regular file.");
    }
}

/// Coordinates and descriptor values beyond this magnitude are refused: the search trees sum
/// squares of them in single precision (FLANN's split variances over up to 100 points, squared
/// distances over 33 bins), which overflows to infinity, and FLANN then aborts the process. No
/// real scan or descriptor comes near it.
inline constexpr double kMaxMagnitude = 1e15;

/// Throws std::invalid_argument naming the first entry of the first `columns` columns, column by
/// column, that is not finite (when finite_only) or whose magnitude exceeds kMaxMagnitude.
inline void requireTreeSafe(const Eigen::MatrixXf& m, Eigen::Index columns, bool finite_only, const char* what,
                            const char* values) {
    const auto bad = [finite_only](float x) {
        return std::isfinite(x) ? std::fabs(static_cast<double>(x)) > kMaxMagnitude : finite_only;
    };
    for (Eigen::Index col = 0; col < columns; ++col) {
        for (Eigen::Index row = 0; row < m.rows(); ++row) {
            const float x = m(row, col);
            if (!bad(x)) continue;
            std::ostringstream text;
            if (std::isfinite(x))
                text << what << " must have " << values << " of magnitude at most " << kMaxMagnitude << ": row " << row
                     << ", column " << col << " is " << x << ".";
            else
                text << what << " must have finite " << values << ": row " << row << ", column " << col << " is " << x
                     << ".";
            throw std::invalid_argument(text.str());
        }
    }
}

/// Clouds and keypoints: x, y, z in columns 0..2, finite and within kMaxMagnitude.
template <typename PointT>
typename pcl::PointCloud<PointT>::Ptr checkedPoints(const Eigen::MatrixXf& m, const std::string& what) {
    if (m.rows() == 0 || m.cols() < 3) throw std::invalid_argument(what + " must have at least 3 columns (x, y, z).");
    requireTreeSafe(m, 3, true, what.c_str(), "x, y, z");
    return toPointCloud<PointT>(m);
}

/// Resolutions are distances between float points: NaN is no positive number, and one beyond the
/// float range would make every point a neighbour of every other.
inline double checkedResolution(double resolution, const std::string& side) {
    if (!(resolution > 0)) throw std::invalid_argument(side + " cloud resolution must be positive.");
    if (resolution > static_cast<double>(FLT_MAX)) {
        std::ostringstream text;
        text << side << " cloud resolution must be at most " << FLT_MAX << " (single precision), got " << resolution
             << ".";
        throw std::invalid_argument(text.str());
    }
    return resolution;
}

inline pcl::PointCloud<pcl::Normal>::Ptr checkedNormals(const Eigen::MatrixXf& m, const std::string& side) {
    if (m.rows() == 0 || m.cols() < 3)
        throw std::invalid_argument(side + " normals must have at least 3 columns (normal_x, normal_y, normal_z).");
    return toNormals(m);
}

/// A wider matrix is refused rather than cut: its extra columns would be dropped without a word.
/// NaN and infinite bins are kept: the matching treats such a descriptor as having no neighbour.
template <typename FeatureT>
typename pcl::PointCloud<FeatureT>::Ptr checkedFeatures(const Eigen::MatrixXf& m, const std::string& side) {
    if (m.rows() == 0 || m.cols() < 1)
        throw std::invalid_argument(side + " features must have at least 1 column (descriptor).");
    if (m.cols() > FeatureT::descriptorSize()) {
        std::ostringstream text;
        text << side << " features must have at most " << FeatureT::descriptorSize() << " columns (descriptor), got "
             << m.cols() << ".";
        throw std::invalid_argument(text.str());
    }
    requireTreeSafe(m, m.cols(), false, (side + " features").c_str(), "values");
    return toFeatures<FeatureT>(m);
}

/// Descriptors of different widths would be matched as if the narrower were padded with zeros.
/// 0 stands for descriptors the pipeline computed, which have every bin.
inline void requireSameWidths(int source_columns, int target_columns) {
    if (source_columns == target_columns) return;
    std::ostringstream text;
    text << "Source and target features must have the same number of columns (descriptor): source has "
         << source_columns << ", target has " << target_columns << ".";
    throw std::invalid_argument(text.str());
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
    source_cloud = registration_detail::checkedPoints<PointT>(cloud, "Source cloud");
    LOG(DEBUG) << "Source cloud set with " << source_cloud->size() << " points.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setTargetCloud(const Eigen::MatrixXf& cloud) {
    target_cloud = registration_detail::checkedPoints<PointT>(cloud, "Target cloud");
    LOG(DEBUG) << "Target cloud set with " << target_cloud->size() << " points.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setSourceCloudResolution(double resolution) {
    source_cloud_resolution = registration_detail::checkedResolution(resolution, "Source");
    LOG(DEBUG) << "Source cloud resolution set to " << resolution;
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setTargetCloudResolution(double resolution) {
    target_cloud_resolution = registration_detail::checkedResolution(resolution, "Target");
    LOG(DEBUG) << "Target cloud resolution set to " << resolution;
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setSourceNormals(const Eigen::MatrixXf& normals) {
    source_normals = registration_detail::checkedNormals(normals, "Source");
    LOG(DEBUG) << "Source normals set with " << source_normals->size() << " normals.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setTargetNormals(const Eigen::MatrixXf& normals) {
    target_normals = registration_detail::checkedNormals(normals, "Target");
    LOG(DEBUG) << "Target normals set with " << target_normals->size() << " normals.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setSourceKeypoints(const Eigen::MatrixXf& keypoints) {
    source_keypoints = registration_detail::checkedPoints<PointT>(keypoints, "Source keypoints");
    LOG(DEBUG) << "Source keypoints set with " << source_keypoints->size() << " points.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setTargetKeypoints(const Eigen::MatrixXf& keypoints) {
    target_keypoints = registration_detail::checkedPoints<PointT>(keypoints, "Target keypoints");
    LOG(DEBUG) << "Target keypoints set with " << target_keypoints->size() << " points.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setSourceFeatures(const Eigen::MatrixXf& features) {
    source_features = registration_detail::checkedFeatures<FeatureT>(features, "Source");
    source_feature_columns = static_cast<int>(features.cols());
    LOG(DEBUG) << "Source features set with " << source_features->size() << " features.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setTargetFeatures(const Eigen::MatrixXf& features) {
    target_features = registration_detail::checkedFeatures<FeatureT>(features, "Target");
    target_feature_columns = static_cast<int>(features.cols());
    LOG(DEBUG) << "Target features set with " << target_features->size() << " features.";
}

template <typename PointT, typename FeatureT, typename GraphT>
void Registration<PointT, FeatureT, GraphT>::setGraphParameters(float rejection_threshold, float vertex_ratio,
                                                                float edge_threshold, int knn,
                                                                bool mutual_correspondences, bool order_vertices,
                                                                bool ascending_order, bool use_keypoints,
                                                                bool use_features, bool allow_small_graphs) {
    requireGraphParameters(rejection_threshold, vertex_ratio, edge_threshold);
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

    // Floats compare exactly; NaN was refused above.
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
    registration_detail::requireConfigurationFile(log_conf_path);
    el::Configurations conf(log_conf_path);
    registration_detail::requireWritableLogFiles(conf, log_conf_path);
    registration_detail::requireShortDates(conf, log_conf_path);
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
    // What can be refused from the inputs alone is refused before any stage spends time on them.
    if (graph_params.use_features) {
        if (hasPoints(source_features) && hasPoints(target_features))
            registration_detail::requireSameWidths(source_feature_columns, target_feature_columns);
    } else if (hasPoints(evaluationSource()) && hasPoints(evaluationTarget())) {
        // Every pair is a candidate: the count, and with it what the graph and the search of it
        // reserve, is known before normals, keypoints or the list.
        const std::size_t source_points = evaluationSource()->size(), target_points = evaluationTarget()->size();
        graph_generator->requireAllPairsMemory(source_points, target_points,
                                               clique_solver->searchBytesBeforeGraph(source_points * target_points));
    }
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

    const int nv = adjacency(graph).number_of_vertices();
    if (nv == 0)
        throw std::runtime_error("Graph has no vertices. Ensure that keypoints and features are set correctly.");
    if (nv < graph_params.minimum_number_vertices && !graph_params.allow_small_graphs) {
        std::ostringstream text;
        text << "Graph size is too small for registration. Minimum size is " << graph_params.minimum_number_vertices
             << ", but got " << nv << ".";
        throw std::runtime_error(text.str());
    }
    const std::uint64_t ne = adjacency(graph).number_of_edges();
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
        registration_detail::requireSameWidths(source_feature_columns, target_feature_columns);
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
    source_feature_columns = target_feature_columns = 0;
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
    // An object computes once: the generator refuses a filled candidate list, and a list emptied
    // by the caller since must not let a second run mix its results and inliers with the first's.
    if (!results.empty() && vertices->empty())
        throw std::runtime_error("Registration results are already computed; a registration object computes once.");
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
    moved_from = evaluationSource();
    moved_by = transformation;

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

    // Inliers: every candidate, not only the clique's, whose moved source point lands within the
    // threshold of its target point.
    int inliers = 0;
    for (const pcl::Correspondence& candidate : *vertices) {
        const PointT& s = moved.at(static_cast<std::size_t>(candidate.index_query));
        const PointT& t = target.at(static_cast<std::size_t>(candidate.index_match));
        const double distance = std::sqrt(distance_detail::squaredDistance<double>(s, t));
        if (threshold > distance) ++inliers;
    }
    timer.checkpoint("INLIERS", __FILE__, __LINE__, __PRETTY_FUNCTION__);

    pcl::Correspondences matches;
    float sum = 0.0f;
    // A cloud without finite points (empty, or moved by a degenerate estimate) cannot hold a
    // search tree, and has no neighbours anyway.
    const bool searchable = std::any_of(moved.begin(), moved.end(), [](const PointT& p) { return pcl::isFinite(p); });
    if (searchable) {
        // The nearest moved point within the threshold of a target point, under the search tree's
        // own rules: squared float distances summed x, y, z, strictly below the squared radius.
        const float limit = static_cast<float>(threshold * threshold);
        // Index: the unmoved evaluation points when the moved cloud is still theirs under moved_by
        // (kept across evaluations of the same cloud); otherwise a tree over the moved points.
        const bool unmoved = moved_from != nullptr && moved_from == evaluationSource() &&
                             moved_from->size() == moved.size();
        pcl::KdTreeFLANN<PointT> moved_tree(true);
        Eigen::Matrix4d inverse = Eigen::Matrix4d::Identity();
        double reach = 0;
        if (unmoved) {
            if (unmoved_index.cloud != moved_from) {
                unmoved_index.tree = std::make_shared<pcl::KdTreeFLANN<PointT>>(false);
                unmoved_index.tree->setInputCloud(moved_from);
                unmoved_index.cloud = moved_from;
            }
            inverse = moved_by.cast<double>().inverse();
            reach = moved_by.block<3, 1>(0, 3).cast<double>().norm();
        } else {
            moved_tree.setInputCloud(transformed_source_cloud);
        }
        pcl::Indices found;
        std::vector<float> squared;
        const auto nearest = [&](const PointT& query, int& index, float& d2) {
            if (!unmoved) {
                if (moved_tree.radiusSearch(query, threshold, found, squared, 1) == 0) return false;
                index = found[0];
                d2 = squared[0];
                return true;
            }
            // The unmoved distances differ from the moved ones only by the float rounding of the
            // two motions, at most `slack`. The nearest unmoved point decides alone when no other
            // comes within twice that; otherwise every point that might win is measured moved,
            // exactly as an index over the moved points would measure it.
            const Eigen::Vector4d q = inverse * Eigen::Vector4d(query.x, query.y, query.z, 1.0);
            PointT back;
            back.x = static_cast<float>(q.x());
            back.y = static_cast<float>(q.y());
            back.z = static_cast<float>(q.z());
            if (!pcl::isFinite(back)) return false;
            const Eigen::Vector3d t(query.x, query.y, query.z);
            const double slack = 1e-5 * (q.head<3>().norm() + t.norm() + reach + threshold) + 1e-30;
            // The two nearest unmoved points, nearest first; no match when even the nearest lies
            // beyond the threshold and its slack.
            if (unmoved_index.tree->nearestKSearch(back, 2, found, squared) == 0) return false;
            if (found.size() == 2 && squared[1] < squared[0]) {
                std::swap(found[0], found[1]);
                std::swap(squared[0], squared[1]);
            }
            const double first = std::sqrt(static_cast<double>(squared[0]));
            if (first > threshold + slack) return false;
            const auto moved_d2 = [&](int i) {
                return distance_detail::squaredDistance<float>(query, moved[static_cast<std::size_t>(i)]);
            };
            // A clear nearest point decides alone.
            if (found.size() < 2 || std::sqrt(static_cast<double>(squared[1])) - first > 2 * slack) {
                d2 = moved_d2(found[0]);
                index = found[0];
                return d2 < limit;
            }
            // A near tie: measure, moved, every point that might be the nearest.
            unmoved_index.tree->radiusSearch(back, std::min(threshold, first + slack) + slack, found, squared);
            index = -1;
            for (const int i : found) {
                const float d = moved_d2(i);
                if (d < limit && (index < 0 || d < d2)) {
                    index = i;
                    d2 = d;
                }
            }
            return index >= 0;
        };
        // Match set: the nearest moved point of each searched target point, with its squared
        // distance.
        int previous = -1;
        for (std::size_t n = 0; n < vertices->size(); ++n) {
            const int m = (*vertices)[n].index_match;
            // A run of candidates with the same target point is searched once, for its first entry.
            if (m != previous) {
                const PointT& query = target.at(static_cast<std::size_t>(m));
                int index = -1;
                float d2 = 0;
                if (pcl::isFinite(query) && nearest(query, index, d2)) {
                    matches.emplace_back(index, static_cast<int>(n), d2);
                    sum += d2;
                }
            }
            previous = m;
        }
    }
    timer.checkpoint("CORRESPONDENCES", __FILE__, __LINE__, __PRETTY_FUNCTION__);

    // Score: without a match the result keeps its zeros, whatever the inlier count.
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
