#include "graph/common.h"

#include <cstdlib>
#include <iostream>

namespace com {

void exit_process(int status) {
    // Lines already streamed must not be lost when the process ends on an inconsistency.
    std::cout.flush();
    std::exit(status);
}

void print_vector(const std::vector<int>& v, std::ostream& o, bool end_line) {
    for (int x : v) o << x << " ";
    o << " [" << v.size() << "]";
    if (end_line) o << std::endl;
}

}  // namespace com
