// Storage, MaxSAT state and incremental MaxSAT filtering of CliqueXRD, driven on hand-made colour
// classes without a search. Allocation goes through search_allocation, as set-up does.
#include "clique_xrd/clique_xrd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/param.h"
#include "graph/graph.h"
#include "graph/logger.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using UG = Ugraph<BBIntrin>;
using Pairs = std::vector<std::pair<int, int>>;
using X128 = CliqueXRD<UG, 128>;
using X320 = CliqueXRD<UG, 320>;

/// Complete graph on n vertices without the listed pairs: the formulas below are easier to read
/// as the few non-edges that make their conflicts.
UG graph_without(int n, const Pairs& non_edges) {
    UG g = complete_graph(n);
    for (const auto& p : non_edges) g.remove_edge(p.first, p.second);
    return g;
}

/// Every pair between a and b is a non-edge, and so is every pair inside each group.
Pairs all_apart(const V& a, const V& b) {
    Pairs out;
    for (int x : a)
        for (int y : b) out.push_back({x, y});
    for (const V* s : {&a, &b})
        for (std::size_t i = 0; i < s->size(); ++i)
            for (std::size_t j = i + 1; j < s->size(); ++j) out.push_back({(*s)[i], (*s)[j]});
    return out;
}

/// A search object over its own graph, allocated as set-up allocates it.
template <class X>
struct Rig {
    UG g;
    std::unique_ptr<X> x;

    // The search points at g: a Rig never moves.
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    explicit Rig(UG graph, int alg = 1007) : g(std::move(graph)) {
        CLQParam p;
        p.alg = alg;
        x.reset(new X(g, p));
        // A constructor cannot ASSERT; every test goes on to read the storage, so a failed
        // allocation ends the test here as a failure instead of a crash.
        const int r = x->search_allocation({g.number_of_vertices(), 31});
        if (r != 0) throw std::runtime_error("search_allocation returned " + std::to_string(r));
    }

    /// Classes 1..K := the lists, the formula of a filtering phase: members in play, counts,
    /// node_col, active classes and unit classes on unit_stack.
    void formula(const std::vector<V>& classes) {
        X& s = *x;
        s.active_nodes.erase_all();
        s.active_isets.erase_all();
        for (std::size_t k = 1; k <= classes.size(); ++k) {
            s.isets[k].bb.erase_all();
            s.isets[k].all_blocks();
            for (int v : classes[k - 1]) {
                s.isets[k].bb.set_bit(v);
                s.node_col[v] = static_cast<int>(k);
                s.active_nodes.set_bit(v);
            }
            s.isets[k].count = static_cast<int>(classes[k - 1].size());
        }
        s.restack_unit_isets(static_cast<int>(classes.size()));
    }

    /// A vertex candidate: its one-member class, at the bottom of unit_stack as the search puts it.
    void candidate(int v) {
        x->open_unit_iset(v);
        x->unit_stack.push_bottom(x->num_isets);
    }

    int first_virtual() const { return x->vertex_blocks * 64; }
    int enlargements() const { return x->next_virtual - first_virtual(); }
};

V members(const BBIntrin& b) {
    V out;
    for (int i = 0; i < b.nBB * 64; ++i)
        if (b.is_bit_set(i)) out.push_back(i);
    return out;
}

V stack_items(const com::stack_t<int>& s) { return V(s.items, s.items + s.top); }

/// The part of the MaxSAT state that every filtering call must give back.
struct State {
    std::vector<BITBOARD> active, falsified, isets_in_play;
    V counts, reason, units;
    int num_isets = 0;
};

template <class X>
State snapshot(const X& s) {
    State st;
    st.active.assign(s.active_nodes.blocks, s.active_nodes.blocks + s.active_nodes.nBB);
    st.falsified.assign(s.falsified.blocks, s.falsified.blocks + s.falsified.nBB);
    st.isets_in_play.assign(s.active_isets.blocks, s.active_isets.blocks + s.active_isets.nBB);
    for (int c = 0; c < s.iset_capacity; ++c) st.counts.push_back(s.isets[c].count);
    st.reason.assign(s.reason, s.reason + s.node_capacity);
    st.units = stack_items(s.unit_stack);
    st.num_isets = s.num_isets;
    return st;
}

/// The state expected after one enlargement: its node in play and one more member per class.
template <class X>
State with_last_enlargement(State st, const X& s) {
    const int x = s.next_virtual - 1;
    if (x < s.vertex_blocks * 64 || s.virtual_list_start[x] == nullptr) {
        ADD_FAILURE() << "no enlargement in this pass";
        return st;
    }
    st.active[x >> 6] |= BITBOARD(1) << (x & 63);
    for (const int* p = s.virtual_list_start[x]; *p != -1; ++p) ++st.counts[*p];
    return st;
}

template <class X>
void expect_quiet(const X& s) {
    EXPECT_EQ(0, s.touched_nodes.top);
    EXPECT_EQ(0, s.fixed_isets.top);
    EXPECT_EQ(0, s.decremented_isets.top);
    EXPECT_EQ(0, s.new_units.top);
    EXPECT_EQ(0, s.involved_stack.top);
    EXPECT_TRUE(s.falsified.is_empty());
    for (int c = 0; c < s.iset_capacity; ++c) {
        ASSERT_EQ(0, s.conflict_mark[c]) << c;
        ASSERT_EQ(0, s.involved_mark[c]) << c;
        ASSERT_EQ(0, s.enlarge_mark[c]) << c;
        ASSERT_EQ(0, s.nested_mark[c]) << c;
    }
    for (int x = 0; x < s.node_capacity; ++x) ASSERT_EQ(-3, s.reason[x]) << x;
}

template <class X>
void expect_state(const State& want, const X& s) {
    const State got = snapshot(s);
    EXPECT_EQ(want.active, got.active);
    EXPECT_EQ(want.falsified, got.falsified);
    EXPECT_EQ(want.isets_in_play, got.isets_in_play);
    EXPECT_EQ(want.counts, got.counts);
    EXPECT_EQ(want.units, got.units);
    EXPECT_EQ(want.num_isets, got.num_isets);
    expect_quiet(s);
}

// ---------------------------------------------------------------------------------------------
// Storage

