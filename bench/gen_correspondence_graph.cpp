// Writes a correspondence-shaped graph as DIMACS text: n candidate correspondences of which 5 %
// are inliers, mutually consistent and so forming a clique of 0.05 n vertices, among outliers
// joined at random so that the whole graph has a density of about 4.5 %, as the pipeline's graphs
// of scans with many outliers have. The inliers sit at random positions. Seeded: the same
// arguments give the same file.
//
// usage: gen_correspondence_graph N [SEED] > FILE      (N >= 20; SEED default 1)
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double INLIER_SHARE = 0.05;
constexpr double DENSITY = 0.045;

[[noreturn]] void usage(const std::string& what) {
    std::cerr << "gen_correspondence_graph: " << what << "\nusage: gen_correspondence_graph N [SEED] > FILE\n";
    std::exit(2);
}

long parse(const char* text, const char* what) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0') usage(std::string("bad ") + what + ": '" + text + "'");
    return v;
}

/// Calls edge(i, j) for every edge i < j, the same edges in the same order for the same seed:
/// every inlier pair, and each other pair with probability p, drawn by geometric gaps between
/// successive edges of the pair sequence (i, j) in row order.
template <class F>
void for_each_edge(int n, const std::vector<char>& inlier, double p, std::uint64_t seed, F&& edge) {
    std::mt19937_64 rng(seed);
    std::geometric_distribution<std::int64_t> gap(p);
    std::int64_t skip = gap(rng);
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (inlier[static_cast<std::size_t>(i)] && inlier[static_cast<std::size_t>(j)]) {
                edge(i, j);
                continue;
            }
            if (skip > 0) {
                --skip;
                continue;
            }
            edge(i, j);
            skip = gap(rng);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) usage("expected N [SEED]");
    const long n_arg = parse(argv[1], "vertex count");
    if (n_arg < 20 || n_arg > 1000000) usage("N must be 20 to 1000000");
    const int n = static_cast<int>(n_arg);
    const std::uint64_t seed = argc == 3 ? static_cast<std::uint64_t>(parse(argv[2], "seed")) : 1;

    const int k = static_cast<int>(std::lround(INLIER_SHARE * n));
    std::vector<int> vertices(static_cast<std::size_t>(n));
    std::iota(vertices.begin(), vertices.end(), 0);
    std::mt19937_64 placement(seed ^ 0x9E3779B97F4A7C15ULL);
    std::shuffle(vertices.begin(), vertices.end(), placement);
    std::vector<char> inlier(static_cast<std::size_t>(n), 0);
    for (int i = 0; i < k; ++i) inlier[static_cast<std::size_t>(vertices[static_cast<std::size_t>(i)])] = 1;

    const double pairs = 0.5 * n * (n - 1.0);
    const double clique_pairs = 0.5 * k * (k - 1.0);
    const double p = std::clamp((DENSITY * pairs - clique_pairs) / (pairs - clique_pairs), 1e-9, 1.0);

    std::uint64_t m = 0;
    for_each_edge(n, inlier, p, seed, [&m](int, int) { ++m; });

    std::vector<char> buffer;
    buffer.reserve(1 << 20);
    auto flush = [&buffer] {
        std::fwrite(buffer.data(), 1, buffer.size(), stdout);
        buffer.clear();
    };
    std::printf("c correspondence-shaped graph: %d vertices, %d inliers forming a clique, seed %llu\n", n, k,
                static_cast<unsigned long long>(seed));
    std::printf("p edge %d %llu\n", n, static_cast<unsigned long long>(m));
    auto put_number = [&buffer](int v) {
        char digits[12];
        int len = 0;
        do {
            digits[len++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0);
        while (len > 0) buffer.push_back(digits[--len]);
    };
    for_each_edge(n, inlier, p, seed, [&](int i, int j) {
        buffer.push_back('e');
        buffer.push_back(' ');
        put_number(i + 1);
        buffer.push_back(' ');
        put_number(j + 1);
        buffer.push_back('\n');
        if (buffer.size() >= (1u << 20)) flush();
    });
    flush();
    return std::fflush(stdout) == 0 ? 0 : 1;
}
