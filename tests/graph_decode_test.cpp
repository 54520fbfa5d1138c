#include "graph/decode.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bitsets/bbintrin.h"
#include "graph/logger.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;

// Keeps a copy of every Logger line written while it lives.

TEST(DecodeReverseInPlace, InvertsAndLeavesGapsAndRepeatsAsDocumented) {
    struct Case {
        V in, out;
    } cases[] = {
        {{2, 0, 1}, {1, 2, 0}},
        {{}, {}},
        {{0}, {0}},
        {{3, 1, 0, 2}, {2, 1, 3, 0}},
        // not permutations: nobody names 0 or 2, so they stay 0; the last of the repeats wins
        {{1, 1, 1}, {0, 2, 0}},
        {{1, 1, 0}, {2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.in));
        V v = c.in;
        Decode::reverse_in_place(v);
        EXPECT_EQ(v, c.out);
    }

    V v{4, 2, 0, 3, 1};
    Decode::reverse_in_place(v);
    Decode::reverse_in_place(v);
    EXPECT_EQ(v, (V{4, 2, 0, 3, 1}));
}

TEST(DecodeReverseInPlace, EntryOutsideTheListThrowsAndKeepsIt) {
    for (const V& bad : {V{0, 3, 1}, V{0, -1, 1}, V{1}}) {
        SCOPED_TRACE(::testing::PrintToString(bad));
        V v = bad;
        EXPECT_THROW(Decode::reverse_in_place(v), std::out_of_range);
        EXPECT_EQ(v, bad);
    }
}

TEST(DecodeList, MapsBackNewestOrderingFirst) {
    Decode d;
    EXPECT_EQ(d.decode_list({4, 0, 7}), (V{4, 0, 7}));  // nothing stored: unchanged

    d.add_ordering({2, 0, 1});
    EXPECT_EQ(d.decode_list({0, 2}), (V{2, 1}));
    EXPECT_EQ(d.decode_list({}), V{});

    // [0, 2] -> by [1, 2, 0] -> [1, 0] -> by [2, 0, 1] -> [0, 2]
    d.add_ordering({1, 2, 0});
    EXPECT_EQ(d.decode_list({0, 2}), (V{0, 2}));
    ASSERT_EQ(d.orderings.size(), 2u);

    d.clear();
    EXPECT_TRUE(d.orderings.empty());
    EXPECT_EQ(d.decode_list({1, 2}), (V{1, 2}));
}

TEST(DecodeList, DecodeWritesTheSameIntoAFreshOut) {
    Decode d;
    V out{9, 9, 9, 9};
    d.decode({3, 1}, out);
    EXPECT_EQ(out, (V{3, 1}));

    d.add_ordering({2, 0, 1});
    d.add_ordering({1, 2, 0});
    d.decode({0, 2, 1}, out);
    EXPECT_EQ(out, d.decode_list({0, 2, 1}));

    V same{0, 2};  // in and out may be one vector
    d.decode(same, same);
    EXPECT_EQ(same, (V{0, 2}));
}

