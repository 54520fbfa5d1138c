/*
 * Tests the simple and weighted correspondence-graph generators: input refusal and its order, full
 * pairing without features, the strict edge rule, descriptor matching by ratio and by mutual
 * check, weights, size limits, and two guards of the edge pass. Each test builds small clouds and
 * descriptors with the helpers below, calls generate with a fresh empty candidate list, and then
 * checks four things: the list it filled, the returned graph, the graph kept in the generator and
 * the log records held by the fixture. Loops that reuse the fixture clear those records between
 * cases, so each message check sees only one run.
 */
#include "core/Graph.h"

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include <easylogging++.h>
#include <gtest/gtest.h>

#include "core/impl/Graph.hpp"
#include "tests/support.h"

namespace {

using vardok::GraphParameters;
using vardok::ugraph;
using vardok::ugraph_w;
using Simple = vardok::SimpleGraphGenerator<pcl::PointXYZI, pcl::FPFHSignature33>;
using Weighted = vardok::WeightedGraphGenerator<pcl::PointXYZI, pcl::FPFHSignature33>;
using Cloud = pcl::PointCloud<pcl::PointXYZI>;
using Features = pcl::PointCloud<pcl::FPFHSignature33>;

// Records what the generators write and keeps it off the console.
class GraphGeneratorTest : public ::testing::Test {
protected:
    // Returns the captured message texts of one level; the tests compare them as ordered vectors,
    // so both the order and the count of log calls matter.
    std::vector<std::string> messages(el::Level level) const { return log.messages(level); }

    // Collects the log output of the generators for the fixture, so tests can assert on exact
    // texts and the console stays quiet.
    ElCapture log;
    // Declared after log because members initialise in declaration order; the reference is bound
    // to the list of an already constructed capture and lets tests read or clear it directly.
    std::vector<ElRecord>& records = log.records;
};

// Builds one point per triple with intensity 0; each inner vector must hold at least three values,
// read as x, y and z.
Cloud::Ptr cloud(const std::vector<std::vector<float>>& xyz) {
    Cloud::Ptr c(new Cloud);
    for (const std::vector<float>& p : xyz) {
        pcl::PointXYZI q;
        q.x = p[0];
        q.y = p[1];
        q.z = p[2];
        q.intensity = 0.0f;
        c->push_back(q);
    }
    return c;
}

// n points on the x axis, one unit apart.
Cloud::Ptr line(int n) {
    std::vector<std::vector<float>> xyz;
    // For example, line(3) gives (0,0,0), (1,0,0) and (2,0,0); n of 0 or less gives an empty
    // cloud.
    for (int i = 0; i < n; ++i) xyz.push_back({static_cast<float>(i), 0.0f, 0.0f});
    return cloud(xyz);
}

// Each descriptor lists its leading bins; the other bins are 0.
Features::Ptr features(const std::vector<std::vector<float>>& leading_bins) {
    // Descriptors come out in input order, so descriptor i pairs with point i of a cloud of the
    // same size.
    Features::Ptr f(new Features);
    for (const std::vector<float>& bins : leading_bins) {
        pcl::FPFHSignature33 d;
        // Every bin is zeroed first, so descriptors differ only in the listed bins and squared
        // distances can be worked out by hand.
        for (float& b : d.histogram) b = 0.0f;
        // For example, {3, 4} sets bins 0 and 1, and {} leaves a zero descriptor.
        for (std::size_t l = 0; l < bins.size(); ++l) d.histogram[l] = bins[l];
        f->push_back(d);
    }
    return f;
}

// Expected correspondence: query is the source index, match the target index, and distance is the
// squared descriptor distance, or the weight for the weighted generator.
struct Candidate {
    int query;
    int match;
    float distance;
};

// The size assertion returns from this helper before the loop can index past got; the caller goes
// on with its own checks. The distances are compared exactly because the expected values (1, 1.5,
// 2.25, 4, 960 and so on) are exact in float.
void expectCandidates(const pcl::Correspondences& got, const std::vector<Candidate>& expected) {
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE("candidate " + std::to_string(i));
        EXPECT_EQ(got[i].index_query, expected[i].query);
        EXPECT_EQ(got[i].index_match, expected[i].match);
        EXPECT_EQ(got[i].distance, expected[i].distance);
    }
}

// Every other field keeps its default; the logged defaults are KNN=3, Edge Threshold=0.05,
// Rejection Threshold=0.1, Vertex Ratio=2 and no mutual check.
GraphParameters withoutFeatures(int minimum) {
    GraphParameters p;
    p.use_features = false;
    p.minimum_number_vertices = minimum;
    return p;
}

// ---- validation ----

struct Inputs {
    // Together these defaults form a valid call: two points and two descriptors on each side, and
    // a non-null empty candidate list. Each validation case spoils this base.
    Cloud::Ptr source = line(2);
    Cloud::Ptr target = line(2);
    Features::Ptr source_features = features({{1.0f}, {2.0f}});
    Features::Ptr target_features = features({{1.0f}, {2.0f}});
    pcl::CorrespondencesPtr vertices = pcl::CorrespondencesPtr(new pcl::Correspondences);
};