TEST(CliqueXrdStorage, ConstructionAllocatesNothing) {
    UG g = graph_without(5, {});
    X320 s(g, CLQParam());
    EXPECT_EQ(-1, s.isbound.n);
    EXPECT_EQ(nullptr, s.isbound.col);
    EXPECT_FALSE(s.isbound.valid);
    EXPECT_EQ(0, s.isbound.depth);
    EXPECT_EQ((V{3, 2, 6, 2}), (V{s.max_fl_size, s.max_fl_nested_size, s.max_fl_size_full, s.max_fl_nested_size_full}));
    EXPECT_EQ(0, s.iset_capacity);
    EXPECT_EQ(0, s.num_isets);
    EXPECT_EQ(nullptr, s.isets);
    EXPECT_EQ(nullptr, s.node_col);
    EXPECT_EQ(nullptr, s.virtual_list_start);
    EXPECT_EQ(nullptr, s.unit_stack.items);
    EXPECT_EQ(nullptr, s.virtual_lists.items);
    EXPECT_EQ(-1, s.active_nodes.nBB);
    EXPECT_EQ(-1, s.falsified.nBB);
    EXPECT_EQ(-1, s.active_isets.nBB);
    EXPECT_FALSE(s.search_failed);
    EXPECT_FALSE(s.maxsat_exhausted);
}

template <class X>
void check_dimensions(int n, int maxnc) {
    SCOPED_TRACE("n " + std::to_string(n) + " MAXNC " + std::to_string(maxnc));
    Rig<X> r(graph_without(n, {}));
    X& s = *r.x;
    const int vb = (n - 1) / 64 + 1;
    EXPECT_EQ(vb, s.vertex_blocks);
    EXPECT_EQ(vb - 1, s.last_vertex_block);
    EXPECT_EQ(vb + maxnc / 64, s.node_blocks);
    EXPECT_EQ(vb * 64, s.next_virtual);
    ASSERT_EQ(vb * 64 + maxnc - 1, s.node_capacity);
    // Classes 1..n: a complete graph needs class n.
    ASSERT_EQ(n + 1, s.iset_capacity);
    for (int k = 0; k <= n; ++k) {
        ASSERT_EQ(s.node_blocks, s.isets[k].bb.nBB) << k;
        ASSERT_EQ(0, s.isets[k].count) << k;
        ASSERT_TRUE(s.isets[k].bb.is_empty()) << k;
    }
    EXPECT_EQ(s.node_blocks, s.active_nodes.nBB);
    EXPECT_EQ(s.node_blocks, s.falsified.nBB);
    EXPECT_GE(s.active_isets.nBB * 64, n + 1);
    EXPECT_EQ(0, s.node_col[s.node_capacity - 1]);
    EXPECT_EQ(-1, s.node_value[s.node_capacity - 1]);
    EXPECT_EQ(nullptr, s.virtual_list_start[s.node_capacity - 1]);
    EXPECT_EQ(vb, s.bb_uncoloured.nBB);
    EXPECT_EQ(vb, s.bb_class.nBB);
    EXPECT_EQ(-1, s.path[n - 1]);
    EXPECT_EQ(nullptr, s.color_sets);
    expect_quiet(s);
    EXPECT_EQ(0, s.unit_stack.top);
    EXPECT_EQ(0, s.enlarged_isets.top);
    EXPECT_EQ(0, s.virtual_lists.top);
}

TEST(CliqueXrdStorage, DimensionsAtBlockBoundaries) {
    for (int n : {1, 64, 65}) {
        check_dimensions<X320>(n, 320);
        check_dimensions<X128>(n, 128);
    }
}

TEST(CliqueXrdStorage, WeightedInstanceReadsTheHeldGraph) {
    // 0-1 missing: fixing {0} empties {1}.
    Graph_W<UG, double> gw;
    gw.g = graph_without(3, {{0, 1}});
    gw.w.assign(3, 1.0);
    CliqueXRD<Graph_W<UG, double>, 128> s(gw, CLQParam());
    ASSERT_EQ(0, s.search_allocation({3, 31}));
    EXPECT_EQ(64 + 127, s.node_capacity);
    s.isets[1].bb.set_bit(1);
    s.isets[1].count = 1;
    s.node_col[1] = 1;
    s.active_nodes.set_bit(1);
    s.restack_unit_isets(1);
    s.open_unit_iset(0);
    s.unit_stack.push_bottom(2);
    EXPECT_TRUE(s.filter_inc_vertex());
    EXPECT_EQ(65, s.next_virtual);
}

TEST(CliqueXrdStorage, LastVertexRecordOnlyForTheVariantsThatReadIt) {
    struct Case {
        int alg;
        bool allocated;
    };
    for (Case c : {Case{6, true}, Case{1000, true}, Case{1001, true}, Case{1002, true}, Case{1003, true},
                   Case{1004, true}, Case{1008, true}, Case{1005, false}, Case{1006, false}, Case{1007, false},
                   Case{1009, false}, Case{1010, false}}) {
        SCOPED_TRACE(c.alg);
        Rig<X320> r(graph_without(10, {}), c.alg);
        const auto& b = r.x->isbound;
        EXPECT_FALSE(b.valid);
        EXPECT_EQ(0, b.depth);
        if (!c.allocated) {
            EXPECT_EQ(-1, b.n);
            EXPECT_EQ(nullptr, b.col);
            EXPECT_EQ(nullptr, b.last_in_col);
            continue;
        }
        ASSERT_EQ(10, b.n);
        for (int i = 0; i < 10; ++i) {
            ASSERT_EQ(CLQ_NONE, b.col[i]);
            for (int j = 0; j < 10; ++j) ASSERT_EQ(-1, b.last_in_col[i][j]);
        }
    }
}

