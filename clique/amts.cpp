/*
 * Runs one tabu clique search on the adjacency rows of a graph. build sizes one state, and
 * clearGamma resets it for each run. expand (add), plateau (swap) and backtract (drop the
 * lightest) change the clique. Each move updates the per-vertex missing counts, and through them
 * the C0 and C1 lists, which selectC0, WselectC0 and WselectC1 choose from, with vertices kept
 * tabu for some iterations. tabu drives a run: first a construction phase, then a tabu phase.
 * verify checks the best clique pairwise.
 */
#include "clique/amts.h"

#include <cstdint>
#include <ctime>
#include <iostream>

#include "bitsets/bitword.h"
#include "graph/logger.h"

namespace {

// The running minimum of the drop selection is held as an unsigned 64-bit integer.
std::uint64_t truncate_to_u64(double x) {
    // The negated test sends zero, negative and NaN values to 0. The limit literal, as a double,
    // is 2^64, so anything at or above it saturates instead of being cast.
    if (!(x > 0)) return 0;
    if (x >= 18446744073709551615.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(x);
}

// Divides the clock() ticks elapsed since start_clock by 1000000. best_time and the time_limit
// test use this value.
double seconds_since(double start_clock) { return (static_cast<double>(std::clock()) - start_clock) / 1000000.0; }

}  // namespace

void mnts::build(const Ugraph<BBIntrin>& g, const std::vector<double>* w, int target_in, int wmode, int iter_limit_in,
                 double start_clock_in, double time_limit_in) {
    tenure = 7;
    n = g.number_of_vertices();
    best_size = 0;
    target = target_in;
    Wmode = wmode;
    iter_limit = iter_limit_in;
    start_clock = start_clock_in;
    time_limit = time_limit_in;
    // A refused state keeps built_ false and n = 0. tabu then returns 0 at once, and AMTSexec::run
    // returns 0.
    if (w == nullptr && wmode != 0) {
        Logger(0).line << "mnts::mnts-bizarre _Wmode for unweighted graph, killing AMTS heur...";
        n = 0;
        return;
    }

    const std::size_t nv = static_cast<std::size_t>(n);
    in_clique.assign(nv, 0);
    missing.assign(nv, 0);
    C0.assign(nv, 0);
    C1.assign(nv, 0);
    address.assign(nv, 0);
    partner.assign(nv, 0);
    tabu_until.assign(nv, 0);
    // Every vertex may be in the clique at once, weighted or not.
    clique.assign(nv, 0);
    best_in_clique.assign(nv, 0);
    cand_a.assign(nv, 0);
    cand_b.assign(nv, 0);
    verify_marks.assign(nv, 0);
    if (w == nullptr) {
        weight.assign(nv, 1.0);
    } else if (wmode == 0) {
        weight = *w;
    } else {
        // Synthetic weights in the range 1..wmode. For example, wmode = 3 gives vertices 0, 1 and
        // 2 the weights 2, 3 and 1.
        weight.resize(nv);
        for (int i = 0; i < n; ++i) weight[static_cast<std::size_t>(i)] = ((i + 1) % wmode) + 1;
    }
    // Only the address of g is kept, so each later adjacency query reads the caller's graph.
    adj_ = &g;
    built_ = true;
}

template <class F>
void mnts::for_each_non_neighbour(int v, F&& f) const {
    const BITBOARD* row = adj_->row(v).blocks;
    const int nbb = adj_->number_of_blocks();
    const int own = v >> 6;
    // Complemented rows would show bits past n in the last block. For example, n = 70 keeps bits
    // 64..69 through (1 << 6) - 1; when n is a multiple of 64, the whole last block is valid.
    const BITBOARD last_mask = (n & 63) == 0 ? ~BITBOARD(0) : (BITBOARD(1) << (n & 63)) - 1;
    for (int b = 0; b < nbb; ++b) {
        BITBOARD x = ~row[b];
        if (b == nbb - 1) x &= last_mask;
        if (b == own) x &= ~(BITBOARD(1) << (v & 63));
        // x &= x - 1 clears the lowest bit, so vertices are visited in increasing order.
        for (; x; x &= x - 1) f((b << 6) + bitword::lowest(x));
    }
}

// Removal is O(1): the last entry of C0 moves into x's slot, so the list's order changes. When x
// is itself last, it writes its own slot back, which is harmless. address[x] is left stale.
void mnts::remove_from_C0(int x) {
    const int pos = address[static_cast<std::size_t>(x)];
    const int last = C0[static_cast<std::size_t>(--C0_size)];
    C0[static_cast<std::size_t>(pos)] = last;
    address[static_cast<std::size_t>(last)] = pos;
}

void mnts::remove_from_C1(int x) {
    const int pos = address[static_cast<std::size_t>(x)];
    const int last = C1[static_cast<std::size_t>(--C1_size)];
    C1[static_cast<std::size_t>(pos)] = last;
    address[static_cast<std::size_t>(last)] = pos;
}

void mnts::append_to_C0(int x) {
    C0[static_cast<std::size_t>(C0_size)] = x;
    address[static_cast<std::size_t>(x)] = C0_size++;
}

void mnts::append_to_C1(int x) {
    C1[static_cast<std::size_t>(C1_size)] = x;
    address[static_cast<std::size_t>(x)] = C1_size++;
}

// Per-run reset: every vertex is in C0 at position equal to itself, nothing is tabu and the clique
// is empty.
void mnts::clearGamma() {
    for (int i = 0; i < n; ++i) {
        const std::size_t v = static_cast<std::size_t>(i);
        in_clique[v] = 0;
        missing[v] = 0;
        tabu_until[v] = 0;
        C0[v] = i;
        address[v] = i;
    }
    C0_size = n;
    C1_size = 0;
    clique_size = 0;
    clique_weight = 0;
    best_weight = 0;
}

int mnts::randomFree(const std::vector<int>& list, int size, int iter) {
    int count = 0;
    for (int i = 0; i < size; ++i)
        if (tabu_until[static_cast<std::size_t>(list[static_cast<std::size_t>(i)])] <= iter)
            cand_a[static_cast<std::size_t>(count++)] = i;
    // cand_a gathers the positions of free vertices, and one is drawn uniformly.
    return count == 0 ? -1 : cand_a[static_cast<std::size_t>(randomInt(count))];
}

int mnts::selectC0(int iter) {
    // With more than 30 candidates, any position may be chosen, tabu or not. During construction
    // no vertex is tabu yet (all tabu_until are 0), so both paths accept every vertex.
    if (C0_size > 30) return randomInt(C0_size);
    if (C0_size == 0) return -1;
    return randomFree(C0, C0_size, iter);
}

int mnts::selectC1(int iter) {
    if (C1_size == 0) return -1;
    return randomFree(C1, C1_size, iter);
}

// Free and tabu candidates of the best value are kept apart; a tabu one is taken only when it is
// strictly better than every free one and leads past the run's best (aspiration).
template <class Value>
int mnts::pickBest(int size, int floor, Value value_of) {
    // best is kept as an int through saturate_to_int. Values below floor never count, and a value
    // equal to floor is gathered as a tie.
    int free_count = 0, tabu_count = 0;
    int free_best = floor, tabu_best = floor;
    for (int i = 0; i < size; ++i) {
        bool is_tabu = false;
        const double x = value_of(i, is_tabu);
        int& best = is_tabu ? tabu_best : free_best;
        int& count = is_tabu ? tabu_count : free_count;
        std::vector<int>& list = is_tabu ? cand_b : cand_a;
        if (x > best) {
            best = com::saturate_to_int(x);
            list[0] = i;
            count = 1;
        } else if (x == best) {
            list[static_cast<std::size_t>(count++)] = i;
        }
    }
    // The tabu pick also requires that the current weight plus its value beats the run's best.
    if (tabu_count > 0 && tabu_best > free_best && tabu_best + clique_weight > best_weight)
        return cand_b[static_cast<std::size_t>(randomInt(tabu_count))];
    return free_count == 0 ? -1 : cand_a[static_cast<std::size_t>(randomInt(free_count))];
}

int mnts::WselectC0(int iter) {
    if (C0_size == 0) return -1;
    return pickBest(C0_size, 0, [&](int i, bool& is_tabu) {
        const int v = C0[static_cast<std::size_t>(i)];
        is_tabu = iter < tabu_until[static_cast<std::size_t>(v)];
        return weight[static_cast<std::size_t>(v)];
    });
}

int mnts::WselectC1(int iter) {
    if (C1_size == 0) return -1;
    for (int i = 0; i < C1_size; ++i) {
        const int u = C1[static_cast<std::size_t>(i)];
        const int p = partner[static_cast<std::size_t>(u)];
        // A partner is kept only while it is still in the clique and non-adjacent. Otherwise the
        // first non-adjacent clique member replaces it; if none is found, the old partner stays.
        if (in_clique[static_cast<std::size_t>(p)] == 1 && !adjacent(u, p)) continue;
        for (int j = 0; j < clique_size; ++j) {
            const int c = clique[static_cast<std::size_t>(j)];
            if (!adjacent(u, c)) {
                partner[static_cast<std::size_t>(u)] = c;
                break;
            }
        }
    }
    // The value of a swap is u's weight minus its partner's weight, which is how much the clique
    // weight would change.
    return pickBest(C1_size, -1000000, [&](int i, bool& is_tabu) {
        const int u = C1[static_cast<std::size_t>(i)];
        is_tabu = iter < tabu_until[static_cast<std::size_t>(u)];
        return static_cast<double>(
            com::saturate_to_int(weight[static_cast<std::size_t>(u)] -
                                 weight[static_cast<std::size_t>(partner[static_cast<std::size_t>(u)])]));
    });
}

int mnts::Mumi_Weigt() {
    if (clique_size == 0) return -1;
    // Ties are compared with the truncated weight. For example, weights 3, 2, 2 set least to 3,
    // then 2 with count 1, then add a tie, giving count 2.
    std::uint64_t least = 1152921504606846975ULL;  // 2^60 - 1
    int count = 0;
    for (int j = 0; j < clique_size; ++j) {
        const double x = weight[static_cast<std::size_t>(clique[static_cast<std::size_t>(j)])];
        if (x < static_cast<double>(least)) {
            least = truncate_to_u64(x);
            cand_a[0] = j;
            count = 1;
        } else if (x == static_cast<double>(least)) {
            cand_a[static_cast<std::size_t>(count++)] = j;
        }
    }
    return cand_a[static_cast<std::size_t>(randomInt(count))];
}

void mnts::update_best() {
    // Only a strictly heavier clique replaces the best, so the earliest clique of that weight is
    // kept.
    if (clique_weight <= best_weight) return;
    best_weight = clique_weight;
    best_size = clique_size;
    best_time = seconds_since(start_clock);
    best_in_clique = in_clique;
}

// k is a position in C0. For each non-neighbour u of v, a first missing member moves u from C0 to
// C1 with v as its partner, and a second one drops u from C1.
int mnts::expand(int k) {
    const int v = C0[static_cast<std::size_t>(k)];
    clique[static_cast<std::size_t>(clique_size++)] = v;
    in_clique[static_cast<std::size_t>(v)] = 1;
    clique_weight += weight[static_cast<std::size_t>(v)];
    remove_from_C0(v);
    for_each_non_neighbour(v, [this, v](int u) {
        const int m = ++missing[static_cast<std::size_t>(u)];
        if (m == 1) {
            remove_from_C0(u);
            append_to_C1(u);
            partner[static_cast<std::size_t>(u)] = v;
        } else if (m == 2) {
            remove_from_C1(u);
        }
    });
    update_best();
    return 1;
}

// v has left the clique: each non-neighbour misses one member fewer, and may move from C1 to C0
// or into C1.
void mnts::count_left(int v) {
    for_each_non_neighbour(v, [this](int x) {
        const int m = --missing[static_cast<std::size_t>(x)];
        if (m == 0 && in_clique[static_cast<std::size_t>(x)] == 0) {
            remove_from_C1(x);
            append_to_C0(x);
        } else if (m == 1) {
            append_to_C1(x);
        }
    });
}

// The scan stops at the first clique member that is not adjacent to u, which is the member the
// swap will replace.
int mnts::plateau(int k, int iter) {
    const int u = C1[static_cast<std::size_t>(k)];
    int p = 0;
    while (adjacent(u, clique[static_cast<std::size_t>(p)])) ++p;
    const int v = clique[static_cast<std::size_t>(p)];

    clique_weight += weight[static_cast<std::size_t>(u)] - weight[static_cast<std::size_t>(v)];
    // u joins before v leaves, so v's missing count reaches 1 while v is still in the clique. The
    // in_clique test keeps v out of the lists until it is appended below.
    in_clique[static_cast<std::size_t>(u)] = 1;
    clique[static_cast<std::size_t>(clique_size++)] = u;
    remove_from_C1(u);
    for_each_non_neighbour(u, [this, u](int x) {
        const int m = ++missing[static_cast<std::size_t>(x)];
        if (m == 1 && in_clique[static_cast<std::size_t>(x)] == 0) {
            remove_from_C0(x);
            append_to_C1(x);
            partner[static_cast<std::size_t>(x)] = u;
        } else if (m == 2) {
            remove_from_C1(x);
        }
    });

    in_clique[static_cast<std::size_t>(v)] = 0;
    // The tenure is 7 plus a random 0..C1_size+1. For example, with C1_size = 3, v stays tabu for
    // 7 to 11 iterations.
    tabu_until[static_cast<std::size_t>(v)] = iter + tenure + randomInt(C1_size + 2);
    // The last clique entry fills slot p, so the clique list stays dense.
    clique[static_cast<std::size_t>(p)] = clique[static_cast<std::size_t>(--clique_size)];
    append_to_C1(v);
    count_left(v);
    update_best();
    return 1;
}

int mnts::backtract(int iter) {
    const int k = Mumi_Weigt();
    if (k == -1) return -1;
    // The dropped member is adjacent to every remaining member, so it joins C0 directly, with a
    // fixed tenure.
    const int v = clique[static_cast<std::size_t>(k)];
    clique_weight -= weight[static_cast<std::size_t>(v)];
    in_clique[static_cast<std::size_t>(v)] = 0;
    tabu_until[static_cast<std::size_t>(v)] = iter + tenure;
    clique[static_cast<std::size_t>(k)] = clique[static_cast<std::size_t>(--clique_size)];
    append_to_C0(v);
    count_left(v);
    return 0;
}

int mnts::verify() {
    // Returns n whether or not the state was built; any result is printed rather than returned.
    if (!built_) return n;
    verify_marks = best_in_clique;
    std::vector<int> marked;
    for (int v = 0; v < n; ++v)
        if (verify_marks[static_cast<std::size_t>(v)] != 0) marked.push_back(v);
    for (std::size_t i = 0; i < marked.size(); ++i)
        for (std::size_t j = i + 1; j < marked.size(); ++j)
            if (!adjacent(marked[i], marked[j])) {
                std::cout << "hello there is something wrong" << std::endl;
            }
    return n;
}

// target stays -1 here, so AMTSexec::run uses the vertex count as the target.
AMTSexec set_up_amts(double budget) {
    if (budget >= 20.0) Logger(0).line << "Warning...AMTS time out value exceeds 20s- Clique<Graph_t>::compute_heur_lb";
    AMTSexec amts;
    amts.n_runs = 10;
    amts.time_limit = budget;
    amts.iter_limit = 500;
    amts.Wmode = 0;
    return amts;
}

double tabu(int /*iter_limit*/, mnts& m, int& status) {
    status = mnts::STATUS_OWN_END;
    if (!m.built()) return 0;
    m.clearGamma();
    int iter = 0;

    // Construction: nothing is tabu yet and the clock is not read.
    for (int k = m.selectC0(iter); k != -1; k = m.selectC0(iter)) {
        m.expand(k);
        ++iter;
        if (m.best_weight >= m.target) return m.best_weight;
    }

    for (;;) {
        // The clock is read once per move, before the choices are made.
        if (m.time_limit < seconds_since(m.start_clock) || m.target <= m.best_weight) {
            status = mnts::STATUS_STOPPED;
            return m.best_weight;
        }
        const int a = m.WselectC0(iter);
        const int b = m.WselectC1(iter);
        auto swap_gain = [&m](int pos) {
            const int u = m.C1[static_cast<std::size_t>(pos)];
            return m.weight[static_cast<std::size_t>(u)] -
                   m.weight[static_cast<std::size_t>(m.partner[static_cast<std::size_t>(u)])];
        };
        int moved;
        if (a != -1 && b != -1) {
            // With both moves possible, the add wins only if its weight beats the swap's gain. For
            // example, weight 3 against gain 1 means expand.
            moved = m.weight[static_cast<std::size_t>(m.C0[static_cast<std::size_t>(a)])] > swap_gain(b)
                        ? m.expand(a)
                        : m.plateau(b, iter);
        } else if (a != -1) {
            moved = m.expand(a);
        } else if (b != -1) {
            const int h = m.Mumi_Weigt();
            const double lightest = m.weight[static_cast<std::size_t>(m.clique[static_cast<std::size_t>(h)])];
            // A swap is taken when it loses less than dropping the lightest member would. For
            // example, a gain of -1 against a lightest weight of 2 means plateau.
            moved = swap_gain(b) > -lightest ? m.plateau(b, iter) : m.backtract(iter);
        } else {
            moved = m.backtract(iter);
        }
        // Only backtract on an empty clique gives -1; the run then ends with STATUS_OWN_END.
        if (moved == -1) return m.best_weight;
        ++iter;
    }
}
