/*
 * Checks BBIntrin's bit scans, which keep a cursor in scan_block and scan_bit between calls.
 * Forward and reverse scans are tested both whole and from a given bit, and both reading and
 * erasing; a second set can lose each bit found. Other cases cover empty sets, a rejected scan
 * type, and how copying and assigning treat the cursor. Finally, random sets of several sizes and
 * densities must give the same answers from the instruction forms as from BitBoardN's own forms.
 * Three helpers build sets, list their members and run a scan until it ends.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <vector>

#include "bitsets/bbintrin.h"

namespace {

using BB = BBObject;

// Builds a set of capacity n holding exactly the listed members.
BBIntrin make(int n, const std::vector<int>& v) {
    BBIntrin bb(n);
    for (int e : v) bb.set_bit(e);
    return bb;
}

// Lists the members in ascending order, as every comparison here expects.
std::vector<int> bits(const BitBoardN& bb) {
    std::vector<int> v;
    bb.to_vector(v);
    return v;
}

// Calls step until it returns -1. The limit caps the number of calls, so a scan that never ends
// still yields a finite list and fails its check.
template <class Step>
std::vector<int> drain(Step step, int limit = 1000) {
    std::vector<int> got;
    for (int b = step(); b != -1 && limit-- > 0; b = step()) got.push_back(b);
    return got;
}

// Blocks are 64 bits wide: 0 and 63 lie in block 0, 64 in block 1 and 200 in block 3 (200 / 64 =
// 3).
TEST(BBIntrin, NonDestructiveScans) {
    BBIntrin bb = make(256, {0, 63, 64, 200});
    ASSERT_EQ(bb.init_scan(BB::SCAN_FORWARD), 0);
    std::vector<int> got, blocks;
    int block = -7;
    for (int i = 0; i < 6; ++i) {
        got.push_back(bb.next_bit(block));
        blocks.push_back(block);
    }
    EXPECT_EQ(got, (std::vector<int>{0, 63, 64, 200, -1, -1}));
    EXPECT_EQ(blocks, (std::vector<int>{0, 0, 1, 3, 3, 3}));  // untouched on -1
    EXPECT_EQ(bits(bb), (std::vector<int>{0, 63, 64, 200}));

    ASSERT_EQ(bb.init_scan(BB::SCAN_REVERSE), 0);
    got.clear();
    blocks.clear();
    for (int i = 0; i < 5; ++i) {
        got.push_back(bb.previous_bit(block));
        blocks.push_back(block);
    }
    EXPECT_EQ(got, (std::vector<int>{200, 64, 63, 0, -1}));
    EXPECT_EQ(blocks, (std::vector<int>{3, 1, 0, 0, 0}));

    // an exhausted forward scan sees bits added after its cursor
    bb.init_scan(BB::SCAN_FORWARD);
    // After the drain the cursor still stands on 200, so bit 201, set later, lies ahead of it and
    // is found.
    EXPECT_EQ(drain([&] { return bb.next_bit(); }), (std::vector<int>{0, 63, 64, 200}));
    bb.set_bit(201);
    EXPECT_EQ(bb.next_bit(), 201);
}

// A start bit is excluded: a forward scan begins just after it and a reverse scan just before it.
// A start of -1 means the whole set, and a start of 500, beyond the capacity of 256, ends a
// forward scan at once but makes a reverse scan begin at the highest member.
TEST(BBIntrin, ScansFromABit) {
    BBIntrin bb = make(256, {0, 63, 64, 200});
    const struct {
        int from;
        BB::scan_types type;
        int first;
    } cases[] = {
        {63, BB::SCAN_FORWARD, 64},   {64, BB::SCAN_REVERSE, 63},   {-1, BB::SCAN_FORWARD, 0},
        {-1, BB::SCAN_REVERSE, 200},  {0, BB::SCAN_FORWARD, 63},    {0, BB::SCAN_REVERSE, -1},
        {200, BB::SCAN_FORWARD, -1},  {255, BB::SCAN_REVERSE, 200}, {500, BB::SCAN_FORWARD, -1},
        {500, BB::SCAN_REVERSE, 200},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " type " << c.type);
        ASSERT_EQ(bb.init_scan(c.from, c.type), 0);
        EXPECT_EQ(c.type == BB::SCAN_FORWARD ? bb.next_bit() : bb.previous_bit(), c.first);
    }

    // a destructive scan takes the whole block of its start bit
    BBIntrin del = make(256, {64, 120, 130});
    ASSERT_EQ(del.init_scan(100, BB::SCAN_FORWARD_DEL), 0);
    // Bit 100 lies in block 1 (64..127), so 64 is still returned although it is below the start.
    EXPECT_EQ(del.next_bit_del(), 64);
    EXPECT_EQ(bits(del), (std::vector<int>{120, 130}));
    ASSERT_EQ(del.init_scan(100, BB::SCAN_REVERSE_DEL), 0);
    // Again the whole of block 1 is scanned, so 120 is found although it is above 100.
    EXPECT_EQ(del.previous_bit_del(), 120);
    ASSERT_EQ(del.init_scan(5000, BB::SCAN_FORWARD_DEL), 0);
    EXPECT_EQ(del.next_bit_del(), -1);
    ASSERT_EQ(del.init_scan(5000, BB::SCAN_REVERSE_DEL), 0);
    EXPECT_EQ(del.previous_bit_del(), 130);
}

TEST(BBIntrin, DestructiveScansEmptyTheSet) {
    const std::vector<int> members{0, 1, 63, 64, 127, 128, 255};
    BBIntrin bb = make(256, members);
    BBIntrin other = make(256, {1, 2, 64, 128, 200});
    ASSERT_EQ(bb.init_scan(BB::SCAN_FORWARD_DEL), 0);
    std::vector<int> got, blocks;
    int block = -1;
    // Each bit found is removed from bb and from other, so other keeps only 2 and 200. The blocks
    // are 0 for 0, 1 and 63, then 1 for 64 and 127, 2 for 128 and 3 for 255.
    for (int b = bb.next_bit_del(block, other); b != -1; b = bb.next_bit_del(block, other)) {
        got.push_back(b);
        blocks.push_back(block);
    }
    EXPECT_EQ(got, members);
    EXPECT_EQ(blocks, (std::vector<int>{0, 0, 0, 1, 1, 2, 3}));
    EXPECT_TRUE(bb.is_empty());
    EXPECT_EQ(bits(other), (std::vector<int>{2, 200}));
    EXPECT_EQ(bb.next_bit_del(), -1);

    bb = make(256, members);
    bb.init_scan(BB::SCAN_REVERSE_DEL);
    EXPECT_EQ(drain([&] { return bb.previous_bit_del(); }), std::vector<int>(members.rbegin(), members.rend()));
    EXPECT_TRUE(bb.is_empty());

    // a destructive scan sees bits added to its block or ahead of it, never behind it
    bb = make(256, {70, 130});
    bb.init_scan(BB::SCAN_FORWARD_DEL);
    EXPECT_EQ(bb.next_bit_del(), 70);
    // Bit 5 lies in block 0, behind the cursor's block 1, so it is never returned and stays in the
    // set. Bit 65 shares block 1 and is found.
    bb.set_bit(5);
    bb.set_bit(65);
    bb.set_bit(250);
    EXPECT_EQ(drain([&] { return bb.next_bit_del(); }), (std::vector<int>{65, 130, 250}));
    EXPECT_EQ(bits(bb), (std::vector<int>{5}));
}

TEST(BBIntrin, NonDestructiveScanErasesFromOther) {
    // Here the scan only reads bb, which keeps all three bits, while other loses the matches 3 and
    // 150. The block ends at 2, the block of 150.
    BBIntrin bb = make(192, {3, 70, 150});
    BBIntrin other = make(192, {3, 4, 150});
    bb.init_scan(BB::SCAN_FORWARD);
    int block = -1;
    EXPECT_EQ(drain([&] { return bb.next_bit(block, other); }), (std::vector<int>{3, 70, 150}));
    EXPECT_EQ(block, 2);
    EXPECT_EQ(bits(other), (std::vector<int>{4}));
    EXPECT_EQ(bits(bb), (std::vector<int>{3, 70, 150}));
}

TEST(BBIntrin, EmptySetScansEndAtOnce) {
    BBIntrin bb(200);
    bb.init_scan(BB::SCAN_FORWARD);
    EXPECT_EQ(bb.next_bit(), -1);
    bb.init_scan(BB::SCAN_REVERSE);
    EXPECT_EQ(bb.previous_bit(), -1);
    bb.init_scan(BB::SCAN_FORWARD_DEL);
    EXPECT_EQ(bb.next_bit_del(), -1);
    bb.init_scan(BB::SCAN_REVERSE_DEL);
    EXPECT_EQ(bb.previous_bit_del(), -1);
}

TEST(BBIntrin, BadScanType) {
    // The earlier next_bit leaves the cursor at block 0, bit 5. Each rejected call must keep it
    // there, whether it comes through the one-argument form (from == -2) or the two-argument form.
    BBIntrin bb = make(256, {5});
    bb.init_scan(BB::SCAN_FORWARD);
    bb.next_bit();
    const auto bad = static_cast<BB::scan_types>(7);
    for (int from : {-2, -1, 10}) {
        SCOPED_TRACE(from);
        testing::internal::CaptureStderr();
        const int rc = from == -2 ? bb.init_scan(bad) : bb.init_scan(from, bad);
        EXPECT_EQ(rc, -1);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "bad scan type\n");
        EXPECT_EQ(bb.scan_block, 0);
        EXPECT_EQ(bb.scan_bit, 5);
    }
    // the base class accepts any type and does nothing
    BitBoardN plain(64);
    EXPECT_EQ(plain.init_scan(bad), 0);
}

TEST(BBIntrin, CopyResetsCursorAssignmentCopiesIt) {
    BBIntrin src = make(192, {10, 100});
    src.init_scan(BB::SCAN_FORWARD);
    src.next_bit();
    src.next_bit();
    // Bit 100 lies in block 1, at offset 100 - 64 = 36.
    ASSERT_EQ(src.scan_block, 1);
    ASSERT_EQ(src.scan_bit, 36);

    BBIntrin copy(src);
    // A copy starts with a fresh cursor rather than the source's position.
    EXPECT_EQ(copy.scan_block, -1);
    EXPECT_EQ(copy.scan_bit, 65);
    EXPECT_EQ(bits(copy), bits(src));

    BBIntrin assigned(64);
    assigned = src;
    EXPECT_EQ(assigned.scan_block, 1);
    EXPECT_EQ(assigned.scan_bit, 36);
    // 192 bits make 3 blocks: assignment adopts the source's size along with its cursor.
    EXPECT_EQ(assigned.nBB, 3);
    EXPECT_EQ(assigned.next_bit(), -1);  // resumes where the source stood
}

TEST(BBIntrin, OldVectorsLeaveTheCursorOnTheLastBit) {
    BBIntrin bb = make(256, {3, 70, 199});
    int out[4];
    int n = 0;
    bb.to_old_vector(out, n);
    EXPECT_EQ(std::vector<int>(out, out + n), (std::vector<int>{3, 70, 199}));
    // The cursor rests on the last bit written: 199 lies in block 3, at offset 199 - 192 = 7.
    // After the reverse listing it rests on 3, in block 0.
    EXPECT_EQ(bb.scan_block, 3);
    EXPECT_EQ(bb.scan_bit, 7);
    bb.to_old_vector_reverse(out, n);
    EXPECT_EQ(std::vector<int>(out, out + n), (std::vector<int>{199, 70, 3}));
    EXPECT_EQ(bb.scan_block, 0);
    EXPECT_EQ(bb.scan_bit, 3);
}

// The instruction forms must answer exactly as the table forms of the base class.
TEST(BBIntrin, AgreesWithLookupForms) {
    // A fixed seed keeps the random sets the same on every run. Sizes 63, 64 and 65 straddle a
    // block boundary, and densities 0 and 1 give empty and full sets.
    std::mt19937_64 rng(20240611);
    for (int n : {1, 63, 64, 65, 200, 1000}) {
        for (double density : {0.0, 0.01, 0.1, 0.5, 0.95, 1.0}) {
            SCOPED_TRACE(testing::Message() << "n " << n << " density " << density);
            std::bernoulli_distribution pick(density);
            BBIntrin bb(n);
            std::set<int> truth;
            for (int v = 0; v < n; ++v)
                if (pick(rng)) {
                    bb.set_bit(v);
                    truth.insert(v);
                }
            const std::vector<int> ascending(truth.begin(), truth.end());
            // An empty set has no lowest or highest member, and both forms must answer -1.
            const int low = truth.empty() ? -1 : *truth.begin();
            const int high = truth.empty() ? -1 : *truth.rbegin();

            EXPECT_EQ(bb.lsbn64(), low);
            EXPECT_EQ(bb.BitBoardN::lsbn64(), low);
            EXPECT_EQ(bb.msbn64(), high);
            EXPECT_EQ(bb.BitBoardN::msbn64(), high);
            EXPECT_EQ(bb.popcn64(), static_cast<int>(truth.size()));
            EXPECT_EQ(bb.BitBoardN::popcn64(), static_cast<int>(truth.size()));
            for (int from : {0, 1, n / 3, n - 1}) {
                // popcn64(from) counts the members at or above from, which is what lower_bound to
                // the end counts.
                const int expected = static_cast<int>(std::distance(truth.lower_bound(from), truth.end()));
                EXPECT_EQ(bb.popcn64(from), expected) << "from " << from;
                EXPECT_EQ(bb.BitBoardN::popcn64(from), expected) << "from " << from;
            }

            const BitBoardN& base = bb;  // virtual dispatch reaches the instruction forms
            EXPECT_EQ(base.lsbn64(), low);
            EXPECT_EQ(base.msbn64(), high);
            EXPECT_EQ(bits(bb), ascending);

            // One slot more than there are members, so the buffer is never empty, even for an
            // empty set.
            std::vector<int> out(truth.size() + 1);
            int count = 0;
            bb.to_old_vector(out.data(), count);
            EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + count), ascending);
            bb.BitBoardN::to_old_vector(out.data(), count);
            EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + count), ascending);
            bb.to_old_vector_reverse(out.data(), count);
            const std::vector<int> descending(ascending.rbegin(), ascending.rend());
            EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + count), descending);
            bb.BitBoardN::to_old_vector_reverse(out.data(), count);
            EXPECT_EQ(std::vector<int>(out.begin(), out.begin() + count), descending);

            std::ostringstream intrin_text, lookup_text;
            bb.print(intrin_text, true);
            BitBoardN plain(n);
            // The members are copied into a plain BitBoardN, so its print comes from the base
            // form.
            plain = bb;
            plain.print(lookup_text, true);
            EXPECT_EQ(intrin_text.str(), lookup_text.str());

            // The destructive scan runs on a copy, so bb keeps its members for the reverse scan
            // below.
            BBIntrin scan(bb);
            scan.init_scan(BB::SCAN_FORWARD_DEL);
            EXPECT_EQ(drain([&] { return scan.next_bit_del(); }, n + 1), ascending);
            EXPECT_TRUE(scan.is_empty());
            bb.init_scan(BB::SCAN_REVERSE);
            EXPECT_EQ(drain([&] { return bb.previous_bit(); }, n + 1), descending);
        }
    }
}

}  // namespace
