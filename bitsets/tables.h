#ifndef VARDOK_BITSETS_TABLES_H
#define VARDOK_BITSETS_TABLES_H

#include <cstdint>
#include <ostream>

typedef std::uint64_t BITBOARD;

/// De Bruijn multiplier of the separated form: index = ((x ^ (x - 1)) * DEBRUIJN_MN_64_SEP) >> 58.
constexpr BITBOARD DEBRUIJN_MN_64_SEP = 0x03F79D71B4CB0A89ULL;
/// De Bruijn multiplier of the isolated form: index = ((x & -x) * DEBRUIJN_MN_64_ISOL) >> 58.
constexpr BITBOARD DEBRUIJN_MN_64_ISOL = 0x07EDD5E59A4E28C2ULL;

/// Process-wide lookup tables of the bit sets, filled once by a static initialiser at load
/// and read-only afterwards. Indices are guaranteed in range by the callers.
class Tables {
public:
    static BITBOARD mask[64];            ///< only bit i set
    static BITBOARD mask_right[65];      ///< bits strictly below i; [0] = 0, [64] = all ones
    static BITBOARD mask_left[66];       ///< bits strictly above i; [63] = [64] = 0, [65] = all ones
    static BITBOARD mask_entre[64][64];  ///< bits i..j inclusive when j >= i, else 0
    static BITBOARD mask8;               ///< bit k of byte k
    static BITBOARD mask0_1W;            ///< all bits but 16-bit word 0
    static BITBOARD mask0_2W;            ///< all bits but word 1
    static BITBOARD mask0_3W;            ///< all bits but word 2
    static BITBOARD mask0_4W;            ///< all bits but word 3

    static int pc[65536];       ///< population count of a 16-bit value
    static int pc8[256];        ///< population count of an 8-bit value
    static int pc_sa[65536];    ///< sum of the four 4-bit digits
    static int lsb[65536];      ///< lowest set bit 0..15, -1 for 0
    static int msb[65536];      ///< highest set bit 0..15, -1 for 0
    static int lsba[4][65536];  ///< lsb + 16k for the k-th 16-bit word, -1 for 0
    static int msba[4][65536];  ///< msb + 16k for the k-th 16-bit word, -1 for 0

    static const int indexDeBruijn64_SEP[64];
    static const int indexDeBruijn64_ISOL[64];
    static const int T_32[37];  ///< T_32[2^i mod 37] = i; unused slots -1
    static const int T_64[67];  ///< T_64[2^i mod 67] = i; unused slots -1

    static int InitAllTables();

private:
    static void init_mlsb();
    static void init_popc();
    static void init_popc8();
    static void init_masks();
    static void init_lsb_l() {}
    static void init_cached_index() {}
};

/// Word-level answers through the lookup tables, without processor bit instructions.
class BitBoard {
public:
    static int lsb64_lup(BITBOARD x);
    static int lsb64_lup_1(BITBOARD x);
    static int lsb64_pc(BITBOARD x);
    static int lsb64_mod(BITBOARD x);
    static int msb64_lup(BITBOARD x);
    static int popc64_lup_1(BITBOARD x);
    /// Writes the set bits in increasing order, each followed by a blank, then "[count]" and a newline.
    static std::ostream& print(BITBOARD x, std::ostream& o);
};

#endif
