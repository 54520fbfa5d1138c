// Storage and incremental MaxSAT machinery of CliqueXRD. The MaxSAT routines are inline so that
// the bound routines that call them once per candidate can inline them.
#ifndef VARDOK_CLIQUE_XRD_IMPL_CLIQUE_XRD_HPP
#define VARDOK_CLIQUE_XRD_IMPL_CLIQUE_XRD_HPP

#include <algorithm>
#include <cstddef>
#include <exception>
#include <iostream>

#include "bitsets/bitword.h"
#include "clique/clique_fo.h"
#include "clique/fast_sort.h"
#include "clique_xrd/clique_xrd.h"
#include "graph/logger.h"

// ---------------------------------------------------------------------------------------------
// sUB

template <class Graph_t, int MAXNC>
void CliqueXRD<Graph_t, MAXNC>::sUB::release() {
    delete[] last_in_col;
    last_in_col = nullptr;
    delete[] table;
    table = nullptr;
    delete[] col;
    col = nullptr;
    delete[] row_classes;
    row_classes = nullptr;
    n = -1;
    depth = 0;
    valid = false;
}

// One block for the n x n entries: the rows are views into it.
template <class Graph_t, int MAXNC>
void CliqueXRD<Graph_t, MAXNC>::sUB::allocate(int nv) {
    release();
    const std::size_t sz = static_cast<std::size_t>(nv);
    try {
        col = new int[sz];
        std::fill(col, col + nv, CLQ_NONE);
        row_classes = new int[sz]();
        table = new int[sz * sz];
        std::fill(table, table + sz * sz, -1);
        last_in_col = new int*[sz];
        for (std::size_t d = 0; d < sz; ++d) last_in_col[d] = table + d * sz;
    } catch (...) {
        release();
        throw;
    }
    n = nv;
}

namespace xrd_detail {

/// Highest member of m in blocks lo..hi; -1 when none.
inline int highest_in(const BITBOARD* m, int lo, int hi) {
    for (int i = hi; i >= lo; --i)
        if (m[i]) return (i << 6) + bitword::highest(m[i]);
    return -1;
}

}  // namespace xrd_detail

// The classes hold no virtual node while a recording is made, and their members lie in the
// blocks of the pass.
template <class Graph_t, int MAXNC>
void CliqueXRD<Graph_t, MAXNC>::sUB::update(int d, const BBIntrin& set, const int* colour, bb_t<BBIntrin>* cls, int k,
                                            int lo, int hi) {
    valid = true;
    depth = d;
    for (int i = lo; i <= hi; ++i)
        for (BITBOARD w = set.blocks[i]; w; w &= w - 1) {
            const int v = (i << 6) + bitword::lowest(w);
            col[v] = colour[v];
        }
    int* row = last_in_col[d];
    for (int c = 1; c <= k; ++c) {
        row[c] = xrd_detail::highest_in(cls[c].bb.blocks, std::max(lo, cls[c].first), std::min(hi, cls[c].last));
        if (row[c] == -1) Logger(2).line << "bizarre iset-CliqueXRD<Graph_t, MAXNC>::update()";
    }
}

template <class Graph_t, int MAXNC>
void CliqueXRD<Graph_t, MAXNC>::sUB::update_min_last_in_col(bb_t<BBIntrin>* cls, int k, int d, int lo, int hi) {
    if (k <= 0) return;
    int* row = last_in_col[d];
    const int* recorded = last_in_col[depth];
    for (int c = 1; c <= k; ++c)
        row[c] = std::min(
            xrd_detail::highest_in(cls[c].bb.blocks, std::max(lo, cls[c].first), std::min(hi, cls[c].last)),
            recorded[c]);
}

// ---------------------------------------------------------------------------------------------
// Storage

template <class Graph_t, int MAXNC>
CliqueXRD<Graph_t, MAXNC>::~CliqueXRD() {
    clear_color_sets();
    free_state_arrays();
    // The stacks, bit sets and isbound free their own storage.
}

template <class Graph_t, int MAXNC>
int CliqueXRD<Graph_t, MAXNC>::init_path() {
    const int nv = this->n;
    vertex_blocks = (nv - 1) / 64 + 1;
    last_vertex_block = vertex_blocks - 1;
    iset_capacity = nv + 1;  // a complete graph needs class n
    node_blocks = vertex_blocks + MAXNC / 64;
    next_virtual = vertex_blocks * 64;
    node_capacity = vertex_blocks * 64 + MAXNC - 1;
    virtual_limit = node_capacity;

    delete[] this->path;
    this->path = nullptr;
    this->path = new int[static_cast<std::size_t>(nv)];
    std::fill(this->path, this->path + nv, -1);
    return 0;
}

template <class Graph_t, int MAXNC>
int CliqueXRD<Graph_t, MAXNC>::init_color_sets() {
    this->clear_color_sets();
    isets = new bb_t<BBIntrin>[static_cast<std::size_t>(iset_capacity)];
    for (int k = 0; k < iset_capacity; ++k) {
        isets[k].bb.init(node_capacity, true);
        isets[k].count = 0;
    }
    return 0;
}

