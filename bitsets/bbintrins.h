// Sparse bit set answered with the processor's bit instructions, with a scan cursor over its
// records.
#ifndef VARDOK_BITSETS_BBINTRINS_H
#define VARDOK_BITSETS_BBINTRINS_H

#include "bitsets/bitboards.h"
#include "bitsets/bitword.h"

class BBIntrinS : public BitBoardS {
public:
    explicit BBIntrinS(int n, bool is_popsize = true) : BitBoardS(n, is_popsize) {}
    /// The cursor is not copied: a copy has to be positioned by init_scan.
    BBIntrinS(const BBIntrinS& src) : BitBoardS(src) {}
    /// Unlike the copy constructor, assignment carries the cursor over.
    BBIntrinS& operator=(const BBIntrinS& src) {
        BitBoardS::operator=(src);
        scan_pos = src.scan_pos;
        scan_bit = src.scan_bit;
        return *this;
    }

    int msbn64(int& pos) const override {
        for (int p = static_cast<int>(elements.size()) - 1; p >= 0; --p) {
            if (elements[p].bits) {
                pos = p;
                return (elements[p].index << 6) + bitword::highest(elements[p].bits);
            }
        }
        return -1;
    }
    int lsbn64(int& pos) const override {
        for (int p = 0, n = static_cast<int>(elements.size()); p < n; ++p) {
            if (elements[p].bits) {
                pos = p;
                return (elements[p].index << 6) + bitword::lowest(elements[p].bits);
            }
        }
        return -1;
    }
    int msbn64() const override {
        int pos;
        return BBIntrinS::msbn64(pos);
    }
    int lsbn64() const override {
        int pos;
        return BBIntrinS::lsbn64(pos);
    }
    int popcn64() const override {
        int count = 0;
        for (const elem& e : elements) count += bitword::count(e.bits);
        return count;
    }
    int popcn64(int from) const override;

    /// An empty list returns -1 at once (nothing to stand on); else 0, or "bad scan type" on
    /// standard error and -1 for an unknown type.
    int init_scan(scan_types t) override;

    using BitBoardS::next_bit;
    using BitBoardS::previous_bit;

    // Scan steps return the bit found, or -1 with the cursor left where it was. A cursor that
    // stands on no record (no scan started, or records removed since) ends the scan.
    virtual int next_bit() {
        const int n = static_cast<int>(elements.size());
        int p = scan_pos;
        if (p < 0 || p >= n) return -1;
        const elem* e = elements.data();
        const BITBOARD w = e[p].bits & Tables::mask_left[scan_bit];
        if (w) {
            scan_bit = bitword::lowest(w);
            return (e[p].index << 6) + scan_bit;
        }
        for (++p; p < n; ++p) {
            if (e[p].bits) {
                scan_pos = p;
                scan_bit = bitword::lowest(e[p].bits);
                return (e[p].index << 6) + scan_bit;
            }
        }
        return -1;
    }
    virtual int previous_bit() {
        const int n = static_cast<int>(elements.size());
        int p = scan_pos;
        if (p < 0 || p >= n) return -1;
        const elem* e = elements.data();
        // 65 is the forward start; mask_right stops at 64
        const BITBOARD w = e[p].bits & (scan_bit >= 64 ? ~BITBOARD(0) : Tables::mask_right[scan_bit]);
        if (w) {
            scan_bit = bitword::highest(w);
            return (e[p].index << 6) + scan_bit;
        }
        for (--p; p >= 0; --p) {
            if (e[p].bits) {
                scan_pos = p;
                scan_bit = bitword::highest(e[p].bits);
                return (e[p].index << 6) + scan_bit;
            }
        }
        return -1;
    }

    int scan_pos = -1;  ///< position in elements (not the block index) where the next scan starts
    int scan_bit = 65;  ///< bit of that record returned last; 65 / 64 take the whole record
};

#endif
