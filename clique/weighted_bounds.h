// Weighted colouring bounds of the maximum-weight searches: a greedy partition of a candidate set
// into colour classes that keeps each class's three heaviest members (UBWCOpt over a second,
// weight-ordered copy of the graph; UBWCOptMin over one graph through its GraphMap), and the
// super-weight test (SUPERW).
//
// Two numberings meet here. Left numbers are those of the graph the search branches on; right
// numbers rank the vertices by non-increasing weight (right 0 is a heaviest vertex). Class members
// are always recorded by right number, so a smaller one is a heavier (or equal, earlier) vertex.
// Weights are whole numbers held as doubles; a difference "taken whole" is truncated toward zero.
#ifndef VARDOK_CLIQUE_WEIGHTED_BOUNDS_H
#define VARDOK_CLIQUE_WEIGHTED_BOUNDS_H

#include <cmath>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/param.h"
#include "graph/common.h"
#include "graph/decode.h"
#include "graph/graph.h"
#include "graph/graph_w.h"
#include "graph/logger.h"

namespace wbound {

constexpr int NO_VERTEX = CLQ_NONE;                          ///< empty class slot
constexpr double NO_WEIGHT = static_cast<double>(CLQ_NONE);  ///< weight of an empty slot
constexpr double USED = -1.0;                                ///< second weight of a class spent by a cover test

/// x truncated toward zero; weights and their sums may pass the range of an int.
inline double whole(double x) { return std::trunc(x); }

/// Colour class k: members t[0..2] by right number (t[0] the top) and the parts of weight w[0..2]
/// they carry; the class adds w[0] to the bound.
struct class_t {
    int t[3];
    double w[3];
};

}  // namespace wbound

/// Class records and the routines on them, shared by both bounds. Derived supplies the weight of
/// a right-numbered vertex (rweight) and the adjacency of two right-numbered vertices (radj).
template <class Derived>
class WeightedClasses {
public:
    virtual ~WeightedClasses() = default;

    /// Closes class k: w1 and w2 become the weights of t1 and t2 (NO_WEIGHT for an empty slot).
    void update_CW(int k);
    /// Places the right-numbered v into class k at set-up: 0 not placed, 1 or 2 placed by
    /// splitting class k into a new class, 5 placed into class k.
    int find_top_k_CW_OPT_T2split(int v, int k);
    /// 4 when the classes not yet spent can absorb the right-numbered u with the slack, which
    /// spends them; 0 otherwise.
    int find_top_k_overlap_CW(int u);

    std::vector<wbound::class_t> classes;  ///< classes 1..count; room for every split (2n + 2)
    int capacity = 0;                      ///< vertex count of the graph
    int count = 0;                         ///< last class in use
    int end_index = 0;                     ///< count + 1 after a colouring
    double slack = 0;                      ///< gap left by the colouring, x - c
    com::stack_t<int> branching;           ///< vertices pushed out of the colouring
    com::stack_t<int> touched;             ///< classes a cover test draws on

protected:
    /// Classes and stacks for capacity vertices.
    void allocate_classes();
    /// The greedy weighted colouring of P (left numbers; rows and weights from gl, right numbers
    /// from l2r) into this object's classes, with gap x. U ends holding the vertices never
    /// visited; the vertices pushed out are on `branching`. With subst, a vertex met while the open
    /// class k > 1 has no member is first offered to classes 1..k-1.
    template <bool subst>
    void colour(const BBIntrin& P, const Graph_W<Ugraph<BBIntrin>, double>& gl, const int* l2r, BBIntrin& U,
                BBIntrin& Q, double x);
    /// Substitution of the right-numbered o of weight m into class j; true when accepted.
    bool substitute(int j, int o, double m);
    /// Adjacency with an empty slot is false.
    bool adj(int a, int b) const {
        return a != wbound::NO_VERTEX && b != wbound::NO_VERTEX && static_cast<const Derived*>(this)->radj(a, b);
    }
    double weight_of(int o) const { return static_cast<const Derived*>(this)->rweight(o); }
    /// Marks the classes a successful cover test drew on.
    void spend_touched();
};

/// The bound of CliqueWeighted: a work object bound to the search graph (work sets, branching
/// stack) and a class object bound to the weight-ordered copy (classes, slack, right-numbered
/// branching set) work as a pair.
template <class Graph_t>
class UBWCOpt : public WeightedClasses<UBWCOpt<Graph_t>> {
public:
    ~UBWCOpt() override = default;

