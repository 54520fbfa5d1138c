// Stand-in for the weighted clique solver adapter until the weighted search is built: it searches
// nothing and reports a failed solve, so a "weighted" registration fails in compute() with the
// pipeline's own message. Delete this file and bind the real adapter once the pipeline offers one.
#ifndef VARDOK_PYTHON_WEIGHTED_SOLVER_STANDIN_H
#define VARDOK_PYTHON_WEIGHTED_SOLVER_STANDIN_H

#include "core/Graph.h"
#include "core/Solver.h"
#include "graph/logger.h"

namespace vardok_pybind {

class WeightedCliqueSolver : public vardok::ICliqueSolver<vardok::ugraph_w> {
public:
    using vardok::ICliqueSolver<vardok::ugraph_w>::ICliqueSolver;

    vardok::ReturnType solve(const vardok::ugraph_w& /*graph*/) override {
        Logger(0).line << "weighted clique search not available in this build-WeightedCliqueSolver::solve()";
        return vardok::Failure;
    }
};

}  // namespace vardok_pybind

#endif
