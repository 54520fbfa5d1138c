// Bodies of the weighted colouring bounds; instantiated for Graph_W<Ugraph<BBIntrin>, double> in
// weighted_bounds.cpp.
#ifndef VARDOK_CLIQUE_IMPL_WEIGHTED_BOUNDS_HPP
#define VARDOK_CLIQUE_IMPL_WEIGHTED_BOUNDS_HPP

#include <algorithm>

#include "bitsets/bitword.h"
#include "clique/info.h"
#include "clique/weighted_bounds.h"
#include "graph/logger.h"

namespace wbound {

/// Counters of all_info_CLQW written by the weighted searches and bounds.
enum counter_t : int { COLOURINGS = 0, PRUNED = 1, COVER_TESTS = 2, COVER_REMOVED = 3 };

/// Calls f(u) for every member of s from the highest down; f may erase u from s.
template <class F>
void for_each_downward(BBIntrin& s, F f) {
    // Each block is copied into w before its bits are visited, so f may erase the current vertex
    // from s without disturbing the scan.
    for (int b = s.nBB - 1; b >= 0; --b)
        for (BITBOARD w = s.blocks[b]; w;) {
            const int bit = bitword::highest(w);
            w &= ~(BITBOARD(1) << bit);
            f((b << 6) + bit);
        }
}

// Only the top weight is reset; update_CW fills w[1] and w[2] later from t[1] and t[2].
inline void open_class(class_t& c) {
    c.t[0] = c.t[1] = c.t[2] = NO_VERTEX;
    c.w[0] = 0.0;
}

}  // namespace wbound

template <class Derived>
void WeightedClasses<Derived>::allocate_classes() {
    // Colourings use at most one class per vertex; every set-up split adds one more.
    const int room = 2 * capacity + 2;
    classes.assign(static_cast<std::size_t>(room), wbound::class_t{});
    branching.init(capacity);
    touched.init(room);
    count = 0;
    end_index = 0;
    slack = 0;
}

// colour records the second and third tops without their weights, so those are read here from the
// vertices; w[2] stays NO_WEIGHT unless both t[1] and t[2] are set.
template <class Derived>
void WeightedClasses<Derived>::update_CW(int k) {
    wbound::class_t& c = classes[k];
    c.w[1] = c.t[1] == wbound::NO_VERTEX ? wbound::NO_WEIGHT : weight_of(c.t[1]);
    c.w[2] = (c.t[2] == wbound::NO_VERTEX || c.t[1] == wbound::NO_VERTEX) ? wbound::NO_WEIGHT : weight_of(c.t[2]);
}

// A class without a top is tested on its weights alone.
template <class Derived>
bool WeightedClasses<Derived>::substitute(int j, int o, double m) {
    using wbound::NO_VERTEX;
    // Tries to put o, of weight m, into class j without raising the class's top weight; on false
    // the class is unchanged, and a vertex adjacent to the top never fits.
    wbound::class_t& c = classes[j];
    int* t = c.t;
    double* w = c.w;
    const bool has_top = t[0] != NO_VERTEX;
    if (has_top && adj(o, t[0])) return false;
    // Rule 1: o only has to weigh no more than w[0] and is slotted into t[1] or t[2] by weight.
    // Rule 2: o is adjacent to t[1], so w[0] - w[1] stays with t[0] and o takes t[1]. Rule 3: w[0]
    // - w[2] is split off and shared with o.
    int rule;
    if (!has_top)
        rule = t[2] == NO_VERTEX ? 1 : 3;
    else if (t[1] == NO_VERTEX || (t[2] == NO_VERTEX && !adj(o, t[1])))
        rule = 1;
    else if (adj(o, t[1]))
        rule = 2;
    else
        rule = 3;

    if (rule == 1) {
        if (m > w[0]) return false;
        if (t[1] == NO_VERTEX) {
            t[1] = o;
            w[1] = m;
        } else if (m > w[1]) {
            t[2] = t[1];
            w[2] = w[1];
            t[1] = o;
            w[1] = m;
        } else {
            t[2] = o;
            w[2] = m;
        }
    } else if (rule == 2) {
        // Example: w[0] = 10, w[1] = 4, m = 5: 5 <= 6, so w[0] becomes 6, o replaces t[1] at
        // weight 5 and t[2] is cleared.
        if (m > w[0] - w[1]) return false;
        w[0] -= w[1];
        t[1] = o;
        w[1] = m;
        t[2] = NO_VERTEX;
        w[2] = wbound::NO_WEIGHT;
    } else {
        if (m > w[0] - w[2]) return false;
        const double h = wbound::whole(w[1] - w[2]);
        w[0] -= w[2];
        if (m > h) {
            t[2] = t[1];
            w[2] = h;
            t[1] = o;
            w[1] = m;
        } else {
            w[1] = h;
            t[2] = o;
            w[2] = m;
        }
    }
    return true;
}

