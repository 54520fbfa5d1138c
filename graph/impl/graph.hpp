// Bodies of Graph and Ugraph; instantiated for BBIntrin in graph.cpp.
#ifndef VARDOK_GRAPH_IMPL_GRAPH_HPP
#define VARDOK_GRAPH_IMPL_GRAPH_HPP

#include <algorithm>
#include <cstddef>
#include <exception>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include <unistd.h>

#include "bitsets/bitword.h"
#include "bitsets/tables.h"
#include "graph/graph.h"
#include "graph/logger.h"

namespace graph_impl {

// Physical memory of the machine; infinity when the system does not say.
inline double physical_memory_bytes() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    // A result of -1 (not supported) or 0 from either query gives infinity, so the size check in
    // Graph::init then accepts every request.
    if (pages <= 0 || page_size <= 0) return std::numeric_limits<double>::infinity();
    // The product is formed in double so that a large page count times the page size cannot
    // overflow long.
    return static_cast<double>(pages) * static_cast<double>(page_size);
}

// Calls f(v) for every set bit v with from <= v < to, reading only the first nblocks blocks,
// so a set with fewer blocks than the graph is read as empty beyond its end.
template <class F>
void for_each_bit(const BITBOARD* blocks, int nblocks, int from, int to, F f) {
    // An empty or reversed range calls f on nothing, and the block arithmetic below is never
    // reached with to <= from.
    if (from >= to) return;
    // last is one past the block that holds to - 1, capped at nblocks. For example, to = 130 gives
    // 129 / 64 + 1 = 3, but with nblocks = 2 only blocks 0 and 1 are read.
    const int last = std::min(nblocks, (to - 1) / 64 + 1);
    for (int b = from / 64; b < last; ++b) {
        BITBOARD w = blocks[b];
        // Only the first block is trimmed: its low from % 64 bits are dropped, so from = 70 starts
        // the scan at bit 6 of block 1.
        if (b == from / 64) w &= ~Tables::mask_right[from % 64];
        while (w != 0) {
            // Bits are taken lowest first, so vertices come in increasing order, and the first v
            // >= to ends the whole scan rather than just this block.
            const int v = 64 * b + bitword::lowest(w);
            if (v >= to) return;
            f(v);
            // w & (w - 1) clears the lowest set bit; for example, 0b1100 becomes 0b1000.
            w &= w - 1;
        }
    }
}

// Bits of a AND b at positions >= from, over the first nblocks blocks.
inline std::uint64_t popcount_and(const BITBOARD* a, const BITBOARD* b, int nblocks, int from) {
    std::uint64_t count = 0;
    for (int k = from / 64; k < nblocks; ++k) {
        BITBOARD w = a[k] & b[k];
        // Trimming the first block lets callers count only neighbours from a given vertex upward.
        // Ugraph passes i + 1 here so that each edge is counted once, at its lower end.
        if (k == from / 64) w &= ~Tables::mask_right[from % 64];
        count += static_cast<std::uint64_t>(bitword::count(w));
    }
    return count;
}

}  // namespace graph_impl

template <class T>
int Graph<T>::init(int n) {
    // The edge count is zeroed before anything can fail, so both the success and the failure paths
    // return with n_edges at 0.
    n_edges = 0;
    try {
        // The vector would refuse a negative count only after converting it to a huge size.
        if (n < 0) throw std::length_error("negative vertex count");
        // Rows are allocated one by one and each succeeds on an overcommitting system, so a graph
        // larger than the machine would be killed by the kernel instead of failing here.
        const double bytes = static_cast<double>(n) * (static_cast<double>((n - 1) / 64 + 1) * 8.0 + sizeof(T));
        // Estimate for n = 100: 100 * (2 * 8 + sizeof(T)) bytes. Throwing bad_alloc sends the
        // refusal through the same catch as a real allocation failure.
        if (bytes > graph_impl::physical_memory_bytes()) throw std::bad_alloc();
        rows.assign(static_cast<std::size_t>(n), T(n, true));
        n_vertices = n;
        // Rounds up: n = 64 gives 1 block and n = 65 gives 2. Because integer division truncates
        // toward zero, n = 0 also gives 1.
        n_blocks = (n - 1) / 64 + 1;
    } catch (const std::exception&) {
        n_vertices = 0;
        n_blocks = 0;
        Logger(0).line << "memory for graph not allocated-Graph<T>::init";
        // Callers test for exactly -1, as create_complement does, or for nonzero.
        return -1;
    }
    return 0;
}

