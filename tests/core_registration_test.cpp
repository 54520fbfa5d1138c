// The registration object: construction, setters and getters, the stages of compute(), clique
// evaluation, a solver shared by several objects, and registrations end to end.
#include "core/Registration.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include <Eigen/Geometry>
#include <easylogging++.h>

#include "clique/clique_weighted.h"
#include "graph/common.h"
#include "tests/support.h"

namespace {

using P = pcl::PointXYZI;
using F = pcl::FPFHSignature33;
using Cloud = pcl::PointCloud<P>;
using Features = pcl::PointCloud<F>;
using vardok::CliqueParameters;
using vardok::GraphParameters;
using vardok::RegistrationResult;
using vardok::ReturnType;
using vardok::ugraph;
using vardok::ugraph_w;
using V = std::vector<int>;

// The exact text that getRegistrationResult() and getRegistrationResults() carry in their
// runtime_error while no evaluation has been stored. Several tests compare it as a whole string,
// so a change of wording in the object must be mirrored here.
const char* const kNoResults = "No registration results available. Run compute() first.";

/// Opens the protected members to the tests.
template <typename GraphT>
struct Probe : vardok::Registration<P, F, GraphT> {
    using Base = vardok::Registration<P, F, GraphT>;
    using Base::Base;
    using Base::graph;
    using Base::graph_params;
    using Base::moved_from;
    using Base::source_cloud;
    using Base::source_cloud_resolution;
    using Base::source_features;
    using Base::source_keypoints;
    using Base::source_normals;
    using Base::target_cloud;
    using Base::target_cloud_resolution;
    using Base::target_features;
    using Base::target_keypoints;
    using Base::target_normals;
    using Base::transformed_source_cloud;
    using Base::vertices;
};
using Reg = Probe<ugraph>;

/// Reports the cliques it is told to, then the final clique and status it is told to.
template <typename GraphT>
struct ScriptedSolver : vardok::ICliqueSolver<GraphT> {
    // Each clique here is handed to the installed callback in order before the final clique, the
    // way a real solver reports its better cliques while it searches.
    std::vector<V> incumbents;
    // Becomes the solver's clique and is reported once more through the callback, unless the
    // status is Failure.
    V final_clique;
    // Returned unchanged by solve(); TimeOut still reports the final clique, so a run can evaluate
    // cliques and then stop on the status.
    ReturnType status = vardok::Success;

    // Ignores the graph it is given. The callback is called only when one is installed, so a
    // solver whose callback was cleared reports nothing and stores only the final clique.
    ReturnType solve(const GraphT&) override {
        for (const V& c : incumbents)
            if (this->callback) this->callback(c);
        // On Failure the clique stays as it was and the final report is skipped; any other status
        // stores and reports the final clique.
        if (status != vardok::Failure) {
            this->clique = final_clique;
            if (this->callback) this->callback(this->clique);
        }
        return status;
    }
};

// Detects nothing: returning a fresh empty cloud lets the keypoint stage meet zero keypoints and
// refuse the run.
struct EmptyDetector : vardok::IKeypointDetector<P> {
    PointCloudPtr detect(const PointCloudPtr&) override { return PointCloudPtr(new Cloud); }
};

// Extracts nothing, so the feature stage meets an empty descriptor cloud and refuses the run.
struct EmptyExtractor : vardok::IFeatureExtractor<P, F> {
    FeatureCloudPtr extractFeatures(const PointCloudPtr&, const PointCloudPtr&, const NormalCloudPtr&) override {
        return FeatureCloudPtr(new Features);
    }
};

// The real detector, extractor, generator and solver, each held by shared_ptr. Every object made
// from one Components shares the same generator and solver, which the tests on parameter pushing
// and on a shared solver rely on.
struct Components {
    std::shared_ptr<vardok::IKeypointDetector<P>> detector = std::make_shared<vardok::ISSKeypointDetector<P>>();
    std::shared_ptr<vardok::IFeatureExtractor<P, F>> extractor = std::make_shared<vardok::FPFHFeatureExtractor<P>>();
    std::shared_ptr<vardok::SimpleGraphGenerator<P, F>> generator =
        std::make_shared<vardok::SimpleGraphGenerator<P, F>>();
    std::shared_ptr<vardok::ICliqueSolver<ugraph>> solver = std::make_shared<vardok::DefaultCliqueSolver<ugraph>>();

    // Builds a probe that shares all four components; copying a Components, as some tests do,
    // still shares them.
    std::unique_ptr<Reg> make() const { return std::make_unique<Reg>(detector, extractor, generator, solver); }
};

// Column count comes from the first row, and an empty list gives a 0 x 3 matrix. Rows are written
// entry by entry into a matrix Eigen leaves uninitialised.
Eigen::MatrixXf rows(const std::vector<std::vector<float>>& values) {
    Eigen::MatrixXf m(static_cast<Eigen::Index>(values.size()), values.empty() ? 3 : values[0].size());
    for (std::size_t i = 0; i < values.size(); ++i)
        for (std::size_t j = 0; j < values[i].size(); ++j) m(i, j) = values[i][j];
    return m;
}

// Used where only the shape matters, for example normals and descriptors that need no meaning.
Eigen::MatrixXf ones(Eigen::Index r, Eigen::Index c) { return Eigen::MatrixXf::Ones(r, c); }

/// Six points whose 15 pairwise distances all differ by far more than 0.05, so that among all
/// 36 source-target pairs the only 6-clique is the true matching i -> i (candidates 0, 7, ..., 35).
Eigen::MatrixXf six_points() {
    // Source-major candidate index is source * 6 + target, so the true pair i -> i is candidate 7
    // * i: 0, 7, 14, 21, 28, 35.
    return rows({{0, 0, 0}, {1, 0, 0}, {0, 2.2f, 0}, {0, 0, 3.5f}, {1.7f, 1.1f, 0.4f}, {0.3f, 2.9f, 1.9f}});
}

// The translation stands left of the rotation, so a point p goes to R p + (1, 2, 3), with R a turn
// of 0.5 rad about the normalised axis (0.2, 0.3, 1).
Eigen::Affine3f known_motion() {
    return Eigen::Translation3f(1.0f, 2.0f, 3.0f) *
           Eigen::AngleAxisf(0.5f, Eigen::Vector3f(0.2f, 0.3f, 1.0f).normalized());
}

// Reads the first three columns of each row and always returns three columns.
Eigen::MatrixXf moved(const Eigen::MatrixXf& points, const Eigen::Affine3f& motion) {
    Eigen::MatrixXf out(points.rows(), 3);
    for (Eigen::Index i = 0; i < points.rows(); ++i) out.row(i) = (motion * Eigen::Vector3f(points.row(i))).transpose();
    return out;
}

/// Sets graph parameters field by field from a record, in setGraphParameters' argument order.
template <typename R>
void set_params(R& reg, const GraphParameters& p) {
    // Only these ten fields are passed; minimum_number_vertices and weight_mode are not arguments,
    // so the object keeps its own values of them.
    reg.setGraphParameters(p.rejection_threshold, p.vertex_ratio, p.edge_threshold, p.knn, p.mutual_correspondences,
                           p.order_vertices, p.ascending_order, p.use_keypoints, p.use_features, p.allow_small_graphs);
}

// Without features every source point is paired with every target point, so the six-point scene
// gives 6 x 6 = 36 candidates.
GraphParameters all_pairs() {
    GraphParameters p;
    p.use_features = false;
    return p;
}

/// The six points onto their known motion, every pair a candidate; normals and resolutions preset
/// so that the run goes straight to the graph.
template <typename R>
void six_point_scene(R& reg) {
    // Clouds are set before normals and resolutions; setting a cloud leaves what was set for the
    // old one in place, so this order keeps both.
    reg.setSourceCloud(six_points());
    reg.setTargetCloud(moved(six_points(), known_motion()));
    // Preset normals and resolutions make compute() log their use and skip the normal and
    // resolution stages, so the run starts straight at the graph.
    reg.setSourceNormals(ones(6, 3));
    reg.setTargetNormals(ones(6, 3));
    reg.setSourceCloudResolution(1.0);
    reg.setTargetCloudResolution(1.0);
    // Graph parameters last: all pairs are candidates and no features or keypoints are needed.
    set_params(reg, all_pairs());
}

// The relative rotation R_est * R_true^T turns by acos((trace - 1) / 2). Equal rotations give
// trace 3, c = 1 and 0 degrees. Rounding can push the ratio just past 1 or -1, where acos would
// return NaN, hence the clamp.
double rotation_error_degrees(const Eigen::Matrix4f& estimate, const Eigen::Affine3f& truth) {
    const Eigen::Matrix3f d = estimate.block<3, 3>(0, 0) * truth.linear().transpose();
    const double c = std::clamp((static_cast<double>(d.trace()) - 1.0) / 2.0, -1.0, 1.0);
    return std::acos(c) * 180.0 / M_PI;
}

// Euclidean distance between the estimated translation column and the true translation.
double translation_error(const Eigen::Matrix4f& estimate, const Eigen::Affine3f& truth) {
    return static_cast<double>((estimate.block<3, 1>(0, 3) - truth.translation()).norm());
}

/// Records what the pipeline writes on "default" and "performance" and keeps it off the console.
class RegistrationTest : public ::testing::Test {
protected:
    // Lines captured for one logger at one level, in the order they were written.
    std::vector<std::string> messages(const std::string& logger, el::Level level) const {
        return log.messages(logger, level);
    }
    bool logged(el::Level level, const std::string& text) const { return log.logged(level, text); }
    /// Names of the timed scopes that reported their time.
    std::vector<std::string> timed_scopes() const {
        // A timed scope reports "Executed [name] in [...]"; the name starts after the ten
        // characters of "Executed [". For "Executed [Registration::compute()] in [2 ms]" this
        // keeps "Registration::compute()".
        std::vector<std::string> out;
        for (const std::string& m : messages("performance", el::Level::Info))
            if (m.rfind("Executed [", 0) == 0) out.push_back(m.substr(10, m.find("] in [") - 10));
        return out;
    }

    // Returns the message of a runtime_error, or a marker when the call returns normally. Any
    // other exception type passes through and fails the test, so invalid_argument cannot be
    // mistaken for runtime_error.
    template <typename F>
    static std::string runtime_error_of(F&& f) {
        try {
            f();
        } catch (const std::runtime_error& e) {
            return e.what();
        }
        return "(no runtime_error)";
    }