    /// Frees the classes and empties the stacks; a null g is logged and leaves no graph.
    void set_graph(Graph_t* g);
    /// Classes, stacks and both sets for the graph's vertex count.
    void init();
    /// Colours P on this (work) object with the classes of `classes` and gap x: the branching set
    /// is left in this object's bb_uncoloured (left numbers).
    void branching_set_CW(BBIntrin& P, const std::vector<int>& l2r, UBWCOpt* classes, double x);
    /// The same with the substitution step (the root colouring).
    void branching_set_CW_SUBST(BBIntrin& P, const std::vector<int>& l2r, UBWCOpt* classes, double x);
    /// Removes from bb_uncoloured (a right-numbered branching set) every vertex a cover test
    /// absorbs, lightest first, counting in all_info_CLQW.
    void filter_overlap_CW();

    double rweight(int o) const { return g->weight(o); }
    bool radj(int a, int b) const { return g->g.is_edge(a, b); }
    static void log_bizarre_weight() {
        Logger(0).line << "UBWCOpt<Graph_t>::find_top_k_overlap_CW()-BIZARRE WEIGHT OF NODE, should have been "
                          "covered earlier- not sure it really is an error but needs checking!";
    }

    Graph_t* g = nullptr;
    BBIntrin bb_class;       ///< candidates of the class being built
    BBIntrin bb_uncoloured;  ///< uncoloured vertices; after a colouring, the branching set
};

/// The bound of CliqueWeighted_MO: one graph, right numbers translated through the GraphMap.
template <class Graph_t>
class UBWCOptMin : public WeightedClasses<UBWCOptMin<Graph_t>> {
public:
    ~UBWCOptMin() override = default;

    void set_graph(Graph_t* g);
    void set_map(GraphMap* m) { map = m; }
    /// Classes, stacks and the three sets for the graph's vertex count.
    void init();
    /// Colours P (left numbers) with gap x; the branching set goes to bb_branching (right numbers).
    void branching_set_CW(BBIntrin& P, double x);
    void branching_set_CW_SUBST(BBIntrin& P, double x);
    /// Removes from bb_branching every vertex a cover test absorbs, lightest first.
    void filter_overlap_CW();

    double rweight(int o) const { return g->weight(map->r2l[o]); }
    bool radj(int a, int b) const { return g->g.is_edge(map->r2l[a], map->r2l[b]); }
    static void log_bizarre_weight() {
        Logger(2).line << "UBWCOptMin<Graph_t>::find_top_k_overlap_CW()-BIZARRE WEIGHT OF NODE, should have been "
                          "covered earlier";
    }

    Graph_t* g = nullptr;
    GraphMap* map = nullptr;
    BBIntrin bb_class;
    BBIntrin bb_uncoloured;
    BBIntrin bb_branching;  ///< the branching set of the last colouring, right numbers

private:
    void finish_branching();
};

/// Super-weight test: v of P is super-weight when the vertices of P outside v's neighbourhood
/// cannot outweigh it; some maximum-weight clique of P then contains v.
template <class Graph_t>
class SUPERW {
public:
    virtual ~SUPERW() = default;

    /// Sizes the work sets for g; a null g is logged.
    void set_graph(Graph_t* g);
    /// Set-up form: the non-neighbours' greedy colouring bound is at most weight(v).
    bool is_super_weight(const BBIntrin& P, int v);
    /// Node form: the non-neighbours' total weight is at most weight(v).
    bool is_super_weight_node(const BBIntrin& P, int v);

    Graph_t* g = nullptr;
    BBIntrin non_neighbours;
    BBIntrin uncoloured;
    BBIntrin in_class;
    BBIntrin spare;
};

extern template class WeightedClasses<UBWCOpt<Graph_W<Ugraph<BBIntrin>, double>>>;
extern template class WeightedClasses<UBWCOptMin<Graph_W<Ugraph<BBIntrin>, double>>>;
extern template class UBWCOpt<Graph_W<Ugraph<BBIntrin>, double>>;
extern template class UBWCOptMin<Graph_W<Ugraph<BBIntrin>, double>>;
extern template class SUPERW<Graph_W<Ugraph<BBIntrin>, double>>;

#endif
