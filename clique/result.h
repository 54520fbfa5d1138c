// Solution and statistics record of one clique search; times are wall-clock seconds.
#ifndef VARDOK_CLIQUE_RESULT_H
#define VARDOK_CLIQUE_RESULT_H

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

class Result {
public:
    int max_sol;          ///< most solutions kept; a negative value never limits the list
    std::uint64_t steps;  ///< search nodes visited
    double best;          ///< value of the best solution: clique size, or weight in the weighted searches
    double lb;            ///< lower bound known at the end of set-up
    double time_search;   ///< seconds of the last tic(false)/toc(false) pair
    double time_preproc;  ///< seconds of the last tic(true)/toc(true) pair
    double time_limit;    ///< time limit in whole seconds, written at set-up for the report; nothing stops on it
    int alg;              ///< algorithm number, written at set-up
    std::string name;     ///< graph name
    int n;                ///< vertex count
    int m;                ///< edge count
    int order_code;       ///< root ordering applied (clqo::init_order_t)
    std::vector<double> counters;             ///< free counters addressed by index
    std::vector<std::vector<int>> solutions;  ///< stored cliques; entry 0 is the incumbent
    double tic_time;                          ///< seconds since the epoch at the last tic; both pairs share it

    Result();
    Result(const Result&) = default;
    virtual ~Result() = default;

    /// Copies the search outcome only; the header and limits of the target stay.
    Result& operator=(const Result& r);

    void clear();

    void tic(bool preproc);
    double toc(bool preproc);

    int add_solution(std::vector<int> clique);
    int add_solution(unsigned long size, int* vertices);

    void inc_number_of_steps(int d) { steps += d; }

    /// Adds x to counter i and returns -1, or appends x as a new counter and returns its index.
    int inc_counter(int i, double x);

    std::ostream& print_first_sol(std::ostream& o) const;
    std::ostream& print_last_sol(std::ostream& o) const;
    std::ostream& print_all_sol(std::ostream& o) const;

    /// ctime text of now, with its line end; empty when the time cannot be formatted.
    static std::string get_current_local_time();

    friend std::ostream& operator<<(std::ostream& os, const Result& r);
};

#endif
