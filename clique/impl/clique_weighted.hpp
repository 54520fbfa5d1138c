// Bodies of the maximum-weight searches; instantiated for Graph_W<Ugraph<BBIntrin>, double> in
// clique_weighted.cpp.
#ifndef VARDOK_CLIQUE_IMPL_CLIQUE_WEIGHTED_HPP
#define VARDOK_CLIQUE_IMPL_CLIQUE_WEIGHTED_HPP

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <ctime>
#include <exception>
#include <iomanip>
#include <iostream>
#include <vector>

#include "bitsets/bitword.h"
#include "clique/amts.h"
#include "clique/clique_fo.h"
#include "clique/clique_weighted.h"
#include "clique/fast_sort.h"
#include "clique/impl/weighted_bounds.hpp"
#include "clique/info.h"
#include "clique/numeric.h"
#include "clique/qfunc.h"
#include "graph/logger.h"
#include "graph/root_sort.h"

namespace wclique_detail {

constexpr int WHOLE_GRAPH = CLQ_NONE;  ///< allocation size standing for the vertex count
/// 2^53: every whole number up to it is a double, so weights summing to no more add exactly.
constexpr double EXACT_SUM_LIMIT = 9007199254740992.0;
constexpr int ALL_ALLOCATIONS = 31;  ///< bit arrays, node lists, colour labels, others, colour sets
constexpr int NO_SEARCH = -1;        ///< run's dispatch when the set-up left nothing to search

/// S = P AND row; whether S is empty.
inline bool and_is_empty(const BBIntrin& P, const BBIntrin& row, BBIntrin& S) {
    BITBOARD any = 0;
    for (int b = 0; b < P.nBB; ++b) any |= (S.blocks[b] = P.blocks[b] & row.blocks[b]);
    return any == 0;
}

template <class NodeList>
void fill_increasing(const BBIntrin& s, NodeList& nl) {
    nl.top = -1;
    for (int b = 0; b < s.nBB; ++b)
        for (BITBOARD w = s.blocks[b]; w; w &= w - 1) nl.items[++nl.top] = (b << 6) + bitword::lowest(w);
}

/// to = the right numbers of the members of from.
inline void map_to_right(const BBIntrin& from, const std::vector<int>& l2r, BBIntrin& to) {
    to.erase_all();
    for (int b = 0; b < from.nBB; ++b)
        for (BITBOARD w = from.blocks[b]; w; w &= w - 1) to.set_bit(l2r[(b << 6) + bitword::lowest(w)]);
}

/// The list from the right-numbered set, highest right number first (so the heaviest is on top).
template <class NodeList>
void fill_from_right(BBIntrin& right, const std::vector<int>& r2l, NodeList& nl) {
    nl.top = -1;
    wbound::for_each_downward(right, [&](int o) { nl.items[++nl.top] = r2l[o]; });
}

/// Offers every right-numbered branching vertex, heaviest first, to the classes (count grows with
/// every split) and removes the placed ones.
template <class Bound>
void split_into_classes(Bound& bound, BBIntrin& right) {
    for (int b = 0; b < right.nBB; ++b)
        for (BITBOARD w = right.blocks[b]; w; w &= w - 1) {
            const int o = (b << 6) + bitword::lowest(w);
            for (int k = 1; k <= bound.count; ++k)
                if (bound.find_top_k_CW_OPT_T2split(o, k) != 0) {
                    right.erase_bit(o);
                    break;
                }
        }
}

}  // namespace wclique_detail

// ---- shared pieces

template <class Graph_t>
double CliqueWeightedBase<Graph_t>::total_weight() const {
    double total = 0;
    for (double x : g->w)
        if (x > 0) total += x;
    return total;
}

template <class Graph_t>
void CliqueWeightedBase<Graph_t>::set_incumbent(double x) {
    best_weight = wbound::whole(x);
    this->incumbent_size = com::saturate_to_int(best_weight);
}

template <class Graph_t>
void CliqueWeightedBase<Graph_t>::set_weight_lb(double x) {
    weight_lb = x;
    this->lb = com::saturate_to_int(x);
    res.lb = x;
}

// max_ub at its default (CLQ_NONE) means no cap: weights may sum past it.
template <class Graph_t>
void CliqueWeightedBase<Graph_t>::open_bounds() {
    const double total = total_weight();
    weight_ub = this->max_ub == CLQ_NONE ? total : wbound::whole(std::min<double>(this->max_ub, total));
    this->ub = com::saturate_to_int(weight_ub);
    set_weight_lb(this->initial_lb);
}

