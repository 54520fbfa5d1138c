// Registers a generated cloud with a moved, cropped and noisy copy of itself and prints the
// estimated transformation, its fitness and inlier RMSE and its error against the true motion.
// Exits 0 when the errors are small, 1 otherwise, and 2 on a bad command line.
//
// usage: register_clouds [SEED]
// SEED is a whole number from 0 to 4294967295 (default 2).
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <exception>
#include <iostream>
#include <memory>
#include <random>
#include <vector>

#include <Eigen/Geometry>

#include "bench/dimacs_text.h"
#include "core/Features.h"
#include "core/Graph.h"
#include "core/Registration.h"
#include "core/Solver.h"
#include "core/Types.h"

namespace {

using Point = pcl::PointXYZI;
using Feature = pcl::FPFHSignature33;
using Solver = vardok::Registration<Point, Feature, vardok::ugraph>;

constexpr int kGrid = 30;                       // points per side of the source grid
constexpr float kSpacing = 2.0f / (kGrid - 1);  // the surface spans [-1, 1] x [-1, 1]
constexpr double kPi = 3.14159265358979323846;

/// A sum of Gaussian bumps sampled on a grid, lifted to z = 3 so that every normal faces the origin.
Eigen::MatrixXf bumpySurface(std::mt19937& rng) {
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    struct Bump {
        float cx, cy, width, height;
    };
    std::vector<Bump> bumps(12);
    for (Bump& b : bumps) b = {unit(rng), unit(rng), 0.225f + 0.125f * unit(rng), 0.4f * unit(rng)};
    Eigen::MatrixXf cloud(kGrid * kGrid, 3);
    for (int i = 0; i < kGrid; ++i)
        for (int j = 0; j < kGrid; ++j) {
            const float x = -1.0f + j * kSpacing, y = -1.0f + i * kSpacing;
            float z = 3.0f;
            for (const Bump& b : bumps)
                z += b.height *
                     std::exp(-((x - b.cx) * (x - b.cx) + (y - b.cy) * (y - b.cy)) / (2 * b.width * b.width));
            cloud.row(i * kGrid + j) << x, y, z;
        }
    return cloud;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2) {
        std::cerr << "usage: register_clouds [SEED]\n";
        return 2;
    }
    // Read whole, as the benchmarks read numbers: "2x" is no seed, nor is -1.
    long seed = 2;
    if (argc == 2 && (!bench_text::parse_integer(argv[1], seed) || seed < 0 || seed > 4294967295L)) {
        std::cerr << "register_clouds: bad seed '" << argv[1] << "': expected a whole number from 0 to 4294967295\n";
        return 2;
    }
    std::mt19937 rng(static_cast<std::mt19937::result_type>(seed));
    const Eigen::MatrixXf source = bumpySurface(rng);

    // The true motion: a rotation of 10 to 40 degrees about a random axis and a shift of at most 0.5.
    std::normal_distribution<float> gauss(0.0f, 1.0f);
    std::uniform_real_distribution<float> angle(10.0f, 40.0f), shift(-0.5f, 0.5f);
    const Eigen::Vector3f axis = Eigen::Vector3f(gauss(rng), gauss(rng), gauss(rng)).normalized();
    Eigen::Matrix4f truth = Eigen::Matrix4f::Identity();
    truth.topLeftCorner<3, 3>() = Eigen::AngleAxisf(static_cast<float>(angle(rng) * kPi / 180.0), axis).matrix();
    truth.topRightCorner<3, 1>() = Eigen::Vector3f(shift(rng), shift(rng), shift(rng));

    // The target: the source points with x < 0.5, moved, with noise of 0.002 per coordinate.
    std::normal_distribution<float> noise(0.0f, 0.002f);
    std::vector<Eigen::Vector3f> kept;
    for (int i = 0; i < source.rows(); ++i)
        if (source(i, 0) < 0.5f) {
            const Eigen::Vector3f p = source.row(i).transpose();
            kept.push_back(truth.topLeftCorner<3, 3>() * p + truth.topRightCorner<3, 1>() +
                           Eigen::Vector3f(noise(rng), noise(rng), noise(rng)));
        }
    Eigen::MatrixXf target(static_cast<Eigen::Index>(kept.size()), 3);
    for (std::size_t i = 0; i < kept.size(); ++i) target.row(static_cast<Eigen::Index>(i)) = kept[i].transpose();

    vardok::GraphParameters graph_params;
    graph_params.mutual_correspondences = true;  // one candidate per target point keeps the graph small
    graph_params.rejection_threshold = 100.0f;   // squared FPFH distance; descriptors sum to about 300
    graph_params.edge_threshold = 0.05f;
    vardok::CliqueParameters clique_params;
    clique_params.ordering = 1;             // minimum-width order
    clique_params.amts = 1;                 // a short tabu search first: the exact search then
    clique_params.time_limit_heur = 0.02f;  // only has to beat its clique

    Solver solver(std::make_shared<vardok::ISSKeypointDetector<Point>>(),
                  std::make_shared<vardok::FPFHFeatureExtractor<Point>>(),
                  std::make_shared<vardok::SimpleGraphGenerator<Point, Feature>>(graph_params),
                  std::make_shared<vardok::DefaultCliqueSolver<vardok::ugraph>>(clique_params));
    vardok::RegistrationResult result;
    try {
        solver.setSourceCloud(source);
        solver.setTargetCloud(target);
        // Consecutive grid points are one spacing apart; normals and features need wider neighbourhoods.
        solver.setSourceCloudResolution(3.0 * kSpacing);
        solver.setTargetCloudResolution(3.0 * kSpacing);
        result = solver.compute();
    } catch (const std::exception& e) {  // std::invalid_argument for bad input, std::runtime_error else
        std::cerr << "register_clouds: " << e.what() << '\n';
        return 1;
    }

    const Eigen::Matrix4d estimated = result.getTransformation().cast<double>();
    const Eigen::Matrix4d exact = truth.cast<double>();
    const Eigen::Matrix3d difference = estimated.topLeftCorner<3, 3>().transpose() * exact.topLeftCorner<3, 3>();
    const double rotation_error = std::acos(std::clamp((difference.trace() - 1.0) / 2.0, -1.0, 1.0)) * 180.0 / kPi;
    const double translation_error = (estimated.topRightCorner<3, 1>() - exact.topRightCorner<3, 1>()).norm();

    const Eigen::IOFormat rows(5, 0, " ", "\n", "  ");
    std::cout << "source points: " << source.rows() << ", target points: " << target.rows()
              << ", candidates: " << solver.getVertex()->size() << '\n'
              << "estimated transformation:\n"
              << estimated.format(rows) << '\n'
              << "true transformation:\n"
              << truth.format(rows) << '\n'
              << "fitness: " << result.getFitness() << '\n'
              << "inlier RMSE: " << result.getInlierRmse() << '\n'
              << "rotation error: " << rotation_error << " deg\n"
              << "translation error: " << translation_error << '\n';
    const bool ok = rotation_error < 2.0 && translation_error < 0.1;
    std::cout << "registration " << (ok ? "succeeded" : "FAILED") << '\n';
    return ok ? 0 : 1;
}
