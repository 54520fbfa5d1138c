/*
 * Defines the shared lookup tables, fills them once, and answers word questions from them: lowest
 * bit, highest bit and bit count of a 64-bit word, found by splitting it into four 16-bit words
 * and looking each one up. The static initialiser runs InitAllTables at load time. The BitBoard
 * functions read the tables, so they are correct only after that call. The De Bruijn and modulo
 * tables are constant data; every other table starts at zero and is written only by the init_
 * functions.
 */
#include "bitsets/tables.h"

// Storage of the static members. These tables are zero until InitAllTables fills them.
BITBOARD Tables::mask[64];
BITBOARD Tables::mask_right[65];
BITBOARD Tables::mask_left[66];
BITBOARD Tables::mask_entre[64][64];
BITBOARD Tables::mask8;
BITBOARD Tables::mask0_1W;
BITBOARD Tables::mask0_2W;
BITBOARD Tables::mask0_3W;
BITBOARD Tables::mask0_4W;

int Tables::pc[65536];
int Tables::pc8[256];
int Tables::pc_sa[65536];
int Tables::lsb[65536];
int Tables::msb[65536];
int Tables::lsba[4][65536];
int Tables::msba[4][65536];

// clang-format off: the tables keep their rows
const int Tables::indexDeBruijn64_SEP[64] = {0,  47, 1,  56, 48, 27, 2,  60, 57, 49, 41, 37, 28, 16, 3,  61,
                                             54, 58, 35, 52, 50, 42, 21, 44, 38, 32, 29, 23, 17, 11, 4,  62,
                                             46, 55, 26, 59, 40, 36, 15, 53, 34, 51, 20, 43, 31, 22, 10, 45,
                                             25, 39, 14, 33, 19, 30, 9,  24, 13, 18, 8,  12, 7,  6,  5,  63};

const int Tables::indexDeBruijn64_ISOL[64] = {63, 0,  58, 1,  59, 47, 53, 2,  60, 39, 48, 27, 54, 33, 42, 3,
                                              61, 51, 37, 40, 49, 18, 28, 20, 55, 30, 34, 11, 43, 14, 22, 4,
                                              62, 57, 46, 52, 38, 26, 32, 41, 50, 36, 17, 19, 29, 10, 13, 21,
                                              56, 45, 25, 31, 35, 16, 9,  12, 44, 24, 15, 8,  23, 7,  6,  5};

const int Tables::T_32[37] = {-1, 0,  1,  26, 2,  23, 27, -1, 3, 16, 24, 30, 28, 11, -1, 13, 4,  7, 17,
                              -1, 25, 22, 31, 15, 29, 10, 12, 6, -1, 21, 14, 9,  5,  20, 8,  19, 18};

const int Tables::T_64[67] = {-1, 0,  1,  39, 2,  15, 40, 23, 3,  12, 16, 59, 41, 19, 24, 54, 4,
                              -1, 13, 10, 17, 62, 60, 28, 42, 30, 20, 51, 25, 44, 55, 47, 5,  32,
                              -1, 38, 14, 22, 11, 58, 18, 53, 63, 9,  61, 27, 29, 50, 43, 46, 31,
                              37, 21, 57, 52, 8,  26, 49, 45, 36, 56, 7,  48, 35, 6,  34, 33};
// clang-format on

namespace {
// Fills the tables before main and before any bit set of this library exists.
[[maybe_unused]] const int tables_ready = Tables::InitAllTables();
}  // namespace

// init_popc must run before init_popc8, because pc8 copies its entries from pc. The return value
// exists only so the call can initialise tables_ready.
int Tables::InitAllTables() {
    init_mlsb();
    init_popc();
    init_popc8();
    init_masks();
    init_lsb_l();
    init_cached_index();
    return 1;
}

// Each nonzero 16-bit value is scanned upward for its lowest bit and downward for its highest bit.
// Neither loop can run past the value, because v is never 0 here.
void Tables::init_mlsb() {
    msb[0] = lsb[0] = -1;
    for (int v = 1; v < 65536; ++v) {
        int low = 0;
        while (!(v & (1 << low))) ++low;
        int high = 15;
        while (!(v & (1 << high))) --high;
        lsb[v] = low;
        msb[v] = high;
    }
    // lsba and msba add 16k for word k, so a single lookup gives the 64-bit position. For example,
    // lsba[2][1] = 32.
    for (int k = 0; k < 4; ++k) {
        for (int v = 1; v < 65536; ++v) {
            lsba[k][v] = lsb[v] + 16 * k;
            msba[k][v] = msb[v] + 16 * k;
        }
        lsba[k][0] = msba[k][0] = -1;
    }
}

