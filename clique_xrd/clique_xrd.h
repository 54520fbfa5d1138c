// Infra-chromatic maximum-clique search: greedy colour classes tightened by incremental MaxSAT
// reasoning, with virtual nodes that record each conflict found inside one bound-routine pass.
#ifndef VARDOK_CLIQUE_XRD_CLIQUE_XRD_H
#define VARDOK_CLIQUE_XRD_CLIQUE_XRD_H

#include <algorithm>

#include "bitsets/bbintrin.h"
#include "bitsets/bitword.h"
#include "clique/clique.h"
#include "clique_xrd/root_extension.h"
#include "clique_xrd/variants.h"
#include "graph/common.h"
#include "graph/graph.h"
#include "graph/graph_w.h"

// Always part of the routine that calls it: the named steps of the bound routine and of the
// MaxSAT tests, and the propagation and colouring steps of their hot loops. Left to its growth
// budget, the compiler inlines these in one build and not in the next, and the search's speed
// would change with any edit nearby.
#define VARDOK_XRD_STEP inline __attribute__((always_inline))

/// One colour class. Its set spans the node range: vertex blocks first, virtual nodes above.
template <class T>
struct bb_t {
    int count = 0;  ///< members still in play, virtual nodes included
    T bb;           ///< members over the node range; never assign a vertex-sized set to it
    /// Vertex blocks outside which the class has no member: the colouring of a pass writes only
    /// those, so its readers look nowhere else. Every block, unless a pass built the class.
    int first = 0;
    int last = 0x7FFFFFFF;

    void all_blocks() {
        first = 0;
        last = 0x7FFFFFFF;
    }
};

/// Nodes 0..n-1 are vertices; nodes from vertex_blocks*64 up are virtual nodes, at most
/// MAXNC - 1 of them per pass. Colour classes are numbered from 1; record 0 is never used.
template <class Graph_t, int MAXNC>
class CliqueXRD : public Clique<Graph_t> {
    static_assert(MAXNC % 64 == 0 && MAXNC >= 64, "MAXNC must be a positive multiple of 64");

public:
    using typename Clique<Graph_t>::callback_t;
    using typename Clique<Graph_t>::nodelist_t;

    /// What the propagation routines answer when no class emptied.
    static constexpr int NO_CONFLICT = -2;
    /// reason of a node that no class removed or fixed, or that was learned false for good.
    static constexpr int NO_REASON = -3;
    /// Ends the class list of each virtual node in virtual_lists.
    static constexpr int LIST_END = -1;
    /// Largest member count of a class whose literals the class test tries; max_fl_size does
    /// not apply to the class test.
    static constexpr int ISET_TEST_MAX_SIZE = 3;

    /// A propagation context: the tops of the three undo logs and of unit_stack, which are
    /// always taken and restored together.
    struct marks_t {
        int touched;      ///< top of touched_nodes
        int fixed;        ///< top of fixed_isets
        int decremented;  ///< top of decremented_isets
        int units;        ///< top of unit_stack
    };

    /// Last-vertex colour bound, recorded at the first node of a subtree that fits exactly kmin
    /// classes and read by the nodes below it.
    struct sUB {
        int n = -1;                   ///< vertices the tables cover; -1 while there are none
        int* col = nullptr;           ///< recorded class of each vertex; CLQ_NONE until recorded
        int** last_in_col = nullptr;  ///< [depth][class]: highest member recorded; -1 until written
        int depth = 0;                ///< depth of the last recording
        bool valid = false;           ///< the recording may be used by the current subtree
        /// [depth]: classes 1..k of row depth were written for the node last coloured at that
        /// depth under the current recording; 0 when that node wrote nothing. A row is only read
        /// by the children of the node that wrote it: one never written, or left by an older
        /// node or recording, holds bounds of another subtree.
        int* row_classes = nullptr;

        sUB() = default;
        ~sUB() { release(); }
        sUB(const sUB&) = delete;
        sUB& operator=(const sUB&) = delete;

