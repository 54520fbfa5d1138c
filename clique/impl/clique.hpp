// Bodies of the clique search base; instantiated for the graph types of the system in clique.cpp.
#ifndef VARDOK_CLIQUE_IMPL_CLIQUE_HPP
#define VARDOK_CLIQUE_IMPL_CLIQUE_HPP

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <new>
#include <numeric>
#include <utility>

#include "bitsets/bitword.h"
#include "clique/clique.h"
#include "clique/info.h"
#include "clique/numeric.h"
#include "clique/qfunc.h"
#include "graph/common.h"
#include "graph/logger.h"
#include "graph/root_sort.h"

namespace clique_detail {

// The graph object keeps its address for the caller: only its contents are replaced. The
// renumbered copies carry weights 1.0 (Graph_W) and the no-weight table (Graph_EW).
inline void assign_renumbered(Ugraph<BBIntrin>& dst, const Ugraph<BBIntrin>& src) { dst = src; }
template <class G, class W>
void assign_renumbered(Graph_W<G, W>& dst, const Graph_W<G, W>& src) {
    dst.g = src.g;
    dst.w = src.w;
}
template <class G, class W>
void assign_renumbered(Graph_EW<G, W>& dst, const Graph_EW<G, W>& src) {
    dst.g = src.g;
    dst.we = src.we;
    dst.n = src.n;
}

// A negative length must fail as a length error, not reach operator new as a huge size.
template <class T>
T* new_array(int count) {
    if (count < 0) throw std::bad_array_new_length();
    return new T[static_cast<std::size_t>(count)]();
}

inline const char* const HYPHEN_LINE = "---------------------------------------";

}  // namespace clique_detail

template <class Graph_t>
Clique<Graph_t>::Clique(Graph_t& gr, const CLQParam& param)
    : CLQParam(param),
      g(&gr),
      depth_cap(gr.number_of_vertices()),
      n(gr.number_of_vertices()),
      run_time_limit(DBL_MAX) {
    res.clear();
}

// The base bodies, not the slots: a subclass has already freed its own storage.
template <class Graph_t>
Clique<Graph_t>::~Clique() {
    Clique<Graph_t>::clear_bitarrays();
    Clique<Graph_t>::clear_nodelists();
    delete[] path;
    path = nullptr;
    Clique<Graph_t>::clear_color_labels();
    Clique<Graph_t>::clear_color_sets();
}

template <class Graph_t>
void Clique<Graph_t>::set_graph(Graph_t* gr) {
    clear_all();
    g = gr;
    ub = 0x1FFFFFFF;
    lb = 0;
    incumbent_size = 0;
    depth_cap = n = g->number_of_vertices();
}

template <class Graph_t>
int Clique<Graph_t>::init_path() {
    int* fresh = clique_detail::new_array<int>(n);
    std::fill(fresh, fresh + n, -1);
    delete[] path;
    path = fresh;
    return 0;
}

template <class Graph_t>
int Clique<Graph_t>::init_bitarrays() {
    clear_bitarrays();
    bbs = clique_detail::new_array<BBIntrin>(depth_cap);
    for (int d = 0; d < depth_cap; ++d) bbs[d].init(n, true);
    bbroot.init(n, true);
    bbroot.set_bit(0, n - 1);
    return 0;
}

template <class Graph_t>
int Clique<Graph_t>::init_nodelists() {
    clear_nodelists();
    nodelists = clique_detail::new_array<nodelist_t>(depth_cap);
    nodelists_count = depth_cap;
    for (int d = 0; d < depth_cap; ++d) {
        nodelists[d].items = clique_detail::new_array<int>(n);
        nodelists[d].top = 0;
    }
    root_nodelist.items = clique_detail::new_array<int>(n);
    std::iota(root_nodelist.items, root_nodelist.items + n, 0);
    root_nodelist.top = n - 1;
    return 0;
}

template <class Graph_t>
int Clique<Graph_t>::init_color_labels() {
    clear_color_labels();
    try {
        // Null rows first, so that a failure half-way leaves only rows clear_color_labels frees.
        color_labels = clique_detail::new_array<int*>(depth_cap);
        color_labels_count = depth_cap;
        for (int d = 0; d < depth_cap; ++d) {
            color_labels[d] = clique_detail::new_array<int>(n);
            std::fill(color_labels[d], color_labels[d] + n, n);
        }
    } catch (const std::exception&) {
        throw std::exception();
    }
    return 0;
}

