/*
 * Checks the precomputed bit tables against one another and at their edge entries, then checks
 * each single-word bit routine against the bitword reference. The routines covered find the lowest
 * bit, find the highest bit and count bits. Every single-bit word and 20,000 seeded random words
 * are tried, along with the -1 answer for an empty word and the printed form of a word.
 */
#include "bitsets/tables.h"

#include <gtest/gtest.h>

#include <random>
#include <sstream>

#include "bitsets/bitword.h"

namespace {

// All 64 bits set; the masks that cover a whole word are compared against it.
constexpr BITBOARD ONES = ~BITBOARD{0};

TEST(Tables, MasksAtTheirBoundaries) {
    EXPECT_EQ(Tables::mask[63], BITBOARD{1} << 63);  // built with a 64-bit one
    EXPECT_EQ(Tables::mask_left[63], 0u);
    EXPECT_EQ(Tables::mask_left[64], 0u);
    EXPECT_EQ(Tables::mask_left[65], ONES);
    EXPECT_EQ(Tables::mask_right[0], 0u);
    EXPECT_EQ(Tables::mask_right[64], ONES);
    for (int i = 0; i < 64; ++i) {
        SCOPED_TRACE(i);
        // For each position, the bits left of it, the bit itself and the bits right of it together
        // cover the word, and the left and right masks never share a bit.
        EXPECT_EQ(Tables::mask_left[i] | Tables::mask[i] | Tables::mask_right[i], ONES);
        EXPECT_EQ(Tables::mask_left[i] & Tables::mask_right[i], 0u);
        // mask_entre[a][b] holds bits a through b inclusive: one bit when a equals b, none when b
        // is below a.
        EXPECT_EQ(Tables::mask_entre[i][i], Tables::mask[i]);
        if (i > 0) {
            EXPECT_EQ(Tables::mask_entre[i][i - 1], 0u);
        }
    }
    EXPECT_EQ(Tables::mask_entre[0][63], ONES);
    // Example: bits 3, 4 and 5 are 0x8 + 0x10 + 0x20 = 0x38.
    EXPECT_EQ(Tables::mask_entre[3][5], 0x38u);
}

TEST(Tables, CountsAndLookups) {
    EXPECT_EQ(Tables::pc[0xFFFF], 16);
    EXPECT_EQ(Tables::pc8[255], 8);
    EXPECT_EQ(Tables::pc_sa[0xFFFF], 60);
    EXPECT_EQ(Tables::pc_sa[0x1234], 10);  // 1 + 2 + 3 + 4
    EXPECT_EQ(Tables::lsb[0], -1);
    EXPECT_EQ(Tables::msb[0], -1);
    // The lsba and msba rows add 16 times the row to the bit index found in a 16-bit chunk: bit 8
    // in row 2 gives 8 + 32 = 40, and in row 3 gives 8 + 48.
    EXPECT_EQ(Tables::lsba[2][0x0100], 8 + 32);
    EXPECT_EQ(Tables::msba[3][0x0101], 8 + 48);
    EXPECT_EQ(Tables::msba[1][0], -1);
    for (int i : {0, 7, 14, 19, 28}) EXPECT_EQ(Tables::T_32[i], -1) << i;
    for (int i : {0, 17, 34}) EXPECT_EQ(Tables::T_64[i], -1) << i;
}

TEST(BitBoardWord, EmptyWordHasNoBits) {
    EXPECT_EQ(BitBoard::lsb64_lup(0), -1);
    EXPECT_EQ(BitBoard::lsb64_lup_1(0), -1);
    EXPECT_EQ(BitBoard::lsb64_pc(0), -1);
    EXPECT_EQ(BitBoard::lsb64_mod(0), -1);
    EXPECT_EQ(BitBoard::msb64_lup(0), -1);
    EXPECT_EQ(BitBoard::popc64_lup_1(0), 0);
}

TEST(BitBoardWord, HighestBit) {
    EXPECT_EQ(BitBoard::msb64_lup(1), 0);
    EXPECT_EQ(BitBoard::msb64_lup(BITBOARD{1} << 63), 63);
    EXPECT_EQ(BitBoard::msb64_lup(BITBOARD{1} << 48), 48);
    // Bits 47 and 0 are set; the highest one must win over the lowest.
    EXPECT_EQ(BitBoard::msb64_lup(0x0000800000000001ULL), 47);
}

// Every lowest-bit form must agree with the processor's answer on every bit position and on
// random words; the two De Bruijn tables must agree as well.
TEST(BitBoardWord, AllFormsAgreeWithTheProcessor) {
    std::mt19937_64 rng(12345);
    for (int trial = 0; trial < 20000; ++trial) {
        // The first 64 trials walk each single bit; later ones shift a random word right by a
        // random amount, so short words with many high zero bits are tried too.
        BITBOARD x = trial < 64 ? (BITBOARD{1} << trial) : rng() >> (rng() % 64);
        // A zero word has no lowest or highest bit, so it cannot be compared here.
        if (x == 0) continue;
        SCOPED_TRACE(x);
        const int low = bitword::lowest(x), high = bitword::highest(x);
        EXPECT_EQ(BitBoard::lsb64_lup(x), low);
        EXPECT_EQ(BitBoard::lsb64_lup_1(x), low);
        EXPECT_EQ(BitBoard::lsb64_pc(x), low);
        EXPECT_EQ(BitBoard::lsb64_mod(x), low);
        // x ^ (x - 1) sets the lowest bit and every bit below it (0b1000 gives 0b1111); times the
        // De Bruijn constant, the top 6 bits index the table.
        EXPECT_EQ(Tables::indexDeBruijn64_SEP[((x ^ (x - 1)) * DEBRUIJN_MN_64_SEP) >> 58], low);
        // x & (~x + 1) keeps only the lowest set bit, the other input form a De Bruijn table can
        // take.
        EXPECT_EQ(Tables::indexDeBruijn64_ISOL[((x & (~x + 1)) * DEBRUIJN_MN_64_ISOL) >> 58], low);
        EXPECT_EQ(BitBoard::msb64_lup(x), high);
        EXPECT_EQ(BitBoard::popc64_lup_1(x), bitword::count(x));
    }
}

TEST(BitBoardWord, Print) {
    std::ostringstream empty, two;
    BitBoard::print(0, empty);
    // 0x22 has bits 1 and 5 set: print lists each set bit, then the count in brackets.
    BitBoard::print(0x22, two);
    EXPECT_EQ(empty.str(), "[0]\n");
    EXPECT_EQ(two.str(), "1 5 [2]\n");
}

}  // namespace
