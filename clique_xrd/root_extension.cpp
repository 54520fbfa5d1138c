// Bodies of the root extension routines, for the two graph types the searches run on.
#include "clique_xrd/root_extension.h"

#include <algorithm>

#include "graph/logger.h"

namespace qfunc {

namespace {

// Reads bit b of row a in the bitset adjacency matrix that adjacency(g) exposes; callers put
// either endpoint first.
template <class Graph_t>
bool adjacent(const Graph_t& g, int a, int b) {
    return adjacency(g).rows[a].is_bit_set(b);
}

/// Whether u is adjacent to every member of clq.
template <class Graph_t>
bool joins(const Graph_t& g, const std::vector<int>& clq, int u) {
    // On an empty clq, all_of returns true, so any vertex joins an empty clique.
    return std::all_of(clq.begin(), clq.end(), [&](int x) { return adjacent(g, u, x); });
}

}  // namespace

// Returns the length of the longest prefix of order[from..to) whose vertices are pairwise
// non-adjacent and none adjacent to v. Example: for [3,5,7] where only 7 touches 5, the scan stops
// at i=2 and returns 2. An empty range gives 0, and a fully independent range gives to-from.
template <class Graph_t>
int find_iset(const Graph_t& g, int v, int from, const int* order, int to) {
    if (from >= to) return 0;
    for (int i = 0; from + i < to; ++i) {
        const int u = order[from + i];
        if (adjacent(g, u, v)) return i;
        for (int j = from + i - 1; j >= from; --j)
            if (adjacent(g, u, order[j])) return i;
    }
    return to - from;
}

// Allocates a scratch bitset sized to the vertex count and forwards to the overload below, which
// repeated callers can use to reuse their own bitset.
template <class Graph_t>
int find_iset(const Graph_t& g, const int* order, int from, int to) {
    typename Graph_t::_bbt taken(adjacency(g).number_of_vertices(), true);
    return find_iset(g, order, from, to, taken);
}

// Greedy independent set: taken is cleared, order[from] is always put in, and each later vertex is
// added when it has no neighbour in taken. Example: for [1,2,3] with only the edge 1-2, vertex 2
// is rejected and the result is 2.
template <class Graph_t>
int find_iset(const Graph_t& g, const int* order, int from, int to, typename Graph_t::_bbt& taken) {
    const auto& rows = adjacency(g).rows;
    const int nbb = taken.nBB;
    BITBOARD* const t = taken.blocks;
    for (int b = 0; b < nbb; ++b) t[b] = 0;
    taken.set_bit(order[from]);
    int size = 1;
    for (int i = from + 1; i < to; ++i) {
        const int u = order[i];
        const BITBOARD* row = rows[u].blocks;
        bool free = true;
        // Stops at the first block where u's row meets taken.
        for (int b = 0; b < nbb && free; ++b) free = (row[b] & t[b]) == 0;
        if (!free) continue;
        taken.set_bit(u);
        ++size;
    }
    return size;
}

// Greedily appends each vertex of the range that is adjacent to every current member. On an empty
// clq the first vertex is always taken. Returns how many vertices were appended.
template <class Graph_t>
int find_clq(const Graph_t& g, std::vector<int>& clq, int from, const int* order, int to) {
    if (from >= to) return 0;
    int appended = 0;
    for (int i = from; i < to; ++i) {
        const int u = order[i];
        if (clq.empty() || joins(g, clq, u)) {
            clq.push_back(u);
            ++appended;
        }
    }
    return appended;
}

// partner is indexed by vertex; only vertices below the largest member index and in cand are
// tried.
template <class Graph_t>
int quasi_clq(const Graph_t& g, std::vector<int>& clq, int* partner, const typename Graph_t::_bbt& cand) {
    if (clq.empty()) return 0;
    const int m = *std::max_element(clq.begin(), clq.end());
    if (m <= 0) return 0;
    int found = 0;
    for (int a = 0; a < m; ++a) {
        if (!cand.is_bit_set(a) || std::find(clq.begin(), clq.end(), a) != clq.end()) continue;
        // Counting stops at two misses, because only vertices missing exactly one member are of
        // use.
        int missed = 0, x = -1;
        for (int member : clq) {
            if (adjacent(g, a, member)) continue;
            x = member;
            if (++missed == 2) break;
        }
        // A candidate missing no member extends clq directly, so it is appended and -1 tells the
        // caller clq itself grew.
        if (missed == 0) {
            clq.push_back(a);
            Logger(0).line << "clique found in preceding dolls-com::quasi_clq()";
            Logger(0).line << "may only happen in QUASI-CLIQUE mode, and if a new solution of size > +1 has been "
                              "found previously";
            return -1;
        }
        if (missed == 1) {
            // A later candidate that misses the same x overwrites the earlier one.
            partner[x] = a;
            ++found;
        }
    }
    return found;
}

// Sound swap: p misses only x, u misses only x, and u is adjacent to p, so clq - x + p + u is a
// clique one larger.
template <class Graph_t>
int find_clq(const Graph_t& g, std::vector<int>& clq, const int* partner, int from, const int* order, int to) {
    // Scans order from the back and returns 1 at the first improvement. A member without a partner
    // must hold -1, so callers need partner filled in for every member. Example: for clq {1,2,3}
    // with partner[3]=7 and u=9 adjacent to 1, 2 and 7 but not 3, clq becomes {1,2,7,9}.
    for (int i = to - 1; i >= from; --i) {
        const int u = order[i];
        int missed_at = -1;
        bool passed = false;
        for (std::size_t pos = 0; pos < clq.size(); ++pos) {
            const int x = clq[pos];
            if (adjacent(g, u, x)) continue;
            // u is rejected when a missed member has no partner, when that partner is u itself, or
            // when u misses a second member.
            if (partner[x] == -1 || partner[x] == u || missed_at >= 0) {
                passed = true;
                break;
            }
            missed_at = static_cast<int>(pos);
        }
        if (passed) continue;
        if (missed_at < 0) {
            Logger(0).line << "warning!- improving clique with previous dolls, find_clq(...)" << u;
            clq.push_back(u);
            return 1;
        }
        const int p = partner[clq[static_cast<std::size_t>(missed_at)]];
        if (adjacent(g, u, p)) {
            clq[static_cast<std::size_t>(missed_at)] = p;
            clq.push_back(u);
            return 1;
        }
    }
    return 0;
}

// Instantiates all six routines for one concrete graph type; because G is concrete, G::_bbt needs
// no typename.
#define VARDOK_QFUNC_ROOT_EXTENSION(G)                                         \
    template int find_iset(const G&, int, int, const int*, int);               \
    template int find_iset(const G&, const int*, int, int);                    \
    template int find_iset(const G&, const int*, int, int, G::_bbt&);          \
    template int find_clq(const G&, std::vector<int>&, int, const int*, int);  \
    template int quasi_clq(const G&, std::vector<int>&, int*, const G::_bbt&); \
    template int find_clq(const G&, std::vector<int>&, const int*, int, const int*, int);
VARDOK_QFUNC_ROOT_EXTENSION(Ugraph<BBIntrin>)
VARDOK_QFUNC_ROOT_EXTENSION(root_extension_weighted_t)

}  // namespace qfunc
