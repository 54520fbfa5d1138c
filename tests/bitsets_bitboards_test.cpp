// Sparse sets checked against dense sets holding the same bits: every operation must leave the
// same bits and every scan return the same sequence.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "bitsets/bbintrins.h"

namespace {

using BB = BBObject;
constexpr BITBOARD ALL = ~BITBOARD(0);

// Dense capacity of the random sets: 48 blocks, so that the sparse ones skip most of them.
constexpr int kBits = 48 * 64;

std::vector<int> bits(const BitBoardS& s) {
    std::vector<int> v;
    s.to_vector(v);
    return v;
}

std::vector<int> bits(const BitBoardN& d) {
    std::vector<int> v;
    d.to_vector(v);
    return v;
}

std::vector<int> indices(const BitBoardS& s) {
    std::vector<int> v;
    for (const auto& e : s.elements) v.push_back(e.index);
    return v;
}

BBIntrinS sparse(const std::vector<int>& v) {
    BBIntrinS s(kBits);
    for (int b : v) s.set_bit(b);
    return s;
}

// Records strictly increasing by index: the invariant every operation keeps.
::testing::AssertionResult well_formed(const BitBoardS& s) {
    for (std::size_t p = 1; p < s.elements.size(); ++p)
        if (s.elements[p - 1].index >= s.elements[p].index)
            return ::testing::AssertionFailure() << "records " << p - 1 << " and " << p << " out of order";
    return ::testing::AssertionSuccess();
}

struct Pair {
    BBIntrinS s{kBits};
    BBIntrin d{kBits};
};

// About a third of the blocks get a record; some records are zero blocks, some full, the rest
// hold a few or many bits.
Pair random_pair(std::mt19937_64& rng) {
    Pair p;
    for (int i = 0; i < kBits / 64; ++i) {
        if (rng() % 3 != 0) continue;
        BITBOARD w;
        switch (rng() % 5) {
            case 0: w = 0; break;
            case 1: w = ALL; break;
            case 2: w = rng() & rng() & rng(); break;
            default: w = rng(); break;
        }
        p.s.elements.push_back({i, w});
        p.d.blocks[i] = w;
    }
    return p;
}

template <class Step>
std::vector<int> drain(Step step) {
    std::vector<int> got;
    // a scan that never ends stops at one entry more than any set can hold
    for (int b = step(); b != -1 && got.size() <= static_cast<std::size_t>(kBits); b = step()) got.push_back(b);
    return got;
}

std::vector<int> dense_forward(BBIntrin& d) {
    d.init_scan(BB::SCAN_FORWARD);
    return drain([&] { return d.next_bit(); });
}

std::vector<int> dense_reverse(BBIntrin& d) {
    d.init_scan(BB::SCAN_REVERSE);
    return drain([&] { return d.previous_bit(); });
}

void or_blocks(BBIntrin& d, const BBIntrin& o, int first, int last) {
    for (int i = first; i <= last; ++i) d.blocks[i] |= o.blocks[i];
}

std::vector<int> reversed(std::vector<int> v) { return {v.rbegin(), v.rend()}; }

std::string stderr_of(const std::function<void()>& f) {
    testing::internal::CaptureStderr();
    f();
    return testing::internal::GetCapturedStderr();
}

TEST(BitBoardS, SizesAndClear) {
    EXPECT_EQ(BitBoardS(1000).MAXBB, 16);  // (1000 - 1) / 64 + 1
    EXPECT_EQ(BitBoardS(64).MAXBB, 1);
    EXPECT_EQ(BitBoardS(65).MAXBB, 2);
    EXPECT_EQ(BitBoardS(7, false).MAXBB, 7);  // a block count
    BitBoardS s(100);
    s.set_bit(5, 300);
    BitBoardS copy(s);
    EXPECT_EQ(bits(copy), bits(s));
    EXPECT_EQ(copy.MAXBB, 2);
    s.init(10000);
    EXPECT_TRUE(s.elements.empty());
    EXPECT_EQ(s.MAXBB, 157);
    s.set_bit(3);
    s.clear();
    EXPECT_TRUE(s.elements.empty());
    EXPECT_EQ(s.MAXBB, -1);
    // MAXBB bounds nothing
    s.set_bit(1 << 20);
    EXPECT_EQ(s.msbn64(), 1 << 20);
}

TEST(BitBoardS, RangeInitSetAndClear) {
    BitBoardS s(1000);
    s.init_bit(3, 130);
    ASSERT_EQ(s.elements.size(), 3u);
    EXPECT_EQ(indices(s), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(s.elements[0].bits, ALL << 3);
    EXPECT_EQ(s.elements[1].bits, ALL);
    EXPECT_EQ(s.elements[2].bits, BITBOARD(7));
    EXPECT_EQ(s.popcn64(), 128);

    s.init_bit(330, 340);  // both ends in block 5
    EXPECT_EQ(indices(s), (std::vector<int>{5}));
    EXPECT_EQ(s.popcn64(), 11);

    // a range the set lacks goes in front, keeping the order
    EXPECT_EQ(s.set_bit(200, 201), 0);
    EXPECT_EQ(indices(s), (std::vector<int>{3, 5}));
    EXPECT_EQ(s.find_bitboard(3), BITBOARD(0x300));

    const std::vector<int> start{3, 64, 71, 200};
    struct Case {
        int low, high;
        std::vector<int> left, records;
    };
    const Case cases[] = {
        {-1, -1, {}, {}},
        {70, -1, {3, 64}, {0, 1}},
        {-1, 64, {71, 200}, {1, 3}},
        {64, 71, {3, 200}, {0, 1, 3}},  // the record of index 1 stays as a zero block
        {65, 70, {3, 64, 71, 200}, {0, 1, 3}},
        {4, 199, {3, 200}, {0, 3}},
        {0, 255, {}, {0, 3}},
        {300, 400, {3, 64, 71, 200}, {0, 1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.low) + ".." + std::to_string(c.high));
        BBIntrinS t = sparse(start);
        EXPECT_EQ(t.clear_bit(c.low, c.high), 0);
        EXPECT_EQ(bits(t), c.left);
        EXPECT_EQ(indices(t), c.records);
    }
}

TEST(BitBoardS, FindsByIndex) {
    const BBIntrinS s = sparse({3, 64 * 4 + 1, 64 * 9});
    EXPECT_EQ(s.find_bitboard(4), BITBOARD(2));
    EXPECT_EQ(s.find_bitboard(5), ALL);  // absent: all ones, not 0
    EXPECT_EQ(s.find_bitboard(-3), ALL);
    EXPECT_EQ(s.find_pos(4), std::make_pair(true, 1));
    EXPECT_EQ(s.find_pos(5), std::make_pair(false, 2));
    EXPECT_EQ(s.find_pos(10), std::make_pair(false, -1));

    auto lower = s.find_block(4, true);
    EXPECT_TRUE(lower.first);
    EXPECT_EQ(lower.second->index, 4);
    auto upper = s.find_block(4, false);
    EXPECT_FALSE(upper.first);
    EXPECT_EQ(upper.second->index, 9);
    EXPECT_FALSE(s.find_block(9, false).first);
    EXPECT_TRUE(s.find_block(9, false).second == s.elements.end());

    BBIntrinS m = s;
    auto it = m.find_block(9).second;
    it->bits |= 4;
    EXPECT_TRUE(m.is_bit_set(64 * 9 + 2));

    BBIntrinS unsorted(kBits);
    unsorted.elements = {{7, 1}, {2, 2}, {5, 4}};
    unsorted.sort();
    EXPECT_EQ(indices(unsorted), (std::vector<int>{2, 5, 7}));
}

TEST(BitBoardS, SingleBits) {
    BBIntrinS s(kBits);
    s.set_bit(130);
    s.set_bit(5);
    s.set_bit(130);
    s.set_bit(-4);  // no negative positions
    EXPECT_EQ(bits(s), (std::vector<int>{5, 130}));
    EXPECT_EQ(indices(s), (std::vector<int>{0, 2}));
    EXPECT_TRUE(s.is_bit_set(130));
    EXPECT_FALSE(s.is_bit_set(64));  // no record: not set, although find_bitboard(1) is all ones
    EXPECT_FALSE(s.is_bit_set(-1));
    s.erase_bit(5);
    EXPECT_EQ(indices(s), (std::vector<int>{0, 2}));  // the record stays
    EXPECT_EQ(s.lsbn64(), 130);
}

TEST(BitBoardS, UnionQuirks) {
    BBIntrinS a = sparse({1, 130});
    const BBIntrinS other = sparse({2, 300});  // index 4 only in other

    BBIntrinS b = a;
    b |= other;
    EXPECT_EQ(bits(b), (std::vector<int>{1, 2, 130}));  // 300 ignored

    b = a;
    b.set_bit(other);
    EXPECT_EQ(bits(b), (std::vector<int>{1, 2, 130, 300}));
    EXPECT_TRUE(well_formed(b));

    b = a;
    b &= other;
    EXPECT_EQ(bits(b), std::vector<int>{});
    EXPECT_EQ(indices(b), (std::vector<int>{0, 2}));  // zero records survive

    b = a;
    b.erase_bit(sparse({1, 2}));
    EXPECT_EQ(bits(b), std::vector<int>{130});
    EXPECT_EQ(indices(b), (std::vector<int>{0, 2}));
}

// Every operation of the sparse sets against the dense sets on seeded random contents.
TEST(BitBoardS, AgreesWithDenseSets) {
    std::mt19937_64 rng(20240516);
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Pair x = random_pair(rng), y = random_pair(rng);
        const BitBoardS lookup_x = x.s;  // the lookup-table forms

        const std::vector<int> want = bits(x.d);
        EXPECT_EQ(bits(x.s), want);
        EXPECT_EQ(x.s.popcn64(), x.d.popcn64());
        EXPECT_EQ(lookup_x.popcn64(), x.d.popcn64());
        EXPECT_EQ(x.s.lsbn64(), x.d.lsbn64());
        EXPECT_EQ(x.s.msbn64(), x.d.msbn64());
        EXPECT_EQ(lookup_x.lsbn64(), x.d.lsbn64());
        EXPECT_EQ(lookup_x.msbn64(), x.d.msbn64());
        for (int k = 0; k < 20; ++k) {
            const int v = static_cast<int>(rng() % kBits);
            EXPECT_EQ(x.s.popcn64(v), x.d.popcn64(v)) << v;
            EXPECT_EQ(lookup_x.popcn64(v), x.d.popcn64(v)) << v;
            EXPECT_EQ(x.s.is_bit_set(v), x.d.is_bit_set(v)) << v;
            // one query from an arbitrary bit: the record cursor has to find its place again
            x.d.init_scan(v, BB::SCAN_FORWARD);
            const int next = x.d.next_bit();
            x.d.init_scan(v, BB::SCAN_REVERSE);
            const int previous = x.d.previous_bit();
            EXPECT_EQ(x.s.next_bit(v), next) << v;
            EXPECT_EQ(x.s.previous_bit(v), previous) << v;
            EXPECT_EQ(std::as_const(x.s).next_bit(v), next) << v;
            EXPECT_EQ(std::as_const(x.s).previous_bit(v), previous) << v;
        }

        // scans: the BBIntrinS cursor, the record cursor of next_bit(int), the cursor-free forms
        const std::vector<int> back = reversed(want);
        if (!x.s.elements.empty()) {
            ASSERT_EQ(x.s.init_scan(BB::SCAN_FORWARD), 0);
            EXPECT_EQ(drain([&] { return x.s.next_bit(); }), want);
            ASSERT_EQ(x.s.init_scan(BB::SCAN_REVERSE), 0);
            EXPECT_EQ(drain([&] { return x.s.previous_bit(); }), back);
        }
        EXPECT_EQ(dense_forward(x.d), want);
        EXPECT_EQ(dense_reverse(x.d), back);
        int b = -1;
        EXPECT_EQ(drain([&] { return b = x.s.next_bit(b); }), want);
        b = -1;
        EXPECT_EQ(drain([&] { return b = x.s.previous_bit(b); }), back);
        b = -1;
        EXPECT_EQ(drain([&] { return b = std::as_const(x.s).next_bit(b); }), want);
        b = -1;
        EXPECT_EQ(drain([&] { return b = std::as_const(x.s).previous_bit(b); }), back);
        b = -1;
        BitBoardS plain = x.s;
        EXPECT_EQ(drain([&] { return b = plain.next_bit(b); }), want);
        b = -1;
        EXPECT_EQ(drain([&] { return b = plain.previous_bit(b); }), back);

        // range set, init and clear
        const int low = static_cast<int>(rng() % kBits);
        const int high = low + static_cast<int>(rng() % (kBits - low));
        {
            Pair p = x;
            ASSERT_EQ(p.s.set_bit(low, high), 0);
            p.d.set_bit(low, high);
            EXPECT_EQ(bits(p.s), bits(p.d)) << low << ".." << high;
            EXPECT_TRUE(well_formed(p.s));

            p.s.init_bit(low, high);
            p.d.erase_all();
            p.d.set_bit(low, high);
            EXPECT_EQ(bits(p.s), bits(p.d));
            EXPECT_EQ(p.s.elements.size(), static_cast<std::size_t>(high / 64 - low / 64 + 1));
        }
        for (const std::pair<int, int>& r :
             {std::make_pair(low, high), std::make_pair(low, -1), std::make_pair(-1, high), std::make_pair(low, low)}) {
            BBIntrinS s = x.s;
            BBIntrin d = x.d;
            ASSERT_EQ(s.clear_bit(r.first, r.second), 0);
            const int from = r.first == -1 ? 0 : r.first;
            const int to = r.second == -1 ? kBits - 1 : r.second;
            for (int v = from; v <= to; ++v) d.erase_bit(v);
            EXPECT_EQ(bits(s), bits(d)) << r.first << ".." << r.second;
            EXPECT_TRUE(well_formed(s));
            // the records of the end blocks stay, those between go
            std::vector<int> kept;
            for (const auto& e : x.s.elements)
                if ((r.first != -1 && e.index <= r.first / 64) || (r.second != -1 && e.index >= r.second / 64))
                    kept.push_back(e.index);
            EXPECT_EQ(indices(s), kept);
        }

        // set operations
        {
            BBIntrinS s = x.s;
            BBIntrin d = x.d;
            s.set_bit(y.s);
            d |= y.d;
            EXPECT_EQ(bits(s), bits(d));
            EXPECT_TRUE(well_formed(s));

            BBIntrinS res(kBits);
            res.set_bit(7);  // dropped
            OR(x.s, y.s, res);
            EXPECT_EQ(bits(res), bits(d));
            EXPECT_TRUE(well_formed(res));
            OR(res, x.s, res);  // res as an operand
            EXPECT_EQ(bits(res), bits(d));

            s = x.s;
            d = x.d;
            s &= y.s;
            d &= y.d;
            EXPECT_EQ(bits(s), bits(d));
            EXPECT_EQ(indices(s), indices(x.s));  // no record removed

            s = x.s;
            s.erase_bit(y.s);
            ERASE(x.d, y.d, d);
            EXPECT_EQ(bits(s), bits(d));
            EXPECT_EQ(indices(s), indices(x.s));

            // |= ORs only the blocks the set holds a record for
            s = x.s;
            d = x.d;
            s |= y.s;
            for (const auto& e : x.s.elements) d.blocks[e.index] |= y.d.blocks[e.index];
            EXPECT_EQ(bits(s), bits(d));
            EXPECT_EQ(indices(s), indices(x.s));

            const int first = static_cast<int>(rng() % (kBits / 64));
            const int last = first + static_cast<int>(rng() % (kBits / 64 - first));
            s = x.s;
            d = x.d;
            s.set_block(first, y.s);
            or_blocks(d, y.d, first, kBits / 64 - 1);
            EXPECT_EQ(bits(s), bits(d)) << first;
            EXPECT_TRUE(well_formed(s));
            s = x.s;
            d = x.d;
            s.set_block(first, last, y.s);
            or_blocks(d, y.d, first, last);
            EXPECT_EQ(bits(s), bits(d)) << first << ".." << last;
            EXPECT_TRUE(well_formed(s));
        }
    }
}

// Each set keeps its own scan position: scans of two sets taken in turns return what each
// returns alone, also when one set has far more records than the other.
TEST(BitBoardS, InterleavedScansOfTwoSets) {
    std::mt19937_64 rng(77);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Pair x = random_pair(rng);
        BBIntrinS y = sparse({1, 2, static_cast<int>(rng() % kBits)});
        const std::vector<int> want_x = bits(x.s), want_y = bits(y);

        // -1 ends a scan; a finished scan stays at -2 while the other goes on
        const auto step = [](int& at, std::vector<int>& got, const std::function<int(int)>& f) {
            if (at == -2) return;
            at = f(at);
            if (at == -1)
                at = -2;
            else
                got.push_back(at);
        };
        std::vector<int> got_x, got_y;
        int a = -1, b = -1;
        while (a != -2 || b != -2) {
            step(a, got_x, [&](int bit) { return x.s.next_bit(bit); });
            step(b, got_y, [&](int bit) { return y.next_bit(bit); });
        }
        EXPECT_EQ(got_x, want_x);
        EXPECT_EQ(got_y, want_y);

        got_x.clear();
        got_y.clear();
        a = b = -1;
        while (a != -2 || b != -2) {
            step(a, got_x, [&](int bit) { return x.s.previous_bit(bit); });
            step(b, got_y, [&](int bit) { return y.previous_bit(bit); });
        }
        EXPECT_EQ(got_x, reversed(want_x));
        EXPECT_EQ(got_y, reversed(want_y));

        // the BBIntrinS cursors, one forward and one reverse, in turns
        if (x.s.elements.empty()) continue;
        x.s.init_scan(BB::SCAN_FORWARD);
        y.init_scan(BB::SCAN_REVERSE);
        got_x.clear();
        got_y.clear();
        for (bool more = true; more;) {
            const int p = x.s.next_bit(), q = y.previous_bit();
            if (p != -1) got_x.push_back(p);
            if (q != -1) got_y.push_back(q);
            more = p != -1 || q != -1;
        }
        EXPECT_EQ(got_x, want_x);
        EXPECT_EQ(got_y, reversed(want_y));
    }
}