TEST(CliqueXrdStorage, TearDownThenDestructionFreesEverythingOnce) {
    Rig<X320> r(graph_without(70, {{0, 1}}), 1000);
    X320& s = *r.x;
    r.formula({{1}});
    r.candidate(0);
    ASSERT_TRUE(s.filter_inc_vertex());
    s.res.add_solution({2, 3});
    s.res.best = 2;
    EXPECT_TRUE(s.tear_down(true));
    EXPECT_EQ(nullptr, s.isets);
    EXPECT_EQ(nullptr, s.node_col);
    EXPECT_EQ(nullptr, s.reason);
    EXPECT_EQ(nullptr, s.node_value);
    EXPECT_EQ(nullptr, s.conflict_mark);
    EXPECT_EQ(nullptr, s.involved_mark);
    EXPECT_EQ(nullptr, s.enlarge_mark);
    EXPECT_EQ(nullptr, s.nested_mark);
    EXPECT_EQ(nullptr, s.virtual_list_start);
    EXPECT_EQ(-1, s.isbound.n);
    EXPECT_EQ(nullptr, s.isbound.last_in_col);
    EXPECT_FALSE(s.isbound.valid);
    // The stacks and node sets stay until the destructor.
    EXPECT_NE(nullptr, s.unit_stack.items);
    EXPECT_EQ(s.node_blocks, s.active_nodes.nBB);
    EXPECT_EQ(nullptr, s.path);
    EXPECT_EQ(nullptr, s.bbs);

    // A second allocation after tear_down starts from a clean state.
    ASSERT_EQ(0, s.search_allocation({70, 31}));
    expect_quiet(s);
    EXPECT_EQ(s.vertex_blocks * 64, s.next_virtual);
}

// ---------------------------------------------------------------------------------------------
// MaxSAT state

TEST(CliqueXrdState, RestackCollectsUnitClassesHighestFirst) {
    Rig<X128> r(graph_without(7, {}));
    X128& s = *r.x;
    const V counts{2, 1, 3, 1};
    for (int c = 1; c <= 4; ++c) s.isets[c].count = counts[c - 1];
    s.unit_stack.items[0] = 9;
    s.unit_stack.top = 1;
    s.restack_unit_isets(4);
    EXPECT_EQ(4, s.num_isets);
    EXPECT_EQ((V{4, 2}), stack_items(s.unit_stack));
    for (int c = 1; c <= 4; ++c) EXPECT_TRUE(s.active_isets.is_bit_set(c)) << c;
}

TEST(CliqueXrdState, OpenUnitIsetOnARecordUsedBefore) {
    Rig<X128> r(graph_without(70, {}));
    X128& s = *r.x;
    // Record 3 as an earlier pass left it: vertices, a virtual node and a stale count.
    s.isets[3].bb.set_bit(0);
    s.isets[3].bb.set_bit(66);
    s.isets[3].bb.set_bit(130);
    s.isets[3].count = 5;
    s.num_isets = 2;
    s.reason[69] = 7;
    s.open_unit_iset(69);
    EXPECT_EQ(3, s.num_isets);
    EXPECT_EQ((V{69}), members(s.isets[3].bb));
    EXPECT_EQ(1, s.isets[3].count);
    EXPECT_TRUE(s.active_isets.is_bit_set(3));
    EXPECT_TRUE(s.active_nodes.is_bit_set(69));
    EXPECT_EQ(3, s.node_col[69]);
    EXPECT_EQ(-3, s.reason[69]);
    EXPECT_EQ(0, s.unit_stack.top);
    EXPECT_TRUE(s.can_open_iset());
}

TEST(CliqueXrdState, CanOpenIsetUpToClassN) {
    Rig<X128> r(graph_without(4, {}));
    r.x->num_isets = 3;
    EXPECT_TRUE(r.x->can_open_iset());
    r.x->open_unit_iset(2);
    EXPECT_EQ(4, r.x->num_isets);
    EXPECT_FALSE(r.x->can_open_iset());
}

TEST(CliqueXrdState, LoadIsetCopiesVertexBlocksAndKeepsTheNodeRange) {
    Rig<X320> r(graph_without(100, {}));
    X320& s = *r.x;
    s.isets[2].bb.set_bit(5);
    s.isets[2].bb.set_bit(200);
    BBIntrin src(100);
    src.set_bit(3);
    src.set_bit(99);
    s.load_iset(2, src);
    EXPECT_EQ(s.node_blocks, s.isets[2].bb.nBB);
    EXPECT_EQ((V{3, 99}), members(s.isets[2].bb));
    EXPECT_FALSE(s.has_virtual(2));
}

TEST(CliqueXrdState, InitActiveNodesIsTheColouredPartOfTheCandidates) {
    Rig<X128> r(graph_without(70, {}));
    X128& s = *r.x;
    s.bbs[2].set_bit(1);
    s.bbs[2].set_bit(65);
    s.bbs[2].set_bit(69);
    s.bb_uncoloured.set_bit(69);
    s.active_nodes.set_bit(140);  // a virtual node of an earlier pass
    s.active_nodes.set_bit(7);
    s.init_active_nodes(2);
    EXPECT_EQ((V{1, 65}), members(s.active_nodes));
}

// A pass writes a class only in the blocks it was built in; what an earlier pass left in the
// record elsewhere (here vertex 5, in play in class 3) is never taken for a member.
TEST(CliqueXrdState, ClassReadersStayInTheBlocksTheClassWasBuiltIn) {
    Rig<X128> r(graph_without(200, {{130, 140}}));
    X128& s = *r.x;
    r.formula({{130}, {140, 150}, {5}});
    s.isets[1].bb.set_bit(5);
    s.isets[1].first = s.isets[1].last = 2;
    EXPECT_EQ(130, s.lowest_member(1));

    s.new_units.top = 0;
    EXPECT_EQ(X128::NO_CONFLICT, s.fix_unit_iset(1));
    EXPECT_EQ(1, s.node_value[130]);
    EXPECT_EQ(-1, s.node_value[5]);
    EXPECT_EQ(0, s.node_value[140]);  // 130's non-neighbour leaves class 2
    EXPECT_EQ(1, s.isets[2].count);
    EXPECT_EQ(1, s.isets[3].count);
}

TEST(CliqueXrdState, ResetContextAtTheCurrentMarksOnlyMovesTheUnitTop) {
    Rig<X128> r(graph_without(6, {{0, 1}}));
    X128& s = *r.x;
    r.formula({{1}, {2}, {3}});
    s.new_units.items[0] = 2;
    s.new_units.top = 1;
    State want = snapshot(s);
    want.units.resize(1);
    s.reset_context_for_maxsatz(s.touched_nodes.top, s.fixed_isets.top, s.decremented_isets.top, 1);
    expect_state(want, s);
}

