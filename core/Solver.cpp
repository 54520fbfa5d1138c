#include "core/Solver.h"

#include <cmath>
#include <stdexcept>
#include <string>

#include "core/impl/Solver.hpp"
#include "graph/logger.h"

namespace vardok {

void requireTimeLimit(double seconds, const char* name) {
    if (std::isnan(seconds))
        throw std::invalid_argument(std::string(name) + " must be a number of seconds (inf for no limit), got nan.");
}

CLQParam prepareCliqueParameters(const infoCLQ& info) {
    CLQParam p;
    p.initial_lb = 1;
    p.max_ub = 0x1FFFFFFF;
    p.k_target = 0x1FFFFFFF;
    p.applied_order = clqo::NONE;
    p.unrolled = false;
    p.spare_int_a = 1;
    p.time_limit = info.TIME_LIMIT;
    p.time_limit_heur = info.TIME_LIMIT_HEUR;
    p.spare_name.clear();
    p.spare_flag = false;
    p.spare_int_b = 0;
    p.spare_int_c = 1;
    p.spare_int_d = 7;
    p.spare_int_e = 0;

    switch (info.SORTING) {
        case 0: p.init_order = clqo::NONE; break;
        case 1: p.init_order = clqo::MIN_WIDTH; break;
        case 2: p.init_order = clqo::RLF; break;
        case 3: p.init_order = clqo::AUTO; break;
        case 4: p.init_order = clqo::MAX_DEG; break;
        default:
            Logger(0).line << "unknown ordering strategy, please select 1-RLF, 2-DEG or 3-RLF_COND...exiting";
            throw std::invalid_argument("Invalid ordering strategy");
    }

    switch (info.AMTS) {
        case 0: p.no_amts = 1; break;
        case 1: p.no_amts = 0; break;
        default:
            Logger(0).line << "unknown AMTS strategy, please select 1-ON or 0-OFF...exiting";
            throw std::invalid_argument("Invalid AMTS strategy");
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

bool weightedCliqueParameters(const CliqueParameters& params, CLQParam& p, bool& multi_order) {
    p = CLQParam();
    p.initial_lb = 1;
    p.max_ub = 0x1FFFFFFF;
    p.k_target = 0x1FFFFFFF;
    p.applied_order = clqo::NONE;
    p.unrolled = false;
    p.spare_int_a = 1;
    p.time_limit = static_cast<double>(params.time_limit);
    p.time_limit_heur = static_cast<double>(params.time_limit_heur);

    switch (params.ordering) {
        case 0: p.init_order = clqo::NONE; break;
        case 1: p.init_order = clqo::MIN_WIDTH; break;
        case 2: p.init_order = clqo::RLF; break;
        case 3: p.init_order = clqo::AUTO; break;
        default: Logger(0).line << "unknown ordering strategy"; return false;
    }
    switch (params.amts) {
        case 0: p.no_amts = 1; break;
        case 1: p.no_amts = 0; break;
        default: Logger(0).line << "unknown AMTS strategy"; return false;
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
        case 3:
            p.alg = 82;
            multi_order = true;
            break;
        case 4:
            p.alg = 84;
            multi_order = true;
            break;
        default: Logger(0).line << "unknown algorithm number"; return false;
    }
    return true;
}

template class ICliqueSolver<Ugraph<BBIntrin>>;
template class ICliqueSolver<Graph_W<Ugraph<BBIntrin>, double>>;
template class DefaultCliqueSolver<Ugraph<BBIntrin>>;
template class WeightedCliqueSolver<Graph_W<Ugraph<BBIntrin>, double>>;
template void openRunRecord(infoCLQ&, Ugraph<BBIntrin>&, const CliqueParameters&);
template void openRunRecord(infoCLQW&, Graph_W<Ugraph<BBIntrin>, double>&, const CliqueParameters&);

}  // namespace vardok
