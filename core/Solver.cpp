/*
 * Maps the caller's option numbers onto the search's CLQParam record for both clique solver
 * adapters, and instantiates the solver templates for the two graph types. commonSearchParameters
 * fills the part they share and names the first bad number without logging. The unweighted path,
 * prepareCliqueParameters, logs that number at level 0 and throws. The weighted path,
 * weightedMapping, returns a message instead; weightedCliqueParameters logs it and returns false.
 * searchBytesBeforeGraph reuses weightedMapping without logging, so it agrees with what solve
 * would accept.
 */
#include "core/Solver.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "core/impl/Solver.hpp"
#include "graph/logger.h"

namespace vardok {

void requireTimeLimit(double seconds, const char* name) {
    // Only NaN is refused here; infinity and negative values pass unchanged.
    if (std::isnan(seconds))
        throw std::invalid_argument(std::string(name) + " must be a number of seconds (inf for no limit), got nan.");
}

void requireLogPath(const std::string& path) {
    // The position in the message is the first NUL's index, so a path "a", NUL, "b" reports
    // position 1.
    if (path.find('\0') != std::string::npos)
        throw std::invalid_argument("log_path must be a path without NUL characters, got one at position " +
                                    std::to_string(path.find('\0')) + ".");
}

namespace {

enum class BadNumber { None, Ordering, Amts };

/// The part of the search record both adapters fill alike: CLQParam's defaults (bounds open,
/// nothing applied), the limits, and the ordering (0 to 3, and 4 where max_deg) and AMTS numbers,
/// mapped in that order. Names the first bad number; the caller logs it in its own words.
BadNumber commonSearchParameters(double time_limit, double time_limit_heur, int ordering, int amts, bool max_deg,
                                 CLQParam& p) {
    // The record is reset before any early return, so a refused mapping leaves defaults rather
    // than values from an earlier call.
    p = CLQParam();
    p.time_limit = time_limit;
    p.time_limit_heur = time_limit_heur;
    switch (ordering) {
        case 0: p.init_order = clqo::NONE; break;
        case 1: p.init_order = clqo::MIN_WIDTH; break;
        case 2: p.init_order = clqo::RLF; break;
        case 3: p.init_order = clqo::AUTO; break;
        case 4:
            // The unweighted caller passes max_deg true and the weighted one false, so ordering 4
            // is accepted only for unweighted solves.
            if (!max_deg) return BadNumber::Ordering;
            p.init_order = clqo::MAX_DEG;
            break;
        default: return BadNumber::Ordering;
    }
    switch (amts) {
        // The flag is inverted: amts 1 (tabu search on) stores no_amts 0.
        case 0: p.no_amts = 1; break;
        case 1: p.no_amts = 0; break;
        default: return BadNumber::Amts;
    }
    return BadNumber::None;
}

}  // namespace

CLQParam prepareCliqueParameters(const infoCLQ& info) {
    CLQParam p;
    // The shared part is checked first, so options with both a bad ordering and a bad ALG report
    // only the ordering.
    switch (commonSearchParameters(info.TIME_LIMIT, info.TIME_LIMIT_HEUR, info.SORTING, info.AMTS, true, p)) {
        case BadNumber::Ordering:
            Logger(0).line << "unknown ordering strategy, please select 1-RLF, 2-DEG or 3-RLF_COND...exiting";
            throw std::invalid_argument("Invalid ordering strategy");
        case BadNumber::Amts:
            Logger(0).line << "unknown AMTS strategy, please select 1-ON or 0-OFF...exiting";
            throw std::invalid_argument("Invalid AMTS strategy");
        case BadNumber::None: break;
    }

    switch (info.ALG) {
        case 1: p.alg = 1000; break;  // TEST_ALL_SINGLE_VERTEX_ATTEMPT
        case 2: p.alg = 1007; break;  // ..._WITH_LAST_ISET_PREFILTER_NO_ISBOUND, the only one reporting incumbents
        case 3: p.alg = 1008; break;  // ..._WITH_LAST_ISET_PREFILTER
        default:
            Logger(0).line << "unknown algorithm number, exiting....";
            throw std::invalid_argument("Invalid algorithm number");
    }
    return p;
}

namespace {

// The weighted adapter's mapping; the level-0 line of the first bad number, or nullptr.
const char* weightedMapping(const CliqueParameters& params, CLQParam& p, bool& multi_order) {
    // The float limits are widened to double; max_deg is false, so ordering 4 counts as a bad
    // number here.
    switch (commonSearchParameters(static_cast<double>(params.time_limit), static_cast<double>(params.time_limit_heur),
                                   params.ordering, params.amts, false, p)) {
        case BadNumber::Ordering: return "unknown ordering strategy";
        case BadNumber::Amts: return "unknown AMTS strategy";
        case BadNumber::None: break;
    }
    switch (params.algorithm) {
        case 1:
            p.alg = 82;
            multi_order = false;
            break;
        case 2:
            p.alg = 83;
            multi_order = false;
            break;
        // Algorithm 3 reuses search 82 from algorithm 1; only multi_order differs, which selects
        // the multi-order variant.
        case 3:
            p.alg = 82;
            multi_order = true;
            break;
        case 4:
            p.alg = 84;
            multi_order = true;
            break;
        // On any early return multi_order keeps the caller's value.
        default: return "unknown algorithm number";
    }
    return nullptr;
}

}  // namespace

bool weightedCliqueParameters(const CliqueParameters& params, CLQParam& p, bool& multi_order) {
    const char* bad = weightedMapping(params, p, multi_order);
    if (bad != nullptr) Logger(0).line << bad;
    return bad == nullptr;
}

template <typename GraphT>
double WeightedCliqueSolver<GraphT>::searchBytesBeforeGraph(std::size_t vertices) const {
    CLQParam p;
    bool multi_order = false;
    // Option numbers that solve would refuse report 0 bytes, because such a solve never reserves
    // anything.
    if (weightedMapping(this->clique_params, p, multi_order) != nullptr) return 0;
    // A graph of more vertices than an int holds is never built; the figure grows with the count.
    const int n = static_cast<int>(std::min<std::size_t>(vertices, INT_MAX));
    return CliqueWeightedBase<GraphT>::reserved_bytes(n, multi_order, p.init_order);
}

template class ICliqueSolver<Ugraph<BBIntrin>>;
template class ICliqueSolver<Graph_W<Ugraph<BBIntrin>, double>>;
template class DefaultCliqueSolver<Ugraph<BBIntrin>>;
template class WeightedCliqueSolver<Graph_W<Ugraph<BBIntrin>, double>>;
template void openRunRecord(infoCLQ&, const Ugraph<BBIntrin>&, const CliqueParameters&);
template void openRunRecord(infoCLQW&, const Graph_W<Ugraph<BBIntrin>, double>&, const CliqueParameters&);

}  // namespace vardok