// The tabu search keeps its clique's weight by adding and subtracting weights as vertices come and
// go, so a weight too large to add exactly would leave its rounding in the figure after the vertex
// has left; the clique is weighed afresh instead, from its non-negative members, whose sum
// weights_fit keeps within 2^53 and so exact.
template <class Graph_t>
double CliqueWeightedBase<Graph_t>::tabu_weight_lb(double bound) {
    AMTSexec amts = set_up_amts(this->time_limit_heur);
    amts.target = total_weight();  // stop at the weight of all vertices
    amts.run(*g, true, nullptr);
    std::vector<int>& clique = amts.solution;
    const auto negative = [this](int v) { return g->weight(v) < 0; };
    clique.erase(std::remove_if(clique.begin(), clique.end(), negative), clique.end());
    double c = 0;
    for (int v : clique) c += g->weight(v);
    if (c > bound && !clique.empty()) {
        res.solutions.clear();
        res.add_solution(clique);
        bound = c;
    }
    return bound;
}

template <class Graph_t>
int CliqueWeightedBase<Graph_t>::renumber_search_graph(const std::vector<int>& new_index) {
    GraphFastRootSort_W<Graph_t> sorter(*g);
    Graph_t copy;
    if (sorter.reorder(new_index, copy, &this->decode) == -1) return -1;
    g->g = copy.g;
    g->w = copy.w;
    return 0;
}

template <class Graph_t>
int CliqueWeightedBase<Graph_t>::order_root(Graph_W<Ugraph<BBIntrin>, double>* right_copy, const char* bad_mapping) {
    if (renumber_search_graph(GraphFastRootSort_W<Graph_t>(*g).new_order(100, true, true)) == -1) {
        Logger(0).line << bad_mapping;
        return -1;
    }
    const double density = g->g.density(true);
    int status = -1;
    const char* line = bad_mapping;
    try {
        if (!weighted_rlf_dense_enough(density) || this->init_order != clqo::RLF) {
            all_info_CLQW.sort_id = 2;
            status = gmap.template build_mapping<Graph_t, GraphFastRootSort_W<Graph_t>>(*g, 2, true, 100, false,
                                                                                        "MIN_WIDTH_LF", "MAXW_FL");
        } else {
            line = "bizarre mapping-GraphFastRootSort_W<ugraph_w>::sorting_at_root()...exiting";
            clqo::init_order_t applied = this->applied_order;
            std::vector<int> left = CliqueFastSort<Ugraph<BBIntrin>>(g->g).new_order(clqo::RLF, applied, this->lb, true,
                                                                                     true, nullptr);
            std::vector<int> right = GraphFastRootSort_W<Graph_t>(*g).new_order(100, false, true);
            status = gmap.build_mapping(left, right, "RLF", "MAXW_FL");
        }
    } catch (const std::exception&) {
        status = -1;
    }
    if (status == -1) {
        Logger(0).line << line;
        return -1;
    }
    if (right_copy != nullptr) {
        right_copy->init(n, 1.0);
        right_copy->g = g->g;
        right_copy->w = g->w;
        Graph_W<Ugraph<BBIntrin>, double> ordered;
        if (GraphFastRootSort_W<Graph_t>(*right_copy).reorder(gmap.order_r, ordered, nullptr) == -1) {
            Logger(0).line << line;
            return -1;
        }
        right_copy->g = ordered.g;
        right_copy->w = ordered.w;
    }
    if (renumber_search_graph(gmap.order_l) == -1) {
        Logger(0).line << line;
        return -1;
    }
    return 0;
}

template <class Graph_t>
double CliqueWeightedBase<Graph_t>::reserved_bytes(int vertices, bool multi_order, clqo::init_order_t order) {
    const double n = std::max(vertices, 0);
    const double row = ((vertices - 1) / 64 + 1) * 8.0 + sizeof(BBIntrin);
    const double copy = n * (row + sizeof(double));
    const double depths = n * (row + sizeof(nodelist_t) + sizeof(int) * n);
    const double colour_sets = n * row;
    // path, root list, colour label row and row pointers, fixed stack, the four map vectors, the
    // two recorded renumberings
    const double per_vertex = n * (11.0 * sizeof(int) + sizeof(int*));
    // classes with room for every split, the branching and cover stacks
    const double bound = (2.0 * n + 2.0) * (sizeof(wbound::class_t) + sizeof(int)) + n * sizeof(int);
    // bbroot and the base's two colouring sets, SUPERW's four
    const double sets = 7.0 * row;
    // Without the graph its density is unknown, so the RLF ordering is taken to run, and its search
    // on the complement to need a level per vertex: no colouring has more classes than vertices,
    // and only the edges could tell how many fewer.
    const double rlf = order == clqo::RLF ? CliqueFO<Ugraph<BBIntrin>>::rlf_bytes(vertices, vertices) : 0.0;
    if (multi_order) return copy + depths + colour_sets + per_vertex + bound + 3.0 * row + sets + (n + 1) + rlf;
    return 2.0 * copy + depths + colour_sets + per_vertex + 2.0 * (bound + 2.0 * row) + sets + rlf;
}

