// The registration pipeline object: resolutions, normals, keypoints, features, correspondence
// graph, clique solving and clique evaluation for one source and one target cloud. Bodies in
// core/impl/Registration.hpp, instantiated in core/Registration.cpp.
#ifndef VARDOK_CORE_REGISTRATION_H
#define VARDOK_CORE_REGISTRATION_H

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <pcl/correspondence.h>
#include <pcl/kdtree/kdtree_flann.h>
#include <pcl/point_cloud.h>
#include <pcl/point_types.h>
#include <pcl/registration/transformation_estimation_dual_quaternion.h>

#include "core/Features.h"
#include "core/Graph.h"
#include "core/Solver.h"
#include "core/Types.h"

namespace vardok {

template <typename PointT, typename FeatureT, typename GraphT>
class Registration {
public:
    using PointCloud = pcl::PointCloud<PointT>;
    using PointCloudPtr = typename PointCloud::Ptr;
    using NormalCloud = pcl::PointCloud<pcl::Normal>;
    using NormalCloudPtr = NormalCloud::Ptr;
    using FeatureCloud = pcl::PointCloud<FeatureT>;
    using FeatureCloudPtr = typename FeatureCloud::Ptr;
    using TransformationEstimation = pcl::registration::TransformationEstimationDualQuaternion<PointT, PointT, float>;
    using KeypointDetectorPtr = std::shared_ptr<IKeypointDetector<PointT>>;
    using FeatureExtractorPtr = std::shared_ptr<IFeatureExtractor<PointT, FeatureT>>;
    using GraphGeneratorPtr = std::shared_ptr<IGraphGenerator<GraphT, PointT, FeatureT>>;
    using CliqueSolverPtr = std::shared_ptr<ICliqueSolver<GraphT>>;

    /// Throws std::invalid_argument for the first null component, in argument order. When the
    /// solver's clique_params.use_callback is set, installs this object's clique evaluation in it.
    Registration(KeypointDetectorPtr keypoint_detector, FeatureExtractorPtr feature_extractor,
                 GraphGeneratorPtr graph_generator, CliqueSolverPtr clique_solver);
    /// Withdraws this object's clique evaluation from the solver when the solver still holds it.
    ~Registration();

    // The solver's callback refers to this object by address.
    Registration(const Registration&) = delete;
    Registration& operator=(const Registration&) = delete;

    // Rows are points (normals, descriptors); a refused matrix leaves the member as it was.
    void setSourceCloud(const Eigen::MatrixXf& cloud);
    void setTargetCloud(const Eigen::MatrixXf& cloud);
    void setSourceCloudResolution(double resolution);
    void setTargetCloudResolution(double resolution);
    void setSourceNormals(const Eigen::MatrixXf& normals);
    void setTargetNormals(const Eigen::MatrixXf& normals);
    void setSourceKeypoints(const Eigen::MatrixXf& keypoints);
    void setTargetKeypoints(const Eigen::MatrixXf& keypoints);
    /// At most as many columns as the descriptor has bins; missing bins are 0. Source and target
    /// descriptors of different widths are refused by compute(), which would match them as if the
    /// narrower were padded with zeros.
    void setSourceFeatures(const Eigen::MatrixXf& features);
    void setTargetFeatures(const Eigen::MatrixXf& features);

    /// Arguments in this order, not the fields' order. minimum_number_vertices and weight_mode keep
    /// their values. When any of the ten differs from the generator's, the generator takes this
    /// object's whole record and its graph is emptied. A NaN threshold or ratio, or an infinite
    /// edge_threshold or vertex_ratio, throws std::invalid_argument and changes nothing.
    void setGraphParameters(float rejection_threshold, float vertex_ratio, float edge_threshold, int knn,
                            bool mutual_correspondences, bool order_vertices, bool ascending_order, bool use_keypoints,
                            bool use_features, bool allow_small_graphs);
    /// Reconfigures every registered easylogging++ logger from the file, library defaults for the
    /// rest; acts on the process, not on this object. A path with a NUL, one that names no regular
    /// file, a log file that is a FIFO, or a %datetime that could expand past 29 characters throws
    /// std::invalid_argument and changes nothing.
    void setLogConf(const std::string& log_conf_path);