template <class Graph_t>
int Clique<Graph_t>::init_color_sets() {
    clear_color_sets();
    const long long wanted = 2LL * (static_cast<long long>(depth_cap) + 1);
    const int count = static_cast<int>(std::min(wanted, static_cast<long long>(n)));
    color_sets = clique_detail::new_array<BBIntrin>(count);
    color_sets_count = count;
    for (int k = 0; k < count; ++k) color_sets[k].init(n, true);
    return 0;
}

template <class Graph_t>
int Clique<Graph_t>::init_others() {
    bb_uncoloured.init(n, true);
    bb_class.init(n, true);
    return 0;
}

template <class Graph_t>
void Clique<Graph_t>::clear_bitarrays() {
    delete[] bbs;
    bbs = nullptr;
}

// Freed by the count of the last allocation: depth_cap may already hold the next size.
template <class Graph_t>
void Clique<Graph_t>::clear_nodelists() {
    if (nodelists != nullptr) {
        for (int d = 0; d < nodelists_count; ++d) delete[] nodelists[d].items;
        delete[] nodelists;
        nodelists = nullptr;
    }
    nodelists_count = 0;
    delete[] root_nodelist.items;
    root_nodelist.items = nullptr;
    root_nodelist.top = -1;
}

template <class Graph_t>
void Clique<Graph_t>::clear_color_labels() {
    if (color_labels != nullptr) {
        for (int d = 0; d < color_labels_count; ++d) delete[] color_labels[d];
        delete[] color_labels;
        color_labels = nullptr;
    }
    color_labels_count = 0;
}

template <class Graph_t>
void Clique<Graph_t>::clear_color_sets() {
    delete[] color_sets;
    color_sets = nullptr;
    color_sets_count = 0;
}

template <class Graph_t>
void Clique<Graph_t>::clear_all() {
    clear_bitarrays();
    clear_nodelists();
    delete[] path;
    path = nullptr;
    clear_color_labels();
    clear_color_sets();
}

template <class Graph_t>
int Clique<Graph_t>::search_allocation(clqo::search_alloc_t a) {
    Logger(3).line << "init search allocation-clique<Graph_t>::search_allocation()";

    int size = a.size;
    if (size < 1) {
        // No branch of a search is deeper than the largest neighbourhood plus its vertex.
        const Ugraph<BBIntrin>& ug = adjacency(*g);
        int max_deg = 0;
        for (int v = 0; v < n; ++v) max_deg = std::max(max_deg, ug.row(v).popcn64());
        size = max_deg + 1;
    }
    depth_cap = size;

    try {
        if (init_path() == -1) return -1;
        if (a.flags & 1) {
            Logger(3).line << "init bit array allocation-clique<Graph_t>::search_allocation()";
            if (init_bitarrays() == -1) return -1;
        }
        if (a.flags & 2) {
            Logger(3).line << "init nodelists-clique<Graph_t>::search_allocation()";
            if (init_nodelists() == -1) return -1;
        }
        if (a.flags & 4) {
            Logger(3).line << "init color labels-clique<Graph_t>::search_allocation()";
            if (init_color_labels() == -1) return -1;
        }
        if (a.flags & 16) {
            Logger(3).line << "init color sets-clique<Graph_t>::search_allocation()";
            if (init_color_sets() == -1) return -1;
        }
        if (a.flags & 8) {
            Logger(3).line << "init others-clique<Graph_t>::search_allocation()";
            if (init_others() == -1) return -1;
        }
    } catch (const std::exception& e) {
        Logger(0).line << e.what();
        Logger(0).line << clique_detail::HYPHEN_LINE;
        return -1;
    }

    Logger(3).line << clique_detail::HYPHEN_LINE;
    return 0;
}

template <class Graph_t>
bool Clique<Graph_t>::check_alg() {
    if ((alg >= 0 && alg <= 6) || (alg >= 1000 && alg <= 1010)) return true;
    Logger(0).line << "setup unknown algorithm-Clique<Graph_t>::check_alg()";
    return false;
}

template <class Graph_t>
int Clique<Graph_t>::apply_renumbering(const std::vector<int>& new_index) {
    GraphFastRootSort<Graph_t> sorter(*g);
    Graph_t copy;
    if (sorter.reorder(new_index, copy, &decode) == -1) return -1;
    clique_detail::assign_renumbered(*g, copy);
    return 0;
}

