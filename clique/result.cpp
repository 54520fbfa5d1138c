/*
 * Stores one search's result (steps, bounds, wall-clock seconds, up to max_sol cliques and extra
 * counters) and prints the report line and the cliques.
 */
#include "clique/result.h"

#include <sys/time.h>

#include <cstddef>
#include <ctime>
#include <iomanip>
#include <utility>

namespace {

// A clock that cannot be read counts as time 0.
double wall_now() {
    timeval tv;
    if (gettimeofday(&tv, nullptr) != 0) return 0.0;
    return static_cast<double>(tv.tv_sec) + static_cast<double>(tv.tv_usec) * 1e-6;
}

// Each vertex is followed by a space, then the count: {3, 5} prints "3 5 [2]".
std::ostream& print_sol(std::ostream& o, const std::vector<int>& sol) {
    for (int v : sol) o << v << " ";
    return o << "[" << sol.size() << "]";
}

}  // namespace

Result::Result()
    : max_sol(5000),
      steps(0),
      best(0),
      lb(0),
      time_search(0),
      time_preproc(0),
      time_limit(0),
      alg(0),
      n(0),
      m(0),
      order_code(0),
      tic_time(0) {}

// Copies only the search outcome; time_preproc, time_limit, alg, n, m, order_code, max_sol and
// tic_time keep the target's values.
Result& Result::operator=(const Result& r) {
    if (this == &r) return *this;
    steps = r.steps;
    best = r.best;
    lb = r.lb;
    time_search = r.time_search;
    name = r.name;
    counters = r.counters;
    solutions = r.solutions;
    return *this;
}

// max_sol, time_limit, alg, order_code and tic_time survive; shrink_to_fit asks to release the
// solutions' memory.
void Result::clear() {
    steps = 0;
    best = 0;
    lb = 0;
    time_search = 0;
    time_preproc = 0;
    name.clear();
    counters.clear();
    solutions.clear();
    solutions.shrink_to_fit();
    n = 0;
    m = 0;
}

// Both timers share tic_time, so toc reports the time since the latest tic, whatever flag either
// call had.
void Result::tic(bool preproc) {
    (preproc ? time_preproc : time_search) = 0;
    tic_time = wall_now();
}

double Result::toc(bool preproc) {
    double elapsed = wall_now() - tic_time;
    (preproc ? time_preproc : time_search) = elapsed;
    return elapsed;
}

// Returns 1 when stored and 0 when max_sol cliques are already held; max_sol 0 stores none.
int Result::add_solution(std::vector<int> clique) {
    // Unsigned on purpose: a negative max_sol means no limit.
    if (solutions.size() < static_cast<std::size_t>(max_sol)) {
        solutions.push_back(std::move(clique));
        return 1;
    }
    return 0;
}

int Result::add_solution(unsigned long size, int* vertices) {
    if (solutions.size() < static_cast<std::size_t>(max_sol)) {
        solutions.emplace_back(vertices, vertices + size);
        return 1;
    }
    return 0;
}

// Adds x to counter i and returns -1; an index past the end appends instead and returns the new
// index, e.g. i 5 with two counters lands at 2.
int Result::inc_counter(int i, double x) {
    // Unsigned on purpose: a negative index appends.
    if (static_cast<std::size_t>(i) < counters.size()) {
        counters[static_cast<std::size_t>(i)] += x;
        return -1;
    }
    counters.push_back(x);
    return static_cast<int>(counters.size() - 1);
}

// With nothing stored there is no first or last solution: nothing is written.
std::ostream& Result::print_first_sol(std::ostream& o) const {
    if (solutions.empty()) return o;
    return print_sol(o, solutions.front());
}

std::ostream& Result::print_last_sol(std::ostream& o) const {
    if (solutions.empty()) return o;
    return print_sol(o, solutions.back());
}

// One clique per line, with a space before the bracket, then a blank line; with no solutions, only
// one line end is written.
std::ostream& Result::print_all_sol(std::ostream& o) const {
    for (const auto& sol : solutions) {
        for (int v : sol) o << v << " ";
        o << " [" << sol.size() << "]"
          << "\n";
    }
    return o << "\n";
}

// The ctime text ends in a line end; a null text gives an empty string.
std::string Result::get_current_local_time() {
    std::time_t now = std::time(nullptr);
    const char* text = std::ctime(&now);
    return text ? std::string(text) : std::string();
}

// Fixed notation, precision 3 and right alignment stay set on the stream afterwards; std::endl
// flushes it.
std::ostream& operator<<(std::ostream& os, const Result& r) {
    os << std::left << std::setw(30) << r.name << std::setw(15) << r.steps << std::setw(10) << r.best << std::setw(10)
       << r.lb;
    os << std::right << std::setw(12) << std::fixed << std::setprecision(3) << r.time_search;
    for (double c : r.counters) os << std::setw(8) << " " << c << " ";
    os << std::endl;
    return os;
}
