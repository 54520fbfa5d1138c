// Exact maximum-weight clique searches over vertex-weighted graphs: CliqueWeighted (algorithms
// 82 and 83, reporting every improved clique through the callback) and its multi-order twin
// CliqueWeighted_MO (82 and 84, no callback). Both order the vertices twice, a branching order
// (left) and a weight order (right), fix super-weight vertices, and bound each node by the
// weighted colouring of clique/weighted_bounds.h. Weights are whole numbers; the bounds and the
// best weight are carried as doubles (best_weight, weight_lb, weight_ub), since their sums may
// pass the range of an int, and lb, ub and incumbent_size hold them saturated to int. A vertex of
// negative weight never makes a clique heavier: it is left out of the root set, and it is the
// answer only when every vertex weighs less than 0 (then the heaviest one alone).
#ifndef VARDOK_CLIQUE_CLIQUE_WEIGHTED_H
#define VARDOK_CLIQUE_CLIQUE_WEIGHTED_H

#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/clique.h"
#include "clique/weighted_bounds.h"
#include "graph/common.h"
#include "graph/decode.h"
#include "graph/graph.h"
#include "graph/graph_w.h"

/// Weighted search family's shared set-up pieces: the weight pre-order and the two orders, the
/// greedy lower bound, the root super-weight analysis and the answer checks.
template <class Graph_t>
class CliqueWeightedBase : public Clique<Graph_t> {
public:
    using typename Clique<Graph_t>::callback_t;
    using typename Clique<Graph_t>::nodelist_t;

    CliqueWeightedBase(Graph_t& gr, const CLQParam& param) : Clique<Graph_t>(gr, param) {}

    /// Greedy clique from the lowest vertex of non-negative weight, or the heaviest vertex when
    /// that weighs more; stored as the only solution when it beats x. Returns the larger of x and
    /// its weight.
    virtual double compute_non_heur_lb(double x);
    /// size CLQ_NONE stands for the vertex count; 0, or -1 when an allocation failed.
    virtual int allocation(int size);

    /// Bytes of address space a set-up of this search (CliqueWeighted_MO's when multi_order) on g
    /// with root ordering `order` reserves beyond g itself, at its peak: the renumbering's scratch
    /// copy (and CliqueWeighted's weight-ordered copy), per depth (n of them) a candidate set and
    /// a node list with room for n vertices, reserved whole though a branch writes only part of
    /// one neighbourhood, n colour sets, the per-vertex arrays, the bounds' classes and the work
    /// sets; and the RLF ordering's storage when the order asked for is RLF and g is dense enough
    /// for it.
    static double reserved_bytes(const Ugraph<BBIntrin>& g, bool multi_order, clqo::init_order_t order);
    /// The most a set-up reserves on any graph of n vertices, for a caller that must decide before
    /// the graph is built.
    static double reserved_bytes(int n, bool multi_order, clqo::init_order_t order);

    /// Whether the first stored solution is a clique of the search graph whose weight is the
    /// result's best value; a failure writes the class's lines and prints the solution.
    bool check_weighted_solution(const char* who) const;

    double weight_lb = 0;     ///< lower bound on the best weight
    double weight_ub = 0;     ///< upper bound on it: the total weight, or max_ub when that is set and smaller
    double best_weight = 0;   ///< weight of the incumbent, with which the search prunes
    GraphMap gmap;            ///< branching order (left) to weight order (right)
    SUPERW<Graph_t> superw;   ///< super-weight test on the search graph
    com::stack_t<int> fixed;  ///< vertices fixed by super-weight analysis (root, then branch)
    double fixed_weight = 0;  ///< weight fixed at the root
    long set_up_clock = 0;    ///< clock() at the start of set-up
    /// Set when a run met a number it has no search for: the run has no answer.
    bool search_failed = false;
    /// How the last set-up ended: a search to run, an answer found (even one of weight 0 or less,
    /// which set-up's return value 0 cannot tell from "ready to run"), or the time limit met
    /// with the set-up's clique as the answer. The caller runs a search only when READY.
    enum class set_up_outcome_t { READY, SOLVED, TIMED_OUT };
    set_up_outcome_t set_up_outcome = set_up_outcome_t::READY;