template <class Graph_t>
int Clique<Graph_t>::sorting_at_root() {
    if (init_order != NONE) {
        const double density = adjacency(*g).density(true);
        if (density < 0.01 || init_order == MIN_WIDTH || init_order == MAX_DEG) {
            all_info.sort_id = 2;
            all_info.sort_flag = true;
            GraphFastRootSort<Graph_t> sorter(*g);
            const std::vector<int> new_index =
                init_order == MAX_DEG ? sorter.new_order(3, false, true) : sorter.new_order(2, true, true);
            if (apply_renumbering(new_index) == -1) {
                res.order_code = applied_order;
                return -1;
            }
            applied_order = DEG_APPLIED;
        } else if (init_order == AUTO || init_order == RLF) {
            // Refused rather than searched in an order nobody asked for.
            Logger(0).line << "root ordering code " << static_cast<int>(init_order) << " (density " << density
                           << ") needs the RLF order chooser, which is not available: use code 1, 3 or 6"
                           << "-Clique<Graph_t>::sorting_at_root()";
            res.order_code = applied_order;
            return -1;
        }
    }
    res.order_code = applied_order;
    return 0;
}

// No code-6 branch: a caller that gets new_index back empty keeps its own numbering.
template <class Graph_t>
int Clique<Graph_t>::sorting_at_root(std::vector<int>& new_index) {
    if (init_order != NONE) {
        const double density = adjacency(*g).density(true);
        if (density < 0.01 || init_order == MIN_WIDTH) {
            all_info.sort_id = 2;
            all_info.sort_flag = true;
            GraphFastRootSort<Graph_t> sorter(*g);
            std::vector<int> order = sorter.new_order(2, true, true);
            if (apply_renumbering(order) == -1) {
                res.order_code = applied_order;
                return -1;
            }
            new_index = std::move(order);
            applied_order = DEG_APPLIED;
        } else if (init_order == AUTO || init_order == RLF) {
            Logger(0).line << "root ordering code " << static_cast<int>(init_order) << " (density " << density
                           << ") needs the RLF order chooser, which is not available: use code 1 or 3"
                           << "-Clique<Graph_t>::sorting_at_root(std::vector<int>&)";
            res.order_code = applied_order;
            return -1;
        }
    }
    res.order_code = applied_order;
    return 0;
}

template <class Graph_t>
int Clique<Graph_t>::keep_greedy_clique(int c, std::vector<int>& clq, int& bound) {
    if (c > bound) bound = c;
    if (c >= bound) {
        res.solutions.clear();
        res.add_solution(clq);
        if (!qfunc::is_clique(*g, clq)) {
            Logger(0).line << "bizarre initial heur-Clique<Graph_t>::compute_non_heur_lb";
            com::exit_process(-1);
        }
    }
    return bound;
}

template <class Graph_t>
int Clique<Graph_t>::compute_non_heur_lb(int& bound) {
    BBIntrin all(n, true);
    all.set_bit(0, n - 1);
    std::vector<int> clq;
    const int c = qfunc::greedy_clique_LB_max_deg(*g, all, clq, false);
    return keep_greedy_clique(c, clq, bound);
}

template <class Graph_t>
int Clique<Graph_t>::compute_non_heur_lb(BBIntrin& bb, int& bound) {
    BBIntrin subset(bb);
    std::vector<int> clq;
    const int c = qfunc::greedy_clique_LB_max_deg(*g, subset, clq, false);
    if (c == 0) {
        bound = 0;
        return 0;
    }
    return keep_greedy_clique(c, clq, bound);
}

template <class Graph_t>
int Clique<Graph_t>::compute_heur_lb(int& /*lb*/) {
    Logger(0).line << "tabu search asked for (no_amts " << no_amts
                   << ") but not available to this search: set no_amts to 1-Clique<Graph_t>::compute_heur_lb()";
    return -1;
}

// Sequential greedy colouring in vertex order: each class takes every still uncoloured vertex
// adjacent to none already in it. Vertices below the one just taken have left the class
// candidates, so the walk never looks back past the current block.
template <class Graph_t>
int Clique<Graph_t>::greedy_color_bound() {
    if (n <= 0) return 0;
    const Ugraph<BBIntrin>& ug = adjacency(*g);
    BBIntrin uncoloured(n, true);
    uncoloured.set_bit(0, n - 1);
    BBIntrin candidates(n, true);
    const int nbb = uncoloured.nBB;
    BITBOARD* const U = uncoloured.blocks;
    BITBOARD* const S = candidates.blocks;

    int left = n;
    for (int k = 1;; ++k) {
        std::copy(U, U + nbb, S);
        for (int b = 0; b < nbb;) {
            const BITBOARD w = S[b];
            if (w == 0) {
                ++b;
                continue;
            }
            const int bit = bitword::lowest(w);
            const BITBOARD mask = BITBOARD(1) << bit;
            S[b] &= ~mask;
            U[b] &= ~mask;
            if (--left == 0) return k;
            const BITBOARD* const row = ug.row((b << 6) + bit).blocks;
            for (int i = b; i < nbb; ++i) S[i] &= ~row[i];
        }
    }
}

