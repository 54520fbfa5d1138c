// Run records of the clique searches: parameters, statistics and four processor-time timers of
// one run. The process-wide instances are the records of the solve in progress, so only one
// solve may run at a time.
#ifndef VARDOK_CLIQUE_INFO_H
#define VARDOK_CLIQUE_INFO_H

#include <array>
#include <cstdint>
#include <iostream>
#include <limits>
#include <string>
#include <vector>

/// Record of an unweighted run. Times are processor seconds: clock() / 1e6, whatever
/// CLOCKS_PER_SEC says.
struct infoCLQ {
    enum timer_t : int {
        SEARCH = 0,     ///< the search, from just before run
        PREPROC = 1,    ///< set-up
        INCUMBENT = 2,  ///< time to the latest incumbent, from the start of the search
        PARSE = 3       ///< building the search object
    };

    /// Processor seconds for the search; the search checks it every 100 steps. This is the live
    /// copy of the solver's limit: CLQParam and Result only carry it for the report.
    double TIME_LIMIT = std::numeric_limits<double>::max();
    bool time_out = false;                      ///< set by a search that stopped on its time limit
    std::string file_name = "info_clique.txt";  ///< default output file name; nothing opens it
    /// Processor seconds for the tabu search.
    double TIME_LIMIT_HEUR = std::numeric_limits<double>::max();
    std::string name;                             ///< graph name
    int N = -1;                                   ///< vertices; -1 when unknown
    std::int64_t M = -1;                          ///< edges; -1 when unknown
    int w = 0;                                    ///< size of the latest incumbent
    int omega = 0;                                ///< size of the final clique
    std::vector<int> sol;                         ///< not filled by any operation
    int MAX_UB = -1;                              ///< cap on the upper bound, reported only; -1: none
    std::uint64_t steps = 0;                      ///< search steps, copied from the result record
    double lb_init = 0;                           ///< lower bound before the tabu search
    double lb_heur = 0;                           ///< lower bound after the tabu search
    int AMTS = -1;                                ///< tabu-search switch as the user gave it
    int ALG = -1;                                 ///< algorithm number as the user gave it
    int sort_id = -1;                             ///< ordering routine applied at the root
    int SORTING = -1;                             ///< ordering number as the user gave it
    bool sort_flag = false;                       ///< written with sort_id by the root ordering
    std::array<std::uint64_t, 10> counters = {};  ///< statistics of the infra-chromatic searches

    long start_time_search = 0;  ///< clock() at the start of timer SEARCH
    double time_search = 0;      ///< seconds of timer SEARCH
    long start_time_preproc = 0;
    double time_preproc = 0;
    long start_time_parse = 0;
    double time_parse = 0;
    long start_time_incumbent = 0;
    double time_incumbent = 0;

    infoCLQ();

    /// (clock() - start) / 1e6.
    static double elapsed_time(long start);

    void reset_search_info();
    void reset_preproc_info();
    /// TIME_LIMIT_HEUR keeps its value.
    void reset_general_info();

    /// Starting SEARCH also resets the search information, PREPROC the preprocessing
    /// information, so one record serves solve after solve. A kind outside 0..3 ends the process.
    void start_timer(timer_t k);
    void clear_timer(timer_t k);
    void clear_all_timers();
    /// Stores the seconds since the timer's start in the timer and returns them.
    double read_timer(timer_t k);

    // Each line goes through Logger at level 2; the stream is returned untouched.
    std::ostream& print_params(std::ostream& o = std::cout) const;
    std::ostream& print_results(std::ostream& o = std::cout) const;
    std::ostream& print_timers(std::ostream& o = std::cout) const;
};

/// The tab-separated statistics line of an unweighted run, with line end and flush.
std::ostream& operator<<(std::ostream& os, const infoCLQ& r);

/// Record of a weighted run.
struct infoCLQW {
    typedef infoCLQ::timer_t timer_t;
    static constexpr timer_t SEARCH = infoCLQ::SEARCH;
    static constexpr timer_t PREPROC = infoCLQ::PREPROC;
    static constexpr timer_t INCUMBENT = infoCLQ::INCUMBENT;
    static constexpr timer_t PARSE = infoCLQ::PARSE;

