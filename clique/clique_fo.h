// Exact maximum-clique search with the plain greedy colouring bound, run by the RLF ordering on
// the complement of a graph, where its cliques are the graph's independent sets.
//
// Two families, named by the order in which they branch: last-to-first (l2f) takes the branching
// list from the highest vertex down and colours from the lowest up; first-to-last (f2l) branches
// from the lowest vertex up, colours from the highest down, and stops at a processor-time limit
// per search (TIME_LIMIT_NEXT_CLIQUE) and below depth 500, keeping the best clique found.
#ifndef VARDOK_CLIQUE_CLIQUE_FO_H
#define VARDOK_CLIQUE_CLIQUE_FO_H

#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/clique.h"
#include "graph/graph.h"
#include "graph/graph_w.h"

template <class Graph_t>
class CliqueFO : public Clique<Graph_t> {
public:
    using typename Clique<Graph_t>::nodelist_t;
    using typename Clique<Graph_t>::callback_t;
    using Clique<Graph_t>::sorting_at_root;
    using Clique<Graph_t>::compute_non_heur_lb;
    using Clique<Graph_t>::partitioning;

    /// Processor seconds of each f2l search; 0.1 at load, written by the RLF drivers only.
    static double TIME_LIMIT_NEXT_CLIQUE;

    /// Deepest depth the f2l search enters.
    static constexpr int MAX_F2L_DEPTH = 500;

    /// What the last rlf_ordering of this graph type did, for benchmarks to report.
    struct rlf_report_t {
        int classes = 0;     ///< colour classes, the tail included
        int stopped = 0;     ///< passes whose search the time or depth limit stopped
        double seconds = 0;  ///< processor seconds of the whole ordering
    };
    static rlf_report_t last_rlf;

    /// Bytes of address space an RLF ordering of ug reserves beyond ug: the presorted copy, its
    /// complement, and this search's storage on the complement with one level per colour of its
    /// greedy colouring, taken as the classes of a greedy clique cover of ug in its own numbering.
    static double rlf_bytes(const Ugraph<BBIntrin>& ug);
    /// The same for a graph of n vertices whose complement's colouring takes `classes` colours.
    static double rlf_bytes(int n, int classes);

    CliqueFO(Graph_t& gr, const CLQParam& param) : Clique<Graph_t>(gr, param) {}
    ~CliqueFO() override = default;

    int init_others() override;
    /// Only algorithm 0.
    bool check_alg() override;
    /// The graph is searched in the order it was built in.
    int sorting_at_root() override { return 0; }
    /// Greedy max-degree clique over all vertices, scanning down; stored when it reaches lb.
    int compute_non_heur_lb(int& lb) override;
    /// No tabu search here: lb comes back unchanged.
    int compute_heur_lb(int& lb) override;
    /// partitioning_l2f.
    int partitioning(int k, BBIntrin& P, nodelist_t& L) override { return partitioning_l2f(k, P, L); }
    /// The l2f search from the root that set-up left; 0, or -1 for an algorithm other than 0.
    virtual int run_non_unrolled();
    /// So that run() searches too: the l2f search, the callback unused.
    int run_non_unrolled(callback_t cb) override;

    void paint_l2f(int depth);
    void paint_f2l(int depth);
    /// Colours P into k classes and leaves in L the vertices to branch on; returns their number.
    int partitioning_l2f(int k, BBIntrin& P, nodelist_t& L);
    void expand(int depth, BBIntrin& P, nodelist_t& L);
    /// 0 when the subtree is exhausted, -1 when the time or depth limit stops the search.
    int expand_direct_order(int depth, BBIntrin& P, nodelist_t& L);

    /// Colours the graph with the largest independent sets of the graph it complements, one
    /// f2l search per class: order gets the vertices class by class, then the tail of
    /// single-vertex classes; tail counts them. Returns the number of classes, or -1 (with its
    /// level-0 line) when the vertices were not all placed exactly once.
    int rlf_ordering(std::vector<int>& order, int& tail);
    /// As above; classes is the class count too, sizes = {classes, size of class 1, ...}.
    int rlf_ordering(std::vector<int>& order, int& classes, int& tail, std::vector<int>& sizes);
    /// As the sizes form over the vertices of start only (the rest take no part).
    int rlf_ordering(const BBIntrin& start, std::vector<int>& order, int& classes, int& tail, std::vector<int>& sizes);

    BBIntrin bb_coloured;  ///< vertices of the last colouring's pruned classes

protected:
    /// The one body of the three rlf_ordering forms: sizes and start may be null.
    int rlf_core(const BBIntrin* start, std::vector<int>& order, int& classes, int& tail, std::vector<int>* sizes);
    /// Root colouring of one RLF pass into lb classes; false when every vertex fits.
    bool partitioning_f2l(const BBIntrin& R, int lb);
    /// The start of both partitionings: U := src and no vertex pruned yet; the members of U. An
    /// empty src or no class to fill ends the process after `line`.
    int start_colouring(const BBIntrin& src, int classes, const char* line);
    /// A clique of size depth + 1 ending in v beats the incumbent: store it.
    void new_incumbent(int depth, int v);
    /// The body of expand (f2l false) and expand_direct_order (true).
    template <bool f2l>
    int search_from(int depth, BBIntrin& P, nodelist_t& L);
    /// The start of paint_l2f and paint_f2l: false when nothing at depth can beat the incumbent.
    template <bool l2f>
    bool colour_from_kmin(int depth);
    /// The l2f tail of a colouring: pruned vertices above the lowest survivor rejoin U, and L
    /// gets U as the branching list.
    void branch_above_lowest(BBIntrin& U, nodelist_t& L);
};

template <class Graph_t>
double CliqueFO<Graph_t>::TIME_LIMIT_NEXT_CLIQUE = 0.1;
template <class Graph_t>
typename CliqueFO<Graph_t>::rlf_report_t CliqueFO<Graph_t>::last_rlf;

extern template class CliqueFO<Ugraph<BBIntrin>>;
extern template class CliqueFO<Graph_W<Ugraph<BBIntrin>, double>>;
extern template class CliqueFO<Graph_EW<Ugraph<BBIntrin>, double>>;

#endif
