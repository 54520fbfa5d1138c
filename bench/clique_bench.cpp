// Runs the maximum-clique search on DIMACS graphs through the same routine as the unweighted
// solver adapter (with --weighted, the maximum-weight search through the weighted adapter's
// routine), and prints one tab-separated result line per graph. Options, output lines and exit
// status: USAGE below, which --help prints.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/dimacs_text.h"
#include "bitsets/bbintrin.h"
#include "clique/clique_fo.h"
#include "clique/drive.h"
#include "clique/drive_weighted.h"
#include "clique/info.h"
#include "clique/param.h"
#include "clique/qfunc.h"
#include "clique_xrd/clique_xrd.h"
#include "core/Solver.h"
#include "graph/graph.h"
#include "graph/logger.h"

#include <sys/resource.h>

namespace {

// Printed on every error, together with a pointer to --help, while --help prints it ahead of
// USAGE.
const char* const SYNOPSIS =
    "usage: clique_bench [--weighted] [--alg N] [--order K] [--amts A] [--time-limit S] [--heur-limit S] FILE...\n";

// The help text states the option ranges and output columns that parse_options, solve and
// solve_weighted implement, so a change to those columns or checks must be reflected here.
const char* const USAGE =
    "Runs the unweighted solver's maximum-clique search, or with --weighted the weighted solver's\n"
    "maximum-weight search, on each DIMACS graph FILE and prints tab-separated result lines.\n"
    "\n"
    "  --weighted      vertex v (1-based) weighs (v mod 200) + 1 unless the file gives 'n V W' lines,\n"
    "                  W a whole number from -2^53 to 2^53 such as 5, -3 or 1.5e3 (then unlisted\n"
    "                  vertices weigh 1)\n"
    "  --alg N         1, 2, 3 as the solver's algorithm numbers (1000, 1007, 1008); 6 and 1000 to\n"
    "                  1010 as given: 1009 runs no search and 1010 seeks a clique of a target size\n"
    "                  that the bench cannot set, so both report failed; default 2. With --weighted\n"
    "                  the weighted solver's 1 to 4 (82 and 83 on CliqueWeighted, 82 and 84 on\n"
    "                  CliqueWeighted_MO); default 2\n"
    "  --order K       the solver's ordering numbers: 0 none, 1 minimum width, 2 RLF, 3 automatic,\n"
    "                  4 maximum degree (0 to 3 with --weighted); default 1. At 0 MANN_a27 and\n"
    "                  san400_0.9_1 are still searching after 30 s; at 1 they take under 0.1 s\n"
    "  --amts A        1 runs the tabu search at set-up, 0 does not; default 0\n"
    "  --time-limit S  processor seconds for the search; default none (the search runs to its end)\n"
    "  --heur-limit S  processor seconds for the tabu search; default the solver's (1)\n"
    "\n"
    "The search's own console lines go to standard output too; the lines to read are (grep '^RESULT',\n"
    "'^SETUP', '^WRESULT'):\n"
    "  RESULT<TAB>file<TAB>n<TAB>m<TAB>omega<TAB>steps<TAB>seconds<TAB>status\n"
    "  SETUP<TAB>file<TAB>setup<TAB>ordering<TAB>tabu<TAB>applied<TAB>lb<TAB>classes<TAB>stopped<TAB>rlf<TAB>peak-MB\n"
    "or, with --weighted, instead of both:\n"
    "  WRESULT<TAB>file<TAB>n<TAB>m<TAB>weight<TAB>size<TAB>steps<TAB>seconds<TAB>status\n"
    "seconds: processor seconds of the search. status: ok, timeout, failed, not-a-clique (the answer\n"
    "is no clique of the graph as read) or, with --weighted, wrong-weight (the clique does not weigh\n"
    "what the search says). weight: with every digit, the shortest text that reads back exactly.\n"
    "SETUP: setup, ordering and tabu are processor seconds of the whole set-up and of its root ordering\n"
    "and tabu search; applied the ordering the set-up applied, as an --order number (0 none, 1 minimum\n"
    "width, 2 RLF, 4 maximum degree; 3 applies 1 or 2, and 2 and 3 apply 1 below density 0.01); lb the\n"
    "lower bound the search started from; classes and stopped the RLF ordering's class count and the\n"
    "classes whose search hit the per-class limit, rlf its processor seconds (all 0 without RLF);\n"
    "peak-MB the process's peak resident memory so far.\n"
    "\n"
    "Exit status: 0 when every file was searched, whatever the status of its search; 2 on a bad\n"
    "option or an unreadable file, which ends the run.\n";

// The defaults here are the ones USAGE promises; an infinite time_limit means the search runs to
// its end.
struct Options {
    bool weighted = false;
    int alg = 2;
    int order = 1;
    int amts = 0;
    double time_limit = std::numeric_limits<double>::infinity();
    // The tabu limit defaults to whatever a default-built CliqueParameters holds, so the bench
    // follows the solver's own default.
    double heur_limit = vardok::CliqueParameters().time_limit_heur;
    std::vector<std::string> files;
};

// Every bad option, unreadable file or failed parse ends the whole run with status 2; files not
// yet searched are skipped.
[[noreturn]] void fail(const std::string& what) {
    std::cerr << "clique_bench: " << what << "\n" << SYNOPSIS << "(clique_bench --help lists the options and output)\n";
    std::exit(2);
}

/// An option's whole number, read as the graph's numbers are; one an int does not hold is refused,
/// not wrapped into range.
int parse_int(const std::string& text, const std::string& what) {
    // The number is read into a long and refused outside the int range, so "3000000000" fails
    // instead of wrapping into a negative int.
    long value = 0;
    if (!bench_text::parse_integer(text, value) || value < std::numeric_limits<int>::min() ||
        value > std::numeric_limits<int>::max())
        fail("bad " + what + ": '" + text + "'");
    return static_cast<int>(value);
}

Options parse_options(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option given as the last argument has no value, so it falls through to the dash
        // branch below and fails as incomplete.
        const bool has_value = i + 1 < argc;
        if (a == "--weighted") {
            o.weighted = true;
        } else if (a == "--alg" && has_value) {
            o.alg = parse_int(argv[++i], "algorithm number");
        } else if (a == "--order" && has_value) {
            o.order = parse_int(argv[++i], "ordering number");
        } else if (a == "--amts" && has_value) {
            o.amts = parse_int(argv[++i], "tabu switch");
        } else if ((a == "--time-limit" || a == "--heur-limit") && has_value) {
            const std::string t = argv[++i];
            char* end = nullptr;
            const double value = std::strtod(t.c_str(), &end);
            // An empty text is refused because strtod then stops at the start, where *end is
            // already the terminator. !(value >= 0) rejects negatives and NaN. "inf" passes, which
            // matches the default of no limit.
            if (t.empty() || *end != '\0' || !(value >= 0)) fail("bad time limit: '" + t + "'");
            (a == "--time-limit" ? o.time_limit : o.heur_limit) = value;
        } else if (a == "-h" || a == "--help") {
            std::cout << SYNOPSIS << USAGE;
            std::exit(0);
        } else if (a.size() > 1 && a[0] == '-') {
            fail("unknown or incomplete option '" + a + "'");
        } else {
            o.files.push_back(a);
        }
    }
    if (o.files.empty()) fail("no graph file given");
    if (o.weighted) {
        if (o.alg < 1 || o.alg > 4) fail("weighted algorithm must be 1 to 4");
        if (o.order < 0 || o.order > 3) fail("weighted ordering must be 0 to 3");
    } else {
        // Accepts 1 to 3, 6 and 1000 to 1010. For example, 5 is above 3, is not 6 and is below
        // 1000, so it fails; 1005 passes.
        if (o.alg < 1 || (o.alg > 3 && o.alg != 6 && o.alg < 1000) || o.alg > 1010)
            fail("algorithm must be 1, 2, 3, 6 or 1000 to 1010");
        if (o.order < 0 || o.order > 4) fail("ordering must be 0 to 4");
    }
    if (o.amts < 0 || o.amts > 1) fail("tabu switch must be 0 or 1");
    return o;
}