    // Captures what the pipeline writes for the whole life of the fixture; records is the same
    // vector, so tests can count and clear it directly.
    ElCapture log;
    std::vector<ElRecord>& records = log.records;
    // Fresh real components for each test; tests change their parameters before or after make() to
    // see what the object copies.
    Components parts;
};

TEST_F(RegistrationTest, ConstructionRefusesTheFirstNullComponentAndLeavesTheSolverAlone) {
    // Which components are present, and the message expected when the first absent one is met.
    struct Case {
        bool detector, extractor, generator, solver;
        const char* what;
    };
    // The last two rows show the order of the checks: detector, then extractor, then generator,
    // then solver, each refused before the next is looked at.
    const Case cases[] = {
        {false, true, true, true, "Keypoint detector cannot be null."},
        {true, false, true, true, "Feature extractor cannot be null."},
        {true, true, false, true, "Graph generator cannot be null."},
        {true, true, true, false, "Clique solver cannot be null."},
        {true, false, true, false, "Feature extractor cannot be null."},
        {false, false, false, false, "Keypoint detector cannot be null."},
    };
    bool sentinel_called = false;
    // A sentinel callback in the solver shows whether a refused construction replaced it.
    parts.solver->callback = [&sentinel_called](const V&) { return sentinel_called = true; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            Reg reg(c.detector ? parts.detector : nullptr, c.extractor ? parts.extractor : nullptr,
                    c.generator ? parts.generator : nullptr, c.solver ? parts.solver : nullptr);
            ADD_FAILURE() << "constructed";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), c.what);
        }
        // After a throwing constructor the solver's callback must still be the sentinel and still
        // callable.
        ASSERT_TRUE(parts.solver->callback);
        parts.solver->callback(V{});
        EXPECT_TRUE(sentinel_called);
        sentinel_called = false;
        // A count of 1 means the refused object kept no copy of the solver once its constructor
        // threw.
        EXPECT_EQ(parts.solver.use_count(), 1);
    }
}

TEST_F(RegistrationTest, ConstructionCopiesTheGeneratorsParametersAndInstallsTheCallbackOnRequest) {
    // Values set on the generator before construction must appear in the object's own graph
    // parameters.
    parts.generator->graph_params.knn = 7;
    parts.generator->graph_params.minimum_number_vertices = 11;
    bool sentinel_called = false;
    parts.solver->callback = [&sentinel_called](const V&) { return sentinel_called = true; };

    // With use_callback false the object installs nothing, so the sentinel still answers.
    parts.solver->clique_params.use_callback = false;
    auto quiet = parts.make();
    EXPECT_EQ(quiet->graph_params.knn, 7);
    EXPECT_EQ(quiet->graph_params.minimum_number_vertices, 11);
    parts.solver->callback(V{});
    EXPECT_TRUE(sentinel_called) << "use_callback false keeps the solver's callback";

    parts.solver->clique_params.use_callback = true;
    auto reg = parts.make();
    sentinel_called = false;
    // The object's own evaluation is installed now: it refuses a vertex outside its empty list.
    EXPECT_THROW(parts.solver->callback(V{0}), std::out_of_range);
    EXPECT_FALSE(sentinel_called);
}

TEST_F(RegistrationTest, SettersRefuseEmptyOrNarrowMatricesAndKeepTheOldValue) {
    auto reg = parts.make();
    using Setter = std::function<void(const Eigen::MatrixXf&)>;
    struct Case {
        const char* name;
        Setter set;
        std::function<std::size_t()> size;
        Eigen::Index min_cols;
        const char* what;
    };
    // Each row pairs a setter with a way to read back the size it stored, the fewest columns it
    // accepts, and its refusal message.
    const Case cases[] = {
        {"source cloud", [&](const Eigen::MatrixXf& m) { reg->setSourceCloud(m); },
         [&] { return reg->source_cloud->size(); }, 3, "Source cloud must have at least 3 columns (x, y, z)."},
        {"target cloud", [&](const Eigen::MatrixXf& m) { reg->setTargetCloud(m); },
         [&] { return reg->target_cloud->size(); }, 3, "Target cloud must have at least 3 columns (x, y, z)."},
        {"source normals", [&](const Eigen::MatrixXf& m) { reg->setSourceNormals(m); },
         [&] { return reg->source_normals->size(); }, 3,
         "Source normals must have at least 3 columns (normal_x, normal_y, normal_z)."},
        {"target normals", [&](const Eigen::MatrixXf& m) { reg->setTargetNormals(m); },
         [&] { return reg->target_normals->size(); }, 3,
         "Target normals must have at least 3 columns (normal_x, normal_y, normal_z)."},
        {"source keypoints", [&](const Eigen::MatrixXf& m) { reg->setSourceKeypoints(m); },
         [&] { return reg->source_keypoints->size(); }, 3, "Source keypoints must have at least 3 columns (x, y, z)."},
        {"target keypoints", [&](const Eigen::MatrixXf& m) { reg->setTargetKeypoints(m); },
         [&] { return reg->target_keypoints->size(); }, 3, "Target keypoints must have at least 3 columns (x, y, z)."},
        {"source features", [&](const Eigen::MatrixXf& m) { reg->setSourceFeatures(m); },
         [&] { return reg->source_features->size(); }, 1, "Source features must have at least 1 column (descriptor)."},
        {"target features", [&](const Eigen::MatrixXf& m) { reg->setTargetFeatures(m); },
         [&] { return reg->target_features->size(); }, 1, "Target features must have at least 1 column (descriptor)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A valid 4 x 3 matrix first, so that each refusal can be checked to leave the four stored
        // entries untouched.
        c.set(ones(4, 3));
        const std::size_t lines = records.size();
        // Three shapes refused: zero rows with exactly and with more than enough columns, and two
        // rows one column short (2 columns for points and normals, 0 for descriptors).
        for (const Eigen::MatrixXf& bad : {Eigen::MatrixXf(0, 3), Eigen::MatrixXf(0, 5), ones(2, c.min_cols - 1)}) {
            try {
                c.set(bad);
                ADD_FAILURE() << bad.rows() << " x " << bad.cols() << " accepted";
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), c.what);
            }
        }
        EXPECT_EQ(c.size(), 4u);
        // A refused value writes no log line at all.
        EXPECT_EQ(records.size(), lines) << "a refusal logs nothing";
    }
}

TEST_F(RegistrationTest, SettersLogTheirCountAndTakeOnlyTheFirstColumns) {
    auto reg = parts.make();
    // The fourth column (9) must be dropped: only x, y, z are stored and intensity stays 0.
    reg->setSourceCloud(rows({{1, 2, 3, 9}, {4, 5, 6, 9}}));
    reg->setTargetCloud(ones(3, 3));
    reg->setSourceNormals(rows({{0, 0, 1, 5}}));
    reg->setTargetNormals(ones(2, 3));
    reg->setSourceKeypoints(ones(5, 3));
    reg->setTargetKeypoints(ones(6, 4));
    reg->setSourceFeatures(ones(7, 33));
    reg->setTargetFeatures(ones(8, 2));

    // Each setter writes one Debug line on "default" giving its row count, in the order the
    // setters were called.
    EXPECT_EQ(
        messages("default", el::Level::Debug),
        (std::vector<std::string>{"Source cloud set with 2 points.", "Target cloud set with 3 points.",
                                  "Source normals set with 1 normals.", "Target normals set with 2 normals.",
                                  "Source keypoints set with 5 points.", "Target keypoints set with 6 points.",
                                  "Source features set with 7 features.", "Target features set with 8 features."}));
    // The capture keeps the source file and function of each line; every line here must come from
    // a member of the object whose name starts with "set".
    for (const ElRecord& r : records) {
        EXPECT_NE(r.file.find("core/impl/Registration.hpp"), std::string::npos);
        EXPECT_NE(r.func.find("vardok::Registration<PointT, FeatureT, GraphT>::set"), std::string::npos) << r.func;
    }

    const Cloud& source = *reg->source_cloud;
    ASSERT_EQ(source.size(), 2u);
    // Width equals the point count and height is 1: the cloud is stored unorganised.
    EXPECT_EQ(source.width, 2u);
    EXPECT_EQ(source.height, 1u);
    EXPECT_EQ(source[1].x, 4.0f);
    EXPECT_EQ(source[1].y, 5.0f);
    EXPECT_EQ(source[1].z, 6.0f);
    EXPECT_EQ(source[1].intensity, 0.0f);
    const pcl::Normal& n = (*reg->source_normals)[0];
    EXPECT_EQ(n.normal_z, 1.0f);
    // Curvature is not taken from the matrix; the fourth column (5) is ignored and curvature stays
    // 0.
    EXPECT_EQ(n.curvature, 0.0f);
}

TEST_F(RegistrationTest, FeatureMatricesFillTheLeadingBinsAndNeverWritePastTheLast) {
    auto reg = parts.make();
    // Two descriptors of ten columns, each value 4.
    Eigen::MatrixXf ten = Eigen::MatrixXf::Constant(2, 10, 4.0f);
    reg->setSourceFeatures(ten);
    const F& d = (*reg->source_features)[1];
    // Bins 0 to 9 take the columns and bins 10 to 32 stay 0.
    for (int j = 0; j < 33; ++j) EXPECT_EQ(d.histogram[j], j < 10 ? 4.0f : 0.0f) << "bin " << j;
    // The descriptor cloud is expected with width 0, unlike point clouds, whose width is their
    // size.
    EXPECT_EQ(reg->source_features->width, 0u);

    // A 34th column has no bin to go to: refused, and the old descriptors stay.
    try {
        reg->setSourceFeatures(ones(3, 34));
        ADD_FAILURE() << "34 columns accepted";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Source features must have at most 33 columns (descriptor), got 34.");
    }
    // Forty columns are refused just as 34 are, and the earlier two source descriptors are still
    // stored.
    EXPECT_THROW(reg->setTargetFeatures(ones(3, 40)), std::invalid_argument);
    EXPECT_EQ(reg->source_features->size(), 2u);
    // Exactly 33 columns is accepted and reaches the last bin, index 32.
    reg->setTargetFeatures(ones(1, 33));
    EXPECT_EQ((*reg->target_features)[0].histogram[32], 1.0f);
}

