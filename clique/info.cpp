/*
 * Defines the global run records and the bookkeeping that infoCLQ and infoCLQW share: timers,
 * resets and report printing. timer_of maps a timer kind to two fields of the record, its start in
 * std::clock ticks and its last reading. The start, read and clear helpers all go through that
 * mapping, so both record types handle the four kinds alike, and any other kind ends the process.
 * Starting the SEARCH or PREPROC timer also resets the results that go with it. The print_ methods
 * write through Logger(2), while operator<< writes one tab-separated row per record.
 */
#include "clique/info.h"

#include <ctime>
#include <iostream>
#include <limits>

#include "graph/common.h"
#include "graph/logger.h"

// Process-wide records, one for each kind of run, shared by the whole program.
infoCLQ all_info;
infoCLQW all_info_CLQW;
infoCLQ_Enum all_infoCLQ_Enum;
infoMIP all_infoMIP;

namespace {

const char* const STARS = "*****************************";

// Takes the elapsed std::clock ticks and divides them by 1.0e6.
double seconds_since(long start) { return static_cast<double>(std::clock() - start) / 1.0e6; }

// 2M / (N (N - 1)) in single precision. The product is taken in 64 bits: in 32 bits it
// overflows from N = 46,342. Fewer than two vertices have no pairs, hence no density.
float density(int n, std::int64_t m) {
    if (n <= 1) return 0.0f;
    const std::int64_t pairs = static_cast<std::int64_t>(n) * (n - 1);
    return 2.0f * static_cast<float>(m) / static_cast<float>(pairs);
}

void log_line(const char* text) { Logger(2).line << text; }

void log_data_line(const std::string& name, int n, std::int64_t m) {
    Logger(2).line << "DATA:" << name << "\t N:" << n << "\t M:" << m << "\t D:" << density(n, m);
}

// Never returns: after logging and printing the kind it exits with -1, so the helpers below can
// dereference the pointers without a check.
[[noreturn]] void bad_timer(const char* message, int kind) {
    Logger(0).line << message;
    std::cout << "timer type: " << kind << std::endl;
    com::exit_process(-1);
}

// Both records name their timers alike; false for a kind outside 0..3.
template <class R>
bool timer_of(R& r, int kind, long*& start, double*& seconds) {
    // Example: PREPROC points start at r.start_time_preproc and seconds at r.time_preproc.
    switch (kind) {
        case infoCLQ::SEARCH:
            start = &r.start_time_search;
            seconds = &r.time_search;
            return true;
        case infoCLQ::PREPROC:
            start = &r.start_time_preproc;
            seconds = &r.time_preproc;
            return true;
        case infoCLQ::INCUMBENT:
            start = &r.start_time_incumbent;
            seconds = &r.time_incumbent;
            return true;
        case infoCLQ::PARSE:
            start = &r.start_time_parse;
            seconds = &r.time_parse;
            return true;
    }
    return false;
}

template <class R>
void clear_timer_of(R& r, int kind) {
    long* start = nullptr;
    double* seconds = nullptr;
    if (!timer_of(r, kind, start, seconds)) bad_timer("bizarre timer type, exiting...-infoCSP::clear_time", kind);
    *start = 0;
    *seconds = 0;
}

template <class R>
double read_timer_of(R& r, int kind, const char* message) {
    const long now = std::clock();
    long* start = nullptr;
    double* seconds = nullptr;
    if (!timer_of(r, kind, start, seconds)) bad_timer(message, kind);
    *seconds = static_cast<double>(now - *start) / 1.0e6;
    return *seconds;
}

// Sets the start only; the caller runs the resets that go with the kind.
template <class R>
void start_timer_of(R& r, int kind, const char* message) {
    const long now = std::clock();
    long* start = nullptr;
    double* seconds = nullptr;
    if (!timer_of(r, kind, start, seconds)) bad_timer(message, kind);
    *start = now;
}

}  // namespace

infoCLQ::infoCLQ() {
    reset_preproc_info();
    reset_search_info();
}

double infoCLQ::elapsed_time(long start) { return seconds_since(start); }

// Clears the outcome of a search; infoCLQ zeroes its time fields here, while infoCLQW sets them to
// -1.
void infoCLQ::reset_search_info() {
    time_out = false;
    w = 0;
    omega = 0;
    steps = 0;
    time_search = 0;
    counters.fill(0);
    time_incumbent = 0;
}

void infoCLQ::reset_preproc_info() {
    sort_id = -1;
    sort_flag = false;
    sol.clear();
    lb_init = 0;
    lb_heur = 0;
    time_preproc = 0;
}

void infoCLQ::reset_general_info() {
    // The largest double stands for no time limit, and -1 marks counts and choices not yet set;
    // print_params relies on this when it prints MAX_UB only when it differs from -1.
    TIME_LIMIT = std::numeric_limits<double>::max();
    name.clear();
    file_name.clear();
    N = -1;
    M = -1;
    MAX_UB = -1;
    AMTS = -1;
    ALG = -1;
    SORTING = -1;
    time_parse = 0;
}

