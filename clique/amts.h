// Multi-neighbourhood tabu search for a large clique (or a heavy one): the lower bound that the
// exact searches may start from. One state per run (mnts), one run (tabu), restarts that share
// one processor-time budget (AMTSexec).
//
// Every random choice is std::rand() modulo the number of candidates, and nothing seeds the
// generator, so a fresh process repeats the same choices.
#ifndef VARDOK_CLIQUE_AMTS_H
#define VARDOK_CLIQUE_AMTS_H

#include <cstddef>
#include <cstdlib>
#include <ctime>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/numeric.h"
#include "graph/graph.h"
#include "graph/graph_w.h"

namespace amts_detail {

// The vertex weights a state takes from its graph: only Graph_W has any.
inline bool vertex_weights(const Ugraph<BBIntrin>&, std::vector<double>&) { return false; }
template <class G, class W>
bool vertex_weights(const Base_Graph_EW<G, W>&, std::vector<double>&) {
    return false;
}
template <class G, class W>
bool vertex_weights(const Base_Graph_W<G, W>& g, std::vector<double>& out) {
    const std::size_t n = static_cast<std::size_t>(g.number_of_vertices());
    out.assign(n, 1.0);
    for (std::size_t i = 0; i < n && i < g.w.size(); ++i) out[i] = static_cast<double>(g.w[i]);
    return true;
}

}  // namespace amts_detail

/// The state of one run. C0 holds the vertices that can join the clique (adjacent to all of it),
/// C1 those that can replace one member (adjacent to all but one); both lists are unordered and
/// `address` gives each member's position. Non-neighbours are read from the graph's adjacency
/// rows, so a state costs O(n) memory; the graph must outlive it.
class mnts {
public:
    static constexpr int STATUS_OWN_END = 101;  ///< construction reached the target, or a drop found no clique
    static constexpr int STATUS_STOPPED = 108;  ///< tabu phase stopped on the budget or the target

    /// Refuses (built() false, one level-0 line) a non-zero weight mode on a graph without
    /// vertex weights.
    template <class Graph_t>
    mnts(const Graph_t* g, int target, int _Wmode, int iter_limit, double start_clock, double time_limit) {
        std::vector<double> w;
        const bool weighted = amts_detail::vertex_weights(*g, w);
        build(adjacency(*g), weighted ? &w : nullptr, target, _Wmode, iter_limit, start_clock, time_limit);
    }

    mnts(const mnts&) = delete;
    mnts& operator=(const mnts&) = delete;

    bool built() const { return built_; }

    int randomInt(int k) { return std::rand() % k; }
    void clearGamma();
    int selectC0(int iter);
    int selectC1(int iter);
    /// A random position of list[0..size) whose vertex is not tabu at iter; -1 when all are.
    int randomFree(const std::vector<int>& list, int size, int iter);
    int WselectC0(int iter);
    int WselectC1(int iter);
    /// The position among 0..size whose value (value_of(i, is_tabu)) is best, free or tabu by
    /// the aspiration rule; -1 when there is none. Values start from floor.
    template <class Value>
    int pickBest(int size, int floor, Value value_of);
    /// Position in the clique list of a lightest member (random among ties); -1 for no clique.
    int Mumi_Weigt();
    int expand(int k);
    int plateau(int k, int iter);
    /// Drops a lightest member: 0, or -1 when the clique is empty.
    int backtract(int iter);
    /// Marks the best clique in verify_marks and reports a non-adjacent pair on standard output.
    int verify();

    int n = 0;
    std::vector<double> weight;
    std::vector<int> in_clique;
    std::vector<int> missing;  ///< members of the clique the vertex is not adjacent to
    std::vector<int> C0;
    int C0_size = 0;
    std::vector<int> C1;
    int C1_size = 0;
    std::vector<int> address;
    std::vector<int> partner;     ///< for C1: its one non-adjacent member; repaired lazily
    std::vector<int> tabu_until;  ///< tabu while the iteration counter is below it
    std::vector<int> clique;
    int clique_size = 0;
    double clique_weight = 0;
    double best_weight = 0;
    std::vector<int> best_in_clique;
    int best_size = 0;
    double best_time = 0;  ///< processor seconds from start_clock to the best
    std::vector<int> cand_a;
    std::vector<int> cand_b;
    int tenure = 7;
    double target = 0;
    double start_clock = 0;  ///< clock() reading at which the budget started
    double time_limit = 0;   ///< processor seconds
    int Wmode = 0;
    int iter_limit = 0;  ///< kept; the search does not consult it
    std::vector<int> verify_marks;

private:
    void build(const Ugraph<BBIntrin>& g, const std::vector<double>* w, int target, int wmode, int iter_limit,
               double start_clock, double time_limit);
    bool adjacent(int u, int v) const { return adj_->is_edge(u, v); }
    /// f(x) for every x != v not adjacent to v, in increasing order.
    template <class F>
    void for_each_non_neighbour(int v, F&& f) const;
    void remove_from_C0(int x);
    void remove_from_C1(int x);
    void append_to_C0(int x);
    void append_to_C1(int x);
    /// Updates the missing counts and C0/C1 for v having left the clique.
    void count_left(int v);
    /// Records the current clique as the best of the run when it is heavier.
    void update_best();

    const Ugraph<BBIntrin>* adj_ = nullptr;
    bool built_ = false;
};

/// One run on m from an empty clique: random adds until none is possible, then tabu moves until
/// the budget is spent or the target reached. Returns the run's best weight; status is one of
/// mnts::STATUS_*. iter_limit is not read. A refused state gives 0.
double tabu(int iter_limit, mnts& m, int& status);

/// Up to n_runs runs sharing one budget from one clock reading, keeping the heaviest clique.
struct AMTSexec {
    int n_runs = 10;
    double time_limit = 0;  ///< processor seconds for all runs together
    int iter_limit = 500;   ///< handed to each run, not consulted
    double target = -1;     ///< stop weight; -1 with Wmode 0: the vertex count
    int Wmode = 0;
    std::vector<int> solution;  ///< best clique, increasing vertex order (when stored)

    /// The best weight over the runs (0, with an empty solution, when the state is refused).
    /// g is only read.
    template <class Graph_t>
    double run(const Graph_t& g, bool store, double* time_of_best);
};

/// The tabu search the searches' set-ups run for their lower bound: up to ten runs sharing budget
/// processor seconds; a budget of 20 s or more is warned of first.
AMTSexec set_up_amts(double budget);

template <class Graph_t>
double AMTSexec::run(const Graph_t& g, bool store, double* time_of_best) {
    solution.clear();
    if (target == -1 && Wmode == 0) target = g.number_of_vertices();
    const double start = static_cast<double>(std::clock());
    const int target_int = com::saturate_to_int(target);
    double best = 0;
    for (int r = 1; r <= n_runs; ++r) {
        mnts state(&g, target_int, Wmode, iter_limit, start, time_limit);
        if (!state.built()) return 0;
        int status = 0;
        const double w = tabu(iter_limit, state, status);
        if (w >= best) {
            best = w;
            if (store) {
                solution.clear();
                for (int v = 0; v < state.n; ++v)
                    if (state.best_in_clique[static_cast<std::size_t>(v)] == 1) solution.push_back(v);
            }
        }
        if (time_of_best != nullptr) *time_of_best = state.best_time;
        if (status == mnts::STATUS_STOPPED) break;
    }
    return best;
}

#endif
