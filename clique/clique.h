// Base of the exact bit-parallel clique searches: parameters, result, per-depth storage, bounds
// and the virtual interface through which set_up, run and tear_down drive a search.
#ifndef VARDOK_CLIQUE_CLIQUE_H
#define VARDOK_CLIQUE_CLIQUE_H

#include <functional>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/param.h"
#include "clique/result.h"
#include "graph/decode.h"
#include "graph/graph.h"
#include "graph/graph_w.h"

template <class Graph_t>
class Clique : public CLQParam {
public:
    /// Branching vertices of one depth; the items array belongs to the enclosing Clique.
    struct nodelist_t {
        int* items = nullptr;
        int top = -1;  ///< index of the last item; -1 when empty
    };

    typedef std::function<bool(const std::vector<int>&)> callback_t;

    /// Copies the parameters and points at gr (not owned); nothing is allocated before set_up.
    Clique(Graph_t& gr, const CLQParam& param);
    virtual ~Clique();

    // The storage is owned through raw arrays: copies would free it twice.
    Clique(const Clique&) = delete;
    Clique& operator=(const Clique&) = delete;

    /// Frees the storage and starts over on gr; res and decode keep their contents.
    virtual void set_graph(Graph_t* gr);

    /// Bytes of address space that search_allocation reserves with this class's storage for n
    /// vertices, `depth` levels and the allocation flags of `mask`: every level's node list has
    /// room for n vertices, reserved whether or not a branch ever reaches it. A subclass that
    /// replaces init_path, init_color_sets or init_others counts its own.
    static double allocation_bytes(int n, int depth, int mask);

    // Allocation family: 0 on success, -1 on failure; allocation failures propagate as exceptions.
    virtual int init_bitarrays();
    virtual int init_nodelists();
    virtual int init_path();
    virtual int init_color_labels();
    virtual int init_color_sets();
    virtual int init_others();
    virtual void clear_bitarrays();
    virtual void clear_nodelists();
    virtual void clear_color_labels();
    virtual void clear_color_sets();

    virtual bool check_alg();
    /// Renumbers *g as init_order asks; 0, or -1 when the order could not be computed or applied
    /// (the graph is then unchanged).
    virtual int sorting_at_root();
    /// Greedy max-degree clique over all vertices; stored as the only solution when it reaches lb.
    virtual int compute_non_heur_lb(int& lb);
    /// Tabu search (ten restarts within time_limit_heur processor seconds); a larger clique
    /// than lb becomes the only solution and the new lb, which is returned.
    virtual int compute_heur_lb(int& lb);
    /// Colours bb into at most lb classes (classes 1..lb of color_sets, with recolouring) and
    /// puts the vertices left over into nl, the only ones that can start a larger clique; returns
    /// their number, 0 when every vertex fits.
    virtual int partitioning(int lb, BBIntrin& bb, nodelist_t& nl);
    /// As sorting_at_root(), also leaving the renumbering applied in new_index.
    virtual int sorting_at_root(std::vector<int>& new_index);
    /// compute_non_heur_lb restricted to bb; an empty bb gives lb = 0.
    virtual int compute_non_heur_lb(BBIntrin& bb, int& lb);
    /// The vertices of bbroot that do not fit into lb greedy classes go to root_nodelist;
    /// returns their number.
    virtual int partitioning(int lb);

    /// -1 failure, 0 ready to run, the lower bound (> 0) when solved here.
    virtual int set_up();
    /// Set-up on the vertex subset bb (in the numbering before the root ordering): -1 failure,
    /// 0 ready to run over root_nodelist, the lower bound when solved here. The flag is not read.
    virtual int set_up(BBIntrin& bb, bool unused);
    /// check: ends the process unless check_solution() passes.
    virtual bool tear_down(bool check);
    /// Whether res.solutions[0] exists and is a clique of *g of size res.best; a failed check
    /// writes its level-0 line. Never ends the process: hosts that must survive a bad search use
    /// it in place of the checked tear-down.
    bool check_solution() const;
    /// Wall-clock seconds of the search body.
    virtual double run(callback_t cb);
    virtual int set_up_non_unrolled(clqo::search_alloc_t a);
    virtual void run_unrolled();
    /// The search body; run ignores the result. The base searches nothing and returns 0.
    virtual int run_non_unrolled(callback_t cb);

    /// 0, or -1 after the level-0 lines when an allocation throws.
    int search_allocation(clqo::search_alloc_t a);
    void clear_all();
    void reset_result(bool clear_decode);

    Result res;
    Decode decode;            ///< root renumberings, to map cliques back to the caller's numbering
    Graph_t* g;               ///< the graph searched; renumbered in place at the root
    BBIntrin* bbs = nullptr;  ///< depth_cap candidate sets, entry d built at depth d
    BBIntrin bbroot;          ///< root candidates
    BBIntrin bb_class;        ///< colouring: candidates of the class being built
    BBIntrin bb_uncoloured;   ///< colouring: vertices not yet coloured
    /// depth_cap rows; row 0 holds n labels (n means no colour). No search reads the labels of
    /// another depth, so those rows are null: n labels per depth would be the largest storage of
    /// a search on a big graph.
    int** color_labels = nullptr;
    /// depth_cap lists with room for n items; only the items written are ever touched, and a list
    /// below the root holds part of one neighbourhood, so the memory in use per depth stays within
    /// the largest degree + 1.
    nodelist_t* nodelists = nullptr;
    nodelist_t root_nodelist;        ///< n items, 0..n-1 after allocation
    int* path = nullptr;             ///< vertex chosen at each depth; -1 none
    BBIntrin* color_sets = nullptr;  ///< min(2 (depth_cap + 1), n) colour classes
    int ub = CLQ_NONE;               ///< upper bound on the clique size; at most max_ub after set-up
    int lb = 0;                      ///< lower bound on the clique size
    int incumbent_size = 0;          ///< size of the best clique found so far
    int depth_cap;                   ///< depths allocated; the vertex count until set-up sizes it
    int n;                           ///< vertex count of g
    long clock_start = 0;            ///< clock() at the start of a time-limited run, set by its caller
    double run_time_limit;           ///< seconds for such a run, set by its caller

protected:
    // The array lengths of the last allocation: depth_cap may be changed before they are freed.
    int nodelists_count = 0;
    int color_labels_count = 0;
    int color_sets_count = 0;

    /// Colour classes of the greedy sequential colouring of all vertices in numbering order.
    int greedy_color_bound();
    /// Allocation flags of alg: 31, 11, or -1 after the level-0 line for a number without them.
    int allocation_mask() const;
    /// The allocation of both set-ups, sized by ub; 0 or -1.
    int allocate_search();
    /// Renumbers *g in place by new_index (entry v = new number of v), recording the inverse
    /// in decode; -1 when reorder refused new_index, the graph then unchanged.
    int apply_renumbering(const std::vector<int>& new_index);
    /// Common start of both partitioning forms; false (logged) when there is nothing to colour.
    bool start_partitioning(int k_max, const BBIntrin& bb, nodelist_t& nl);
    /// Common tail of both compute_non_heur_lb forms for a greedy clique clq of size c.
    int keep_greedy_clique(int c, std::vector<int>& clq, int& lb);
};

extern template class Clique<Ugraph<BBIntrin>>;
extern template class Clique<Graph_W<Ugraph<BBIntrin>, double>>;
extern template class Clique<Graph_EW<Ugraph<BBIntrin>, double>>;

#endif