        /// Bytes the tables take for nv vertices.
        static double bytes_for(int nv) {
            const double v = nv;
            return v * v * sizeof(int) + v * (sizeof(int*) + 2 * sizeof(int));
        }
        /// Frees the tables: n -1, depth 0, not valid.
        void release();
        /// Tables for nv vertices, col CLQ_NONE and rows -1; on an exception n stays -1.
        void allocate(int nv);

        /// Records the classes 1..k of a candidate set whose members lie in blocks lo..hi.
        void update(int depth, const BBIntrin& set, const int* colour, bb_t<BBIntrin>* isets, int k, int lo, int hi);
        void update_min_last_in_col(bb_t<BBIntrin>* isets, int k, int depth, int lo, int hi);
        /// The same over every vertex block.
        void update(int depth, const BBIntrin& set, const int* colour, bb_t<BBIntrin>* isets, int k) {
            update(depth, set, colour, isets, k, 0, set.nBB - 1);
        }
        void update_min_last_in_col(bb_t<BBIntrin>* isets, int k, int depth) {
            update_min_last_in_col(isets, k, depth, 0, n > 0 ? (n - 1) / 64 : -1);
        }

    private:
        int* table = nullptr;  ///< the n x n entries behind last_in_col, one block
    };

    CliqueXRD(Graph_t& gr, const CLQParam& param) : Clique<Graph_t>(gr, param) {}
    ~CliqueXRD() override;

    int init_path() override;
    int init_color_sets() override;
    int init_others() override;
    void clear_color_sets() override;
    bool tear_down(bool check) override;

    // Search set-up, dispatch and the search variants (search.hpp). Each variant's search step
    // and bound routine is the one core of search.hpp under the variant's switches (variants.h).
    int set_up() override;
    /// Bytes of address space set_up reserves on gr beyond gr itself when it orders the root by
    /// `order`: the renumbering's scratch copy, the RLF ordering's copies and search (RLF and AUTO
    /// on graphs of density 0.01 and more), and the search's storage with one level per colour
    /// of the greedy colouring that sets its depth, at most the largest degree + 1. The n x n
    /// last-vertex table of the variants that keep one is checked where it is allocated.
    static double set_up_bytes(const Graph_t& gr, clqo::init_order_t order);
    int run_non_unrolled(callback_t cb) override;
    /// Algorithm 1007, the default: reports each new incumbent through cb.
    int TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(int depth, BBIntrin& P,
                                                                                            nodelist_t& B,
                                                                                            callback_t cb);
    void paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(int depth);
    /// Algorithm 6.
    int expand_sel_R_doll_UBp_UBRD_NEW(int depth, BBIntrin& P, nodelist_t& B) {
        return search<xrd::variant_6>(depth, P, B, no_callback());
    }
    void paint_incRD_lastIset(int depth) { paint<xrd::variant_6>(depth); }
    /// Algorithm 1000.
    int TEST_ALL_SINGLE_VERTEX_ATTEMPT(int depth, BBIntrin& P, nodelist_t& B) {
        return search<xrd::variant_1000>(depth, P, B, no_callback());
    }
    void paint_TEST_ALL_SINGLE_VERTEX_ATTEMPT(int depth) { paint<xrd::variant_1000>(depth); }
    /// Algorithms 1001 and 1002.
    int TEST_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT(int depth, BBIntrin& P, nodelist_t& B) {
        return search<xrd::variant_1001>(depth, P, B, no_callback());
    }
    void paint_TEST_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT(int depth) { paint<xrd::variant_1001>(depth); }
    /// Algorithm 1003.
    int TEST_ALL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER(int depth, BBIntrin& P, nodelist_t& B) {
        return search<xrd::variant_1003>(depth, P, B, no_callback());
    }
    void paint_TEST_ALL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER(int depth) { paint<xrd::variant_1003>(depth); }
    /// Algorithm 1004.
    int TEST_NO_ISET_CHUNKS_WITH_LAST_ISET_PREFILTER(int depth, BBIntrin& P, nodelist_t& B) {
        return search<xrd::variant_1004>(depth, P, B, no_callback());
    }
    void paint_TEST_NO_ISET_CHUNKS_WITH_LAST_ISET_PREFILTER(int depth) { paint<xrd::variant_1004>(depth); }
    /// Algorithm 1005.
    int TEST_NO_ISET_CHUNKS_NO_ISBOUND(int depth, BBIntrin& P, nodelist_t& B) {
        return search<xrd::variant_1005>(depth, P, B, no_callback());
    }
    void paint_TEST_NO_ISET_CHUNKS_NO_ISBOUND(int depth) { paint<xrd::variant_1005>(depth); }
    /// Algorithm 1006.
    int TEST_NO_ISBOUND(int depth, BBIntrin& P, nodelist_t& B) {
        return search<xrd::variant_1006>(depth, P, B, no_callback());
    }
    void paint_TEST_NO_ISBOUND(int depth) { paint<xrd::variant_1006>(depth); }
    /// Algorithm 1008.
    int TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER(int depth, BBIntrin& P,
                                                                                 nodelist_t& B) {
        return search<xrd::variant_1008>(depth, P, B, no_callback());
    }
    void paint_TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER(int depth) {
        paint<xrd::variant_1008>(depth);
    }
    /// Algorithm 1010: the default search without the callback, ended by k_target at the root.
    int TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND_KCLIQUE(int depth,
                                                                                                    BBIntrin& P,
                                                                                                    nodelist_t& B) {
        return search<xrd::variant_1010>(depth, P, B, no_callback());
    }

