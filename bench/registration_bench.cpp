// Registration of real scan pairs against their ground truth: each cloud is read from PLY, reduced
// to about 5,000 points with a voxel grid, and registered with the default pipeline. Prints the
// time of every stage, the whole compute(), the peak memory and the errors of the result.
//
// Usage: registration_bench [data folder] [--knn K] [--edge E] [--rejection R] [--normal-radius N]
//                           [--keypoints 0|1] [--mutual 0|1] [--points P]
// E is in multiples of the source cloud's resolution. N presets both resolutions to N times the
// computed ones, and so sets the normal radius (the run's normal radius is the stored resolution,
// which on a voxel grid would be about one leaf: too few neighbours); 0 leaves them to the run.
// The data folder defaults to /work/shared/data/scans.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <easylogging++.h>
#include <pcl/common/common.h>
#include <pcl/filters/voxel_grid.h>

#include "core/Registration.h"
#include "graph/logger.h"

namespace {

using P = pcl::PointXYZI;
using F = pcl::FPFHSignature33;
using Cloud = pcl::PointCloud<P>;

// Defaults for one benchmark run; main overwrites fields from the command line, and the same
// values serve every pair.
struct Options {
    std::string data = "/work/shared/data/scans";
    // Passed unchanged to setGraphParameters in run, like keypoints and mutual.
    int knn = 1;
    float edge = 2.0f;             ///< edge threshold, in source resolutions
    float rejection = 15.0f;       ///< squared FPFH distance; the bins are percentages
    float normal_radius = 3.0f;    ///< preset resolution (= normal radius), in computed resolutions; 0 keeps the rule
    bool keypoints = false;
    bool mutual = true;
    // Target size of each downsampled cloud; downsample stops within 2 % of it, so 5000 accepts
    // 4901 to 5099 points.
    int points = 5000;
};

/// Vertex x, y, z of an ASCII or binary little-endian PLY file; other vertex properties are
/// skipped, other elements must come after the vertices.
Eigen::MatrixXf readPly(const std::string& path) {
    // Binary mode because the binary body follows the text header in the same stream; getline
    // leaves the stream at the first body byte after end_header.
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("readPly: cannot open " + path);
    std::string line;
    std::getline(in, line);
    // rfind at position 0 is a prefix test: the first line must start with ply.
    if (line.rfind("ply", 0) != 0) throw std::runtime_error("readPly: " + path + " is not a PLY file");

    bool binary = false;
    // -1 marks that no vertex element was seen; checked once the header ends.
    long count = -1;
    // Each element line resets this, so property lines count only while the current element is
    // vertex.
    bool in_vertex = false;
    std::vector<std::pair<std::string, std::string>> properties;   // (type, name) of the vertex element
    while (std::getline(in, line)) {
        // Strips a carriage return so headers with CRLF line endings still match the keywords.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "format") {
            std::string format;
            words >> format;
            if (format == "binary_little_endian") {
                binary = true;
            } else if (format != "ascii") {
                throw std::runtime_error("readPly: unsupported format " + format + " in " + path);
            }
        } else if (word == "element") {
            std::string name;
            long n = 0;
            words >> name >> n;
            in_vertex = name == "vertex";
            if (in_vertex) count = n;
        } else if (word == "property" && in_vertex) {
            std::string type, name;
            words >> type >> name;
            if (type == "list") throw std::runtime_error("readPly: list property in the vertex element of " + path);
            properties.emplace_back(type, name);
        } else if (word == "end_header") {
            break;
        }
    }
    if (count < 0) throw std::runtime_error("readPly: no vertex element in " + path);

