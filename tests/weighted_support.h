// What the tests of the maximum-weight searches share: the four search variants, seeded
// vertex-weighted graphs and the weight of a clique.
#ifndef VARDOK_TESTS_WEIGHTED_SUPPORT_H
#define VARDOK_TESTS_WEIGHTED_SUPPORT_H

#include <cfloat>
#include <random>
#include <vector>

#include "clique/param.h"
#include "support.h"

namespace weighted_support {

using GW = Graph_W<Ugraph<BBIntrin>, double>;

/// A weighted search as the weighted driver runs it: the multi-order search or not, and its
/// algorithm number.
struct Variant {
    const char* name;
    bool multi_order;
    int alg;
};
inline const Variant VARIANTS[] = {{"CliqueWeighted 82", false, 82},
                                   {"CliqueWeighted 83", false, 83},
                                   {"CliqueWeighted_MO 82", true, 82},
                                   {"CliqueWeighted_MO 84", true, 84}};

/// The search record as the weighted adapter fills it, for algorithm number alg; heur is the tabu
/// search's budget in processor seconds.
inline CLQParam params_for(int alg, bool amts = false, clqo::init_order_t order = clqo::NONE, double heur = 0.05) {
    CLQParam p;
    p.initial_lb = 1;
    p.alg = alg;
    p.no_amts = amts ? 0 : 1;
    p.init_order = order;
    p.applied_order = clqo::NONE;
    p.time_limit = DBL_MAX;
    p.time_limit_heur = heur;
    return p;
}

/// The seeded random graph of random_graph with integer weights drawn uniformly from lo..hi.
inline GW weighted_random(int n, double density, unsigned seed, int lo = 0, int hi = 1000) {
    std::mt19937 gen(seed);
    const Ugraph<BBIntrin> g = random_graph(n, density, gen);
    std::uniform_int_distribution<int> weight(lo, hi);
    std::vector<double> w;
    for (int v = 0; v < n; ++v) w.push_back(weight(gen));
    return vertex_weighted(g, w);
}

inline double weight_of(const GW& g, const std::vector<int>& clique) {
    double total = 0;
    for (int v : clique) total += g.weight(v);
    return total;
}

}  // namespace weighted_support

#endif