TEST_F(RegistrationTest, ResolutionSettersRefuseNonPositiveValues) {
    auto reg = parts.make();
    // Zero and a negative value are both refused; a resolution must be strictly positive.
    for (double bad : {0.0, -1.0}) {
        EXPECT_THROW(reg->setSourceCloudResolution(bad), std::invalid_argument);
        try {
            reg->setTargetCloudResolution(bad);
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Target cloud resolution must be positive.");
        }
    }
    // A refused resolution writes no log line.
    EXPECT_TRUE(records.empty());
    reg->setSourceCloudResolution(0.01);
    EXPECT_EQ(reg->source_cloud_resolution, 0.01);
    // The target resolution was never set and stays 0.0, which compute() later treats as not set.
    EXPECT_EQ(reg->target_cloud_resolution, 0.0);
    // The value is printed in its short form: 0.01, not 0.010000.
    EXPECT_EQ(messages("default", el::Level::Debug), std::vector<std::string>{"Source cloud resolution set to 0.01"});
}

TEST_F(RegistrationTest, SettingACloudKeepsWhatWasSetForTheOldOne) {
    auto reg = parts.make();
    // Three normals and a resolution set for a cloud that is still empty.
    reg->setSourceNormals(ones(3, 3));
    reg->setSourceCloudResolution(0.5);
    const Cloud::Ptr before = reg->source_cloud;
    reg->setSourceCloud(ones(5, 3));
    // The setter stores a new cloud object; a pointer taken before still shows the old, empty
    // cloud.
    EXPECT_NE(reg->source_cloud, before) << "a new cloud, never the old one changed in place";
    EXPECT_EQ(before->size(), 0u);
    // Normals and resolution survive even though they no longer fit the five new points: nothing
    // checks them against the cloud here.
    EXPECT_EQ(reg->source_normals->size(), 3u);
    EXPECT_EQ(reg->source_cloud_resolution, 0.5);
}

TEST_F(RegistrationTest, SetGraphParametersPushesOnlyChangesIntoTheGenerator) {
    // 12 at construction is what the object copies as its own minimum.
    parts.generator->graph_params.minimum_number_vertices = 12;
    auto reg = parts.make();
    // A graph of 5 vertices in the generator shows whether a later push cleared it.
    parts.generator->graph.init(5);
    parts.generator->graph_params.minimum_number_vertices = 99;

    // The generator's current values: nothing is pushed, the graph stays.
    GraphParameters same = parts.generator->graph_params;
    // Passing exactly the generator's values leaves its graph and its minimum (99) untouched,
    // though the update is still logged.
    set_params(*reg, same);
    EXPECT_EQ(parts.generator->graph.number_of_vertices(), 5);
    EXPECT_EQ(parts.generator->graph_params.minimum_number_vertices, 99);
    EXPECT_EQ(messages("default", el::Level::Debug), std::vector<std::string>{"Graph parameters updated"});

    // Each change differs from the defaults in one passed field only.
    const std::vector<std::function<void(GraphParameters&)>> changes = {
        [](GraphParameters& p) { p.rejection_threshold = 0.2f; },
        [](GraphParameters& p) { p.vertex_ratio = 1.5f; },
        [](GraphParameters& p) { p.edge_threshold = 0.07f; },
        [](GraphParameters& p) { p.knn = 4; },
        [](GraphParameters& p) { p.mutual_correspondences = true; },
        [](GraphParameters& p) { p.order_vertices = true; },
        [](GraphParameters& p) { p.ascending_order = true; },
        [](GraphParameters& p) { p.use_keypoints = true; },
        [](GraphParameters& p) { p.use_features = false; },
        [](GraphParameters& p) { p.allow_small_graphs = true; },
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "change " << i);
        // The generator is reset to defaults with a foreign minimum, a foreign weight mode and a
        // 5-vertex graph, so that any push is visible.
        parts.generator->graph_params = GraphParameters();
        parts.generator->graph_params.minimum_number_vertices = 99;
        parts.generator->graph_params.weight_mode = GraphParameters::WeightMode::CosineSimilarity;
        parts.generator->graph.init(5);
        GraphParameters p;
        changes[i](p);
        set_params(*reg, p);
        // The whole record goes over, the object's minimum and weight mode included.
        EXPECT_EQ(parts.generator->graph.number_of_vertices(), 0);
        // The pushed record is the object's own: its minimum of 12 and the weight mode it copied
        // at construction replace the generator's 99 and CosineSimilarity.
        EXPECT_EQ(parts.generator->graph_params.minimum_number_vertices, 12);
        EXPECT_EQ(parts.generator->graph_params.weight_mode, GraphParameters::WeightMode::FeatureDistance);
        // The object stores the changed values as well.
        EXPECT_EQ(reg->graph_params.knn, p.knn);
        EXPECT_EQ(reg->graph_params.use_features, p.use_features);
    }
}

TEST_F(RegistrationTest, GettersBeforeComputeGiveEmptyMatricesAndTheLiveList) {
    auto reg = parts.make();
    // Before compute() the index getters give empty matrices that already have their final column
    // counts: two for pairs, one for index columns.
    EXPECT_EQ(reg->getCorrespondences().rows(), 0);
    EXPECT_EQ(reg->getCorrespondences().cols(), 2);
    EXPECT_EQ(reg->getInlierCorrespondences().rows(), 0);
    EXPECT_EQ(reg->getInlierCorrespondences().cols(), 2);
    for (const Eigen::MatrixXf& m :
         {reg->getVertexQueryIndex(), reg->getVertexMatchIndex(), reg->getQueryIndex(), reg->getMatchIndex()}) {
        EXPECT_EQ(m.rows(), 0);
        EXPECT_EQ(m.cols(), 1);
    }
    // Both result getters throw the same runtime_error until an evaluation has been stored.
    EXPECT_EQ(runtime_error_of([&] { reg->getRegistrationResult(); }), kNoResults);
    EXPECT_EQ(runtime_error_of([&] { reg->getRegistrationResults(); }), kNoResults);

    // The pointer is to the object's own candidate list, which compute() fills in place.
    const pcl::CorrespondencesPtr live = reg->getVertex();
    ASSERT_TRUE(live);
    EXPECT_TRUE(live->empty());
    six_point_scene(*reg);
    reg->compute();
    // The pointer taken before the run now sees all 36 candidates, and getVertex() still returns
    // the same object.
    EXPECT_EQ(live->size(), 36u);
    EXPECT_EQ(reg->getVertex(), live);
    const Eigen::MatrixXi pairs = reg->getCorrespondences();
    ASSERT_EQ(pairs.rows(), 36);
    // Source-major order: candidate 7 is 7 / 6 = 1 and 7 % 6 = 1.
    EXPECT_EQ(pairs(7, 0), 1);  // source-major: candidate 7 is (1, 1)
    EXPECT_EQ(pairs(7, 1), 1);
    // Candidate 11 is source 11 / 6 = 1, target 11 % 6 = 5; the index getters give them as floats.
    EXPECT_EQ(reg->getVertexMatchIndex()(11, 0), 5.0f);
    EXPECT_EQ(reg->getVertexQueryIndex()(11, 0), 1.0f);
}

TEST_F(RegistrationTest, SetLogConfReconfiguresEveryLogger) {
    const std::string path = (std::filesystem::temp_directory_path() / "vardok_registration_log.conf").string();
    {
        // The file is closed at the end of this block, before setLogConf() reads it.
        std::ofstream conf(path);
        // GLOBAL ENABLED must be given: the library's default for it would overrule the DEBUG line.
        conf << "* GLOBAL:\n    ENABLED = true\n    FORMAT = \"%level %msg\"\n    TO_STANDARD_OUTPUT = false\n"
             << "* DEBUG:\n    ENABLED = false\n";
    }
    auto reg = parts.make();
    // One call must reconfigure both the "default" and the "performance" logger.
    reg->setLogConf(path);
    for (const char* id : {"default", "performance"}) {
        SCOPED_TRACE(id);
        el::base::TypedConfigurations* typed = el::Loggers::getLogger(id)->typedConfigurations();
        // The DEBUG section turns Debug off while GLOBAL keeps Info on, and Info takes the GLOBAL
        // format.
        EXPECT_FALSE(typed->enabled(el::Level::Debug));
        EXPECT_TRUE(typed->enabled(el::Level::Info));
        EXPECT_EQ(typed->logFormat(el::Level::Info).userFormat(), "%level %msg");
    }
    reg->setSourceCloudResolution(2.0);
    // With Debug off, the resolution setter's Debug line no longer reaches the capture.
    EXPECT_FALSE(logged(el::Level::Debug, "Source cloud resolution set to 2"));
    std::remove(path.c_str());
}

TEST_F(RegistrationTest, SetLogConfRefusesWhatTheLoggerWouldMisreadAndKeepsTheConfiguration) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vardok_refused_log_conf";
    std::filesystem::create_directories(dir);
    // Writes a configuration file into the scratch directory and returns its path.
    const auto write = [&dir](const std::string& name, const std::string& text) {
        std::ofstream((dir / name).string()) << text;
        return (dir / name).string();
    };
    // Names and numbers at their longest: %A and %B 9 ("Wednesday", "September"), %g 6, %Y 4,
    // the others 2.
    const std::string longest_fit = write(
        "fits.conf", "* GLOBAL:\n    FORMAT = \"%datetime{%A %B %Y-%M%d} %msg\"\n    TO_FILE = false\n");
    // A real file name followed by a NUL and more characters; the message must name where the NUL
    // sits, so its position is taken from the string itself.
    const std::string nul_path = write("x", "* GLOBAL:\n    FORMAT = \"%msg\"\n") + std::string(1, '\0') + "y";
    struct Case {
        std::string path, message;
    };
    // Each case must be refused with this exact text while the configuration loaded before stays
    // in force.
    const Case cases[] = {
        {nul_path, "setLogConf: log_conf_path must be a path without NUL characters, got one at position " +
                       std::to_string(nul_path.find('\0')) + "."},
        {(dir / "missing.conf").string(), "setLogConf: '" + (dir / "missing.conf").string() +
                                              "' does not exist; give the path of an easylogging++ configuration "
                                              "file."},
        // 9 + 2 + 9 + 1 + 2 + 1 + 4 + 1 + 2 + 1 + 2 + 1 + 2
        {write("format.conf",
               "* GLOBAL:\n    FORMAT = \"%msg\"\n* INFO:\n    FORMAT = \"%datetime{%A, %B %d %Y "
               "%H:%m:%s} %msg\"\n"),
         "setLogConf: the date format '%A, %B %d %Y %H:%m:%s' in the FORMAT of '" + (dir / "format.conf").string() +
             "' can expand to 37 characters; the logger holds dates of at most 29."},
        // One more than the longest that fits.
        {write("filename.conf",
               "* GLOBAL:\n    FILENAME = \"" + (dir / "%datetime{%A %B %Y-%M-%d}.log").string() + "\"\n"),
         "setLogConf: the date format '%A %B %Y-%M-%d' in the FILENAME of '" + (dir / "filename.conf").string() +
             "' can expand to 30 characters; the logger holds dates of at most 29."},
    };
    auto reg = parts.make();
    // A format that expands to exactly 29: 9 + 1 + 9 + 1 + 4 + 1 + 2 + 2 = 29. It is accepted and
    // becomes the configuration every refusal must leave in place.
    reg->setLogConf(longest_fit);
    const auto typed = [] { return el::Loggers::getLogger("default")->typedConfigurations(); };
    // The log file name in force, for comparison after each refusal.
    const std::string log_file = typed()->filename(el::Level::Info);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            reg->setLogConf(c.path);
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), c.message);
        }
        // Neither the format nor the file name has changed after a refused call.
        EXPECT_EQ(typed()->logFormat(el::Level::Info).userFormat(), "%datetime{%A %B %Y-%M%d} %msg");
        EXPECT_EQ(typed()->filename(el::Level::Info), log_file);
    }
    // Removes every file written into the scratch directory.
    std::filesystem::remove_all(dir);
}

