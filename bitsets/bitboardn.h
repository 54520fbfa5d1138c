// Dense bit sets: bit i of a set is bit i mod 64 of block i / 64.
#ifndef VARDOK_BITSETS_BITBOARDN_H
#define VARDOK_BITSETS_BITBOARDN_H

#include <iostream>
#include <string>
#include <vector>

#include "bitsets/bitword.h"
#include "bitsets/tables.h"

/// Abstract base of the dense and sparse bit sets.
class BBObject {
public:
    // Fixed underlying type: an unknown type number is a value to reject, not undefined behaviour.
    enum scan_types : int { SCAN_FORWARD = 0, SCAN_REVERSE, SCAN_FORWARD_DEL, SCAN_REVERSE_DEL };

    /// "[", the bits each followed by " ", "(count)" when show_count and not empty, "]".
    virtual std::ostream& print(std::ostream& o = std::cout, bool show_count = true) const = 0;
    virtual int init_scan(scan_types) { return 0; }
    virtual ~BBObject() = default;
};

/// Dense set of nBB 64-bit blocks whose word answers come from the lookup tables.
/// Positions, block indices and operand sizes are the caller's to keep in range; only the
/// operations with a bit or block limit clamp that limit to the set's capacity.
class BitBoardN : public BBObject {
public:
    /// A set without blocks (nBB = -1), as the search classes hold before set-up.
    BitBoardN() noexcept {}
    /// (n - 1) / 64 + 1 blocks, zeroed when reset; a negative block count throws
    /// std::bad_array_new_length.
    explicit BitBoardN(int n, bool reset = true);
    BitBoardN(const BitBoardN& src);
    /// Sized by the largest element (one block when there is no non-negative element);
    /// negative elements are skipped.
    explicit BitBoardN(const std::vector<int>& v);
    /// Sized for n bits; elements outside 0..n-1 are reported on standard output and skipped.
    BitBoardN(const std::vector<int>& v, int n);
    ~BitBoardN() override { delete[] blocks; }

    /// Strong guarantee: on a failed allocation the set keeps its blocks.
    BitBoardN& operator=(const BitBoardN& src);

    void init(int n, bool reset = true);
    /// At the first element outside 0..n-1 the set is cleared and the rest of v ignored.
    void init(int n, const std::vector<int>& v);

    BITBOARD* get_bitstring() { return blocks; }
    const BITBOARD* get_bitstring() const { return blocks; }
    int number_of_bitblocks() const { return nBB; }

    // Lookup-table forms; BBIntrin answers the same with the processor's instructions.
    virtual int msbn64() const;
    virtual int lsbn64() const;
    virtual int popcn64() const;
    /// Bits at positions >= from; 0 when from is at or past the capacity.
    virtual int popcn64(int from) const;
    virtual bool is_empty() const;
    /// Blocks first_block..last_block, both included, clamped to the array.
    virtual bool is_empty(int first_block, int last_block) const;
    virtual void to_old_vector(int* out, int& n);
    virtual void to_old_vector_reverse(int* out, int& n);

    std::ostream& print(std::ostream& o = std::cout, bool show_count = true) const override;
    /// Also writes the set to standard output, as print(std::cout, true) does.
    std::string to_string();

    void to_vector(std::vector<int>& v) const;
    /// Works with any stack offering `top` and `items` (com::stack_t<int>); items must have
    /// room for popcn64() entries.
    template <class Stack>
    void to_stack(Stack& s) const {
        s.top = 0;
        for (int b = lsbn64(); b != -1; b = next_lookup(b)) s.items[s.top++] = b;
    }

    void set_bit(int v) { blocks[v >> 6] |= Tables::mask[v & 63]; }
    void erase_bit(int v) { blocks[v >> 6] &= ~Tables::mask[v & 63]; }
    bool is_bit_set(int v) const { return (blocks[v >> 6] & Tables::mask[v & 63]) != 0; }
    void erase_all() {
        BITBOARD* p = blocks;
        for (int i = 0, n = nBB; i < n; ++i) p[i] = 0;
    }
    /// Sets low..high, both included; the part of the range past the capacity is dropped.
    void set_bit(int low, int high);