// One refusal case: a trace label, a mutator that breaks the parameters or the inputs, and the
// exact text the invalid_argument must carry.
struct ValidationCase {
    const char* name;
    std::function<void(GraphParameters&, Inputs&)> spoil;
    const char* text;
};

TEST_F(GraphGeneratorTest, ValidationRefusesBadInputsInOrderWithoutSideEffects) {
    // Shared texts for cases that reach the same check by different routes.
    const char* keypoints = "Keypoints must be provided for graph generation.";
    const char* vertices_empty = "Vertices should be empty when generating a new graph.";
    const std::vector<ValidationCase> cases = {
        {"null source points", [](GraphParameters&, Inputs& in) { in.source.reset(); }, keypoints},
        {"null target points and knn 0",
         [](GraphParameters& p, Inputs& in) {
             // knn 0 alone would also be refused, so getting the keypoint text shows that the
             // point checks run before the knn check.
             in.target.reset();
             p.knn = 0;
         },
         keypoints},
        {"empty source points and null features",
         [](GraphParameters&, Inputs& in) {
             // Null features would also fail, so this case shows that the empty-cloud check comes
             // before any feature check.
             in.source->clear();
             in.source_features.reset();
         },
         "Keypoint clouds cannot be empty."},
        {"null target features", [](GraphParameters&, Inputs& in) { in.target_features.reset(); },
         "Features must be provided if use_features is true."},
        {"empty source features", [](GraphParameters&, Inputs& in) { in.source_features->clear(); },
         "Feature clouds cannot be empty."},
        {"fewer source features than points", [](GraphParameters&, Inputs& in) { in.source_features->resize(1); },
         "Keypoints and features must have the same size."},
        {"more target features than points", [](GraphParameters&, Inputs& in) { in.target_features->resize(3); },
         "Keypoints and features must have the same size."},
        {"features given without use_features",
         [](GraphParameters& p, Inputs& in) {
             // Target features are still set; one remaining feature cloud with use_features false
             // is enough for the refusal.
             p.use_features = false;
             in.source_features.reset();
         },
         "Features must not be provided if use_features is false."},
        {"knn 0", [](GraphParameters& p, Inputs&) { p.knn = 0; }, "KNN must be a positive integer."},
        {"edge threshold 0 before rejection -1",
         [](GraphParameters& p, Inputs&) {
             // Both values are bad; the edge-threshold text shows that it is checked before the
             // rejection threshold.
             p.edge_threshold = 0.0f;
             p.rejection_threshold = -1.0f;
         },
         "Edge threshold must be a positive float."},
        {"rejection threshold -0.1", [](GraphParameters& p, Inputs&) { p.rejection_threshold = -0.1f; },
         "Rejection threshold must be non-negative."},
        {"vertex ratio 0", [](GraphParameters& p, Inputs&) { p.vertex_ratio = 0.0f; },
         "Vertex ratio must be a positive float."},
        // A record filled by hand: NaN passes the sign tests, so it needs its own refusal.
        {"edge threshold NaN",
         [](GraphParameters& p, Inputs&) { p.edge_threshold = std::numeric_limits<float>::quiet_NaN(); },
         "edge_threshold must be a finite number, got nan."},
        {"vertex ratio infinite",
         [](GraphParameters& p, Inputs&) { p.vertex_ratio = std::numeric_limits<float>::infinity(); },
         "vertex_ratio must be a finite number, got inf."},
        {"rejection threshold NaN",
         [](GraphParameters& p, Inputs&) { p.rejection_threshold = std::numeric_limits<float>::quiet_NaN(); },
         "rejection_threshold must be a number (inf for no threshold), got nan."},
        {"minimum -1 before a non-empty list",
         [](GraphParameters& p, Inputs& in) {
             // The non-empty list would also be refused, so the minimum is checked before the list
             // contents.
             p.minimum_number_vertices = -1;
             in.vertices->emplace_back(0, 0, 0.0f);
         },
         "Minimum number of vertices must be non-negative."},
        {"null candidate list", [](GraphParameters&, Inputs& in) { in.vertices.reset(); },
         "Vertices must be provided for graph generation."},
        {"non-empty list before a bad weight mode",
         [](GraphParameters& p, Inputs& in) {
             // Here the list check wins over the weight mode, which is checked after it.
             in.vertices->emplace_back(0, 0, 0.0f);
             // 2 is cast into the enum without being one of its two named modes.
             p.weight_mode = static_cast<GraphParameters::WeightMode>(2);
         },
         vertices_empty},
        {"weight mode 2",
         [](GraphParameters& p, Inputs&) { p.weight_mode = static_cast<GraphParameters::WeightMode>(2); },
         "Invalid weight mode specified."},
        {"weight mode -1",
         [](GraphParameters& p, Inputs&) { p.weight_mode = static_cast<GraphParameters::WeightMode>(-1); },
         "Invalid weight mode specified."},
    };

    // Each case is run against both generators, with the same parameters and inputs.
    for (const ValidationCase& c : cases) {
        SCOPED_TRACE(c.name);
        GraphParameters params;
        // A minimum of 0 means an unspoiled run could not fail on size, so only the spoiled field
        // can cause the refusal.
        params.minimum_number_vertices = 0;
        Inputs in;
        c.spoil(params, in);
        // Size taken before the calls, to prove that a refused call leaves the caller's list as it
        // was; a null list counts as 0.
        const std::size_t listed = in.vertices ? in.vertices->size() : 0;

        Simple simple(params);
        // The graphs are filled beforehand (5 vertices; 4 vertices of weight 2.0), so any change
        // by a refused call would show in the checks below.
        simple.graph.init(5);
        Weighted weighted(params);
        weighted.graph.init(4, 2.0);
        for (int which = 0; which < 2; ++which) {
            try {
                if (which == 0)
                    simple.generate(in.source, in.target, in.source_features, in.target_features, in.vertices);
                else
                    weighted.generate(in.source, in.target, in.source_features, in.target_features, in.vertices);
                // Reached only if generate returned normally.
                ADD_FAILURE() << "no exception from generator " << which;
            } catch (const std::invalid_argument& e) {
                EXPECT_STREQ(e.what(), c.text);
            }
        }
        // Nothing at all is logged, not even the parameter line, so validation runs before the
        // first log call.
        EXPECT_TRUE(records.empty());
        if (in.vertices) {
            EXPECT_EQ(in.vertices->size(), listed);
        }
        EXPECT_EQ(simple.graph.number_of_vertices(), 5);
        EXPECT_EQ(weighted.graph.number_of_vertices(), 4);
        EXPECT_EQ(weighted.graph.weights(), std::vector<double>(4, 2.0));
    }
}