TEST_F(RegistrationTest, SetLogConfCountsEachDateSpecifierAtItsLongest) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "vardok_date_widths";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "date.conf").string();
    struct Case {
        std::string specifier;
        std::size_t width;
    };
    // Names at their longest (Mon, Jan, Wednesday, September), %g at the logger's finest subsecond
    // precision. Nothing documents what the logger writes for the escape %% or for an unknown
    // specifier: each counts as its two characters plus the longest name. A last % stays as it is.
    const Case cases[] = {
        {"%a", 3},  {"%b", 3},  {"%A", 9},  {"%B", 9},  {"%Y", 4}, {"%d", 2}, {"%M", 2},
        {"%y", 2},  {"%h", 2},  {"%H", 2},  {"%m", 2},  {"%s", 2}, {"%F", 2}, {"%g", 6},
        {"%%", 11}, {"%q", 11}, {"%S", 11}, {"%D", 11}, {"%", 1},
    };
    // One object for every case: each accepted file replaces the configuration, each refusal
    // leaves it.
    auto reg = parts.make();
    for (const Case& c : cases) {
        // The specifier filled with plain characters, each of width 1, to 29 and to 30.
        for (const std::size_t length : {std::size_t{29}, std::size_t{30}}) {
            // Plain characters make the total exactly the length wanted: for %A, 20 x's + 9 = 29
            // is accepted and 21 x's + 9 = 30 is refused; for the lone %, 28 x's + 1 = 29.
            const std::string format = std::string(length - c.width, 'x') + c.specifier;
            SCOPED_TRACE(format);
            // Output to file and console is off, so accepting a case writes nowhere but the
            // capture.
            std::ofstream(path) << "* GLOBAL:\n    FORMAT = \"%datetime{" << format
                                << "} %msg\"\n    TO_FILE = false\n    TO_STANDARD_OUTPUT = false\n";
            try {
                reg->setLogConf(path);
                // Only the 29-character format may be accepted.
                EXPECT_EQ(length, 29u) << "accepted";
            } catch (const std::invalid_argument& e) {
                // The refusal states the counted length, which must be exactly 30.
                EXPECT_EQ(e.what(), "setLogConf: the date format '" + format + "' in the FORMAT of '" + path +
                                        "' can expand to " + std::to_string(length) +
                                        " characters; the logger holds dates of at most 29.");
            }
        }
    }
    std::filesystem::remove_all(dir);
}

TEST_F(RegistrationTest, SmallRegistrationRecoversTheMotionAndReportsItsStages) {
    auto reg = parts.make();
    six_point_scene(*reg);
    // Six points onto their known motion, every pair a candidate, solved and scored.
    const RegistrationResult best = reg->compute();

    EXPECT_LT(rotation_error_degrees(best.getTransformation(), known_motion()), 0.01);
    EXPECT_LT(translation_error(best.getTransformation(), known_motion()), 1e-3);
    EXPECT_EQ(best.getFitness(), 6);                 // only the six true pairs lie within 0.05
    EXPECT_EQ(best.getNumberCorrespondences(), 36);  // every candidate's target point has its source point near
    V clique = best.getCliqueVertices();
    std::sort(clique.begin(), clique.end());
    // Three true pairs already fix the motion; a later, larger clique ties and the first stays.
    ASSERT_GE(clique.size(), 3u);
    for (int v : clique) EXPECT_EQ(v % 7, 0) << v;

    // The inliers are the best clique's candidates, in the clique's order.
    const Eigen::MatrixXi inliers = reg->getInlierCorrespondences();
    ASSERT_EQ(inliers.rows(), static_cast<Eigen::Index>(clique.size()));
    for (int i = 0; i < inliers.rows(); ++i) {
        const int v = best.getCliqueVertices()[i];
        // Row i of the inliers is the i-th clique vertex split as source v / 6 and target v % 6,
        // and the query index column gives the same source as a float.
        EXPECT_EQ(inliers(i, 0), v / 6);
        EXPECT_EQ(inliers(i, 1), v % 6);
        EXPECT_EQ(reg->getQueryIndex()(i, 0), static_cast<float>(v / 6));
    }

    EXPECT_TRUE(logged(el::Level::Debug, "Using pre-set cloud resolutions."));
    EXPECT_TRUE(logged(el::Level::Debug, "Using pre-set normals."));
    EXPECT_TRUE(logged(el::Level::Debug, "Keypoints not used. Using full clouds instead."));
    EXPECT_TRUE(logged(el::Level::Debug, "Features not used. Using full clouds instead."));
    EXPECT_TRUE(logged(el::Level::Info, "Clique size obtained: 6"));
    const std::vector<std::string> info = messages("default", el::Level::Info);
    // The graph is announced once, starting with its 36 vertices; the edge count that follows is
    // not fixed here.
    EXPECT_EQ(
        std::count_if(info.begin(), info.end(),
                      [](const std::string& m) { return m.rfind("Graph created with 36 vertices and ", 0) == 0; }),
        1);
    const std::vector<std::string> scopes = timed_scopes();
    EXPECT_EQ(std::count(scopes.begin(), scopes.end(), "Registration::compute()"), 1);
    EXPECT_EQ(std::count(scopes.begin(), scopes.end(), "Registration::computeGraph()"), 1);
    // Preset normals mean the normal stage is never timed.
    EXPECT_EQ(std::count(scopes.begin(), scopes.end(), "Registration::computeNormals()"), 0);
    ASSERT_FALSE(scopes.empty());
    // The outer scope ends last, so its time is reported after all the inner ones.
    EXPECT_EQ(scopes.back(), "Registration::compute()");
    // Each stored result comes from one timed scoring, so the count of scoring scopes equals the
    // count of results.
    EXPECT_EQ(reg->getRegistrationResults().size(),
              static_cast<std::size_t>(std::count(scopes.begin(), scopes.end(),
                                                  "vardok::RegistrationResult vardok::Registration<PointT, FeatureT, "
                                                  "GraphT>::getRegistrationResultAndCorrespondences() [with PointT = "
                                                  "pcl::PointXYZI; FeatureT = pcl::FPFHSignature33; GraphT = "
                                                  "Ugraph<BBIntrin>]")));

    // The object computes once.
    try {
        // A second run reaches the generator with the candidate list still full and is refused
        // there.
        reg->compute();
        ADD_FAILURE() << "second compute ran";
    } catch (const std::invalid_argument& e) {
        EXPECT_STREQ(e.what(), "Vertices should be empty when generating a new graph.");
    }
}

TEST_F(RegistrationTest, PresetResolutionsAreKeptOnlyWhenBothAreSet) {
    for (bool both : {true, false}) {
        SCOPED_TRACE(both ? "both preset" : "source only");
        // The capture is shared across both passes, so it is emptied before each.
        records.clear();
        auto reg = parts.make();
        six_point_scene(*reg);
        reg->setSourceCloudResolution(0.25);
        if (both) {
            reg->setTargetCloudResolution(0.5);
        } else {
            // Assigned directly because the setter refuses 0; 0 makes this resolution count as not
            // set.
            reg->target_cloud_resolution = 0.0;
        }
        reg->compute();
        if (both) {
            EXPECT_EQ(reg->source_cloud_resolution, 0.25);
            EXPECT_EQ(reg->target_cloud_resolution, 0.5);
            EXPECT_TRUE(logged(el::Level::Debug, "Using pre-set cloud resolutions."));
        } else {
            // With one resolution missing both are computed again, so the preset 0.25 for the
            // source is overwritten by the computed value.
            EXPECT_EQ(reg->source_cloud_resolution, reg->cloudResolution(reg->source_cloud));
            EXPECT_NE(reg->source_cloud_resolution, 0.25);
            EXPECT_TRUE(logged(el::Level::Debug, "Cloud resolution not set. Computing resolution."));
            const std::vector<std::string> scopes = timed_scopes();
            // The computation is timed once.
            EXPECT_EQ(std::count(scopes.begin(), scopes.end(), "Registration::computeCloudResolution()"), 1);
        }
    }
}

