// The vardok_pybind module: registration order is the order of the module's attributes, and a
// method registered before a class it mentions shows that class's native name for good.
#include <memory>
#include <stdexcept>
#include <string>

#include <pybind11/eigen.h>
#include <pybind11/stl.h>

#include "core/Features.h"
#include "core/Graph.h"
#include "core/Registration.h"
#include "core/Solver.h"
#include "core/Types.h"
#include "python/bindings.h"

namespace {

namespace py = pybind11;
using vardok::CliqueParameters;
using vardok::GraphParameters;
using vardok::RegistrationResult;
using Point = pcl::PointXYZI;
using Feature = pcl::FPFHSignature33;

// Every pipeline built here uses the same point and feature types and differs only in the graph
// type given here.
template <typename GraphT>
using RegistrationOf = vardok::Registration<Point, Feature, GraphT>;

// One template per member pointer lets a single definition serve both time-limit fields; the
// getter returns the float by value.
template <float CliqueParameters::*field>
auto timeLimitGetter() {
    return [](const CliqueParameters& p) { return p.*field; };
}

/// A NaN limit would never expire; it is refused when it is set, where the caller can see it.
template <float CliqueParameters::*field>
auto timeLimitSetter(const char* name) {
    // name is kept as a raw pointer; every caller shown passes a string literal, which lives for
    // the whole program, so the pointer stays valid after registration.
    return [name](CliqueParameters& p, float seconds) {
        // The check comes before the assignment, so a check that throws leaves the record's
        // previous limit in place.
        vardok::requireTimeLimit(seconds, name);
        p.*field = seconds;
    };
}

template <float GraphParameters::*field>
auto graphParameterGetter() {
    return [](const GraphParameters& p) { return p.*field; };
}

/// A NaN threshold, or an infinite tolerance or ratio, would pass every check of the generator and
/// make a meaningless graph; it is refused when it is set.
template <float GraphParameters::*field>
auto graphParameterSetter(const char* name, bool infinity_allowed) {
    // Among the registrations shown, infinity_allowed is true only for rejection_threshold;
    // edge_threshold and vertex_ratio must be finite.
    return [name, infinity_allowed](GraphParameters& p, float value) {
        // Checked before the store, so a value refused by a throw never reaches the field.
        vardok::requireGraphParameter(value, name, infinity_allowed);
        p.*field = value;
    };
}

/// Builds a whole pipeline; the records are copied into the components, so later changes to the
/// caller's records do not reach the solver.
py::object createSolver(const std::string& name, const GraphParameters& graph_params,
                        const CliqueParameters& clique_params) {
    // Names are compared exactly, so a different case or extra spaces fall through to the throw at
    // the end.
    if (name == "default") {
        // Each call makes fresh components, so two solvers returned by separate calls never share
        // a detector, extractor, generator or clique solver.
        auto detector = std::make_shared<vardok::ISSKeypointDetector<Point>>();
        auto extractor = std::make_shared<vardok::FPFHFeatureExtractor<Point>>();
        auto generator = std::make_shared<vardok::SimpleGraphGenerator<Point, Feature>>(graph_params);
        auto solver = std::make_shared<vardok::DefaultCliqueSolver<vardok::ugraph>>(clique_params);
        // The components are moved into the Registration, which is handed to Python under its
        // shared_ptr holder.
        return py::cast(std::make_shared<RegistrationOf<vardok::ugraph>>(std::move(detector), std::move(extractor),
                                                                         std::move(generator), std::move(solver)));
    }
    // Same shape as "default", except that the generator and the clique solver both work on
    // ugraph_w, the graph type of this Registration.
    if (name == "weighted") {
        auto detector = std::make_shared<vardok::ISSKeypointDetector<Point>>();
        auto extractor = std::make_shared<vardok::FPFHFeatureExtractor<Point>>();
        auto generator = std::make_shared<vardok::WeightedGraphGenerator<Point, Feature>>(graph_params);
        auto solver = std::make_shared<vardok::WeightedCliqueSolver<vardok::ugraph_w>>(clique_params);
        return py::cast(std::make_shared<RegistrationOf<vardok::ugraph_w>>(std::move(detector), std::move(extractor),
                                                                           std::move(generator), std::move(solver)));
    }
    // pybind11 turns std::invalid_argument into a Python ValueError carrying this message.
    throw std::invalid_argument("Unknown solver name: " + name);
}

}  // namespace

