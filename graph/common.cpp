#include "graph/common.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <limits>
#include <sstream>

#include <unistd.h>

namespace com {

std::string local_time_text() {
    std::time_t now = std::time(nullptr);
    const char* text = std::ctime(&now);
    std::ostringstream o;
    if (text != nullptr) o << text;
    return o.str();
}

void exit_process(int status) {
    // Lines already streamed must not be lost when the process ends on an inconsistency.
    std::cout.flush();
    std::exit(status);
}

namespace {
double memory_for_testing = 0;
}  // namespace

double available_memory_bytes() {
    if (memory_for_testing > 0) return memory_for_testing;
    if (std::FILE* f = std::fopen("/proc/meminfo", "r")) {
        char line[256];
        unsigned long long kb = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, f)) found = std::sscanf(line, "MemAvailable: %llu kB", &kb) == 1;
        std::fclose(f);
        if (found) return static_cast<double>(kb) * 1024.0;
    }
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long page_size = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || page_size <= 0) return std::numeric_limits<double>::infinity();
    return static_cast<double>(pages) * static_cast<double>(page_size);
}

void set_available_memory_for_testing(double bytes) { memory_for_testing = bytes > 0 ? bytes : 0; }

std::string memory_text(double bytes) {
    std::ostringstream text;
    text.setf(std::ios::fixed);
    text.precision(0);
    if (bytes >= 10e9) {
        text.precision(1);
        text << bytes / 1e9 << " GB";
    } else if (bytes >= 10e6) {
        text << bytes / 1e6 << " MB";
    } else if (bytes >= 10e3) {
        text << bytes / 1e3 << " kB";
    } else {
        text << bytes << " bytes";
    }
    return text.str();
}

void print_vector(const std::vector<int>& v, std::ostream& o, bool end_line) {
    for (int x : v) o << x << " ";
    o << " [" << v.size() << "]";
    if (end_line) o << std::endl;
}

}  // namespace com
