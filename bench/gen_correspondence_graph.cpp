// Writes the consistency graph of a synthetic correspondence set as DIMACS text, shaped like the
// pipeline's graphs of scans with many outliers. Each of the N candidates pairs a source point with
// a target point, both in the unit box. An inlier's target is its source point under one random
// rigid motion, moved by noise of length below the bound; an outlier's target is a point of the
// moved box drawn on its own. Two candidates are joined when their source distance and target
// distance differ by less than twice the noise bound, so the inliers form a clique and the
// outliers join at random, about 4.4 % of the pairs at the default bound of 0.01. The candidates
// are shuffled, so the inliers sit at random positions. Seeded: the same arguments give the same
// file.
//
// usage: gen_correspondence_graph N [SEED] [--inliers F] [--noise S] > FILE
//        N >= 20; SEED default 1; F, the inlier share, default 0.05; S, the noise bound, default 0.01
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <string>
#include <vector>

namespace {

struct Point {
    double x, y, z;
};

double distance(const Point& a, const Point& b) {
    const double dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

[[noreturn]] void usage(const std::string& what) {
    std::cerr << "gen_correspondence_graph: " << what
              << "\nusage: gen_correspondence_graph N [SEED] [--inliers F] [--noise S] > FILE\n";
    std::exit(2);
}

long parse_integer(const char* text, const char* what) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0') usage(std::string("bad ") + what + ": '" + text + "'");
    return v;
}

double parse_number(const char* text, const char* what) {
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (*text == '\0' || *end != '\0' || !std::isfinite(v)) usage(std::string("bad ") + what + ": '" + text + "'");
    return v;
}

/// Row-major rotation of a uniformly drawn unit quaternion.
std::vector<double> random_rotation(std::mt19937_64& rng) {
    std::normal_distribution<double> normal;
    double q[4], norm = 0;
    do {
        norm = 0;
        for (double& c : q) {
            c = normal(rng);
            norm += c * c;
        }
    } while (norm < 1e-12);
    norm = std::sqrt(norm);
    const double w = q[0] / norm, x = q[1] / norm, y = q[2] / norm, z = q[3] / norm;
    return {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
            2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
            2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<const char*> positional;
    double inlier_share = 0.05, noise = 0.01;
    for (int a = 1; a < argc; ++a) {
        const std::string arg = argv[a];
        if (arg == "--inliers" || arg == "--noise") {
            if (a + 1 == argc) usage(arg + " needs a value");
            (arg == "--inliers" ? inlier_share : noise) = parse_number(argv[++a], arg.c_str() + 2);
        } else {
            positional.push_back(argv[a]);
        }
    }
    if (positional.empty() || positional.size() > 2) usage("expected N [SEED]");
    const long n_arg = parse_integer(positional[0], "vertex count");
    if (n_arg < 20 || n_arg > 1000000) usage("N must be 20 to 1000000");
    if (!(inlier_share >= 0 && inlier_share <= 1)) usage("the inlier share must be 0 to 1");
    if (!(noise > 0 && noise < 1)) usage("the noise bound must be above 0 and below 1");
    const int n = static_cast<int>(n_arg);
    const std::uint64_t seed = positional.size() == 2 ? static_cast<std::uint64_t>(parse_integer(positional[1], "seed"))
                                                      : 1;

    std::mt19937_64 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const std::vector<double> r = random_rotation(rng);
    const Point t{unit(rng), unit(rng), unit(rng)};
    auto moved = [&r, &t](const Point& p) {
        return Point{r[0] * p.x + r[1] * p.y + r[2] * p.z + t.x, r[3] * p.x + r[4] * p.y + r[5] * p.z + t.y,
                     r[6] * p.x + r[7] * p.y + r[8] * p.z + t.z};
    };
    auto in_box = [&rng, &unit] { return Point{unit(rng), unit(rng), unit(rng)}; };

    // The first k candidates are the inliers until the shuffle.
    const int k = static_cast<int>(std::lround(inlier_share * n));
    std::vector<Point> source(static_cast<std::size_t>(n)), target(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        source[static_cast<std::size_t>(i)] = in_box();
        if (i < k) {
            // Noise uniform in the open ball of radius noise, so an inlier pair's distances differ
            // by less than twice the bound.
            Point e;
            do {
                e = {2 * unit(rng) - 1, 2 * unit(rng) - 1, 2 * unit(rng) - 1};
            } while (e.x * e.x + e.y * e.y + e.z * e.z >= 1);
            const Point m = moved(source[static_cast<std::size_t>(i)]);
            target[static_cast<std::size_t>(i)] = {m.x + noise * e.x, m.y + noise * e.y, m.z + noise * e.z};
        } else {
            target[static_cast<std::size_t>(i)] = moved(in_box());
        }
    }
    for (int i = n - 1; i > 0; --i) {
        const int j = static_cast<int>(std::uniform_int_distribution<int>(0, i)(rng));
        std::swap(source[static_cast<std::size_t>(i)], source[static_cast<std::size_t>(j)]);
        std::swap(target[static_cast<std::size_t>(i)], target[static_cast<std::size_t>(j)]);
    }

    const double threshold = 2 * noise;
    auto for_each_edge = [&](auto&& edge) {
        for (std::size_t i = 0; i < source.size(); ++i)
            for (std::size_t j = i + 1; j < source.size(); ++j)
                if (std::fabs(distance(source[i], source[j]) - distance(target[i], target[j])) < threshold)
                    edge(static_cast<int>(i), static_cast<int>(j));
    };
    std::uint64_t m = 0;
    for_each_edge([&m](int, int) { ++m; });

    std::printf("c correspondence graph: %d candidates, %d inliers under a rigid motion, noise bound %g, seed %llu\n",
                n, k, noise, static_cast<unsigned long long>(seed));
    std::printf("p edge %d %llu\n", n, static_cast<unsigned long long>(m));
    std::vector<char> buffer;
    buffer.reserve(1 << 20);
    auto flush = [&buffer] {
        std::fwrite(buffer.data(), 1, buffer.size(), stdout);
        buffer.clear();
    };
    auto put_number = [&buffer](int v) {
        char digits[12];
        int len = 0;
        do {
            digits[len++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v > 0);
        while (len > 0) buffer.push_back(digits[--len]);
    };
    for_each_edge([&](int i, int j) {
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