// ---- candidates and edges without features ----

// Source: s0 (0,0,0), s1 (1,0,0), s2 (0,2,0). Target: the same three points and t3 (10,0,0).
// Source pair distances 1, 2, sqrt 5; target pair distances 1, 2, sqrt 5, 10, 9, sqrt 104. Pairs
// of candidates that share no point are consistent only when a source pair maps onto the equal
// target pair, in either direction: 3 pairs x 2 = 6 edges among the 12 candidates.
Cloud::Ptr sourceTriangle() { return cloud({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}}); }
// t3 is 9, 10 or sqrt 104 from the other target points, none of which is a source distance, so no
// candidate that uses t3 gets an edge.
Cloud::Ptr targetTriangle() { return cloud({{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {10, 0, 0}}); }

// Shared by both generators: candidate 4 * i + j pairs source i with target j, which is the
// source-major order.
void expectTriangleGraph(const ugraph& g, const pcl::Correspondences& candidates) {
    ASSERT_EQ(candidates.size(), 12u);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(candidates[4 * i + j].index_query, i);
            EXPECT_EQ(candidates[4 * i + j].index_match, j);
        }
    ASSERT_EQ(g.number_of_vertices(), 12);
    // The edges are counted on a copy because g is held const here.
    ugraph copy = g;
    EXPECT_EQ(copy.number_of_edges(false), 6u);
    for (int u = 0; u < 12; ++u)
        for (int v = 0; v < 12; ++v) {
            const pcl::Correspondence& a = candidates[u];
            const pcl::Correspondence& b = candidates[v];
            // Two candidates that reuse a source point or a target point must never be joined,
            // whatever their distances.
            if (a.index_query == b.index_query || a.index_match == b.index_match) {
                EXPECT_FALSE(g.is_edge(u, v)) << u << " " << v;
            }
        }
    // (0,0)-(1,1) and (0,1)-(1,0) carry the unit pair; (0,0)-(1,3) would need 10 = 1.
    EXPECT_TRUE(g.is_edge(0, 5));
    // The reverse lookup must agree, so the adjacency is symmetric.
    EXPECT_TRUE(g.is_edge(5, 0));
    // Candidate 1 is (s0,t1) and 4 is (s1,t0): source distance 1 and target distance 1.
    EXPECT_TRUE(g.is_edge(1, 4));
    EXPECT_TRUE(g.is_edge(6, 9));  // (1,2)-(2,1): sqrt 5 both ways
    // Candidate 7 is (s1,t3): source distance 1 against target distance 10.
    EXPECT_FALSE(g.is_edge(0, 7));
}