// Classes are built from the lowest uncoloured vertex; a vertex joins when it is not adjacent to
// the class and, if it becomes the new top, the bound c stays within the gap x. The bound is c
// plus the weight already fixed: a clique that branches only outside the pushed and unvisited
// vertices weighs at most the incumbent.
template <class Derived>
template <bool subst>
void WeightedClasses<Derived>::colour(const BBIntrin& P, const Graph_W<Ugraph<BBIntrin>, double>& gl, const int* l2r,
                                      BBIntrin& U, BBIntrin& Q, double x) {
    using wbound::NO_VERTEX;
    // U starts as a copy of P and holds the vertices not yet placed; Q holds the uncoloured
    // vertices not adjacent to any member of the class being built. Classes are numbered from 1,
    // and c sums their top weights.
    const int nbb = P.nBB;
    BITBOARD* const u = U.blocks;
    BITBOARD* const q = Q.blocks;
    std::copy(P.blocks, P.blocks + nbb, u);
    int left = U.popcn64();
    branching.top = 0;
    count = 1;
    end_index = NO_VERTEX;
    double c = 0.0;
    const double* const weight = gl.w.data();

    for (;;) {
        const int k = count;
        wbound::class_t& cls = classes[k];
        wbound::open_class(cls);
        std::copy(u, u + nbb, q);
        bool has_member = false;
        for (int b = 0; b < nbb;) {
            if (q[b] == 0) {
                ++b;
                continue;
            }
            const int bit = bitword::lowest(q[b]);
            const BITBOARD mask = BITBOARD(1) << bit;
            q[b] &= ~mask;
            u[b] &= ~mask;
            --left;
            const int v = (b << 6) + bit;
            // o is the rank of v by which the tops are ordered: a smaller o stands above a larger
            // one in t.
            const int o = l2r[v];
            const double m = weight[v];

            // Only the first vertex of a class is offered to the earlier classes; once placed
            // there it is already out of U, and its neighbours stay candidates for the current
            // class.
            if (subst && k > 1 && !has_member) {
                bool placed = false;
                for (int j = 1; j < k && !placed; ++j) placed = substitute(j, o, m);
                if (placed) {
                    if (left == 0) goto close_last;
                    continue;
                }
            }

            bool joined = true;
            int* t = cls.t;
            if (o >= t[2]) {
                // below the three heaviest: a member, not recorded
            } else if (o >= t[0]) {
                if (o < t[1]) {
                    t[2] = t[1];
                    t[1] = o;
                } else {
                    t[2] = o;
                }
            } else {
                // Making v the top raises the bound by m - w[0]. Example: c = 7, x = 10, top
                // weight 3: m = 5 gives d = 9, which fits; m = 7 gives d = 11, so v goes to the
                // branching list, out of U and out of every later class.
                const double d = c + (m - cls.w[0]);
                if (d <= x) {
                    t[2] = t[1];
                    t[1] = t[0];
                    t[0] = o;
                    cls.w[0] = m;
                    c = d;
                } else {
                    joined = false;
                    branching.items[branching.top++] = v;
                }
            }
            if (left == 0) goto close_last;
            if (joined) {
                has_member = true;
                const BITBOARD* const row = gl.g.row(v).blocks;
                // Blocks below b are already empty in q, so only b onward need clearing.
                for (int i = b; i < nbb; ++i) q[i] &= ~row[i];
            }
        }
        update_CW(k);
        // With c equal to x no gap is left, so colouring stops and the vertices still in U stay
        // uncoloured.
        if (c == x) break;
        count = k + 1;
        continue;

    close_last:
        // A last class of top weight 0 adds nothing and is dropped.
        if (cls.w[0] != 0.0)
            update_CW(k);
        else
            count = k - 1;
        break;
    }
    // end_index is one past the last class, and slack is the gap the filters may still spend.
    end_index = count + 1;
    slack = x - c;
}

template <class Derived>
void WeightedClasses<Derived>::spend_touched() {
    // A class marked USED in w[1] is skipped by find_top_k_overlap_CW.
    for (int i = 0; i < touched.top; ++i) classes[touched.items[i]].w[1] = wbound::USED;
}

