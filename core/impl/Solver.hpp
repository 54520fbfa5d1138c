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

/// Classes of a greedy clique cover of the graph (a greedy colouring of its complement), each
/// class grown from its lowest vertex: about the depths that the RLF ordering's search on the
/// complement allocates.
template <typename GraphT>
int greedyCliqueCover(const GraphT& graph) {
    const int n = graph.number_of_vertices();
    if (n <= 0) return 0;
    BBIntrin left(n, true);
    left.set_bit(0, n - 1);
    BBIntrin cls(n, true);
    int classes = 0;
    for (int v = left.lsbn64(); v != -1; v = left.lsbn64()) {
        ++classes;
        cls = left;
        for (int u = v; u != -1; u = cls.lsbn64()) {
            left.erase_bit(u);
            cls.erase_bit(u);
            cls &= graph.row(u);
        }
    }
    return classes;
}

/// The largest vertex degree of the graph.
template <typename GraphT>
int largestDegree(const GraphT& graph) {
    int most = 0;
    for (int v = 0; v < graph.number_of_vertices(); ++v) most = std::max(most, graph.row(v).popcn64());
    return most;
}

/// Bytes a search of the graph allocates beyond the graph itself: the renumbered copy and the
/// renumbering's scratch copy when a root ordering is applied, the colour classes (one row of
/// vertex and virtual-node blocks per class), one row of colour labels, and per depth level (no
/// branch is deeper than the largest degree + 1) a candidate set and the part of a node list a
/// branch can fill (a subset of one neighbourhood). The RLF ordering (codes 0 and 2) adds its
/// renumbered copy and complement, and per class of its colouring a candidate set, a node list
/// and colour labels.
template <typename GraphT>
double searchMemoryBytes(const GraphT& graph, clqo::init_order_t order) {
    const double n = graph.number_of_vertices();
    const double blocks = graph.number_of_blocks();
    const double row = blocks * 8.0 + sizeof(BBIntrin);
    const int max_degree = largestDegree(graph);
    const double classes = (n + 1) * ((blocks + 320 / 64) * 8.0 + sizeof(BBIntrin) + sizeof(int));
    const double levels = (max_degree + 1.0) * (row + 4.0 * (max_degree + 1.0)) + 4.0 * n;
    double rlf = 0;
    if (order == clqo::AUTO || order == clqo::RLF) {
        const double k = greedyCliqueCover(graph);
        rlf = 2.0 * n * row + k * (row + 8.0 * n) + std::min(2.0 * (k + 1), n) * row;
    }
    return (order != clqo::NONE ? 2.0 * n * row : 0.0) + classes + levels + rlf;
}

/// Bytes a weighted search of the graph reserves beyond the graph: the copy handed to the search,
/// what its set-up reserves (CliqueWeightedBase::reserved_bytes, for CliqueWeighted, the larger of
/// the two searches) and, with the RLF ordering (code 2), what that ordering adds to the
/// unweighted search.
template <typename GraphT>
double weightedSearchMemoryBytes(const GraphT& graph, clqo::init_order_t order) {
    const auto& ug = graph.graph();
    const double n = ug.number_of_vertices();
    const double row = ug.number_of_blocks() * 8.0 + sizeof(BBIntrin);
    double rlf = 0;
    if (order == clqo::RLF) {
        const double k = greedyCliqueCover(ug);
        rlf = 2.0 * n * row + k * (row + 8.0 * n) + std::min(2.0 * (k + 1), n) * row;
    }
    return n * (row + sizeof(double)) + CliqueWeightedBase<GraphT>::reserved_bytes(ug, false) + rlf;
}

/// Allocations succeed far beyond the memory there is, and the kernel would then kill the process
/// in the middle of a search's set-up: refuses a search that needs more than is available.
inline void requireSearchMemory(double needed, int candidates, const char* graph_kind) {
    const double available = com::available_memory_bytes();
    if (needed > available)
        throw std::runtime_error("Not enough memory to search the " + std::string(graph_kind) + " of " +
                                 std::to_string(candidates) + " candidates: the search needs " +
                                 com::memory_text(needed) + ", but only " + com::memory_text(available) +
                                 " is available.");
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

}  // namespace solver_detail