// Removing records under a scan in progress leaves positions that no longer hold the bit's
// block; the scans go on from the bit, never past the records.
TEST(BitBoardS, StalePositionsAreFoundAgain) {
    BBIntrinS s = sparse({1, 70, 140, 200, 300, 640, 700});
    EXPECT_EQ(s.next_bit(-1), 1);
    EXPECT_EQ(s.next_bit(1), 70);
    EXPECT_EQ(s.next_bit(70), 140);
    EXPECT_EQ(s.next_bit(140), 200);  // position 3
    s.clear_bit(-1, 150);             // positions shift down by two
    EXPECT_EQ(s.next_bit(200), 300);
    EXPECT_EQ(s.next_bit(300), 640);
    s.clear_bit(500, -1);  // the position is now past the last record
    EXPECT_EQ(s.next_bit(640), -1);
    EXPECT_EQ(s.previous_bit(640), 300);
    EXPECT_EQ(s.previous_bit(300), 200);
    EXPECT_EQ(s.previous_bit(200), -1);
    EXPECT_EQ(s.previous_bit(-5), -1);  // nothing lies before a negative position
    EXPECT_EQ(s.next_bit(-5), 200);     // everything lies after one

    // the BBIntrinS cursor on a record that is gone ends the scan instead of reading past the list
    BBIntrinS t = sparse({1, 70, 140});
    t.init_scan(BB::SCAN_REVERSE);
    EXPECT_EQ(t.previous_bit(), 140);
    t.clear_bit(64, -1);
    EXPECT_EQ(t.previous_bit(), -1);
    BBIntrinS fresh(kBits);  // never positioned
    fresh.set_bit(3);
    EXPECT_EQ(fresh.next_bit(), -1);
    EXPECT_EQ(fresh.previous_bit(), -1);
}

