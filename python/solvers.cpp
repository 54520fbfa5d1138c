// SimpleSolver and WeightedSolver: one registration object each, bound alike.
#include <cfloat>
#include <memory>

#include <pybind11/eigen.h>
#include <pybind11/stl.h>

#include "core/Registration.h"
#include "python/bindings.h"

namespace vardok_pybind {
namespace {

/// Resolutions reach the run at single precision, as its own resolutions are distances of float
/// points; values the pipeline refuses pass unchanged, so that its message shows them.
double singlePrecision(double value) {
    // Rounds a resolution through float before it reaches the run, so a value such as 0.1 arrives
    // as the float nearest 0.1 widened back to double. Zero, negatives, NaN (every comparison with
    // it is false) and anything above FLT_MAX, infinity included, skip the cast and pass
    // unchanged. That also keeps the float conversion within float's range.
    return value > 0 && value <= FLT_MAX ? static_cast<double>(static_cast<float>(value)) : value;
}

// Registers one Python class for a Registration on PointXYZI points and FPFH features over the
// given graph type. Most members are bound directly; only the two resolution setters go through
// lambdas, so their values are rounded first.
template <typename GraphT>
void bindSolver(py::module_& m, const char* name, const char* doc) {
    using Reg = vardok::Registration<pcl::PointXYZI, pcl::FPFHSignature33, GraphT>;
    // With the shared_ptr holder, a Registration created from Python lives as long as any
    // shared_ptr to it, whether Python or C++ holds it.
    py::class_<Reg, std::shared_ptr<Reg>>(m, name, doc)
        .def(py::init<typename Reg::KeypointDetectorPtr, typename Reg::FeatureExtractorPtr,
                      typename Reg::GraphGeneratorPtr, typename Reg::CliqueSolverPtr>(),
             py::arg("keypoint_detector"), py::arg("feature_extractor"), py::arg("graph_generator"),
             py::arg("clique_solver"))
        .def("setLogConf", &Reg::setLogConf, py::arg("log_conf_path"))
        .def("setSourceCloud", &Reg::setSourceCloud)
        .def("setTargetCloud", &Reg::setTargetCloud)
        .def("setSourceCloudResolution",
             [](Reg& r, double resolution) { r.setSourceCloudResolution(singlePrecision(resolution)); })
        .def("setTargetCloudResolution",
             [](Reg& r, double resolution) { r.setTargetCloudResolution(singlePrecision(resolution)); })
        .def("setSourceNormals", &Reg::setSourceNormals)
        .def("setTargetNormals", &Reg::setTargetNormals)
        .def("setSourceKeypoints", &Reg::setSourceKeypoints)
        .def("setTargetKeypoints", &Reg::setTargetKeypoints)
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

// Both classes carry the same constructor and members; they differ only in the graph type the
// Registration is built on.
void bindSolvers(py::module_& m) {
    // Unweighted graph.
    bindSolver<vardok::ugraph>(m, "SimpleSolver", R"(
            SimpleSolver class
            A class for robust clique-based registration solver (simple graph)
        )");
    // Weighted graph.
    bindSolver<vardok::ugraph_w>(m, "WeightedSolver", R"(
            WeightedSolver class
            A class for robust clique-based registration solver (weighted graph)
        )");
}

}  // namespace vardok_pybind
