// One way to run a search: construction, set-up, run, checks and tear-down with the run record's
// timers and console lines, as the unweighted solver adapter runs it. The adapter and the clique
// benchmark both call it, so the benchmark measures what the pipeline runs.
#ifndef VARDOK_CLIQUE_DRIVE_H
#define VARDOK_CLIQUE_DRIVE_H

#include <cstdint>
#include <string>
#include <vector>

#include "clique/info.h"
#include "clique/param.h"
#include "graph/common.h"
#include "graph/logger.h"

/// What one driven search gives back.
struct search_run_t {
    enum status_t { OK, TIME_OUT, FAILED };
    status_t status = FAILED;
    /// In the numbering of the graph handed in. When FAILED: the best clique found by a search that
    /// ended unproven (it searched nothing or stopped at a target), else empty.
    std::vector<int> clique;
    double weight = 0;        ///< the clique's value: its size, or its weight in the weighted searches
    std::uint64_t steps = 0;  ///< search steps, also of a failed search
    double seconds = 0;       ///< processor seconds of the search; 0 when set-up solved it
};

/// Allocations succeed far beyond the memory there is, and the kernel would then kill the process
/// in the middle of a search's set-up: the line refusing a search of `graph` (what is searched,
/// as "correspondence graph of 12 candidates") that needs more bytes than are available; empty
/// when it fits.
inline std::string search_memory_refusal(double needed, const std::string& graph) {
    const double available = com::available_memory_bytes();
    if (!(needed > available)) return {};
    return "Not enough memory to search the " + graph + ": the search needs " + com::memory_text(needed) +
           ", but only " + com::memory_text(available) + " is available.";
}

/// Runs a search of type Search (a Clique subclass with search_failed) on g, renumbering g in
/// place when param asks for a root ordering. The run record all_info must have been opened by
/// the caller (reset, graph size, limits); this fills its timers, steps and w. A failed set-up,
/// an inconsistent search or a clique that fails the checks gives FAILED with the level-0 lines
/// written; so does a search that ended unproven, with its best clique kept. Nothing ends the
/// process.
template <class Search, class Graph_t>
search_run_t drive_search(Graph_t& g, const CLQParam& param, const typename Search::callback_t& callback) {
    infoCLQ& info = all_info;
    search_run_t out;

    info.start_timer(infoCLQ::PARSE);
    Search search(g, param);
    info.read_timer(infoCLQ::PARSE);

    info.start_timer(infoCLQ::PREPROC);
    const int status = search.set_up();
    info.read_timer(infoCLQ::PREPROC);

    Logger(2).line << "SETUP FINISHED";
    Logger(2).line << "RUNNING CLQ";

    if (status == -1) {
        Logger(0).line << "error during setup...exiting";
        return out;
    }
    if (status == 0) {
        info.start_timer(infoCLQ::SEARCH);
        info.start_timer(infoCLQ::INCUMBENT);
        search.run(callback);
        out.steps = search.res.steps;
        // A variant that met an inconsistency or searched nothing has no answer, whatever set-up
        // stored as its seed clique; one that ended unproven keeps its best clique readable.
        const bool sound = (!search.search_failed || search.search_unproven) && search.check_solution();
        if (sound && search.search_failed) {
            out.weight = search.res.best;
            out.clique = search.decode.decode_list(search.res.solutions[0]);
        }
        search.tear_down(false);
        if (!sound || search.search_failed) return out;
        out.seconds = info.read_timer(infoCLQ::SEARCH);
    } else if (search.res.solutions.empty()) {
        Logger(0).line << "Clique<Graph_t>::tear_down()-bizarre empty solution set, exiting...";
        return out;
    }

    info.steps = search.res.steps;
    info.w = static_cast<int>(search.res.best);
    out.steps = search.res.steps;
    out.weight = search.res.best;
    out.clique = search.decode.decode_list(search.res.solutions[0]);
    out.status = info.time_out ? search_run_t::TIME_OUT : search_run_t::OK;
    return out;
}

#endif
