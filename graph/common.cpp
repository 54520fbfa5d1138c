#include "graph/common.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>

#include <sys/resource.h>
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

namespace {

double mem_available_bytes() {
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

// Address space left under RLIMIT_AS: the limit less what the process already maps.
double address_space_left() {
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<double>::infinity();
    unsigned long long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    const double mapped = static_cast<double>(pages) * static_cast<double>(sysconf(_SC_PAGESIZE));
    return std::max(0.0, static_cast<double>(limit.rlim_cur) - mapped);
}

// A whole-file number of a cgroup file; false for "max", a missing file or anything else.
bool read_cgroup_number(const std::string& path, double& value) {
    std::FILE* f = std::fopen(path.c_str(), "r");
    if (f == nullptr) return false;
    unsigned long long v = 0;
    const bool found = std::fscanf(f, "%llu", &v) == 1;
    std::fclose(f);
    value = static_cast<double>(v);
    return found;
}

// memory.max less memory.current of the process's cgroup (v2: the "0::" line of
// /proc/self/cgroup) and of each cgroup above it, whichever is least.
double cgroup_memory_left() {
    double left = std::numeric_limits<double>::infinity();
    std::FILE* f = std::fopen("/proc/self/cgroup", "r");
    if (f == nullptr) return left;
    char line[4096];
    std::string path;
    while (std::fgets(line, sizeof line, f)) {
        const std::string text(line);
        if (text.rfind("0::", 0) == 0) {
            path = text.substr(3);
            while (!path.empty() && (path.back() == '\n' || path.back() == '/')) path.pop_back();
            break;
        }
    }
    std::fclose(f);
    for (;;) {
        const std::string dir = "/sys/fs/cgroup" + path;
        double max = 0, current = 0;
        if (read_cgroup_number(dir + "/memory.max", max) && read_cgroup_number(dir + "/memory.current", current))
            left = std::min(left, std::max(0.0, max - current));
        if (path.empty()) break;
        path.erase(path.rfind('/'));
    }
    return left;
}

}  // namespace

double available_memory_bytes() {
    if (memory_for_testing > 0) return memory_for_testing;
    return std::min({mem_available_bytes(), address_space_left(), cgroup_memory_left()});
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
