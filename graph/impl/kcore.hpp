// Bodies of the k-core decomposition; instantiated for the graph types of the system in kcore.cpp.
#ifndef VARDOK_GRAPH_IMPL_KCORE_HPP
#define VARDOK_GRAPH_IMPL_KCORE_HPP

#include <algorithm>

#include "bitsets/bitword.h"
#include "graph/kcore.h"

template <class Graph_t>
KCore<Graph_t>::KCore(Graph_t& graph, BBIntrin* set)
    : g(graph), subset(set), NV(adjacency(graph).number_of_vertices()), deg(NV, 0), pos(NV, 0) {
    ver.assign(subset ? subset_size() : NV, -1);
}

template <class Graph_t>
int KCore<Graph_t>::subset_size() const {
    if (subset->nBB <= 0) return 0;
    return subset->popcn64() - subset->popcn64(NV);
}

// ver is sized here, from the subset as it is now, so that a subset changed since construction
// (or a second run) can neither leave unfilled entries in ver nor overrun it.
template <class Graph_t>
void KCore<Graph_t>::init_kcore() {
    Ugraph<BBIntrin>& ug = adjacency(g);
    deg.assign(NV, 0);
    members_.clear();
    int max_deg = 0;
    if (subset != nullptr) {
        // A subset with fewer blocks than the rows has nothing beyond its blocks.
        const int nb = std::min(ug.number_of_blocks(), subset->nBB);
        if (nb > 0) {
            const BITBOARD* s = subset->blocks;
            subset->init_scan(BBObject::SCAN_FORWARD);
            for (int v = subset->next_bit(); v != -1 && v < NV; v = subset->next_bit()) {
                const BITBOARD* r = ug.row(v).blocks;
                int d = 0;
                for (int i = 0; i < nb; ++i) d += bitword::count(r[i] & s[i]);
                deg[v] = d;
                max_deg = std::max(max_deg, d);
                members_.push_back(v);
            }
        }
    } else {
        members_.reserve(static_cast<std::size_t>(NV));
        for (int v = 0; v < NV; ++v) {
            deg[v] = ug.row(v).popcn64();
            max_deg = std::max(max_deg, deg[v]);
            members_.push_back(v);
        }
    }
    bin.assign(static_cast<std::size_t>(max_deg) + 1, 0);
    for (int v : members_) ++bin[deg[v]];
    ver.assign(members_.size(), -1);
}

template <class Graph_t>
void KCore<Graph_t>::bin_sort() {
    if (bin.empty()) return;
    int start = 0;
    for (int& b : bin) {
        const int count = b;
        b = start;
        start += count;
    }
    for (int v : members_) {
        pos[v] = bin[deg[v]];
        ver[pos[v]] = v;
        ++bin[deg[v]];
    }
    for (std::size_t d = bin.size() - 1; d >= 1; --d) bin[d] = bin[d - 1];
    bin[0] = 0;
}

// Batagelj and Zaversnik's peeling: ver stays sorted by current degree, so every vertex has its
// final degree, its core number, when it is reached. A neighbour of higher degree swaps places
// with the first vertex of its degree and that degree's bin starts one place later.
template <class Graph_t>
void KCore<Graph_t>::kcore() {
    init_kcore();
    bin_sort();
    Ugraph<BBIntrin>& ug = adjacency(g);
    BBIntrin work;
    int nb = 0;
    if (subset != nullptr) {
        work.init(NV);
        nb = std::min(ug.number_of_blocks(), subset->nBB);
    }
    for (std::size_t j = 0; j < ver.size(); ++j) {
        const int v = ver[j];
        BBIntrin* neighbours = &ug.row(v);
        if (subset != nullptr) {
            work.erase_all();
            if (nb > 0) AND(0, nb - 1, ug.row(v), *subset, work);
            neighbours = &work;
        }
        neighbours->init_scan(BBObject::SCAN_FORWARD);
        for (int u = neighbours->next_bit(); u != -1; u = neighbours->next_bit()) {
            if (deg[u] <= deg[v]) continue;
            const int du = deg[u], pu = pos[u], pw = bin[du], w = ver[pw];
            if (u != w) {
                pos[u] = pw;
                pos[w] = pu;
                ver[pu] = w;
                ver[pw] = u;
            }
            ++bin[du];
            --deg[u];
        }
    }
}

#endif