template <class Graph_t, int MAXNC>
void CliqueXRD<Graph_t, MAXNC>::clear_color_sets() {
    delete[] isets;
    isets = nullptr;
}

template <class Graph_t, int MAXNC>
void CliqueXRD<Graph_t, MAXNC>::free_state_arrays() {
    delete[] node_col;
    node_col = nullptr;
    delete[] conflict_mark;
    conflict_mark = nullptr;
    delete[] reason;
    reason = nullptr;
    delete[] node_value;
    node_value = nullptr;
    delete[] virtual_list_start;
    virtual_list_start = nullptr;
    delete[] enlarge_mark;
    enlarge_mark = nullptr;
    delete[] involved_mark;
    involved_mark = nullptr;
    delete[] nested_mark;
    nested_mark = nullptr;
}

// Capacities. Nodes enter touched_nodes only while they leave play, so it never holds more than
// node_capacity. Each decrement belongs to a node out of play and one class holding it: at most
// one per vertex plus one per virtual membership, which enlarged_isets bounds. involved_stack
// holds each class once. unit_stack may hold a class twice (restacked, then pushed again by the
// class test of the bound routine).
template <class Graph_t, int MAXNC>
int CliqueXRD<Graph_t, MAXNC>::init_others() {
    const int nv = this->n;
    try {
        this->bb_uncoloured.init(nv, true);
        this->bb_class.init(nv, true);
        free_state_arrays();

        const std::size_t nodes = static_cast<std::size_t>(node_capacity);
        const std::size_t classes = static_cast<std::size_t>(iset_capacity);
        unit_capacity = 2 * iset_capacity;
        enlarged_capacity = 3 * node_capacity;
        virtual_lists_capacity = 3 * node_capacity;
        decremented_capacity = iset_capacity + enlarged_capacity;
        involved_capacity = 3 * iset_capacity;

        unit_stack.init(unit_capacity);
        new_units.init(iset_capacity);
        fixed_isets.init(iset_capacity);
        conflict_isets.init(iset_capacity);
        decremented_isets.init(decremented_capacity);
        involved_stack.init(involved_capacity);
        touched_nodes.init(2 * node_capacity);
        enlarged_isets.init(enlarged_capacity);
        virtual_lists.init(virtual_lists_capacity);

        active_nodes.init(node_capacity, true);
        falsified.init(node_capacity, true);
        active_isets.init(iset_capacity, true);

        node_col = new int[nodes]();
        reason = new int[nodes];
        std::fill(reason, reason + node_capacity, NO_REASON);
        node_value = new int[nodes];
        std::fill(node_value, node_value + node_capacity, -1);
        conflict_mark = new int[classes]();
        involved_mark = new int[classes]();
        enlarge_mark = new int[classes]();
        nested_mark = new int[classes]();
        virtual_list_start = new int*[nodes]();
    } catch (const std::exception& e) {
        Logger(0).line << e.what();
        return -1;
    }
    num_isets = 0;
    next_virtual = vertex_blocks * 64;
    maxsat_exhausted = false;
    play_first_block = 0;
    play_last_block = last_vertex_block;

    // n x n ints: only the variants that read the record pay for it, and they are refused
    // before an allocation the system could only grant by overcommitting. A table that still
    // fails to come is left absent, and the search then runs without the bound.
    isbound.release();
    if (uses_isbound(this->alg)) {
        const double needed = sUB::bytes_for(nv);
        const double available = com::available_memory_bytes();
        if (needed > available) {
            Logger(0).line << "not enough memory for the last-vertex table of algorithm " << this->alg << ": " << nv
                           << " x " << nv << " ints need " << com::memory_text(needed) << ", "
                           << com::memory_text(available)
                           << " is available; algorithm 1007 (the solver's algorithm 2) needs no table"
                              "-CliqueXRD<Graph_t, MAXNC>::init_others()";
            return -1;
        }
        try {
            isbound.allocate(nv);
        } catch (const std::exception& e) {
            Logger(2).line << e.what();
            return 0;
        }
    }
    return 0;
}