// The start is stamped first; the reset that follows clears results and readings but not the start
// just taken.
void infoCLQ::start_timer(timer_t k) {
    start_timer_of(*this, k, "bizarre timer type, exiting... - infoCLQ::start_timer");
    if (k == SEARCH)
        reset_search_info();
    else if (k == PREPROC)
        reset_preproc_info();
}

void infoCLQ::clear_timer(timer_t k) { clear_timer_of(*this, k); }

// Each of the four kinds timer_of accepts is cleared, so none of these calls can end the process.
void infoCLQ::clear_all_timers() {
    clear_timer(SEARCH);
    clear_timer(PARSE);
    clear_timer(PREPROC);
    clear_timer(INCUMBENT);
}

double infoCLQ::read_timer(timer_t k) {
    return read_timer_of(*this, k, "bizarre timer type, exiting...-infoCLQ::read_time");
}

// All output goes to Logger(2); o is returned without anything written to it.
std::ostream& infoCLQ::print_params(std::ostream& o) const {
    log_line("");
    log_line(STARS);
    log_data_line(name, N, M);
    Logger(2).line << "TIME_LIMIT:" << TIME_LIMIT;
    Logger(2).line << "TIME_LIMIT_HEUR:" << TIME_LIMIT_HEUR;
    Logger(2).line << "ALG:" << ALG;
    Logger(2).line << "SORTING:" << SORTING;
    Logger(2).line << "AMTS:" << AMTS;
    if (MAX_UB != -1) Logger(2).line << "MAX UB:" << MAX_UB;
    log_line(STARS);
    return o;
}

std::ostream& infoCLQ::print_results(std::ostream& o) const {
    log_line(STARS);
    Logger(2).line << "w:" << omega << "\tt_par: " << time_parse << "\tt_pp: " << time_preproc
                   << "\tt_search: " << time_search;
    log_line(STARS);
    return o;
}

std::ostream& infoCLQ::print_timers(std::ostream& o) const {
    log_line("");
    log_line(STARS);
    // Start times are raw std::clock values, shown divided by 1.0e6 as float.
    Logger(2).line << "start_time_parse:" << static_cast<float>(start_time_parse) / 1.0e6f;
    Logger(2).line << "start_time_preproc:" << static_cast<float>(start_time_preproc) / 1.0e6f;
    Logger(2).line << "start_time_incumbent:" << static_cast<float>(start_time_incumbent) / 1.0e6f;
    Logger(2).line << "start_time_search:" << static_cast<float>(start_time_search) / 1.0e6f;
    Logger(2).line << "time_parse:" << time_parse;
    Logger(2).line << "time_preproc:" << time_preproc;
    Logger(2).line << "time_incumbent:" << time_incumbent;
    Logger(2).line << "time_search:" << time_search;
    Logger(2).line << "TIME_LIMIT:" << TIME_LIMIT;
    Logger(2).line << "TIME_LIMIT_HEUR:" << TIME_LIMIT_HEUR;
    log_line(STARS);
    return o;
}

std::ostream& operator<<(std::ostream& os, const infoCLQ& r) {
    os << r.name << '\t' << r.N << '\t' << r.M << '\t' << r.TIME_LIMIT << '\t' << r.TIME_LIMIT_HEUR << '\t' << r.ALG
       << '\t' << r.SORTING << '\t' << r.sort_id << '\t' << (r.sort_flag ? 1 : 0) << '\t' << r.AMTS << '\t' << r.lb_init
       << '\t' << r.lb_heur << '\t' << r.w << '\t' << r.omega << '\t' << r.time_parse << '\t' << r.time_preproc << '\t'
       << r.time_incumbent << '\t' << r.time_search << '\t' << (r.time_out ? 1 : 0) << '\t' << r.steps;
    // Counters are written in pairs i and i + 5, starting with 1 and 6.
    for (int i : {1, 6, 0, 5, 2, 7, 3, 8, 4, 9}) os << '\t' << r.counters[i];
    os << '\t' << r.MAX_UB << std::endl;
    return os;
}

infoCLQW::infoCLQW() {
    reset_preproc_info();
    reset_search_info();
    // A record that has never run reports no time: its timers read 0 until one is started,
    // not the -1 of a search reset.
    time_search = 0;
    time_incumbent = 0;
}

double infoCLQW::elapsed_time(long start) { return seconds_since(start); }

void infoCLQW::reset_search_info() {
    time_out = false;
    w = 0;
    omega = 0;
    steps = 0;
    counters.fill(0);
    time_search = -1.0;
    time_incumbent = -1.0;
}

void infoCLQW::reset_preproc_info() {
    sort_id = -1;
    sort_flag = false;
    sol.clear();
    lb_init = 0;
    lb_heur = 0;
    time_preproc = 0;
}

void infoCLQW::reset_general_info() {
    TIME_LIMIT = std::numeric_limits<double>::max();
    name.clear();
    file_name.clear();
    N = -1;
    M = -1;
    AMTS = -1;
    ALG = -1;
    SORTING = -1;
    WEIGHT_GEN_MODE = false;
    weight_mode = -1;
    time_parse = 0;
}