TEST_F(GraphGeneratorTest, SimpleFullPairingIsSourceMajorAndSharesNoPointAlongAnEdge) {
    const Simple generator(withoutFeatures(12));
    pcl::CorrespondencesPtr vertices(new pcl::Correspondences);
    // Null descriptors are required here, since use_features is false.
    ugraph g = generator.generate(sourceTriangle(), targetTriangle(), nullptr, nullptr, vertices);

    ASSERT_NO_FATAL_FAILURE(expectTriangleGraph(g, *vertices));
    // Without features the simple generator leaves each candidate distance at 0.
    for (const pcl::Correspondence& c : *vertices) EXPECT_EQ(c.distance, 0.0f);
    EXPECT_EQ(g.n_edges, 6u);  // the generator fills the cache
    ASSERT_EQ(generator.graph.number_of_vertices(), 12);
    // The first word of row 0 holds the single edge 0–5; the graph kept in the generator must
    // carry the same bits as the graph it returned.
    EXPECT_EQ(generator.graph.rows[0].get_bitstring()[0], g.rows[0].get_bitstring()[0]);

    // The parameter line shows the defaults as formatted text, for example 0.05 and 2 without
    // trailing zeros.
    EXPECT_EQ(messages(el::Level::Debug),
              (std::vector<std::string>{"Generating graph with parameters: KNN=3, Edge Threshold=0.05, Rejection "
                                        "Threshold=0.1, Vertex Ratio=2, Mutual Correspondences=0, Use Features=0",
                                        "Generated full graph with 12 vertices."}));
    // 6 / 66 in single precision.
    EXPECT_EQ(messages(el::Level::Info),
              (std::vector<std::string>{"Edge density: 0.0909091", "Graph generated with 12 vertices and 6 edges."}));
    EXPECT_TRUE(messages(el::Level::Warning).empty());
    // Four records in total: one from generate, one from computeVertices and two from computeEdges
    // (density and summary), all on the default logger.
    ASSERT_EQ(records.size(), 4u);
    for (const ElRecord& r : records) EXPECT_EQ(r.logger, "default");
    EXPECT_NE(records[0].func.find("SimpleGraphGenerator"), std::string::npos);
    EXPECT_NE(records[0].func.find("generate"), std::string::npos);
    EXPECT_NE(records[1].func.find("computeVertices"), std::string::npos);
    EXPECT_NE(records[2].func.find("computeEdges"), std::string::npos);
    EXPECT_NE(records[3].func.find("computeEdges"), std::string::npos);
}

// Without features there is no descriptor distance, so cosine mode still gives each candidate the
// full weight of 1000.
TEST_F(GraphGeneratorTest, WeightedFullPairingWeighsEveryCandidate1000) {
    GraphParameters params = withoutFeatures(12);
    params.weight_mode = GraphParameters::WeightMode::CosineSimilarity;
    const Weighted generator(params);
    pcl::CorrespondencesPtr vertices(new pcl::Correspondences);
    const ugraph_w g = generator.generate(sourceTriangle(), targetTriangle(), nullptr, nullptr, vertices);

    ASSERT_NO_FATAL_FAILURE(expectTriangleGraph(g.g, *vertices));
    // The weighted generator writes the weight into the distance field of each candidate.
    for (const pcl::Correspondence& c : *vertices) EXPECT_EQ(c.distance, 1000.0f);
    EXPECT_EQ(g.weights(), std::vector<double>(12, 1000.0));
    EXPECT_EQ(generator.graph.weights(), std::vector<double>(12, 1000.0));

    EXPECT_EQ(messages(el::Level::Debug),
              (std::vector<std::string>{"Generating weighted graph with parameters: KNN=3, Edge Threshold=0.05, "
                                        "Rejection Threshold=0.1, Vertex Ratio=2, Mutual Correspondences=0, Use "
                                        "Features=0, Weight Mode=Cosine Similarity",
                                        "Generated full weighted graph with 12 vertices."}));
    EXPECT_EQ(messages(el::Level::Info),
              (std::vector<std::string>{"Edge density: 0.0909091",
                                        "Weighted graph generated with 12 vertices and 6 edges [Cosine Similarity]."}));
}

// Two source points 1 apart, two target points 1.5 apart: the two candidate pairs that share no
// point both have |dt - ds| = 0.5 exactly, in single precision too.
TEST_F(GraphGeneratorTest, EdgeRuleIsStrict) {
    struct Case {
        float threshold;
        std::uint64_t edges;
    };
    // 0.5 equals the gap, so no edge: the comparison is strict. The next float above 0.5 joins
    // both pairs, 0.25 joins none and 1.0 joins both.
    const std::vector<Case> cases = {
        {0.5f, 0},
        {std::nextafter(0.5f, 1.0f), 2},
        {0.25f, 0},
        {1.0f, 2},
    };
    const Cloud::Ptr source = cloud({{2, 3, 4}, {2, 3, 5}});
    // Both pairs are moved away from the origin; only distances within each cloud count.
    const Cloud::Ptr target = cloud({{-1, 0, 0}, {-1, 0, 1.5f}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.threshold);
        GraphParameters params = withoutFeatures(0);
        params.edge_threshold = c.threshold;
        const Simple generator(params);
        pcl::CorrespondencesPtr vertices(new pcl::Correspondences);
        ugraph g = generator.generate(source, target, nullptr, nullptr, vertices);
        // 2 x 2 = 4 candidates; 0 is (s0,t0), 3 is (s1,t1), 1 is (s0,t1) and 2 is (s1,t0).
        ASSERT_EQ(g.number_of_vertices(), 4);
        EXPECT_EQ(g.number_of_edges(false), c.edges);
        EXPECT_EQ(g.is_edge(0, 3), c.edges == 2);
        EXPECT_EQ(g.is_edge(1, 2), c.edges == 2);
    }
}