template <class Graph_t>
double CliqueWeightedBase<Graph_t>::reserved_bytes(const Ugraph<BBIntrin>& g, bool multi_order,
                                                   clqo::init_order_t order) {
    const int nv = g.number_of_vertices();
    double degrees = 0;
    for (int u = 0; u < nv; ++u) degrees += g.row(u).popcn64();
    // The density order_root reads (2m over n (n - 1)); NaN for one vertex, as there.
    const double density = degrees / (static_cast<double>(nv) * (nv - 1));
    const double rlf = order == clqo::RLF && weighted_rlf_dense_enough(density)
                           ? CliqueFO<Ugraph<BBIntrin>>::rlf_bytes(g)
                           : 0.0;
    return reserved_bytes(nv, multi_order, clqo::NONE) + rlf;
}

template <class Graph_t>
double CliqueWeightedBase<Graph_t>::compute_non_heur_lb(double x) {
    std::vector<int> clq;
    double sum = 0;
    if (n > 0) {
        BBIntrin all(n, true);
        all.set_bit(0, n - 1);
        for (int v = 0; v < n; ++v)
            if (g->weight(v) < 0) all.erase_bit(v);
        for (int v = all.lsbn64(); v != -1; v = all.lsbn64()) {
            clq.push_back(v);
            sum += g->weight(v);
            all &= g->g.row(v);
        }
    } else {
        std::cerr << "Error in set bit in range" << std::endl;
    }
    double heaviest = 0;
    int h = -1;
    for (int v = 0; v < n; ++v)
        if (h == -1 || g->weight(v) > heaviest) {
            heaviest = g->weight(v);
            h = v;
        }
    double r = clq.empty() ? x : std::max(x, sum);
    if (h != -1 && r < heaviest) {
        clq.assign(1, h);
        r = heaviest;
    }
    if (r > x) {
        res.solutions.clear();
        res.add_solution(clq);
    }
    return r;
}

template <class Graph_t>
int CliqueWeightedBase<Graph_t>::allocation(int size) {
    if (size == wclique_detail::WHOLE_GRAPH) size = n;
    return this->search_allocation(clqo::search_alloc_t{size, wclique_detail::ALL_ALLOCATIONS}) == -1 ? -1 : 0;
}

template <class Graph_t>
bool CliqueWeightedBase<Graph_t>::fix_root_super_weight() {
    BBIntrin& root = this->bbroot;
    const bool limited = this->time_limit < DBL_MAX;
    unsigned tested = 0;
    for (bool again = true; again;) {
        again = false;
        for (int b = root.nBB - 1; b >= 0 && !again; --b)
            for (BITBOARD w = root.blocks[b]; w && !again;) {
                const int bit = bitword::highest(w);
                w &= ~(BITBOARD(1) << bit);
                const int v = (b << 6) + bit;
                // A test costs up to n^2/64 word operations: the clock is read every 16 of them.
                if (limited && tested++ % 16 == 0 && infoCLQW::elapsed_time(set_up_clock) > this->time_limit)
                    return false;
                if (!superw.is_super_weight(root, v)) continue;
                root &= g->g.row(v);
                fixed.items[fixed.top++] = v;
                fixed_weight += g->weight(v);
                again = true;
            }
    }
    return true;
}

template <class Graph_t>
int CliqueWeightedBase<Graph_t>::set_up_timed_out(const char* who) {
    Logger(0).line << "exiting on time out-" << who << "::set_up()";
    const int r = solved(weight_lb);
    set_up_outcome = set_up_outcome_t::TIMED_OUT;
    return r;
}

