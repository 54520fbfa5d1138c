/*
 * Tests cloudResolution, the ISS keypoint detector and the FPFH feature extractor on small
 * synthetic clouds. makeCloud, scannedBox and tripled build the inputs: a jittered box surface
 * with a known grid step, and a copy whose resolution is zero. estimateNormals supplies the
 * normals the FPFH fixture needs. The resolution cases check the median of consecutive distances,
 * including the wrap from the last point back to the first. The other tests check that refused
 * inputs yield a non-null empty cloud, that results are deterministic, and that the timing lines
 * reach the performance logger.
 */
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <easylogging++.h>
#include <gtest/gtest.h>
#include <pcl/features/normal_3d.h>
#include <pcl/search/kdtree.h>

#include "core/Features.h"
#include "tests/support.h"

namespace {

using Cloud = pcl::PointCloud<pcl::PointXYZI>;
using Normals = pcl::PointCloud<pcl::Normal>;

// Point order is kept exactly, which matters because the resolution is computed from distances
// between consecutive points.
Cloud::Ptr makeCloud(const std::vector<Eigen::Vector3f>& points) {
    Cloud::Ptr cloud(new Cloud);
    for (const auto& p : points) {
        pcl::PointXYZI q;
        q.getVector3fMap() = p;
        q.intensity = 7.0f;  // never read by the resolution
        cloud->push_back(q);
    }
    return cloud;
}

// Surface of a unit cube sampled like a scan: each face is a grid of cells x cells points,
// stored row by row, so consecutive points are one grid step apart except at row ends and the
// resolution is about the step 1 / cells. The seeded jitter keeps the faces from being exactly flat.
Cloud::Ptr scannedBox(int cells, unsigned seed) {
    // The fixed seed makes every call with the same arguments produce the same cloud, so the
    // determinism test compares two runs on one input.
    std::mt19937 rng(seed);
    // Sigma is 2% of the grid step; for 20 cells the step is 0.05 and sigma is 0.001, far too
    // small to move the median distance off the step.
    std::normal_distribution<float> jitter(0.0f, 0.02f / static_cast<float>(cells));
    const float step = 1.0f / static_cast<float>(cells);
    std::vector<Eigen::Vector3f> points;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {0.0f, 1.0f}) {
            for (int row = 0; row < cells; ++row) {
                for (int col = 0; col < cells; ++col) {
                    Eigen::Vector3f p;
                    // One coordinate is pinned to the face (0 or 1) and the other two sit at cell
                    // centres, e.g. row 0 of 20 gives 0.025; the cloud has 6 * cells * cells
                    // points, 2400 for 20 cells.
                    p[axis] = side;
                    p[(axis + 1) % 3] = (static_cast<float>(row) + 0.5f) * step;
                    p[(axis + 2) % 3] = (static_cast<float>(col) + 0.5f) * step;
                    points.push_back(p + Eigen::Vector3f(jitter(rng), jitter(rng), jitter(rng)));
                }
            }
        }
    }
    return makeCloud(points);
}

Normals::Ptr estimateNormals(const Cloud::Ptr& cloud, double radius) {
    pcl::NormalEstimation<pcl::PointXYZI, pcl::Normal> estimation;
    estimation.setInputCloud(cloud);
    // The search tree is built with sorted neighbour results, and the radius search uses the
    // radius the caller passes.
    estimation.setSearchMethod(pcl::search::KdTree<pcl::PointXYZI>::Ptr(new pcl::search::KdTree<pcl::PointXYZI>(true)));
    estimation.setRadiusSearch(radius);
    Normals::Ptr normals(new Normals);
    estimation.compute(*normals);
    return normals;
}

// Every point three times: two of every three consecutive distances are 0, so the resolution is 0.
Cloud::Ptr tripled(const Cloud& cloud) {
    Cloud::Ptr out(new Cloud);
    for (const auto& p : cloud)
        for (int k = 0; k < 3; ++k) out->push_back(p);
    return out;
}