    /// Root colouring with recolouring, then MaxSAT pruning of the vertices above lb: fills
    /// bbroot and returns the size of root_nodelist (partitioning.hpp).
    int partitioning(int lb) override;
    /// The same for the candidate set P and branching list B.
    int partitioning(int lb, BBIntrin& P, nodelist_t& B) override;

    // MaxSAT state of one pass.
    /// Nodes in play := the coloured candidates of depth, which lie in blocks lo..hi.
    inline void init_active_nodes(int depth, int lo, int hi);
    void init_active_nodes(int depth) { init_active_nodes(depth, 0, last_vertex_block); }
    inline void open_unit_iset(int v);
    /// open_unit_iset for the bound routine: the record is written only where the pass reads it.
    inline void open_trial_class(int v);
    inline void restack_unit_isets(int k);
    inline void reset_context_for_maxsatz(int node_mark, int fixed_mark, int dec_mark, int unit_top);
    void reset_context_for_maxsatz(const marks_t& m) {
        reset_context_for_maxsatz(m.touched, m.fixed, m.decremented, m.units);
    }
    /// The present context, to come back to.
    marks_t marks() const { return {touched_nodes.top, fixed_isets.top, decremented_isets.top, unit_stack.top}; }
    inline void reset_isets_enlarged();

    // Incremental MaxSAT filtering. The three tests leave the state as they found it, but for
    // the enlargement that records a conflict they report. A prune is never reported without
    // its record: with no room left in the pass (maxsat_exhausted) or on an inconsistent state
    // (search_failed) they answer no conflict.
    /// One propagation step from unit class c, logged for undo; the class that emptied, or
    /// NO_CONFLICT.
    inline int fix_unit_iset(int c);
    /// The candidate's class (num_isets, on unit_stack) conflicts with the formula.
    bool filter_inc_vertex() { return filter_inc(max_fl_size); }
    /// The same with a whole class of size members as the candidate.
    bool filter_inc_iset(int size) { return filter_inc(std::min(size, ISET_TEST_MAX_SIZE)); }
    /// Not every class of the formula can be satisfied; nothing is enlarged.
    inline bool filter_inc_full_node();
    /// Last-class prefilter for a candidate set that fits exactly num_isets classes: removes for
    /// good what a forced member excludes, from P too; true when a class empties.
    inline bool filter_unit_iset(BBIntrin& P);
    /// Records conflict_isets. The new next_virtual, or -1 when the pass has no room left
    /// (nothing changed then).
    int enlarge_conflict_set() {
        return enlarge<false>(conflict_isets, "CliqueXRD<Graph_t, MAXNC>::enlarge_conflict_set()") ? next_virtual : -1;
    }
    /// Records the classes of involved_stack. 0, or -1 as above.
    int enlarge_conflict_set_from_involved_stack() {
        return enlarge<true>(involved_stack, "CliqueXRD<Graph_t, MAXNC>::enlarge_conflict_set_from_involved_stack()")
                   ? 0
                   : -1;
    }

