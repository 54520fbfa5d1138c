// Bodies of the incremental clique partition; instantiated in partition_inc.cpp.
#ifndef VARDOK_CLIQUE_IMPL_PARTITION_INC_HPP
#define VARDOK_CLIQUE_IMPL_PARTITION_INC_HPP

#include <algorithm>
#include <cfloat>
#include <ctime>
#include <iostream>
#include <vector>

#include "bitsets/bitword.h"
#include "clique/partition_inc.h"
#include "clique/qfunc.h"
#include "graph/common.h"
#include "graph/kcore.h"
#include "graph/logger.h"

// g keeps the address of graph, so the graph must outlive this object; clq runs on a default
// CLQParam until init replaces it.
template <class clq_alg_t>
CliquePartitionInc<clq_alg_t>::CliquePartitionInc(Graph_t& graph) : g(&graph), clq(graph, CLQParam()) {}

// Must run before the next_clique calls: it sets the search parameters, marks every vertex
// remaining and stores in clq.res.best the greedy colour count, capped at n, as the first upper
// bound on any clique.
template <class clq_alg_t>
int CliquePartitionInc<clq_alg_t>::init() {
    CLQParam p;  // the defaults, but for these two
    p.no_amts = 1;
    p.alg = 4;
    // Assigning through the CLQParam base overwrites only the parameters and leaves the rest of
    // clq as it is.
    static_cast<CLQParam&>(clq) = p;

    const int n = g->number_of_vertices();
    n_remaining = n;
    clq.set_graph(g);

    BBIntrin all(n, true);
    // The guard keeps the range end from being -1 on an empty graph.
    if (n > 0) all.set_bit(0, n - 1);
    const int k = qfunc::greedy_colour_count(adjacency(*g), all);

    clq.res.clear();
    const int size = std::min(k, n);
    clq.res.best = size;
    // On failure n_remaining is set to 0, so both next_clique calls return 0 at once.
    if (clq.search_allocation(clqo::search_alloc_t{size, 31}) == -1) {
        Logger(0).line << "CliquePartitionInc<clq_alg_t>:-bad allocation, interdiction will fail!";
        n_remaining = 0;
        return -1;
    }

    remaining = all;
    taken.init(n, true);
    return 0;
}

template <class clq_alg_t>
int CliquePartitionInc<clq_alg_t>::greedy_step(std::vector<int>& greedy, int& bound) {
    clq.res.solutions.clear();
    bound = static_cast<int>(clq.res.best);
    const int d = qfunc::greedy_clique_LB(*g, remaining, greedy, false);
    clq.res.add_solution(greedy);
    clq.res.lb = d;
    return d;
}

template <class clq_alg_t>
int CliquePartitionInc<clq_alg_t>::kcore_bound() {
    KCore<Graph_t> kc(*g, &remaining);
    kc.kcore();
    // Takes the degree stored for the last vertex of the k-core order, plus one; with no remaining
    // vertex the bound is 0.
    return kc.ver.empty() ? 0 : kc.deg[static_cast<std::size_t>(kc.ver.back())] + 1;
}

template <class clq_alg_t>
std::vector<int> CliquePartitionInc<clq_alg_t>::exact_search(int d, const std::vector<int>& greedy) {
    // The root list holds the remaining vertices in increasing order, top being the index of the
    // last one; incumbent_size = d makes the search look only for cliques larger than the greedy
    // one.
    clq.bbroot = remaining;
    clq.root_nodelist.top = -1;
    for (int b = 0; b < remaining.nBB; ++b)
        for (BITBOARD w = remaining.blocks[b]; w; w &= w - 1)
            clq.root_nodelist.items[++clq.root_nodelist.top] = (b << 6) + bitword::lowest(w);
    clq.incumbent_size = d;
    clq.run(typename clq_alg_t::callback_t());
    // A search that cleared its solutions without storing one leaves the greedy clique standing.
    return clq.res.solutions.empty() ? greedy : clq.res.solutions[0];
}

// A vertex counts once, and only if it was still remaining: a clique that repeats a vertex or
// names a placed one cannot make n_remaining disagree with remaining.
template <class clq_alg_t>
void CliquePartitionInc<clq_alg_t>::take_out(const std::vector<int>& clique) {
    const int n = g->number_of_vertices();
    for (int v : clique) {
        if (v < 0 || v >= n || !remaining.is_bit_set(v)) continue;
        remaining.erase_bit(v);
        taken.set_bit(v);
        --n_remaining;
    }
}

template <class clq_alg_t>
void CliquePartitionInc<clq_alg_t>::decode_into(const std::vector<int>& clique, std::vector<int>& out) const {
    clq.decode.decode(clique, out);
}

// Returns only the size and leaves the clique undecoded. Example: n_remaining 5, stored bound 7
// and greedy size 5 give h = 5, so the greedy clique is taken without search.
template <class clq_alg_t>
int CliquePartitionInc<clq_alg_t>::next_clique_size() {
    if (n_remaining == 0) return 0;
    std::vector<int> greedy;
    int bound = 0;
    const int d = greedy_step(greedy, bound);

    int h = std::min(n_remaining, bound);
    if (d == h) {
        take_out(greedy);
        return d;
    }
    h = std::min(kcore_bound(), h);
    // The tighter bound stays in clq.res.best and is read as the bound of the next call.
    clq.res.best = h;
    if (d == h) {
        take_out(greedy);
        return d;
    }

    const std::vector<int> best = exact_search(d, greedy);
    take_out(best);
    return static_cast<int>(best.size());
}

// A greedy clique that reaches min(n_remaining, stored bound, k-core bound) is optimal and is
// taken; only otherwise does the exact search run, under time_limit, and its clique is also
// printed to std::cout.
template <class clq_alg_t>
int CliquePartitionInc<clq_alg_t>::next_clique(std::vector<int>& clq_out, double time_limit) {
    if (n_remaining == 0) {
        clq_out.clear();
        return 0;
    }
    std::vector<int> greedy;
    int bound = 0;
    const int d = greedy_step(greedy, bound);

    int h = std::min(n_remaining, bound);
    if (d >= h) {
        take_out(greedy);
        decode_into(greedy, clq_out);
        return static_cast<int>(clq_out.size());
    }
    // An empty subgraph gives 0 here, and so the greedy clique below.
    h = std::min(kcore_bound(), h);
    clq.res.best = h;

    if (d < h) {
        clq.run_time_limit = time_limit;
        clq.clock_start = std::clock();
        const std::vector<int> best = exact_search(d, greedy);
        take_out(best);
        decode_into(best, clq_out);
        com::print_vector(clq_out, std::cout, false);
    } else {
        take_out(greedy);
        decode_into(greedy, clq_out);
    }
    return static_cast<int>(clq_out.size());
}

#endif