// All three entry points must agree on every case, and each takes the value at position size / 2
// of the sorted distances.
TEST(CloudResolution, MedianOfConsecutiveDistancesWithWrapAround) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Eigen::Vector3f a(0, 0, 0), b(1, 0, 0);
    struct Case {
        const char* name;
        std::vector<Eigen::Vector3f> points;
        double expected;
    };
    const std::vector<Case> cases = {
        {"empty", {}, 0.0},
        {"one point", {{5, 5, 5}}, 0.0},
        // 3 there and 3 back.
        {"two points 3 apart", {{0, 0, 0}, {0, 3, 0}}, 3.0},
        // Distances 4, 1, 3, 2 sort to 1, 2, 3, 4; position 4 / 2 = 2 is the upper middle value.
        {"four points", {{0, 0, 0}, {4, 0, 0}, {5, 0, 0}, {2, 0, 0}}, 3.0},
        // Distances 1, 2, sqrt(5): the median is 2.
        {"three points", {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}, 2.0},
        // Distances 0, 0, 0, 1, 1: three zeros reach position 5 / 2 = 2.
        {"mostly repeated", {a, a, a, a, b}, 0.0},
        // Distances 0, 1, 0, 1: two zeros of four do not reach position 2.
        {"half repeated", {a, a, b, b}, 1.0},
        // Distances 1, NaN, NaN, 1, 4: NaN sorts last, so position 2 holds 4.
        {"non-finite point", {{0, 0, 0}, {1, 0, 0}, {nan, nan, nan}, {3, 0, 0}, {4, 0, 0}}, 4.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Cloud::Ptr cloud = makeCloud(c.points);
        const Cloud::ConstPtr const_cloud = cloud;
        // EXPECT_EQ compares exactly, so every expected value here is an integer distance that
        // floats represent without rounding.
        EXPECT_EQ(vardok::cloudResolution(*cloud), c.expected);
        EXPECT_EQ(vardok::cloudResolution(const_cloud), c.expected);
        EXPECT_EQ((vardok::IFeatureExtractor<pcl::PointXYZI, pcl::FPFHSignature33>::computeCloudResolution(cloud)),
                  c.expected);
    }
}

// A null pointer of either kind, and nullptr passed to the extractor's static method, must give 0
// rather than failing.
TEST(CloudResolution, NullCloudHasResolutionZero) {
    EXPECT_EQ(vardok::cloudResolution(Cloud::Ptr()), 0.0);
    EXPECT_EQ(vardok::cloudResolution(Cloud::ConstPtr()), 0.0);
    EXPECT_EQ(vardok::FPFHFeatureExtractor<pcl::PointXYZI>::computeCloudResolution(nullptr), 0.0);
}

TEST(CloudResolution, ScannedBoxIsAboutOneGridStep) {
    // With 20 cells the step is 1 / 20 = 0.05; the tolerance of 0.005 allows for jitter and for
    // the larger jumps at row and face ends.
    EXPECT_NEAR(vardok::cloudResolution(*scannedBox(20, 1)), 0.05, 0.005);
}

// Two runs on one cloud must give the same keypoints in the same order, and every keypoint must be
// a subset point whose coordinates exactly equal those of a cloud point.
TEST(ISSKeypointDetector, FindsCloudPointsDeterministically) {
    const Cloud::Ptr cloud = scannedBox(20, 7);
    vardok::ISSKeypointDetector<pcl::PointXYZI> detector;
    const Cloud::Ptr first = detector.detect(cloud);
    const Cloud::Ptr second = detector.detect(cloud);

    ASSERT_NE(first, nullptr);
    ASSERT_FALSE(first->empty());
    EXPECT_LT(first->size(), cloud->size());
    ASSERT_EQ(first->size(), second->size());
    for (std::size_t i = 0; i < first->size(); ++i) {
        SCOPED_TRACE(i);
        const Eigen::Vector3f k = (*first)[i].getVector3fMap();
        EXPECT_EQ(k, (*second)[i].getVector3fMap());
        bool found = false;
        // Comparing coordinates exactly means keypoints must be copies of input points, not
        // interpolated positions.
        for (const auto& p : *cloud) found = found || p.getVector3fMap() == k;
        EXPECT_TRUE(found);
    }
}

// Each refused input must still return a non-null cloud, only an empty one.
TEST(ISSKeypointDetector, RefusedCloudsGiveEmptyKeypoints) {
    struct Case {
        const char* name;
        Cloud::Ptr cloud;
    };
    const std::vector<Case> cases = {
        {"null", nullptr},
        {"empty", makeCloud({})},
        {"one point", makeCloud({{1, 2, 3}})},
        {"resolution 0", tripled(*scannedBox(20, 7))},
    };
    vardok::ISSKeypointDetector<pcl::PointXYZI> detector;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Cloud::Ptr keypoints = detector.detect(c.cloud);
        ASSERT_NE(keypoints, nullptr);
        EXPECT_TRUE(keypoints->empty());
    }
}

class FPFHFeatureExtractorTest : public ::testing::Test {
protected:
    void SetUp() override {
        cloud = scannedBox(12, 3);
        // With 12 cells the resolution is about 1 / 12, so the radius of about 0.25 covers a few
        // grid rings around each point.
        normals = estimateNormals(cloud, 3 * vardok::cloudResolution(*cloud));
        ASSERT_EQ(normals->size(), cloud->size());
    }