// As init_path, init_color_sets, init_others and the base allocation size the storage.
template <class Graph_t, int MAXNC>
double CliqueXRD<Graph_t, MAXNC>::set_up_bytes(const Graph_t& gr, clqo::init_order_t order) {
    const Ugraph<BBIntrin>& ug = adjacency(gr);
    const int nv = ug.number_of_vertices();
    if (nv <= 0) return 0;
    const double v = nv;
    const double row = sizeof(BBIntrin) + 8.0 * ug.number_of_blocks();
    int max_degree = 0;
    double degrees = 0;
    for (int u = 0; u < nv; ++u) {
        const int d = ug.row(u).popcn64();
        max_degree = std::max(max_degree, d);
        degrees += d;
    }
    const int depth = std::min(nv, max_degree + 1);
    // The ordering's density (2m over n (n - 1)); NaN for one vertex, as there.
    const double density = degrees / (v * (v - 1));

    const double vertex_blocks = (nv - 1) / 64 + 1;
    const double nodes = vertex_blocks * 64 + MAXNC - 1;
    const double classes = v + 1;
    const double node_row = sizeof(BBIntrin) + 8.0 * (vertex_blocks + MAXNC / 64);
    // The base's bit arrays, node lists and labels; this class's path, classes and state.
    double bytes = Clique<Graph_t>::allocation_bytes(nv, depth, 1 | 2 | 4) + 2.0 * row;
    bytes += classes * (sizeof(bb_t<BBIntrin>) + node_row);
    const double stack_items = 9 * classes + 11 * nodes;  // unit .. virtual_lists
    const double arrays = 3 * nodes + 4 * classes;        // node_col, reason, node_value; the class marks
    bytes += (stack_items + arrays) * sizeof(int) + nodes * sizeof(int*);
    bytes += 3 * sizeof(BBIntrin) + 8.0 * (2 * (nodes / 64 + 1) + classes / 64 + 1);  // active, falsified, isets

    if (order != clqo::NONE) bytes += v * row;  // the renumbering's scratch copy
    if ((order == clqo::AUTO || order == clqo::RLF) && rlf_dense_enough(density))
        bytes += CliqueFO<Graph_t>::rlf_bytes(ug);
    return bytes;
}

template <class Graph_t, int MAXNC>
bool CliqueXRD<Graph_t, MAXNC>::tear_down(bool check) {
    this->clear_color_sets();
    free_state_arrays();
    isbound.release();
    return Clique<Graph_t>::tear_down(check);
}

// ---------------------------------------------------------------------------------------------
// MaxSAT state of a pass

template <class Graph_t, int MAXNC>
inline void CliqueXRD<Graph_t, MAXNC>::init_active_nodes(int depth, int lo, int hi) {
    BITBOARD* a = active_nodes.blocks;
    const BITBOARD* p = this->bbs[depth].blocks;
    const BITBOARD* u = this->bb_uncoloured.blocks;
    int first = -1, last = lo;
    for (int i = lo; i <= hi; ++i) {
        a[i] = p[i] & ~u[i];
        if (p[i]) {
            if (first < 0) first = i;
            last = i;
        }
    }
    for (int i = vertex_blocks; i < node_blocks; ++i) a[i] = 0;
    // Whatever joins play in this pass comes from the candidate set, so its blocks bound the scans.
    play_first_block = first < 0 ? lo : first;
    play_last_block = last;
}

template <class Graph_t, int MAXNC>
inline void CliqueXRD<Graph_t, MAXNC>::open_unit_iset(int v) {
    const int k = num_isets + 1;
    BITBOARD* m = isets[k].bb.blocks;
    for (int i = 0; i < node_blocks; ++i) m[i] = 0;
    open_trial_class(v);
}

// The class is written where it is read: the block of v and the virtual nodes.
template <class Graph_t, int MAXNC>
inline void CliqueXRD<Graph_t, MAXNC>::open_trial_class(int v) {
    active_nodes.set_bit(v);
    const int k = ++num_isets;
    BITBOARD* m = isets[k].bb.blocks;
    isets[k].first = isets[k].last = v >> 6;
    m[v >> 6] = 0;
    for (int i = vertex_blocks; i < node_blocks; ++i) m[i] = 0;
    isets[k].bb.set_bit(v);
    isets[k].count = 1;
    active_isets.set_bit(k);
    node_col[v] = k;
    reason[v] = NO_REASON;
}

template <class Graph_t, int MAXNC>
inline void CliqueXRD<Graph_t, MAXNC>::restack_unit_isets(int k) {
    num_isets = k;
    unit_stack.top = 0;
    for (int c = k; c >= 1; --c) {
        active_isets.set_bit(c);
        if (isets[c].count == 1) unit_stack.items[unit_stack.top++] = c;
    }
}

// Only removed nodes are in falsified, but a node set true was in play until then and so is not
// there either: clearing its bit too spares the node_value load.
template <class Graph_t, int MAXNC>
inline void CliqueXRD<Graph_t, MAXNC>::reset_context_for_maxsatz(int node_mark, int fixed_mark, int dec_mark,
                                                                 int unit_top) {
    BITBOARD* const act = active_nodes.blocks;
    BITBOARD* const fal = falsified.blocks;
    int* const why = reason;
    const int* const touched = touched_nodes.items;
    for (int i = node_mark, top = touched_nodes.top; i < top; ++i) {
        const int x = touched[i];
        const BITBOARD m = BITBOARD(1) << (x & 63);
        act[x >> 6] |= m;
        fal[x >> 6] &= ~m;
        why[x] = NO_REASON;
    }
    touched_nodes.top = node_mark;
    for (int i = fixed_mark; i < fixed_isets.top; ++i) active_isets.set_bit(fixed_isets.items[i]);
    fixed_isets.top = fixed_mark;
    bb_t<BBIntrin>* const cls = isets;
    const int* const dec = decremented_isets.items;
    for (int i = dec_mark, top = decremented_isets.top; i < top; ++i) ++cls[dec[i]].count;
    decremented_isets.top = dec_mark;
    unit_stack.top = unit_top;
    new_units.top = 0;
}