template <class Derived>
int WeightedClasses<Derived>::find_top_k_CW_OPT_T2split(int v, int k) {
    using wbound::NO_VERTEX;
    // Tries to fit v into class k, spending slack where needed. It returns 0 when v does not fit,
    // 1 or 2 when class k was split and a new class appended at ++count, and 5 when v joined class
    // k.
    wbound::class_t& c = classes[k];
    int* t = c.t;
    double* w = c.w;
    const double b = weight_of(v);
    double& s = slack;
    if (t[0] != NO_VERTEX && adj(v, t[0])) return 0;

    if (t[0] != NO_VERTEX && t[1] != NO_VERTEX && adj(v, t[1])) {
        // Example: w[0] = 10, w[1] = 4, b = 7, slack 2: part 6 plus 2 covers 7, the new class
        // holds v at 7 over t[0] at 6, slack drops to 1 and class k's top weight becomes 4.
        const double part = w[0] - w[1];
        if (part + s < b) return 0;
        wbound::class_t& fresh = classes[++count];
        if (part > b)
            fresh = wbound::class_t{{t[0], v, NO_VERTEX}, {part, b, wbound::NO_WEIGHT}};
        else
            fresh = wbound::class_t{{v, t[0], NO_VERTEX}, {b, part, wbound::NO_WEIGHT}};
        if (part < b) s -= b - part;
        w[0] = w[1];
        return 1;
    }

    if (t[0] != NO_VERTEX && t[1] != NO_VERTEX && t[2] != NO_VERTEX) {
        // The new class takes v, t[0] and t[1] at their parts above w[2], ordered by weight, and
        // class k is left with w[2] on every top.
        if ((w[0] - w[2]) + s < b) return 0;
        const double A = wbound::whole(w[0] - w[2]);
        const double B = wbound::whole(w[1] - w[2]);
        wbound::class_t& fresh = classes[++count];
        if (A < b)
            fresh = wbound::class_t{{v, t[0], t[1]}, {b, A, B}};
        else if (B < b)
            fresh = wbound::class_t{{t[0], v, t[1]}, {A, b, B}};
        else
            fresh = wbound::class_t{{t[0], t[1], v}, {A, B, b}};
        if (b > w[0] - w[2]) s -= b - (w[0] - w[2]);
        w[0] = w[1] = w[2];
        return 2;
    }

    // A v lighter than the top is slotted below it by weight; a heavier one becomes the top only
    // if slack pays the difference.
    if (b < w[0]) {
        if (t[1] == NO_VERTEX) {
            t[1] = v;
            w[1] = b;
        } else if (w[1] < b) {
            t[2] = t[1];
            w[2] = w[1];
            t[1] = v;
            w[1] = b;
        } else {
            t[2] = v;
            w[2] = b;
        }
        return 5;
    }
    if (s >= b - w[0]) {
        w[2] = t[1] == NO_VERTEX ? wbound::NO_WEIGHT : w[1];
        t[2] = t[1];
        t[1] = t[0];
        w[1] = w[0];
        t[0] = v;
        s -= b - w[0];
        w[0] = b;
        return 5;
    }
    return 0;
}

template <class Derived>
int WeightedClasses<Derived>::find_top_k_overlap_CW(int u) {
    using wbound::NO_VERTEX;
    // For classes 1..count not yet USED, adds up the weight each could absorb from u, given u's
    // adjacency to its tops. Once that sum plus slack reaches u's weight, slack pays the rest, the
    // classes used are marked USED and 4 is returned; on 0, slack and the marks are untouched.
    touched.top = 0;
    double sum = 0.0;
    const double b = weight_of(u);
    for (int k = 1; k <= count; ++k) {
        wbound::class_t& c = classes[k];
        const int* t = c.t;
        const double* w = c.w;
        if (w[1] == wbound::USED) continue;
        const bool a0 = adj(u, t[0]);
        bool contributes = false;
        double part = 0.0;
        if (t[1] != NO_VERTEX && t[2] == NO_VERTEX) {
            const bool a1 = adj(u, t[1]);
            if (!a0 && !a1) {
                if (b < w[0]) {
                    Derived::log_bizarre_weight();
                    c.w[1] = wbound::USED;
                    // A two-top class compatible with u and heavier on top than u absorbs u alone,
                    // so u counts as covered.
                    return 4;
                }
                contributes = true;
                part = w[0];
            } else if (a1) {
                const double d = wbound::whole(w[0] - w[1]);
                if (d > 0 && !a0) {
                    contributes = true;
                    part = d;
                }
            }
        } else {
            const double d2 = wbound::whole(w[0] - w[2]);
            if (d2 > 0 && !adj(u, t[1]) && !a0) {
                contributes = true;
                part = d2;
            } else {
                const double d1 = wbound::whole(w[0] - w[1]);
                if (d1 > 0 && !a0) {
                    contributes = true;
                    part = d1;
                }
            }
        }
        if (!contributes) continue;
        touched.items[touched.top++] = k;
        sum += part;
        // Example: slack 1, weight 5, parts 3 then 1: 1 + 3 < 5, then 1 + 4 = 5, so slack drops by
        // 1 to 0.
        if (slack + sum >= b) {
            if (b > sum) slack -= b - sum;
            spend_touched();
            return 4;
        }
    }
    return 0;
}