// A vertex outside an ordering used to be read past its end; now it throws and nothing is written.
TEST(DecodeList, VertexOutsideAnOrderingThrowsWithoutWriting) {
    Decode d;
    d.add_ordering({2, 0, 1});
    for (const V& bad : {V{0, 3}, V{-1}, V{1, 2, 5}}) {
        SCOPED_TRACE(::testing::PrintToString(bad));
        EXPECT_THROW(d.decode_list(bad), std::out_of_range);
        V out{7, 7};
        EXPECT_THROW(d.decode(bad, out), std::out_of_range);
        EXPECT_EQ(out, (V{7, 7}));
    }

    // The newest ordering maps into numbers the older, shorter one does not have.
    Decode inner;
    inner.add_ordering({1, 0});
    inner.add_ordering({2, 0, 1});
    EXPECT_EQ(inner.decode_list({1}), (V{1}));
    try {
        inner.decode_list({0});
        ADD_FAILURE() << "no exception";
    } catch (const std::out_of_range& e) {
        EXPECT_NE(std::string(e.what()).find("vertex 2"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Decode::decode_list"), std::string::npos) << e.what();
    }
}

TEST(GraphMapBuild, MapsIndexMapsBothWays) {
    GraphMap m;
    V l{0, 1, 2}, r{2, 0, 1};
    LogCapture log;
    EXPECT_EQ(m.build_mapping(l, r, "L", "R"), 0);
    EXPECT_EQ(m.l2r, (V{2, 0, 1}));
    EXPECT_EQ(m.r2l, (V{1, 2, 0}));
    EXPECT_EQ(m.name_l, "L");
    EXPECT_EQ(m.name_r, "R");
    EXPECT_EQ(m.order_l, l);
    EXPECT_EQ(m.order_r, r);
    EXPECT_EQ(log.text(), "");

    // Vertex v has left number l[v] and right number r[v]: l2r[l[v]] == r[v].
    V l2{3, 0, 2, 1}, r2{1, 3, 0, 2};
    ASSERT_EQ(m.build_mapping(l2, r2, "a", "b"), 0);
    for (int v = 0; v < 4; ++v) {
        EXPECT_EQ(m.l2r[l2[v]], r2[v]);
        EXPECT_EQ(m.r2l[r2[v]], l2[v]);
    }

    V e1, e2;
    EXPECT_EQ(m.build_mapping(e1, e2, "x", "y"), 0);
    EXPECT_TRUE(m.l2r.empty());
    EXPECT_TRUE(m.r2l.empty());
}

TEST(GraphMapBuild, OrderingsThatDoNotCorrespondAreRefused) {
    GraphMap m;
    V l{0, 1, 2}, r{0, 0, 1};
    LogCapture log;
    EXPECT_EQ(m.build_mapping(l, r, "L", "R"), -1);
    EXPECT_NE(log.text().find("bizarre ordering"), std::string::npos);
    EXPECT_TRUE(m.order_l.empty());  // orderings stored only on success
    EXPECT_TRUE(m.order_r.empty());
    EXPECT_EQ(m.name_l, "L");  // maps and names stay as computed
}

// Orderings of different sizes used to read past the shorter one.
TEST(GraphMapBuild, OrderingsOfDifferentSizesAreRefusedUntouched) {
    GraphMap m;
    V l{1, 0}, r{0, 1};
    ASSERT_EQ(m.build_mapping(l, r, "L", "R"), 0);

    for (const auto& sizes :
         {std::pair<V, V>{{0, 1, 2}, {1, 0}}, std::pair<V, V>{{0}, {0, 1, 2}}, std::pair<V, V>{{}, {0}}}) {
        V a = sizes.first, b = sizes.second;
        SCOPED_TRACE(::testing::PrintToString(a) + " " + ::testing::PrintToString(b));
        LogCapture log;
        EXPECT_EQ(m.build_mapping(a, b, "X", "Y"), -1);
        EXPECT_NE(log.text().find("bizarre ordering"), std::string::npos);
        EXPECT_EQ(m.l2r, (V{1, 0}));
        EXPECT_EQ(m.name_l, "L");
        EXPECT_EQ(m.order_l, l);
    }
}

TEST(GraphMapBuild, EntryOutsideTheOrderingThrows) {
    GraphMap m;
    V l{0, 3, 1}, r{0, 1, 2};
    EXPECT_THROW(m.build_mapping(l, r, "L", "R"), std::out_of_range);
    EXPECT_THROW(m.build_mapping(r, l, "L", "R"), std::out_of_range);
    EXPECT_TRUE(m.order_l.empty());
}

TEST(GraphMapL2R, SetsTheRightNumbersOfTheSet) {
    GraphMap m;
    V l{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, r{9, 8, 7, 6, 5, 4, 3, 2, 1, 0};
    ASSERT_EQ(m.build_mapping(l, r, "id", "rev"), 0);

    BBIntrin from(10, true), to(10, true);
    from.set_bit(0);
    from.set_bit(3);
    to.set_bit(5);

    m.map_l2r(from, to, false);  // images 9 and 6 join the 5 already there
    EXPECT_TRUE(to.is_bit_set(9));
    EXPECT_TRUE(to.is_bit_set(6));
    EXPECT_TRUE(to.is_bit_set(5));
    EXPECT_EQ(to.popcn64(), 3);

    m.map_l2r(from, to, true);
    EXPECT_FALSE(to.is_bit_set(5));
    EXPECT_EQ(to.popcn64(), 2);
    EXPECT_EQ(from.popcn64(), 2);  // the scan is not destructive
}

}  // namespace