    double TIME_LIMIT = std::numeric_limits<double>::max();  ///< processor seconds for the search
    bool time_out = false;                                   ///< set by a search that stopped on its time limit
    std::string file_name = "info_cliquew.txt";              ///< default output file name; nothing opens it
    /// Processor seconds for the tabu search.
    double TIME_LIMIT_HEUR = std::numeric_limits<double>::max();
    std::string name;         ///< graph name
    int N = -1;               ///< vertices; -1 when unknown
    std::int64_t M = -1;      ///< edges; -1 when unknown
    double w = 0;             ///< weight of the latest incumbent
    double omega = 0;         ///< weight of the final clique
    std::vector<int> sol;     ///< final clique in the caller's numbering
    std::uint64_t steps = 0;  ///< search steps
    double lb_init = 0;       ///< lower bound before the tabu search
    double lb_heur = 0;       ///< lower bound after the tabu search
    int AMTS = -1;            ///< tabu-search switch as the user gave it
    int ALG = -1;             ///< algorithm number as the user gave it
    int sort_id = -1;         ///< ordering routine applied at the root
    int SORTING = -1;         ///< ordering number as the user gave it
    bool sort_flag = false;
    bool WEIGHT_GEN_MODE = false;                ///< whether a weight-generation mode is given
    int weight_mode = -1;                        ///< -1 when none
    std::array<std::uint64_t, 6> counters = {};  ///< statistics of the weighted searches and bounds

    long start_time_search = 0;
    double time_search = 0;  ///< -1 after a search reset, until the timer is read
    long start_time_preproc = 0;
    double time_preproc = 0;
    long start_time_parse = 0;
    double time_parse = 0;
    long start_time_incumbent = 0;
    double time_incumbent = 0;  ///< -1 after a search reset, until the timer is read

    infoCLQW();

    static double elapsed_time(long start);

    /// Also clears time_out, steps and the counters, so that one time-out does not mark
    /// every later weighted solve as failed.
    void reset_search_info();
    void reset_preproc_info();
    void reset_general_info();

    void start_timer(timer_t k);
    void clear_timer(timer_t k);
    double read_timer(timer_t k);

    std::ostream& print_params(std::ostream& o = std::cout) const;
    std::ostream& print_sol(std::ostream& o = std::cout) const;
};

/// The tab-separated statistics line of a weighted run, with line end and flush.
std::ostream& operator<<(std::ostream& os, const infoCLQW& r);

/// Record of a clique enumeration; nothing in the library fills it.
struct infoCLQ_Enum {
    double TIME_LIMIT = std::numeric_limits<double>::max();
    int TARGET_SIZE_LB = -1;
    int TARGET_SIZE_UB = -1;
    int MAX_NUM_CLQ = 50;
    std::string file_name = "info_clique_enum.txt";
    std::string name;
    int N = -1;
    std::int64_t M = -1;
    std::vector<std::vector<int>> sols;  ///< the enumerated cliques that were stored
    int ALG = -1;
    int SORTING_ALG = -1;
    int num_enum = -1;  ///< number of enumerated cliques

    long start_time_search = 0;
    float time_search = 0;
    long start_time_preproc = 0;
    float time_preproc = 0;
    long start_time_parse = 0;
    float time_parse = 0;

    ~infoCLQ_Enum();

    std::ostream& print_params(std::ostream& o = std::cout) const;
    std::ostream& print_results(std::ostream& o = std::cout) const;
    std::ostream& print_timers(std::ostream& o = std::cout) const;
};

/// Record of a MIP run; kept for its process-wide instance only.
struct infoMIP {
    double TIME_LIMIT = -1.0;
    double time_parse = -1.0;
    double time_preproc = -1.0;
    double time_search = -1.0;
    double obj = -1.0;
    int N = -1;
    int M = -1;
    int ALG = -1;
    int num_var = -1;
    int num_constr = -1;
    std::string name;
    std::string file_name = "info_mip.txt";
    std::vector<int> sol;

    ~infoMIP();
};

extern infoCLQ all_info;
extern infoCLQW all_info_CLQW;
extern infoCLQ_Enum all_infoCLQ_Enum;
extern infoMIP all_infoMIP;

#endif
