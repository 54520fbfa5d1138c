// Clique solver adapters: they hide the clique search code from the pipeline, map the caller's
// CliqueParameters onto the search's parameter record and report the clique in the numbering of
// the graph they were given. Bodies in core/impl/Solver.hpp, instantiated in core/Solver.cpp.
#ifndef VARDOK_CORE_SOLVER_H
#define VARDOK_CORE_SOLVER_H

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/info.h"
#include "clique/param.h"
#include "core/Types.h"
#include "graph/graph.h"
#include "graph/graph_w.h"

namespace vardok {

/// Status of a solve; the registration run takes every value other than Success as failure.
enum ReturnType : int {
    Success = 0,  ///< the search ended normally
    TimeOut = 1,  ///< the search stopped at its time limit and kept its best clique
    Failure = -1  ///< a bad option number (weighted adapter), a failed set-up or a failed search
};

template <typename GraphT>
class ICliqueSolver {
public:
    /// Called with each clique as vertex numbers of the graph handed to solve; nobody reads the result.
    using Callback = std::function<bool(const std::vector<int>&)>;

    explicit ICliqueSolver(const CliqueParameters& params = CliqueParameters()) : clique_params(params) {}
    virtual ~ICliqueSolver() = default;

    /// On Success or TimeOut `clique` holds the clique and `callback` has been called with it; on
    /// Failure and on exceptions `clique` is unchanged.
    virtual ReturnType solve(const GraphT& graph) = 0;

    /// Bytes of address space a solve may reserve beyond the graph it is given, at most, on any
    /// graph of this many vertices: what a caller counts before the graph is built. 0 for a
    /// solver whose search reserves by the graph's edges, which it counts once it has them.
    virtual double searchBytesBeforeGraph(std::size_t /*vertices*/) const { return 0; }

    std::vector<int> clique;         ///< clique of the last solve that reached its end
    CliqueParameters clique_params;  ///< options of every solve
    Callback callback;               ///< empty unless a registration installed its clique evaluation
};

/// Throws std::invalid_argument when seconds is NaN, which no clock reading would ever exceed;
/// infinity is the way to ask for no limit. `name` is the parameter's name in the message.
void requireTimeLimit(double seconds, const char* name);

/// Throws std::invalid_argument when the statistics file's path holds a NUL character: the system
/// would read the path only up to it and write to another file.
void requireLogPath(const std::string& path);

/// Opens the run record (all_info, or all_info_CLQW for a weighted solve) for one solve of graph:
/// resets it and writes the graph's name, vertex and edge counts and the caller's option numbers
/// and limits, from which prepareCliqueParameters builds the search's record.
template <typename Info, typename GraphT>
void openRunRecord(Info& info, const GraphT& graph, const CliqueParameters& params);

/// Fills the search record from a run record's TIME_LIMIT, TIME_LIMIT_HEUR, SORTING, AMTS and ALG
/// (the user's numbers). Mapped in that order; the first bad number is logged at level 0 and
/// thrown as std::invalid_argument.
CLQParam prepareCliqueParameters(const infoCLQ& info);

/// Runs the infra-chromatic search (algorithm 1 -> 1000, 2 -> 1007, 3 -> 1008) on an unweighted
/// graph, using the process-wide run record `all_info`, so solves must not overlap.
template <typename GraphT = Ugraph<BBIntrin>>
class DefaultCliqueSolver : public ICliqueSolver<GraphT> {
public:
    using ICliqueSolver<GraphT>::ICliqueSolver;

    /// A root ordering renumbers a copy of the graph; otherwise the graph is searched in place and
    /// only its cached edge count may be filled in. Throws std::invalid_argument for a NaN time
    /// limit, and std::runtime_error before allocating anything when the search would need more
    /// memory than the system has available.
    ReturnType solve(const GraphT& graph) override;
};

/// Runs the maximum-weight searches on a vertex-weighted graph (algorithm 1 -> 82 and 2 -> 83 on
/// CliqueWeighted, 3 -> 82 and 4 -> 84 on CliqueWeighted_MO), using the process-wide run record
/// `all_info_CLQW`, so solves must not overlap. A bad ordering, AMTS or algorithm number is logged
/// at level 0 and returns Failure; nothing is thrown for it.
template <typename GraphT = Graph_W<Ugraph<BBIntrin>, double>>
class WeightedCliqueSolver : public ICliqueSolver<GraphT> {
public:
    using ICliqueSolver<GraphT>::ICliqueSolver;

    /// The searches always renumber the root, so they search a copy. Throws
    /// std::invalid_argument for a NaN time limit, and std::runtime_error before allocating
    /// anything when the search would need more memory than the system has available.
    ReturnType solve(const GraphT& graph) override;

    /// The set-up of the algorithm and ordering asked for reserves by the vertex count alone, but
    /// for the RLF ordering, counted at its worst; 0 for option numbers solve refuses.
    double searchBytesBeforeGraph(std::size_t vertices) const override;
};

/// Fills the weighted search record from the user's numbers as the weighted adapter maps them;
/// false after the level-0 line of the first bad number. multi_order tells CliqueWeighted_MO
/// (algorithms 3, 4) from CliqueWeighted (1, 2).
bool weightedCliqueParameters(const CliqueParameters& params, CLQParam& out, bool& multi_order);

extern template class ICliqueSolver<Ugraph<BBIntrin>>;
extern template class ICliqueSolver<Graph_W<Ugraph<BBIntrin>, double>>;
extern template class DefaultCliqueSolver<Ugraph<BBIntrin>>;
extern template class WeightedCliqueSolver<Graph_W<Ugraph<BBIntrin>, double>>;
extern template void openRunRecord(infoCLQ&, const Ugraph<BBIntrin>&, const CliqueParameters&);
extern template void openRunRecord(infoCLQW&, const Graph_W<Ugraph<BBIntrin>, double>&, const CliqueParameters&);

}  // namespace vardok

#endif