template <class T>
void Graph<T>::reset() {
    rows.clear();
    name_.clear();
    aux_text.clear();
    n_vertices = 0;
    n_blocks = 0;
    n_edges = 0;
}

template <class T>
void Graph<T>::remove_edge(int i, int j) {
    if (i == j) return;
    // Only an arc that is present lowers the count. In this directed form, removing i->j leaves
    // j->i in place.
    if (rows[i].is_bit_set(j)) {
        rows[i].erase_bit(j);
        // The guard keeps the unsigned cache from wrapping below zero while it still holds 0
        // because no count has been taken yet.
        if (n_edges > 0) --n_edges;
    }
}

template <class T>
std::uint64_t Graph<T>::number_of_edges(bool lazy) {
    // A cached 0 cannot be told apart from 'never counted', so an edgeless graph is recounted on
    // every lazy call.
    if (lazy && n_edges != 0) return n_edges;
    // Rows hold no diagonal bit and nothing beyond n, so a row's count is its out-degree.
    std::uint64_t count = 0;
    for (int i = 0; i < n_vertices; ++i) count += static_cast<std::uint64_t>(rows[i].popcn64());
    // This refreshes the cache that later lazy calls, density and remove_edge rely on.
    n_edges = count;
    return n_edges;
}

template <class T>
std::uint64_t Graph<T>::number_of_edges(const T& set) const {
    // Only blocks that both the set and the graph have are read, so set bits beyond the graph's
    // blocks are ignored.
    const int nblocks = std::min(set.nBB, n_blocks);
    std::uint64_t count = 0;
    graph_impl::for_each_bit(set.blocks, nblocks, 0, n_vertices,
                             [&](int i) { count += graph_impl::popcount_and(rows[i].blocks, set.blocks, nblocks, 0); });
    return count;
}

template <class T>
double Graph<T>::density(bool lazy) {
    const auto m = static_cast<std::int64_t>(number_of_edges(lazy));
    // There are n(n-1) ordered pairs, formed in 64 bits so that large n does not overflow int. For
    // example, n = 4 gives 12 pairs, and 6 arcs give a density of 0.5.
    const std::int64_t pairs = static_cast<std::int64_t>(n_vertices - 1) * n_vertices;
    // With n = 0 or 1 there are no pairs, and NaN is returned instead of dividing by zero.
    if (pairs == 0) return std::numeric_limits<double>::quiet_NaN();
    return static_cast<double>(m) / static_cast<double>(pairs);
}

template <class T>
int Graph<T>::count_in_graph(const T& set) const {
    int k = 0;
    // Set bits at or past n_vertices are not vertices of the graph and are not counted.
    graph_impl::for_each_bit(set.blocks, set.nBB, 0, n_vertices, [&](int) { ++k; });
    return k;
}

template <class T>
void Graph<T>::remove_vertices(const T& set) {
    const int k = count_in_graph(set);
    // If none of the set lies in the graph, the graph is left exactly as it was, cached count
    // included.
    if (k == 0) return;

    Graph local;
    // If the smaller graph cannot be allocated, the original graph is kept unchanged.
    if (local.init(n_vertices - k) != 0) return;
    local.set_name(name_);

    std::vector<int> new_index(static_cast<std::size_t>(n_vertices), -1);
    for (int v = 0, next = 0; v < n_vertices; ++v) {
        // Kept vertices are renumbered by rank and removed ones get -1. For n = 5, removing {1,3}
        // gives 0,-1,1,-1,2.
        if (!in_set(set, v)) new_index[v] = next++;
    }
    for (int i = 0; i < n_vertices; ++i) {
        if (new_index[i] < 0) continue;
        graph_impl::for_each_bit(rows[i].blocks, n_blocks, 0, n_vertices, [&](int j) {
            if (new_index[j] < 0) return;
            local.rows[new_index[i]].set_bit(new_index[j]);
            // Each surviving arc is counted as it is copied, so the copy's cache holds the exact
            // arc count.
            ++local.n_edges;
        });
    }
    *this = std::move(local);
}

