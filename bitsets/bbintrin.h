// Dense bit set answered with the processor's bit instructions, with a scan cursor.
#ifndef VARDOK_BITSETS_BBINTRIN_H
#define VARDOK_BITSETS_BBINTRIN_H

#include <vector>

#include "bitsets/bitboardn.h"
#include "bitsets/bitword.h"

/// Every vertex set and adjacency row of the graph and clique code. The overrides are final
/// so that calls through a BBIntrin are direct and inline.
class BBIntrin : public BitBoardN {
public:
    BBIntrin() noexcept {}
    explicit BBIntrin(int n, bool reset = true) : BitBoardN(n, reset) {}
    explicit BBIntrin(const std::vector<int>& v) : BitBoardN(v) {}
    BBIntrin(const std::vector<int>& v, int n) : BitBoardN(v, n) {}
    /// The cursor is not copied: a copy has to be positioned by init_scan.
    BBIntrin(const BBIntrin& src) : BitBoardN(src) {}
    /// Unlike the copy constructor, assignment carries the cursor over.
    BBIntrin& operator=(const BBIntrin& src) {
        BitBoardN::operator=(src);
        scan_block = src.scan_block;
        scan_bit = src.scan_bit;
        return *this;
    }

    int msbn64() const final {
        for (int i = nBB - 1; i >= 0; --i)
            if (blocks[i]) return (i << 6) + bitword::highest(blocks[i]);
        return -1;
    }
    int lsbn64() const final {
        for (int i = 0; i < nBB; ++i)
            if (blocks[i]) return (i << 6) + bitword::lowest(blocks[i]);
        return -1;
    }
    int popcn64() const final {
        const BITBOARD* p = blocks;
        int count = 0;
        for (int i = 0, n = nBB; i < n; ++i) count += bitword::count(p[i]);
        return count;
    }
    int popcn64(int from) const final {
        if (from <= 0) return popcn64();
        const int first = from >> 6;
        if (first >= nBB) return 0;
        const BITBOARD* p = blocks;
        int count = bitword::count(p[first] & ~Tables::mask_right[from & 63]);
        for (int i = first + 1, n = nBB; i < n; ++i) count += bitword::count(p[i]);
        return count;
    }
    // A set without blocks has nothing to list, and its cursor could not stand anywhere.
    void to_old_vector(int* out, int& n) final {
        n = 0;
        if (nBB <= 0) return;
        init_scan(SCAN_FORWARD);
        for (int b = next_bit(); b != -1; b = next_bit()) out[n++] = b;
    }
    void to_old_vector_reverse(int* out, int& n) final {
        n = 0;
        if (nBB <= 0) return;
        init_scan(SCAN_REVERSE);
        for (int b = previous_bit(); b != -1; b = previous_bit()) out[n++] = b;
    }

    /// Returns 0; an unknown type writes "bad scan type" and returns -1, cursor unchanged.
    int init_scan(scan_types t) final;
    /// from_bit = -1 starts at the beginning. Non-destructive scans resume strictly after
    /// (forward) or before (reverse) from_bit; destructive ones take its whole block.
    int init_scan(int from_bit, scan_types t);

    // Scan steps return the bit found, or -1 with the cursor left where it was.

    int next_bit() {
        const BITBOARD* p = blocks;
        BITBOARD w = p[scan_block] & Tables::mask_left[scan_bit];
        if (w) {
            scan_bit = bitword::lowest(w);
            return (scan_block << 6) + scan_bit;
        }
        for (int i = scan_block + 1, n = nBB; i < n; ++i) {
            if (p[i]) {
                scan_block = i;
                scan_bit = bitword::lowest(p[i]);
                return (i << 6) + scan_bit;
            }
        }
        return -1;
    }
    int next_bit(int& block) {
        const int b = next_bit();
        if (b != -1) block = scan_block;
        return b;
    }
    /// Also erases the bit found from other.
    int next_bit(int& block, BBIntrin& other) {
        const int b = next_bit();
        if (b != -1) {
            block = scan_block;
            other.blocks[scan_block] &= ~Tables::mask[scan_bit];
        }
        return b;
    }

    int previous_bit() {
        const BITBOARD* p = blocks;
        BITBOARD w = p[scan_block] & Tables::mask_right[scan_bit];
        if (w) {
            scan_bit = bitword::highest(w);
            return (scan_block << 6) + scan_bit;
        }
        for (int i = scan_block - 1; i >= 0; --i) {
            if (p[i]) {
                scan_block = i;
                scan_bit = bitword::highest(p[i]);
                return (i << 6) + scan_bit;
            }
        }
        return -1;
    }
    int previous_bit(int& block) {
        const int b = previous_bit();
        if (b != -1) block = scan_block;
        return b;
    }

    // The destructive steps stay on the block of their last bit and never look back.

    // The cursor's own block is tested apart from the walk over the following blocks: the two
    // branches behave differently (one is taken while a block drains, the other is random on
    // sparse sets), and sharing one branch cost about a fifth of a sparse scan's time.
    int next_bit_del() {
        BITBOARD* p = blocks;
        const int n = nBB;
        int i = scan_block;
        if (i >= n) return -1;
        BITBOARD w = p[i];
        if (!w) {
            do {
                if (++i >= n) return -1;
                w = p[i];
            } while (!w);
            scan_block = i;
        }
        p[i] = w & (w - 1);
        return (i << 6) + bitword::lowest(w);
    }
    int next_bit_del(int& block) {
        const int b = next_bit_del();
        if (b != -1) block = scan_block;
        return b;
    }
    /// Also erases the bit found from other.
    int next_bit_del(int& block, BBIntrin& other) {
        const int b = next_bit_del();
        if (b != -1) {
            block = scan_block;
            other.blocks[scan_block] &= ~Tables::mask[b & 63];
        }
        return b;
    }
    int previous_bit_del() {
        BITBOARD* p = blocks;
        int i = scan_block;
        if (i < 0) return -1;
        BITBOARD w = p[i];
        if (!w) {
            do {
                if (--i < 0) return -1;
                w = p[i];
            } while (!w);
            scan_block = i;
        }
        const int bit = bitword::highest(w);
        p[i] = w & ~Tables::mask[bit];
        return (i << 6) + bit;
    }

    int scan_block = -1;  ///< block where the next scan starts
    int scan_bit = 65;    ///< bit of scan_block returned last; 65 / 64 take the whole block
};

#endif