// Distances are rounded to float before they are compared: 3-4-5 and 6-8-10 triangles give
// exactly 5 and 10, so a threshold of 5 does not join them and the next float above does.
TEST_F(GraphGeneratorTest, EdgeRuleUsesRoundedDistancesOnSkewPoints) {
    // Source gap sqrt(9 + 16) = 5 and target gap sqrt(36 + 64) = 10, so |10 - 5| = 5 exactly.
    const Cloud::Ptr source = cloud({{1, 1, 1}, {4, 5, 1}});
    const Cloud::Ptr target = cloud({{0, 0, 0}, {0, 6, 8}});
    for (const float threshold : {5.0f, std::nextafter(5.0f, 6.0f)}) {
        GraphParameters params = withoutFeatures(0);
        params.edge_threshold = threshold;
        const Simple generator(params);
        pcl::CorrespondencesPtr vertices(new pcl::Correspondences);
        ugraph g = generator.generate(source, target, nullptr, nullptr, vertices);
        // Strict again: 5 is not below 5, but the next float is, which joins both pairs that share
        // no point.
        EXPECT_EQ(g.number_of_edges(false), threshold == 5.0f ? 0u : 2u);
    }
}

// ---- feature matching ----

struct MatchCase {
    // One matching case: source and target descriptor bins, a parameter change, and the candidates
    // expected in order.
    const char* name;
    std::vector<std::vector<float>> source;
    std::vector<std::vector<float>> target;
    std::function<void(GraphParameters&)> set;
    std::vector<Candidate> expected;
};

// Target descriptor (5, 0, 0) against sources whose squared distances are 4, 1 and 1.5
// (indices 0, 1, 2): sorted 1 (s1), 1.5 (s2), 4 (s0).
const std::vector<std::vector<float>> kChainSources = {{7, 0, 0}, {6, 0, 0}, {6, 0.5f, 0.5f}};
// There is a single target, so every candidate in these cases has match 0.
const std::vector<std::vector<float>> kChainTarget = {{5, 0, 0}};

// Mutual fixture on bin 0: sources 0, 10, 20; targets 1, 11.5, 12. Target 0 -> s0 (1) and s0 ->
// target 0: kept. Target 1 -> s1 (2.25) and s1 -> target 1 (2.25 < 4): kept. Target 2 -> s1 (4),
// but s1 -> target 1: dropped.
const std::vector<std::vector<float>> kMutualSources = {{0}, {10}, {20}};
// Targets 1 and 2 both have s1 as their nearest source, so the mutual check decides which of them
// keeps it.
const std::vector<std::vector<float>> kMutualTargets = {{1}, {11.5f}, {12}};

TEST_F(GraphGeneratorTest, FeatureMatchingRules) {
    const std::vector<MatchCase> cases = {
        {"ratio 2 stops at 4 > 2 x 1.5",
         kChainSources,
         kChainTarget,
         [](GraphParameters& p) { p.rejection_threshold = 1.5f; },
         {{1, 0, 1.0f}, {2, 0, 1.5f}}},
        {"ratio 3 keeps all three",
         kChainSources,
         kChainTarget,
         [](GraphParameters& p) {
             // Raising the ratio to 3 also admits s0 at 4.
             p.rejection_threshold = 1.5f;
             p.vertex_ratio = 3.0f;
         },
         {{1, 0, 1.0f}, {2, 0, 1.5f}, {0, 0, 4.0f}}},
        {"knn 1 keeps the nearest",
         kChainSources,
         kChainTarget,
         [](GraphParameters& p) {
             // One neighbour is asked for, so only s1 at 1 remains.
             p.rejection_threshold = 1.5f;
             p.knn = 1;
         },
         {{1, 0, 1.0f}}},
        {"ratio 0.5 refuses a nearest at distance 1",
         kChainSources,
         kChainTarget,
         [](GraphParameters& p) {
             // With this ratio even the nearest source at 1 is cut, which leaves the list empty.
             p.rejection_threshold = 1.5f;
             p.vertex_ratio = 0.5f;
         },
         {}},
        {"ratio 0.5 keeps a nearest at distance 0 only",
         {{5, 0, 0}, {6, 0, 0}},
         kChainTarget,
         [](GraphParameters& p) {
             // Default rejection of 0.1 with the exact match at 0: only the nearest survives and
             // s1 at 1 is cut.
             p.knn = 2;
             p.vertex_ratio = 0.5f;
         },
         {{0, 0, 0.0f}}},
        {"rejection equal to the nearest distance",
         kChainSources,
         kChainTarget,
         [](GraphParameters& p) { p.rejection_threshold = 1.0f; },
         {}},
        {"rejection 0 even for an exact match",
         {{5, 0, 0}, {6, 0, 0}},
         kChainTarget,
         [](GraphParameters& p) {
             // The nearest squared distance 0 is not below 0, so rejection is strict here too.
             p.knn = 2;
             p.rejection_threshold = 0.0f;
         },
         {}},
        {"mutual keeps two of three and ignores the ratio",
         kMutualSources,
         kMutualTargets,
         [](GraphParameters& p) {
             // The ratio of 0.5 would cut candidates in the plain path, yet both mutual pairs are
             // kept, so the mutual path does not apply it.
             p.mutual_correspondences = true;
             p.knn = 2;
             p.rejection_threshold = 10.0f;
             p.vertex_ratio = 0.5f;
         },
         {{0, 0, 1.0f}, {1, 1, 2.25f}}},
        {"the same descriptors by ratio",
         kMutualSources,
         kMutualTargets,
         [](GraphParameters& p) {
             // Without the mutual check, target 2 keeps s1 as well, so one source appears in two
             // candidates.
             p.knn = 1;
             p.rejection_threshold = 10.0f;
         },
         {{0, 0, 1.0f}, {1, 1, 2.25f}, {1, 2, 4.0f}}},
        {"mutual needs knn targets back",
         kChainSources,
         kChainTarget,
         [](GraphParameters& p) {
             // The only target can name s1 back once, fewer than knn 2 targets, so the mutual
             // check finds nothing.
             p.mutual_correspondences = true;
             p.knn = 2;
             p.rejection_threshold = 1.5f;
         },
         {}},
    };
    for (const MatchCase& c : cases) {
        SCOPED_TRACE(c.name);
        GraphParameters params;
        params.minimum_number_vertices = 0;
        c.set(params);
        const Simple generator(params);
        const Features::Ptr sf = features(c.source);
        const Features::Ptr tf = features(c.target);
        pcl::CorrespondencesPtr vertices(new pcl::Correspondences);
        // The point clouds are sized to match the descriptor counts, as validation demands.
        const ugraph g = generator.generate(line(static_cast<int>(sf->size())), line(static_cast<int>(tf->size())), sf,
                                            tf, vertices);
        expectCandidates(*vertices, c.expected);
        EXPECT_EQ(g.number_of_vertices(), static_cast<int>(c.expected.size()));
        // The warning appears exactly when no candidate survives.
        EXPECT_TRUE(messages(el::Level::Warning).empty() == !c.expected.empty());
        // Cleared so the next case's warning check sees only its own records.
        records.clear();
    }
}