// count is left alone: the next colouring rebuilds every class it uses.
template <class Graph_t, int MAXNC>
inline void CliqueXRD<Graph_t, MAXNC>::reset_isets_enlarged() {
    const int used_last = last_virtual_block();
    for (int i = 0; i < enlarged_isets.top; ++i) {
        BITBOARD* m = isets[enlarged_isets.items[i]].bb.blocks;
        for (int b = vertex_blocks; b <= used_last; ++b) m[b] = 0;
    }
    next_virtual = vertex_blocks * 64;
    enlarged_isets.top = 0;
    virtual_lists.top = 0;
    maxsat_exhausted = false;
    play_first_block = 0;
    play_last_block = last_vertex_block;
}

// ---------------------------------------------------------------------------------------------
// Propagation

// The stack tops live in locals for the sweep: every int written through the arrays could
// otherwise alias them and force a reload per removal. touched_nodes and decremented_isets grow
// in step here (one entry each per removed vertex), so one index serves both; a block's removals
// leave active_nodes and enter falsified with one store each when the block is done.
template <class Graph_t, int MAXNC>
template <bool in_play_classes_only>
inline int CliqueXRD<Graph_t, MAXNC>::remove_non_neighbours(const BITBOARD* row, int c) {
    BITBOARD* const act = active_nodes.blocks;
    BITBOARD* const fal = falsified.blocks;
    const BITBOARD* const classes_in_play = active_isets.blocks;
    const int* const col = node_col;
    int* const value = node_value;
    int* const why = reason;
    bb_t<BBIntrin>* const cls = isets;
    int* const touched = touched_nodes.items;
    const int t0 = touched_nodes.top;
    int* const dec = decremented_isets.items + (decremented_isets.top - t0);
    int* const units = new_units.items;
    int tt = t0, ut = new_units.top;
    int e = NO_CONFLICT;
    for (int i = play_first_block, hi = play_last_block; i <= hi; ++i) {
        BITBOARD w = act[i] & ~row[i];
        if (!w) continue;
        BITBOARD gone = 0;
        const int base = i << 6;
        do {
            const BITBOARD low = w & (0 - w);
            w ^= low;
            const int u = base + bitword::lowest(low);
            const int cu = col[u];
            if (in_play_classes_only ? !((classes_in_play[cu >> 6] >> (cu & 63)) & 1) : cu == c) continue;
            gone |= low;
            value[u] = 0;
            why[u] = c;
            touched[tt] = u;
            dec[tt] = cu;
            ++tt;
            // Written always, kept when the class came down to one member: a branch here
            // guesses wrong about a third of the time. A class comes down to one member once per
            // chain, so the slot past the top is within the n + 1 items.
            const int left = --cls[cu].count;
            units[ut] = cu;
            ut += left == 1;
            if (left == 0) {
                e = cu;
                break;
            }
        } while (w);
        act[i] &= ~gone;
        fal[i] |= gone;
        if (e != NO_CONFLICT) break;
    }
    decremented_isets.top += tt - t0;
    touched_nodes.top = tt;
    new_units.top = ut;
    return e;
}

template <class Graph_t, int MAXNC>
inline int CliqueXRD<Graph_t, MAXNC>::lowest_in_play(const BITBOARD* m, int first, int last) const {
    const BITBOARD* act = active_nodes.blocks;
    for (int i = first; i <= last; ++i) {
        const BITBOARD w = m[i] & act[i];
        if (w) return (i << 6) + bitword::lowest(w);
    }
    return -1;
}

// The member is looked for among the vertices first, then among the virtual nodes.
template <class Graph_t, int MAXNC>
inline int CliqueXRD<Graph_t, MAXNC>::fix_unit_iset(int c) {
    const BITBOARD* m = isets[c].bb.blocks;
    int first, last;
    class_blocks(c, first, last);
    int a = lowest_in_play(m, first, last);
    if (a < 0) a = lowest_in_play(m, vertex_blocks, last_virtual_block());
    active_isets.erase_bit(c);
    fixed_isets.items[fixed_isets.top++] = c;
    if (a < 0) {
        report_unit_without_member(c);
        return NO_CONFLICT;
    }

    if (a < this->n) {
        active_nodes.erase_bit(a);
        node_value[a] = 1;
        reason[a] = c;
        touched_nodes.items[touched_nodes.top++] = a;
        return remove_non_neighbours<true>(adj(a), c);
    }

    // A virtual node consumed by c is taken from every other class that holds it.
    falsified.set_bit(a);
    node_value[a] = 0;
    reason[a] = c;
    touched_nodes.items[touched_nodes.top++] = a;
    active_nodes.erase_bit(a);
    for (const int* p = virtual_list_start[a]; *p != LIST_END; ++p) {
        const int e = *p;
        if (!active_isets.is_bit_set(e)) continue;
        const int left = --isets[e].count;
        decremented_isets.items[decremented_isets.top++] = e;
        if (left == 1) {
            new_units.items[new_units.top++] = e;
        } else if (left == 0) {
            return e;
        }
    }
    return NO_CONFLICT;
}

