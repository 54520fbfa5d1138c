// Body of the unweighted clique solver adapter; instantiated for Ugraph<BBIntrin> in core/Solver.cpp.
#ifndef VARDOK_CORE_IMPL_SOLVER_HPP
#define VARDOK_CORE_IMPL_SOLVER_HPP

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "clique/clique_fo.h"
#include "clique/drive.h"
#include "clique/drive_weighted.h"
#include "clique/info.h"
#include "clique_xrd/clique_xrd.h"
#include "core/Solver.h"
#include "graph/common.h"
#include "graph/logger.h"

namespace vardok {
namespace solver_detail {

inline constexpr const char* kStars = "****************************";

/// Appends to a regular file only, creating it when missing: opening a FIFO would wait for a
/// reader, and a device could swallow or block the line. Anything else is "cannot open".
template <typename Info>
void appendStatistics(const std::string& log_path, const Info& info) {
    const int fd = ::open(log_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        Logger(0).line << "cannot open log file- runCLQ::clique(...)";
        return;
    }
    std::ostringstream line;
    line << info;
    const std::string text = line.str();
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t k = ::write(fd, text.data() + written, text.size() - written);
        if (k < 0 && errno == EINTR) continue;
        if (k <= 0) break;
        written += static_cast<std::size_t>(k);
    }
    ::close(fd);
}

/// Bytes of address space a search of the graph reserves beyond the graph itself: the adapter's
/// renumbered copy when a root ordering is applied, and what the search's set-up reserves.
template <typename GraphT>
double searchMemoryBytes(const GraphT& graph, clqo::init_order_t order) {
    const double row = graph.number_of_blocks() * 8.0 + sizeof(BBIntrin);
    const double copy = order != clqo::NONE ? graph.number_of_vertices() * row : 0.0;
    return copy + CliqueXRD<GraphT, 320>::set_up_bytes(graph, order);
}

/// Bytes of address space a weighted search of the graph reserves beyond the graph: the copy
/// handed to the search and what the set-up of CliqueWeighted (CliqueWeighted_MO when
/// multi_order) reserves with that root ordering.
template <typename GraphT>
double weightedSearchMemoryBytes(const GraphT& graph, clqo::init_order_t order, bool multi_order) {
    const auto& ug = graph.graph();
    const double n = ug.number_of_vertices();
    const double row = ug.number_of_blocks() * 8.0 + sizeof(BBIntrin);
    return n * (row + sizeof(double)) + CliqueWeightedBase<GraphT>::reserved_bytes(ug, multi_order, order);
}

/// Throws std::runtime_error with search_memory_refusal's line when the search needs more than
/// is available.
inline void requireSearchMemory(double needed, int candidates, const char* graph_kind) {
    const std::string refusal = search_memory_refusal(
        needed, std::string(graph_kind) + " of " + std::to_string(candidates) + " candidates");
    if (!refusal.empty()) throw std::runtime_error(refusal);
}

/// The end both adapters share: the verbose report (omega is the clique's size or weight), the
/// statistics line, the clique handed to the solver and to its callback; the solve's status.
template <typename Info, typename Omega, typename Solver>
ReturnType deliver(Info& info, Omega omega, search_run_t& run, const CliqueParameters& params, Solver& solver) {
    if (params.verbose) {
        Logger(2).line << kStars;
        Logger(2).line << info.name << "\tn:" << info.N << "\tm:" << info.M << "\tomega:" << omega
                       << "\tts:" << info.time_search << "\ttpp:" << info.time_preproc << "\tsteps:" << info.steps;
        {
            Logger line(2);
            com::print_vector(run.clique, line.line, false);
        }
        if (info.time_out) Logger(2).line << "TIME OUT";
        Logger(2).line << kStars;
    }

    if (!params.log_path.empty()) appendStatistics(params.log_path, info);

    solver.clique = std::move(run.clique);
    if (solver.callback) solver.callback(solver.clique);

    return run.status == search_run_t::TIME_OUT ? TimeOut : Success;
}

/// A failed search: one that ended unproven still hands its best clique to the solver and to its
/// callback, as a time-out does, so that the registration keeps it readable; the status stays
/// Failure.
template <typename Solver>
ReturnType fail(search_run_t& run, Solver& solver) {
    if (run.clique.empty()) return Failure;
    solver.clique = std::move(run.clique);
    if (solver.callback) solver.callback(solver.clique);
    return Failure;
}

/// The opening both adapters share: the limits and the statistics path are checked, the run
/// record is opened and, when verbose, the parameter block and `starting` are printed.
template <typename Info, typename GraphT>
void openSolve(Info& info, const GraphT& graph, const CliqueParameters& params, const char* starting) {
    requireTimeLimit(params.time_limit, "time_limit");
    requireTimeLimit(params.time_limit_heur, "time_limit_heur");
    requireLogPath(params.log_path);
    openRunRecord(info, graph, params);
    if (params.verbose) {
        info.print_params();
        Logger(2).line << starting << '\n';
    }
}

/// The edge count number_of_edges gives, read without filling the cache of a graph handed over
/// as constant.
inline std::uint64_t edgeCount(const Ugraph<BBIntrin>& g) {
    if (g.n_edges != 0) return g.n_edges;
    std::uint64_t count = 0;
    for (int i = 0; i + 1 < g.number_of_vertices(); ++i) count += static_cast<std::uint64_t>(g.row(i).popcn64(i + 1));
    return count;
}

/// The searches' own set-ups would end the process on an empty graph.
inline bool hasVertices(int n, const char* routine) {
    if (n > 0) return true;
    Logger(0).line << "graph with no vertices, nothing to search-" << routine;
    return false;
}

}  // namespace solver_detail

