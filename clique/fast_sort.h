// Root orders of a clique search: degree orders, the RLF order (the graph coloured by largest
// independent sets, one time-limited exact search on the complement per class) and the automatic
// choice between them by their colour counts; and two measures of an order.
//
// Orders are in the renumbering form: entry v is the new number of vertex v.
#ifndef VARDOK_CLIQUE_FAST_SORT_H
#define VARDOK_CLIQUE_FAST_SORT_H

#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/param.h"
#include "graph/graph.h"
#include "graph/graph_w.h"

/// A partition of a graph's vertices into independent sets, in the vertex numbers of that graph.
template <class vint>
struct cover_t {
    std::vector<vint> sets;  ///< the sets of two or more vertices, in the order found
    vint units;              ///< the vertices that are sets of their own, in increasing order
};

template <class Graph_t>
class CliqueFastSort {
public:
    /// Processor seconds of each independent-set search of the RLF orders the chooser asks for
    /// and of the RLF partition into independent sets.
    static constexpr double RLF_TIME_LIMIT = 0.05;
    /// The automatic choice takes the RLF order with a tail only when the colours it saves per
    /// colour above lb exceed this.
    static constexpr double RLF_GAIN_RATIO = 1.5;

    explicit CliqueFastSort(Graph_t& gr) : g(gr) {}

    /// The order for code 1 (degree order 0), 4 (minimum width), 2 (RLF) or 0 (the automatic
    /// choice), recording in applied and in all_info the order chosen; empty for any other code,
    /// and for 0 and 2 when the RLF ordering failed (its level-0 line written). bound, when
    /// given, gets the RLF class count when the RLF order is chosen, else 0. The fifth argument
    /// is not read.
    std::vector<int> new_order(clqo::init_order_t code, clqo::init_order_t& applied, int lb, bool reverse, bool unused,
                               int* bound = nullptr);

    /// Whether the automatic choice takes the RLF order of d classes (tail count tail) over a
    /// degree order of c_deg classes, knowing a clique of lb vertices.
    static bool rlf_wins(int c_deg, int d, int tail, int lb);

    /// RLF order of g after a presort by GraphFastRootSort algorithm alg (reversed when reverse
    /// is non-zero), each independent set searched for at most time_limit processor seconds.
    /// Returns the class count; -1 (order unusable) when the ordering failed.
    static int rlf_ordering_driver(Graph_t& g, int alg, int reverse, double time_limit, std::vector<int>& order,
                                   int& tail);
    /// As above, also giving sizes = {classes, size of class 1, ...}.
    static int rlf_ordering_driver(Graph_t& g, int alg, int reverse, double time_limit, std::vector<int>& order,
                                   int& classes, int& tail, std::vector<int>& sizes);
    /// As the sizes form with the vertices of held_back left out of the colouring and numbered
    /// last, in list order.
    static int rlf_ordering_driver(Graph_t& g, std::vector<int>& held_back, int alg, int reverse, double time_limit,
                                   std::vector<int>& order, int& classes, int& tail, std::vector<int>& sizes);

    /// Colours of a greedy sequential colouring meeting the vertices of g in the given order;
    /// -1 when order is not a permutation of g's vertices.
    static int eval_ord_partition(Graph_t& g, std::vector<int>& order);

    /// Vertices left for branching after a greedy colouring of g in the given order into the
    /// classes below a tabu-search clique, and MaxSAT reasoning on the rest.
    static int eval_ord_PMS(Graph_t& g, std::vector<int>& order);

    /// Partitions the vertices of g into independent sets RLF-wise: each set the clique that the
    /// incremental clique partition finds among the vertices not yet placed in the complement,
    /// presorted by GraphFastRootSort algorithm alg (reversed when reverse; 8 keeps the
    /// numbering). Once the best such clique has one vertex, every vertex left becomes a unit.
    /// Both lists of cover are emptied first. Returns the number of sets and units; 0 for a
    /// graph without vertices, -1 (cover empty) when the complement or the search could not be
    /// allocated. Built for Ugraph<BBIntrin> and Graph_W<Ugraph<BBIntrin>, double>.
    static int iset_partition_rlf(const Graph_t& g, cover_t<std::vector<int>>& cover, int alg, bool reverse);

    Graph_t& g;
};

/// Whether the unweighted searches' root ordering may take the RLF order on a graph of this edge
/// density: below 0.01 a degree order is taken, the colouring having next to nothing to save. A
/// density that is not a number (one vertex) is not below. The ordering and the memory figure
/// that counts the RLF ordering's storage both ask here.
inline bool rlf_dense_enough(double density) { return !(density < 0.01); }

/// The same for the weighted searches (CliqueWeightedBase::order_root), which take the RLF order
/// (code 2) only from density 0.7.
inline bool weighted_rlf_dense_enough(double density) { return !(density < 0.7); }

// Not built for the edge-weighted graph.
template <>
int CliqueFastSort<Graph_EW<Ugraph<BBIntrin>, double>>::iset_partition_rlf(const Graph_EW<Ugraph<BBIntrin>, double>&,
                                                                           cover_t<std::vector<int>>&, int,
                                                                           bool) = delete;

extern template class CliqueFastSort<Ugraph<BBIntrin>>;
extern template class CliqueFastSort<Graph_W<Ugraph<BBIntrin>, double>>;
extern template class CliqueFastSort<Graph_EW<Ugraph<BBIntrin>, double>>;

#endif
