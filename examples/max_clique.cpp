// Finds a maximum clique of a DIMACS graph with the solver the registration pipeline uses, and
// prints its size and its vertices (1-based, as in the file, in increasing order).
//
// usage: max_clique FILE [TIME_LIMIT]
// FILE holds "p edge N M" and then one "e U V" line per edge, vertices numbered from 1; lines
// starting with "c" are comments. TIME_LIMIT is in processor seconds (default 10). Exits 0 when
// the clique is proven maximum, 1 when the time limit stopped the search first (the clique
// printed is then the largest found), 2 on bad input or a failed search.
#include <algorithm>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench/dimacs_text.h"
#include "core/Graph.h"
#include "core/Solver.h"

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: max_clique FILE [TIME_LIMIT]\n";
        return 2;
    }
    try {
        // The benchmarks' reader: numbers are read whole, and a line it cannot read is named.
        vardok::ugraph graph;
        bench_text::read_dimacs(argv[1], graph);

        vardok::CliqueParameters params;  // algorithm 2, no tabu search
        params.ordering = 1;              // minimum-width order: fast on most graphs
        if (argc == 3) {
            char* end = nullptr;
            params.time_limit = std::strtof(argv[2], &end);
            if (end == argv[2] || *end != '\0') throw std::invalid_argument(std::string("bad time limit ") + argv[2]);
        }
        vardok::DefaultCliqueSolver<vardok::ugraph> solver(params);
        const vardok::ReturnType status = solver.solve(graph);
        if (status == vardok::Failure) {
            std::cerr << "max_clique: the search failed\n";
            return 2;
        }

        std::vector<int> members = solver.clique;
        std::sort(members.begin(), members.end());
        std::cout << "clique size: " << solver.clique.size() << (status == vardok::TimeOut ? " (time out)" : "")
                  << "\nvertices:";
        for (int v : members) std::cout << ' ' << v + 1;
        std::cout << '\n';
        return status == vardok::Success ? 0 : 1;
    } catch (const std::exception& e) {  // bad input, or more memory than the search may use
        std::cerr << "max_clique: " << e.what() << '\n';
        return 2;
    }
}
