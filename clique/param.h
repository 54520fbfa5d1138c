// Option types and the parameter record of the clique searches.
#ifndef VARDOK_CLIQUE_PARAM_H
#define VARDOK_CLIQUE_PARAM_H

#include <cfloat>
#include <string>

/// 2^29 - 1 (536870911), beyond any vertex, class or clique size of a graph that fits in memory:
/// the searches' mark for no vertex, no class and no bound on a clique size.
constexpr int CLQ_NONE = 0x1FFFFFFF;

class clqo {
public:
    /// Root-ordering codes, as requested (init_order) and as applied (applied_order).
    enum init_order_t : int {
        AUTO = 0,         ///< chooser decides between the degree order and the RLF order
        MIN_WIDTH = 1,    ///< minimum-width degree order
        RLF = 2,          ///< recursive-largest-first order
        NONE = 3,         ///< keep the graph's numbering
        DEG_APPLIED = 4,  ///< written back when a degree-based order was applied
        MAX_DEG = 6       ///< maximum-degree order
    };

    /// What one search_allocation call allocates.
    struct search_alloc_t {
        int size;   ///< depths to allocate; below 1: the largest degree plus one
        int flags;  ///< 1 bit arrays, 2 node lists, 4 colour labels, 8 others, 16 colour sets
    };
};

/// Every builder starts from these defaults and overwrites what it needs.
class CLQParam : public clqo {
public:
    int initial_lb = 1;                   ///< lower bound the search starts from
    int max_ub = CLQ_NONE;                ///< cap on the upper bound (CLQ_NONE: none)
    int k_target = CLQ_NONE;              ///< clique size sought by the k-clique variant (1010)
    int no_amts = 0;                      ///< 1 skips the tabu search at set-up
    init_order_t init_order = MIN_WIDTH;  ///< root ordering requested
    init_order_t applied_order = NONE;    ///< root ordering applied, written at set-up
    int alg = 0;                          ///< algorithm number: variant, check and allocation mask
    bool unrolled = false;                ///< unrolled search path; set-up refuses it
    int spare_int_a = 1;                  ///< unused
    /// Processor seconds for the search, copied to Result::time_limit at set-up for the report.
    /// The weighted searches stop on it (checked every 100 steps); the unweighted ones read the
    /// live limit from the run record instead (infoCLQ::TIME_LIMIT of all_info).
    double time_limit = DBL_MAX;
    double time_limit_heur = DBL_MAX;  ///< processor seconds for the tabu search
    std::string spare_name;            ///< unused
    bool spare_flag = false;           ///< unused
    int spare_int_b = 0;               ///< unused
    int spare_int_c = 1;               ///< unused
    int spare_int_d = 7;               ///< unused
    int spare_int_e = 0;               ///< unused
};

#endif
