// A console run that never closes a file it wrote: every line the script wrote is in the file
// when the run ends normally, with a script error, or by SIGINT or SIGTERM.
#include <gtest/gtest.h>
#include <signal.h>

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

class UnclosedFileSignal : public ::testing::TestWithParam<int> {};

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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::error_code error;
    while (std::filesystem::file_size(marker, error) != (1u << 17) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const bool marked = std::filesystem::file_size(marker, error) == (1u << 17);
    ::kill(child, marked ? signal : SIGKILL);
    const ProgramOutcome outcome = waitforprogram(folder, child);
    ASSERT_TRUE(marked) << "no marker seen: " << outcome.error;
    EXPECT_EQ(outcome.signal, signal) << outcome.error;
    EXPECT_EQ(folder.readfile("lines.txt"), expectedlines());
}

INSTANTIATE_TEST_SUITE_P(Signals, UnclosedFileSignal, ::testing::Values(SIGTERM, SIGINT),
                         [](const auto& info) {
                             return std::string(info.param == SIGTERM ? "SIGTERM" : "SIGINT");
                         });

}  // namespace
}  // namespace ostrel::testing