TEST_F(GraphGeneratorTest, TooFewSourceDescriptorsSkipEveryTargetDescriptor) {
    GraphParameters params;
    // knn 4 asks for more neighbours than the 3 source descriptors can give.
    params.knn = 4;
    params.rejection_threshold = 100.0f;
    const Simple generator(params);
    pcl::CorrespondencesPtr vertices(new pcl::Correspondences);
    // Each of the 2 target descriptors is skipped in turn; the warnings name target indices 0 and
    // 1.
    const ugraph g = generator.generate(line(3), line(2), features(kChainSources), features({{5}, {6}}), vertices);

    EXPECT_TRUE(vertices->empty());
    // No candidates gives an empty graph with a warning, not a size exception.
    EXPECT_EQ(g.number_of_vertices(), 0);
    EXPECT_EQ(messages(el::Level::Warning),
              (std::vector<std::string>{
                  "Not enough neighbors found for keypoint 0. Expected 4, found 3. Skipping this keypoint.",
                  "Not enough neighbors found for keypoint 1. Expected 4, found 3. Skipping this keypoint.",
                  "No vertices found in the graph. Returning an empty graph."}));
    const std::vector<std::string> debug = messages(el::Level::Debug);
    ASSERT_FALSE(debug.empty());
    EXPECT_EQ(debug.back(), "Generated graph with 0 vertices.");
    ASSERT_GE(records.size(), 2u);
    // The first warning is logged from computeVertices; record 0 is the parameter line.
    EXPECT_NE(records[1].func.find("computeVertices"), std::string::npos);
}

// FPFH gives NaN bins to a point without neighbours; the kd-tree asserts on such a query, so the
// descriptor is reported as finding no neighbour instead of ending the process.
TEST_F(GraphGeneratorTest, NanTargetDescriptorFindsNoNeighbour) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const bool mutual : {false, true}) {
        SCOPED_TRACE(mutual ? "mutual" : "ratio");
        GraphParameters params;
        params.knn = 1;
        params.rejection_threshold = 10.0f;
        params.minimum_number_vertices = 0;
        params.mutual_correspondences = mutual;
        const Simple generator(params);
        pcl::CorrespondencesPtr vertices(new pcl::Correspondences);
        // Target 1 is NaN in bins 0 and 1; targets 0 and 2 sit at squared distance 1 from s0 and
        // s1, in both paths.
        generator.generate(line(2), line(3), features({{0}, {10}}), features({{1}, {nan, nan}, {11}}), vertices);
        expectCandidates(*vertices, {{0, 0, 1.0f}, {1, 2, 1.0f}});
        EXPECT_EQ(messages(el::Level::Warning),
                  std::vector<std::string>{
                      "Not enough neighbors found for keypoint 1. Expected 1, found 0. Skipping this keypoint."});
        records.clear();
    }
}

// ---- weights ----