// ---- UBWCOpt

template <class Graph_t>
void UBWCOpt<Graph_t>::set_graph(Graph_t* gr) {
    // Must come before init, which sizes the classes and bitsets from capacity; a null graph
    // leaves capacity as it was.
    this->classes.clear();
    this->branching.top = 0;
    this->touched.top = 0;
    if (gr == nullptr) {
        Logger(0).line << "UBWCOpt<Graph_t>::set_graph()-setting invalid graph";
        g = nullptr;
        return;
    }
    g = gr;
    this->capacity = gr->number_of_vertices();
}

template <class Graph_t>
void UBWCOpt<Graph_t>::init() {
    this->allocate_classes();
    bb_class.init(this->capacity, true);
    bb_uncoloured.init(this->capacity, true);
}

template <class Graph_t>
void UBWCOpt<Graph_t>::branching_set_CW(BBIntrin& P, const std::vector<int>& l2r, UBWCOpt* cl, double x) {
    // cl builds its classes using this object's bitsets; the vertices cl refused as tops are then
    // added back, so bb_uncoloured ends as the vertices of P that no class holds.
    cl->template colour<false>(P, *g, l2r.data(), bb_uncoloured, bb_class, x);
    for (int i = 0; i < cl->branching.top; ++i) bb_uncoloured.set_bit(cl->branching.items[i]);
}

template <class Graph_t>
void UBWCOpt<Graph_t>::branching_set_CW_SUBST(BBIntrin& P, const std::vector<int>& l2r, UBWCOpt* cl, double x) {
    cl->template colour<true>(P, *g, l2r.data(), bb_uncoloured, bb_class, x);
    for (int i = 0; i < cl->branching.top; ++i) bb_uncoloured.set_bit(cl->branching.items[i]);
}

template <class Graph_t>
void UBWCOpt<Graph_t>::filter_overlap_CW() {
    // One test is counted per pass, and each vertex covered is removed and counted. Slack and USED
    // marks carry from one vertex to the next, so the downward order decides which vertices go.
    all_info_CLQW.counters[wbound::COVER_TESTS] += 1;
    wbound::for_each_downward(bb_uncoloured, [this](int u) {
        if (this->find_top_k_overlap_CW(u) == 4) {
            bb_uncoloured.erase_bit(u);
            all_info_CLQW.counters[wbound::COVER_REMOVED] += 1;
        }
    });
}

// ---- UBWCOptMin

template <class Graph_t>
void UBWCOptMin<Graph_t>::set_graph(Graph_t* gr) {
    this->classes.clear();
    this->branching.top = 0;
    this->touched.top = 0;
    if (gr == nullptr) {
        Logger(0).line << "UBWCOptMin<Graph_t>::set_graph()-setting invalid graph";
        g = nullptr;
        return;
    }
    g = gr;
    this->capacity = gr->number_of_vertices();
}

template <class Graph_t>
void UBWCOptMin<Graph_t>::init() {
    this->allocate_classes();
    bb_class.init(this->capacity, true);
    bb_uncoloured.init(this->capacity, true);
    bb_branching.init(this->capacity, true);
}

template <class Graph_t>
void UBWCOptMin<Graph_t>::finish_branching() {
    bb_branching.erase_all();
    const int* l2r = map->l2r.data();
    for (int i = 0; i < this->branching.top; ++i) bb_branching.set_bit(l2r[this->branching.items[i]]);
    for (int b = 0; b < bb_uncoloured.nBB; ++b)
        for (BITBOARD w = bb_uncoloured.blocks[b]; w; w &= w - 1)
            bb_branching.set_bit(l2r[(b << 6) + bitword::lowest(w)]);
}

template <class Graph_t>
void UBWCOptMin<Graph_t>::branching_set_CW(BBIntrin& P, double x) {
    this->template colour<false>(P, *g, map->l2r.data(), bb_uncoloured, bb_class, x);
    finish_branching();
}