    /// Level-2 dump of classes first..last (-1: num_isets).
    void print_isets(int first, int last, bool active_only, bool active_nodes_only);

    /// The blocks in play where class c can have members: first..last.
    void class_blocks(int c, int& first, int& last) const {
        first = std::max(play_first_block, isets[c].first);
        last = std::min(play_last_block, isets[c].last);
    }
    /// Lowest member of class c in the blocks in play, then among the virtual nodes; -1 when none.
    int lowest_member(int c) const {
        const BITBOARD* m = isets[c].bb.blocks;
        int lo, hi;
        class_blocks(c, lo, hi);
        for (int i = lo; i <= hi; ++i)
            if (m[i]) return (i << 6) + bitword::lowest(m[i]);
        for (int i = vertex_blocks; i < node_blocks; ++i)
            if (m[i]) return (i << 6) + bitword::lowest(m[i]);
        return -1;
    }
    /// Class k := the vertex blocks of src (a vertex-sized set), virtual blocks cleared;
    /// count is left to the caller.
    void load_iset(int k, const BBIntrin& src) {
        isets[k].all_blocks();
        BITBOARD* dst = isets[k].bb.blocks;
        const BITBOARD* s = src.blocks;
        for (int i = 0; i < vertex_blocks; ++i) dst[i] = s[i];
        for (int i = vertex_blocks; i < node_blocks; ++i) dst[i] = 0;
    }
    /// Room for class num_isets + 1.
    bool can_open_iset() const { return num_isets + 1 < iset_capacity; }
    /// Class c holds a virtual node of this pass.
    bool has_virtual(int c) const {
        const BITBOARD* p = isets[c].bb.blocks;
        BITBOARD w = 0;
        for (int i = vertex_blocks, last = last_virtual_block(); i <= last; ++i) w |= p[i];
        return w != 0;
    }
    /// Last block holding a virtual node of this pass; below vertex_blocks when there is none.
    int last_virtual_block() const { return (next_virtual - 1) >> 6; }
    /// Whether the algorithm number reads the last-vertex record.
    static bool uses_isbound(int alg) { return alg == 6 || (alg >= 1000 && alg <= 1004) || alg == 1008; }
    /// The last-vertex tables exist: a variant with the bound runs without it otherwise.
    bool has_isbound_tables() const { return isbound.last_in_col != nullptr; }