// With involved classes gathered, the queued classes that took part in earlier conflicts are
// fixed first, so that a new conflict tends to reuse them.
template <class Graph_t, int MAXNC>
inline int CliqueXRD<Graph_t, MAXNC>::propagate_queue(int from, bool involved_first) {
    if (!involved_first) {
        for (int j = from; j < new_units.top; ++j) {
            const int c = new_units.items[j];
            if (!active_isets.is_bit_set(c)) continue;
            const int e = fix_unit_iset(c);
            if (e != NO_CONFLICT) return e;
        }
        return NO_CONFLICT;
    }
    int first = from, second = from;
    for (;;) {
        for (; first < new_units.top; ++first) {
            const int c = new_units.items[first];
            if (involved_mark[c] && active_isets.is_bit_set(c)) {
                const int e = fix_unit_iset(c);
                if (e != NO_CONFLICT) return e;
            }
        }
        while (second < new_units.top && !active_isets.is_bit_set(new_units.items[second])) ++second;
        if (second >= new_units.top) return NO_CONFLICT;
        const int e = fix_unit_iset(new_units.items[second++]);
        if (e != NO_CONFLICT) return e;
    }
}

template <class Graph_t, int MAXNC>
inline int CliqueXRD<Graph_t, MAXNC>::propagate_units() {
    new_units.top = 0;
    fixed_isets.top = 0;
    decremented_isets.top = 0;
    touched_nodes.top = 0;
    for (int i = 0; i < unit_stack.top; ++i) {
        const int c = unit_stack.items[i];
        if (isets[c].count != 1 || !active_isets.is_bit_set(c)) continue;
        new_units.top = 0;
        int e = fix_unit_iset(c);
        if (e == NO_CONFLICT) e = propagate_queue(0, false);
        if (e != NO_CONFLICT) return e;
    }
    return NO_CONFLICT;
}

// Assumes vertex lit of class o in the clique. Non-neighbours are removed even when their class
// is out of play, so that the conflict analysis sees them.
template <class Graph_t, int MAXNC>
inline int CliqueXRD<Graph_t, MAXNC>::test_literal(int lit, int o, bool involved_first) {
    new_units.top = 0;
    active_isets.erase_bit(o);
    fixed_isets.items[fixed_isets.top++] = o;
    active_nodes.erase_bit(lit);
    node_value[lit] = 1;
    reason[lit] = o;
    touched_nodes.items[touched_nodes.top++] = lit;
    const int e = remove_non_neighbours<false>(adj(lit), o);
    return e != NO_CONFLICT ? e : propagate_queue(0, involved_first);
}

// A class marked beforehand in conflict_mark stays out of the set.
template <class Graph_t, int MAXNC>
inline void CliqueXRD<Graph_t, MAXNC>::analyse_conflict(int e) {
    conflict_isets.top = 0;
    if (!conflict_mark[e]) {
        conflict_mark[e] = 1;
        conflict_isets.items[conflict_isets.top++] = e;
    }
    const BITBOARD* const f = falsified.blocks;
    const int* const why = reason;
    int* const mark = conflict_mark;
    int* const list = conflict_isets.items;
    int top = conflict_isets.top;
    const int vlast = last_virtual_block();
    // Without branches on the reason: whether it is new is close to a coin toss. A node learned
    // false (NO_REASON, negative) reads the never used mark of record 0 instead, which stays 0.
    auto explain = [&](const BITBOARD* m, int b) {
        BITBOARD w = m[b] & f[b];
        while (w) {
            const int r = why[(b << 6) + bitword::lowest(w)];
            w &= w - 1;
            const int k = r > 0 ? r : 0;
            const int add = (r > 0) & (mark[k] == 0);
            mark[k] |= add;
            list[top] = k;
            top += add;
        }
    };
    for (int i = 0; i < top; ++i) {
        const BITBOARD* m = isets[list[i]].bb.blocks;
        int lo, hi;
        class_blocks(list[i], lo, hi);
        for (int b = lo; b <= hi; ++b) explain(m, b);
        for (int b = vertex_blocks; b <= vlast; ++b) explain(m, b);
    }
    for (int i = 0; i < top; ++i) mark[list[i]] = 0;
    conflict_isets.top = top;
}