using bench_text::read_dimacs;

// Only differences of this value are used, to time the set-up steps.
double processor_seconds() { return static_cast<double>(std::clock()) / 1000000.0; }

/// What the set-up of the last solve spent on its root ordering and tabu search.
struct SetupProbe {
    double ordering = 0;
    double tabu = 0;
    int applied = clqo::NONE;
};
// The file-wide probe is written by TimedSearch's overrides and reset by solve before each graph,
// so a SETUP line never shows an earlier graph's times.
SetupProbe probe;

/// The solver's search with its set-up steps timed; the search itself is untouched.
class TimedSearch : public CliqueXRD<Ugraph<BBIntrin>, 320> {
public:
    using CliqueXRD<Ugraph<BBIntrin>, 320>::CliqueXRD;
    using CliqueXRD<Ugraph<BBIntrin>, 320>::sorting_at_root;
    // Times the base class's root ordering and records applied_order, which the base sets, without
    // changing the result.
    int sorting_at_root() override {
        const double t = processor_seconds();
        const int r = CliqueXRD<Ugraph<BBIntrin>, 320>::sorting_at_root();
        probe.ordering = processor_seconds() - t;
        probe.applied = applied_order;
        return r;
    }
    // Times the heuristic lower bound; the bound is still returned through lb as the base computes
    // it.
    int compute_heur_lb(int& lb) override {
        const double t = processor_seconds();
        const int r = CliqueXRD<Ugraph<BBIntrin>, 320>::compute_heur_lb(lb);
        probe.tabu = processor_seconds() - t;
        return r;
    }
};