template <class T>
void Ugraph<T>::remove_edge(int i, int j) {
    if (i == j) return;
    // Both bits of the symmetric pair are cleared, but the edge is counted once.
    if (this->rows[i].is_bit_set(j)) {
        this->rows[i].erase_bit(j);
        this->rows[j].erase_bit(i);
        if (this->n_edges > 0) --this->n_edges;
    }
}

template <class T>
std::uint64_t Ugraph<T>::number_of_edges(bool lazy) {
    if (lazy && this->n_edges != 0) return this->n_edges;
    std::uint64_t count = 0;
    for (int i = 0; i + 1 < this->n_vertices; ++i) {
        // popcn64(i + 1) counts the bits from i + 1 upward, so each edge {i, j} is counted once,
        // in the row of its lower end. The last row has no higher vertex and is skipped.
        count += static_cast<std::uint64_t>(this->rows[i].popcn64(i + 1));
    }
    this->n_edges = count;
    return count;
}

template <class T>
double Ugraph<T>::density(bool lazy) {
    const auto m = static_cast<std::int64_t>(number_of_edges(lazy));
    const std::int64_t pairs = static_cast<std::int64_t>(this->n_vertices - 1) * this->n_vertices;
    if (pairs == 0) return std::numeric_limits<double>::quiet_NaN();
    // Each edge fills two ordered pairs, so 2m over n(n-1) equals m over n(n-1)/2. For example, n
    // = 4 with 3 edges gives 6 / 12 = 0.5.
    return static_cast<double>(2 * m) / static_cast<double>(pairs);
}

template <class T>
std::uint64_t Ugraph<T>::number_of_edges_in(const T& set) const {
    const int nblocks = std::min(set.nBB, this->n_blocks);
    std::uint64_t count = 0;
    graph_impl::for_each_bit(set.blocks, nblocks, 0, this->n_vertices, [&](int i) {
        // Counting from i + 1 takes only the neighbours above i, so a triangle on {0,1,2} gives 2
        // + 1 + 0 = 3.
        count += graph_impl::popcount_and(this->rows[i].blocks, set.blocks, nblocks, i + 1);
    });
    return count;
}

template <class T>
void Ugraph<T>::remove_vertices(const T& set) {
    const int n = this->n_vertices;
    const int k = this->count_in_graph(set);
    if (k == 0) return;

    Ugraph local;
    if (local.init(n - k) != 0) return;
    local.set_name(this->name_);

    std::vector<int> new_index(static_cast<std::size_t>(n), -1);
    for (int v = 0, next = 0; v < n; ++v) {
        if (!this->in_set(set, v)) new_index[v] = next++;
    }
    for (int i = 0; i < n; ++i) {
        if (new_index[i] < 0) continue;
        // Scanning from i + 1 visits each edge once, and both bits are set in the copy so that it
        // stays symmetric.
        graph_impl::for_each_bit(this->rows[i].blocks, this->n_blocks, i + 1, n, [&](int j) {
            if (new_index[j] < 0) return;
            local.rows[new_index[i]].set_bit(new_index[j]);
            local.rows[new_index[j]].set_bit(new_index[i]);
            ++local.n_edges;
        });
    }
    *this = std::move(local);
}

template <class T>
int Ugraph<T>::create_complement(Ugraph& out) const {
    if (&out == this) {
        // init would wipe the rows being read.
        const Ugraph source(*this);
        // The const copy is a different object from out, so this call takes the normal path below.
        return source.create_complement(out);
    }
    const int n = this->n_vertices;
    // out is rebuilt from empty, so it ends up holding only the complement's edges.
    if (out.init(n) == -1) return -1;
    for (int i = 0; i + 1 < n; ++i) {
        const T& r = this->rows[i];
        for (int b = (i + 1) / 64; b < this->n_blocks; ++b) {
            // Inverting the row gives the non-neighbours. Starting the scan above i already leaves
            // out the diagonal and every pair i > j.
            BITBOARD w = ~r.blocks[b];
            if (b == (i + 1) / 64) w &= ~Tables::mask_right[(i + 1) % 64];
            // Bits at n and above would invert to ones, so they are masked off in the last block;
            // n = 70 keeps bits 0..5 of block 1. When n is a multiple of 64 the last block is full
            // and is left whole.
            if (b == this->n_blocks - 1 && n % 64 != 0) w &= Tables::mask_right[n % 64];
            while (w != 0) {
                out.add_edge(i, 64 * b + bitword::lowest(w));
                w &= w - 1;
            }
        }
    }
    return 0;
}

#endif