    using Clique<Graph_t>::g;
    using Clique<Graph_t>::n;
    using Clique<Graph_t>::res;

protected:
    /// Weight order first (non-decreasing, recorded in decode), then the mapping between the
    /// minimum-width (or, dense with code 2, RLF) left order and the weight order, and the search
    /// graph renumbered by the left order. right_copy, when given, becomes the graph in the
    /// right order. 0, or -1 after the named failed-mapping line.
    int order_root(Graph_W<Ugraph<BBIntrin>, double>* right_copy, const char* bad_mapping);
    /// Renumbers *g by new_index, recording the inverse in decode; -1 when refused.
    int renumber_search_graph(const std::vector<int>& new_index);
    /// Root super-weight analysis on bbroot: fixes vertices onto `fixed` until a whole scan fixes
    /// none. It costs up to n^3/64 word operations before the search's clock starts, so it reads
    /// the time limit from the start of set-up: false when that expired.
    bool fix_root_super_weight();
    /// The end of a set-up stopped by the time limit: `who`'s time-out line, and the set-up's
    /// clique as the answer.
    int set_up_timed_out(const char* who);
    /// When the set-up or the search ends without a stored clique, the bound never rose above
    /// initial_lb; the heaviest vertex is then a maximum-weight clique, and it becomes the
    /// answer. best is set to its weight.
    void store_heaviest_if_none();
    /// The lines a set-up words differently in the two searches, and how it meets an empty graph.
    struct set_up_text_t {
        const char* who;                 ///< class name in the lines
        const char* unrolled;            ///< refusal of the unrolled path
        const char* bad_algorithm;       ///< written after check_alg's own line; null for none
        const char* solved_by_analysis;  ///< level-2 line before the fixed weight; null for none
        bool empty_graph_ends_process;   ///< else the set-up fails
    };
    /// The set-up of both searches: -1 failure, 0 ready to run, the optimum weight (saturated to
    /// int) when the set-up solved the instance.
    int set_up_search(const set_up_text_t& text);
    /// The colouring bounds for the search graph, after the root orders.
    virtual void init_bounds() = 0;
    /// Colours bbroot with the gap and fills root_nodelist with the vertices to branch on; false
    /// when none is left.
    virtual bool root_branching_list(double gap) = 0;
    /// Set-up found the optimum `value`: returned as set-up's positive result, or, for an answer
    /// of weight 0 or less that 0 ("ready to run") would misread, a run that searches nothing;
    /// set_up_outcome says SOLVED either way (how, the timed-out set-up sets it first).
    int solved(double value);
    /// Refuses weights the search cannot add exactly: a weight that is not finite or not whole,
    /// positive weights summing past 2^53, or absolute values of the weights summing past it; false
    /// after a level-0 line naming the vertex or the limit.
    bool weights_fit(const char* who) const;
    /// Whether run has no search to do: the set-up solved the instance or allocated nothing.
    bool nothing_to_search() const { return set_up_outcome != set_up_outcome_t::READY || this->bbs == nullptr; }
    /// The solution path[0..depth] followed by the fixed vertices; the only stored solution.
    void store_path(int depth);
    /// Sum of the non-negative weights: the weight of every vertex a heaviest clique may hold.
    double total_weight() const;
    bool time_is_up();
    /// best_weight = x taken whole; incumbent_size follows it.
    void set_incumbent(double x);
    /// weight_lb = x; lb and the result's lower bound follow it.
    void set_weight_lb(double x);
    /// The first bounds of a set-up: weight_ub from the total weight, weight_lb from initial_lb.
    void open_bounds();
    /// The tabu search's clique, less any vertex of negative weight, weighed from the graph's
    /// weights: stored as the only solution when heavier than bound; returns the larger weight.
    double tabu_weight_lb(double bound);
};

template <class Graph_t>
class CliqueWeighted : public CliqueWeightedBase<Graph_t> {
public:
    using Clique<Graph_t>::g;
    using Clique<Graph_t>::n;
    using Clique<Graph_t>::res;
    using typename Clique<Graph_t>::callback_t;
    using typename Clique<Graph_t>::nodelist_t;