/// The --order number of the ordering the set-up applied (its code in applied): both degree
/// orders write one code, and the maximum-degree one is applied only when asked for.
int applied_order_number(int applied, int requested) {
    // DEG_APPLIED is ambiguous between the two degree orders, so the requested number decides it:
    // asking for 4 reports 4, anything else reports 1.
    switch (applied) {
        case clqo::MIN_WIDTH: return 1;
        case clqo::RLF: return 2;
        case clqo::DEG_APPLIED: return requested == 4 ? 4 : 1;
        default: return 0;
    }
}

double peak_megabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // ru_maxrss is the peak for the whole process, so with several files the value never falls
    // from one line to the next.
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

/// ok, timeout, failed, or not-a-clique when the answer is no clique of the graph as read.
template <class G>
const char* status_of(const search_run_t& run, const G& original) {
    // FAILED is checked before TIME_OUT. Only a finished search has its clique checked, and that
    // check runs against the graph as read, because the search renumbers its own copy.
    if (run.status == search_run_t::FAILED) return "failed";
    if (run.status == search_run_t::TIME_OUT) return "timeout";
    return qfunc::is_clique(original, run.clique) ? "ok" : "not-a-clique";
}

void solve(const std::string& file, const Options& o) {
    Ugraph<BBIntrin> g;
    read_dimacs(file, g);
    const Ugraph<BBIntrin> original(g);  // the search renumbers g in place

    // The pipeline's own record and mapping; raw variant numbers replace the mapped one.
    vardok::CliqueParameters params;
    // For raw numbers the mapping runs as for algorithm 2, and param.alg and all_info.ALG are
    // overwritten afterwards. For example, --alg 1007 maps as 2, then runs 1007.
    const bool raw = o.alg == 6 || o.alg >= 1000;
    params.algorithm = raw ? 2 : o.alg;
    params.ordering = o.order;
    params.amts = o.amts;
    params.time_limit = static_cast<float>(o.time_limit);  // the one place the limits are set
    params.time_limit_heur = static_cast<float>(o.heur_limit);
    // prepareCliqueParameters reads all_info, which openRunRecord fills from params, so the record
    // must be opened first.
    vardok::openRunRecord(all_info, g, params);
    CLQParam param = vardok::prepareCliqueParameters(all_info);
    if (raw) {
        param.alg = o.alg;
        all_info.ALG = o.alg;
    }

    probe = SetupProbe();
    // last_rlf is static and is only written when RLF runs, so it is cleared here; otherwise a
    // graph without RLF would print the previous graph's classes.
    CliqueFO<Ugraph<BBIntrin>>::last_rlf = CliqueFO<Ugraph<BBIntrin>>::rlf_report_t();
    // Passing TimedSearch as the search type is what lets the overrides above fill the probe
    // during set-up.
    const search_run_t run = drive_search<TimedSearch>(g, param, TimedSearch::callback_t());

    const char* status = status_of(run, original);

    const auto& rlf = CliqueFO<Ugraph<BBIntrin>>::last_rlf;
    // n comes from original because g has been renumbered. The lb column shows lb_heur when the
    // tabu search ran and lb_init otherwise.
    std::cout << "RESULT\t" << file << '\t' << original.number_of_vertices() << '\t' << all_info.M << '\t'
              << run.clique.size() << '\t' << run.steps << '\t' << run.seconds << '\t' << status << '\n'
              << "SETUP\t" << file << '\t' << all_info.time_preproc << '\t' << probe.ordering << '\t' << probe.tabu
              << '\t' << applied_order_number(probe.applied, o.order) << '\t'
              << (o.amts == 1 ? all_info.lb_heur : all_info.lb_init) << '\t' << rlf.classes << '\t' << rlf.stopped
              << '\t' << rlf.seconds << '\t' << peak_megabytes() << std::endl;
}