// Each addition is tested before it is made, against the room left below 2^53 (a difference of
// whole numbers that is exact), so a sum rounded back to the limit is refused too; the sums in the
// lines are carried in long double to show the value the weights add up to. The absolute values
// are held to the same limit: a clique's weight, or the tabu search's running figure, passes
// through sums of negative and positive weights alike.
template <class Graph_t>
bool CliqueWeightedBase<Graph_t>::weights_fit(const char* who) const {
    double positive = 0, absolute = 0;
    long double shown = 0, shown_absolute = 0;
    bool past = false, absolute_past = false;
    for (int v = 0; v < n; ++v) {
        const double x = g->weight(v);
        if (!std::isfinite(x)) {
            Logger(0).line << who << "::set_up()-vertex " << v << " weighs " << x
                           << ": weights must be finite, set up failed";
            return false;
        }
        // The bounds take differences of weights whole: a fraction would make them unsound.
        if (x != std::trunc(x)) {
            Logger(0).line << who << "::set_up()-vertex " << v << " weighs " << std::setprecision(17) << x
                           << ": weights must be whole numbers, set up failed";
            return false;
        }
        const double size = std::fabs(x);
        absolute_past = absolute_past || size > wclique_detail::EXACT_SUM_LIMIT - absolute;
        absolute += size;
        shown_absolute += size;
        if (x <= 0) continue;
        past = past || x > wclique_detail::EXACT_SUM_LIMIT - positive;
        positive += x;
        shown += x;
    }
    if (past) {
        Logger(0).line << who << "::set_up()-positive vertex weights sum to " << std::setprecision(17) << shown
                       << ", more than 2^53 = 9007199254740992, the largest sum a double holds exactly; set up failed";
        return false;
    }
    if (absolute_past) {
        Logger(0).line << who << "::set_up()-absolute values of the vertex weights sum to " << std::setprecision(17)
                       << shown_absolute
                       << ", more than 2^53 = 9007199254740992, the largest sum a double holds exactly; set up failed";
        return false;
    }
    return true;
}

template <class Graph_t>
void CliqueWeightedBase<Graph_t>::store_heaviest_if_none() {
    if (!res.solutions.empty() || n == 0) return;
    int h = 0;
    for (int v = 1; v < n; ++v)
        if (g->weight(v) > g->weight(h)) h = v;
    res.add_solution(std::vector<int>{h});
    res.best = g->weight(h);
    set_incumbent(res.best);
}

template <class Graph_t>
int CliqueWeightedBase<Graph_t>::solved(double value) {
    set_up_outcome = set_up_outcome_t::SOLVED;
    res.best = value;
    store_heaviest_if_none();
    const int r = com::saturate_to_int(res.best);
    if (r > 0) return r;
    this->root_nodelist.top = -1;
    set_incumbent(res.best);
    return 0;
}

template <class Graph_t>
void CliqueWeightedBase<Graph_t>::store_path(int depth) {
    std::vector<int> sol(this->path, this->path + depth + 1);
    sol.insert(sol.end(), fixed.items, fixed.items + fixed.top);
    res.solutions.clear();
    res.add_solution(std::move(sol));
}

template <class Graph_t>
bool CliqueWeightedBase<Graph_t>::time_is_up() {
    return res.steps % 100 == 0 && infoCLQW::elapsed_time(all_info_CLQW.start_time_search) > this->time_limit;
}

template <class Graph_t>
bool CliqueWeightedBase<Graph_t>::check_weighted_solution(const char* who) const {
    if (res.solutions.empty()) {
        Logger(0).line << who << "::tear_down()-bizarre empty solution set";
        return false;
    }
    const std::vector<int>& sol = res.solutions[0];
    const bool in_range = std::all_of(sol.begin(), sol.end(), [this](int v) { return v >= 0 && v < n; });
    if (!in_range || !qfunc::is_clique(*g, sol)) {
        Logger(0).line << who << "::tear_down()-bizarre clique";
        if (in_range) g->print_weights(sol, std::cout);
        return false;
    }
    double sum = 0;
    for (int v : sol) sum += g->weight(v);
    if (sum == res.best) return true;
    Logger(0).line << who << "::tear_down()-bizarre omega";
    Logger(0).line << "omega: " << res.best << " sol:" << sum;
    g->print_weights(sol, std::cout);
    return false;
}