// Each stage refuses what it cannot work on, in the order the run meets the stages.
TEST_F(RegistrationTest, StagesRefuseMissingInputs) {
    struct Case {
        const char* what;
        std::function<void(Reg&)> prepare;
        std::function<void(Reg&)> run;
    };
    const auto compute = [](Reg& r) { r.compute(); };
    // Each case prepares just enough to pass the stages before the one expected to refuse.
    const Case cases[] = {
        {"Source and target clouds must be set before computing normals.", [](Reg& r) { r.setTargetCloud(ones(3, 3)); },
         compute},
        {"Failed to compute normals for source or target clouds.",
         [](Reg& r) {
             // One point per cloud is set so that normals must be computed, and the test expects
             // that stage to fail on them.
             r.setSourceCloud(ones(1, 3));
             r.setTargetCloud(ones(1, 3));
         },
         compute},
        {"Source and target clouds must be set before extracting features.",
         [](Reg& r) {
             // Preset normals skip the normal stage, so the feature stage is the first to see that
             // no clouds were set.
             r.setSourceNormals(ones(3, 3));
             r.setTargetNormals(ones(3, 3));
         },
         compute},
        {"Normals must be computed before extracting features.",
         [](Reg& r) {
             // Calls computeFeatures() directly, without the normal stage that compute() would run
             // first.
             r.setSourceCloud(six_points());
             r.setTargetCloud(six_points());
         },
         [](Reg& r) { r.computeFeatures(); }},
        {"Source and target clouds must be set before creating the graph.",
         [](Reg& r) {
             // Without features the feature stage is skipped, so the graph stage is the first to
             // see no clouds.
             r.setSourceNormals(ones(3, 3));
             r.setTargetNormals(ones(3, 3));
             set_params(r, all_pairs());
         },
         compute},
        {"Keypoints must be computed before creating the graph.",
         [](Reg& r) {
             // Calls computeGraph() directly with use_keypoints on, skipping the keypoint stage.
             six_point_scene(r);
             GraphParameters p = all_pairs();
             p.use_keypoints = true;
             set_params(r, p);
         },
         [](Reg& r) { r.computeGraph(); }},
        {"Features must be computed before creating the graph.",
         [](Reg& r) {
             // Default parameters use features, and computeGraph() is called before any were
             // computed.
             six_point_scene(r);
             set_params(r, GraphParameters());
         },
         [](Reg& r) { r.computeGraph(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto reg = parts.make();
        c.prepare(*reg);
        EXPECT_EQ(runtime_error_of([&] { c.run(*reg); }), c.what);
    }

    // Components that give nothing back.
    records.clear();
    // The copy shares the generator and solver with parts but swaps in components that return
    // nothing.
    Components empty = parts;
    empty.detector = std::make_shared<EmptyDetector>();
    empty.extractor = std::make_shared<EmptyExtractor>();
    auto reg = empty.make();
    six_point_scene(*reg);
    GraphParameters p = all_pairs();
    p.use_keypoints = true;
    set_params(*reg, p);
    // The keypoint stage runs because use_keypoints is on, and the empty detector makes it refuse.
    EXPECT_EQ(runtime_error_of([&] { reg->compute(); }), "Failed to detect keypoints for source or target clouds.");
    reg = empty.make();
    six_point_scene(*reg);
    set_params(*reg, GraphParameters());
    // Default parameters use features; the empty extractor makes the feature stage refuse.
    EXPECT_EQ(runtime_error_of([&] { reg->compute(); }), "Failed to extract features for source or target clouds.");
    const std::vector<std::string> scopes = timed_scopes();
    // The feature stage was ended by an exception yet still reported its time once.
    EXPECT_EQ(std::count(scopes.begin(), scopes.end(), "Registration::computeFeatures()"), 1)
        << "a scope reports also when an exception ends it";
}

TEST_F(RegistrationTest, UnusedKeypointsAndFeaturesAreDropped) {
    auto reg = parts.make();
    six_point_scene(*reg);
    // Keypoints and descriptors preset while the parameters use neither.
    reg->setSourceKeypoints(ones(2, 3));
    reg->setTargetKeypoints(ones(2, 3));
    reg->setSourceFeatures(ones(2, 33));
    reg->setTargetFeatures(ones(2, 33));
    reg->compute();
    // compute() drops them: all four pointers are null afterwards.
    EXPECT_FALSE(reg->source_keypoints);
    EXPECT_FALSE(reg->target_keypoints);
    EXPECT_FALSE(reg->source_features);
    EXPECT_FALSE(reg->target_features);
    EXPECT_TRUE(logged(el::Level::Debug, "Keypoints not used. Using full clouds instead."));
    EXPECT_TRUE(logged(el::Level::Debug, "Features not used. Using full clouds instead."));
}

// Preset descriptors are not checked against the points by the object; the generator refuses a
// mismatch before reading a single point.
TEST_F(RegistrationTest, PresetFeaturesThatDoNotFitThePointsAreRefused) {
    // Once with keypoints (4 points) and once with the full clouds (6 points).
    for (bool keypoints : {true, false}) {
        SCOPED_TRACE(keypoints ? "keypoints" : "full clouds");
        auto reg = parts.make();
        six_point_scene(*reg);
        GraphParameters p;
        p.use_keypoints = keypoints;
        set_params(*reg, p);
        // Four keypoints and four target descriptors, but five source descriptors: the source side
        // never fits.
        reg->setSourceKeypoints(ones(4, 3));
        reg->setTargetKeypoints(ones(4, 3));
        reg->setSourceFeatures(ones(5, 33));
        reg->setTargetFeatures(ones(4, 33));
        try {
            reg->compute();
            ADD_FAILURE() << "computed";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Keypoints and features must have the same size.");
        }
        // The preset keypoints are used only when use_keypoints is on; the preset features are
        // used either way.
        EXPECT_TRUE(logged(el::Level::Debug,
                           keypoints ? "Using pre-set keypoints." : "Keypoints not used. Using full clouds instead."));
        EXPECT_TRUE(logged(el::Level::Debug, "Using pre-set features."));
    }
}

TEST_F(RegistrationTest, GraphChecksRefuseEmptySmallAndEdgelessGraphs) {
    // 3 x 3 candidates, fewer than the 30 required.
    auto small = [&](bool allow) {
        auto reg = parts.make();
        six_point_scene(*reg);
        reg->setSourceCloud(ones(3, 3));
        reg->setTargetCloud(ones(3, 3));
        GraphParameters p = all_pairs();
        p.allow_small_graphs = allow;
        set_params(*reg, p);
        return runtime_error_of([&] { reg->compute(); });
    };
    // Refused by the size check, which comes first unless small graphs are allowed.
    EXPECT_EQ(small(false), "Graph must have at least 30 vertices.");
    // Allowing small graphs moves the refusal to the emptiness check, which these identical points
    // reach.
    EXPECT_EQ(small(true), "Graph has no vertices. Ensure that keypoints and features are set correctly.");

    // The object's own minimum, reached when the generator asks for fewer.
    parts.generator->graph_params.minimum_number_vertices = 40;
    auto reg = parts.make();
    six_point_scene(*reg);
    parts.generator->graph_params.minimum_number_vertices = 0;
    EXPECT_EQ(runtime_error_of([&] { reg->compute(); }),
              "Graph size is too small for registration. Minimum size is 40, but got 36.");

    // One source point: every candidate shares it, so no two are joined.
    parts.generator->graph_params.minimum_number_vertices = 30;
    reg = parts.make();
    six_point_scene(*reg);
    // A single source point and 40 target points give 40 candidates, enough for the minimum of 30.
    reg->setSourceCloud(ones(1, 3));
    Eigen::MatrixXf targets(40, 3);
    for (int i = 0; i < 40; ++i) targets.row(i) << static_cast<float>(i), 0.0f, 0.0f;
    reg->setTargetCloud(targets);
    EXPECT_EQ(runtime_error_of([&] { reg->compute(); }),
              "Graph has no edges. Ensure that keypoints and features are set correctly.");
}

TEST_F(RegistrationTest, SolverOutcomesThatEndTheRun) {
    // The scripted solver is shared through a copy of the components, so each make() in this test
    // uses it.
    auto scripted = std::make_shared<ScriptedSolver<ugraph>>();
    Components with_script = parts;
    with_script.solver = scripted;

    // A failed status keeps the incumbents evaluated so far.
    scripted->incumbents = {{0, 7}};
    scripted->final_clique = {0, 7, 14};
    scripted->status = vardok::TimeOut;
    auto reg = with_script.make();
    six_point_scene(*reg);
    EXPECT_EQ(runtime_error_of([&] { reg->compute(); }), "Clique solver did not find an optimal solution.");
    // The incumbent and the final clique were both scored before the status ended the run, and the
    // results stay stored.
    EXPECT_EQ(reg->getRegistrationResults().size(), 2u);

    scripted->incumbents.clear();
    // A successful status with an empty final clique is refused.
    scripted->final_clique.clear();
    scripted->status = vardok::Success;
    reg = with_script.make();
    six_point_scene(*reg);
    EXPECT_EQ(runtime_error_of([&] { reg->compute(); }),
              "Clique solution is empty. Ensure that the graph is correctly constructed.");

    // Without a callback nothing is evaluated.
    with_script.solver->clique_params.use_callback = false;
    scripted->callback = nullptr;
    scripted->final_clique = {0, 7, 14};
    reg = with_script.make();
    six_point_scene(*reg);
    // compute() finds no stored result and ends with the same error the getters give.
    EXPECT_EQ(runtime_error_of([&] { reg->compute(); }), kNoResults);
    EXPECT_EQ(reg->getInlierCorrespondences().rows(), 0);
}

// The best result is the one with most inliers, which may be an early incumbent: the inlier
// list follows it, while the log reports the size of the solver's final clique.
TEST_F(RegistrationTest, InliersFollowTheBestEvaluatedCliqueNotTheLastOne) {
    auto scripted = std::make_shared<ScriptedSolver<ugraph>>();
    Components with_script = parts;
    with_script.solver = scripted;
    // Candidates 0, 7, 14, 21 are pairs 0->0 to 3->3: their motion makes all six true pairs
    // inliers.
    scripted->incumbents = {{0, 7, 14, 21}};      // true pairs: fitness 6
    // Candidates 1 and 6 are (0, 1) and (1, 0), so two pairs are swapped and the estimate is
    // worse.
    scripted->final_clique = {1, 6, 14, 21, 28};  // two swapped pairs: a worse estimate
    auto reg = with_script.make();
    six_point_scene(*reg);
    const RegistrationResult best = reg->compute();
    // The better incumbent stays best; the later, larger clique does not replace it.
    EXPECT_EQ(best.getCliqueVertices(), (V{0, 7, 14, 21}));
    EXPECT_EQ(reg->getInlierCorrespondences().rows(), 4);
    EXPECT_TRUE(logged(el::Level::Info, "Clique size obtained: 5"));
    EXPECT_EQ(reg->getRegistrationResults().size(), 2u);
}

// One solver, several registration objects: each run reports to the object that runs it, and a
// destroyed object is never called.
TEST_F(RegistrationTest, SharedSolverReportsToTheRunningObjectOnly) {
    auto first = parts.make();
    // Each construction installs its evaluation into the shared solver, so the second one is
    // installed now.
    auto second = parts.make();  // installed last
    six_point_scene(*first);
    six_point_scene(*second);

    // The first object still gets its own results: its run installs its evaluation before solving.
    first->compute();
    EXPECT_FALSE(first->getRegistrationResults().empty());
    // The second object received nothing from the first run.
    EXPECT_EQ(runtime_error_of([&] { second->getRegistrationResults(); }), kNoResults);

    // Destroying the first leaves the second's evaluation alone only if the first holds it.
    first.reset();
    EXPECT_FALSE(parts.solver->callback) << "the first object held the callback after its run";
    // The second object installs its evaluation again for its own run.
    second->compute();
    EXPECT_FALSE(second->getRegistrationResults().empty());

    auto third = parts.make();
    auto fourth = parts.make();
    // An object made and destroyed without ever running must not take away what the third one
    // needs.
    fourth.reset();
    six_point_scene(*third);
    third->compute();
    EXPECT_FALSE(third->getRegistrationResults().empty());

    second.reset();
    third.reset();
    // Once every object is gone, the solver is left with no callback.
    EXPECT_FALSE(parts.solver->callback);
    const ugraph g = graph_of(3, {{0, 1}});
    // The solver still works alone: three vertices with one edge give the clique {0, 1} of size 2.
    EXPECT_EQ(parts.solver->solve(g), vardok::Success);
    EXPECT_EQ(parts.solver->clique.size(), 2u);
}

TEST_F(RegistrationTest, ObjectWithoutCallbackNeverFeedsAnotherObject) {
    // Constructed with use_callback on, so its evaluation goes into the solver.
    auto owner = parts.make();
    // The flag lives in the shared solver, so the next object is built without a callback.
    parts.solver->clique_params.use_callback = false;
    auto silent = parts.make();
    six_point_scene(*silent);
    // The silent run scores nothing, and the owner's evaluation must not have been called in its
    // place.
    EXPECT_EQ(runtime_error_of([&] { silent->compute(); }), kNoResults);
    EXPECT_EQ(runtime_error_of([&] { owner->getRegistrationResults(); }), kNoResults);

    // The owner's evaluation went back into the solver afterwards.
    ASSERT_TRUE(parts.solver->callback);
    six_point_scene(*owner);
    // use_callback is switched on again so that the owner's run scores its cliques.
    parts.solver->clique_params.use_callback = true;
    owner->compute();
    EXPECT_FALSE(owner->getRegistrationResults().empty());
}

/// Four points of a unit tetrahedron as both clouds, with candidates chosen per test.
class EvaluationTest : public RegistrationTest {
protected:
    // The edge threshold of 0.5 also serves as the inlier distance when a clique is scored.
    void SetUp() override {
        RegistrationTest::SetUp();
        reg = parts.make();
        GraphParameters p = all_pairs();
        p.edge_threshold = 0.5f;
        set_params(*reg, p);
    }
    // The setters' Debug lines are dropped so that each test sees only the evaluation's own
    // output.
    void clouds(const Eigen::MatrixXf& source, const Eigen::MatrixXf& target) {
        reg->setSourceCloud(source);
        reg->setTargetCloud(target);
        records.clear();
    }
    // Appends straight to the live candidate list, bypassing the graph, with distance 0.
    void candidates(const std::vector<std::pair<int, int>>& pairs) {
        for (const auto& c : pairs) reg->getVertex()->emplace_back(c.first, c.second, 0.0f);
    }
    std::unique_ptr<Reg> reg;
};

// Four points: the origin and one unit along each axis.
Eigen::MatrixXf tetrahedron() { return rows({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}); }

TEST_F(EvaluationTest, EmptyCliqueIsScoredUnderTheIdentity) {
    clouds(tetrahedron(), tetrahedron());
    // All three target points coincide with a source point under the identity; candidate (1, 2)
    // pairs a source with another point's target.
    candidates({{0, 0}, {1, 1}, {1, 2}});
    // The first stored result is always a new best, so the call returns true.
    EXPECT_TRUE(reg->evalClique({}));
    const RegistrationResult r = reg->getRegistrationResult();
    EXPECT_TRUE(r.getTransformation().isIdentity());
    // All three candidates count as correspondences, but only two as inliers.
    EXPECT_EQ(r.getFitness(), 2);
    EXPECT_TRUE(r.getCliqueVertices().empty());
    // The whole source cloud is moved, even under the identity.
    EXPECT_EQ(reg->transformed_source_cloud->size(), 4u);
    // The Info lines give the clique's match count, inliers, correspondences and inlier RMSE, in
    // that order.
    EXPECT_EQ(messages("default", el::Level::Info),
              (std::vector<std::string>{"corres->size(): 0", "Inliers: 2", "Correspondences: 3", "Inlier RMSE: 0"}));
}

TEST_F(EvaluationTest, IndicesOutOfRangeThrowBeforeAnythingChanges) {
    clouds(tetrahedron(), tetrahedron());
    // Candidate 2 names source 7 of four points and candidate 3 a negative target.
    candidates({{0, 0}, {1, 1}, {7, 2}, {2, -1}});
    // Cliques naming a candidate past the end or below 0, a valid one next to a bad one, and valid
    // positions whose candidates hold bad points.
    for (const V& clique : {V{4}, V{-1}, V{0, 4}, V{2}, V{3}, V{1, 2}}) {
        SCOPED_TRACE(testing::Message() << "clique of " << clique.size() << " starting " << clique[0]);
        EXPECT_THROW(reg->evalClique(clique), std::out_of_range);
        EXPECT_EQ(runtime_error_of([&] { reg->getRegistrationResults(); }), kNoResults);
        // Nothing is stored and the source cloud is not moved before the throw.
        EXPECT_TRUE(reg->transformed_source_cloud->empty());
    }
    // A bad candidate outside the clique is met by the scoring, after the cloud was moved.
    EXPECT_THROW(reg->evalClique({0, 1}), std::out_of_range);
    EXPECT_EQ(runtime_error_of([&] { reg->getRegistrationResults(); }), kNoResults);
    EXPECT_EQ(reg->transformed_source_cloud->size(), 4u);
}

TEST_F(EvaluationTest, RmseIsTakenOverTheMatchesSquaredDistances) {
    // Squared distances 0.01 and 0.03: sqrt((0.01 + 0.03) / 2) = sqrt(0.02).
    clouds(rows({{0, 0, 0}, {10, 0, 0}}), rows({{0.1f, 0, 0}, {10.0f + std::sqrt(0.03f), 0, 0}}));
    candidates({{0, 0}, {1, 1}});
    reg->evalClique({});
    const RegistrationResult r = reg->getRegistrationResults().back();
    EXPECT_EQ(r.getNumberCorrespondences(), 2);
    EXPECT_EQ(r.getFitness(), 2);
    EXPECT_NEAR(r.getInlierRmse(), 0.1414214f, 1e-6f);
    const pcl::Correspondences matches = r.getCliqueMatchSet();
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[1].index_query, 1);
    EXPECT_EQ(matches[1].index_match, 1);
    // A match stores the squared distance, 0.03, not the distance.
    EXPECT_NEAR(matches[1].distance, 0.03f, 1e-6f);
}

TEST_F(EvaluationTest, ACandidateExactlyAtTheThresholdIsNoInlier) {
    // Under the identity the first pair is exactly 0.5 apart and the second 0.25.
    clouds(rows({{0, 0, 0}, {5, 0, 0}}), rows({{0.5f, 0, 0}, {5.25f, 0, 0}}));
    candidates({{0, 0}, {1, 1}});
    reg->evalClique({});
    // The threshold is strict: 0.5 is no inlier, 0.25 is, so the fitness is 1.
    EXPECT_EQ(reg->getRegistrationResult().getFitness(), 1);
}

TEST_F(EvaluationTest, NoMatchScoresZeroAndNeverBecomesTheBest) {
    // The target is shifted by 10, far beyond the 0.5 threshold.
    clouds(tetrahedron(), moved(tetrahedron(), Eigen::Affine3f(Eigen::Translation3f(10, 0, 0))));
    candidates({{0, 0}, {1, 1}});
    // A result with nothing matched does not count as a new best, and the call returns false.
    EXPECT_FALSE(reg->evalClique({}));
    const RegistrationResult r = reg->getRegistrationResults().back();
    EXPECT_EQ(r.getFitness(), 0);
    EXPECT_EQ(r.getNumberCorrespondences(), 0);
    EXPECT_EQ(r.getInlierRmse(), 0.0f);
    EXPECT_TRUE(reg->getRegistrationResult().getCliqueVertices().empty());
    // With nothing matched no Info line is written.
    EXPECT_TRUE(messages("default", el::Level::Info).empty());
}

TEST_F(EvaluationTest, EqualFitnessKeepsTheFirstResult) {
    clouds(tetrahedron(), tetrahedron());
    candidates({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    // Three exact pairs move the tetrahedron onto itself, so all four candidates are inliers.
    EXPECT_TRUE(reg->evalClique({0, 1, 2}));
    const std::size_t lines = records.size();
    // The second clique also scores 4; a tie is no improvement and returns false.
    EXPECT_FALSE(reg->evalClique({1, 2, 3}));
    EXPECT_EQ(reg->getRegistrationResults().size(), 2u);
    EXPECT_EQ(reg->getRegistrationResult().getCliqueVertices(), (V{0, 1, 2}));
    EXPECT_EQ(reg->getRegistrationResult().getFitness(), 4);
    // Only the first evaluation wrote its four Info lines.
    EXPECT_EQ(messages("default", el::Level::Info).size(), 4u);
    EXPECT_GT(records.size(), lines) << "the second evaluation is still timed";
}

TEST_F(EvaluationTest, RunsOfOneTargetPointAreSearchedOnce) {
    // Target points 5 and 7 have a source point nearby; candidates 0 and 1 share target 5.
    Eigen::MatrixXf target = Eigen::MatrixXf::Constant(8, 3, 100.0f);
    // Only target points 5 and 7 lie near a source point: 0.1 from source 0 and 0.1 from source 2.
    // All other target points sit at (100, 100, 100).
    target.row(5) << 0.1f, 0, 0;
    target.row(7) << 2.1f, 0, 0;
    clouds(rows({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}), target);
    // Candidates 0 and 1 form a run sharing target 5; candidate 2 alone uses target 7.
    candidates({{0, 5}, {1, 5}, {2, 7}});
    reg->evalClique({});
    const pcl::Correspondences matches = reg->getRegistrationResults().back().getCliqueMatchSet();
    // One match for the run on target 5 and one for target 7, with the indices checked below.
    ASSERT_EQ(matches.size(), 2u);
    EXPECT_EQ(matches[0].index_query, 0);
    EXPECT_EQ(matches[0].index_match, 0);
    EXPECT_EQ(matches[1].index_query, 2);
    EXPECT_EQ(matches[1].index_match, 2);
}

TEST_F(EvaluationTest, KeypointsAreTheEvaluationPoints) {
    // The clouds are two equal points each, useless for scoring, so any correct result must come
    // from the keypoints.
    clouds(ones(2, 3), ones(2, 3));
    reg->setSourceKeypoints(tetrahedron());
    reg->setTargetKeypoints(moved(tetrahedron(), known_motion()));
    GraphParameters p = all_pairs();
    p.use_keypoints = true;
    set_params(*reg, p);
    candidates({{0, 0}, {1, 1}, {2, 2}, {3, 3}});
    // All four true keypoint pairs are enough to recover the motion.
    reg->evalClique({0, 1, 2, 3});
    const RegistrationResult r = reg->getRegistrationResult();
    EXPECT_LT(rotation_error_degrees(r.getTransformation(), known_motion()), 0.01);
    EXPECT_EQ(r.getFitness(), 4);
    // With keypoints in use, the moved cloud is the four source keypoints, not the two cloud
    // points.
    EXPECT_EQ(reg->transformed_source_cloud->size(), 4u);
}

TEST_F(EvaluationTest, ScoringIsTimedUnderTheMembersFullSignature) {
    clouds(tetrahedron(), tetrahedron());
    candidates({{0, 0}});
    reg->evalClique({0});
    // The scope is named by the member's full signature with its template arguments, as the
    // compiler spells it.
    const std::string scope =
        "vardok::RegistrationResult vardok::Registration<PointT, FeatureT, GraphT>::"
        "getRegistrationResultAndCorrespondences() [with PointT = pcl::PointXYZI; FeatureT = pcl::FPFHSignature33; "
        "GraphT = Ugraph<BBIntrin>]";
    EXPECT_EQ(timed_scopes(), std::vector<std::string>{scope});
    const std::vector<std::string> lines = messages("performance", el::Level::Info);
    // Three performance lines: two checkpoints, then the scope's own time.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("Performance checkpoint [INLIERS] for block [" + scope + "]", 0), 0u) << lines[0];
    EXPECT_EQ(lines[1].rfind("Performance checkpoint [CORRESPONDENCES] for block [" + scope + "]", 0), 0u) << lines[1];
}

// The vertex-weighted instance runs the same pipeline; only its graph and scope name differ.
TEST_F(RegistrationTest, WeightedInstanceRunsThePipelineOverItsOwnGraph) {
    using WReg = Probe<ugraph_w>;
    // The weighted generator builds a graph with a weight per vertex, the structure read as
    // graph.g and graph.w below.
    auto generator = std::make_shared<vardok::WeightedGraphGenerator<P, F>>();
    auto solver = std::make_shared<ScriptedSolver<ugraph_w>>();
    // The true pairs 0->0 to 3->3 fix the motion without any search.
    solver->final_clique = {0, 7, 14, 21};
    WReg reg(parts.detector, parts.extractor, generator, solver);
    six_point_scene(reg);
    const RegistrationResult best = reg.compute();
    EXPECT_EQ(best.getFitness(), 6);
    // The object's graph holds all 36 candidates and one weight for each.
    EXPECT_EQ(reg.graph.g.number_of_vertices(), 36);
    EXPECT_EQ(reg.graph.w.size(), 36u);
    const std::vector<std::string> scopes = timed_scopes();
    EXPECT_EQ(std::count(scopes.begin(), scopes.end(),
                         "vardok::RegistrationResult vardok::Registration<PointT, FeatureT, GraphT>::"
                         "getRegistrationResultAndCorrespondences() [with PointT = pcl::PointXYZI; FeatureT = "
                         "pcl::FPFHSignature33; GraphT = Graph_W<Ugraph<BBIntrin>, double>]"),
              1);

    // The generator's own graph is still built after the run.
    ASSERT_EQ(generator->graph.w.size(), 36u);
    GraphParameters p = all_pairs();
    p.knn = 5;
    // A changed knn pushes the parameters, which clears the generator's graph and its weights.
    set_params(reg, p);
    EXPECT_EQ(generator->graph.g.number_of_vertices(), 0);
    EXPECT_TRUE(generator->graph.w.empty());
}

/// A bumpy surface sampled on a grid in scan order, seen from well above (the normals are turned
/// towards the origin, so the viewpoint must lie on the same side for both clouds).
Eigen::MatrixXf bumpy_surface(int n, float step, std::mt19937& rng) {
    // Thirty Gaussian bumps at random places, heights between -0.08 and 0.08 and widths between
    // 0.04 and 0.12, so that the surface has shape for the descriptors.
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    struct Bump {
        float x, y, height, width;
    };
    std::vector<Bump> bumps;
    const float side = n * step;
    for (int k = 0; k < 30; ++k)
        bumps.push_back({unit(rng) * side, unit(rng) * side, (unit(rng) - 0.5f) * 0.16f, 0.04f + unit(rng) * 0.08f});
    // Point r * n + c is grid row r, column c; x and y are centred on the origin and z is lowered
    // by 1.5.
    Eigen::MatrixXf points(n * n, 3);
    for (int r = 0; r < n; ++r)
        for (int c = 0; c < n; ++c) {
            const float x = c * step;
            const float y = r * step;
            float z = 0.0f;
            for (const Bump& b : bumps)
                z += b.height * std::exp(-((x - b.x) * (x - b.x) + (y - b.y) * (y - b.y)) / (2 * b.width * b.width));
            points.row(r * n + c) << x - side / 2, y - side / 2, z - 1.5f;
        }
    return points;
}

// Features computed by the pipeline on a surface and its moved, noisy copy. The normal radius is
// the cloud's resolution, which on a grid would leave each point its four nearest neighbours only,
// so both resolutions are preset to two grid steps. The edge threshold stays below one step, so
// that a match off by one grid point cannot join the true ones.
TEST_F(RegistrationTest, RegistersAMovedNoisyCopyEndToEnd) {
    // 30 x 30 = 900 points with a grid of side 30 * 0.033 = 0.99.
    const int n = 30;
    const float step = 0.033f;
    std::mt19937 rng(5);
    const Eigen::MatrixXf source = bumpy_surface(n, step, rng);
    const Eigen::Affine3f motion = Eigen::Translation3f(0.3f, -0.2f, 0.5f) *
                                   Eigen::AngleAxisf(static_cast<float>(M_PI / 6),
                                                     Eigen::Vector3f(1, 2, 3).normalized());
    // The target is the source moved and then given noise of standard deviation 0.1 * step =
    // 0.0033 on each coordinate.
    Eigen::MatrixXf target = moved(source, motion);
    std::normal_distribution<float> noise(0.0f, 0.1f * step);
    for (Eigen::Index i = 0; i < target.rows(); ++i)
        for (int j = 0; j < 3; ++j) target(i, j) += noise(rng);

    auto reg = parts.make();
    reg->setSourceCloud(source);
    reg->setTargetCloud(target);
    // 2 * step = 0.066 as both resolutions, so the normal radius reaches past the four nearest
    // grid neighbours.
    reg->setSourceCloudResolution(2 * step);
    reg->setTargetCloudResolution(2 * step);
    GraphParameters p;
    // knn 1 keeps one candidate per point.
    p.knn = 1;
    p.rejection_threshold = 1e9f;  // FPFH bins are percentages: squared distances run into the thousands
    // 0.6 * step = 0.0198, below one grid step.
    p.edge_threshold = 0.6f * step;
    set_params(*reg, p);
    const RegistrationResult best = reg->compute();

    // Within 2 degrees and two grid steps of the true motion, with at least 30 inliers.
    EXPECT_LT(rotation_error_degrees(best.getTransformation(), motion), 2.0);
    EXPECT_LT(translation_error(best.getTransformation(), motion), 2.0 * step);
    EXPECT_GE(best.getFitness(), 30);
    // Features were extracted for every source point, since keypoints are off.
    EXPECT_EQ(reg->source_features->size(), source.rows());
    const std::vector<std::string> scopes = timed_scopes();
    // The extractor runs twice, once per cloud, within one feature stage.
    const std::pair<const char*, int> expected_scopes[] = {{"Registration::computeNormals()", 1},
                                                           {"Registration::computeFeatures()", 1},
                                                           {"FPFHFeatureExtractor::extractFeatures()", 2},
                                                           {"Registration::computeGraph()", 1}};
    for (const auto& [scope, count] : expected_scopes)
        EXPECT_EQ(std::count(scopes.begin(), scopes.end(), scope), count) << scope;
}

// Values a search tree cannot sum in single precision are refused where they are set, naming the
// entry; the member keeps what it had. NaN and infinite descriptor bins stay allowed.
TEST_F(RegistrationTest, SettersRefuseWhatTheSearchTreesCannotHold) {
    auto reg = parts.make();
    six_point_scene(*reg);
    const auto kept_cloud = reg->source_cloud;
    Eigen::MatrixXf huge = six_points();
    // Row 4, column 1 is set to 2e38, far beyond the 1e15 bound.
    huge(4, 1) = 2e38f;
    Eigen::MatrixXf nan = six_points();
    nan(2, 2) = NAN;
    Eigen::MatrixXf wide = ones(6, 33);
    // The last bin of the last row is set to -1e16, past the bound in the negative direction.
    wide(5, 32) = -1e16f;
    // Each refusal names the setter, the bound and the first entry that breaks it, with its row,
    // column and value.
    const std::pair<std::function<void()>, std::string> cases[] = {
        {[&] { reg->setSourceCloud(huge); },
         "Source cloud must have x, y, z of magnitude at most 1e+15: row 4, column 1 is 2e+38."},
        {[&] { reg->setTargetKeypoints(huge); },
         "Target keypoints must have x, y, z of magnitude at most 1e+15: row 4, column 1 is 2e+38."},
        {[&] { reg->setSourceKeypoints(nan); }, "Source keypoints must have finite x, y, z: row 2, column 2 is nan."},
        {[&] { reg->setTargetFeatures(wide); },
         "Target features must have values of magnitude at most 1e+15: row 5, column 32 is -1e+16."},
        {[&] { reg->setSourceCloudResolution(NAN); }, "Source cloud resolution must be positive."},
        {[&] { reg->setTargetCloudResolution(1e39); },
         "Target cloud resolution must be at most 3.40282e+38 (single precision), got 1e+39."},
    };
    for (const auto& [call, message] : cases) {
        SCOPED_TRACE(message);
        try {
            call();
            ADD_FAILURE() << "accepted";
        } catch (const std::invalid_argument& e) {
            EXPECT_EQ(e.what(), message);
        }
    }
    // The refused source cloud left the stored cloud object in place.
    EXPECT_EQ(reg->source_cloud, kept_cloud);
    Eigen::MatrixXf odd = ones(6, 33);
    odd(0, 0) = NAN;
    odd(1, 1) = INFINITY;
    // NaN and infinite bins are accepted in descriptors, and 1e15 itself is within the bound.
    odd(2, 2) = 1e15f;
    EXPECT_NO_THROW(reg->setSourceFeatures(odd));
}

// A list emptied by the caller must not let a second run mix its results with the first's.
TEST_F(RegistrationTest, SecondComputeAfterEmptyingTheCandidatesIsRefused) {
    auto reg = parts.make();
    six_point_scene(*reg);
    const RegistrationResult best = reg->compute();
    // What the first run stored, to compare after the refused second run.
    const std::size_t evaluated = reg->getRegistrationResults().size();
    const Eigen::MatrixXi inliers = reg->getInlierCorrespondences();
    // An emptied list would pass the generator's emptiness check, so the object must refuse on its
    // own.
    reg->getVertex()->clear();
    EXPECT_EQ(runtime_error_of([&] { reg->compute(); }),
              "Registration results are already computed; a registration object computes once.");
    // Results, inliers and the best clique are exactly those of the first run.
    EXPECT_EQ(reg->getRegistrationResults().size(), evaluated);
    EXPECT_EQ(reg->getInlierCorrespondences(), inliers);
    EXPECT_EQ(reg->getRegistrationResult().getCliqueVertices(), best.getCliqueVertices());
}

// The generator counts the three copies a run holds against the memory available, before the
// first row is allocated: 36 candidates need one block per row.
TEST_F(RegistrationTest, GraphLargerThanTheMemoryAvailableIsRefusedBeforeAllocating) {
    struct Restore {
        // The destructor puts 0 back even when an assertion leaves the test early, so later tests
        // do not inherit a small limit.
        ~Restore() { com::set_available_memory_for_testing(0); }
    } restore;
    auto reg = parts.make();
    six_point_scene(*reg);
    // One byte less than three copies of 36 rows of 8 bytes and one BBIntrin block each.
    com::set_available_memory_for_testing(3 * 36 * (8.0 + sizeof(BBIntrin)) - 1);
    const std::string text = runtime_error_of([&] { reg->compute(); });
    EXPECT_EQ(text.rfind("Not enough memory for the correspondence graph of 36 candidates: a run holds it three "
                         "times, ",
                         0),
              0u)
        << text;
    // The refusal came before the generator built any graph.
    EXPECT_EQ(parts.generator->graph.number_of_vertices(), 0);
    // The default search reserves by the graph's edges: it is counted once the graph is built.
    EXPECT_EQ(parts.solver->searchBytesBeforeGraph(36), 0);
    // With 0 the run needs no override and completes with all six true pairs.
    com::set_available_memory_for_testing(0);
    reg = parts.make();
    six_point_scene(*reg);
    EXPECT_EQ(reg->compute().getFitness(), 6);
}

// Without features the weighted search's reservation is known from the candidate count alone,
// before any stage: the graph's three copies and that reservation must fit together, or the run is
// refused before the graph is built. The figure counts the search of the algorithm asked for
// (CliqueWeighted_MO for 3 and 4) and, for ordering 2, the RLF ordering at its worst.
TEST_F(RegistrationTest, AllPairsRunWhoseWeightedSearchWouldNotFitIsRefusedBeforeTheGraph) {
    struct Restore {
        ~Restore() { com::set_available_memory_for_testing(0); }
    } restore;
    using GW = Graph_W<Ugraph<BBIntrin>, double>;
    // Per candidate: 8 bytes, a BBIntrin block, a correspondence and a double weight, held three
    // times.
    const double graph = 3 * 36 * (8.0 + sizeof(BBIntrin) + sizeof(pcl::Correspondence) + sizeof(double));
    // Algorithms 1 to 4, each with ordering 0 and ordering 2, the RLF ordering.
    for (int algorithm = 1; algorithm <= 4; ++algorithm) {
        for (int ordering : {0, 2}) {
            SCOPED_TRACE(testing::Message() << "algorithm " << algorithm << " ordering " << ordering);
            // The reservation the chosen search would make for 36 vertices, from the library's own
            // figure.
            const double search = CliqueWeightedBase<GW>::reserved_bytes(36, algorithm >= 3,
                                                                         ordering == 2 ? clqo::RLF : clqo::NONE);
            auto generator = std::make_shared<vardok::WeightedGraphGenerator<P, F>>();
            auto solver = std::make_shared<vardok::WeightedCliqueSolver<ugraph_w>>();
            solver->clique_params.algorithm = algorithm;
            solver->clique_params.ordering = ordering;
            // The generator and solver are shared between the refused and the fitting object of
            // each pass.
            Probe<ugraph_w> refused(parts.detector, parts.extractor, generator, solver);
            six_point_scene(refused);
            // One byte short of graph plus search is refused.
            com::set_available_memory_for_testing(graph + search - 1);
            const std::string text = runtime_error_of([&] { refused.compute(); });
            EXPECT_EQ(text.rfind("Not enough memory for the correspondence graph of 36 candidates: a run holds it "
                                 "three times and its search reserves " +
                                     com::memory_text(search) + ", ",
                                 0),
                      0u)
                << text;
            // The refusal came before the generator built any graph.
            EXPECT_EQ(generator->graph.g.number_of_vertices(), 0);

            // The exact sum of graph and search fits: the bound is inclusive.
            com::set_available_memory_for_testing(graph + search);
            Probe<ugraph_w> fits(parts.detector, parts.extractor, generator, solver);
            six_point_scene(fits);
            EXPECT_EQ(fits.compute().getFitness(), 6);
        }
    }
}

// An evaluation searches the moved cloud through an index over the unmoved points; its matches,
// fitness and RMSE must be those of an index built over the moved points, to the bit.
TEST_F(RegistrationTest, EvaluationThroughTheUnmovedIndexMatchesAMovedIndex) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> coordinate(-1.0f, 1.0f);
    std::normal_distribution<float> noise(0.0f, 0.01f);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    // Counts matches where the two indexes named different but equally near points.
    int ties = 0;
    for (const float threshold : {0.005f, 0.03f, 0.2f}) {
        // At 500 the spacing between adjacent floats is coarser, so rounding differences are more
        // likely.
        for (const float offset : {0.0f, 500.0f}) {  // far from the origin, rounding is coarser
            SCOPED_TRACE(testing::Message() << "threshold " << threshold << ", offset " << offset);
            const int n = 1500;
            Eigen::MatrixXf source(n, 3);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < 3; ++j) source(i, j) = coordinate(rng) + offset;
            // Near twins, a few units in the last place apart, make the nearest point a close call.
            for (int i = 0; i + 1 < n; i += 10) {
                source.row(i + 1) = source.row(i);
                source(i + 1, 0) = std::nextafter(std::nextafter(source(i, 0), 1e9f), 1e9f);
            }
            const Eigen::Affine3f motion = Eigen::Translation3f(unit(rng), unit(rng), unit(rng)) *
                                           Eigen::AngleAxisf(unit(rng) * 3.0f,
                                                             Eigen::Vector3f(unit(rng), unit(rng), 1.0f).normalized());
            Eigen::MatrixXf target = moved(source, motion);
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < 3; ++j) target(i, j) += noise(rng);

            auto reg = parts.make();
            reg->setSourceCloud(source);
            reg->setTargetCloud(target);
            // Set directly on the object, since the candidates below are added by hand and no
            // graph is built.
            reg->graph_params.edge_threshold = threshold;
            // Candidates: every true pair and as many random ones, in runs of shared target points.
            std::uniform_int_distribution<int> point(0, n - 1);
            // Each target point i gets a true candidate (i, i) and a random one, so the list is
            // made of runs of two sharing a target point.
            for (int i = 0; i < n; ++i) {
                reg->vertices->emplace_back(i, i, 0.0f);
                reg->vertices->emplace_back(point(rng), i, 0.0f);
            }
            std::uniform_int_distribution<int> candidate(0, 2 * n - 1);
            for (int trial = 0; trial < 6; ++trial) {
                std::vector<int> clique;
                // Even trials use candidates 2 * k, the true pairs (k, k); odd trials use any
                // candidates.
                for (int k = 0; k < 3 + trial; ++k) clique.push_back(trial % 2 == 0 ? 2 * point(rng) : candidate(rng));
                // Scored through the index over the unmoved points.
                reg->evalClique(clique);
                const RegistrationResult unmoved = reg->getRegistrationResults().back();
                // Clearing moved_from makes the next scoring build an index over the moved points
                // instead.
                reg->moved_from.reset();  // forces an index over the moved points
                const RegistrationResult direct = reg->getRegistrationResultAndCorrespondences();
                EXPECT_EQ(unmoved.getFitness(), direct.getFitness());
                EXPECT_EQ(unmoved.getNumberCorrespondences(), direct.getNumberCorrespondences());
                EXPECT_EQ(unmoved.getInlierRmse(), direct.getInlierRmse());
                const pcl::Correspondences a = unmoved.getCliqueMatchSet(), b = direct.getCliqueMatchSet();
                ASSERT_EQ(a.size(), b.size());
                for (std::size_t k = 0; k < a.size(); ++k) {
                    // Two moved points at the same float distance are equally near; which one an
                    // index names depends on its shape, so only then may the point differ.
                    EXPECT_EQ(a[k].distance, b[k].distance);
                    EXPECT_EQ(a[k].index_match, b[k].index_match);
                    // A different query point is allowed only at equal distance, and each such tie
                    // is counted.
                    ties += a[k].index_query != b[k].index_query ? 1 : 0;
                }
                if (trial == 0) {
                    // The first trial's true pairs must match at least one point, so the
                    // comparison is never vacuous.
                    EXPECT_GT(a.size(), 0u);
                }
            }
        }
    }
    // The tie count is recorded with the test's result.
    RecordProperty("ties", ties);
}

}  // namespace