// Each class once: the enlargement takes every class once in stack order anyway, so the
// duplicates would only fill the stack.
template <class Graph_t, int MAXNC>
inline void CliqueXRD<Graph_t, MAXNC>::gather_involved() {
    for (int i = 0; i < conflict_isets.top; ++i) {
        const int c = conflict_isets.items[i];
        if (involved_mark[c]) continue;
        involved_mark[c] = 1;
        involved_stack.items[involved_stack.top++] = c;
    }
}

template <class Graph_t, int MAXNC>
inline void CliqueXRD<Graph_t, MAXNC>::clear_involved() {
    for (int i = 0; i < involved_stack.top; ++i) involved_mark[involved_stack.items[i]] = 0;
    involved_stack.top = 0;
}

template <class Graph_t, int MAXNC>
inline int CliqueXRD<Graph_t, MAXNC>::next_member(int c, int from) const {
    const int start = from + 1;
    int i = start >> 6;
    const BITBOARD* m = isets[c].bb.blocks;
    const BITBOARD* act = active_nodes.blocks;
    int first, last;
    class_blocks(c, first, last);
    BITBOARD w;
    if (first > last) return -1;
    if (i < first) {
        i = first;
        w = m[i] & act[i];
    } else if (i <= last) {
        w = m[i] & act[i] & (~0ULL << (start & 63));
    } else {
        return -1;
    }
    while (!w) {
        if (++i > last) return -1;
        w = m[i] & act[i];
    }
    return (i << 6) + bitword::lowest(w);
}

// Every member N of o is assumed in turn (literal_fails); o fails when all its members do, and
// the conflict sets of its members are gathered on involved_stack meanwhile.
template <class Graph_t, int MAXNC>
inline bool CliqueXRD<Graph_t, MAXNC>::failed_clause(int o) {
    const BITBOARD* om = isets[o].bb.blocks;
    int first, last;
    class_blocks(o, first, last);
    for (int i = first; i <= last; ++i) {
        // Every test restores the state, so the members in play stay those of the start.
        BITBOARD wo = om[i] & active_nodes.blocks[i];
        while (wo) {
            const int lit = (i << 6) + bitword::lowest(wo);
            wo &= wo - 1;
            if (!literal_fails(lit, o)) {
                clear_involved();
                return false;
            }
            gather_involved();
        }
    }
    return true;
}

// N fails by its own propagation, or when some class d that N's propagation shrank to at most
// max_fl_nested_size members has all its members fail under N.
template <class Graph_t, int MAXNC>
inline bool CliqueXRD<Graph_t, MAXNC>::literal_fails(int lit, int o) {
    const marks_t before = marks();
    const int e = test_literal(lit, o, involved_stack.top > 0);
    bool failed = e != NO_CONFLICT;
    if (failed) {
        analyse_conflict(e);
    } else {
        const int refuted = refuted_nested_class(before.decremented);
        if (refuted >= 0) {
            failed = true;
            analyse_conflict(refuted);
        }
    }
    reset_context_for_maxsatz(before);
    return failed;
}

// Each member of d that fails under N adds its conflict set to involved_stack at once, d itself
// kept out of it, so the sets stay there even when a later member of d does not fail.
template <class Graph_t, int MAXNC>
inline int CliqueXRD<Graph_t, MAXNC>::refuted_nested_class(int from) {
    const marks_t after = marks();
    int refuted = -1;
    for (int k = from; k < after.decremented && refuted < 0; ++k) {
        const int d = decremented_isets.items[k];
        if (!nested_testable(d, max_fl_nested_size)) continue;
        nested_mark[d] = 1;
        bool all_fail = true;
        const BITBOARD* dm = isets[d].bb.blocks;
        int lo, hi;
        class_blocks(d, lo, hi);
        for (int j = lo; j <= hi && all_fail; ++j) {
            BITBOARD wd = dm[j] & active_nodes.blocks[j];
            while (wd) {
                const int v = (j << 6) + bitword::lowest(wd);
                wd &= wd - 1;
                const int e = test_literal(v, d, involved_stack.top > 0);
                if (e == NO_CONFLICT) {
                    reset_context_for_maxsatz(after);
                    all_fail = false;
                    break;
                }
                conflict_mark[d] = 1;
                analyse_conflict(e);
                conflict_mark[d] = 0;
                reset_context_for_maxsatz(after);
                gather_involved();
            }
        }
        if (all_fail) refuted = d;
    }
    for (int k = from; k < after.decremented; ++k) nested_mark[decremented_isets.items[k]] = 0;
    return refuted;
}

template <class Graph_t, int MAXNC>
inline bool CliqueXRD<Graph_t, MAXNC>::failed_literal_tests(int max_size, marks_t entry) {
    for (int l = 2; l <= max_size; ++l) {
        for (int o = num_isets; o >= 1; --o) {
            if (isets[o].count != l || !clause_testable(o)) continue;
            if (!failed_clause(o)) continue;
            const bool recorded = !search_failed && enlarge_conflict_set_from_involved_stack() == 0;
            clear_involved();
            reset_context_for_maxsatz(entry);
            return recorded;
        }
    }
    reset_context_for_maxsatz(entry);
    return false;
}