template <class Graph_t>
void UBWCOptMin<Graph_t>::branching_set_CW_SUBST(BBIntrin& P, double x) {
    this->template colour<true>(P, *g, map->l2r.data(), bb_uncoloured, bb_class, x);
    finish_branching();
}

template <class Graph_t>
void UBWCOptMin<Graph_t>::filter_overlap_CW() {
    // Same pass as UBWCOpt's, but on bb_branching and with no counters updated.
    wbound::for_each_downward(bb_branching, [this](int u) {
        if (this->find_top_k_overlap_CW(u) == 4) bb_branching.erase_bit(u);
    });
}

// ---- SUPERW

template <class Graph_t>
void SUPERW<Graph_t>::set_graph(Graph_t* gr) {
    // A null graph is logged, and the previous graph and bitsets stay in place.
    if (gr == nullptr) {
        Logger(0).line << "invalid graph-SUPERW<Graph_t>::set_graph";
        return;
    }
    g = gr;
    const int n = gr->number_of_vertices();
    non_neighbours.init(n, true);
    uncoloured.init(n, true);
    in_class.init(n, true);
    spare.init(n, true);
}

// The non-neighbours are coloured greedily; the sum of the classes' heaviest weights bounds any
// clique among them, and the colouring stops as soon as that sum exceeds weight(v).
template <class Graph_t>
bool SUPERW<Graph_t>::is_super_weight(const BBIntrin& P, int v) {
    // A v outside P is logged and reported as not super weight.
    if (!P.is_bit_set(v)) {
        Logger(0).line << "is_super_weight()-incorrect vertex";
        return false;
    }
    const int nbb = P.nBB;
    const BITBOARD* const row = g->g.row(v).blocks;
    BITBOARD* const nn = non_neighbours.blocks;
    bool empty = true;
    for (int b = 0; b < nbb; ++b) {
        nn[b] = P.blocks[b] & ~row[b];
        empty = empty && nn[b] == 0;
    }
    // v is taken out of the set it was tested against, so its own weight never enters the sum.
    nn[v >> 6] &= ~(BITBOARD(1) << (v & 63));
    // empty was computed before v was cleared, so a set that held only v is caught by is_empty.
    if (empty || non_neighbours.is_empty()) return true;

    const double wv = g->weight(v);
    // Example: wv = 10, so target is 11. Class tops 4 and 5 sum to 9 and v is super weight; tops
    // 4, 5 and 3 reach 12 and it is not; a sum of 10.5 passes the loop but fails the final test.
    const double target = wv + 1;
    const double* const weight = g->w.data();
    BITBOARD* const u = uncoloured.blocks;
    BITBOARD* const q = in_class.blocks;
    std::copy(nn, nn + nbb, u);
    double sum = 0.0;
    for (;;) {
        std::copy(u, u + nbb, q);
        double top = 0.0;
        bool any = false;
        for (int b = 0; b < nbb;) {
            if (q[b] == 0) {
                ++b;
                continue;
            }
            const int bit = bitword::lowest(q[b]);
            const int x = (b << 6) + bit;
            q[b] &= ~(BITBOARD(1) << bit);
            u[b] &= ~(BITBOARD(1) << bit);
            any = true;
            top = std::max(top, weight[x]);
            const BITBOARD* const r = g->g.row(x).blocks;
            for (int i = b; i < nbb; ++i) q[i] &= ~r[i];
        }
        if (!any) break;
        sum += top;
        if (sum >= target) return false;
        bool done = true;
        for (int b = 0; b < nbb && done; ++b) done = u[b] == 0;
        if (done) break;
    }
    // Here sum is below target, so the test reduces to wv >= sum.
    return wv >= std::min(target, sum);
}

template <class Graph_t>
bool SUPERW<Graph_t>::is_super_weight_node(const BBIntrin& P, int v) {
    if (!P.is_bit_set(v)) {
        Logger(0).line << "SUPERW<Graph_t>::is_super_weight()-incorrect vertex";
        return false;
    }
    // No colouring here: the weights of all non-neighbours are summed, and v fails as soon as the
    // sum exceeds its own weight.
    const double wv = g->weight(v);
    const double* const weight = g->w.data();
    const BITBOARD* const row = g->g.row(v).blocks;
    double sum = 0.0;
    for (int b = 0; b < P.nBB; ++b) {
        BITBOARD w = P.blocks[b] & ~row[b];
        // v is cleared from its own block so its weight is not counted.
        if (b == (v >> 6)) w &= ~(BITBOARD(1) << (v & 63));
        for (; w; w &= w - 1) {
            sum += weight[(b << 6) + bitword::lowest(w)];
            if (sum > wv) return false;
        }
    }
    return true;
}

#endif