TEST(BitBoardS, EmptySets) {
    BBIntrinS s(kBits);
    BitBoardS& base = s;
    EXPECT_EQ(s.lsbn64(), -1);
    EXPECT_EQ(s.msbn64(), -1);
    EXPECT_EQ(s.popcn64(), 0);
    EXPECT_EQ(s.popcn64(10), 0);
    EXPECT_EQ(base.next_bit(-1), -1);
    EXPECT_EQ(base.previous_bit(-1), -1);
    EXPECT_EQ(base.next_bit(10), -1);
    int pos = 42;
    EXPECT_EQ(s.lsbn64(pos), -1);
    EXPECT_EQ(pos, 42);
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(s.init_scan(BB::SCAN_FORWARD), -1); }), "");
    EXPECT_EQ(s.next_bit(), -1);

    // zero records only: scans run and find nothing
    s.elements = {{2, 0}, {5, 0}};
    ASSERT_EQ(s.init_scan(BB::SCAN_FORWARD), 0);
    EXPECT_EQ(s.next_bit(), -1);
    ASSERT_EQ(s.init_scan(BB::SCAN_REVERSE), 0);
    EXPECT_EQ(s.previous_bit(), -1);
    EXPECT_EQ(base.next_bit(-1), -1);
    EXPECT_EQ(base.previous_bit(200), -1);
}