    sUB isbound;
    int max_fl_size = 3;                  ///< largest class count tested by failed literals
    int max_fl_nested_size = 2;           ///< largest class count of a nested test
    int max_fl_size_full = 6;             ///< the same for the whole-node test
    int max_fl_nested_size_full = 2;      ///< nested limit of the whole-node test
    int iset_capacity = 0;                ///< class records: classes 1..n, so n + 1
    int num_isets = 0;                    ///< classes 1..num_isets form the formula
    int vertex_blocks = 0;                ///< (n - 1) / 64 + 1
    int node_blocks = 0;                  ///< vertex_blocks + MAXNC / 64
    int next_virtual = 0;                 ///< node of the next enlargement
    int node_capacity = 0;                ///< vertex_blocks * 64 + MAXNC - 1 entries per node array
    int last_vertex_block = 0;            ///< vertex_blocks - 1
    bb_t<BBIntrin>* isets = nullptr;      ///< iset_capacity classes over the node range
    com::stack_t<int> unit_stack;         ///< unit classes the next propagation starts from
    BBIntrin active_nodes;                ///< nodes in play
    BBIntrin falsified;                   ///< nodes removed by the current propagation
    int* node_col = nullptr;              ///< class of each vertex
    com::stack_t<int> new_units;          ///< queue of classes brought down to one member
    com::stack_t<int> fixed_isets;        ///< undo log: classes taken out of play
    com::stack_t<int> decremented_isets;  ///< undo log: one entry per count decrement
    BBIntrin active_isets;                ///< classes in play
    com::stack_t<int> touched_nodes;      ///< undo log: nodes taken out of play
    int* reason = nullptr;                ///< class that removed or fixed a node; NO_REASON none
    int* node_value = nullptr;            ///< 1 set true, 0 removed; -1 never written
    com::stack_t<int> conflict_isets;     ///< classes of the last conflict, the conflict class first
    int* conflict_mark = nullptr;         ///< per class: in conflict_isets during the analysis
    com::stack_t<int> involved_stack;     ///< classes of the conflicts of one class's literal tests
    int* involved_mark = nullptr;         ///< per class: on involved_stack
    int* enlarge_mark = nullptr;          ///< per class: enlarged by the current enlargement
    int* nested_mark = nullptr;           ///< per class: nested test done under the current literal
    com::stack_t<int> enlarged_isets;     ///< classes that received a virtual node this pass
    com::stack_t<int> virtual_lists;      ///< classes of each virtual node, each list ended by LIST_END
    int** virtual_list_start = nullptr;   ///< per virtual node: its list in virtual_lists

    // The stacks do not know their size; the checks read these.
    int unit_capacity = 0;  ///< 2 per class: a unit class may be stacked twice
    int decremented_capacity = 0;
    int involved_capacity = 0;
    int enlarged_capacity = 0;
    int virtual_lists_capacity = 0;
    int virtual_limit = 0;  ///< one past the last virtual node a pass may use

    // Vertex blocks that can hold nodes in play: those of the candidate set after
    // init_active_nodes, all of them otherwise (reset_isets_enlarged widens them again).
    int play_first_block = 0;
    int play_last_block = 0;

    // A pass writes the candidate set of its child, U, active_nodes and each colour class only
    // in the blocks that the candidates occupy (a class: those it was built in, first..last), so
    // their other blocks hold what earlier passes left: every reader stays inside those blocks.

    /// The pass ran out of virtual nodes or enlargement room: further tests answer no conflict
    /// until reset_isets_enlarged, so the remaining candidates are branched on.
    bool maxsat_exhausted = false;
    /// A search met an internal inconsistency, searched nothing, or ended before it could prove
    /// its clique maximum (the k-clique variant's target checks); set_up clears it.
    bool search_failed = false;
    /// With search_failed: the search met no inconsistency but searched nothing or stopped before
    /// proving its clique maximum, so the best clique found stands as a clique; set_up clears it.
    bool search_unproven = false;

protected:
    /// One call of a bound routine, shared by its phases: the child's candidate set P_t, its
    /// branching list B_t and the candidates not coloured yet.
    struct pass_t {
        int depth;     ///< depth of the child node
        BITBOARD* P;   ///< P_t; every vertex put into B_t leaves it
        BITBOARD* U;   ///< bb_uncoloured: the candidates in no class yet
        int* out;      ///< items of B_t
        int top;       ///< last entry of B_t; -1 while it is empty
        int lo, hi;    ///< the blocks of P_t that hold candidates; its other blocks are never read
        int ulo, uhi;  ///< the blocks where uncoloured candidates are left
        int s;         ///< number of uncoloured candidates
        int kmin;      ///< classes P_t must fill to beat the incumbent; at least 1
        // The last-vertex cut, in the variants with the bound: classes 1..cut_classes of the
        // parent's row (cut_last) apply, with the recorded class of each vertex in cut_col.
        int cut_classes;
        const int* cut_last;
        const int* cut_col;