TEST_F(GraphGeneratorTest, FeatureDistanceWeightsScaleByTheLargestDistance) {
    struct Case {
        const char* name;
        std::vector<std::vector<float>> target;
        std::vector<float> weights;
    };
    // Sources 0, 100, 200 on bin 0; each target has its own nearest source.
    const std::vector<std::vector<float>> sources = {{0}, {100}, {200}};
    const std::vector<Case> cases = {
        // distances 0, 2, 4 -> (1 - d / 4) x 1000
        {"0, 2, 4", {{0}, {101, 1}, {202}}, {1000, 500, 0}},
        // distances 1, 3: 1 - 1/3 = 0.6666666 -> 666.6666 -> 667
        {"1, 3", {{1}, {100, 1, 1, 1}}, {667, 0}},
        // every distance 0: the largest is taken as 1
        {"all 0", {{0}, {100}, {200}}, {1000, 1000, 1000}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GraphParameters params;
        params.knn = 1;
        // Rejection of 5 admits the largest squared distance used here, which is 4.
        params.rejection_threshold = 5.0f;
        params.minimum_number_vertices = 0;
        const Weighted generator(params);
        const Features::Ptr tf = features(c.target);
        pcl::CorrespondencesPtr vertices(new pcl::Correspondences);
        const ugraph_w g = generator.generate(line(3), line(static_cast<int>(tf->size())), features(sources), tf,
                                              vertices);
        // Each target's nearest source has the same index, so candidate i is (i, i).
        ASSERT_EQ(vertices->size(), c.weights.size());
        for (std::size_t i = 0; i < c.weights.size(); ++i) {
            EXPECT_EQ((*vertices)[i].index_query, static_cast<int>(i));
            EXPECT_EQ((*vertices)[i].index_match, static_cast<int>(i));
            EXPECT_EQ((*vertices)[i].distance, c.weights[i]);
            EXPECT_EQ(g.weights()[i], static_cast<double>(c.weights[i]));
        }
        // The weighted generator must not log the simple generator's summary text.
        for (const std::string& m : messages(el::Level::Debug))
            EXPECT_EQ(m.find("Generated graph with"), std::string::npos);
        records.clear();
    }
}

TEST_F(GraphGeneratorTest, CosineSimilarityWeights) {
    // s0 (3,4) ~ t0 (4,3): 24 / (25 + 1e-6) x 1000 = 959.99996 -> 960.
    // s1 zero ~ t1 (0,0,0.5): a zero descriptor weighs 0.
    // s2 bin 5 ~ t2 bins 5, 6: 1 / (sqrt 2 + 1e-6) x 1000 = 707.106 -> 707.
    GraphParameters params;
    params.knn = 1;
    // Squared distances are 2, 0.25 and 1, all below 3, and each target's nearest source has its
    // own index.
    params.rejection_threshold = 3.0f;
    params.minimum_number_vertices = 0;
    params.weight_mode = GraphParameters::WeightMode::CosineSimilarity;
    const Weighted generator(params);
    pcl::CorrespondencesPtr vertices(new pcl::Correspondences);
    const ugraph_w g = generator.generate(line(3), line(3), features({{3, 4}, {}, {0, 0, 0, 0, 0, 1}}),
                                          features({{4, 3}, {0, 0, 0.5f}, {0, 0, 0, 0, 0, 1, 1}}), vertices);
    expectCandidates(*vertices, {{0, 0, 960.0f}, {1, 1, 0.0f}, {2, 2, 707.0f}});
    EXPECT_EQ(g.weights(), (std::vector<double>{960.0, 0.0, 707.0}));
    EXPECT_EQ(messages(el::Level::Debug).front(),
              "Generating weighted graph with parameters: KNN=1, Edge Threshold=0.05, Rejection Threshold=3, Vertex "
              "Ratio=2, Mutual Correspondences=0, Use Features=1, Weight Mode=Cosine Similarity");
    // On line(3) clouds the three candidates (i, i) have equal source and target gaps, so all
    // three pairs are joined.
    EXPECT_EQ(messages(el::Level::Info).back(),
              "Weighted graph generated with 3 vertices and 3 edges [Cosine Similarity].");
}

// ---- size rules and repeated calls ----

TEST_F(GraphGeneratorTest, SizeRules) {
    // Without features, 3 x 4 = 12 candidates.
    const Cloud::Ptr source = sourceTriangle();  // 3 x 4 = 12 candidates without features
    const Cloud::Ptr target = targetTriangle();

    {
        SCOPED_TRACE("too few, refused");
        // Minimum 13 against 12 candidates is refused with runtime_error.
        const Simple generator(withoutFeatures(13));
        pcl::CorrespondencesPtr vertices(new pcl::Correspondences);
        try {
            generator.generate(source, target, nullptr, nullptr, vertices);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "Graph must have at least 13 vertices.");
        }
        // The candidates were already written when the size check failed, while the stored graph
        // stays empty.
        EXPECT_EQ(vertices->size(), 12u);
        EXPECT_EQ(generator.graph.number_of_vertices(), 0);
    }
    records.clear();
    {
        SCOPED_TRACE("too few, allowed");
        GraphParameters params = withoutFeatures(13);
        // With small graphs allowed, the same shortfall gives an empty graph and a warning in
        // place of an exception.
        params.allow_small_graphs = true;
        Weighted generator(params);
        generator.graph.init(2, 7.0);
        pcl::CorrespondencesPtr vertices(new pcl::Correspondences);
        const ugraph_w g = generator.generate(source, target, nullptr, nullptr, vertices);
        EXPECT_EQ(g.number_of_vertices(), 0);
        EXPECT_TRUE(g.weights().empty());
        EXPECT_EQ(vertices->size(), 12u);
        // The graph set up beforehand with init(2, 7.0) is left as it was.
        EXPECT_EQ(generator.graph.weights(), std::vector<double>(2, 7.0));
        EXPECT_EQ(messages(el::Level::Warning),
                  std::vector<std::string>{"Graph has less than 13 vertices. Returning an empty graph."});
        EXPECT_TRUE(messages(el::Level::Info).empty());
    }
    records.clear();
    {
        SCOPED_TRACE("exactly the minimum, then a second call with the filled list");
        Simple generator(withoutFeatures(12));
        pcl::CorrespondencesPtr vertices(new pcl::Correspondences);
        // The minimum is inclusive: 12 candidates meet a minimum of 12.
        EXPECT_EQ(generator.generate(source, target, nullptr, nullptr, vertices).number_of_vertices(), 12);
        records.clear();
        try {
            // The list still holds the 12 candidates from the last call, so this call is refused
            // before anything is logged.
            generator.generate(source, target, nullptr, nullptr, vertices);
            ADD_FAILURE() << "no exception";
        } catch (const std::invalid_argument& e) {
            EXPECT_STREQ(e.what(), "Vertices should be empty when generating a new graph.");
        }
        EXPECT_EQ(vertices->size(), 12u);
        EXPECT_TRUE(records.empty());

        SCOPED_TRACE("no candidates leave the last graph in place");
        // graph_params can be changed between calls; rejection 0 leaves no candidate, as in the
        // matching case above.
        generator.graph_params.use_features = true;
        generator.graph_params.rejection_threshold = 0.0f;
        generator.graph_params.knn = 1;
        pcl::CorrespondencesPtr fresh(new pcl::Correspondences);
        const ugraph g = generator.generate(line(2), line(2), features({{1}, {2}}), features({{1}, {2}}), fresh);
        EXPECT_EQ(g.number_of_vertices(), 0);
        EXPECT_TRUE(fresh->empty());
        // A run that finds nothing returns an empty graph but keeps the 12-vertex graph from the
        // earlier call.
        EXPECT_EQ(generator.graph.number_of_vertices(), 12);
        EXPECT_EQ(messages(el::Level::Warning),
                  std::vector<std::string>{"No vertices found in the graph. Returning an empty graph."});
    }
}