TEST(BitBoardS, CursorForms) {
    BBIntrinS s = sparse({5, 64, 900});
    ASSERT_EQ(s.init_scan(BB::SCAN_FORWARD_DEL), 0);
    EXPECT_EQ(s.scan_pos, 0);
    ASSERT_EQ(s.init_scan(BB::SCAN_REVERSE_DEL), 0);
    EXPECT_EQ(s.scan_pos, 2);
    ASSERT_EQ(s.init_scan(BB::SCAN_REVERSE), 0);
    EXPECT_EQ(std::make_pair(s.scan_pos, s.scan_bit), std::make_pair(2, 64));
    ASSERT_EQ(s.init_scan(BB::SCAN_FORWARD), 0);
    EXPECT_EQ(std::make_pair(s.scan_pos, s.scan_bit), std::make_pair(0, 65));
    EXPECT_EQ(s.next_bit(), 5);
    EXPECT_EQ(std::make_pair(s.scan_pos, s.scan_bit), std::make_pair(0, 5));
    EXPECT_EQ(s.next_bit(), 64);
    EXPECT_EQ(std::make_pair(s.scan_pos, s.scan_bit), std::make_pair(1, 0));

    BBIntrinS copy(s);  // a copy is not positioned
    EXPECT_EQ(copy.scan_pos, -1);
    EXPECT_EQ(copy.next_bit(), -1);
    BBIntrinS assigned(kBits);
    assigned = s;  // assignment carries the cursor
    EXPECT_EQ(assigned.next_bit(), 900);
    EXPECT_EQ(assigned.next_bit(), -1);
    EXPECT_EQ(std::make_pair(assigned.scan_pos, assigned.scan_bit), std::make_pair(2, 4));  // unchanged on -1

    // a reverse step right after a forward start takes the whole record
    s.init_scan(BB::SCAN_FORWARD);
    EXPECT_EQ(s.previous_bit(), 5);
}