    const std::map<std::string, int> sizes = {{"char", 1},   {"uchar", 1},  {"int8", 1},    {"uint8", 1},
                                              {"short", 2},  {"ushort", 2}, {"int16", 2},   {"uint16", 2},
                                              {"int", 4},    {"uint", 4},   {"int32", 4},   {"uint32", 4},
                                              {"float", 4},  {"float32", 4}, {"double", 8}, {"float64", 8}};
    int column[3] = {-1, -1, -1};
    std::vector<int> offsets;
    // Bytes per binary vertex record; offsets hold each property's start. For float x, y, z then
    // uchar red, green, blue: offsets 0, 4, 8, 12, 13, 14 and stride 15.
    int stride = 0;
    for (std::size_t i = 0; i < properties.size(); ++i) {
        const auto size = sizes.find(properties[i].first);
        if (size == sizes.end()) throw std::runtime_error("readPly: unknown type " + properties[i].first);
        offsets.push_back(stride);
        stride += size->second;
        // Matches the names x, y and z, built as 'x' + a; a later property with the same name
        // overrides the earlier column.
        for (int a = 0; a < 3; ++a)
            if (properties[i].second == std::string(1, static_cast<char>('x' + a))) column[a] = static_cast<int>(i);
    }
    for (int a = 0; a < 3; ++a) {
        if (column[a] < 0) throw std::runtime_error("readPly: no x, y or z in " + path);
        const std::string& type = properties[column[a]].first;
        // Coordinates are read below as 4 or 8 byte floats, so integer coordinate types are
        // refused here.
        if (type != "float" && type != "float32" && type != "double" && type != "float64")
            throw std::runtime_error("readPly: coordinates must be float or double in " + path);
    }

    Eigen::MatrixXf points(count, 3);
    if (binary) {
        std::vector<char> record(static_cast<std::size_t>(stride));
        for (long i = 0; i < count; ++i) {
            // Each record is read whole, so properties other than x, y and z are skipped by their
            // size.
            if (!in.read(record.data(), stride)) throw std::runtime_error("readPly: " + path + " ends early");
            for (int a = 0; a < 3; ++a) {
                const char* at = record.data() + offsets[column[a]];
                // float and float32 are the only types starting with f other than float64 and take
                // 4 bytes; double and float64 take 8.
                if (properties[column[a]].first[0] == 'f' && properties[column[a]].first != "float64") {
                    float v;
                    std::memcpy(&v, at, 4);
                    points(i, a) = v;
                } else {
                    double v;
                    std::memcpy(&v, at, 8);
                    points(i, a) = static_cast<float>(v);
                }
            }
        }
    } else {
        // Each ASCII vertex is read as one double per property, integers included, before the
        // coordinate columns are picked out.
        std::vector<double> values(properties.size());
        for (long i = 0; i < count; ++i) {
            for (double& v : values)
                if (!(in >> v)) throw std::runtime_error("readPly: " + path + " ends early");
            for (int a = 0; a < 3; ++a) points(i, a) = static_cast<float>(values[column[a]]);
        }
    }
    return points;
}

/// 4 x 4, row-major.
Eigen::Matrix4f readTransform(const std::string& path) {
    // Reads 16 whitespace-separated numbers row after row; anything after them is ignored.
    std::ifstream in(path);
    if (!in) throw std::runtime_error("readTransform: cannot open " + path);
    Eigen::Matrix4f t;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!(in >> t(r, c))) throw std::runtime_error("readTransform: " + path + " has fewer than 16 numbers");
    return t;
}

// Only x, y and z are set; each row of m becomes one point.
Cloud::Ptr toCloud(const Eigen::MatrixXf& m) {
    Cloud::Ptr cloud(new Cloud);
    cloud->resize(static_cast<std::size_t>(m.rows()));
    for (Eigen::Index i = 0; i < m.rows(); ++i) {
        (*cloud)[i].x = m(i, 0);
        (*cloud)[i].y = m(i, 1);
        (*cloud)[i].z = m(i, 2);
    }
    return cloud;
}

// Reverse of toCloud: one row per point, intensity dropped.
Eigen::MatrixXf toMatrix(const Cloud& cloud) {
    Eigen::MatrixXf m(static_cast<Eigen::Index>(cloud.size()), 3);
    for (std::size_t i = 0; i < cloud.size(); ++i) m.row(i) << cloud[i].x, cloud[i].y, cloud[i].z;
    return m;
}