// Works the same as infoCLQ::start_timer, except that the search reset here sets the time fields
// to -1.
void infoCLQW::start_timer(timer_t k) {
    start_timer_of(*this, k, "bizarre timer type, exiting... - infoCLQW::start_timer");
    if (k == SEARCH)
        reset_search_info();
    else if (k == PREPROC)
        reset_preproc_info();
}

void infoCLQW::clear_timer(timer_t k) { clear_timer_of(*this, k); }

double infoCLQW::read_timer(timer_t k) {
    return read_timer_of(*this, k, "bizarre timer type, exiting...-infoCLQW::read_time");
}

std::ostream& infoCLQW::print_params(std::ostream& o) const {
    log_line("");
    log_line(STARS);
    log_data_line(name, N, M);
    Logger(2).line << "TIME_LIMIT:" << TIME_LIMIT;
    Logger(2).line << "TIME_LIMIT_HEUR:" << TIME_LIMIT_HEUR;
    Logger(2).line << "ALG:" << ALG;
    Logger(2).line << "SORTING:" << SORTING;
    Logger(2).line << "AMTS:" << AMTS;
    Logger(2).line << "WEIGHT_GEN_MODE:" << (WEIGHT_GEN_MODE ? 1 : 0);
    if (WEIGHT_GEN_MODE) Logger(2).line << "WMDOE:" << weight_mode;
    log_line(STARS);
    return o;
}

std::ostream& infoCLQW::print_sol(std::ostream& o) const {
    log_line("");
    log_line(STARS);
    log_data_line(name, N, M);
    Logger(2).line << "TIME_LIMIT:" << TIME_LIMIT;
    Logger(2).line << "TIME_LIMIT_HEUR:" << TIME_LIMIT_HEUR;
    Logger(2).line << "OMEGA:" << omega;
    {
        // The vector is printed into the line of one named Logger, whose scope closes before
        // TIME_OUT is logged.
        Logger l(2);
        com::print_vector(sol, l.line, false);
    }
    Logger(2).line << "TIME_OUT:" << (time_out ? 1 : 0);
    log_line(STARS);
    return o;
}

std::ostream& operator<<(std::ostream& os, const infoCLQW& r) {
    os << r.name << '\t' << r.N << '\t' << r.M << '\t' << r.TIME_LIMIT << '\t' << r.TIME_LIMIT_HEUR << '\t' << r.ALG
       << '\t' << r.SORTING << '\t' << r.sort_id << '\t' << r.AMTS << '\t' << (r.WEIGHT_GEN_MODE ? 1 : 0) << '\t'
       << r.weight_mode << '\t' << r.lb_init << '\t' << r.lb_heur << '\t' << r.w << '\t' << r.omega << '\t'
       << r.sol.size() << '\t' << r.time_parse << '\t' << r.time_preproc << '\t' << r.time_incumbent << '\t'
       << r.time_search << '\t' << (r.time_out ? 1 : 0) << '\t' << r.steps;
    // Counters are written in pairs i and i + 3.
    for (int i : {0, 3, 1, 4, 2, 5}) os << '\t' << r.counters[i];
    os << std::endl;
    return os;
}

infoCLQ_Enum::~infoCLQ_Enum() = default;

std::ostream& infoCLQ_Enum::print_params(std::ostream& o) const {
    log_line("");
    log_line(STARS);
    log_data_line(name, N, M);
    Logger(2).line << "TIME_LIMIT:" << TIME_LIMIT;
    Logger(2).line << "TARGET_SIZE_LB:" << TARGET_SIZE_LB;
    Logger(2).line << "TARGET_SIZE_UB:" << TARGET_SIZE_UB;
    Logger(2).line << "MAX_NUM_CLQ:" << MAX_NUM_CLQ;
    Logger(2).line << "ALG:" << ALG;
    Logger(2).line << "SORTING ALG:" << SORTING_ALG;
    log_line(STARS);
    return o;
}

std::ostream& infoCLQ_Enum::print_results(std::ostream& o) const {
    log_line(STARS);
    // Puts the count enumerated beside the number of solutions kept in sols.
    Logger(2).line << "#enum:" << num_enum << "\t#sol:" << sols.size() << "\tt_par: " << time_parse
                   << "\tt_pp: " << time_preproc << "\tt_s: " << time_search;
    log_line(STARS);
    return o;
}

std::ostream& infoCLQ_Enum::print_timers(std::ostream& o) const {
    log_line("");
    log_line(STARS);
    Logger(2).line << "start_time_parse:" << static_cast<float>(start_time_parse) / 1.0e6f;
    Logger(2).line << "start_time_preproc:" << static_cast<float>(start_time_preproc) / 1.0e6f;
    Logger(2).line << "start_time_search:" << static_cast<float>(start_time_search) / 1.0e6f;
    Logger(2).line << "time_parse:" << time_parse;
    Logger(2).line << "time_preproc:" << time_preproc;
    Logger(2).line << "time_search:" << time_search;
    Logger(2).line << "TIME_LIMIT:" << TIME_LIMIT;
    log_line(STARS);
    return o;
}

infoMIP::~infoMIP() = default;