// The set-up both searches share; each phase may find the instance solved.
template <class Graph_t>
int CliqueWeightedBase<Graph_t>::set_up_search(const set_up_text_t& text) {
    // Refusals.
    set_up_clock = std::clock();
    all_info_CLQW.reset_preproc_info();
    all_info_CLQW.reset_search_info();
    if (n == 0) {
        Logger(0).line << "bizarre graph with no vertices! - " << text.who << "::set_up()";
        if (!text.empty_graph_ends_process) return -1;
        Logger(0).line << "exiting...";
        com::exit_process(-1);
    }
    if (this->unrolled) {
        Logger(0).line << text.unrolled;
        return -1;
    }
    this->reset_result(true);
    search_failed = false;
    set_up_outcome = set_up_outcome_t::READY;
    if (!this->check_alg()) {
        if (text.bad_algorithm != nullptr) Logger(0).line << text.bad_algorithm;
        return -1;
    }
    if (!weights_fit(text.who)) return -1;
    fixed.top = 0;

    // Every vertex weighs less than 0: the heaviest alone is the answer.
    if (std::none_of(g->w.begin(), g->w.end(), [](double x) { return x >= 0; })) {
        res.solutions.clear();
        store_heaviest_if_none();
        return solved(res.best);
    }

    // Bounds from the weights alone.
    open_bounds();
    if (weight_lb == weight_ub) return solved(weight_lb);

    // The two root orders, then the colouring bounds on them.
    if (this->sorting_at_root() == -1) return -1;
    init_bounds();

    // Lower bounds: the greedy clique, then the tabu search.
    set_weight_lb(wbound::whole(compute_non_heur_lb(weight_lb)));
    all_info_CLQW.lb_init = weight_lb;
    if (this->no_amts == 0) {
        set_weight_lb(tabu_weight_lb(weight_lb));
        all_info_CLQW.lb_heur = weight_lb;
    }
    if (weight_lb == weight_ub) return solved(weight_lb);

    // Storage for n depths.
    if (allocation(wclique_detail::WHOLE_GRAPH) == -1) {
        Logger(0).line << "bad allocation-" << text.who << "::set_up(), exiting...";
        return -1;
    }

    // Root super-weight analysis: vertices that some heaviest clique holds leave the root set.
    fixed_weight = 0.0;
    superw.set_graph(g);
    fixed.init(n);
    // A vertex of negative weight only makes a clique lighter: no branch takes it.
    for (int v = 0; v < n; ++v)
        if (g->weight(v) < 0) this->bbroot.erase_bit(v);
    if (!fix_root_super_weight()) return set_up_timed_out(text.who);
    if (this->bbroot.is_empty()) {
        if (text.solved_by_analysis != nullptr) Logger(2).line << text.solved_by_analysis << fixed_weight;
        res.solutions.clear();
        res.add_solution(std::vector<int>(fixed.items, fixed.items + fixed.top));
        return solved(fixed_weight);
    }

    // Root colouring and branching list. The root set leaves the fixed vertices out, so it is
    // coloured against the gap they leave; the search's path weight starts at the fixed weight,
    // so its incumbent is the whole lb.
    if (!root_branching_list(weight_lb - fixed_weight)) {
        if (res.lb != 0) return solved(res.lb);
        this->root_nodelist.top = -1;
    }
    set_incumbent(weight_lb);
    return 0;
}

// ---- CliqueWeighted

template <class Graph_t>
bool CliqueWeighted<Graph_t>::check_alg() {
    switch (this->alg) {
        case 66:
        case 70:
        case 80:
        case 81:
        case 82:
        case 83:
        case 1011: return true;
        default: Logger(0).line << "setup unknown algorithm- CliqueWeighted::check_alg()"; return false;
    }
}

template <class Graph_t>
int CliqueWeighted<Graph_t>::sorting_at_root() {
    return this->order_root(&gR, "CliqueWeighted::sorting_at_root()-bizarre mapping, exiting...");
}

template <class Graph_t>
int CliqueWeighted<Graph_t>::set_up() {
    return this->set_up_search({"CliqueWeighted",
                                "setup for unrolled currently switched off - CliqueWeighted::set_up()...set up failed",
                                nullptr, nullptr, true});
}

template <class Graph_t>
void CliqueWeighted<Graph_t>::init_bounds() {
    ub_work.set_graph(g);
    ub_work.init();
    ub_class.set_graph(&gR);
    ub_class.init();
}

// The branching set is mapped to right numbers, split over the classes and filtered by the cover
// tests; what is left is listed heaviest on top.
template <class Graph_t>
bool CliqueWeighted<Graph_t>::root_branching_list(double gap) {
    ub_work.branching_set_CW_SUBST(this->bbroot, this->gmap.l2r, &ub_class, gap);
    if (ub_work.bb_uncoloured.is_empty()) return false;
    BBIntrin& right = ub_class.bb_uncoloured;
    wclique_detail::map_to_right(ub_work.bb_uncoloured, this->gmap.l2r, right);
    wclique_detail::split_into_classes(ub_class, right);
    if (!right.is_empty()) ub_class.filter_overlap_CW();
    if (right.is_empty()) return false;
    wclique_detail::fill_from_right(right, this->gmap.r2l, this->root_nodelist);
    return true;
}

