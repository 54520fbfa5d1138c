/*
 * Checks the process-wide settings of `Logger`: the level threshold `predefined_type`, the output
 * file name, and the optional copy kept in `string_stream`. A `Logger` object collects text in its
 * `line` and writes nothing until it is destroyed. At that point a line whose level is within the
 * threshold is written with a level prefix, the text, `RESET` and a newline. It goes either to
 * standard output or to the named file, and also to `string_stream` when that is switched on. The
 * fixture saves these statics before each test and restores them after, so tests may change them
 * in any order.
 */
#include "graph/logger.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// Escape character that starts every expected level prefix and the `RESET` suffix each written
// line ends with.
const std::string ESC(1, '\x1b');
const std::string RESET = ESC + "[0m";

// Keeps the process-wide settings as they were, whatever a test changes.
class LoggerTest : public ::testing::Test {
protected:
    // Empties `string_stream` so each test sees only the lines it writes itself.
    void SetUp() override {
        saved_type = Logger::predefined_type;
        saved_name = Logger::filename;
        saved_use_ss = Logger::use_string_stream;
        saved_ss = Logger::string_stream.str();
        Logger::string_stream.str("");
    }
    // `clear()` resets the stream's state flags, so a later test can still write to the restored
    // stream.
    void TearDown() override {
        Logger::predefined_type = saved_type;
        Logger::filename = saved_name;
        Logger::use_string_stream = saved_use_ss;
        Logger::string_stream.str(saved_ss);
        Logger::string_stream.clear();
    }

    // The braces destroy the temporary `Logger` before capture ends, so its line is inside the
    // returned text; an empty string means the level was above the threshold.
    static std::string log_line(int level, const std::string& text) {
        testing::internal::CaptureStdout();
        { Logger(level).line << text; }
        return testing::internal::GetCapturedStdout();
    }

    // Returns the whole file, or an empty string when it cannot be opened.
    static std::string read_file(const std::string& path) {
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    int saved_type = 0;
    std::string saved_name;
    bool saved_use_ss = false;
    std::string saved_ss;
};

// With threshold 2, levels 0, 1 and 2 get their own prefixes; -1 has no prefix but is still
// written, because -1 is not above 2.
TEST_F(LoggerTest, DefaultsWriteLevelsUpToTwoToStandardOutput) {
    EXPECT_EQ(Logger::predefined_type, 2);
    EXPECT_TRUE(Logger::filename.empty());
    EXPECT_FALSE(Logger::use_string_stream);

    struct Case {
        int level;
        std::string expected;
    };
    const Case cases[] = {
        {0, ESC + "[1;31m" + "x" + RESET + "\n"},
        {1, ESC + "[1;35m" + "x" + RESET + "\n"},
        {2, ESC + "[1;32m" + "x" + RESET + "\n"},
        {3, ""},                   // above the threshold: nothing at all
        {5, ""},                   // no prefix, and above the threshold
        {-1, "x" + RESET + "\n"},  // no prefix, but within the threshold
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        EXPECT_EQ(log_line(c.level, "x"), c.expected);
    }
}

// Raising the threshold to 5 shows that level 3 has a prefix of its own; lowering it to 1 hides
// level 2.
TEST_F(LoggerTest, ThresholdAndUnknownLevelPrefixes) {
    Logger::predefined_type = 5;
    EXPECT_EQ(log_line(3, "y"), ESC + "[1;36m" + "y" + RESET + "\n");
    EXPECT_EQ(log_line(5, "y"), "y" + RESET + "\n");

    Logger::predefined_type = 1;
    EXPECT_EQ(log_line(2, "y"), "");
    EXPECT_EQ(log_line(1, "y"), ESC + "[1;35m" + "y" + RESET + "\n");
}

TEST_F(LoggerTest, StreamsTextAndNumbersIntoOneLine) {
    testing::internal::CaptureStdout();
    {
        Logger l(2);
        l.line << "omega: " << 12 << " - " << 0.5;
        // Nothing is written before the destructor.
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        // Restarts capture after the empty check, so the output produced by the destructor at the
        // closing brace is captured on its own.
        testing::internal::CaptureStdout();
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ESC + "[1;32m" + "omega: 12 - 0.5" + RESET + "\n");
}

// With the copy enabled, standard output and `string_stream` hold the same text, and the level-3
// line appears in neither.
TEST_F(LoggerTest, StringStreamKeepsOnlyWrittenLines) {
    Logger::use_string_stream = true;
    testing::internal::CaptureStdout();
    { Logger(0).line << "a"; }
    { Logger(3).line << "hidden"; }
    { Logger(2).line << "b"; }
    std::string out = testing::internal::GetCapturedStdout();

    const std::string expected = ESC + "[1;31m" + "a" + RESET + "\n" + ESC + "[1;32m" + "b" + RESET + "\n";
    EXPECT_EQ(Logger::string_stream.str(), expected);
    EXPECT_EQ(out, expected);
}

// `SetFileStream` only records the path, and `CleanFileStream` truncates the old content.
// Afterwards, lines go to the file instead of standard output. The file is closed after each line,
// yet both lines end up there, so each write adds to what is already in the file.
TEST_F(LoggerTest, FileReceivesExactlyTheLinesWrittenAfterClean) {
    const std::string path = testing::TempDir() + "vardok_logger_test.log";
    {
        std::ofstream old(path);
        old << "stale content\n";
    }
    Logger::SetFileStream(path);
    EXPECT_EQ(Logger::filename, path);
    Logger::CleanFileStream();
    EXPECT_EQ(read_file(path), "");

    testing::internal::CaptureStdout();
    { Logger(0).line << "first"; }
    EXPECT_FALSE(Logger::file.is_open());
    { Logger(3).line << "hidden"; }
    { Logger(2).line << "second"; }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(Logger::file.is_open());

    EXPECT_EQ(read_file(path), ESC + "[1;31m" + "first" + RESET + "\n" + ESC + "[1;32m" + "second" + RESET + "\n");
    std::remove(path.c_str());
}

// The directory does not exist. Each line within the threshold reports one failure on standard
// error (two here, for levels 0 and 2), and nothing is written to standard output.
TEST_F(LoggerTest, UnopenableFileReportsEveryLostLine) {
    const std::string path = testing::TempDir() + "vardok_no_such_dir/x/log.txt";
    Logger::SetFileStream(path);
    Logger::CleanFileStream();  // cannot create it either; must not fail
    Logger::use_string_stream = true;

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    { Logger(0).line << "one"; }
    { Logger(2).line << "two"; }
    { Logger(3).line << "hidden"; }
    std::string err = testing::internal::GetCapturedStderr();
    std::string out = testing::internal::GetCapturedStdout();

    EXPECT_EQ(out, "");
    const std::string msg = "could not open logger file: " + path + "\n";
    EXPECT_EQ(err, msg + msg);
    // The copy still gets the lost lines.
    EXPECT_EQ(Logger::string_stream.str(),
              ESC + "[1;31m" + "one" + RESET + "\n" + ESC + "[1;32m" + "two" + RESET + "\n");
    EXPECT_FALSE(Logger::file.is_open());
}

// With an empty file name, output returns to standard output, and cleaning creates no file.
TEST_F(LoggerTest, CleanWithoutFileNameCreatesNothing) {
    Logger::SetFileStream("");
    Logger::CleanFileStream();
    EXPECT_EQ(log_line(2, "z"), ESC + "[1;32m" + "z" + RESET + "\n");
}

}  // namespace