/// Voxel grid whose leaf is bisected until the output lies within 2 % of the wanted size.
Cloud::Ptr downsample(const Cloud::Ptr& cloud, int wanted, float& leaf) {
    Eigen::Vector4f lo, hi;
    pcl::getMinMax3D(*cloud, lo, hi);
    // Bracket for the leaf: a tiny size keeps nearly every point, the longest side of the bounding
    // box leaves only a few voxels.
    float small = 1e-5f, large = (hi - lo).head<3>().maxCoeff();
    Cloud::Ptr out(new Cloud);
    // At most 60 steps; if none lands within 2 %, the last filtered cloud and its leaf are
    // returned. leaf is the caller's output and ends as the size used for the returned cloud.
    for (int i = 0; i < 60; ++i) {
        leaf = std::sqrt(small * large);   // the count falls roughly as a power of the leaf
        pcl::VoxelGrid<P> grid;
        grid.setInputCloud(cloud);
        grid.setLeafSize(leaf, leaf, leaf);
        grid.filter(*out);
        // Too many points means the leaf is too small, so it becomes the new lower bound; too few
        // makes it the upper bound. From 1e-5 and 10 the first leaf is 0.01.
        const double ratio = static_cast<double>(out->size()) / wanted;
        if (std::abs(ratio - 1.0) < 0.02) break;
        (ratio > 1.0 ? small : large) = leaf;
    }
    return out;
}

/// Timed scopes of the "performance" logger: total milliseconds and count per name.
class ScopeTimes : public el::LogDispatchCallback {
public:
    // Pointed at a local map by run only while compute() runs and reset to null after, so records
    // outside that window are ignored and the map is never written once it is gone.
    static std::map<std::string, std::pair<double, int>>* sink;

protected:
    // Parses messages of the form Executed [name] in [value unit].
    void handle(const el::LogDispatchData* data) override {
        const std::string& m = data->logMessage()->message();
        if (sink == nullptr || data->logMessage()->logger()->id() != "performance" || m.rfind("Executed [", 0) != 0)
            return;
        const std::size_t end = m.rfind("] in [");
        // The name starts after the 10 characters of Executed [ and ends at ] in [. For Executed
        // [Registration::compute()] in [523 ms] the name is Registration::compute() and the rest
        // reads 523, then ms].
        const std::string name = m.substr(10, end - 10);
        // Whole units only; easylogging++ moves to seconds from 1.9 s on.
        std::istringstream text(m.substr(end + 6));
        double value = 0;
        std::string unit;
        text >> value >> unit;
        if (unit.rfind("seconds", 0) == 0) value *= 1000.0;
        if (unit.rfind("minutes", 0) == 0) value *= 60000.0;
        // A name timed several times adds up its milliseconds, with the number of records beside
        // them.
        auto& entry = (*sink)[name];
        entry.first += value;
        entry.second += 1;
    }
};
std::map<std::string, std::pair<double, int>>* ScopeTimes::sink = nullptr;

/// Runs the default solver and times the search apart from the clique evaluations it calls back.
struct TimedSolver : vardok::ICliqueSolver<vardok::ugraph> {
    // Does the actual search; the wrapper only times it.
    vardok::DefaultCliqueSolver<vardok::ugraph> inner;
    double solve_ms = 0;
    // Summed over every callback call of every solve, whereas solve_ms holds only the latest
    // solve.
    double evaluation_ms = 0;
    int evaluations = 0;

    vardok::ReturnType solve(const vardok::ugraph& graph) override {
        using clock = std::chrono::steady_clock;
        // Parameters and callback are copied on each solve, so whatever was set on the wrapper
        // since the last call reaches inner, and a cleared callback is cleared in inner too.
        inner.clique_params = clique_params;
        inner.callback = nullptr;
        if (callback) {
            // Times each call of the wrapper's callback and counts it, returning its answer
            // unchanged.
            inner.callback = [this](const std::vector<int>& clique) {
                const auto start = clock::now();
                const bool better = callback(clique);
                evaluation_ms += std::chrono::duration<double, std::milli>(clock::now() - start).count();
                ++evaluations;
                return better;
            };
        }
        const auto start = clock::now();
        const vardok::ReturnType status = inner.solve(graph);
        // Includes the evaluation time; run subtracts evaluation_ms to get the search alone.
        solve_ms = std::chrono::duration<double, std::milli>(clock::now() - start).count();
        // Copied so readers of the wrapper's clique, such as run, see the inner result.
        clique = inner.clique;
        return status;
    }
};

double peakMegabytes() {
    // Peak resident size of the whole process, so for the second pair it is at least the first
    // pair's peak.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;   // kilobytes on Linux
}