TEST(CliqueXrdState, ResetContextUndoesAPropagation) {
    Rig<X128> r(graph_without(4, {{0, 1}, {0, 2}}));
    X128& s = *r.x;
    r.formula({{1, 3}, {2}, {0}});
    const State want = snapshot(s);
    // Fixing {0} removes 1 and 2: {1, 3} drops to one member, {2} empties.
    EXPECT_EQ(2, s.fix_unit_iset(3));
    EXPECT_EQ((V{1, 2}), members(s.falsified));
    EXPECT_EQ((V{0, 1, 2}), stack_items(s.touched_nodes));
    EXPECT_EQ((V{1}), stack_items(s.new_units));
    EXPECT_EQ(1, s.node_value[0]);
    EXPECT_EQ(3, s.reason[0]);
    s.reset_context_for_maxsatz(0, 0, 0, static_cast<int>(want.units.size()));
    expect_state(want, s);
}

TEST(CliqueXrdState, ResetIsetsEnlarged) {
    Rig<X128> r(graph_without(4, {{0, 1}}));
    X128& s = *r.x;
    r.formula({{1, 2}});
    // Without enlargement: only the cursor and the two stacks move.
    s.next_virtual = 70;
    s.maxsat_exhausted = true;
    s.reset_isets_enlarged();
    EXPECT_EQ(64, s.next_virtual);
    EXPECT_FALSE(s.maxsat_exhausted);
    EXPECT_EQ((V{1, 2}), members(s.isets[1].bb));

    // After one: the virtual blocks of the enlarged classes are cleared, counts kept.
    r.formula({{1}});
    r.candidate(0);
    ASSERT_TRUE(s.filter_inc_vertex());
    EXPECT_EQ((V{1, 64}), members(s.isets[1].bb));
    s.reset_isets_enlarged();
    EXPECT_EQ((V{1}), members(s.isets[1].bb));
    EXPECT_EQ((V{0}), members(s.isets[2].bb));
    EXPECT_EQ(2, s.isets[1].count);
    EXPECT_EQ(64, s.next_virtual);
    EXPECT_EQ(0, s.enlarged_isets.top);
    EXPECT_EQ(0, s.virtual_lists.top);
}

// ---------------------------------------------------------------------------------------------
// Filtering, hand-made formulas

TEST(CliqueXrdMaxsat, TwoClassConflictSharesOneVirtualNode) {
    // a = 0, b = 1 not adjacent: fixing {a} empties {b}.
    Rig<X128> r(graph_without(3, {{0, 1}, {1, 2}, {0, 2}}));
    X128& s = *r.x;
    r.formula({{1}});
    r.candidate(0);
    const State before = snapshot(s);
    ASSERT_TRUE(s.filter_inc_vertex());
    EXPECT_EQ((V{1, 2}), stack_items(s.conflict_isets));  // the emptied class first
    EXPECT_EQ((V{1, 64}), members(s.isets[1].bb));
    EXPECT_EQ((V{0, 64}), members(s.isets[2].bb));
    EXPECT_EQ(2, s.isets[1].count);
    EXPECT_EQ(2, s.isets[2].count);
    EXPECT_EQ((V{1, 2}), stack_items(s.enlarged_isets));
    EXPECT_EQ((V{1, 2, -1}), stack_items(s.virtual_lists));
    EXPECT_EQ(s.virtual_lists.items, s.virtual_list_start[64]);
    EXPECT_EQ(65, s.next_virtual);
    expect_state(with_last_enlargement(before, s), s);

    // c = 2 apart from both: fixing {c} leaves x as the last member of {a, x} and of {b, x};
    // {a, x} consumes it and so empties {b, x}: a second conflict over all three classes.
    r.candidate(2);
    const State before2 = snapshot(s);
    ASSERT_TRUE(s.filter_inc_vertex());
    EXPECT_EQ((V{1, 3, 2}), stack_items(s.conflict_isets));
    EXPECT_EQ((V{1, 2, -1, 1, 3, 2, -1}), stack_items(s.virtual_lists));
    EXPECT_EQ(s.virtual_lists.items + 3, s.virtual_list_start[65]);
    EXPECT_EQ(66, s.next_virtual);
    expect_state(with_last_enlargement(before2, s), s);
}

TEST(CliqueXrdMaxsat, ConsumingAVirtualNodeTakesItFromItsOtherClasses) {
    // c = 2 is adjacent to a = 0 only: {a, c} is a clique, so no conflict may be reported.
    Rig<X128> r(graph_without(3, {{0, 1}, {1, 2}}));
    X128& s = *r.x;
    r.formula({{1}});
    r.candidate(0);
    ASSERT_TRUE(s.filter_inc_vertex());  // classes {1, x} and {0, x}, x = 64
    r.candidate(2);
    const State before = snapshot(s);

    // Step by step: {c} removes b, so {b, x} is down to x ...
    EXPECT_EQ(-2, s.fix_unit_iset(3));
    EXPECT_EQ((V{1}), stack_items(s.new_units));
    EXPECT_EQ(1, s.isets[1].count);
    // ... and fixing it consumes x, which leaves {a, x} with a alone.
    EXPECT_EQ(-2, s.fix_unit_iset(1));
    EXPECT_TRUE(s.falsified.is_bit_set(64));
    EXPECT_FALSE(s.active_nodes.is_bit_set(64));
    EXPECT_EQ(0, s.node_value[64]);
    EXPECT_EQ(1, s.reason[64]);
    EXPECT_EQ(1, s.isets[2].count);
    EXPECT_EQ((V{1, 2}), stack_items(s.new_units));
    EXPECT_EQ((V{1, 2}), stack_items(s.decremented_isets));
    s.reset_context_for_maxsatz(0, 0, 0, static_cast<int>(before.units.size()));
    expect_state(before, s);

    EXPECT_FALSE(s.filter_inc_vertex());
    expect_state(before, s);
}

/// Classes {p...} and {s...}, every p apart from every s, and a candidate adjacent to all:
/// the first two classes cannot both be satisfied, but only a failed-literal test sees it.
struct FailedClause {
    static std::vector<V> groups(int size) {
        V p, q;
        for (int i = 0; i < size; ++i) {
            p.push_back(i);
            q.push_back(size + i);
        }
        return {p, q};
    }
    static Rig<X128> rig(int size) {
        std::vector<V> gr = groups(size);
        return Rig<X128>(graph_without(2 * size + 3, all_apart(gr[0], gr[1])));
    }
};

