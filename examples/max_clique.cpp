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
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Graph.h"
#include "core/Solver.h"

namespace {

/// Reads the edges of a DIMACS file; throws std::runtime_error naming the line it cannot read.
vardok::ugraph readDimacs(const std::string& file) {
    std::ifstream in(file);
    if (!in) throw std::runtime_error("cannot open " + file);
    vardok::ugraph g;
    int n = 0;
    std::string line;
    for (int line_no = 1; std::getline(in, line); ++line_no) {
        std::istringstream fields(line);
        std::string tag, format;
        int u = 0, v = 0;
        if (!(fields >> tag) || tag == "c") continue;
        if (tag == "p" && n == 0 && fields >> format >> n && (format == "edge" || format == "col") && n > 0) {
            if (g.init(n) != 0) throw std::runtime_error(file + ": no memory for " + std::to_string(n) + " vertices");
        } else if (tag == "e" && n > 0 && fields >> u >> v && 1 <= u && u <= n && 1 <= v && v <= n) {
            if (u != v && !g.is_edge(u - 1, v - 1)) g.add_edge(u - 1, v - 1);  // the edge count counts repeats
        } else {
            throw std::runtime_error(file + ":" + std::to_string(line_no) + ": cannot read '" + line + "'");
        }
    }
    if (n == 0) throw std::runtime_error(file + ": no 'p edge N M' line");
    g.set_name(file);
    return g;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "usage: max_clique FILE [TIME_LIMIT]\n";
        return 2;
    }
    try {
        const vardok::ugraph graph = readDimacs(argv[1]);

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