template <typename Info, typename GraphT>
void openRunRecord(Info& info, const GraphT& graph, const CliqueParameters& params) {
    info.reset_preproc_info();
    info.reset_search_info();
    info.name = graph.name();
    info.N = graph.number_of_vertices();
    info.M = static_cast<std::int64_t>(solver_detail::edgeCount(adjacency(graph)));
    info.TIME_LIMIT = static_cast<double>(params.time_limit);
    info.TIME_LIMIT_HEUR = static_cast<double>(params.time_limit_heur);
    info.AMTS = params.amts;
    info.ALG = params.algorithm;
    info.SORTING = params.ordering;
}

template <typename GraphT>
ReturnType DefaultCliqueSolver<GraphT>::solve(const GraphT& graph) {
    infoCLQ& info = all_info;
    solver_detail::openSolve(info, graph, this->clique_params, "starting the clique solver...runCLQ::clique()");
    const CLQParam search_params = prepareCliqueParameters(info);
    if (!solver_detail::hasVertices(info.N, "DefaultCliqueSolver::solve()")) return Failure;

    solver_detail::requireSearchMemory(solver_detail::searchMemoryBytes(graph, search_params.init_order), info.N,
                                       "correspondence graph");

    // Searched in place unless a root ordering renumbers it: the caller's vertices stand for its
    // candidate list, so a renumbering goes to a copy. In place only the graph's cached edge count
    // may be filled in.
    std::optional<GraphT> reordered;
    GraphT& searched = search_params.init_order == clqo::NONE ? const_cast<GraphT&>(graph) : reordered.emplace(graph);
    search_run_t run = drive_search<CliqueXRD<GraphT, 320>>(searched, search_params, this->callback);
    if (run.status == search_run_t::FAILED) return solver_detail::fail(run, *this);
    return solver_detail::deliver(info, info.w, run, this->clique_params, *this);
}

template <typename GraphT>
ReturnType WeightedCliqueSolver<GraphT>::solve(const GraphT& graph) {
    infoCLQW& info = all_info_CLQW;
    solver_detail::openSolve(info, graph, this->clique_params,
                             "starting the weighted clique solver...runCLQ::cliqueVW()");
    CLQParam search_params;
    bool multi_order = false;
    if (!weightedCliqueParameters(this->clique_params, search_params, multi_order)) return Failure;
    if (!solver_detail::hasVertices(info.N, "WeightedCliqueSolver::solve()")) return Failure;

    solver_detail::requireSearchMemory(
        solver_detail::weightedSearchMemoryBytes(graph, search_params.init_order, multi_order), info.N,
        "weighted correspondence graph");

    // The caller's vertices stand for its candidate list: the root orderings renumber a copy.
    GraphT searched(graph);
    search_run_t run = drive_weighted_search(searched, search_params, multi_order, this->callback);
    if (run.status == search_run_t::FAILED) return solver_detail::fail(run, *this);
    info.omega = run.weight;
    info.sol = run.clique;
    return solver_detail::deliver(info, run.weight, run, this->clique_params, *this);
}

}  // namespace vardok

#endif