TEST(CliqueXrdMaxsat, FailedLiteralTestsStopAtTheClassSizeLimit) {
    struct Case {
        int size, limit;
        bool pruned;
    };
    for (Case c : {Case{2, 3, true}, Case{3, 3, true}, Case{4, 3, false}, Case{4, 4, true}, Case{2, 1, false}}) {
        SCOPED_TRACE("size " + std::to_string(c.size) + " limit " + std::to_string(c.limit));
        Rig<X128> r = FailedClause::rig(c.size);
        X128& s = *r.x;
        s.max_fl_size = c.limit;
        r.formula(FailedClause::groups(c.size));
        r.candidate(2 * c.size);
        const State before = snapshot(s);
        ASSERT_EQ(c.pruned, s.filter_inc_vertex());
        if (c.pruned) {
            ASSERT_EQ(1, r.enlargements());
            // The conflict is the two groups; the candidate takes no part in it.
            EXPECT_EQ((V{1, 2}), stack_items(s.enlarged_isets));
            expect_state(with_last_enlargement(before, s), s);
        } else {
            EXPECT_EQ(0, r.enlargements());
            expect_state(before, s);
        }
    }
}

TEST(CliqueXrdMaxsat, ClassTestSizeBoundsTheFailedLiterals) {
    // The class under test is the candidate {c1, c2}; the groups make the conflict.
    struct Case {
        int group, size;
        bool pruned;
    };
    for (Case c : {Case{2, 1, false}, Case{2, 2, true}, Case{3, 2, false}, Case{3, 3, true}, Case{4, 4, false}}) {
        SCOPED_TRACE("group " + std::to_string(c.group) + " size " + std::to_string(c.size));
        Rig<X128> r = FailedClause::rig(c.group);
        X128& s = *r.x;
        s.max_fl_size = 10;  // not read by the class test: its bound is 3
        std::vector<V> cls = FailedClause::groups(c.group);
        cls.push_back({2 * c.group, 2 * c.group + 1});
        r.g.remove_edge(2 * c.group, 2 * c.group + 1);
        r.formula(cls);
        const State before = snapshot(s);
        ASSERT_EQ(c.pruned, s.filter_inc_iset(c.size));
        if (c.pruned)
            expect_state(with_last_enlargement(before, s), s);
        else
            expect_state(before, s);
    }
}

TEST(CliqueXrdMaxsat, ClassesWithAVirtualNodeAreNotTestedByFailedLiterals) {
    Rig<X128> r = FailedClause::rig(2);
    X128& s = *r.x;
    r.formula(FailedClause::groups(2));
    // A virtual node of its own in the second group: {2, 3, x} is satisfiable through x.
    s.conflict_isets.items[0] = 2;
    s.conflict_isets.top = 1;
    ASSERT_EQ(65, s.enlarge_conflict_set());
    r.candidate(4);
    const State before = snapshot(s);
    EXPECT_FALSE(s.filter_inc_vertex());
    expect_state(before, s);
    EXPECT_FALSE(s.filter_inc_full_node());
    expect_state(before, s);
}

TEST(CliqueXrdMaxsat, NestedFailedLiteralRefutesTheOuterLiteral) {
    // Outer class {0, 1}. Either member removes 2 from {2, 3, 4}, leaving {3, 4}; 3 and 4 each
    // remove the whole of {5, 6, 8}. Only {0, 1} is small enough for an outer test, and
    // without the nested test none of its members fails.
    Pairs apart = all_apart({3, 4}, {5, 6, 8});
    for (std::pair<int, int> e : Pairs{{0, 1}, {2, 3}, {2, 4}, {0, 2}, {1, 2}}) apart.push_back(e);
    for (int nested : {2, 1}) {
        SCOPED_TRACE(nested);
        Rig<X128> r(graph_without(9, apart));
        X128& s = *r.x;
        s.max_fl_nested_size = nested;
        s.max_fl_size = 2;
        r.formula({{2, 3, 4}, {5, 6, 8}, {0, 1}});
        r.candidate(7);
        const State before = snapshot(s);
        const bool pruned = s.filter_inc_vertex();
        EXPECT_EQ(nested == 2, pruned);
        if (pruned) {
            // {0, 1}, the nested class's reason {2, 3, 4} and the emptied {5, 6}.
            V enlarged = stack_items(s.enlarged_isets);
            std::sort(enlarged.begin(), enlarged.end());
            EXPECT_EQ((V{1, 2, 3}), enlarged);
            expect_state(with_last_enlargement(before, s), s);
        } else {
            expect_state(before, s);
        }
    }
}

