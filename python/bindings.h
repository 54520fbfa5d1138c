// Pieces of the vardok_pybind module definition that live in their own translation units.
#ifndef VARDOK_PYTHON_BINDINGS_H
#define VARDOK_PYTHON_BINDINGS_H

#include <pcl/correspondence.h>
#include <pybind11/pybind11.h>

// The correspondence list is a bound class shared with the pipeline, not a list converted by
// copy; every unit that sees pybind11/stl.h must see this first.
PYBIND11_MAKE_OPAQUE(pcl::Correspondences)

namespace vardok_pybind {

namespace py = pybind11;

/// CorrespondenceVector, module-local, shared holder; registered before Correspondence.
void bindCorrespondenceVector(py::module_& m);

/// SimpleSolver and WeightedSolver, in that order.
void bindSolvers(py::module_& m);

}  // namespace vardok_pybind

#endif