    CliqueWeighted(Graph_t& gr, const CLQParam& param) : CliqueWeightedBase<Graph_t>(gr, param) {}
    ~CliqueWeighted() override = default;

    bool check_alg() override;
    /// The two orders, the search graph renumbered and the right-ordered copy built; 0 or -1.
    int sorting_at_root() override;
    using Clique<Graph_t>::sorting_at_root;
    /// -1 failure, 0 ready to run, the optimum weight when set-up solved the instance.
    int set_up() override;
    using Clique<Graph_t>::set_up;
    /// Runs the search that alg selects; cb receives every improved clique in the caller's numbering.
    double run(callback_t cb) override;
    /// check: the first stored solution must be a clique of weight res.best; frees nothing.
    bool tear_down(bool check) override;
    void init_bounds() override;
    bool root_branching_list(double gap) override;

    /// Algorithm 82: 0 when the node is done, -1 when the time limit expired.
    int expand_w_shared_preproc_CW_NO_DYN_SUBST(int depth, double w, BBIntrin& P, nodelist_t& L, const callback_t& cb);
    /// Algorithm 83: a super-weight vertex of the node is branched on alone.
    int expand_w_shared_preproc_CW_NO_DYN_SUBST_SuperW(int depth, double w, BBIntrin& P, nodelist_t& L,
                                                       const callback_t& cb);

    Graph_W<Ugraph<BBIntrin>, double> gR;  ///< the search graph in the weight order
    UBWCOpt<Graph_t> ub_work;              ///< colouring work sets, bound to the search graph
    UBWCOpt<Graph_t> ub_class;             ///< colour classes, bound to gR

private:
    template <bool superweight>
    int expand(int depth, double w, BBIntrin& P, nodelist_t& L, const callback_t& cb);
    /// Colours S (the child of v, gap x) and fills the node list of depth d with the vertices to
    /// branch on; false when nothing is left to branch on.
    bool child_list(BBIntrin& S, double x, nodelist_t& out, bool count);
    void report_incumbent(const callback_t& cb);
};

template <class Graph_t>
class CliqueWeighted_MO : public CliqueWeightedBase<Graph_t> {
public:
    using Clique<Graph_t>::g;
    using Clique<Graph_t>::n;
    using Clique<Graph_t>::res;
    using typename Clique<Graph_t>::callback_t;
    using typename Clique<Graph_t>::nodelist_t;

    CliqueWeighted_MO(Graph_t& gr, const CLQParam& param) : CliqueWeightedBase<Graph_t>(gr, param) {}
    ~CliqueWeighted_MO() override;

    bool check_alg() override;
    /// The left renumbering of the search graph only; 0 or -1.
    int sorting_at_root() override;
    using Clique<Graph_t>::sorting_at_root;
    int init_others() override;
    virtual void clear_others();
    int set_up() override;
    using Clique<Graph_t>::set_up;
    using Clique<Graph_t>::run;
    /// Runs the search alg selects; takes no callback.
    virtual void run();
    bool tear_down(bool check) override;
    void init_bounds() override;
    bool root_branching_list(double gap) override;

    int expand_w_shared_preproc_CW_NO_DYN_SUBST(int depth, double w, BBIntrin& P, nodelist_t& L);
    int expand_w_shared_preproc_CW_BYP(int depth, double w, BBIntrin& P, nodelist_t& L);

    UBWCOptMin<Graph_t> bound;    ///< the bound, on the search graph through gmap
    bool* depth_flags = nullptr;  ///< node super-weight analysis at depth d when set

private:
    template <bool byp>
    int expand(int depth, double w, BBIntrin& P, nodelist_t& L);
    /// Fills out with the right-numbered branching set mapped back, highest right number first.
    void fill_from_branching(nodelist_t& out);
};

extern template class CliqueWeightedBase<Graph_W<Ugraph<BBIntrin>, double>>;
extern template class CliqueWeighted<Graph_W<Ugraph<BBIntrin>, double>>;
extern template class CliqueWeighted_MO<Graph_W<Ugraph<BBIntrin>, double>>;

#endif
