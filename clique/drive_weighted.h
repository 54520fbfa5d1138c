// One way to run a maximum-weight search: construction, set-up, run, checks and tear-down with the
// weighted run record's timers, as the weighted solver adapter runs it. The adapter, the clique
// benchmark and the tests call it, so that each measures what the pipeline runs.
#ifndef VARDOK_CLIQUE_DRIVE_WEIGHTED_H
#define VARDOK_CLIQUE_DRIVE_WEIGHTED_H

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "clique/clique_weighted.h"
#include "clique/drive.h"
#include "clique/info.h"
#include "clique/param.h"
#include "clique/result.h"
#include "graph/logger.h"

/// Runs CliqueWeighted (multi_order false: algorithms 82, 83) or CliqueWeighted_MO (true: 82, 84)
/// on g, which the search renumbers in place. The run record all_info_CLQW must have been opened
/// by the caller; this fills its timers and steps. callback goes to CliqueWeighted only. A search
/// that would reserve more memory than is available (search_memory_refusal) is not set up; that,
/// a failed set-up, a run without a search or a solution that fails the checks gives FAILED with
/// the level-0 lines written; nothing ends the process.
template <class Graph_t>
search_run_t drive_weighted_search(Graph_t& g, const CLQParam& param, bool multi_order,
                                   const typename Clique<Graph_t>::callback_t& callback);

namespace drive_detail {

template <class Search, class Graph_t>
search_run_t drive_weighted(Graph_t& g, const CLQParam& param, const typename Clique<Graph_t>::callback_t& cb) {
    infoCLQW& info = all_info_CLQW;
    search_run_t out;
    Search search(g, param);

    info.start_timer(infoCLQW::PREPROC);
    const int status = search.set_up();
    info.read_timer(infoCLQW::PREPROC);
    if (status == -1) return out;
    using outcome_t = typename CliqueWeightedBase<Graph_t>::set_up_outcome_t;
    bool timed_out = search.set_up_outcome == outcome_t::TIMED_OUT;
    // The run record says so too, for the verbose report and the statistics line.
    if (timed_out) info.time_out = true;

    if (search.set_up_outcome == outcome_t::READY) {
        info.start_timer(infoCLQW::SEARCH);
        info.start_timer(infoCLQW::INCUMBENT);
        if constexpr (std::is_same<Search, CliqueWeighted<Graph_t>>::value)
            search.run(cb);
        else
            search.run();
        out.steps = search.res.steps;
        if (search.search_failed) return out;
        if (!search.tear_down(true)) {
            Logger(0).line << "bizarre solution";
            return out;
        }
        out.seconds = info.read_timer(infoCLQW::SEARCH);
        timed_out = info.time_out;
    }

    Result result;
    result = search.res;
    if (result.solutions.empty()) {
        Logger(0).line << "bizarre solution";
        return out;
    }
    info.steps = result.steps;
    out.steps = result.steps;
    out.weight = result.best;
    out.clique = search.decode.decode_list(result.solutions[0]);
    out.status = timed_out ? search_run_t::TIME_OUT : search_run_t::OK;
    return out;
}

}  // namespace drive_detail

template <class Graph_t>
search_run_t drive_weighted_search(Graph_t& g, const CLQParam& param, bool multi_order,
                                   const typename Clique<Graph_t>::callback_t& callback) {
    const std::string refusal = search_memory_refusal(
        CliqueWeightedBase<Graph_t>::reserved_bytes(g.g, multi_order, param.init_order),
        "weighted graph of " + std::to_string(g.g.number_of_vertices()) + " vertices");
    if (!refusal.empty()) {
        Logger(0).line << refusal;
        return search_run_t();
    }
    if (multi_order) return drive_detail::drive_weighted<CliqueWeighted_MO<Graph_t>>(g, param, callback);
    return drive_detail::drive_weighted<CliqueWeighted<Graph_t>>(g, param, callback);
}

#endif
