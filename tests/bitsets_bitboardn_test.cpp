/*
 * Tests the dense bit sets BitBoardN and BBIntrin: block counts, the default and empty states,
 * printing, construction from lists, copying and assignment, single-bit and range writes,
 * popcounts, whole-set and free set operations, and conversions to lists. A replaced global array
 * new can be told to throw once, so a test can see what a failed allocation leaves behind. Some
 * tests shrink nBB below the real array, or put a sentinel in a block past the operands. They then
 * check that the sentinel is unchanged, which shows that loops stop at the declared block count.
 * The helpers make, bits and printed build a set from positions and read it back as a list or as
 * printed text.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "bitsets/bbintrin.h"

// Lets a test make the next array allocation fail, to check what a failed allocation leaves.
namespace {
// Read and reset by the next new[], so exactly one allocation fails for each time a test sets it.
bool fail_next_array_new = false;
}

// The replacement serves every array allocation in the test binary, GoogleTest's included. A size
// of zero is rounded up to 1 so that malloc still returns a usable non-null pointer.
void* operator new[](std::size_t size) {
    if (fail_next_array_new) {
        fail_next_array_new = false;
        throw std::bad_alloc();
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Both the sized and the unsized forms release with free, to match the malloc above whichever form
// the compiler calls.
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::vector<int> bits(const BitBoardN& bb) {
    std::vector<int> v;
    bb.to_vector(v);
    return v;
}

// Builds a set with capacity n holding the listed positions.
BitBoardN make(int n, const std::vector<int>& v) {
    BitBoardN bb(n);
    for (int e : v) bb.set_bit(e);
    return bb;
}

std::string printed(const BitBoardN& bb, bool show_count) {
    std::ostringstream o;
    bb.print(o, show_count);
    return o.str();
}

// An arbitrary non-zero pattern stored in a block that the code under test must not write. The
// tests compare it afterwards.
constexpr BITBOARD kSentinel = 0xA5A5A5A5A5A5A5A5ULL;

TEST(BitBoardN, BlockCountFollowsSize) {
    // The block count is (n - 1) / 64 + 1 with truncating division: 65 gives 64 / 64 + 1 = 2, and
    // 0 gives -1 / 64 + 1 = 0 + 1 = 1.
    const struct { int n, nbb; } cases[] = {{0, 1}, {1, 1}, {64, 1}, {65, 2}, {128, 2}, {129, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        BitBoardN bb(c.n);
        EXPECT_EQ(bb.nBB, c.nbb);
        EXPECT_TRUE(bb.is_empty());
        BBIntrin bi(c.n);
        EXPECT_EQ(bi.nBB, c.nbb);
    }
    // (-200 - 1) / 64 + 1 = -2 blocks
    EXPECT_THROW(BitBoardN(-200), std::bad_array_new_length);
}

// A default-built set has no array, yet its queries, counts and printing still answer as for an
// empty set.
TEST(BitBoardN, DefaultSetHasNoBlocksAndBehavesEmpty) {
    BitBoardN bb;
    EXPECT_EQ(bb.nBB, -1);
    EXPECT_EQ(bb.get_bitstring(), nullptr);
    EXPECT_TRUE(bb.is_empty());
    EXPECT_EQ(bb.popcn64(), 0);
    EXPECT_EQ(bb.popcn64(5), 0);
    EXPECT_EQ(printed(bb, true), "[]");
    BBIntrin bi;
    EXPECT_EQ(bi.nBB, -1);
    EXPECT_EQ(bi.get_bitstring(), nullptr);
    EXPECT_EQ(bi.scan_block, -1);
    EXPECT_EQ(bi.scan_bit, 65);
    int out[1];
    int n = -1;
    // n is overwritten with 0 even though nothing is written to out.
    bi.to_old_vector(out, n);
    EXPECT_EQ(n, 0);
    bi.to_old_vector_reverse(out, n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(bi.lsbn64(), -1);
    EXPECT_EQ(bi.msbn64(), -1);
}

TEST(BitBoardN, EmptySetQueriesAndTexts) {
    BitBoardN lookup(130);
    BBIntrin intrin(130);
    // Runs the same checks on both classes through a BitBoardN pointer.
    for (BitBoardN* bb : {&lookup, static_cast<BitBoardN*>(&intrin)}) {
        EXPECT_EQ(bb->lsbn64(), -1);
        EXPECT_EQ(bb->msbn64(), -1);
        EXPECT_EQ(bb->popcn64(), 0);
        EXPECT_TRUE(bb->is_empty());
        EXPECT_EQ(printed(*bb, true), "[]");
        // On an empty set the returned text shows a count of zero, while the printed text is only
        // the brackets.
        testing::internal::CaptureStdout();
        EXPECT_EQ(bb->to_string(), "[(0)]");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[]");
    }
}

TEST(BitBoardN, PrintAndToString) {
    BitBoardN lookup = make(200, {1, 64, 130});
    BBIntrin intrin(200);
    intrin.set_bit(1);
    intrin.set_bit(64);
    intrin.set_bit(130);
    for (BitBoardN* bb : {&lookup, static_cast<BitBoardN*>(&intrin)}) {
        EXPECT_EQ(printed(*bb, true), "[1 64 130 (3)]");
        EXPECT_EQ(printed(*bb, false), "[1 64 130 ]");
        // to_string writes to standard output before it returns its text
        testing::internal::CaptureStdout();
        EXPECT_EQ(bb->to_string(), "[1 64 130 (3)]");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "[1 64 130 (3)]");
    }
}

TEST(BitBoardN, ConstructionFromLists) {
    // sized by the largest element: 130 / 64 + 1 = 3 blocks
    BitBoardN sized(std::vector<int>{5, 130, -2});
    EXPECT_EQ(sized.nBB, 3);
    EXPECT_EQ(bits(sized), (std::vector<int>{5, 130}));

    for (const std::vector<int>& none : {std::vector<int>{}, std::vector<int>{-7, -300}}) {
        // An empty list and a list of only negative values both give one block and no bits.
        BitBoardN bb(none);
        EXPECT_EQ(bb.nBB, 1);
        EXPECT_TRUE(bb.is_empty());
    }

    testing::internal::CaptureStdout();
    // The capacity of 100 sets two blocks. Elements outside 0..99 are reported on standard output
    // one line each and skipped, while the rest are still set.
    BitBoardN bounded(std::vector<int>{3, 200, -1}, 100);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "BitBoardN::vector element:200 lost during construction\n"
              "BitBoardN::vector element:-1 lost during construction\n");
    EXPECT_EQ(bounded.nBB, 2);
    EXPECT_EQ(bits(bounded), (std::vector<int>{3}));
}

TEST(BitBoardN, InitReplacesTheArray) {
    BitBoardN bb = make(64, {7});
    // init drops the old contents. 300 bits need 299 / 64 + 1 = 5 blocks.
    bb.init(300);
    EXPECT_EQ(bb.nBB, 5);
    EXPECT_TRUE(bb.is_empty());

    bb.init(100, std::vector<int>{99, 0, 64});
    EXPECT_EQ(bb.nBB, 2);
    EXPECT_EQ(bits(bb), (std::vector<int>{0, 64, 99}));

    // the first bad element clears what was set before it; the rest of the list is ignored
    testing::internal::CaptureStdout();
    bb.init(100, std::vector<int>{3, 200, 5});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error en valor.BitBoardN.New(...)\n");
    EXPECT_EQ(bb.nBB, 2);
    EXPECT_TRUE(bb.is_empty());
}

TEST(BitBoardN, CopyAndAssignment) {
    BitBoardN src = make(130, {0, 64, 129});
    BitBoardN copy(src);
    // The copy owns a separate array, so erasing from it leaves the source intact.
    EXPECT_NE(copy.blocks, src.blocks);
    EXPECT_EQ(copy.nBB, 3);
    EXPECT_EQ(bits(copy), bits(src));
    copy.erase_bit(64);
    EXPECT_TRUE(src.is_bit_set(64));

    BitBoardN without;
    BitBoardN copy_without(without);
    EXPECT_EQ(copy_without.nBB, -1);
    EXPECT_EQ(copy_without.blocks, nullptr);

    // 3-block source into a 1-block target: the target takes three blocks
    BitBoardN small = make(10, {2});
    small = src;
    EXPECT_EQ(small.nBB, 3);
    EXPECT_EQ(bits(small), (std::vector<int>{0, 64, 129}));

    // equal block counts keep the target's array
    BitBoardN same = make(150, {140});
    const BITBOARD* array = same.blocks;
    same = src;
    EXPECT_EQ(same.blocks, array);
    EXPECT_EQ(bits(same), bits(src));

    // Self-assignment through a reference must keep the contents.
    BitBoardN& alias = same;
    same = alias;
    EXPECT_EQ(bits(same), bits(src));

    same = without;
    EXPECT_EQ(same.nBB, -1);
    EXPECT_EQ(same.blocks, nullptr);
}

TEST(BitBoardN, FailedAllocationKeepsTheSet) {
    BitBoardN target = make(64, {5, 9});
    const BitBoardN src = make(300, {200});
    fail_next_array_new = true;
    // The source needs five blocks and the target has one, so assignment must allocate. After the
    // throw the target keeps its block count and its bits 5 and 9.
    EXPECT_THROW(target = src, std::bad_alloc);
    EXPECT_EQ(target.nBB, 1);
    EXPECT_EQ(bits(target), (std::vector<int>{5, 9}));

    fail_next_array_new = true;
    EXPECT_THROW(target.init(1000), std::bad_alloc);
    EXPECT_EQ(target.nBB, 1);
    EXPECT_EQ(bits(target), (std::vector<int>{5, 9}));
}

TEST(BitBoardN, ElementaryBits) {
    BitBoardN bb(256);
    // Covers both ends of each 32-bit half of block 0 and the first bit of the next block.
    for (int v : {0, 31, 32, 63, 64, 255}) {
        SCOPED_TRACE(v);
        bb.set_bit(v);
        EXPECT_TRUE(bb.is_bit_set(v));
    }
    // bits 31 and 63 are the ones a 32-bit mask would get wrong
    EXPECT_EQ(bb.blocks[0], (BITBOARD(1) << 63) | (BITBOARD(1) << 32) | (BITBOARD(1) << 31) | 1);
    bb.erase_bit(63);
    EXPECT_FALSE(bb.is_bit_set(63));
    EXPECT_EQ(bits(bb), (std::vector<int>{0, 31, 32, 64, 255}));
    bb.erase_all();
    EXPECT_TRUE(bb.is_empty());
}

// Each case gives low, high, the expected popcount and the lowest and highest set bits. On a
// 192-bit set, 100..1000 is cut to 100..191, which is 92 bits.
TEST(BitBoardN, SetBitRange) {
    const struct {
        int low, high, count, first, last;
    } cases[] = {
        {3, 130, 128, 3, 130}, {70, 70, 1, 70, 70},   {0, 63, 64, 0, 63},        {64, 127, 64, 64, 127},
        {63, 64, 2, 63, 64},   {0, 191, 192, 0, 191}, {100, 1000, 92, 100, 191},  // clipped at the capacity of 3 blocks
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high);
        BitBoardN bb(192);
        bb.set_bit(c.low, c.high);
        EXPECT_EQ(bb.popcn64(), c.count);
        EXPECT_EQ(bb.lsbn64(), c.first);
        EXPECT_EQ(bb.msbn64(), c.last);
    }

    // A reversed range and a negative low end both print the error to standard error and leave bit
    // 9 as the only bit.
    for (auto range : {std::make_pair(5, 4), std::make_pair(-1, 4)}) {
        BitBoardN bb = make(192, {9});
        testing::internal::CaptureStderr();
        bb.set_bit(range.first, range.second);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "Error in set bit in range\n");
        EXPECT_EQ(bits(bb), (std::vector<int>{9}));
    }
}

// The hidden third block stands for memory past the array: a set told it has two blocks
// must not write there.
TEST(BitBoardN, RangeOperationsStayInsideTheArray) {
    // The array has three blocks but the set is told it has two, so 100..1000 stops at 127 and
    // 300..400 sets nothing.
    BitBoardN bb(192);
    bb.blocks[2] = kSentinel;
    bb.nBB = 2;
    bb.set_bit(100, 1000);
    bb.set_bit(300, 400);
    EXPECT_EQ(bb.popcn64(), 28);  // bits 100..127
    EXPECT_EQ(bb.popcn64(128), 0);
    EXPECT_EQ(bb.popcn64(1000), 0);
    EXPECT_EQ(bb.blocks[2], kSentinel);
    // Puts back the real block count before the set is destroyed.
    bb.nBB = 3;
}

TEST(BitBoardN, PopcountFrom) {
    BitBoardN lookup = make(128, {10, 70});
    BBIntrin intrin(128);
    intrin.set_bit(10);
    intrin.set_bit(70);
    const struct {
        int from, count;
    } cases[] = {{0, 2}, {10, 2}, {11, 1}, {70, 1}, {71, 0}, {127, 0}, {128, 0}, {-5, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.from);
        EXPECT_EQ(lookup.popcn64(c.from), c.count);
        EXPECT_EQ(intrin.popcn64(c.from), c.count);
    }
}

TEST(BitBoardN, IsEmptyOnBlockRange) {
    BitBoardN bb = make(256, {70});
    // is_empty(first, last) looks at blocks first..last inclusive. Bit 70 sits in block 1, so only
    // ranges that cover block 1 are non-empty. A range ending past the array, such as 2..50, still
    // reads as empty.
    EXPECT_FALSE(bb.is_empty(0, 3));
    EXPECT_FALSE(bb.is_empty(1, 1));
    EXPECT_TRUE(bb.is_empty(2, 3));
    EXPECT_TRUE(bb.is_empty(0, 0));
    EXPECT_TRUE(bb.is_empty(3, 1));  // last before first
    EXPECT_TRUE(bb.is_empty(2, 50));
}

TEST(BitBoardN, WholeSetOperations) {
    const BitBoardN a = make(192, {1, 64, 65, 130});
    const BitBoardN b = make(192, {1, 65, 131});
    BitBoardN r(a);
    r &= b;
    EXPECT_EQ(bits(r), (std::vector<int>{1, 65}));
    r = a;
    r |= b;
    EXPECT_EQ(bits(r), (std::vector<int>{1, 64, 65, 130, 131}));
    r = a;
    r ^= b;
    EXPECT_EQ(bits(r), (std::vector<int>{64, 130, 131}));
    r = a;
    // AND_EQ starts at the given block. With a = {1, 64, 65, 130} and b = {1, 65, 131}: block 1
    // gives {64, 65} & {65} = {65}, block 2 gives {130} & {131} = {}, and block 0 is untouched.
    r.AND_EQ(1, b);  // block 0 keeps bit 1 of a
    EXPECT_EQ(bits(r), (std::vector<int>{1, 65}));
    r = make(192, {2, 64});
    r.AND_EQ(1, b);
    EXPECT_EQ(bits(r), (std::vector<int>{2}));
    r = make(192, {2});
    // Only blocks 1 and 2 of b are ORed in, so 65 and 131 join 2 while b's bit 1 in block 0 does
    // not.
    r.OR_EQ(1, b);
    EXPECT_EQ(bits(r), (std::vector<int>{2, 65, 131}));
    r = a;
    // Both calls return the set, so they chain. Block 3 lies past the three blocks, so neither
    // call changes anything.
    r.AND_EQ(3, b).OR_EQ(3, b);
    EXPECT_EQ(bits(r), bits(a));
}

TEST(BitBoardN, FlipTakesWholeBlocks) {
    BitBoardN bb(65);
    // flip inverts whole blocks: a capacity of 65 takes two blocks, so 128 bits become set.
    bb.flip();
    EXPECT_EQ(bb.popcn64(), 128);
    bb.flip();
    EXPECT_TRUE(bb.is_empty());
}

TEST(BitBoardN, FreeOperations) {
    const BitBoardN a = make(192, {1, 63, 64, 65, 130});
    const BitBoardN b = make(192, {1, 64, 65, 131});
    BitBoardN res = make(192, {100});
    // Each free operation overwrites res and returns it, so res's old bit 100 does not appear.
    EXPECT_EQ(bits(AND(a, b, res)), (std::vector<int>{1, 64, 65}));
    EXPECT_EQ(bits(OR(a, b, res)), (std::vector<int>{1, 63, 64, 65, 130, 131}));
    EXPECT_EQ(bits(ERASE(a, b, res)), (std::vector<int>{63, 130}));

    res = make(192, {5, 190});
    // With a first block of 1, blocks 1 and 2 of res are replaced by a AND b, which gives {64, 65}
    // and clears 190. Block 0 keeps res's bit 5.
    EXPECT_EQ(bits(AND(1, a, b, res)), (std::vector<int>{5, 64, 65}));
    res = make(192, {5, 190});
    EXPECT_EQ(bits(AND(1, 1, a, b, res)), (std::vector<int>{5, 64, 65, 190}));
    res = make(192, {5, 190});
    // A first block after the last block leaves res as it was.
    EXPECT_EQ(bits(AND(2, 1, a, b, res)), (std::vector<int>{5, 190}));

    // operands may share the result
    BitBoardN in_place(a);
    AND(in_place, b, in_place);
    EXPECT_EQ(bits(in_place), (std::vector<int>{1, 64, 65}));
}

TEST(BitBoardN, AndBelowLastBit) {
    const BitBoardN a = make(192, {1, 64, 69, 70, 71, 130});
    const BitBoardN b = make(192, {1, 64, 69, 70, 71, 130});
    BitBoardN res = make(192, {150});
    // Only bits below 70 are ANDed, so 70 and 71 drop out. The non-lazy form also clears res's bit
    // 150 in a later block.
    AND(a, b, res, 70, false);
    EXPECT_EQ(bits(res), (std::vector<int>{1, 64, 69}));
    res = make(192, {150});
    AND(a, b, res, 70, true);  // later blocks keep their old bits
    EXPECT_EQ(bits(res), (std::vector<int>{1, 64, 69, 150}));
    AND(a, b, res, 0, false);
    EXPECT_TRUE(res.is_empty());

    int out[8];
    int n = -1;
    // The array form writes the common positions below the limit into out and sets n to their
    // count. A limit of 0 gives n = 0.
    AND(a, b, 70, out, n);
    EXPECT_EQ(std::vector<int>(out, out + n), (std::vector<int>{1, 64, 69}));
    AND(a, b, 0, out, n);
    EXPECT_EQ(n, 0);
    AND(a, b, 192, out, n);
    EXPECT_EQ(std::vector<int>(out, out + n), (std::vector<int>{1, 64, 69, 70, 71, 130}));
}

TEST(BitBoardN, LimitsAtTheCapacityStayInsideTheArray) {
    const BitBoardN a = make(192, {1, 64, 191});
    const BitBoardN b = make(192, {1, 100, 191});
    // res has a fourth block that a's three-block loops must not reach
    for (int last_bit : {192, 250}) {
        for (bool lazy : {false, true}) {
            SCOPED_TRACE(testing::Message() << last_bit << (lazy ? " lazy" : ""));
            BitBoardN res(256);
            res.blocks[3] = kSentinel;
            AND(a, b, res, last_bit, lazy);
            EXPECT_EQ(res.blocks[3], kSentinel);
            res.blocks[3] = 0;
            EXPECT_EQ(bits(res), (std::vector<int>{1, 191}));
        }
    }
    BitBoardN res(256);
    res.blocks[3] = kSentinel;
    AND(0, 7, a, b, res);
    EXPECT_EQ(res.blocks[3], kSentinel);

    int out[8];
    int n = 0;
    AND(a, b, 1000, out, n);
    EXPECT_EQ(std::vector<int>(out, out + n), (std::vector<int>{1, 191}));

    for (int from : {192, 300}) {
        SCOPED_TRACE(from);
        BitBoardN r(256);
        r.blocks[3] = kSentinel;
        // From 192 or 300 no bit of b lies at or above the start, so r ends equal to a.
        OR(from, a, b, r);
        EXPECT_EQ(r.blocks[3], kSentinel);
        r.blocks[3] = 0;
        EXPECT_EQ(bits(r), bits(a));
        r.blocks[3] = kSentinel;
        OR(from, false, a, b, r);  // every bit of b is at or below from
        EXPECT_EQ(r.blocks[3], kSentinel);
        r.blocks[3] = 0;
        EXPECT_EQ(bits(r), (std::vector<int>{1, 64, 100, 191}));
    }
}

TEST(BitBoardN, OrFromOrUpToABit) {
    const BitBoardN a = make(192, {0});
    const BitBoardN b = make(192, {10, 63, 64, 65, 150});
    BitBoardN res(192);
    // The form without a flag adds b's bits at or above 64 to a. With true it does the same, and
    // with false it adds b's bits at or below 64. Each call overwrites res, and a start of -1 with
    // false adds nothing.
    OR(64, a, b, res);
    EXPECT_EQ(bits(res), (std::vector<int>{0, 64, 65, 150}));
    OR(64, true, a, b, res);
    EXPECT_EQ(bits(res), (std::vector<int>{0, 64, 65, 150}));
    OR(64, false, a, b, res);
    EXPECT_EQ(bits(res), (std::vector<int>{0, 10, 63, 64}));
    OR(0, a, b, res);
    EXPECT_EQ(bits(res), (std::vector<int>{0, 10, 63, 64, 65, 150}));
    OR(-1, false, a, b, res);
    EXPECT_EQ(bits(res), (std::vector<int>{0}));
}

TEST(BitBoardN, ConversionsAgree) {
    const BitBoardN bb = make(300, {0, 5, 63, 64, 127, 128, 299});
    const std::vector<int> expected{0, 5, 63, 64, 127, 128, 299};
    EXPECT_EQ(bits(bb), expected);

    // to_old_vector and its reverse run on a copy, since bb is const. They give the same
    // positions, the reverse form in descending order.
    BitBoardN scratch(bb);
    int out[16];
    int n = 0;
    scratch.to_old_vector(out, n);
    EXPECT_EQ(std::vector<int>(out, out + n), expected);
    scratch.to_old_vector_reverse(out, n);
    EXPECT_EQ(std::vector<int>(out, out + n), std::vector<int>(expected.rbegin(), expected.rend()));

    // to_stack takes a local type that has only top and items. Starting top at -5 shows that
    // to_stack sets top to the count rather than adding to it.
    struct {
        int top;
        int* items;
    } stack{-5, out};
    bb.to_stack(stack);
    EXPECT_EQ(std::vector<int>(stack.items, stack.items + stack.top), expected);
}

}  // namespace
