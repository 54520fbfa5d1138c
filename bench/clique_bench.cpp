// Runs the maximum-clique search on DIMACS graphs through the same routine as the unweighted
// solver adapter, and prints one tab-separated result line per graph.
//
// usage: clique_bench [--alg N] [--order K] [--time-limit S] FILE...
//   --alg N         1, 2, 3 as the solver's algorithm numbers (1000, 1007, 1008); 6 and >= 1000 as
//                   given; default 2
//   --order K       the solver's ordering numbers: 0 none, 1 minimum width, 2 RLF, 3 automatic,
//                   4 maximum degree; default 0
//   --time-limit S  processor seconds for the search; default none
// The search's own console lines go to standard output as usual. Each graph adds one line
//   RESULT<TAB>file<TAB>n<TAB>m<TAB>omega<TAB>steps<TAB>seconds<TAB>status
// (grep '^RESULT'), where seconds are processor seconds of the search and status is one of
// ok, timeout, failed, not-a-clique. Unreadable input ends the program with status 2.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bitsets/bbintrin.h"
#include "clique/drive.h"
#include "clique/info.h"
#include "clique/param.h"
#include "clique/qfunc.h"
#include "clique_xrd/clique_xrd.h"
#include "core/Solver.h"
#include "graph/graph.h"
#include "graph/logger.h"

namespace {

const char* const USAGE =
    "usage: clique_bench [--alg N] [--order K] [--time-limit S] FILE...\n"
    "  prints RESULT<TAB>file<TAB>n<TAB>m<TAB>omega<TAB>steps<TAB>seconds<TAB>status per file\n"
    "  (status: ok, timeout, failed, not-a-clique; seconds: processor time of the search)\n";

struct Options {
    int alg = 2;
    int order = 0;
    double time_limit = std::numeric_limits<double>::infinity();
    std::vector<std::string> files;
};

[[noreturn]] void fail(const std::string& what) {
    std::cerr << "clique_bench: " << what << "\n" << USAGE;
    std::exit(2);
}

long parse_long(const std::string& text, const std::string& what) {
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno == ERANGE) fail("bad " + what + ": '" + text + "'");
    return value;
}

Options parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool has_value = i + 1 < argc;
        if (a == "--alg" && has_value) {
            o.alg = static_cast<int>(parse_long(argv[++i], "algorithm number"));
        } else if (a == "--order" && has_value) {
            o.order = static_cast<int>(parse_long(argv[++i], "ordering number"));
        } else if (a == "--time-limit" && has_value) {
            const std::string t = argv[++i];
            char* end = nullptr;
            o.time_limit = std::strtod(t.c_str(), &end);
            if (t.empty() || *end != '\0' || !(o.time_limit >= 0)) fail("bad time limit: '" + t + "'");
        } else if (a == "-h" || a == "--help") {
            std::cout << USAGE;
            std::exit(0);
        } else if (a.size() > 1 && a[0] == '-') {
            fail("unknown or incomplete option '" + a + "'");
        } else {
            o.files.push_back(a);
        }
    }
    if (o.files.empty()) fail("no graph file given");
    if (o.alg < 1 || (o.alg > 3 && o.alg != 6 && o.alg < 1000))
        fail("algorithm must be 1, 2, 3, 6 or a number >= 1000");
    if (o.order < 0 || o.order > 4) fail("ordering must be 0 to 4");
    return o;
}

/// Reads DIMACS text ("p edge n m" or "p col n m", then "e u v" with 1-based vertices); comment
/// and unknown lines are skipped, repeated edges and loops are not added twice. Throws
/// std::runtime_error naming the line on malformed input.
void read_dimacs(const std::string& file, Ugraph<BBIntrin>& g) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot open " + file);
    std::string line;
    long line_no = 0;
    long n = -1;
    auto where = [&] { return file + ":" + std::to_string(line_no) + ": "; };
    while (std::getline(in, line)) {
        ++line_no;
        std::istringstream ls(line);
        std::string tag;
        if (!(ls >> tag)) continue;
        if (tag == "p") {
            std::string format;
            long m = -1;
            if (n != -1) throw std::runtime_error(where() + "second problem line");
            if (!(ls >> format >> n >> m) || (format != "edge" && format != "col"))
                throw std::runtime_error(where() + "expected 'p edge N M'");
            if (n < 1 || n > 1000000 || m < 0)
                throw std::runtime_error(where() + "vertex count must be 1 to 1000000, edges >= 0");
            if (g.init(static_cast<int>(n)) != 0) throw std::runtime_error(where() + "graph too large");
        } else if (tag == "e") {
            long u = 0, v = 0;
            if (n == -1) throw std::runtime_error(where() + "edge before the problem line");
            if (!(ls >> u >> v)) throw std::runtime_error(where() + "expected 'e U V'");
            if (u < 1 || u > n || v < 1 || v > n)
                throw std::runtime_error(where() + "vertex outside 1.." + std::to_string(n));
            const int a = static_cast<int>(u - 1), b = static_cast<int>(v - 1);
            if (a != b && !g.is_edge(a, b)) g.add_edge(a, b);
        }
    }
    if (n == -1) throw std::runtime_error(file + ": no problem line 'p edge N M'");
    g.set_name(file);
}

void solve(const std::string& file, const Options& o) {
    Ugraph<BBIntrin> g;
    read_dimacs(file, g);
    const Ugraph<BBIntrin> original(g);   // the search renumbers g in place

    // The pipeline's own record and mapping; raw variant numbers replace the mapped one.
    vardok::CliqueParameters params;
    const bool raw = o.alg == 6 || o.alg >= 1000;
    params.algorithm = raw ? 2 : o.alg;
    params.ordering = o.order;
    params.time_limit = static_cast<float>(o.time_limit);   // the one place the limit is set
    vardok::openRunRecord(all_info, g, params);
    CLQParam param = vardok::prepareCliqueParameters(all_info);
    if (raw) {
        param.alg = o.alg;
        all_info.ALG = o.alg;
    }

    const search_run_t run =
        drive_search<CliqueXRD<Ugraph<BBIntrin>, 320>>(g, param, CliqueXRD<Ugraph<BBIntrin>, 320>::callback_t());

    const char* status = "ok";
    if (run.status == search_run_t::FAILED)
        status = "failed";
    else if (run.status == search_run_t::TIME_OUT)
        status = "timeout";
    else if (!qfunc::is_clique(original, run.clique))
        status = "not-a-clique";

    std::cout << "RESULT\t" << file << '\t' << original.number_of_vertices() << '\t' << all_info.M << '\t'
              << run.clique.size() << '\t' << run.steps << '\t' << run.seconds << '\t' << status << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse_options(argc, argv);
    for (const std::string& file : o.files) {
        try {
            solve(file, o);
        } catch (const std::exception& e) {
            fail(e.what());
        }
    }
    return 0;
}