template <class Graph_t>
double CliqueWeighted<Graph_t>::run(callback_t cb) {
    if (this->unrolled) {
        Logger(0).line << "CliqueWeighted::run() unrolling not defined for this family of algorithms";
        return 0;
    }
    res.tic(false);
    switch (this->nothing_to_search() ? wclique_detail::NO_SEARCH : this->alg) {
        case wclique_detail::NO_SEARCH: break;
        case 82: expand<false>(0, this->fixed_weight, this->bbroot, this->root_nodelist, cb); break;
        case 83: expand<true>(0, this->fixed_weight, this->bbroot, this->root_nodelist, cb); break;
        case 66: Logger(2).line << "BBMC_WEIGTHED"; break;
        case 77: Logger(2).line << "BBMCR_WEIGHTED"; break;
        case 78: Logger(2).line << "BBMCX_WEIGHTED"; break;
        case 79: Logger(2).line << "BBMC_WEIGTHED"; break;
        case 1011: Logger(2).line << "MOCK_EMPTY_TEST_EXPAND"; break;
        default:
            Logger(0).line << "unknown clique algorithm- CliqueWeighted::run()";
            this->search_failed = true;
            return 0;
    }
    const double t = res.toc(false);
    res.best = this->best_weight;
    this->store_heaviest_if_none();
    return t;
}

template <class Graph_t>
bool CliqueWeighted<Graph_t>::tear_down(bool check) {
    return !check || this->check_weighted_solution("CliqueWeighted");
}

template <class Graph_t>
void CliqueWeighted<Graph_t>::report_incumbent(const callback_t& cb) {
    if (cb && !res.solutions.empty()) cb(this->decode.decode_list(res.solutions[0]));
}

template <class Graph_t>
bool CliqueWeighted<Graph_t>::child_list(BBIntrin& S, double x, nodelist_t& out, bool count) {
    if (count) all_info_CLQW.counters[wbound::COLOURINGS] += 1;
    ub_work.branching_set_CW(S, this->gmap.l2r, &ub_class, x);
    if (ub_work.bb_uncoloured.is_empty()) {
        if (count) all_info_CLQW.counters[wbound::PRUNED] += 1;
        return false;
    }
    if (ub_class.count == 0) {
        wclique_detail::fill_increasing(S, out);
        std::sort(out.items, out.items + out.top + 1, com::has_smaller_val<double>(g->w));
        return true;
    }
    wclique_detail::map_to_right(ub_work.bb_uncoloured, this->gmap.l2r, ub_class.bb_uncoloured);
    ub_class.filter_overlap_CW();
    wclique_detail::fill_from_right(ub_class.bb_uncoloured, this->gmap.r2l, out);
    if (out.top < 0) return false;
    std::sort(out.items, out.items + out.top + 1, com::has_smaller_val_prod<double>(g->w));
    return true;
}

// A node branches on its list from the top. A leaf that beats the incumbent is stored with the
// fixed vertices and reported; a node entered above the incumbent branches on all its candidates
// and reports the stored incumbent again.
template <class Graph_t>
template <bool superweight>
int CliqueWeighted<Graph_t>::expand(int d, double w, BBIntrin& P, nodelist_t& L, const callback_t& cb) {
    res.inc_number_of_steps(1);
    if (this->time_is_up()) {
        Logger(0).line << "exiting on time out-CliqueWeighted::expand_w_shared_preproc_CW_NO_DYN_SUBST(...)";
        all_info_CLQW.time_out = true;
        return -1;
    }
    BBIntrin& S = this->bbs[d];
    nodelist_t& out = this->nodelists[d];
    while (L.top >= 0) {
        const int v = L.items[L.top--];
        const double wv = g->weight(v);
        const double I = this->best_weight;
        const bool leaf = wclique_detail::and_is_empty(P, g->g.row(v), S);

        if (superweight && w <= I && this->superw.is_super_weight_node(P, v)) {
            if (leaf) {
                if (w + wv > I) {
                    this->set_incumbent(w + wv);
                    res.best = this->best_weight;
                    this->path[d] = v;
                    this->store_path(d);
                    report_incumbent(cb);
                }
                return 0;
            }
            if (!child_list(S, I - w - wv, out, false)) return 0;
            this->path[d] = v;
            return expand<false>(d + 1, w + wv, S, out, cb) == -1 ? -1 : 0;
        }

        if (leaf) {
            if (w + wv > I) {
                this->set_incumbent(w + wv);
                res.best = this->best_weight;
                this->path[d] = v;
                this->store_path(d);
                report_incumbent(cb);
            }
        } else if (w > I) {
            Logger(2).line << "new solution found: " << w + wv;
            wclique_detail::fill_increasing(S, out);
            report_incumbent(cb);
            this->path[d] = v;
            if (expand<superweight>(d + 1, w + wv, S, out, cb) == -1) return -1;
        } else if (child_list(S, I - w - wv, out, !superweight)) {
            this->path[d] = v;
            if (expand<superweight>(d + 1, w + wv, S, out, cb) == -1) return -1;
        }
        P.erase_bit(v);
    }
    return 0;
}

