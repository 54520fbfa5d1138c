// SimpleSolver and WeightedSolver: one registration object each, bound alike.
#include <cfloat>
#include <cmath>
#include <filesystem>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

#include <pybind11/eigen.h>
#include <pybind11/stl.h>

#include "core/Registration.h"
#include "python/bindings.h"

namespace vardok_pybind {
namespace {

/// easylogging++ reads the whole file line by line: a FIFO, a terminal or a device such as
/// /dev/stdin or /dev/zero would block the interpreter or never end, so only regular files (or
/// paths that do not exist, which the library reports itself) reach it.
template <typename Reg>
void setLogConf(Reg& registration, const std::string& log_conf_path) {
    std::error_code error;
    const auto status = std::filesystem::status(log_conf_path, error);
    if (!error && std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        throw std::invalid_argument("setLogConf: '" + log_conf_path +
                                    "' is not a regular file; give the path of an easylogging++ configuration file.");
    registration.setLogConf(log_conf_path);
}

/// PCL's search trees assert on a NaN or infinite coordinate and end the process, in the middle of
/// compute(); such points are refused when they are set. Matrices the pipeline refuses for their
/// shape keep its own message.
void requireFiniteXyz(const Eigen::MatrixXf& points, const char* what) {
    if (points.rows() == 0 || points.cols() < 3 || points.leftCols<3>().allFinite()) return;
    for (Eigen::Index col = 0; col < 3; ++col) {
        for (Eigen::Index row = 0; row < points.rows(); ++row) {
            if (std::isfinite(points(row, col))) continue;
            std::ostringstream text;
            text << what << " must have finite x, y, z: row " << row << ", column " << col << " is "
                 << points(row, col) << ".";
            throw std::invalid_argument(text.str());
        }
    }
}

/// The resolution is taken at single precision, as the run's own resolutions are distances of
/// float points. NaN is no positive number, and an infinite one would make every point a
/// neighbour of every other in the normal and feature searches.
double singlePrecisionResolution(double value, const char* what) {
    if (std::isnan(value)) throw std::invalid_argument(std::string(what) + " resolution must be positive.");
    if (value > FLT_MAX) {
        std::ostringstream text;
        text << what << " resolution must be at most " << FLT_MAX << " (single precision), got " << value << ".";
        throw std::invalid_argument(text.str());
    }
    return value > 0 ? static_cast<double>(static_cast<float>(value)) : value;
}

template <typename Reg, void (Reg::*set)(const Eigen::MatrixXf&)>
auto pointSetter(const char* what) {
    return [what](Reg& registration, const Eigen::MatrixXf& points) {
        requireFiniteXyz(points, what);
        (registration.*set)(points);
    };
}

template <typename GraphT>
void bindSolver(py::module_& m, const char* name, const char* doc) {
    using Reg = vardok::Registration<pcl::PointXYZI, pcl::FPFHSignature33, GraphT>;
    py::class_<Reg, std::shared_ptr<Reg>>(m, name, doc)
        .def(py::init<typename Reg::KeypointDetectorPtr, typename Reg::FeatureExtractorPtr,
                      typename Reg::GraphGeneratorPtr, typename Reg::CliqueSolverPtr>(),
             py::arg("keypoint_detector"), py::arg("feature_extractor"), py::arg("graph_generator"),
             py::arg("clique_solver"))
        .def("setLogConf", &setLogConf<Reg>, py::arg("log_conf_path"))
        .def("setSourceCloud", pointSetter<Reg, &Reg::setSourceCloud>("Source cloud"))
        .def("setTargetCloud", pointSetter<Reg, &Reg::setTargetCloud>("Target cloud"))
        .def("setSourceCloudResolution",
             [](Reg& r, double resolution) {
                 r.setSourceCloudResolution(singlePrecisionResolution(resolution, "Source cloud"));
             })
        .def("setTargetCloudResolution",
             [](Reg& r, double resolution) {
                 r.setTargetCloudResolution(singlePrecisionResolution(resolution, "Target cloud"));
             })
        .def("setSourceNormals", &Reg::setSourceNormals)
        .def("setTargetNormals", &Reg::setTargetNormals)
        .def("setSourceKeypoints", pointSetter<Reg, &Reg::setSourceKeypoints>("Source keypoints"))
        .def("setTargetKeypoints", pointSetter<Reg, &Reg::setTargetKeypoints>("Target keypoints"))
        .def("setSourceFeatures", &Reg::setSourceFeatures)
        .def("setTargetFeatures", &Reg::setTargetFeatures)
        .def("setGraphParameters", &Reg::setGraphParameters)
        .def("compute", &Reg::compute)
        .def("getRegistrationResult", &Reg::getRegistrationResult)
        .def("getRegistrationResults", &Reg::getRegistrationResults)
        .def("getCorrespondences", &Reg::getCorrespondences)
        .def("getInlierCorrespondences", &Reg::getInlierCorrespondences)
        .def("getVertex", &Reg::getVertex)
        .def("getVertexQueryIndex", &Reg::getVertexQueryIndex)
        .def("getVertexMatchIndex", &Reg::getVertexMatchIndex)
        .def("getQueryIndex", &Reg::getQueryIndex)
        .def("getMatchIndex", &Reg::getMatchIndex);
}

}  // namespace

void bindSolvers(py::module_& m) {
    bindSolver<vardok::ugraph>(m, "SimpleSolver", R"(
            SimpleSolver class
            A class for robust clique-based registration solver (simple graph)
        )");
    bindSolver<vardok::ugraph_w>(m, "WeightedSolver", R"(
            WeightedSolver class
            A class for robust clique-based registration solver (weighted graph)
        )");
}

}  // namespace vardok_pybind
