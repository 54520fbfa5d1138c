// Body of the unweighted clique solver adapter; instantiated for Ugraph<BBIntrin> in core/Solver.cpp.
#ifndef VARDOK_CORE_IMPL_SOLVER_HPP
#define VARDOK_CORE_IMPL_SOLVER_HPP

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "clique/info.h"
#include "clique/qfunc.h"
#include "clique_xrd/clique_xrd.h"
#include "core/Solver.h"
#include "graph/common.h"
#include "graph/logger.h"

namespace vardok {
namespace solver_detail {

inline constexpr const char* kStars = "****************************";

/// The checks of the search's checked tear-down, without its process exit: the pipeline runs
/// inside a host process that must survive an inconsistent search. Logs the same level-0 lines.
template <typename GraphT>
bool solutionPassesChecks(const GraphT& graph, const Result& res) {
    if (res.solutions.empty()) {
        Logger(0).line << "Clique<Graph_t>::tear_down()-bizarre empty solution set, exiting...";
        return false;
    }
    const std::vector<int>& best = res.solutions[0];
    const int n = graph.number_of_vertices();
    const bool in_range = std::all_of(best.begin(), best.end(), [n](int v) { return v >= 0 && v < n; });
    if (!in_range || !qfunc::is_clique(graph, best)) {
        Logger(0).line << "Clique<Graph_t>::tear_down()-bizarre solution not a clique, exiting...";
        return false;
    }
    if (static_cast<double>(best.size()) != res.best) {
        Logger(0).line << "Clique<Graph_t>::tear_down()-bizarre size of solution, exiting....";
        return false;
    }
    return true;
}

template <typename Info>
void appendStatistics(const std::string& log_path, const Info& info) {
    std::ofstream file(log_path, std::ios::out | std::ios::app);
    if (!file.is_open()) {
        Logger(0).line << "cannot open log file- runCLQ::clique(...)";
        return;
    }
    file << info;
}

}  // namespace solver_detail

template <typename GraphT>
ReturnType DefaultCliqueSolver<GraphT>::solve(const GraphT& graph) {
    const CliqueParameters& params = this->clique_params;
    infoCLQ& info = all_info;

    // Searched in place unless a root ordering renumbers it: the caller's vertices stand for its
    // candidate list, so a renumbering goes to a copy. Counting the edges only fills a cache.
    GraphT& original = const_cast<GraphT&>(graph);

    info.reset_preproc_info();
    info.reset_search_info();
    info.name = original.name();
    info.N = original.number_of_vertices();
    info.M = static_cast<std::int64_t>(original.number_of_edges());
    info.TIME_LIMIT = static_cast<double>(params.time_limit);
    info.TIME_LIMIT_HEUR = static_cast<double>(params.time_limit_heur);
    info.AMTS = params.amts;
    info.ALG = params.algorithm;
    info.SORTING = params.ordering;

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

    std::optional<GraphT> reordered;
    GraphT& searched = search_params.init_order == clqo::NONE ? original : reordered.emplace(graph);

    info.start_timer(infoCLQ::PARSE);
    CliqueXRD<GraphT, 320> search(searched, search_params);
    info.read_timer(infoCLQ::PARSE);

    info.start_timer(infoCLQ::PREPROC);
    const int status = search.set_up();
    info.read_timer(infoCLQ::PREPROC);

    Logger(2).line << "SETUP FINISHED";
    Logger(2).line << "RUNNING CLQ";

    if (status == -1) {
        Logger(0).line << "error during setup...exiting";
        return Failure;
    }

    if (status == 0) {
        info.start_timer(infoCLQ::SEARCH);
        info.start_timer(infoCLQ::INCUMBENT);
        search.run(this->callback);
        // A variant that met an inconsistency or searched nothing has no answer, whatever set-up
        // stored as its seed clique.
        const bool sound = !search.search_failed && solver_detail::solutionPassesChecks(searched, search.res);
        search.tear_down(false);
        if (!sound) return Failure;
        info.read_timer(infoCLQ::SEARCH);
    } else if (search.res.solutions.empty()) {
        Logger(0).line << "Clique<Graph_t>::tear_down()-bizarre empty solution set, exiting...";
        return Failure;
    }

    info.steps = search.res.steps;
    info.w = static_cast<int>(search.res.best);

    std::vector<int> found = search.decode.decode_list(search.res.solutions[0]);

    if (params.verbose) {
        Logger(2).line << solver_detail::kStars;
        Logger(2).line << info.name << "\tn:" << info.N << "\tm:" << info.M << "\tomega:" << info.w
                       << "\tts:" << info.time_search << "\ttpp:" << info.time_preproc << "\tsteps:" << info.steps;
        {
            Logger line(2);
            com::print_vector(found, line.line, false);
        }
        if (info.time_out) Logger(2).line << "TIME OUT";
        Logger(2).line << solver_detail::kStars;
    }

    if (!params.log_path.empty()) solver_detail::appendStatistics(params.log_path, info);

    this->clique = std::move(found);
    if (this->callback) this->callback(this->clique);

    return info.time_out ? TimeOut : Success;
}

}  // namespace vardok

#endif