template <class Graph_t>
int CliqueWeighted<Graph_t>::expand_w_shared_preproc_CW_NO_DYN_SUBST(int depth, double w, BBIntrin& P, nodelist_t& L,
                                                                     const callback_t& cb) {
    return expand<false>(depth, w, P, L, cb);
}

template <class Graph_t>
int CliqueWeighted<Graph_t>::expand_w_shared_preproc_CW_NO_DYN_SUBST_SuperW(int depth, double w, BBIntrin& P,
                                                                            nodelist_t& L, const callback_t& cb) {
    return expand<true>(depth, w, P, L, cb);
}

// ---- CliqueWeighted_MO

template <class Graph_t>
CliqueWeighted_MO<Graph_t>::~CliqueWeighted_MO() {
    clear_others();
}

template <class Graph_t>
bool CliqueWeighted_MO<Graph_t>::check_alg() {
    switch (this->alg) {
        case 66:
        case 70:
        case 80:
        case 81:
        case 82:
        case 83:
        case 84:
        case 1011: return true;
        default: Logger(0).line << "setup unknown algorithm- CliqueWeighted_MO::check_alg()"; return false;
    }
}

template <class Graph_t>
int CliqueWeighted_MO<Graph_t>::sorting_at_root() {
    return this->order_root(nullptr, "CliqueWeighted_MO::sorting_at_root()-bizarre mapping, exiting...");
}

template <class Graph_t>
int CliqueWeighted_MO<Graph_t>::init_others() {
    Clique<Graph_t>::init_others();
    clear_others();
    // Depth d + 1 is flagged by a node of depth d, which may be n - 1.
    depth_flags = new bool[static_cast<std::size_t>(n) + 1]();
    return 0;
}

template <class Graph_t>
void CliqueWeighted_MO<Graph_t>::clear_others() {
    delete[] depth_flags;
    depth_flags = nullptr;
}

template <class Graph_t>
int CliqueWeighted_MO<Graph_t>::set_up() {
    return this->set_up_search(
        {"CliqueWeighted_MO", "bizarre param.unrolled switch ON - CliqueWeighted_MO::set_up()...set up failed, exiting",
         "bizarre algorithm - CliqueWeighted_MO::set_up(), exiting", "Solved during superweight analysis: ", false});
}

template <class Graph_t>
void CliqueWeighted_MO<Graph_t>::init_bounds() {
    bound.set_graph(g);
    bound.init();
    bound.set_map(&this->gmap);
}

// Every node below the root runs the super-weight analysis. The list is then sorted by
// non-decreasing weight, ties by vertex number.
template <class Graph_t>
bool CliqueWeighted_MO<Graph_t>::root_branching_list(double gap) {
    for (int d = 1; d <= n; ++d) depth_flags[d] = true;
    depth_flags[0] = false;
    bound.branching_set_CW_SUBST(this->bbroot, gap);
    if (bound.bb_branching.is_empty()) return false;
    wclique_detail::split_into_classes(bound, bound.bb_branching);
    if (!bound.bb_branching.is_empty()) bound.filter_overlap_CW();
    if (bound.bb_branching.is_empty()) return false;
    wclique_detail::fill_from_right(bound.bb_branching, this->gmap.r2l, this->root_nodelist);
    int* const items = this->root_nodelist.items;
    const int count = this->root_nodelist.top + 1;
    std::sort(items, items + count);
    std::sort(items, items + count, com::has_smaller_val<double>(g->w));
    return true;
}

template <class Graph_t>
void CliqueWeighted_MO<Graph_t>::run() {
    if (this->unrolled) {
        Logger(0).line << "CliqueWeighted_MO::run() unrolling not defined for this family of algorithms";
        return;
    }
    res.tic(false);
    switch (this->nothing_to_search() ? wclique_detail::NO_SEARCH : this->alg) {
        case wclique_detail::NO_SEARCH:
        case 80:
        case 81: break;
        case 82: expand<false>(0, this->fixed_weight, this->bbroot, this->root_nodelist); break;
        case 84: expand<true>(0, this->fixed_weight, this->bbroot, this->root_nodelist); break;
        default:
            // A number set-up accepts but no search answers: the run has no answer.
            Logger(0).line << "bizarre algorithm- CliqueWeighted_MO::run(),...exiting";
            this->search_failed = true;
            res.toc(false);
            return;
    }
    res.toc(false);
    res.best = this->best_weight;
    this->store_heaviest_if_none();
}

