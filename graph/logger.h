// One-line console logger of the graph and clique code: a line is built in `line` and written,
// with the colour prefix of its level, when the Logger is destroyed and its level is within
// `predefined_type`.
#ifndef VARDOK_GRAPH_LOGGER_H
#define VARDOK_GRAPH_LOGGER_H

#include <fstream>
#include <sstream>
#include <string>

class Logger {
public:
    explicit Logger(int level);
    virtual ~Logger();

    Logger(const Logger&) = delete;
    Logger& operator=(const Logger&) = delete;

    /// Sends later lines to the end of this file instead of standard output.
    static void SetFileStream(std::string name);
    /// Empties the log file, if one is named.
    static void CleanFileStream();

    int level;                ///< 0 failures, 1, 2 progress and reports, 3 allocation traces
    std::ostringstream line;  ///< the line being built, starting with its colour prefix

    static int predefined_type;     ///< threshold: lines of a higher level are dropped
    static std::string filename;    ///< when not empty, lines are appended to this file
    static bool use_string_stream;  ///< when true, written lines are also kept in string_stream
    static std::ostringstream string_stream;
    static std::ofstream file;  ///< open only while a line is written
};

#endif
