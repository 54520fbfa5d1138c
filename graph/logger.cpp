/*
 * Defines the Logger statics and writes each line when its Logger is destroyed. The constructor
 * starts the line with an ESC colour prefix for levels 0 to 3; other levels get no prefix. The
 * destructor appends a reset code and sends the text to the named file or to standard output. When
 * use_string_stream is set, it also copies the text into string_stream.
 */
#include "graph/logger.h"

#include <iostream>
#include <utility>

int Logger::predefined_type = 2;
std::string Logger::filename;
bool Logger::use_string_stream = false;
std::ostringstream Logger::string_stream;
std::ofstream Logger::file;

namespace {

const char ESC = 27;

const char* prefix_of(int level) {
    switch (level) {
        case 0: return "[1;31m";
        case 1: return "[1;35m";
        case 2: return "[1;32m";
        case 3: return "[1;36m";
        default: return nullptr;
    }
}

}  // namespace

Logger::Logger(int level) : level(level) {
    if (const char* p = prefix_of(level)) line << ESC << p;
}

Logger::~Logger() {
    // Lines above predefined_type are built but dropped, so with the default of 2 every level-3
    // line is discarded.
    if (level <= predefined_type) {
        line << ESC << "[0m";
        const std::string text = line.str();
        if (!filename.empty()) {
            // The file is reopened in append mode for every line, so a file renamed by
            // SetFileStream between lines takes effect at the next line.
            if (file.is_open()) file.close();
            file.open(filename, std::ios::out | std::ios::app);
            if (file.is_open()) {
                file << text << std::endl;
            } else {
                std::cerr << "could not open logger file: " << filename << std::endl;
            }
        } else {
            std::cout << text << std::endl;
        }
        if (use_string_stream) string_stream << text << "\n";
    }
    // Runs even for a dropped line, keeping the shared stream closed between lines.
    if (file.is_open()) file.close();
}

void Logger::SetFileStream(std::string name) { filename = std::move(name); }

void Logger::CleanFileStream() {
    if (filename.empty()) return;
    // Opening with trunc empties the file; f closes it again when it leaves scope.
    std::ofstream f(filename, std::ios::out | std::ios::trunc);
}