// Runs once on import; the order of the registrations below is the order described at the top of
// the file.
PYBIND11_MODULE(vardok_pybind, m) {
    m.doc() = R"(
            Python binding for robust clique-based registration solver
            -----------------------

            .. currentmodule:: VarDok

            .. autosummary::
            :toctree: _generate

                registration
        )";

    // Comes before every binding whose signature uses pcl::Correspondences, such as
    // getCliqueMatchSet, so those signatures show the Python name and not the native one.
    vardok_pybind::bindCorrespondenceVector(m);

    // Keeps the default unique_ptr holder, which the correspondence list relies on when it gives
    // an aliasing element object its own copy. The fields are read-write, so a write through an
    // element taken from a CorrespondenceVector changes the list.
    py::class_<pcl::Correspondence>(m, "Correspondence")
        .def(py::init<>())
        .def_readwrite("index_query", &pcl::Correspondence::index_query)
        .def_readwrite("index_match", &pcl::Correspondence::index_match)
        .def_readwrite("distance", &pcl::Correspondence::distance);

    using KeypointDetector = vardok::IKeypointDetector<Point>;
    // Registered without an init, so Python cannot construct it directly; it serves as the base
    // that derived detectors convert to.
    py::class_<KeypointDetector, std::shared_ptr<KeypointDetector>>(m, "IKeypointDetector");
    // The derived class uses the same shared_ptr holder as its base, which pybind11 needs in order
    // to pass it where the base is expected.
    py::class_<vardok::ISSKeypointDetector<Point>, KeypointDetector,
               std::shared_ptr<vardok::ISSKeypointDetector<Point>>>(m, "ISSKeypointDetector")
        .def(py::init<>());

    using FeatureExtractor = vardok::IFeatureExtractor<Point, Feature>;
    // Like the detector base: no constructor from Python, only a shared_ptr base for the FPFH
    // extractor.
    py::class_<FeatureExtractor, std::shared_ptr<FeatureExtractor>>(m, "IFeatureExtractor");
    py::class_<vardok::FPFHFeatureExtractor<Point>, FeatureExtractor,
               std::shared_ptr<vardok::FPFHFeatureExtractor<Point>>>(m, "FPFHFeatureExtractor")
        .def(py::init<>());

    // generate and solve take clouds and graphs, which have no Python class: every call from
    // Python fails in argument conversion, before any native code runs.
    using GraphGenerator = vardok::IGraphGenerator<vardok::ugraph, Point, Feature>;
    using SimpleGenerator = vardok::SimpleGraphGenerator<Point, Feature>;
    py::class_<GraphGenerator, std::shared_ptr<GraphGenerator>>(m, "IGraphGenerator");
    // py::init<>() takes no GraphParameters; only createSolver builds a generator from a caller's
    // record.
    py::class_<SimpleGenerator, GraphGenerator, std::shared_ptr<SimpleGenerator>>(m, "SimpleGraphGenerator")
        .def(py::init<>())
        .def("generate", &GraphGenerator::generate, py::arg("source_keypoints"), py::arg("target_keypoints"),
             py::arg("source_features"), py::arg("target_features"), py::arg("vertices"));

    using CliqueSolver = vardok::ICliqueSolver<vardok::ugraph>;
    using DefaultSolver = vardok::DefaultCliqueSolver<vardok::ugraph>;
    py::class_<CliqueSolver, std::shared_ptr<CliqueSolver>>(m, "ICliqueSolver");
    // solve has no argument names, so Python can pass its arguments only by position, and like
    // generate it takes a graph that has no Python class.
    py::class_<DefaultSolver, CliqueSolver, std::shared_ptr<DefaultSolver>>(m, "DefaultCliqueSolver")
        .def(py::init<>())
        .def("solve", &CliqueSolver::solve);

    // Only the three float fields go through checked properties; all other fields are plain
    // def_readwrite, so any value of the right type is stored unchecked.
    py::class_<GraphParameters>(m, "GraphParameters", R"(
            GraphParameters class
            A class to hold parameters for the graph generator
        )")
        .def(py::init<>())
        .def_readwrite("knn", &GraphParameters::knn)
        .def_property("edge_threshold", graphParameterGetter<&GraphParameters::edge_threshold>(),
                      graphParameterSetter<&GraphParameters::edge_threshold>("edge_threshold", false))
        .def_property("rejection_threshold", graphParameterGetter<&GraphParameters::rejection_threshold>(),
                      graphParameterSetter<&GraphParameters::rejection_threshold>("rejection_threshold", true))
        .def_property("vertex_ratio", graphParameterGetter<&GraphParameters::vertex_ratio>(),
                      graphParameterSetter<&GraphParameters::vertex_ratio>("vertex_ratio", false))
        .def_readwrite("mutual_correspondences", &GraphParameters::mutual_correspondences)
        .def_readwrite("use_features", &GraphParameters::use_features)
        .def_readwrite("use_keypoints", &GraphParameters::use_keypoints)
        .def_readwrite("order_vertices", &GraphParameters::order_vertices)
        .def_readwrite("ascending_order", &GraphParameters::ascending_order)
        .def_readwrite("allow_small_graphs", &GraphParameters::allow_small_graphs)
        .def_readwrite("minimum_number_vertices", &GraphParameters::minimum_number_vertices)
        .def_readwrite("weight_mode", &GraphParameters::weight_mode);

    // Both time limits share one checked setter; log_path is checked by requireLogPath before it
    // is stored, and the other fields are stored as given.
    py::class_<CliqueParameters>(m, "CliqueParameters", R"(
            CliqueParameters class
            A class to hold parameters for the clique solver
        )")
        .def(py::init<>())
        .def_readwrite("algorithm", &CliqueParameters::algorithm)
        .def_readwrite("ordering", &CliqueParameters::ordering)
        .def_readwrite("amts", &CliqueParameters::amts)
        .def_property("time_limit", timeLimitGetter<&CliqueParameters::time_limit>(),
                      timeLimitSetter<&CliqueParameters::time_limit>("time_limit"))
        .def_property("time_limit_heur", timeLimitGetter<&CliqueParameters::time_limit_heur>(),
                      timeLimitSetter<&CliqueParameters::time_limit_heur>("time_limit_heur"))
        .def_readwrite("verbose", &CliqueParameters::verbose)
        .def_property(
            "log_path", [](const CliqueParameters& p) { return p.log_path; },
            [](CliqueParameters& p, const std::string& path) {
                // The check precedes the assignment, so a path refused by a throw leaves the
                // previous log_path unchanged.
                vardok::requireLogPath(path);
                p.log_path = path;
            });

    // export_values also places FeatureDistance and CosineSimilarity directly on the module,
    // beside WeightMode.
    py::enum_<GraphParameters::WeightMode>(m, "WeightMode")
        .value("FeatureDistance", GraphParameters::WeightMode::FeatureDistance)
        .value("CosineSimilarity", GraphParameters::WeightMode::CosineSimilarity)
        .export_values();

    // The setters and getters are bound straight to the native members with no checks here, and
    // the class can be built empty from Python.
    py::class_<RegistrationResult>(m, "RegistrationResult", R"(
            RegistrationResult class
            A class to hold the result of a registration computation
        )")
        .def(py::init<>())
        .def("setTransformation", &RegistrationResult::setTransformation, py::arg("transformation"))
        .def("setInlierRmse", &RegistrationResult::setInlierRmse, py::arg("inlier_rmse"))
        .def("setFitness", &RegistrationResult::setFitness, py::arg("fitness"))
        .def("setNumberCorrespondences", &RegistrationResult::setNumberCorrespondences,
             py::arg("number_correspondences"))
        .def("setCliqueVertex", &RegistrationResult::setCliqueVertex, py::arg("clique_vertices"))
        .def("addCliqueMatchSet", &RegistrationResult::addCliqueMatchSet, py::arg("correspondence"))
        .def("getTransformation", &RegistrationResult::getTransformation)
        .def("getInlierRmse", &RegistrationResult::getInlierRmse)
        .def("getFitness", &RegistrationResult::getFitness)
        .def("getNumberCorrespondences", &RegistrationResult::getNumberCorrespondences)
        .def("getCliqueVertices", &RegistrationResult::getCliqueVertices)
        .def("getCliqueMatchSet", &RegistrationResult::getCliqueMatchSet);

    // Runs after the component, parameter and result classes are registered, so anything it binds
    // that names them finds their Python classes.
    vardok_pybind::bindSolvers(m);

    // Each default argument is converted to a Python object once, when this line runs.
    // createSolver copies the records into the components, so a call never changes those shared
    // defaults.
    m.def("createSolver", &createSolver, py::arg("name") = std::string("default"),
          py::arg("graph_params") = GraphParameters(), py::arg("clique_params") = CliqueParameters(),
          R"(
            Create a registration solver instance.
            Args:
                name (str): Name of the solver to create. Supported: "default", "weighted".
                graph_params (GraphParameters): Parameters for the graph generator.
                clique_params (CliqueParameters): Parameters for the clique solver.
            Returns:
                Solver: An instance of the specified registration solver.
        )");

    // A fixed string, set here and not read from any build setting.
    m.attr("__version__") = "dev";
}
