#include "csp/csp_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "tests/csp_support.h"
#include "tests/support.h"

namespace {

using V = std::vector<int>;
using Lines = std::vector<std::string>;

const std::string COUNT_LINE = "incorrect number of variables read -cfunc::read_variable_info()-";
const std::string PROTOCOL_LINE = "error in csp protocol-cfunc::read_variable_info()";

std::string slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

void put(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

TEST(CspFile, WriterWritesTheFormatAndTheReaderReadsItBack) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    EXPECT_EQ(BaseCSP::FILE_EXT, "csp");
    EXPECT_EQ(cfunc::write_csp_file(dir.file("three"), {2, 1, 3}), 0);
    EXPECT_EQ(slurp(dir.file("three.csp")), "x 3\nv 1 2\nv 2 1\nv 3 3\n");
    // Rewriting truncates.
    EXPECT_EQ(cfunc::write_csp_file(dir.file("three"), {5}), 0);
    EXPECT_EQ(slurp(dir.file("three.csp")), "x 1\nv 1 5\n");

    // Seeded vectors come back as [size, elements...]; a domain vector keeps its count as the
    // first variable.
    std::mt19937 gen(17);
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        V v(gen() % 12);
        for (int& x : v) x = static_cast<int>(gen() % 2001) - 1000;
        ASSERT_EQ(cfunc::write_csp_file(dir.file("seeded"), v), 0);
        V want = {static_cast<int>(v.size())};
        want.insert(want.end(), v.begin(), v.end());
        EXPECT_EQ(cfunc::read_variable_info(dir.file("seeded.csp")), want);
    }
}

TEST(CspFile, WriterReportsAFileItCannotOpen) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    ASSERT_EQ(mkdir(dir.file("taken.csp").c_str(), 0700), 0);
    EXPECT_EQ(cfunc::write_csp_file(dir.file("missing/x"), {1}), -1);
    EXPECT_EQ(cfunc::write_csp_file(dir.file("taken"), {1}), -1);
}

// Every file ends with its result and at most one line: damaged lines never hang the reader or
// lend it a letter or number from an earlier line.
TEST(CspFile, ReaderOnWellFormedAndDamagedFiles) {
    Watchdog watchdog;
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string pad_to_254 = std::string(254 - 4, ' ');  // "v 1 " + blanks = 254 characters
    struct Case {
        const char* name;
        std::string text;
        V result;
        Lines lines;
    };
    const std::vector<Case> cases = {
        {"comments, empty lines, leading blanks", "c made by hand\n\n  x 2\n\tv 1 3\nc\n\nv 2 4\n", {2, 3, 4}, {}},
        {"x after the v lines", "v 1 5\nv 2 6\nx 2\n", {5, 6, 2}, {}},
        {"the last x counts", "x 5\nv 1 1\nx 1\n", {5, 1, 1}, {}},
        {"last line without a line end", "x 1\nv 1 2", {1, 2}, {}},
        {"no x line", "v 1 2\n", {}, {COUNT_LINE}},
        {"empty file", "", {}, {COUNT_LINE}},
        {"count differs", "x 3\nv 1 2\nv 2 2\n", {}, {COUNT_LINE}},
        {"unknown letter", "x 1\np 1 2\nv 1 2\n", {}, {PROTOCOL_LINE}},
        {"line of blanks only", "x 1\n   \t \nv 1 2\n", {1, 2}, {}},
        {"x without its number", "x 1\nv 1 2\nx\n", {}, {PROTOCOL_LINE}},
        {"x with a word", "x two\nv 1 2\n", {}, {PROTOCOL_LINE}},
        {"x beyond int", "x 99999999999\n", {}, {PROTOCOL_LINE}},
        {"v without its size", "x 2\nv 1 3\nv 2\n", {}, {PROTOCOL_LINE}},
        {"v alone", "x 1\nv\n", {}, {PROTOCOL_LINE}},
        {"long comment", "c " + std::string(400, 'z') + "\nx 1\nv 1 2\n", {1, 2}, {}},
        {"long v line read to its 254th character",
         "x 1\nv 1 " + pad_to_254.substr(1) + "7" + std::string(300, ' ') + "\n",
         {1, 7},
         {}},
        {"size at the 255th character is cut off", "x 1\nv 1 " + pad_to_254 + "7\n", {}, {PROTOCOL_LINE}},
        {"long line without any line end", "x 1\nv 1 2\nc" + std::string(100000, 'q'), {1, 2}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("case.csp");
        put(path, c.text);
        LogCapture log;
        EXPECT_EQ(cfunc::read_variable_info(path), c.result);
        EXPECT_EQ(log.lines(), c.lines);
    }
}

// Only an existing, regular, writable file is read; a FIFO would block the read for ever.
TEST(CspFile, ReaderRefusesWhatItCannotOpen) {
    Watchdog watchdog;
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string fifo = dir.file("pipe.csp");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {dir.file("missing.csp"), dir.path(), fifo}) {
        SCOPED_TRACE(path);
        LogCapture log;
        EXPECT_TRUE(cfunc::read_variable_info(path).empty());
        EXPECT_EQ(log.lines(), (Lines{"cannot open:" + path + " -cfunc::read_variable_info()"}));
    }
}

// The reader opens for reading and writing: a file its caller may only read is refused. Run in
// a child that gives up root's right to write anything, so the test holds under root too.
TEST(CspFile, ReaderRefusesAReadOnlyFile) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    const std::string path = dir.file("read_only.csp");
    put(path, "x 1\nv 1 2\n");
    ASSERT_EQ(chmod(path.c_str(), 0444), 0);
    ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
    const std::string expected = "cannot open:" + path + " -cfunc::read_variable_info()";
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) std::_Exit(3);
            if (!std::ifstream(path).is_open()) std::_Exit(4);  // readable, so only writing fails
            LogCapture log;
            const bool refused = cfunc::read_variable_info(path).empty() && log.lines() == Lines{expected};
            std::_Exit(refused ? 0 : 5);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