    // Whole-set operations run over this set's blocks; o has at least as many.
    BitBoardN& operator&=(const BitBoardN& o) {
        BITBOARD* p = blocks;
        const BITBOARD* q = o.blocks;
        for (int i = 0, n = nBB; i < n; ++i) p[i] &= q[i];
        return *this;
    }
    BitBoardN& operator|=(const BitBoardN& o) {
        BITBOARD* p = blocks;
        const BITBOARD* q = o.blocks;
        for (int i = 0, n = nBB; i < n; ++i) p[i] |= q[i];
        return *this;
    }
    BitBoardN& operator^=(const BitBoardN& o) {
        BITBOARD* p = blocks;
        const BITBOARD* q = o.blocks;
        for (int i = 0, n = nBB; i < n; ++i) p[i] ^= q[i];
        return *this;
    }
    /// AND on blocks first_block..nBB-1; earlier blocks keep their bits.
    BitBoardN& AND_EQ(int first_block, const BitBoardN& o) {
        BITBOARD* p = blocks;
        const BITBOARD* q = o.blocks;
        for (int i = first_block < 0 ? 0 : first_block, n = nBB; i < n; ++i) p[i] &= q[i];
        return *this;
    }
    BitBoardN& OR_EQ(int first_block, const BitBoardN& o) {
        BITBOARD* p = blocks;
        const BITBOARD* q = o.blocks;
        for (int i = first_block < 0 ? 0 : first_block, n = nBB; i < n; ++i) p[i] |= q[i];
        return *this;
    }
    /// Complements whole blocks: the bits above the size in the last block become set too.
    BitBoardN& flip() {
        BITBOARD* p = blocks;
        for (int i = 0, n = nBB; i < n; ++i) p[i] = ~p[i];
        return *this;
    }

    BITBOARD* blocks = nullptr;  ///< nBB owned blocks, never shared
    int nBB = -1;                ///< number of blocks; -1 when there is no array

protected:
    static int lsb_lookup(BITBOARD w) {
        return Tables::indexDeBruijn64_SEP[((w ^ (w - 1)) * DEBRUIJN_MN_64_SEP) >> 58];
    }
    /// The set bit after b (a set bit), found with the tables; -1 past the last one.
    int next_lookup(int b) const {
        int i = b >> 6;
        BITBOARD w = blocks[i] & Tables::mask_left[b & 63];
        if (w) return (i << 6) + lsb_lookup(w);
        for (++i; i < nBB; ++i)
            if (blocks[i]) return (i << 6) + lsb_lookup(blocks[i]);
        return -1;
    }
    int previous_lookup(int b) const;
};

// Free set operations: loops run over a's blocks; b and res have at least as many.
// res may be a or b.

inline BitBoardN& AND(const BitBoardN& a, const BitBoardN& b, BitBoardN& res) {
    const BITBOARD* p = a.blocks;
    const BITBOARD* q = b.blocks;
    BITBOARD* r = res.blocks;
    for (int i = 0, n = a.nBB; i < n; ++i) r[i] = p[i] & q[i];
    return res;
}

inline BitBoardN& OR(const BitBoardN& a, const BitBoardN& b, BitBoardN& res) {
    const BITBOARD* p = a.blocks;
    const BITBOARD* q = b.blocks;
    BITBOARD* r = res.blocks;
    for (int i = 0, n = a.nBB; i < n; ++i) r[i] = p[i] | q[i];
    return res;
}

/// res = a AND NOT b.
inline BitBoardN& ERASE(const BitBoardN& a, const BitBoardN& b, BitBoardN& res) {
    const BITBOARD* p = a.blocks;
    const BITBOARD* q = b.blocks;
    BITBOARD* r = res.blocks;
    for (int i = 0, n = a.nBB; i < n; ++i) r[i] = p[i] & ~q[i];
    return res;
}

/// AND on blocks first_block..a.nBB-1; res's earlier blocks keep their bits.
inline BitBoardN& AND(int first_block, const BitBoardN& a, const BitBoardN& b, BitBoardN& res) {
    const BITBOARD* p = a.blocks;
    const BITBOARD* q = b.blocks;
    BITBOARD* r = res.blocks;
    for (int i = first_block < 0 ? 0 : first_block, n = a.nBB; i < n; ++i) r[i] = p[i] & q[i];
    return res;
}

