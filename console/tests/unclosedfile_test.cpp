// A console run that never closes a file it wrote: every line the script wrote is in the file
// when the run ends normally, with a script error, or by a signal that ends a program, also
// SIGPIPE from a reader of its output that went away; and a write-out that fails where no call
// of the script could report it is told on standard error and fails the run.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

// A thousand short lines, written to a file that stays open.
const std::string kWritingLines =
    "var f = fileopen('lines.txt', 'w');\n"
    "for (var i = 0; i < 1000; i++) openfilewritebinary(f, 'line ' + i + '\\n');\n";

std::string expectedlines() {
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "line " + std::to_string(i) + "\n";
    return lines;
}

TEST(UnclosedFile, HoldsEveryLineWhenTheRunEnds) {
    const struct {
        const char* name;
        const char* ending;
        int exitcode;
    } endings[] = {{"normal end", "'done';\n", 0}, {"script error", "var x = 1 / 0;\n", 1}};
    for (const auto& ending : endings) {
        SCOPED_TRACE(ending.name);
        ScratchFolder folder;
        folder.writefile("write.ostrel", kWritingLines + ending.ending);
        const ProgramOutcome outcome = runprogram(folder, {"write.ostrel"});
        EXPECT_EQ(outcome.exitcode, ending.exitcode) << outcome.error;
        EXPECT_EQ(folder.readfile("lines.txt"), expectedlines());
    }
}

// SIGQUIT, SIGXCPU and SIGXFSZ would leave a core file in the run's folder.
class UnclosedFileSignal : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { writenocorefiles(); }
};

TEST_P(UnclosedFileSignal, HoldsEveryLineWrittenBeforeTheSignal) {
    const int signal = GetParam();
    ScratchFolder folder;
    // The marker, a block too large to wait in a buffer, tells the lines are written; it is
    // opened first, as opening a file writes out what the others hold.
    folder.writefile("write.ostrel",
                     "var marker = fileopen('marker.txt', 'w');\n" + kWritingLines +
                         "var block = 'x'; for (var i = 0; i < 17; i++) block = block + block;\n"
                         "openfilewritebinary(marker, block);\n"
                         "sleep(600000);\n");
    const pid_t child = startprogram(folder, {"write.ostrel"});
    ASSERT_GT(child, 0);
    const std::string marker = folder.path() + "/marker.txt";
    std::error_code error;
    const bool marked =
        awaited([&] { return std::filesystem::file_size(marker, error) == (1u << 17); });
    ::kill(child, marked ? signal : SIGKILL);
    // A program that lets the signal go on would keep the test waiting: it is killed at hangslimit.
    bool killed = false;
    const ProgramOutcome outcome = waitforprogramwithin(folder, child, killed);
    EXPECT_FALSE(killed) << "the signal did not end the program";
    ASSERT_TRUE(marked) << "no marker seen: " << outcome.error;
    EXPECT_EQ(outcome.signal, signal) << outcome.error;
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(folder.readfile("lines.txt"), expectedlines());
}

INSTANTIATE_TEST_SUITE_P(Signals, UnclosedFileSignal, ::testing::ValuesIn(endingsignals),
                         [](const auto& info) {
                             return std::string("SIG") + ::sigabbrev_np(info.param);
                         });

// `ostrel write.ostrel | head -1`: the reader goes after the first line, the next write to
// standard output raises SIGPIPE, and the run ends by it, quietly, with the file whole.
TEST(UnclosedFile, HoldsEveryLineWhenTheReaderOfTheOutputGoes) {
    ScratchFolder folder;
    folder.writefile("write.ostrel",
                     kWritingLines +
                         "var text = 'x'; for (var i = 0; i < 10; i++) text = text + text;\n"
                         "for (var i = 0; i < 5000; i++) println(text);\n");
    int readend = -1;
    const pid_t child = startprogramintopipe(folder, {"write.ostrel"}, readend);
    ASSERT_GT(child, 0);
    std::string firstline;
    char block[4096];
    for (ssize_t got; firstline.find('\n') == std::string::npos &&
                      (got = ::read(readend, block, sizeof block)) > 0;) {
        firstline.append(block, size_t(got));
    }
    ::close(readend);
    const ProgramOutcome outcome = waitforprogram(folder, child);
    EXPECT_EQ(firstline.substr(0, 1025), std::string(1024, 'x') + "\n");
    EXPECT_EQ(outcome.signal, SIGPIPE) << outcome.exitcode;
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(folder.readfile("lines.txt"), expectedlines());
}

// A file of /dev/full whose buffer is written out where no call of the script asks for it.
TEST(UnclosedFile, AFailedWriteOutNoCallReportedIsToldAndFailsTheRun) {
    const std::string opened =
        "var f = fileopen('/dev/full', 'w');\n"
        "openfilewritebinary(f, 'hello');\n";
    const std::string told = "error writing to file /dev/full: No space left on device\n";
    const struct {
        const char* name;
        std::vector<std::string> arguments;
        std::string script;
        std::string output;
        std::string error;
        int exitcode;
    } cases[] = {
        {"at the end of the run",
         {"write.ostrel"},
         opened + "printerror('last');\n",
         "",
         "last" + told,
         1},
        {"when the last value goes",
         {"write.ostrel"},
         opened + "f = 0;\nprinterror('after');\n",
         "",
         told + "after",
         1},
        {"when a function's local goes",
         {"write.ostrel"},
         "function g() {\n" + opened + "}\ng();\nprinterror('after');\n",
         "",
         told + "after",
         1},
        {"after a write-out for another function's path",
         {"write.ostrel"},
         opened + "fileexists('other.txt');\nprinterror('settled');\n",
         "",
         "settled" + told,
         1},
        {"whatever code the script exits with",
         {"write.ostrel"},
         opened + "exit(3);\n",
         "",
         told,
         1},
        {"script text on the command line",
         {"-script", "var f = fileopen('/dev/full', 'w'); openfilewritebinary(f, 'hello')"},
         "",
         "5\n",
         told,
         1},
        // A failure a call of the script has reported is not told again.
        {"reported by a call",
         {"write.ostrel"},
         opened + "println(openfilepos(f));\n",
         "-1\n",
         "",
         0},
    };
    for (const auto& testcase : cases) {
        SCOPED_TRACE(testcase.name);
        ScratchFolder folder;
        folder.writefile("write.ostrel", testcase.script);
        const ProgramOutcome outcome = runprogram(folder, testcase.arguments);
        EXPECT_EQ(outcome.output, testcase.output);
        EXPECT_EQ(outcome.error, testcase.error);
        EXPECT_EQ(outcome.exitcode, testcase.exitcode);
    }
}

}  // namespace
}  // namespace ostrel::testing