void Tables::init_popc() {
    for (int v = 0; v < 65536; ++v) {
        int bits = 0, digits = 0;
        for (int i = 0; i < 16; ++i) bits += (v >> i) & 1;
        // pc_sa adds the four hexadecimal digits. For example, 0x1234 gives 1+2+3+4 = 10.
        for (int i = 0; i < 16; i += 4) digits += (v >> i) & 0xF;
        pc[v] = bits;
        pc_sa[v] = digits;
    }
}

void Tables::init_popc8() {
    for (int v = 0; v < 256; ++v) pc8[v] = pc[v];
}

void Tables::init_masks() {
    for (int i = 0; i < 64; ++i) mask[i] = BITBOARD{1} << i;
    mask8 = 0x8040201008040201ULL;

    mask_right[0] = 0;
    // Each entry adds the bit below i to the previous one. For example, mask_right[3] = 0b111.
    for (int i = 1; i < 64; ++i) mask_right[i] = mask_right[i - 1] | mask[i - 1];
    mask_right[64] = ~BITBOARD{0};

    // Removing bit i and the bits below it, then complementing, leaves the bits above i. For
    // example, i = 3 gives ~0b1111, which is bits 4..63.
    for (int i = 0; i < 64; ++i) mask_left[i] = ~(mask_right[i] ^ mask[i]);
    mask_left[64] = 0;
    mask_left[65] = ~BITBOARD{0};

    for (int i = 0; i < 64; ++i) {
        for (int j = 0; j < 64; ++j) {
            if (j < i)
                mask_entre[i][j] = 0;
            else if (j == i)
                mask_entre[i][j] = mask[i];
            else
                mask_entre[i][j] = mask[j] | mask[i] | (mask_right[j] & mask_left[i]);
        }
    }

    mask0_1W = 0xFFFFFFFFFFFF0000ULL;
    mask0_2W = 0xFFFFFFFF0000FFFFULL;
    mask0_3W = 0xFFFF0000FFFFFFFFULL;
    mask0_4W = 0x0000FFFFFFFFFFFFULL;
}

int BitBoard::lsb64_lup(BITBOARD x) {
    // The lowest nonzero 16-bit word holds the lowest bit. For example, x = 1 << 40 first finds a
    // nonzero word at k = 2, which is 256; its lsb is 8, giving 8 + 32 = 40.
    for (int k = 0; k < 4; ++k) {
        const unsigned word = static_cast<unsigned>((x >> (16 * k)) & 0xFFFF);
        if (word) return Tables::lsba[k][word];
    }
    return -1;
}

int BitBoard::lsb64_lup_1(BITBOARD x) {
    for (int k = 0; k < 4; ++k) {
        const unsigned word = static_cast<unsigned>((x >> (16 * k)) & 0xFFFF);
        // Gives the same result as lsb64_lup, but adds the word offset itself instead of reading
        // lsba.
        if (word) return Tables::lsb[word] + 16 * k;
    }
    return -1;
}

int BitBoard::lsb64_pc(BITBOARD x) {
    if (x == 0) return -1;
    // x & (~x + 1) keeps only the lowest set bit, and subtracting 1 leaves the bits below it;
    // their count is its position. For example, x = 12 gives 4, then 3, then count 2.
    return popc64_lup_1((x & (~x + 1)) - 1);
}

int BitBoard::lsb64_mod(BITBOARD x) {
    if (x == 0) return -1;
    // The isolated lowest bit is a power of two, and its residue mod 67 indexes T_64.
    return Tables::T_64[(x & (~x + 1)) % 67];
}

int BitBoard::msb64_lup(BITBOARD x) {
    // Any value above 48 bits has a nonzero top word, which is answered by one lookup on x >> 48.
    // Lower words are then tried from high to low.
    if (x > 0x0000FFFFFFFFFFFFULL) return Tables::msba[3][x >> 48];
    for (int k = 2; k >= 0; --k) {
        const unsigned word = static_cast<unsigned>((x >> (16 * k)) & 0xFFFF);
        if (word) return Tables::msba[k][word];
    }
    return -1;
}

int BitBoard::popc64_lup_1(BITBOARD x) {
    return Tables::pc[x & 0xFFFF] + Tables::pc[(x >> 16) & 0xFFFF] + Tables::pc[(x >> 32) & 0xFFFF] +
           Tables::pc[x >> 48];
}

std::ostream& BitBoard::print(BITBOARD x, std::ostream& o) {
    int count = 0;
    while (x) {
        // x ^ (x - 1) keeps the lowest set bit and the bits below it; the De Bruijn product's top
        // six bits index the table. Since each step clears the lowest bit, bits are written in
        // increasing order.
        const int bit = Tables::indexDeBruijn64_SEP[((x ^ (x - 1)) * DEBRUIJN_MN_64_SEP) >> 58];
        o << bit << " ";
        x &= ~Tables::mask[bit];
        ++count;
    }
    o << "[" << count << "]" << std::endl;
    return o;
}
