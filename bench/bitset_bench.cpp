// Hot bit-set operations against plain loops over std::vector<uint64_t> doing the same work.
//
// The destructive scan empties its set, so every iteration first refills it from a master
// copy. Every scan form pays that same copy inside the timed loop; BM_Copy measures the copy
// alone, so that scan time = reported time - copy time.
//
// BM_ScanDel_Plain keeps each word in a register and clears it once. next_bit_del cannot: the
// caller may look at or add to the set between two steps, so every step erases its bit in
// memory and reads the block again. BM_ScanDel_PlainErasePerBit is the plain loop held to
// that same rule.
//
// BM_ScanSparse_* and BM_ScanDense scan the same 100 bits spread at random over 1,000,000: the
// sparse set visits its 100 or fewer records, the dense one tests all 15,625 blocks.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bitsets/bbintrin.h"
#include "bitsets/bbintrins.h"
#include "bitsets/bitword.h"

namespace {

constexpr int kBits = 1000000;
constexpr int kWords = (kBits - 1) / 64 + 1;

std::vector<std::uint64_t> random_words(double density, std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::bernoulli_distribution pick(density);
    std::vector<std::uint64_t> w(kWords, 0);
    for (int v = 0; v < kBits; ++v)
        if (pick(rng)) w[v >> 6] |= std::uint64_t(1) << (v & 63);
    return w;
}

BBIntrin to_set(const std::vector<std::uint64_t>& w) {
    BBIntrin bb(kBits);
    std::memcpy(bb.blocks, w.data(), kWords * sizeof(std::uint64_t));
    return bb;
}

double density_of(const benchmark::State& state) { return state.range(0) / 100.0; }

void BM_Copy(benchmark::State& state) {
    const BBIntrin master = to_set(random_words(density_of(state), 1));
    BBIntrin bb(kBits);
    for (auto _ : state) {
        std::memcpy(bb.blocks, master.blocks, kWords * sizeof(std::uint64_t));
        benchmark::ClobberMemory();
    }
}

void BM_ScanDel_BitSet(benchmark::State& state) {
    const BBIntrin master = to_set(random_words(density_of(state), 1));
    BBIntrin bb(kBits);
    for (auto _ : state) {
        std::memcpy(bb.blocks, master.blocks, kWords * sizeof(std::uint64_t));
        std::int64_t sum = 0;
        bb.init_scan(BBObject::SCAN_FORWARD_DEL);
        for (int v = bb.next_bit_del(); v != -1; v = bb.next_bit_del()) sum += v;
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * master.popcn64());
}

void BM_ScanDel_Plain(benchmark::State& state) {
    const std::vector<std::uint64_t> master = random_words(density_of(state), 1);
    std::vector<std::uint64_t> words(kWords);
    std::int64_t bits = 0;
    for (auto _ : state) {
        std::memcpy(words.data(), master.data(), kWords * sizeof(std::uint64_t));
        std::int64_t sum = 0;
        std::uint64_t* p = words.data();
        for (int i = 0; i < kWords; ++i) {
            std::uint64_t& w = p[i];
            while (w) {
                sum += (i << 6) + bitword::lowest(w);
                w &= w - 1;
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    for (std::uint64_t w : master) bits += bitword::count(w);
    state.SetItemsProcessed(bits * state.iterations());
}

void BM_ScanDel_PlainErasePerBit(benchmark::State& state) {
    const std::vector<std::uint64_t> master = random_words(density_of(state), 1);
    std::vector<std::uint64_t> words(kWords);
    std::int64_t bits = 0;
    for (auto _ : state) {
        std::memcpy(words.data(), master.data(), kWords * sizeof(std::uint64_t));
        std::int64_t sum = 0;
        volatile std::uint64_t* p = words.data();
        for (int i = 0; i < kWords; ++i) {
            std::uint64_t w;
            while ((w = p[i]) != 0) {
                sum += (i << 6) + bitword::lowest(w);
                p[i] = w & (w - 1);
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    for (std::uint64_t w : master) bits += bitword::count(w);
    state.SetItemsProcessed(bits * state.iterations());
}

void BM_And_BitSet(benchmark::State& state) {
    BBIntrin a = to_set(random_words(0.5, 2));
    const BBIntrin b = to_set(random_words(0.5, 3));
    for (auto _ : state) {
        a &= b;
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWords * sizeof(std::uint64_t));
}

void BM_And_Plain(benchmark::State& state) {
    std::vector<std::uint64_t> a = random_words(0.5, 2);
    const std::vector<std::uint64_t> b = random_words(0.5, 3);
    for (auto _ : state) {
        std::uint64_t* p = a.data();
        const std::uint64_t* q = b.data();
        for (int i = 0; i < kWords; ++i) p[i] &= q[i];
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * kWords * sizeof(std::uint64_t));
}

constexpr int kSparseBits = 100;

std::vector<int> spread_bits(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    std::uniform_int_distribution<int> pick(0, kBits - 1);
    std::vector<int> v;
    while (static_cast<int>(v.size()) < kSparseBits) {
        const int b = pick(rng);
        bool seen = false;
        for (int x : v) seen = seen || x == b;
        if (!seen) v.push_back(b);
    }
    return v;
}

BBIntrinS sparse_set() {
    BBIntrinS s(kBits);
    for (int b : spread_bits(4)) s.set_bit(b);
    return s;
}

void BM_ScanSparse_Cursor(benchmark::State& state) {
    BBIntrinS s = sparse_set();
    for (auto _ : state) {
        std::int64_t sum = 0;
        s.init_scan(BBObject::SCAN_FORWARD);
        for (int v = s.next_bit(); v != -1; v = s.next_bit()) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSparseBits);
}

// The record position kept between next_bit(int) calls.
void BM_ScanSparse_NextBit(benchmark::State& state) {
    BBIntrinS s = sparse_set();
    for (auto _ : state) {
        std::int64_t sum = 0;
        for (int v = s.next_bit(-1); v != -1; v = s.next_bit(v)) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSparseBits);
}

void BM_ScanDense(benchmark::State& state) {
    BBIntrin d(kBits);
    for (int b : spread_bits(4)) d.set_bit(b);
    for (auto _ : state) {
        std::int64_t sum = 0;
        d.init_scan(BBObject::SCAN_FORWARD);
        for (int v = d.next_bit(); v != -1; v = d.next_bit()) sum += v;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kSparseBits);
}

}  // namespace

// Argument: density in percent.
BENCHMARK(BM_Copy)->Arg(1)->Arg(10)->Arg(50);
BENCHMARK(BM_ScanDel_BitSet)->Arg(1)->Arg(10)->Arg(50);
BENCHMARK(BM_ScanDel_Plain)->Arg(1)->Arg(10)->Arg(50);
BENCHMARK(BM_ScanDel_PlainErasePerBit)->Arg(1)->Arg(10)->Arg(50);
BENCHMARK(BM_And_BitSet);
BENCHMARK(BM_And_Plain);
BENCHMARK(BM_ScanSparse_Cursor);
BENCHMARK(BM_ScanSparse_NextBit);
BENCHMARK(BM_ScanDense);

BENCHMARK_MAIN();