template <class Graph_t>
bool CliqueWeighted_MO<Graph_t>::tear_down(bool check) {
    return !check || this->check_weighted_solution("CliqueWeighted_MO");
}

template <class Graph_t>
void CliqueWeighted_MO<Graph_t>::fill_from_branching(nodelist_t& out) {
    wclique_detail::fill_from_right(bound.bb_branching, this->gmap.r2l, out);
}

// Below the root a node first fixes its super-weight vertices; their weight joins the node's, and
// the node is coloured afresh (with substitution) before it branches.
template <class Graph_t>
template <bool byp>
int CliqueWeighted_MO<Graph_t>::expand(int d, double w, BBIntrin& P, nodelist_t& L) {
    res.inc_number_of_steps(1);
    if (this->time_is_up()) {
        Logger(0).line << (byp ? "exiting on time out-CliqueWeighted::expand_w_shared_preproc_CW_BYP(...)"
                               : "exiting on time out-CliqueWeighted::expand_w_shared_preproc_CW_NO_DYN_SUBST(...)");
        all_info_CLQW.time_out = true;
        return -1;
    }
    com::stack_t<int>& fixed = this->fixed;
    bool shortcut = true;
    int k = 0;
    if (depth_flags[d]) {
        double f = 0.0;
        for (bool again = true; again;) {
            again = false;
            for (int b = P.nBB - 1; b >= 0 && !again; --b)
                for (BITBOARD word = P.blocks[b]; word && !again;) {
                    const int bit = bitword::highest(word);
                    word &= ~(BITBOARD(1) << bit);
                    const int v = (b << 6) + bit;
                    if (!this->superw.is_super_weight_node(P, v)) continue;
                    P &= g->g.row(v);
                    fixed.items[fixed.top++] = v;
                    f += g->weight(v);
                    ++k;
                    again = true;
                }
        }
        if (k > 0) {
            w += f;
            if (w > this->best_weight) {
                // The branch and the fixed vertices form a clique of weight w: it is stored at
                // once, so that the incumbent always has its clique even when no extension of
                // the branch weighs more.
                this->set_incumbent(w);
                res.best = this->best_weight;
                this->store_path(d - 1);
            }
            depth_flags[d + 1] = true;
            if (P.is_empty()) goto done;
            bound.branching_set_CW_SUBST(P, this->best_weight - w);
            if (bound.bb_branching.is_empty()) goto done;
            fill_from_branching(L);
            shortcut = false;
        }
    }
    {
        BBIntrin& S = this->bbs[d];
        nodelist_t& out = this->nodelists[d];
        while (L.top >= 0) {
            const int v = L.items[L.top--];
            const double wv = g->weight(v);
            const double I = this->best_weight;
            if (wclique_detail::and_is_empty(P, g->g.row(v), S)) {
                if (w + wv > I) {
                    this->set_incumbent(w + wv);
                    res.best = this->best_weight;
                    this->path[d] = v;
                    this->store_path(d);
                }
            } else {
                bool branch = true;
                if (shortcut && w >= I) {
                    wclique_detail::fill_increasing(S, out);
                } else {
                    bound.branching_set_CW(S, I - w - wv);
                    if (bound.bb_branching.is_empty()) {
                        branch = false;
                    } else if (bound.count == 0) {
                        wclique_detail::fill_increasing(S, out);
                        std::sort(out.items, out.items + out.top + 1, com::has_smaller_val<double>(g->w));
                    } else {
                        bound.filter_overlap_CW();
                        fill_from_branching(out);
                        if (out.top < 0)
                            branch = false;
                        else
                            std::sort(out.items, out.items + out.top + 1, com::has_smaller_val_prod<double>(g->w));
                    }
                }
                if (branch) {
                    this->path[d] = v;
                    if (expand<byp>(d + 1, w + wv, S, out) == -1) return -1;
                }
            }
            P.erase_bit(v);
        }
    }
done:
    fixed.top = std::max(0, fixed.top - k);
    return 0;
}

template <class Graph_t>
int CliqueWeighted_MO<Graph_t>::expand_w_shared_preproc_CW_NO_DYN_SUBST(int depth, double w, BBIntrin& P,
                                                                        nodelist_t& L) {
    return expand<false>(depth, w, P, L);
}

template <class Graph_t>
int CliqueWeighted_MO<Graph_t>::expand_w_shared_preproc_CW_BYP(int depth, double w, BBIntrin& P, nodelist_t& L) {
    return expand<true>(depth, w, P, L);
}

#endif