// A prune is only reported together with its enlargement: without the record, later candidates
// of the pass would count the same conflict again. Unit propagation starts the undo logs afresh,
// so they are empty in the entry context.
template <class Graph_t, int MAXNC>
inline bool CliqueXRD<Graph_t, MAXNC>::filter_inc(int max_size) {
    if (maxsat_exhausted || search_failed) return false;
    const marks_t entry{0, 0, 0, unit_stack.top};
    const int e = propagate_units();
    if (e != NO_CONFLICT) {
        analyse_conflict(e);
        reset_context_for_maxsatz(entry);
        return !search_failed && enlarge_conflict_set() >= 0;
    }
    return failed_literal_tests(max_size, entry);
}

// Learned facts: a literal that fails under the node's formula is removed for the rest of the
// call. A sweep that learned two or more may have made others fail, so sweeps go on until one
// learns fewer.
template <class Graph_t, int MAXNC>
inline bool CliqueXRD<Graph_t, MAXNC>::filter_inc_full_node() {
    if (search_failed) return false;
    const marks_t entry{0, 0, 0, unit_stack.top};
    bool infeasible = propagate_units() != NO_CONFLICT;
    while (!infeasible) {
        int learned = 0;
        for (int j = num_isets; j >= 1 && !infeasible; --j) {
            if (isets[j].count > max_fl_size_full || !clause_testable(j)) continue;
            for (int o = next_member(j, -1); o >= 0; o = next_member(j, o)) {
                if (!node_literal_fails(o, j)) continue;
                ++learned;
                if (learn_false(o, j) == 0) {
                    infeasible = true;
                    break;
                }
            }
        }
        if (learned < 2) break;
    }
    reset_context_for_maxsatz(entry);
    return infeasible && !search_failed;
}

// When o does not fail by itself, every small class d that its propagation shrank is tried
// member by member under o, and a member that fails is learned false under o; o fails when such
// a fact empties d or propagates to a conflict. What was learned under o is undone with it.
template <class Graph_t, int MAXNC>
inline bool CliqueXRD<Graph_t, MAXNC>::node_literal_fails(int o, int j) {
    const marks_t before = marks();
    bool failed = test_literal(o, j, false) != NO_CONFLICT;
    if (!failed) {
        const marks_t after = marks();
        marks_t now = after;  // the state with the facts learned under o so far
        for (int k = before.decremented; k < after.decremented && !failed; ++k) {
            const int d = decremented_isets.items[k];
            if (!nested_testable(d, max_fl_nested_size_full)) continue;
            nested_mark[d] = 1;
            for (int v = next_member(d, -1); v >= 0; v = next_member(d, v)) {
                const bool v_failed = test_literal(v, d, false) != NO_CONFLICT;
                reset_context_for_maxsatz(now);
                if (!v_failed) continue;
                const int left = learn_false(v, d);
                failed = left == 0;
                now = marks();
                if (left <= 1) break;
            }
        }
        for (int k = before.decremented; k < after.decremented; ++k) nested_mark[decremented_isets.items[k]] = 0;
        reset_context_for_maxsatz(after);
    }
    reset_context_for_maxsatz(before);
    return failed;
}

// NO_REASON: no conflict analysis ever follows a learned fact.
template <class Graph_t, int MAXNC>
inline int CliqueXRD<Graph_t, MAXNC>::learn_false(int v, int c) {
    active_nodes.erase_bit(v);
    node_value[v] = 0;
    reason[v] = NO_REASON;
    falsified.set_bit(v);
    touched_nodes.items[touched_nodes.top++] = v;
    const int left = --isets[c].count;
    decremented_isets.items[decremented_isets.top++] = c;
    if (left == 1) {
        new_units.items[new_units.top++] = c;
        if (propagate_queue(0, false) != NO_CONFLICT) return 0;
    }
    return left;
}

// The node fits exactly kmin classes, so every class must supply a vertex: a one-member class
// forces its vertex, whose non-neighbours leave their classes for good.
template <class Graph_t, int MAXNC>
inline bool CliqueXRD<Graph_t, MAXNC>::filter_unit_iset(BBIntrin& P) {
    new_units.top = 0;
    for (int c = num_isets; c >= 1; --c)
        if (isets[c].count <= 1) new_units.items[new_units.top++] = c;
    if (new_units.top == 0) return false;

    BITBOARD* act = active_nodes.blocks;
    BITBOARD* pb = P.blocks;
    for (int q = 0; q < new_units.top; ++q) {
        const int u = new_units.items[q];
        const int v = lowest_member(u);
        if (v < 0 || v >= this->n) continue;
        const BITBOARD* row = adj(v);
        for (int i = play_first_block; i <= play_last_block; ++i) {
            BITBOARD w = act[i] & ~row[i];
            while (w) {
                const int x = (i << 6) + bitword::lowest(w);
                w &= w - 1;
                const int cx = node_col[x];
                if (cx == u || has_virtual(cx)) continue;
                const BITBOARD bit = ~(1ULL << (x & 63));
                act[i] &= bit;
                pb[i] &= bit;
                isets[cx].bb.blocks[i] &= bit;
                const int before = isets[cx].count--;
                if (before == 2) {
                    new_units.items[new_units.top++] = cx;
                } else if (before == 1) {
                    new_units.top = 0;
                    return true;
                }
            }
        }
    }
    new_units.top = 0;
    return false;
}