/// AND on blocks first_block..last_block, both included and clamped to a's blocks.
inline BitBoardN& AND(int first_block, int last_block, const BitBoardN& a, const BitBoardN& b, BitBoardN& res) {
    const BITBOARD* p = a.blocks;
    const BITBOARD* q = b.blocks;
    BITBOARD* r = res.blocks;
    const int end = last_block < a.nBB ? last_block + 1 : a.nBB;
    for (int i = first_block < 0 ? 0 : first_block; i < end; ++i) r[i] = p[i] & q[i];
    return res;
}

/// res = a AND b restricted to bits below last_bit (last_bit >= 0). res's blocks after the
/// one of last_bit are cleared unless lazy. A last_bit at or past the capacity keeps every bit.
inline BitBoardN& AND(const BitBoardN& a, const BitBoardN& b, BitBoardN& res, int last_bit, bool lazy) {
    const BITBOARD* p = a.blocks;
    const BITBOARD* q = b.blocks;
    BITBOARD* r = res.blocks;
    const int n = a.nBB;
    const int last_block = last_bit >> 6;
    if (last_block >= n) {
        for (int i = 0; i < n; ++i) r[i] = p[i] & q[i];
        return res;
    }
    for (int i = 0; i < last_block; ++i) r[i] = p[i] & q[i];
    r[last_block] = p[last_block] & q[last_block] & Tables::mask_right[last_bit & 63];
    if (!lazy)
        for (int i = last_block + 1; i < n; ++i) r[i] = 0;
    return res;
}

/// Writes the bits of a AND b below last_bit into out in increasing order; n = their number.
inline int* AND(const BitBoardN& a, const BitBoardN& b, int last_bit, int* out, int& n) {
    n = 0;
    if (last_bit <= 0) return out;
    const BITBOARD* p = a.blocks;
    const BITBOARD* q = b.blocks;
    const int nbb = a.nBB;
    int last_block = last_bit >> 6;
    BITBOARD last_mask = Tables::mask_right[last_bit & 63];
    if (last_block >= nbb) {
        last_block = nbb - 1;
        last_mask = ~BITBOARD(0);
    }
    for (int i = 0; i <= last_block; ++i) {
        BITBOARD w = p[i] & q[i];
        if (i == last_block) w &= last_mask;
        for (; w; w &= w - 1) out[n++] = (i << 6) + bitword::lowest(w);
    }
    return out;
}

/// res = a OR (b AND bits >= from_bit). A from_bit past the capacity copies a.
inline BitBoardN& OR(int from_bit, const BitBoardN& a, const BitBoardN& b, BitBoardN& res) {
    const BITBOARD* p = a.blocks;
    const BITBOARD* q = b.blocks;
    BITBOARD* r = res.blocks;
    const int n = a.nBB;
    if (from_bit < 0) from_bit = 0;
    const int first_block = from_bit >> 6;
    if (first_block >= n) {
        for (int i = 0; i < n; ++i) r[i] = p[i];
        return res;
    }
    for (int i = 0; i < first_block; ++i) r[i] = p[i];
    r[first_block] = p[first_block] | (q[first_block] & ~Tables::mask_right[from_bit & 63]);
    for (int i = first_block + 1; i < n; ++i) r[i] = p[i] | q[i];
    return res;
}

/// from: as OR(bit, a, b, res); else res = a OR (b AND bits <= bit).
inline BitBoardN& OR(int bit, bool from, const BitBoardN& a, const BitBoardN& b, BitBoardN& res) {
    if (from) return OR(bit, a, b, res);
    const BITBOARD* p = a.blocks;
    const BITBOARD* q = b.blocks;
    BITBOARD* r = res.blocks;
    const int n = a.nBB;
    if (bit < 0) {
        for (int i = 0; i < n; ++i) r[i] = p[i];
        return res;
    }
    const int last_block = bit >> 6;
    if (last_block >= n) {
        for (int i = 0; i < n; ++i) r[i] = p[i] | q[i];
        return res;
    }
    for (int i = 0; i < last_block; ++i) r[i] = p[i] | q[i];
    r[last_block] = p[last_block] | (q[last_block] & ~Tables::mask_left[bit & 63]);
    for (int i = last_block + 1; i < n; ++i) r[i] = p[i];
    return res;
}

#endif
