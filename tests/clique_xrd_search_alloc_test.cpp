// The searches allocate nothing while they search: every set, list and class comes from set-up,
// and the callback reaches the subtree without being copied; a root improvement allocates its
// partner array and nothing else. Counted, and failed on demand, through the global operator new
// of this test program.
#include "clique_xrd/clique_xrd.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/info.h"
#include "clique/param.h"
#include "graph/graph.h"
#include "graph/logger.h"
#include "tests/support.h"

namespace {

bool counting = false;
std::uint64_t allocations = 0;
/// The sizes of the counted allocations, as many as fit.
std::array<std::size_t, 1 << 14> sizes{};
/// Allocations of this many bytes or more fail while it is not 0.
std::size_t fail_from = 0;

}  // namespace

// AddressSanitizer keeps its own operator new and checks that frees match it.
#if defined(__SANITIZE_ADDRESS__)
#define VARDOK_COUNTING_NEW 0
#else
#define VARDOK_COUNTING_NEW 1
void* operator new(std::size_t size) {
    if (fail_from != 0 && size >= fail_from) throw std::bad_alloc();
    if (counting) {
        if (allocations < sizes.size()) sizes[allocations] = size;
        ++allocations;
    }
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using UG = Ugraph<BBIntrin>;
using Search = CliqueXRD<UG, 320>;

CLQParam params(int initial_lb, int alg = 1007) {
    CLQParam p;
    p.alg = alg;
    p.init_order = clqo::MIN_WIDTH;
    p.no_amts = 1;
    p.initial_lb = initial_lb;
    return p;
}

void start_run_record() {
    all_info.reset_preproc_info();
    all_info.reset_search_info();
    all_info.TIME_LIMIT = 1.0e9;
    all_info.start_timer(infoCLQ::SEARCH);
    all_info.start_timer(infoCLQ::INCUMBENT);
}

// Seeded with the optimum, the search finds no incumbent and must prove the bound over the
// whole tree; a callback too large for std::function's inline storage would allocate at every
// copy.
TEST(CliqueXrdSearchAllocation, SearchStepsAllocateNothing) {
    if (!VARDOK_COUNTING_NEW) GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    LogThreshold quiet;
    for (unsigned seed : {3u, 4u}) {
        SCOPED_TRACE(seed);
        const UG original = random_graph(150, 0.8, seed);

        UG first(original);
        Search optimum(first, params(1));
        start_run_record();
        ASSERT_EQ(optimum.set_up(), 0);
        optimum.run(Search::callback_t());
        const int omega = optimum.incumbent_size;
        optimum.tear_down(true);

        UG second(original);
        Search proof(second, params(omega));
        start_run_record();
        ASSERT_EQ(proof.set_up(), 0);
        std::array<char, 256> payload{};
        int calls = 0;
        Search::callback_t cb = [payload, &calls](const std::vector<int>&) {
            ++calls;
            return payload[0] == 0;
        };

        allocations = 0;
        counting = true;
        const int r = proof.TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER_NO_ISBOUND(
            0, proof.bbroot, proof.root_nodelist, std::move(cb));
        counting = false;

        EXPECT_EQ(r, 0);
        EXPECT_EQ(calls, 0);
        EXPECT_EQ(proof.incumbent_size, omega);
        EXPECT_GT(proof.res.steps, 1000u);
        EXPECT_GT(all_info.counters[0], 0u);  // the MaxSAT filtering ran
        EXPECT_EQ(allocations, 0u);
        proof.tear_down(false);
    }
}

/// Variant alg's search step, as the dispatch calls it, on the root of s.
int search_root(Search& s, int alg) {
    switch (alg) {
        case 6: return s.expand_sel_R_doll_UBp_UBRD_NEW(0, s.bbroot, s.root_nodelist);
        case 1000: return s.TEST_ALL_SINGLE_VERTEX_ATTEMPT(0, s.bbroot, s.root_nodelist);
        case 1001: return s.TEST_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT(0, s.bbroot, s.root_nodelist);
        case 1003: return s.TEST_ALL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER(0, s.bbroot, s.root_nodelist);
        case 1004: return s.TEST_NO_ISET_CHUNKS_WITH_LAST_ISET_PREFILTER(0, s.bbroot, s.root_nodelist);
        case 1005: return s.TEST_NO_ISET_CHUNKS_NO_ISBOUND(0, s.bbroot, s.root_nodelist);
        case 1006: return s.TEST_NO_ISBOUND(0, s.bbroot, s.root_nodelist);
        case 1008:
            return s.TEST_SELECTIVE_FIRST_FAIL_SINGLE_VERTEX_ATTEMPT_WITH_LAST_ISET_PREFILTER(0, s.bbroot,
                                                                                              s.root_nodelist);
    }
    ADD_FAILURE() << "no search step for " << alg;
    return -2;
}

// 1010 is left out: the level-0 line of its target check before each root vertex is text that
// Logger formats on the heap.
const int VARIANTS[] = {6, 1000, 1001, 1003, 1004, 1005, 1006, 1008};

// The proof of the optimum, as above, in every other variant.
TEST(CliqueXrdSearchAllocation, EveryVariantProvesTheOptimumWithoutAllocating) {
    if (!VARDOK_COUNTING_NEW) GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    const int saved = Logger::predefined_type;
    Logger::predefined_type = -1;
    const UG original = random_graph(150, 0.8, 3);
    int omega = 0;
    {
        UG g(original);
        Search optimum(g, params(1));
        start_run_record();
        ASSERT_EQ(optimum.set_up(), 0);
        optimum.run(Search::callback_t());
        omega = optimum.incumbent_size;
        optimum.tear_down(true);
    }
    for (int alg : VARIANTS) {
        SCOPED_TRACE(alg);
        UG g(original);
        Search proof(g, params(omega, alg));
        start_run_record();
        ASSERT_EQ(proof.set_up(), 0);
        allocations = 0;
        counting = true;
        const int r = search_root(proof, alg);
        counting = false;
        EXPECT_EQ(r, 0);
        EXPECT_EQ(proof.incumbent_size, omega);
        EXPECT_GT(proof.res.steps, 100u);
        EXPECT_EQ(allocations, 0u);
        proof.tear_down(false);
    }
    Logger::predefined_type = saved;
}

// From a seed of one vertex the incumbent rises many times; each rise at the root is followed by
// one root improvement, which allocates n ints for its partner array (211 vertices: 844 bytes, a
// size nothing else here asks for). The short form of variant 6 has no partner array.
TEST(CliqueXrdSearchAllocation, RootImprovementAllocatesOnlyItsPartnerArray) {
    if (!VARDOK_COUNTING_NEW) GTEST_SKIP() << "allocations are not counted under AddressSanitizer";
    const int n = 211;
    const UG original = random_graph(n, 0.6, 17);
    for (int alg : {6, 1000, 1005, 1006, 1008}) {
        SCOPED_TRACE(alg);
        UG g(original);
        Search search(g, params(1, alg));
        start_run_record();
        LogCapture capture;
        {
            const int saved = Logger::predefined_type;
            Logger::predefined_type = -1;
            ASSERT_EQ(search.set_up(), 0);
            Logger::predefined_type = saved;
        }
        Logger::string_stream.str("");
        allocations = 0;
        counting = true;
        search_root(search, alg);
        counting = false;
        int improvements = 0;
        for (const std::string& l : capture.lines()) improvements += l.rfind("skipping ", 0) == 0 ? 1 : 0;
        ASSERT_LT(allocations, sizes.size());
        const auto partners = std::count(sizes.begin(), sizes.begin() + static_cast<long>(allocations),
                                         static_cast<std::size_t>(n) * sizeof(int));
        EXPECT_GT(improvements, 3);
        EXPECT_EQ(partners, alg == 6 ? 0 : improvements);
        search.tear_down(false);
    }
}

// A last-vertex table that cannot be had leaves set-up standing with a level-2 line and the
// tables absent; the search then runs without the bound, and exactly.
TEST(CliqueXrdSearchAllocation, FailedTableAllocationSearchesWithoutTheBound) {
    if (!VARDOK_COUNTING_NEW) GTEST_SKIP() << "operator new is AddressSanitizer's";
    const UG original = random_graph(150, 0.7, 23);
    int omega = 0;
    {
        UG g(original);
        Search reference(g, params(1));
        const int saved = Logger::predefined_type;
        Logger::predefined_type = -1;
        start_run_record();
        ASSERT_EQ(reference.set_up(), 0);
        reference.run(Search::callback_t());
        Logger::predefined_type = saved;
        omega = reference.incumbent_size;
        reference.tear_down(true);
    }
    for (int alg : {1000, 1008}) {
        SCOPED_TRACE(alg);
        UG g(original);
        Search search(g, params(1, alg));
        start_run_record();
        LogCapture capture;
        fail_from = 150 * 150 * sizeof(int);  // the table's one block; nothing else is that large
        const int setup = search.set_up();
        fail_from = 0;
        ASSERT_EQ(setup, 0);
        EXPECT_FALSE(search.has_isbound_tables());
        EXPECT_EQ(search.isbound.n, -1);
        const std::vector<std::string> lines = capture.lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(std::bad_alloc().what())), lines.end());
        const int saved = Logger::predefined_type;
        Logger::predefined_type = -1;
        start_run_record();
        EXPECT_EQ(search_root(search, alg), 0);
        Logger::predefined_type = saved;
        EXPECT_EQ(search.incumbent_size, omega);
        EXPECT_EQ(all_info.counters[4], 0u);
        EXPECT_FALSE(search.search_failed);
        search.tear_down(false);
    }
}

}  // namespace
