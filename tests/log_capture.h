// Collects the Logger lines a test provokes, at a chosen threshold, and restores the settings.
#ifndef VARDOK_TESTS_LOG_CAPTURE_H
#define VARDOK_TESTS_LOG_CAPTURE_H

#include <string>

#include "graph/logger.h"

struct LogCapture {
    explicit LogCapture(int threshold = 2) : saved(Logger::predefined_type) {
        Logger::predefined_type = threshold;
        Logger::string_stream.str("");
        Logger::use_string_stream = true;
    }
    ~LogCapture() {
        Logger::use_string_stream = false;
        Logger::string_stream.str("");
        Logger::predefined_type = saved;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;
    std::string text() const { return Logger::string_stream.str(); }
    int saved;
};

#endif