        /// Narrows ulo..uhi to the blocks that still hold uncoloured candidates.
        void shrink_uncoloured() {
            while (!U[ulo] && ulo < uhi) ++ulo;
            while (!U[uhi] && uhi > ulo) --uhi;
        }
    };
    /// What the variants without the callback pass down.
    static const callback_t& no_callback() {
        static const callback_t none;
        return none;
    }
    /// One node of variant V's search (search.hpp).
    template <class V>
    int search(int depth, BBIntrin& P, nodelist_t& B, const callback_t& cb);
    /// The same, within the search: P lies in blocks lo..hi.
    template <class V>
    int search_node(int depth, BBIntrin& P, nodelist_t& B, const callback_t& cb, int lo, int hi);
    /// Variant V's bound routine for the child at depth.
    template <class V>
    void paint(int depth) {
        paint<V>(depth, 0, last_vertex_block);
    }
    /// The same for a candidate set that lies in blocks lo..hi.
    template <class V>
    void paint(int depth, int lo, int hi);
    /// What the root does after root vertex B[i] raised the incumbent: skips and grows it.
    /// True when the search ends here; otherwise next is the root position to go on from.
    template <class V>
    bool improve_at_root(int i, BBIntrin& P, const nodelist_t& B, int& next);
    /// Before root position i of the k-clique variant: true when no k_target clique is left.
    bool k_target_unreachable(int i, const nodelist_t& B);
    template <class V>
    void report_time_out(double elapsed);
    template <class V>
    void report_empty_class(int k, int kmin);

    // The phases of the bound routine (search.hpp), in the order they run.
    /// Colours P_t into classes 1..kmin; false when that alone prunes the node.
    template <class V>
    VARDOK_XRD_STEP bool colour_up_to_kmin(pass_t& p);
    /// Builds class k from U, under the last-vertex cut where it applies. Its member count, or
    /// -1 when the cut left the class without a member.
    template <class V, class Row>
    VARDOK_XRD_STEP int colour_next_class(pass_t& p, int k, int& s, const Row* rows);
    /// P_t fits exactly kmin classes: the last-class prefilter, then the whole-node test.
    template <class V>
    VARDOK_XRD_STEP void test_exact_fit(pass_t& p);
    /// Class tests from class kmin up: the first class that survives, or 0 when they settled
    /// the node.
    template <class V>
    VARDOK_XRD_STEP int test_classes(pass_t& p);
    /// The formula of classes 1..kmin, for the variants without class tests.
    template <class V>
    VARDOK_XRD_STEP void open_formula(pass_t& p);
    /// Dissolves the surviving class c and tries the uncoloured candidates one by one.
    template <class V>
    VARDOK_XRD_STEP void attempt_single_vertices(pass_t& p, int c);
    /// Takes class c out of the formula: a one-member class is branched on (when the variant
    /// does so), a larger one goes back to U.
    template <class V>
    VARDOK_XRD_STEP void dissolve_class(pass_t& p, int c);
    /// d of the SELECTIVE rule: the highest coloured vertex of the lowest block that holds one;
    /// -1, after a report, when there is none.
    template <class V>
    VARDOK_XRD_STEP int selective_limit(const pass_t& p) const;
    /// Whole-node test of the class c that emptied U: all of c is branched on, or nothing.
    template <class V>
    VARDOK_XRD_STEP void test_whole_node(pass_t& p, int c);
    /// Every vertex of class c moves from P_t to B_t, in increasing order.
    VARDOK_XRD_STEP void branch_class(pass_t& p, int c);
    /// Root partitioning of both forms on P and B (partitioning.hpp).
    int partition_and_prune(int lb, BBIntrin& P, nodelist_t& B, bool root_form);