TEST(BitBoardS, RangeErrors) {
    const std::string line = "Error in set bit in range\n";
    const std::vector<int> start{3, 64, 200};
    struct Case {
        const char* what;
        std::function<int(BBIntrinS&)> op;
    };
    const Case cases[] = {
        {"set_bit(-1, 4)", [](BBIntrinS& s) { return s.set_bit(-1, 4); }},
        {"set_bit(5, 4)", [](BBIntrinS& s) { return s.set_bit(5, 4); }},
        {"clear_bit(5, 4)", [](BBIntrinS& s) { return s.clear_bit(5, 4); }},
        {"clear_bit(-2, 100)", [](BBIntrinS& s) { return s.clear_bit(-2, 100); }},
        {"clear_bit(10, -7)", [](BBIntrinS& s) { return s.clear_bit(10, -7); }},
        {"clear_bit(-5, -1)", [](BBIntrinS& s) { return s.clear_bit(-5, -1); }},
        {"init_bit(5, 4)",
         [](BBIntrinS& s) {
             s.init_bit(5, 4);
             return -1;
         }},
        {"init_bit(-3, 4)",
         [](BBIntrinS& s) {
             s.init_bit(-3, 4);
             return -1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BBIntrinS s = sparse(start);
        int result = 0;
        EXPECT_EQ(stderr_of([&] { result = c.op(s); }), line);
        EXPECT_EQ(result, -1);
        EXPECT_EQ(bits(s), start);
        EXPECT_EQ(indices(s), (std::vector<int>{0, 1, 3}));
    }

    BBIntrinS s = sparse(start);
    EXPECT_EQ(stderr_of([&] { EXPECT_EQ(s.init_scan(static_cast<BB::scan_types>(7)), -1); }), "bad scan type\n");
}

TEST(BitBoardS, PrintAndText) {
    const BBIntrinS s = sparse({1, 70, 640});
    std::ostringstream o;
    s.print(o, true);
    EXPECT_EQ(o.str(), "[1 70 640 (3)]");
    o.str("");
    s.print(o, false);
    EXPECT_EQ(o.str(), "[1 70 640 ]");

    const BBIntrinS empty(kBits);
    o.str("");
    empty.print(o, true);
    EXPECT_EQ(o.str(), "[]");

    testing::internal::CaptureStdout();
    const std::string text = s.to_string();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[1 70 640 (3)]");
    EXPECT_EQ(text, "[1 70 640 (3)]");
    testing::internal::CaptureStdout();
    EXPECT_EQ(empty.to_string(), "[(0)]");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[]");
}

}  // namespace