    // Checks one descriptor's layout: the size must be 33, every bin finite, and each 11-bin block
    // must sum to 100 within 0.01.
    static void expectDescriptor(const pcl::FPFHSignature33& d) {
        // Three 11-bin histograms, each normalised to 100.
        ASSERT_EQ(pcl::FPFHSignature33::descriptorSize(), 33);
        for (int h = 0; h < 3; ++h) {
            float sum = 0.0f;
            for (int bin = 0; bin < 11; ++bin) {
                ASSERT_TRUE(std::isfinite(d.histogram[h * 11 + bin]));
                sum += d.histogram[h * 11 + bin];
            }
            EXPECT_NEAR(sum, 100.0f, 1e-2f);
        }
    }

    Cloud::Ptr cloud;
    Normals::Ptr normals;
    vardok::FPFHFeatureExtractor<pcl::PointXYZI> extractor;
};

TEST_F(FPFHFeatureExtractorTest, OneDescriptorPerPointWithoutKeypoints) {
    const auto features = extractor.extractFeatures(cloud, nullptr, normals);
    ASSERT_NE(features, nullptr);
    ASSERT_EQ(features->size(), cloud->size());
    // A stride of 97 samples about nine of the 864 descriptors instead of checking all of them.
    for (std::size_t i = 0; i < features->size(); i += 97) {
        SCOPED_TRACE(i);
        expectDescriptor((*features)[i]);
    }
}

TEST_F(FPFHFeatureExtractorTest, KeypointsAreDescribedWithTheFullCloudsRadius) {
    // Every 41st point: the keypoints' own resolution is many grid steps, the cloud's is one. With
    // the cloud's radius a keypoint's descriptor equals that of the same point described with the
    // whole cloud.
    const std::size_t stride = 41;
    Cloud::Ptr keypoints(new Cloud);
    for (std::size_t i = 0; i < cloud->size(); i += stride) keypoints->push_back((*cloud)[i]);
    // This guard proves the keypoints' own resolution is far from the cloud's, so a radius taken
    // from the keypoints would change the descriptors and the comparison below would catch it.
    ASSERT_GT(vardok::cloudResolution(*keypoints), 5 * vardok::cloudResolution(*cloud));

    const auto all = extractor.extractFeatures(cloud, nullptr, normals);
    const auto described = extractor.extractFeatures(cloud, keypoints, normals);
    ASSERT_EQ(described->size(), keypoints->size());
    for (std::size_t k = 0; k < keypoints->size(); ++k) {
        SCOPED_TRACE(k);
        expectDescriptor((*described)[k]);
        for (int bin = 0; bin < 33; ++bin)
            EXPECT_NEAR((*described)[k].histogram[bin], (*all)[k * stride].histogram[bin], 1e-3f);
    }
}

TEST_F(FPFHFeatureExtractorTest, RefusedInputsGiveNoDescriptors) {
    const Cloud::Ptr repeated = tripled(*cloud);
    // The normals match the tripled cloud in size, so only the zero resolution can cause the
    // refusal.
    const Normals::Ptr repeated_normals(new Normals(repeated->size(), 1, pcl::Normal(0, 0, 1)));
    // Half as many normals as points makes the size check, not the resolution, cause the refusal.
    const Normals::Ptr half_normals(new Normals(cloud->size() / 2, 1, pcl::Normal(0, 0, 1)));
    struct Case {
        const char* name;
        Cloud::Ptr cloud;
        Cloud::Ptr keypoints;
        Normals::Ptr normals;
    };
    const std::vector<Case> cases = {
        {"empty keypoint cloud", cloud, Cloud::Ptr(new Cloud), normals},
        {"resolution 0", repeated, nullptr, repeated_normals},
        {"empty cloud", makeCloud({}), nullptr, Normals::Ptr(new Normals)},
        {"one point", makeCloud({{1, 2, 3}}), nullptr, Normals::Ptr(new Normals(1, 1, pcl::Normal(0, 0, 1)))},
        {"null cloud", nullptr, nullptr, normals},
        {"null normals", cloud, nullptr, nullptr},
        {"fewer normals than points", cloud, nullptr, half_normals},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto features = extractor.extractFeatures(c.cloud, c.keypoints, c.normals);
        ASSERT_NE(features, nullptr);
        EXPECT_TRUE(features->empty());
    }
}

TEST_F(FPFHFeatureExtractorTest, TimesTheExtractionAndTheResolutionOnThePerformanceLogger) {
    // log collects the messages that the checks below read for the performance logger at Info
    // level.
    ElCapture log;
    extractor.extractFeatures(cloud, nullptr, normals);

    // The resolution scope is nested, so it reports first.
    const std::vector<std::string> lines = log.messages("performance", el::Level::Info);
    // Exactly two lines means one per timed scope, so an extra resolution call or a missing scope
    // fails the test.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("[IFeatureExtractor::computeCloudResolution()]"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("[FPFHFeatureExtractor::extractFeatures()]"), std::string::npos) << lines[1];
}

}  // namespace