template <typename Info, typename GraphT>
void openRunRecord(Info& info, GraphT& graph, const CliqueParameters& params) {
    info.reset_preproc_info();
    info.reset_search_info();
    info.name = graph.name();
    info.N = graph.number_of_vertices();
    info.M = static_cast<std::int64_t>(adjacency(graph).number_of_edges());
    info.TIME_LIMIT = static_cast<double>(params.time_limit);
    info.TIME_LIMIT_HEUR = static_cast<double>(params.time_limit_heur);
    info.AMTS = params.amts;
    info.ALG = params.algorithm;
    info.SORTING = params.ordering;
}

template <typename GraphT>
ReturnType DefaultCliqueSolver<GraphT>::solve(const GraphT& graph) {
    const CliqueParameters& params = this->clique_params;
    requireTimeLimit(params.time_limit, "time_limit");
    requireTimeLimit(params.time_limit_heur, "time_limit_heur");
    infoCLQ& info = all_info;

    // Searched in place unless a root ordering renumbers it: the caller's vertices stand for its
    // candidate list, so a renumbering goes to a copy. Counting the edges only fills a cache.
    GraphT& original = const_cast<GraphT&>(graph);
    openRunRecord(info, original, params);

    if (params.verbose) {
        info.print_params();
        Logger(2).line << "starting the clique solver...runCLQ::clique()" << '\n';
    }

    const CLQParam search_params = prepareCliqueParameters(info);

    // The search's own set-up would end the process on an empty graph.
    if (info.N <= 0) {
        Logger(0).line << "graph with no vertices, nothing to search-DefaultCliqueSolver::solve()";
        return Failure;
    }

    solver_detail::requireSearchMemory(solver_detail::searchMemoryBytes(original, search_params.init_order), info.N,
                                       "correspondence graph");

    std::optional<GraphT> reordered;
    GraphT& searched = search_params.init_order == clqo::NONE ? original : reordered.emplace(graph);
    search_run_t run = drive_search<CliqueXRD<GraphT, 320>>(searched, search_params, this->callback);
    if (run.status == search_run_t::FAILED) return Failure;
    return solver_detail::deliver(info, info.w, run, params, *this);
}

template <typename GraphT>
ReturnType WeightedCliqueSolver<GraphT>::solve(const GraphT& graph) {
    const CliqueParameters& params = this->clique_params;
    requireTimeLimit(params.time_limit, "time_limit");
    requireTimeLimit(params.time_limit_heur, "time_limit_heur");
    infoCLQW& info = all_info_CLQW;

    // Counting the edges only fills a cache.
    GraphT& original = const_cast<GraphT&>(graph);
    openRunRecord(info, original, params);

    if (params.verbose) {
        info.print_params();
        Logger(2).line << "starting the weighted clique solver...runCLQ::cliqueVW()" << '\n';
    }

    CLQParam search_params;
    bool multi_order = false;
    if (!weightedCliqueParameters(params, search_params, multi_order)) return Failure;

    // CliqueWeighted's set-up would end the process on an empty graph.
    if (info.N <= 0) {
        Logger(0).line << "graph with no vertices, nothing to search-WeightedCliqueSolver::solve()";
        return Failure;
    }

    solver_detail::requireSearchMemory(solver_detail::weightedSearchMemoryBytes(original, search_params.init_order),
                                       info.N, "weighted correspondence graph");

    // The caller's vertices stand for its candidate list: the root orderings renumber a copy.
    GraphT searched(graph);
    search_run_t run = drive_weighted_search(searched, search_params, multi_order, this->callback);
    if (run.status == search_run_t::FAILED) return Failure;
    info.omega = run.weight;
    info.sol = run.clique;
    return solver_detail::deliver(info, run.weight, run, params, *this);
}

}  // namespace vardok

#endif
