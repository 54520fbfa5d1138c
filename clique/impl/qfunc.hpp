#ifndef VARDOK_CLIQUE_IMPL_QFUNC_HPP
#define VARDOK_CLIQUE_IMPL_QFUNC_HPP

#include "clique/qfunc.h"

#include "bitsets/bitword.h"
#include "graph/logger.h"

namespace qfunc {
// The scan runs on the copy while it shrinks: after v is taken, the rest of the scan meets only
// vertices adjacent to every vertex taken so far.
template <class Graph_t>
int greedy_clique_LB(const Graph_t& g, const typename Graph_t::_bbt& bb, std::vector<int>& clq, bool reverse) {
    const auto& ug = adjacency(g);
    typename Graph_t::_bbt s(bb);
    clq.clear();
    BITBOARD* p = s.blocks;
    const int nbb = s.nBB;
    int count = 0;
    if (!reverse) {
        for (int i = 0; i < nbb; ++i) {
            for (BITBOARD w = p[i]; w;) {
                const int bit = bitword::lowest(w);
                const int v = (i << 6) + bit;
                clq.push_back(v);
                ++count;
                s &= ug.row(v);
                w = p[i] & Tables::mask_left[bit];
            }
        }
    } else {
        for (int i = nbb - 1; i >= 0; --i) {
            for (BITBOARD w = p[i]; w;) {
                const int bit = bitword::highest(w);
                const int v = (i << 6) + bit;
                clq.push_back(v);
                ++count;
                s &= ug.row(v);
                w = p[i] & Tables::mask_right[bit];
            }
        }
    }
    return count;
}

// Each pass scores every vertex left by its neighbours inside the set, one AND and one
// popcount per block. The running best starts at 0 and only a strictly larger count replaces
// it, so a vertex without neighbours in the set is never picked this way.
template <class Graph_t>
int greedy_clique_LB_max_deg(const Graph_t& g, const typename Graph_t::_bbt& bb, std::vector<int>& clq, bool reverse) {
    const auto& ug = adjacency(g);
    typename Graph_t::_bbt s(bb);
    clq.clear();
    const BITBOARD* p = s.blocks;
    const int nbb = s.nBB;
    int count = 0;

    auto degree_in_set = [&](int v) {
        const BITBOARD* r = ug.row(v).blocks;
        int d = 0;
        for (int i = 0; i < nbb; ++i) d += bitword::count(p[i] & r[i]);
        return d;
    };

    for (;;) {
        int best = 0;
        int chosen = -1;
        auto consider = [&](int v) {
            const int d = degree_in_set(v);
            if (d > best) {
                best = d;
                chosen = v;
            }
        };
        if (!reverse) {
            for (int i = 0; i < nbb; ++i)
                for (BITBOARD w = p[i]; w; w &= w - 1) consider((i << 6) + bitword::lowest(w));
        } else {
            for (int i = nbb - 1; i >= 0; --i) {
                for (BITBOARD w = p[i]; w;) {
                    const int bit = bitword::highest(w);
                    consider((i << 6) + bit);
                    w &= ~Tables::mask[bit];
                }
            }
        }
        if (chosen == -1) break;
        clq.push_back(chosen);
        ++count;
        s &= ug.row(chosen);
    }

    // No vertex left has a neighbour left: any one of them closes the clique, the lowest in
    // both scan directions.
    const int last = s.lsbn64();
    if (last != -1) {
        clq.push_back(last);
        ++count;
    }
    return count;
}

template <class Graph_t>
bool is_clique(const Graph_t& g, const std::vector<int>& clq) {
    if (clq.empty()) return false;
    if (clq.size() == 1) return true;
    const auto& ug = adjacency(g);
    typename Graph_t::_bbt members(ug.number_of_vertices());
    for (int v : clq) members.set_bit(v);
    const BITBOARD* m = members.blocks;
    for (int v : clq) {
        // v leaves the set for its own test, so a repeated vertex is not its own non-neighbour.
        members.erase_bit(v);
        const auto& row = ug.row(v);
        const BITBOARD* r = row.blocks;
        bool ok = true;
        for (int i = 0, n = row.nBB; i < n; ++i) {
            if (m[i] & ~r[i]) {
                ok = false;
                break;
            }
        }
        members.set_bit(v);
        if (!ok) {
            Logger(2).line << "v:" << v << "not in clique"
                           << "-qfunc::is_clique()";
            return false;
        }
    }
    return true;
}

}  // namespace qfunc

#endif
