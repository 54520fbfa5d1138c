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

// The path of the process's cgroup on the line of proc_cgroup ("id:controllers:path") whose
// controller list is empty (v2) or names memory (v1), without its trailing slash; false when
// there is no such line. The path may hold colons; the first two end the other fields.
bool cgroup_path(const std::string& proc_cgroup, bool v2, std::string& path) {
    std::FILE* f = std::fopen(proc_cgroup.c_str(), "r");
    if (f == nullptr) return false;
    char line[4096];
    bool found = false;
    while (!found && std::fgets(line, sizeof line, f)) {
        const std::string text(line);
        const std::size_t first = text.find(':');
        const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
        if (second == std::string::npos) continue;
        const std::string controllers = "," + text.substr(first + 1, second - first - 1) + ",";
        found = v2 ? controllers == ",," : controllers.find(",memory,") != std::string::npos;
        if (found) path = text.substr(second + 1);
    }
    std::fclose(f);
    while (!path.empty() && (path.back() == '\n' || path.back() == '/')) path.pop_back();
    return found;
}

// Least of limit less usage over root + path and each cgroup above it up to root itself, which
// is where a container that sees only its own cgroup has it. Limits of `no_limit` bytes or more
// count as none.
double least_left(const std::string& root, std::string path, const char* limit_file, const char* usage_file,
                  double no_limit) {
    double left = std::numeric_limits<double>::infinity();
    for (;;) {
        const std::string dir = root + path;
        double limit = 0, usage = 0;
        if (read_cgroup_number(dir + "/" + limit_file, limit) && limit < no_limit &&
            read_cgroup_number(dir + "/" + usage_file, usage))
            left = std::min(left, std::max(0.0, limit - usage));
        if (path.empty()) break;
        const std::size_t slash = path.rfind('/');
        path.erase(slash == std::string::npos ? 0 : slash);
    }
    return left;
}

}  // namespace

double cgroup_memory_left(const std::string& proc_cgroup, const std::string& v2_root, const std::string& v1_root) {
    // v1 writes "no limit" as the largest page-aligned signed 64-bit count, 9223372036854771712
    // with 4 kB pages; no limit a host sets comes near 2^62 bytes.
    const double v1_no_limit = 4611686018427387904.0;
    double left = std::numeric_limits<double>::infinity();
    std::string path;
    if (cgroup_path(proc_cgroup, true, path))
        left = least_left(v2_root, path, "memory.max", "memory.current", std::numeric_limits<double>::infinity());
    if (cgroup_path(proc_cgroup, false, path))
        left = std::min(left, least_left(v1_root, path, "memory.limit_in_bytes", "memory.usage_in_bytes", v1_no_limit));
    return left;
}

double available_memory_bytes() {
    if (memory_for_testing > 0) return memory_for_testing;
    return std::min({mem_available_bytes(), address_space_left(),
                     cgroup_memory_left("/proc/self/cgroup", "/sys/fs/cgroup", "/sys/fs/cgroup/memory")});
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