    /// Unit propagation from unit_stack; the conflict class or NO_CONFLICT.
    inline int propagate_units();
    /// Assumes vertex lit of class o true and propagates; the conflict class or NO_CONFLICT.
    VARDOK_XRD_STEP int test_literal(int lit, int o, bool involved_first);
    /// Fixes the in-play classes of new_units from position from; the conflict class or
    /// NO_CONFLICT.
    inline int propagate_queue(int from, bool involved_first);
    /// conflict_isets := the classes that explain the conflict at e.
    inline void analyse_conflict(int e);
    /// Appends conflict_isets to involved_stack, each class once.
    inline void gather_involved();
    inline void clear_involved();
    /// filter_inc_vertex and filter_inc_iset: unit propagation, then failed-literal tests of
    /// the classes of 2..max_size members.
    VARDOK_XRD_STEP bool filter_inc(int max_size);
    /// The failed-literal tests of filter_inc over the state unit propagation left; entry is
    /// the context filter_inc found.
    inline bool failed_literal_tests(int max_size, marks_t entry);
    /// Tests class o literal by literal; true when every member fails.
    inline bool failed_clause(int o);
    /// Literal test of lit of class o, nested tests included; when it fails, conflict_isets
    /// holds its conflict set. The state is left as found.
    VARDOK_XRD_STEP bool literal_fails(int lit, int o);
    /// The first class that the last literal test shrank (decremented_isets from position
    /// from) and whose members all fail under it; -1 when there is none.
    VARDOK_XRD_STEP int refuted_nested_class(int from);
    /// Literal o of class j under the whole node, with the nested tests that learn facts under
    /// it. The state is left as found.
    VARDOK_XRD_STEP bool node_literal_fails(int o, int j);
    /// Removes node v of class c for the rest of the whole-node test and propagates c when it
    /// comes down to one member. The members of c left in play; 0 on a conflict.
    VARDOK_XRD_STEP int learn_false(int v, int c);
    /// Class c may be tried by failed literals: in play and free of virtual nodes.
    bool clause_testable(int c) const { return active_isets.is_bit_set(c) && !has_virtual(c); }
    /// Class d may be tried by a nested test: at most max_size members, not tried yet under
    /// the present literal, and testable.
    bool nested_testable(int d, int max_size) const {
        return isets[d].count <= max_size && !nested_mark[d] && clause_testable(d);
    }
    /// Adds the next virtual node to the classes listed (each once, as a list may repeat a
    /// class when may_repeat). False, with nothing changed, when the pass has no room left or a
    /// class already holds the node (routine names the caller in that report).
    template <bool may_repeat>
    VARDOK_XRD_STEP bool enlarge(const com::stack_t<int>& classes, const char* routine);
    /// Lowest node in play of the member blocks m within blocks first..last; -1 when none.
    VARDOK_XRD_STEP int lowest_in_play(const BITBOARD* m, int first, int last) const;
    /// Removes the vertices in play not adjacent to row's vertex because of class c: those of
    /// classes in play, or those of every class but c. The class that reached 0, or NO_CONFLICT.
    template <bool in_play_classes_only>
    VARDOK_XRD_STEP int remove_non_neighbours(const BITBOARD* row, int c);
    /// Next member of class c in play above vertex from (-1: from the start); -1 when none.
    inline int next_member(int c, int from) const;
    /// Adjacency row of vertex v, vertex_blocks blocks.
    const BITBOARD* adj(int v) const { return adjacency(*this->g).rows[v].blocks; }
    // Cold diagnostics of the inconsistencies; both leave search_failed set.
    void report_unit_without_member(int c);
    void report_node_already_there(const char* routine, int c, int x);
    /// Frees the per-node and per-class arrays that tear_down releases.
    void free_state_arrays();
};

/// Places v, which the caller has taken out of the colouring, into one of classes 1..k-1: the
/// first with no neighbour of v, or the first with exactly one neighbour u that can move to a
/// later class j <= k holding none of u's neighbours (v takes u's place). Vertices whose class
/// ends above kmin join out. 1 when v was placed, 0 when no class fits.
template <class Graph_t>
int insert_in_color_class(const Graph_t& g, int v, bb_t<BBIntrin>* color_sets, int k, int* labels, int kmin,
                          BitBoardN& out);

extern template class CliqueXRD<Ugraph<BBIntrin>, 320>;
extern template class CliqueXRD<Ugraph<BBIntrin>, 128>;
extern template class CliqueXRD<Graph_W<Ugraph<BBIntrin>, double>, 128>;

#include "clique_xrd/impl/clique_xrd.hpp"
#include "clique_xrd/impl/partitioning.hpp"

#endif
