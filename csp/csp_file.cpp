#include "csp/csp_file.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include "graph/logger.h"

std::string BaseCSP::FILE_EXT = "csp";

namespace cfunc {

namespace {

const std::size_t MAX_LINE = 254;  // characters of a line that are read; the rest is dropped

/// Reads one line, keeping at most MAX_LINE characters, so a long line costs no memory and the
/// next call starts on the next line. False at the end of the input.
bool next_line(std::istream& in, std::string& line) {
    line.clear();
    bool any = false;
    char c;
    while (in.get(c)) {
        any = true;
        if (c == '\n') return true;
        if (line.size() < MAX_LINE) line.push_back(c);
    }
    return any;
}

void protocol_error() { Logger(0).line << "error in csp protocol-cfunc::read_variable_info()"; }

}  // namespace

int write_csp_file(const std::string& name, const std::vector<int>& v) {
    std::ofstream f(name + ".csp", std::ios::out | std::ios::trunc);
    if (!f.is_open()) return -1;
    f << "x " << v.size() << "\n";
    for (std::size_t i = 0; i < v.size(); ++i) f << "v " << i + 1 << " " << v[i] << "\n";
    f.close();
    return f.fail() ? -1 : 0;
}

std::vector<int> read_variable_info(const std::string& filename) {
    std::vector<int> result;
    // Opened for writing too, as the format's readers always have, so a file the caller may not
    // write is refused. Only regular files: a FIFO or a device would block or never end.
    std::error_code ec;
    std::fstream f;
    if (std::filesystem::is_regular_file(filename, ec)) f.open(filename, std::ios::in | std::ios::out);
    if (!f.is_open()) {
        Logger(0).line << "cannot open:" << filename << " -cfunc::read_variable_info()";
        return result;
    }

    int declared = -1;
    int variables = 0;
    std::string line;
    while (next_line(f, line)) {
        // Every line is parsed on its own: a missing number fails the read instead of leaving
        // the previous line's value in place.
        std::istringstream in(line);
        char letter;
        if (!(in >> letter)) continue;
        if (letter == 'c') continue;
        if (letter == 'x') {
            int n;
            if (!(in >> n)) {
                protocol_error();
                return {};
            }
            result.push_back(n);
            declared = n;
        } else if (letter == 'v') {
            int index, size;
            if (!(in >> index >> size)) {
                protocol_error();
                return {};
            }
            result.push_back(size);
            ++variables;
        } else {
            protocol_error();
            return {};
        }
    }

    if (variables != declared) {
        Logger(0).line << "incorrect number of variables read -cfunc::read_variable_info()-";
        result.clear();
    }
    return result;
}

}  // namespace cfunc