double rotationErrorDegrees(const Eigen::Matrix4f& estimate, const Eigen::Matrix4f& truth) {
    // d is the rotation left between estimate and truth; its angle follows from trace = 1 + 2
    // cos(angle). The identity gives trace 3 and 0 degrees; a quarter turn about z gives trace 1,
    // c 0 and 90 degrees.
    const Eigen::Matrix3f d = estimate.block<3, 3>(0, 0) * truth.block<3, 3>(0, 0).transpose();
    // Clamped because rounding can push the cosine just past 1 or -1, where acos gives NaN.
    const double c = std::clamp((static_cast<double>(d.trace()) - 1.0) / 2.0, -1.0, 1.0);
    return std::acos(c) * 180.0 / M_PI;
}

// File paths relative to the data folder.
struct Pair {
    std::string name;
    std::string source, target, truth;
};

void run(const Pair& pair, const Options& o) {
    const Eigen::MatrixXf source_all = readPly(o.data + "/" + pair.source);
    const Eigen::MatrixXf target_all = readPly(o.data + "/" + pair.target);
    const Eigen::Matrix4f truth = readTransform(o.data + "/" + pair.truth);

    float source_leaf = 0, target_leaf = 0;
    const Cloud::Ptr source = downsample(toCloud(source_all), o.points, source_leaf);
    const Cloud::Ptr target = downsample(toCloud(target_all), o.points, target_leaf);
    // Resolution of the downsampled source: the unit of the edge threshold, the normal radius
    // printed and the translation error.
    const double resolution = vardok::cloudResolution(*source);

    // Held here as well as by the pipeline so its timings and clique can be read after compute().
    auto solver = std::make_shared<TimedSolver>();
    vardok::Registration<P, F, vardok::ugraph> reg(
        std::make_shared<vardok::ISSKeypointDetector<P>>(), std::make_shared<vardok::FPFHFeatureExtractor<P>>(),
        std::make_shared<vardok::SimpleGraphGenerator<P, F>>(), solver);
    reg.setSourceCloud(toMatrix(*source));
    reg.setTargetCloud(toMatrix(*target));
    // With a preset of 0 the pipeline computes both resolutions itself. Each side scales its own
    // computed resolution: preset 3 and a source resolution of 0.004 m give 0.012 m.
    if (o.normal_radius > 0) {
        reg.setSourceCloudResolution(o.normal_radius * resolution);
        reg.setTargetCloudResolution(o.normal_radius * vardok::cloudResolution(*target));
    }
    // Edge converted from source resolutions to metres: edge 2 with resolution 0.004 m gives 0.008
    // m.
    reg.setGraphParameters(o.rejection, 2.0f, static_cast<float>(o.edge * resolution), o.knn, o.mutual, false, false,
                           o.keypoints, true, false);

    std::map<std::string, std::pair<double, int>> scopes;
    ScopeTimes::sink = &scopes;
    const auto start = std::chrono::steady_clock::now();
    vardok::RegistrationResult best;
    std::string failure;
    // A throwing compute() is caught so the stage times and memory still print before the FAILED
    // line.
    try {
        best = reg.compute();
    } catch (const std::exception& e) {
        failure = e.what();
    }
    // Wall time of compute() alone, taken the same way whether it returned or threw.
    const double total = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    ScopeTimes::sink = nullptr;

    // A scope that never logged reads as 0.
    const auto ms = [&](const std::string& name) { return scopes.count(name) ? scopes[name].first : 0.0; };
    std::printf("\n== %s: %s onto %s\n", pair.name.c_str(), pair.source.c_str(), pair.target.c_str());
    std::printf("points            %ld -> %zu (leaf %.4g m) | %ld -> %zu (leaf %.4g m)\n",
                static_cast<long>(source_all.rows()), source->size(), source_leaf,
                static_cast<long>(target_all.rows()), target->size(), target_leaf);
    std::printf("resolution        %.4g m; edge threshold %.4g m; normal radius %.4g m\n", resolution,
                o.edge * resolution, o.normal_radius > 0 ? o.normal_radius * resolution : resolution);
    std::printf("candidates        %zu; clique %zu\n", reg.getVertex()->size(), solver->clique.size());
    // Guarded because the percentile picks below index into d.
    if (!reg.getVertex()->empty()) {
        std::vector<float> d;
        for (const pcl::Correspondence& c : *reg.getVertex()) d.push_back(c.distance);
        std::sort(d.begin(), d.end());
        // Picks by index into the sorted distances: with 25 candidates, entries 2, 12 and 22.
        std::printf("descriptor d^2    10%% %.0f, 50%% %.0f, 90%% %.0f\n", d[d.size() / 10], d[d.size() / 2],
                    d[d.size() * 9 / 10]);
    }
    std::printf("%-28s %10s\n", "stage", "ms");
    // stage + 14 skips the 14 characters of Registration:: so the table shows only the method.
    for (const char* stage : {"Registration::computeCloudResolution()", "Registration::computeNormals()",
                              "Registration::computeKeypoints()", "Registration::computeFeatures()",
                              "Registration::computeGraph()"})
        std::printf("%-28s %10.0f\n", stage + 14, ms(stage));
    // The search alone: solve time minus the time spent in callback evaluations.
    std::printf("%-28s %10.1f\n", "clique search", solver->solve_ms - solver->evaluation_ms);
    std::printf("%-28s %10.1f  (%d evaluations)\n", "clique evaluations", solver->evaluation_ms, solver->evaluations);
    // Wall time beside the logged scope, which easylogging++ reports in whole units.
    std::printf("%-28s %10.1f  (timed scope %.0f ms)\n", "compute()", total, ms("Registration::compute()"));
    std::printf("peak memory       %.1f MB\n", peakMegabytes());
    // On failure best was never assigned, so the error lines are skipped.
    if (!failure.empty()) {
        std::printf("FAILED            %s\n", failure.c_str());
        return;
    }
    const Eigen::Matrix4f t = best.getTransformation();
    // Distance between the translation columns, printed below also in source resolutions.
    const double translation = (t.block<3, 1>(0, 3) - truth.block<3, 1>(0, 3)).norm();
    std::printf("fitness           %d; correspondences %d; inlier RMSE %.4g m\n", best.getFitness(),
                best.getNumberCorrespondences(), best.getInlierRmse());
    std::printf("rotation error    %.3f deg\n", rotationErrorDegrees(t, truth));
    std::printf("translation error %.4g m = %.2f resolutions\n", translation, translation / resolution);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    // Any argument that is not a flag is taken as the data folder; the last one wins.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Consumes the next argument as the flag's value and throws when there is none; stoi and
        // stof throw on text that is not a number, and none of these is caught.
        const auto next = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument("missing value after " + a);
            return argv[++i];
        };
        if (a == "--knn") o.knn = std::stoi(next());
        else if (a == "--edge") o.edge = std::stof(next());
        else if (a == "--rejection") o.rejection = std::stof(next());
        else if (a == "--normal-radius") o.normal_radius = std::stof(next());
        else if (a == "--points") o.points = std::stoi(next());
        else if (a == "--keypoints") o.keypoints = std::stoi(next()) != 0;
        else if (a == "--mutual") o.mutual = std::stoi(next()) != 0;
        else o.data = a;
    }

    // Keep the console for the table: the clique code's progress lines and the pipeline's log
    // records are dropped (the timed scopes still reach the dispatch callback).
    Logger::predefined_type = -1;
    for (const char* id : {"default", "performance"})
        el::Loggers::reconfigureLogger(id, el::ConfigurationType::ToStandardOutput, "false");
    // Stays installed for the whole program; records outside compute() find sink null and are
    // ignored.
    el::Helpers::installLogDispatchCallback<ScopeTimes>("ScopeTimes");

    std::printf("parameters: knn %d, edge threshold %.2f resolutions, rejection %.0f, preset resolution %.2f x, "
                "keypoints %s, mutual %s, %d points a side\n",
                o.knn, o.edge, o.rejection, o.normal_radius, o.keypoints ? "on" : "off", o.mutual ? "on" : "off",
                o.points);
    // Both pairs are read from the data folder and run in order with the same options.
    const std::vector<Pair> pairs = {
        {"bunny", "bunny/bun045.ply", "bunny/bun000.ply", "bunny/bun045_to_bun000.txt"},
        {"redkitchen", "redkitchen/cloud_bin_4.ply", "redkitchen/cloud_bin_0.ply",
         "redkitchen/cloud_bin_4_to_cloud_bin_0.txt"},
    };
    // An exception from reading files is not caught and ends the program here, leaving later pairs
    // untried.
    for (const Pair& pair : pairs) run(pair, o);
    return 0;
}
