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

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "bitsets/bbintrin.h"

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
                sum += (i << 6) + __builtin_ctzll(w);
                w &= w - 1;
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    for (std::uint64_t w : master) bits += __builtin_popcountll(w);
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
                sum += (i << 6) + __builtin_ctzll(w);
                p[i] = w & (w - 1);
            }
        }
        benchmark::DoNotOptimize(sum);
        benchmark::ClobberMemory();
    }
    for (std::uint64_t w : master) bits += __builtin_popcountll(w);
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

}  // namespace

// Argument: density in percent.
BENCHMARK(BM_Copy)->Arg(1)->Arg(10)->Arg(50);
BENCHMARK(BM_ScanDel_BitSet)->Arg(1)->Arg(10)->Arg(50);
BENCHMARK(BM_ScanDel_Plain)->Arg(1)->Arg(10)->Arg(50);
BENCHMARK(BM_ScanDel_PlainErasePerBit)->Arg(1)->Arg(10)->Arg(50);
BENCHMARK(BM_And_BitSet);
BENCHMARK(BM_And_Plain);

BENCHMARK_MAIN();
