// The default search allocates nothing while it searches: every set, list and class comes from
// set-up, and the callback reaches the subtree without being copied. Counted through the global
// operator new of this test program.
#include "clique_xrd/clique_xrd.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <new>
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

}  // namespace

// AddressSanitizer keeps its own operator new and checks that frees match it.
#if defined(__SANITIZE_ADDRESS__)
#define VARDOK_COUNTING_NEW 0
#else
#define VARDOK_COUNTING_NEW 1
void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

namespace {

using UG = Ugraph<BBIntrin>;
using Search = CliqueXRD<UG, 320>;

CLQParam params(int initial_lb) {
    CLQParam p;
    p.alg = 1007;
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

}  // namespace
