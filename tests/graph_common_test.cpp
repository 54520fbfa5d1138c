/*
 * Checks, with GoogleTest, the shared helpers of the graph code: the move-only stack_t, the
 * deep-copying my_array, print_vector's text format, the index comparators, exit_process's exit
 * status and cgroup_memory_left over fixture trees. Most tests set up their input by writing
 * public fields such as items, top, data and size directly, then compare against literal
 * expectations. Table-driven tests wrap each case in SCOPED_TRACE so a failure names its case. The
 * cgroup test writes a throwaway tree under the temporary folder and passes its three paths in
 * place of the system ones, so the result does not depend on the machine running it.
 */
#include "graph/common.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <new>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include <unistd.h>

namespace {

// Copies only the live part, items[0] up to items[top], into a vector so one EXPECT_EQ compares a
// whole stack; slots at or above top are ignored.
std::vector<int> contents(const com::stack_t<int>& s) { return std::vector<int>(s.items, s.items + s.top); }

TEST(StackTest, PushBottom) {
    com::stack_t<int> s;
    s.init(5);
    // On an empty stack push_bottom simply puts 9 at index 0 and raises top to 1.
    s.push_bottom(9);
    EXPECT_EQ(contents(s), (std::vector<int>{9}));

    // [a, b, c] with a at the bottom: x takes the bottom, a moves to the top.
    s.top = 0;
    // Filled by hand through the public fields, giving [1, 2, 3] with top 3 in a capacity of 5.
    for (int v : {1, 2, 3}) s.items[s.top++] = v;
    // Traced: 7 is written at index 0, the old bottom 1 is appended at index 3, and top becomes 4.
    s.push_bottom(7);
    EXPECT_EQ(contents(s), (std::vector<int>{7, 2, 3, 1}));
}

TEST(StackTest, InitReplacesArrayAndEmpties) {
    com::stack_t<int> s;
    // A default-constructed stack owns no array.
    EXPECT_EQ(s.top, 0);
    EXPECT_EQ(s.items, nullptr);

    // init(0) leaves an empty stack; items is not checked here.
    s.init(0);
    EXPECT_EQ(s.top, 0);

    s.init(3);
    s.items[s.top++] = 4;
    s.init(10);  // the first array is freed (the sanitizer build checks for leaks)
    EXPECT_EQ(s.top, 0);
    // Filling all ten slots shows the capacity comes from the latest init, not the first one of 3.
    for (int i = 0; i < 10; ++i) s.items[s.top++] = i;
    EXPECT_EQ(s.top, 10);
}

TEST(StackTest, NegativeInitThrowsAndKeepsTheStack) {
    com::stack_t<int> s;
    s.init(2);
    s.items[s.top++] = 5;
    int* before = s.items;
    // The count is negative, so the array allocation throws. The checks below require that the old
    // array and its one entry are still in place afterwards.
    EXPECT_THROW(s.init(-1), std::bad_array_new_length);
    EXPECT_EQ(s.items, before);
    EXPECT_EQ(contents(s), (std::vector<int>{5}));
}

// A shallow copy would free the same array twice.
TEST(StackTest, MovesInsteadOfCopies) {
    // Checked at compile time, so a wrong member set fails the build instead of the run. The
    // nothrow move is what the vector section below relies on when it relocates stacks.
    static_assert(!std::is_copy_constructible<com::stack_t<int>>::value, "");
    static_assert(!std::is_copy_assignable<com::stack_t<int>>::value, "");
    static_assert(std::is_nothrow_move_constructible<com::stack_t<int>>::value, "");

    com::stack_t<int> a;
    a.init(4);
    a.items[a.top++] = 1;
    a.items[a.top++] = 2;

    com::stack_t<int> b(std::move(a));
    // The moved-from stack is left with no array and top 0, so its destructor has nothing to free.
    EXPECT_EQ(a.items, nullptr);
    EXPECT_EQ(a.top, 0);
    EXPECT_EQ(contents(b), (std::vector<int>{1, 2}));

    com::stack_t<int> c;
    c.init(8);
    // c already owns an 8-slot array. Move assignment replaces it, and the contents come from b.
    c = std::move(b);
    EXPECT_EQ(contents(c), (std::vector<int>{1, 2}));

    // Usable as an element of a growing container.
    std::vector<com::stack_t<int>> stacks(3);
    for (auto& s : stacks) s.init(2);
    stacks.emplace_back(std::move(c));
    // Growing from 4 to 20 elements reallocates the vector. The stack moved in at index 3 must
    // keep its entries through every relocation.
    stacks.resize(20);
    EXPECT_EQ(contents(stacks[3]), (std::vector<int>{1, 2}));
}

TEST(MyArrayTest, FillsAndSizes) {
    // The arguments are the element count and the fill value.
    com::my_array<int> a(4, -3);
    EXPECT_EQ(a.size, 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(a.data[i], -3);

    com::my_array<int> empty(0, 7);
    EXPECT_EQ(empty.size, 0u);

    // The largest size_t count of ints cannot be allocated. The test expects bad_array_new_length
    // here, not bad_alloc or a wrapped size.
    EXPECT_THROW(com::my_array<int>(std::numeric_limits<std::size_t>::max(), 0), std::bad_array_new_length);
}

TEST(MyArrayTest, CopiesAreDeep) {
    com::my_array<int> a(3, 1);
    com::my_array<int> b(a);
    // Writing through the copy must leave the source alone, and the two must own different
    // buffers.
    b.data[0] = 9;
    EXPECT_EQ(a.data[0], 1);
    EXPECT_NE(a.data, b.data);

    com::my_array<int> c(1, 0);
    // Assigning a 3-element array onto a 1-element one resizes the target to 3.
    c = a;
    // A later change to a must not reach c.
    a.data[2] = 5;
    EXPECT_EQ(c.size, 3u);
    EXPECT_EQ(c.data[2], 1);

    com::my_array<int> d(std::move(c));
    // The move leaves c with null data and size 0.
    EXPECT_EQ(c.data, nullptr);
    EXPECT_EQ(c.size, 0u);
    EXPECT_EQ(d.size, 3u);
    EXPECT_EQ(d.data[1], 1);
}

TEST(PrintVectorTest, Formats) {
    struct Case {
        std::vector<int> v;
        bool end_line;
        std::string expected;
    };
    // Each element is followed by a space, then " [size]" is appended. So {3, 7} gives "3 " + "7 "
    // + " [2]", {} gives only " [0]", and end_line adds "\n".
    const Case cases[] = {
        {{3, 7}, false, "3 7  [2]"}, {{3, 7}, true, "3 7  [2]\n"}, {{}, false, " [0]"},
        {{}, true, " [0]\n"},        {{-1}, false, "-1  [1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        std::ostringstream o;
        com::print_vector(c.v, o, c.end_line);
        EXPECT_EQ(o.str(), c.expected);
    }
}

TEST(ComparatorTest, OrderIndicesByValue) {
    const std::vector<int> val{5, 1, 5, 3};
    const std::vector<int> tb{0, 0, 2, 0};
    std::vector<int> idx{0, 1, 2, 3};

    // Indices are ordered by val[index]. With values 5, 1, 5, 3 this gives 1 (1), 3 (3), 0 (5), 2
    // (5); stable_sort keeps the tied 0 and 2 in input order.
    std::stable_sort(idx.begin(), idx.end(), com::has_smaller_val<int>(val));
    EXPECT_EQ(idx, (std::vector<int>{1, 3, 0, 2}));

    // Descending from [1, 3, 0, 2]: 0 and 2 tie at 5 and keep their current order, then come 3 and
    // 1.
    std::stable_sort(idx.begin(), idx.end(), com::has_greater_val<int>(val));
    EXPECT_EQ(idx, (std::vector<int>{0, 2, 3, 1}));

    // Vertices 0 and 2 tie on val; tb decides.
    com::has_smaller_val_with_tb<int> smaller(val, tb);
    // val ties at 5, and tb[0] = 0 < tb[2] = 2, so 0 is the smaller.
    EXPECT_TRUE(smaller(0, 2));
    EXPECT_FALSE(smaller(2, 0));
    // An index is never smaller or greater than itself, as std::sort requires of a strict
    // ordering.
    EXPECT_FALSE(smaller(0, 0));
    // val decides before tb: val[1] = 1 is below 5.
    EXPECT_TRUE(smaller(1, 0));
    com::has_greater_val_with_tb<int> greater(val, tb);
    EXPECT_TRUE(greater(2, 0));
    EXPECT_FALSE(greater(0, 2));
    EXPECT_FALSE(greater(0, 0));
    EXPECT_TRUE(greater(0, 1));

    idx = {0, 1, 2, 3};
    std::sort(idx.begin(), idx.end(), com::has_greater_val_with_tb<int>(val, tb));
    // With tb breaking the tie, the unstable std::sort still has one answer: 2 before 0 (tb 2 over
    // 0), then 3, then 1.
    EXPECT_EQ(idx, (std::vector<int>{2, 0, 3, 1}));

    const std::vector<double> w{0.5, 0.25};
    // The comparators are templates and work on double values as well.
    EXPECT_TRUE(com::has_greater_val<double>(w)(0, 1));
}

TEST(ExitProcessDeathTest, ExitsWithStatus) {
    // EXPECT_EXIT runs the block in a child process and matches its stderr against the text. An
    // argument of -1 is expected to show up as status 255, the low eight bits that an exit status
    // keeps.
    EXPECT_EXIT(
        {
            std::cerr << "ending on purpose";
            com::exit_process(-1);
        },
        ::testing::ExitedWithCode(255), "ending on purpose");
    // An empty pattern accepts any stderr output.
    EXPECT_EXIT(com::exit_process(0), ::testing::ExitedWithCode(0), "");
}

// What the memory cgroups leave, read from a fixture tree of each layout: the process's cgroup and
// each one above it count, the least wins; "max", v1's near-2^63 "no limit", a limit without its
// usage file and a cgroup that is not there set none.
TEST(CgroupMemoryTest, LeastLeftOverTheCgroupAndThoseAboveInEitherVersion) {
    namespace fs = std::filesystem;
    // The process id in the name keeps parallel runs apart. remove_all clears whatever an earlier
    // run left behind.
    const fs::path root = fs::temp_directory_path() / ("vardok_cgroup_fixture_" + std::to_string(getpid()));
    fs::remove_all(root);
    // Creates the folders a file needs and ends the text with a newline, as the kernel's own files
    // do.
    auto write = [&](const fs::path& file, const std::string& text) {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text << "\n";
    };
    const std::string v1_none = "9223372036854771712";
    // The expected result when nothing sets a limit.
    const double none = std::numeric_limits<double>::infinity();
    struct Case {
        const char* name;
        std::string proc;                                        // the /proc/self/cgroup lines
        std::vector<std::pair<std::string, std::string>> files;  // under v2/ and v1/
        double left;
    };
    // Example, "a parent's tighter limit" in v2: a/b leaves 1000 - 300 = 700, a has "max" and sets
    // nothing, and the root leaves 5000 - 4600 = 400. The least, 400, wins. Usage over the limit
    // gives 0, not a negative value.
    const Case cases[] = {
        {"v2, the cgroup's own limit",
         "0::/a/b\n",
         {{"v2/a/b/memory.max", "1000"}, {"v2/a/b/memory.current", "300"}},
         700},
        {"v2, a parent's tighter limit",
         "0::/a/b/\n",
         {{"v2/a/b/memory.max", "1000"},
          {"v2/a/b/memory.current", "300"},
          {"v2/a/memory.max", "max"},
          {"v2/a/memory.current", "9000"},
          {"v2/memory.max", "5000"},
          {"v2/memory.current", "4600"}},
         400},
        {"v2, usage beyond the limit", "0::/a\n", {{"v2/a/memory.max", "1000"}, {"v2/a/memory.current", "1200"}}, 0},
        {"v2, no limit", "0::/a\n", {{"v2/a/memory.max", "max"}, {"v2/a/memory.current", "300"}}, none},
        {"v1, among other controllers",
         "12:pids:/a\n5:cpu,cpuacct:/a\n4:memory:/a/b\n0::/\n",
         {{"v1/a/b/memory.limit_in_bytes", "2000"},
          {"v1/a/b/memory.usage_in_bytes", "500"},
          {"v1/a/memory.limit_in_bytes", v1_none},
          {"v1/a/memory.usage_in_bytes", "100"}},
         1500},
        {"v1, a parent's tighter limit",
         "4:memory:/a/b\n",
         {{"v1/a/b/memory.limit_in_bytes", v1_none},
          {"v1/a/b/memory.usage_in_bytes", "500"},
          {"v1/memory.limit_in_bytes", "3000"},
          {"v1/memory.usage_in_bytes", "2900"}},
         100},
        {"v1, memory listed with another controller",
         "7:cpuacct,memory:/a\n",
         {{"v1/a/memory.limit_in_bytes", "800"}, {"v1/a/memory.usage_in_bytes", "200"}},
         600},
        {"v1, no limit anywhere",
         "4:memory:/a\n",
         {{"v1/a/memory.limit_in_bytes", v1_none},
          {"v1/a/memory.usage_in_bytes", "100"},
          {"v1/memory.limit_in_bytes", v1_none},
          {"v1/memory.usage_in_bytes", "100"}},
         none},
        {"v1, a cgroup seen from inside its own namespace: only the root is there",
         "4:memory:/docker/abc\n",
         {{"v1/memory.limit_in_bytes", "4000"}, {"v1/memory.usage_in_bytes", "1000"}},
         3000},
        {"v1, a limit without its usage", "4:memory:/a\n", {{"v1/a/memory.limit_in_bytes", "800"}}, none},
        {"a controller named like memory is not memory",
         "4:memory_x:/a\n",
         {{"v1/a/memory.limit_in_bytes", "800"}, {"v1/a/memory.usage_in_bytes", "200"}},
         none},
        {"both versions, v1 tighter",
         "4:memory:/a\n0::/b\n",
         {{"v1/a/memory.limit_in_bytes", "800"},
          {"v1/a/memory.usage_in_bytes", "200"},
          {"v2/b/memory.max", "1000"},
          {"v2/b/memory.current", "100"}},
         600},
        {"both versions, v2 tighter",
         "4:memory:/a\n0::/b\n",
         {{"v1/a/memory.limit_in_bytes", "800"},
          {"v1/a/memory.usage_in_bytes", "200"},
          {"v2/b/memory.max", "1000"},
          {"v2/b/memory.current", "700"}},
         300},
        {"both versions, a v2 parent tighter",
         "0::/b/c\n4:memory:/a\n",
         {{"v1/a/memory.limit_in_bytes", "800"},
          {"v1/a/memory.usage_in_bytes", "200"},
          {"v2/b/c/memory.max", "2000"},
          {"v2/b/c/memory.current", "100"},
          {"v2/b/memory.max", "1000"},
          {"v2/b/memory.current", "900"}},
         100},
        {"both versions, only v2 limited",
         "4:memory:/a\n0::/b\n",
         {{"v1/a/memory.limit_in_bytes", v1_none},
          {"v1/a/memory.usage_in_bytes", "200"},
          {"v2/b/memory.max", "1000"},
          {"v2/b/memory.current", "100"}},
         900},
        {"a path without its leading slash still reaches the root",
         "4:memory:a\n",
         {{"v1/memory.limit_in_bytes", "900"}, {"v1/memory.usage_in_bytes", "100"}},
         800},
        {"no memory line",
         "3:cpu:/a\n",
         {{"v1/a/memory.limit_in_bytes", "800"}, {"v1/a/memory.usage_in_bytes", "200"}},
         none},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty tree, so files from the previous case cannot affect it.
        fs::remove_all(root);
        fs::create_directories(root / "v1");
        fs::create_directories(root / "v2");
        std::ofstream(root / "cgroup") << c.proc;
        for (const auto& f : c.files) write(root / f.first, f.second);
        // The three paths stand for the process's cgroup list and the v2 and v1 roots. A v2 line
        // "0::/a/b" is looked up under v2/a/b, and a v1 memory line under v1.
        EXPECT_EQ(com::cgroup_memory_left((root / "cgroup").string(), (root / "v2").string(), (root / "v1").string()),
                  c.left);
    }
    // A cgroup list that cannot be read gives no limit rather than an error.
    EXPECT_EQ(com::cgroup_memory_left((root / "missing").string(), (root / "v2").string(), (root / "v1").string()),
              none);
    fs::remove_all(root);
}

}  // namespace