// ---------------------------------------------------------------------------------------------
// Enlargement

// Checked before anything changes, so that a refused enlargement leaves the formula as it was.
template <class Graph_t, int MAXNC>
template <bool may_repeat>
inline bool CliqueXRD<Graph_t, MAXNC>::enlarge(const com::stack_t<int>& classes, const char* routine) {
    const int x = next_virtual;
    const int* const list = classes.items;
    const int n = classes.top;
    // enlarge_mark keeps a repeated class to its first entry; a list without repeats needs none.
    auto first_entry = [&](int c) {
        if (!may_repeat) return true;
        if (enlarge_mark[c]) return false;
        enlarge_mark[c] = 1;
        return true;
    };
    auto clear_marks = [&] {
        if (may_repeat)
            for (int i = 0; i < n; ++i) enlarge_mark[list[i]] = 0;
    };

    int k = 0;
    int clash = -1;
    for (int i = 0; i < n; ++i) {
        const int c = list[i];
        if (!first_entry(c)) continue;
        ++k;
        if (clash < 0 && x < virtual_limit && isets[c].bb.is_bit_set(x)) clash = c;
    }
    clear_marks();
    if (x >= virtual_limit || enlarged_isets.top + k > enlarged_capacity ||
        virtual_lists.top + k + 1 > virtual_lists_capacity) {
        maxsat_exhausted = true;
        return false;
    }
    if (clash >= 0) {
        report_node_already_there(routine, clash, x);
        return false;
    }

    active_nodes.set_bit(x);
    virtual_list_start[x] = virtual_lists.items + virtual_lists.top;
    for (int i = 0; i < n; ++i) {
        const int c = list[i];
        if (!first_entry(c)) continue;
        isets[c].bb.set_bit(x);
        ++isets[c].count;
        enlarged_isets.items[enlarged_isets.top++] = c;
        virtual_lists.items[virtual_lists.top++] = c;
    }
    clear_marks();
    virtual_lists.items[virtual_lists.top++] = LIST_END;
    next_virtual = x + 1;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Diagnostics

template <class Graph_t, int MAXNC>
void CliqueXRD<Graph_t, MAXNC>::report_unit_without_member(int c) {
    Logger(0).line << "CliqueXRD<Graph_t, MAXNC>::fix_unit_iset():bizarre color set with no active vertex: " << c;
    search_failed = true;
}

template <class Graph_t, int MAXNC>
void CliqueXRD<Graph_t, MAXNC>::report_node_already_there(const char* routine, int c, int x) {
    Logger(0).line << routine << "-when enlarging color set " << c << " with node " << x << " node already there";
    Logger(0).line << "maximum node to encode enlargement is " << node_blocks * 64 - 1;
    isets[c].bb.print(std::cout, true);
    print_isets(1, -1, true, true);
    search_failed = true;
}

template <class Graph_t, int MAXNC>
void CliqueXRD<Graph_t, MAXNC>::print_isets(int first, int last, bool active_only, bool active_nodes_only) {
    Logger(2).line << "CliqueXRD<Graph_t, MAXNC>::print_isets(...)--";
    Logger(2).line << "numero de colores(total):" << num_isets;
    if (last == -1) last = num_isets;
    int printed = 0;
    for (int c = first; c <= last; ++c) {
        if (active_only && !active_isets.is_bit_set(c)) continue;
        ++printed;
        Logger out(2);
        out.line << c << "-[";
        BBIntrin& m = isets[c].bb;
        int members = 0;
        m.init_scan(BBObject::SCAN_FORWARD);
        for (int x = m.next_bit(); x != -1; x = m.next_bit()) {
            // A vertex block the class was not built in holds what an earlier pass left.
            if (x < vertex_blocks * 64 && ((x >> 6) < isets[c].first || (x >> 6) > isets[c].last)) continue;
            ++members;
            if (active_nodes_only && !active_nodes.is_bit_set(x)) continue;
            out.line << x << " ";
        }
        out.line << "]"
                 << "[s:" << isets[c].count << "]"
                 << "[s_real:" << members << "]";
    }
    if (active_only) Logger(2).line << "NB_COL(active):" << printed;
    Logger(2).line << "--------------------------------------------";
}

#endif
