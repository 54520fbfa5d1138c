// Records that carry the pipeline's settings and the outcome of one clique evaluation.
#ifndef VARDOK_CORE_TYPES_H
#define VARDOK_CORE_TYPES_H

#include <cstdint>
#include <string>
#include <vector>

#include <Eigen/Core>
#include <pcl/correspondence.h>

namespace vardok {

/// Settings of the correspondence graph and of the stages before it. Storing a value checks
/// nothing; the graph generator refuses out-of-range values when it builds a graph.
struct GraphParameters {
    /// Scoped so that a mode never passes for a count; 32 bits wide like the other fields.
    enum class WeightMode : std::int32_t { FeatureDistance = 0, CosineSimilarity = 1 };

    std::int32_t knn = 3;                       ///< nearest source descriptors per target descriptor; >= 1
    float edge_threshold = 0.05f;               ///< strict tolerance on |dt - ds|, also the inlier distance; > 0
    float rejection_threshold = 0.1f;           ///< a match needs a squared descriptor distance below it; >= 0
    float vertex_ratio = 2.0f;                  ///< factor of the chained ratio test between neighbours; > 0
    bool mutual_correspondences = false;        ///< keep only mutual nearest matches instead of the ratio test
    bool use_features = true;                   ///< false: every source-target pair is a candidate
    bool use_keypoints = false;                 ///< build the graph on keypoints instead of the whole clouds
    bool order_vertices = false;                ///< carried along; no stage reads it
    bool ascending_order = false;               ///< carried along; no stage reads it
    bool allow_small_graphs = false;            ///< too few candidates: empty graph with a warning instead of an error
    std::int32_t minimum_number_vertices = 30;  ///< fewest candidates a graph may have; >= 0
    WeightMode weight_mode = WeightMode::FeatureDistance;  ///< vertex weights of the weighted generator
};

/// Settings of a clique solver adapter.
struct CliqueParameters {
    std::int32_t algorithm = 2;    ///< search variant: 1..3 unweighted, 1..4 weighted
    std::int32_t ordering = 0;     ///< root ordering: 0 keeps the candidate order, 1..4 select one
    std::int32_t amts = 0;         ///< 1 raises the initial lower bound by tabu search, 0 does not
    float time_limit = 10.0f;      ///< processor seconds for the clique search
    float time_limit_heur = 1.0f;  ///< processor seconds for the tabu search
    bool verbose = false;          ///< print the parameter block and the closing report
    bool use_callback = true;      ///< a registration built on the solver installs its evaluation callback
    std::string log_path;          ///< file that receives one statistics line per solve; empty for none
};

/// Outcome of evaluating one clique. Every getter hands out a copy, so callers never alias the
/// record's lists.
class RegistrationResult {
public:
    void setTransformation(const Eigen::Matrix4f& transformation) { this->transformation = transformation; }
    void setInlierRmse(float inlier_rmse) { this->inlier_rmse = inlier_rmse; }
    void setFitness(std::int32_t fitness) { this->fitness = fitness; }
    /// Independent of addCliqueMatchSet: appending a match does not change this count.
    void setNumberCorrespondences(std::int32_t number_correspondences) {
        this->number_correspondences = number_correspondences;
    }
    void setCliqueVertex(const std::vector<int>& clique_vertices) { this->clique_vertices = clique_vertices; }
    void addCliqueMatchSet(const pcl::Correspondence& correspondence) { clique_match_set.push_back(correspondence); }

    Eigen::Matrix4f getTransformation() const { return transformation; }
    float getInlierRmse() const { return inlier_rmse; }
    std::int32_t getFitness() const { return fitness; }
    std::int32_t getNumberCorrespondences() const { return number_correspondences; }
    std::vector<int> getCliqueVertices() const { return clique_vertices; }
    pcl::Correspondences getCliqueMatchSet() const { return clique_match_set; }

private:
    /// Carries source points onto target points.
    Eigen::Matrix4f transformation = Eigen::Matrix4f::Identity();
    float inlier_rmse = 0.0f;                 ///< RMSE over clique_match_set; 0 when it is empty
    std::int32_t fitness = 0;                 ///< candidates brought within edge_threshold of their target
    std::int32_t number_correspondences = 0;  ///< size of clique_match_set as the evaluation set it
    std::vector<int> clique_vertices;         ///< positions in the candidate list, in the solver's order
    /// (nearest transformed source point, position of the candidate, squared point distance)
    pcl::Correspondences clique_match_set;
};

}  // namespace vardok

#endif