    /// Throws std::runtime_error while no clique has been evaluated.
    RegistrationResult getRegistrationResult() const;
    std::vector<RegistrationResult> getRegistrationResults() const;
    /// The live candidate list (no copy); the run fills it.
    pcl::CorrespondencesPtr getVertex() const;
    /// One row per candidate: source index, target index.
    Eigen::MatrixXi getCorrespondences() const;
    Eigen::MatrixXi getInlierCorrespondences() const;
    Eigen::MatrixXf getVertexQueryIndex() const;
    Eigen::MatrixXf getVertexMatchIndex() const;
    Eigen::MatrixXf getQueryIndex() const;
    Eigen::MatrixXf getMatchIndex() const;

    /// Fills in the missing stages, builds and solves the correspondence graph and returns the
    /// best evaluated result. Computes once: a second call is refused by the graph generator.
    /// Refuses before any stage: source and target descriptors of different widths
    /// (std::invalid_argument), and without features an all-pairs graph the generator would
    /// refuse for memory (std::runtime_error).
    RegistrationResult compute();

    // Stages of compute(); each works on the members.
    void computeCloudResolution();
    void computeNormals();
    void computeKeypoints();
    void computeFeatures();
    void computeGraph();

    /// vardok::cloudResolution of the cloud; 0 for a null cloud.
    double cloudResolution(const PointCloudPtr& cloud) const;
    /// Radius search with the given radius, or twice the cloud's resolution when it is not
    /// positive; an empty cloud when the estimation refuses to run.
    NormalCloudPtr estimateNormals(const PointCloudPtr& cloud, double radius) const;

    /// Scores the clique (positions in the candidate list), appends the result and keeps the best;
    /// true when it became the best. A position or candidate index out of range throws
    /// std::out_of_range before anything changes.
    bool evalClique(const std::vector<int>& clique);
    /// Fitness, correspondences and RMSE of transformed_source_cloud against the target set.
    RegistrationResult getRegistrationResultAndCorrespondences();

protected:
    /// The solver's callback: calls evalClique of the object it points to, which it does not own.
    struct CliqueEvaluation {
        Registration* registration;
        bool operator()(const std::vector<int>& clique) const { return registration->evalClique(clique); }
    };

    /// Whether the solver's callback is this object's clique evaluation.
    bool holdsOwnCallback() const;
    /// Source and target points that the candidates index: the keypoints when keypoints are used.
    const PointCloudPtr& evaluationSource() const;
    const PointCloudPtr& evaluationTarget() const;

    GraphParameters graph_params;
    GraphT graph;
    PointCloudPtr source_cloud;
    PointCloudPtr target_cloud;
    double source_cloud_resolution = 0.0;  ///< 0 or less: not set
    double target_cloud_resolution = 0.0;
    NormalCloudPtr source_normals;
    NormalCloudPtr target_normals;
    PointCloudPtr source_keypoints;  ///< null after a run without keypoints
    PointCloudPtr target_keypoints;
    FeatureCloudPtr source_features;  ///< null after a run without features
    FeatureCloudPtr target_features;
    int source_feature_columns = 0;  ///< columns the caller gave for source_features; 0 when computed
    int target_feature_columns = 0;
    /// Evaluation source points under the transformation of the clique evaluated last.
    PointCloudPtr transformed_source_cloud;
    std::shared_ptr<TransformationEstimation> transformation_estimation;
    pcl::CorrespondencesPtr vertices;                ///< candidate i is vertex i of graph
    pcl::CorrespondencesPtr inlier_correspondences;  ///< candidates of the best evaluated clique
    KeypointDetectorPtr keypoint_detector;
    FeatureExtractorPtr feature_extractor;
    GraphGeneratorPtr graph_generator;
    CliqueSolverPtr clique_solver;
    RegistrationResult best_result;           ///< highest fitness so far; ties keep the first
    std::vector<RegistrationResult> results;  ///< every evaluation, in order

    /// Distances are invariant under a rigid motion, so the moved cloud of an evaluation is
    /// searched through one index over the unmoved points, built once per cloud, instead of an
    /// index rebuilt for every clique.
    struct UnmovedIndex {
        PointCloudPtr cloud;  ///< the points indexed
        std::shared_ptr<pcl::KdTreeFLANN<PointT>> tree;
    };
    UnmovedIndex unmoved_index;
    /// transformed_source_cloud is moved_from under moved_by, while moved_from is set.
    PointCloudPtr moved_from;
    Eigen::Matrix4f moved_by = Eigen::Matrix4f::Identity();
};

extern template class Registration<pcl::PointXYZI, pcl::FPFHSignature33, ugraph>;
extern template class Registration<pcl::PointXYZI, pcl::FPFHSignature33, ugraph_w>;

}  // namespace vardok

#endif