template <class Graph_t>
void Clique<Graph_t>::reset_result(bool clear_decode) {
    res.clear();
    if (clear_decode) decode.clear();
    Ugraph<BBIntrin>& ug = adjacency(*g);
    res.name = ug.name();
    res.n = n;
    const std::uint64_t m = ug.number_of_edges(true);
    res.m = m > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(m);
    res.alg = alg;
    res.time_limit = com::saturate_to_int(time_limit);
}

template <class Graph_t>
int Clique<Graph_t>::set_up() {
    if (n == 0) {
        Logger(0).line << "bizarre graph with no vertices! - Clique<Graph_t>::set_up()";
        Logger(0).line << "exiting...";
        com::exit_process(-1);
    }

    ub = n;
    lb = initial_lb;
    if (unrolled) {
        Logger(0).line << "setup for unrolled currently switched off - Clique<Graph_t>::set_up()";
        return -1;
    }

    reset_result(true);
    if (!check_alg()) return -1;
    if (sorting_at_root() == -1) return -1;

    res.lb = lb;
    res.add_solution(std::vector<int>{0});
    all_info.lb_init = lb;

    if (no_amts != 1) {
        res.tic(true);
        const int heur = compute_heur_lb(lb);
        if (heur < 0) return -1;
        lb = heur;
        all_info.lb_heur = lb;
        res.toc(true);
    }

    ub = std::min(ub, max_ub);
    ub = std::min(ub, greedy_color_bound());

    res.lb = lb;
    incumbent_size = lb;
    if (lb >= ub) {
        res.best = lb;
        return lb;
    }

    int mask;
    if ((alg >= 0 && alg <= 1) || alg == 3 || alg == 6 || (alg >= 1000 && alg <= 1010)) {
        mask = 31;
    } else if (alg == 4 || alg == 5) {
        mask = 11;
    } else {
        Logger(0).line << "Clique<Graph_t>::allocation(int ub)-algorithm not known during setup, allocation cancelled";
        return -1;
    }
    const int size = ub == -1 ? n : ub;
    if (search_allocation(clqo::search_alloc_t{size, mask}) == -1) return -1;
    return 0;
}

template <class Graph_t>
double Clique<Graph_t>::run(callback_t cb) {
    res.tic(false);
    if (unrolled) {
        run_unrolled();
    } else {
        run_non_unrolled(cb);
    }
    const double t = res.toc(false);
    res.best = incumbent_size;
    return t;
}

template <class Graph_t>
void Clique<Graph_t>::run_unrolled() {
    if (alg == 0 || alg == 2 || alg == 3) return;
    Logger(0).line << "unknown clique algorithm-Clique<Graph_t>::run_unrolled()";
}

template <class Graph_t>
int Clique<Graph_t>::run_non_unrolled(callback_t /*cb*/) {
    return 0;
}

template <class Graph_t>
int Clique<Graph_t>::set_up_non_unrolled(clqo::search_alloc_t /*a*/) {
    return 0;
}

template <class Graph_t>
bool Clique<Graph_t>::check_solution() const {
    if (res.solutions.empty()) {
        Logger(0).line << "Clique<Graph_t>::tear_down()-bizarre empty solution set, exiting...";
        return false;
    }
    // A vertex outside the graph (a solution kept across set_graph) is no clique of it, and the
    // clique test would read past the rows.
    const std::vector<int>& best = res.solutions[0];
    const bool in_range = std::all_of(best.begin(), best.end(), [this](int v) { return v >= 0 && v < n; });
    if (!in_range || !qfunc::is_clique(*g, best)) {
        Logger(0).line << "Clique<Graph_t>::tear_down()-bizarre solution not a clique, exiting...";
        return false;
    }
    if (static_cast<double>(best.size()) != res.best) {
        Logger(0).line << "Clique<Graph_t>::tear_down()-bizarre size of solution, exiting....";
        return false;
    }
    return true;
}

template <class Graph_t>
bool Clique<Graph_t>::tear_down(bool check) {
    if (check && !check_solution()) com::exit_process(-1);
    clear_all();
    return true;
}

#endif
