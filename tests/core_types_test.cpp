/*
 * Checks the default values and the copying behaviour of the option and result types that the
 * solver adapter works with. The parameter structs are checked field by field against their
 * defaults. The scoped weight mode is checked at compile time for its conversions and size. The
 * registration result is checked for what its setters store, and the tests show that the vectors
 * and matrix its getters return can be changed without touching the stored ones. Copies of a
 * result are shown to keep separate lists.
 */
#include "core/Types.h"

#include <limits>
#include <type_traits>

#include <gtest/gtest.h>

namespace {

using vardok::CliqueParameters;
using vardok::GraphParameters;
using vardok::RegistrationResult;

TEST(GraphParametersTest, DefaultsInFieldOrder) {
    const GraphParameters p;
    EXPECT_EQ(p.knn, 3);
    EXPECT_FLOAT_EQ(p.edge_threshold, 0.05f);
    EXPECT_FLOAT_EQ(p.rejection_threshold, 0.1f);
    EXPECT_FLOAT_EQ(p.vertex_ratio, 2.0f);
    EXPECT_FALSE(p.mutual_correspondences);
    EXPECT_TRUE(p.use_features);
    EXPECT_FALSE(p.use_keypoints);
    EXPECT_FALSE(p.order_vertices);
    EXPECT_FALSE(p.ascending_order);
    EXPECT_FALSE(p.allow_small_graphs);
    EXPECT_EQ(p.minimum_number_vertices, 30);
    EXPECT_EQ(p.weight_mode, GraphParameters::WeightMode::FeatureDistance);
}

TEST(GraphParametersTest, WeightModeIsScopedAnd32Bits) {
    // These checks run at compile time, so the build fails if the enum becomes implicitly
    // convertible to int or changes size.
    static_assert(!std::is_convertible<GraphParameters::WeightMode, int>::value, "no implicit conversion");
    static_assert(sizeof(GraphParameters::WeightMode) == 4, "stored in 32 bits");
    EXPECT_EQ(static_cast<int>(GraphParameters::WeightMode::FeatureDistance), 0);
    EXPECT_EQ(static_cast<int>(GraphParameters::WeightMode::CosineSimilarity), 1);
}

TEST(CliqueParametersTest, DefaultsInFieldOrder) {
    const CliqueParameters p;
    EXPECT_EQ(p.algorithm, 2);
    EXPECT_EQ(p.ordering, 0);
    EXPECT_EQ(p.amts, 0);
    EXPECT_FLOAT_EQ(p.time_limit, 10.0f);
    EXPECT_FLOAT_EQ(p.time_limit_heur, 1.0f);
    EXPECT_FALSE(p.verbose);
    EXPECT_TRUE(p.use_callback);
    EXPECT_TRUE(p.log_path.empty());
}

TEST(RegistrationResultTest, DefaultResult) {
    const RegistrationResult r;
    // A tolerance of 0 means the default transformation must be the identity exactly.
    EXPECT_TRUE(r.getTransformation().isIdentity(0.0f));
    EXPECT_EQ(r.getInlierRmse(), 0.0f);
    EXPECT_EQ(r.getFitness(), 0);
    EXPECT_EQ(r.getNumberCorrespondences(), 0);
    EXPECT_TRUE(r.getCliqueVertices().empty());
    EXPECT_TRUE(r.getCliqueMatchSet().empty());
}

TEST(RegistrationResultTest, DefaultCorrespondenceFields) {
    // These defaults come from the library's own constructor, and the default result's match set
    // is built from such entries.
    const pcl::Correspondence c;
    EXPECT_EQ(c.index_query, 0);
    EXPECT_EQ(c.index_match, -1);
    EXPECT_EQ(c.distance, std::numeric_limits<float>::max());
}

TEST(RegistrationResultTest, SettersStoreAndGettersHandOutCopies) {
    RegistrationResult r;
    Eigen::Matrix4f t;
    // The matrix is filled row by row with 1 to 16, so t(0, 0) is 1, the value checked after the
    // copy is changed.
    for (int i = 0; i < 16; ++i) t(i / 4, i % 4) = static_cast<float>(i + 1);
    r.setTransformation(t);
    r.setInlierRmse(0.25f);
    r.setFitness(7);
    r.setNumberCorrespondences(5);
    r.setCliqueVertex({4, 1, 9});
    const pcl::Correspondence c(3, 8, 0.5f);
    r.addCliqueMatchSet(c);
    // The same match is added twice and kept twice; the list does not remove duplicates.
    r.addCliqueMatchSet(c);

    EXPECT_TRUE(r.getTransformation() == t);
    EXPECT_EQ(r.getInlierRmse(), 0.25f);
    EXPECT_EQ(r.getFitness(), 7);
    // The count is the caller's; appending matches does not touch it.
    EXPECT_EQ(r.getNumberCorrespondences(), 5);
    EXPECT_EQ(r.getCliqueVertices(), (std::vector<int>{4, 1, 9}));
    const pcl::Correspondences matches = r.getCliqueMatchSet();
    ASSERT_EQ(matches.size(), 2u);
    for (const pcl::Correspondence& m : matches) {
        EXPECT_EQ(m.index_query, 3);
        EXPECT_EQ(m.index_match, 8);
        EXPECT_EQ(m.distance, 0.5f);
    }

    // Changing the returned vector, list and matrix below must leave the stored ones as they were.
    std::vector<int> vertices = r.getCliqueVertices();
    vertices.push_back(12);
    vertices[0] = -1;
    pcl::Correspondences changed = r.getCliqueMatchSet();
    changed[0].index_query = 99;
    changed.clear();
    Eigen::Matrix4f copy = r.getTransformation();
    copy(0, 0) = -5.0f;
    EXPECT_EQ(r.getCliqueVertices(), (std::vector<int>{4, 1, 9}));
    ASSERT_EQ(r.getCliqueMatchSet().size(), 2u);
    EXPECT_EQ(r.getCliqueMatchSet()[0].index_query, 3);
    EXPECT_EQ(r.getTransformation()(0, 0), 1.0f);

    // setCliqueVertex replaces, and the stored list does not alias the argument.
    std::vector<int> replacement{2};
    r.setCliqueVertex(replacement);
    replacement[0] = 6;
    EXPECT_EQ(r.getCliqueVertices(), (std::vector<int>{2}));
}

TEST(RegistrationResultTest, CopiesShareNothing) {
    RegistrationResult a;
    a.setCliqueVertex({1, 2});
    a.addCliqueMatchSet(pcl::Correspondence(0, 1, 2.0f));
    // b is copied from a and then changed, and a must keep its own vertices and single match.
    RegistrationResult b = a;
    b.setCliqueVertex({5});
    b.addCliqueMatchSet(pcl::Correspondence(4, 4, 1.0f));
    EXPECT_EQ(a.getCliqueVertices(), (std::vector<int>{1, 2}));
    EXPECT_EQ(a.getCliqueMatchSet().size(), 1u);
    EXPECT_EQ(b.getCliqueMatchSet().size(), 2u);
}

}  // namespace