TEST(CliqueXrdMaxsat, WholeNodeTest) {
    struct Case {
        const char* what;
        std::vector<V> classes;
        Pairs apart;
        bool infeasible;
    };
    const std::vector<Case> cases{
        {"units conflict", {{0}, {1}}, {{0, 1}}, true},
        {"failed literals", {{0, 1}, {2, 3}}, all_apart({0, 1}, {2, 3}), true},
        {"feasible", {{0, 1}, {2, 3}}, {{0, 1}, {2, 3}, {0, 2}, {0, 3}}, false},
        // The large class is not tested, but both members of the small one empty it.
        {"through the small class", {{0, 1, 2, 3, 4, 5, 6}, {7, 8}}, all_apart({0, 1, 2, 3, 4, 5, 6}, {7, 8}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig<X128> r(graph_without(12, c.apart));
        X128& s = *r.x;
        // The whole-node test may not read the size limits of the vertex test.
        s.max_fl_size = 0;
        s.max_fl_nested_size = 0;
        r.formula(c.classes);
        const State before = snapshot(s);
        EXPECT_EQ(c.infeasible, s.filter_inc_full_node());
        expect_state(before, s);
        EXPECT_EQ(0, r.enlargements());
    }
}

TEST(CliqueXrdMaxsat, WholeNodeTestSkipsClassesAboveItsLimit) {
    // Both classes hold seven vertices, every pair between them apart: infeasible, but no class
    // is small enough to be tested.
    V a, b;
    for (int i = 0; i < 7; ++i) {
        a.push_back(i);
        b.push_back(7 + i);
    }
    Rig<X128> r(graph_without(14, all_apart(a, b)));
    X128& s = *r.x;
    r.formula({a, b});
    const State before = snapshot(s);
    EXPECT_FALSE(s.filter_inc_full_node());
    expect_state(before, s);
    s.max_fl_size_full = 7;
    EXPECT_TRUE(s.filter_inc_full_node());
    expect_state(before, s);
}

TEST(CliqueXrdMaxsat, LastClassPrefilter) {
    {
        // Two one-member classes apart: the scan for {1} (class 2, the higher) removes 0.
        Rig<X128> r(graph_without(2, {{0, 1}}));
        X128& s = *r.x;
        r.formula({{0}, {1}});
        BBIntrin P(2);
        P.set_bit(0, 1);
        EXPECT_TRUE(s.filter_unit_iset(P));
        EXPECT_EQ((V{1}), members(P));
        EXPECT_EQ(0, s.isets[1].count);
        EXPECT_TRUE(members(s.isets[1].bb).empty());
        EXPECT_FALSE(s.active_nodes.is_bit_set(0));
        EXPECT_EQ(0, s.new_units.top);
    }
    {
        // {0, 2} and {1}, 0 apart from 1: 1 is forced, 0 goes, and 2 is forced in turn.
        Rig<X128> r(graph_without(3, {{0, 1}, {0, 2}}));
        X128& s = *r.x;
        r.formula({{0, 2}, {1}});
        BBIntrin P(3);
        P.set_bit(0, 2);
        EXPECT_FALSE(s.filter_unit_iset(P));
        EXPECT_EQ((V{1, 2}), members(P));
        EXPECT_EQ((V{2}), members(s.isets[1].bb));
        EXPECT_EQ(1, s.isets[1].count);
        EXPECT_EQ(1, s.isets[2].count);
        EXPECT_EQ((V{1, 2}), members(s.active_nodes));
        expect_quiet(s);
    }
    {
        // No class of one member: nothing to do.
        Rig<X128> r(graph_without(4, {{0, 1}, {2, 3}, {0, 2}}));
        X128& s = *r.x;
        r.formula({{0, 1}, {2, 3}});
        BBIntrin P(4);
        P.set_bit(0, 3);
        EXPECT_FALSE(s.filter_unit_iset(P));
        EXPECT_EQ((V{0, 1, 2, 3}), members(P));
    }
}

// ---------------------------------------------------------------------------------------------
// Room of a pass

/// b_i = i and a_i = pairs + i, apart only from each other: every candidate a_i conflicts with
/// class {b_i} alone, so each pruned candidate takes one virtual node.
template <class X>
struct Pairing {
    int pairs;
    Rig<X> r;
    static Pairs apart(int pairs) {
        Pairs out;
        for (int i = 0; i < pairs; ++i) out.push_back({i, pairs + i});
        return out;
    }
    explicit Pairing(int k) : pairs(k), r(graph_without(2 * k, apart(k))) {
        std::vector<V> cls;
        for (int i = 0; i < k; ++i) cls.push_back({i});
        r.formula(cls);
    }
};

TEST(CliqueXrdRoom, EveryLimitOfThePassStopsFilteringWithoutAPrune) {
    struct Case {
        const char* what;
        int room;  // enlargements that fit
        void (*limit)(X128&);
    };
    const std::vector<Case> cases{
        {"virtual nodes", 2, [](X128& s) { s.virtual_limit = s.next_virtual + 2; }},
        {"enlarged classes", 2, [](X128& s) { s.enlarged_capacity = 5; }},
        {"virtual lists", 1, [](X128& s) { s.virtual_lists_capacity = 5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Pairing<X128> p(5);
        X128& s = *p.r.x;
        c.limit(s);
        for (int i = 0; i < 5; ++i) {
            p.r.candidate(5 + i);
            const State before = snapshot(s);
            const bool pruned = s.filter_inc_vertex();
            EXPECT_EQ(i < c.room, pruned) << i;
            EXPECT_EQ(i >= c.room, s.maxsat_exhausted) << i;
            if (pruned)
                expect_state(with_last_enlargement(before, s), s);
            else
                expect_state(before, s);
        }
        EXPECT_EQ(c.room, p.r.enlargements());
        EXPECT_FALSE(s.filter_inc_iset(1));
        s.reset_isets_enlarged();
        EXPECT_FALSE(s.maxsat_exhausted);
    }
}

TEST(CliqueXrdRoom, FailedClauseWithoutRoomRestoresEverything) {
    Rig<X128> r = FailedClause::rig(2);
    X128& s = *r.x;
    r.formula(FailedClause::groups(2));
    r.candidate(4);
    s.virtual_limit = s.next_virtual;
    const State before = snapshot(s);
    EXPECT_FALSE(s.filter_inc_vertex());
    EXPECT_TRUE(s.maxsat_exhausted);
    expect_state(before, s);
    EXPECT_FALSE(s.has_virtual(1));
    EXPECT_EQ(0, s.enlarged_isets.top);
}

TEST(CliqueXrdRoom, MaxncOf128GivesEachPass127VirtualNodes) {
    Pairing<X128> p(200);
    X128& s = *p.r.x;
    int pruned = 0;
    for (int i = 0; i < 200; ++i) {
        p.r.candidate(200 + i);
        if (s.filter_inc_vertex()) {
            ++pruned;
            // A kept candidate stays in the formula.
        } else {
            // Dissolved as the root pruning dissolves a kept vertex.
            s.active_nodes.erase_bit(200 + i);
            s.active_isets.erase_bit(s.num_isets);
            --s.num_isets;
            s.unit_stack.items[0] = s.unit_stack.items[s.unit_stack.top - 1];
            --s.unit_stack.top;
        }
    }
    EXPECT_EQ(127, pruned);
    EXPECT_EQ(s.node_capacity, s.next_virtual);
    EXPECT_TRUE(s.maxsat_exhausted);
    expect_quiet(s);
    s.reset_isets_enlarged();
    for (int c = 1; c <= s.num_isets; ++c) ASSERT_FALSE(s.has_virtual(c)) << c;
}

// ---------------------------------------------------------------------------------------------
// Inconsistencies: lines, a failed search, never a prune

TEST(CliqueXrdInconsistency, UnitClassWithoutAMemberInPlay) {
    LogCapture log(0);
    Rig<X128> r(graph_without(3, {{0, 1}}));
    X128& s = *r.x;
    r.formula({{1}, {2}});
    s.active_nodes.erase_bit(2);  // class 2 claims a member in play that is not there
    // On top, so that class 2 at the bottom is fixed first; the candidate's own propagation
    // would then empty class 1, a conflict that must not be reported.
    s.open_unit_iset(0);
    s.unit_stack.items[s.unit_stack.top++] = s.num_isets;
    EXPECT_FALSE(s.filter_inc_vertex());
    EXPECT_TRUE(s.search_failed);
    EXPECT_TRUE(
        Contains(log.text(), "CliqueXRD<Graph_t, MAXNC>::fix_unit_iset():bizarre color set with no active vertex: 2"));
    EXPECT_EQ(0, r.enlargements());
    expect_quiet(s);
    EXPECT_FALSE(s.filter_inc_full_node());
}

TEST(CliqueXrdInconsistency, VirtualNodeAlreadyInTheClass) {
    for (bool from_involved : {false, true}) {
        SCOPED_TRACE(from_involved);
        LogCapture log(0);
        std::unique_ptr<Rig<X128>> r;
        if (from_involved) {
            r.reset(new Rig<X128>(FailedClause::rig(2)));
            r->formula(FailedClause::groups(2));
            r->candidate(4);
        } else {
            r.reset(new Rig<X128>(graph_without(2, {{0, 1}})));
            r->formula({{1}});
            r->candidate(0);
        }
        X128& s = *r->x;
        s.isets[1].bb.set_bit(64);  // left over from a pass that was never reset
        testing::internal::CaptureStdout();
        EXPECT_FALSE(s.filter_inc_vertex());
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(s.search_failed);
        const std::string routine = from_involved
                                        ? "CliqueXRD<Graph_t, MAXNC>::enlarge_conflict_set_from_involved_stack()"
                                        : "CliqueXRD<Graph_t, MAXNC>::enlarge_conflict_set()";
        EXPECT_TRUE(Contains(log.text(), routine + "-when enlarging color set 1 with node 64 node already there"));
        EXPECT_TRUE(Contains(log.text(), "maximum node to encode enlargement is 191"));
        EXPECT_TRUE(Contains(out, " 64 ("));
        EXPECT_EQ(0, r->enlargements());
        EXPECT_FALSE(s.has_virtual(2));
        expect_quiet(s);
    }
}

TEST(CliqueXrdInconsistency, PrintIsets) {
    LogCapture log(2);
    Rig<X128> r(graph_without(10, {{5, 9}}));
    X128& s = *r.x;
    r.formula({{0}, {1}, {5, 9}});
    s.active_isets.erase_bit(2);
    s.print_isets(1, -1, true, true);
    const std::string t = log.text();
    EXPECT_TRUE(Contains(t, "CliqueXRD<Graph_t, MAXNC>::print_isets(...)--"));
    EXPECT_TRUE(Contains(t, "numero de colores(total):3"));
    EXPECT_TRUE(Contains(t, "3-[5 9 ][s:2][s_real:2]"));
    EXPECT_FALSE(Contains(t, "2-["));
    EXPECT_TRUE(Contains(t, "NB_COL(active):2"));
    EXPECT_TRUE(Contains(t, std::string(44, '-')));
}

// ---------------------------------------------------------------------------------------------
// Last-vertex record

TEST(CliqueXrdLastVertex, UpdateAndMinimum) {
    LogCapture log(2);
    Rig<X320> r(graph_without(10, {}), 1000);
    X320& s = *r.x;
    auto& b = s.isbound;
    ASSERT_EQ(10, b.n);
    EXPECT_EQ(V(10, -1), V(b.last_in_col[2], b.last_in_col[2] + 10));

    const std::vector<V> cls{{0, 5}, {1}, {2, 7}};
    BBIntrin P(10);
    for (std::size_t k = 0; k < cls.size(); ++k)
        for (int v : cls[k]) {
            P.set_bit(v);
            s.node_col[v] = static_cast<int>(k) + 1;
        }
    r.formula(cls);
    b.update(2, P, s.node_col, s.isets, 3);
    EXPECT_TRUE(b.valid);
    EXPECT_EQ(2, b.depth);
    EXPECT_EQ((V{-1, 5, 1, 7, -1}), V(b.last_in_col[2], b.last_in_col[2] + 5));
    EXPECT_EQ((V{1, 2, 3, CLQ_NONE, CLQ_NONE, 1, CLQ_NONE, 3}), V(b.col, b.col + 8));
    EXPECT_FALSE(Contains(log.text(), "bizarre"));

    r.formula({{6}, {0}, {4}});
    b.update_min_last_in_col(s.isets, 3, 3);
    EXPECT_EQ((V{5, 0, 4}), V(b.last_in_col[3] + 1, b.last_in_col[3] + 4));
    EXPECT_EQ(2, b.depth);

    b.update_min_last_in_col(s.isets, 0, 4);
    EXPECT_EQ(V(10, -1), V(b.last_in_col[4], b.last_in_col[4] + 10));

    // Empty classes: -1 and one line each.
    s.isets[2].bb.erase_all();
    s.isets[3].bb.erase_all();
    b.update(5, P, s.node_col, s.isets, 3);
    EXPECT_EQ((V{6, -1, -1}), V(b.last_in_col[5] + 1, b.last_in_col[5] + 4));
    const std::string t = log.text();
    const std::string line = "bizarre iset-CliqueXRD<Graph_t, MAXNC>::update()";
    const std::size_t first = t.find(line);
    ASSERT_NE(std::string::npos, first);
    EXPECT_NE(std::string::npos, t.find(line, first + 1));
    EXPECT_EQ(std::string::npos, t.find(line, t.find(line, first + 1) + 1));
}

// ---------------------------------------------------------------------------------------------
// Soundness on random formulas

/// The vertices off..off+m-1 of classes 1..num_isets.
template <class X>
ReferenceClique::Set formula_vertices(const X& s, int off, int m) {
    ReferenceClique::Set vertices;
    for (int c = 1; c <= s.num_isets; ++c)
        for (int i = 0; i < m; ++i)
            if (s.isets[c].bb.is_bit_set(off + i)) vertices.set(static_cast<std::size_t>(off + i));
    return vertices;
}

/// Greedy colouring of vertices off..off+m-1 from the lowest one, as the bound routines colour.
std::vector<V> greedy_classes(const UG& g, int off, int m) {
    std::vector<V> out;
    std::vector<bool> done(m, false);
    for (int left = m; left > 0;) {
        V cls;
        for (int i = 0; i < m; ++i) {
            if (done[i]) continue;
            bool free = true;
            for (int u : cls) free = free && !g.is_edge(u, off + i);
            if (!free) continue;
            cls.push_back(off + i);
            done[i] = true;
            --left;
        }
        out.push_back(cls);
    }
    return out;
}

struct Tally {
    int pruned_vertices = 0, pruned_classes = 0, infeasible_nodes = 0, exhausted = 0;
};

// One pass of a bound routine over a random graph: base classes, then candidates (single
// vertices or whole classes) tested one by one and kept when pruned, then the whole-node test
// and the last-class prefilter. Each enlargement records one conflict, so every clique of the
// formula's vertices misses at least that many classes: omega <= classes - enlargements, one
// less when the whole node is infeasible. The vertices may sit above block 0 (off), and the pass
// may narrow its scans to the candidate blocks (narrow); the answers go to `answers`.
void random_pass(unsigned seed, bool narrow, Tally& t, V& answers) {
    std::mt19937 rng(seed);
    const int m = 16 + static_cast<int>(rng() % 33);
    const int off = rng() % 2 ? 71 : 0;
    const double p = 0.3 + 0.6 * (rng() % 1000) / 1000.0;
    UG g;
    g.init(off + m);
    std::bernoulli_distribution edge(p);
    for (int i = 0; i < m; ++i)
        for (int j = i + 1; j < m; ++j)
            if (edge(rng)) g.add_edge(off + i, off + j);
    const std::vector<V> cls = greedy_classes(g, off, m);
    const int K = static_cast<int>(cls.size());
    if (K < 2) return;
    Rig<X128> r(g);
    X128& s = *r.x;
    ReferenceClique om(r.g);
    const int room = rng() % 4 == 0 ? static_cast<int>(rng() % 4) : -1;
    if (room >= 0) s.virtual_limit = s.next_virtual + room;
    const int k0 = 1 + static_cast<int>(rng() % (K - 1));
    const bool by_class = rng() % 2 == 0;

    auto start_pass = [&]() {
        r.formula(std::vector<V>(cls.begin(), cls.begin() + k0));
        if (!narrow) return;
        s.bbs[0].erase_all();
        s.bb_uncoloured.erase_all();
        for (int c = 0; c < K; ++c)
            for (int v : cls[c]) {
                s.bbs[0].set_bit(v);
                if (c >= k0) s.bb_uncoloured.set_bit(v);
            }
        s.init_active_nodes(0);
    };
    auto check_bound = [&](int extra) {
        ASSERT_LE(om.of(formula_vertices(s, off, m)), s.num_isets - r.enlargements() - extra);
    };

    start_pass();
    if (by_class) {
        for (int c = k0; c < K; ++c) {
            s.load_iset(c + 1, BBIntrin(cls[c], off + m));
            s.isets[c + 1].count = static_cast<int>(cls[c].size());
            for (int v : cls[c]) {
                s.node_col[v] = c + 1;
                s.active_nodes.set_bit(v);
            }
            s.num_isets = c + 1;
            s.active_isets.set_bit(c + 1);
            const bool unit = cls[c].size() == 1;
            if (unit) s.unit_stack.items[s.unit_stack.top++] = c + 1;
            const State before = snapshot(s);
            const bool pruned = s.filter_inc_iset(s.isets[c + 1].count);
            answers.push_back(pruned);
            if (pruned) {
                ++t.pruned_classes;
                expect_state(with_last_enlargement(before, s), s);
                check_bound(0);
                continue;
            }
            expect_state(before, s);
            for (int v : cls[c]) s.active_nodes.erase_bit(v);
            s.active_isets.erase_bit(c + 1);
            s.num_isets = c;
            if (unit) --s.unit_stack.top;
        }
    } else {
        for (int c = k0; c < K; ++c)
            for (int v : cls[c]) {
                const bool bottom = rng() % 2 == 0;
                s.open_unit_iset(v);
                if (bottom)
                    s.unit_stack.push_bottom(s.num_isets);
                else
                    s.unit_stack.items[s.unit_stack.top++] = s.num_isets;
                const State before = snapshot(s);
                const bool pruned = s.filter_inc_vertex();
                answers.push_back(pruned);
                if (pruned) {
                    ++t.pruned_vertices;
                    expect_state(with_last_enlargement(before, s), s);
                    check_bound(0);
                    continue;
                }
                expect_state(before, s);
                s.active_nodes.erase_bit(v);
                s.active_isets.erase_bit(s.num_isets);
                --s.num_isets;
                if (bottom) s.unit_stack.items[0] = s.unit_stack.items[s.unit_stack.top - 1];
                --s.unit_stack.top;
            }
    }
    if (s.maxsat_exhausted) ++t.exhausted;
    const State before = snapshot(s);
    const bool infeasible = s.filter_inc_full_node();
    answers.push_back(infeasible);
    if (infeasible) {
        ++t.infeasible_nodes;
        check_bound(1);
    }
    expect_state(before, s);

    // The prefilter keeps every clique that takes one vertex from each class.
    s.reset_isets_enlarged();
    start_pass();
    BBIntrin P(off + m);
    for (int c = 0; c < k0; ++c)
        for (int v : cls[c]) P.set_bit(v);
    const bool full_cover = om.of(formula_vertices(s, off, m)) == k0;
    const bool emptied = s.filter_unit_iset(P);
    answers.push_back(emptied);
    answers.push_back(P.popcn64());
    if (emptied) {
        EXPECT_FALSE(full_cover);
        return;
    }
    if (full_cover) {
        EXPECT_EQ(k0, om.of(formula_vertices(s, off, m)));
    }
    for (int c = 1; c <= k0; ++c) {
        int in_play = 0;
        for (int v = 0; v < off + m; ++v) in_play += s.isets[c].bb.is_bit_set(v) && s.active_nodes.is_bit_set(v);
        ASSERT_EQ(in_play, s.isets[c].count) << c;
        ASSERT_EQ(in_play, s.isets[c].bb.popcn64()) << c;
    }
}

TEST(CliqueXrdSoundness, RandomPassesKeepTheBound) {
    Tally t, narrowed;
    for (unsigned round = 0; round < 400; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        V full, narrow;
        random_pass(20240611 + round, false, t, full);
        random_pass(20240611 + round, true, narrowed, narrow);
        // Scanning only the candidate blocks is a shortcut, never a different answer.
        ASSERT_EQ(full, narrow);
        if (HasFatalFailure()) return;
    }
    // The rounds must reach every kind of answer for the test to mean anything.
    EXPECT_GT(t.pruned_vertices, 50);
    EXPECT_GT(t.pruned_classes, 20);
    EXPECT_GT(t.infeasible_nodes, 5);
    EXPECT_GT(t.exhausted, 5);
}

}  // namespace