/// The weighted solver's search on the graph of file, through the routine the adapter uses.
void solve_weighted(const std::string& file, const Options& o) {
    std::vector<std::pair<int, double>> listed;
    Graph_W<Ugraph<BBIntrin>, double> g;
    read_dimacs(file, g.g, &listed);
    const int n = g.g.number_of_vertices();
    g.w.resize(static_cast<std::size_t>(n));
    if (listed.empty()) {
        // Vertex v counts from 0 here, so the 1-based rule (v mod 200) + 1 becomes (v + 1) % 200 +
        // 1. For example, index 199 (vertex 200) weighs 1.
        for (int v = 0; v < n; ++v) g.w[static_cast<std::size_t>(v)] = (v + 1) % 200 + 1;
    } else {
        // Once any 'n' line exists, unlisted vertices weigh 1 instead of following the formula.
        std::fill(g.w.begin(), g.w.end(), 1.0);
        for (const auto& p : listed) g.w[static_cast<std::size_t>(p.first)] = p.second;
    }
    // The copy keeps the weights and numbering as read, for checking the answer after the search.
    const Graph_W<Ugraph<BBIntrin>, double> original(g);

    vardok::CliqueParameters params;
    params.algorithm = o.alg;
    params.ordering = o.order;
    params.amts = o.amts;
    params.time_limit = static_cast<float>(o.time_limit);
    params.time_limit_heur = static_cast<float>(o.heur_limit);
    CLQParam param;
    bool multi_order = false;
    // Maps the weighted algorithm and ordering numbers onto param and chooses between the
    // single-order and multi-order solver; a refusal ends the run with status 2.
    if (!vardok::weightedCliqueParameters(params, param, multi_order)) fail("bad weighted option numbers");
    infoCLQW& info = all_info_CLQW;
    vardok::openRunRecord(info, g, params);

    const search_run_t run = drive_weighted_search(g, param, multi_order, {});
    double weight = 0;
    // The weight is recomputed from the original weights, independently of what the search
    // reports.
    for (int v : run.clique) weight += original.weight(v);
    const char* status = status_of(run, original);
    // status is a pointer, so it is compared as a string. Only an answer that is a clique is
    // checked against the reported weight.
    if (status == std::string("ok") && weight != run.weight) status = "wrong-weight";
    // number_text prints the weight with every digit needed to read it back exactly, as USAGE
    // states.
    std::cout << "WRESULT\t" << file << '\t' << n << '\t' << info.M << '\t' << bench_text::number_text(run.weight)
              << '\t' << run.clique.size() << '\t' << run.steps << '\t' << run.seconds << '\t' << status << std::endl;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse_options(argc, argv);
    for (const std::string& file : o.files) {
        try {
            if (o.weighted)
                solve_weighted(file, o);
            else
                solve(file, o);
        } catch (const std::exception& e) {
            // A file that cannot be read or parsed ends the run here; results already printed for
            // earlier files remain.
            fail(e.what());
        }
    }
    // Reached only when every file was searched, whatever each search's status was.
    return 0;
}