TEST_F(GraphGeneratorTest, OneCandidateGivesOneVertexAndANanDensity) {
    for (int minimum : {0, 1}) {
        SCOPED_TRACE(minimum);
        const Simple generator(withoutFeatures(minimum));
        pcl::CorrespondencesPtr vertices(new pcl::Correspondences);
        // One candidate gives a density of 0 / 0, logged as nan; both minimums 0 and 1 accept it.
        ugraph g = generator.generate(line(1), line(1), nullptr, nullptr, vertices);
        EXPECT_EQ(g.number_of_vertices(), 1);
        EXPECT_EQ(g.number_of_edges(false), 0u);
        const std::vector<std::string> info = messages(el::Level::Info);
        ASSERT_EQ(info.size(), 2u);
        // rfind at position 0 checks that the text starts with this prefix.
        EXPECT_EQ(info[0].rfind("Edge density: ", 0), 0u);
        EXPECT_NE(info[0].find("nan"), std::string::npos);
        EXPECT_EQ(info[1], "Graph generated with 1 vertices and 0 edges.");
        records.clear();
    }
}

// ---- guards of the edge pass ----

TEST(GraphDetailTest, EdgePassRefusesCandidatesOutsideTheClouds) {
    const Cloud::Ptr two = line(2);
    // The first list has source index 2 outside a two-point cloud; the second has target index -1.
    const std::vector<pcl::Correspondences> bad = {
        {pcl::Correspondence(0, 0, 0.0f), pcl::Correspondence(2, 1, 0.0f)},
        {pcl::Correspondence(0, -1, 0.0f), pcl::Correspondence(1, 1, 0.0f)},
    };
    for (const pcl::Correspondences& candidates : bad) {
        ugraph g;
        // init returns 0 when it succeeds.
        ASSERT_EQ(g.init(2), 0);
        EXPECT_THROW(vardok::graph_detail::addConsistentEdges(g, *two, *two, candidates, 1.0f), std::out_of_range);
        // The valid first candidate adds no edge before the refusal.
        EXPECT_EQ(g.number_of_edges(false), 0u);
    }
}

TEST(GraphDetailTest, FailedGraphInitIsAnError) {
    int calls = 0;
    try {
        // The allocator reports failure with -1, which must become a runtime_error naming the
        // vertex count.
        vardok::graph_detail::initOrThrow(3, [&calls](int) {
            ++calls;
            return -1;
        });
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Could not allocate the correspondence graph for 3 vertices.");
    }
    // One more than the largest int cannot be passed as an int vertex count.
    const std::size_t too_many = static_cast<std::size_t>(std::numeric_limits<int>::max()) + 1;
    EXPECT_THROW(vardok::graph_detail::initOrThrow(too_many,
                                                   [&calls](int) {
                                                       ++calls;
                                                       return 0;
                                                   }),
                 std::runtime_error);
    // Still 1: the oversized count is refused before the allocator is called.
    EXPECT_EQ(calls, 1);
}

}  // namespace
