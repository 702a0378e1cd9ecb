// A run under a file size limit (ulimit -f, as quotas and service managers set it): a write past
// the limit fails the call as a full disk does, each file as that call promises, and the run goes
// on; a program the run starts still meets the limit as any program does, ended by SIGXFSZ.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

constexpr const char* kLimit = "--fsize=1000";

// prlimit sets the limit and then runs ostrel itself, so the outcome is the program's own.
ProgramOutcome runlimited(const ScratchFolder& folder, const std::vector<std::string>& arguments) {
    std::vector<std::string> limited = {kLimit, OSTREL_PROGRAM};
    limited.insert(limited.end(), arguments.begin(), arguments.end());
    return runprogramfile("/usr/bin/prlimit", folder, limited);
}

std::string repeated(char letter, size_t count) {
    return std::string(count, letter);
}

std::vector<std::string> namesin(const ScratchFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

const std::string kWrites =
    "function attempt(what) {\n"
    "    try { println(what, ': ', eval(what)); } catch (var e) { println(what, ': ', e); }\n"
    "}\n"
    "var big = closedfilereadtext('big.txt');\n"
    "attempt(\"closedfilewritetext('whole.txt', big)\");\n"
    "attempt(\"closedfileappendtext('appended.txt', closedfilereadtext('more.txt'))\");\n"
    "attempt(\"copyfile('copy.txt', 'big.txt')\");\n"
    "var f = fileopen('stream.txt', 'w');\n"
    "println(openfilewritebinary(f, big));\n"
    "attempt('openfileclose(f)');\n"
    "println(runprocess('head -c 2000 /dev/zero > started.txt 2>/dev/null'));\n"
    "println('after');\n";

TEST(FileSizeLimit, WritesPastItFailAsOnAFullDiskAndTheRunGoesOn) {
    ScratchFolder folder;
    folder.writefile("s.ostrel", kWrites);
    folder.writefile("big.txt", repeated('b', 3000));
    folder.writefile("more.txt", repeated('m', 200));
    folder.writefile("whole.txt", "old whole\n");
    folder.writefile("appended.txt", repeated('a', 900));
    folder.writefile("copy.txt", "old copy\n");
    const ProgramOutcome outcome = runlimited(folder, {"s.ostrel"});
    EXPECT_EQ(outcome.output,
              "closedfilewritetext('whole.txt', big): <evalerror> Line 1 Col 1 error writing to "
              "file\n"
              "closedfileappendtext('appended.txt', closedfilereadtext('more.txt')): <evalerror> "
              "Line 1 Col 1 error writing to file\n"
              "copyfile('copy.txt', 'big.txt'): 0\n"
              "3000\n"
              "openfileclose(f): <evalerror> Line 1 Col 1 File too large\n"
              "153\n"
              "after\n");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.exitcode, 0) << outcome.signal;
    EXPECT_EQ(folder.readfile("whole.txt"), "old whole\n");
    EXPECT_EQ(folder.readfile("appended.txt"), repeated('a', 900));
    EXPECT_EQ(folder.readfile("copy.txt"), "old copy\n");
    // What the system took before it refused stays, as the stream's rules say.
    EXPECT_EQ(folder.readfile("stream.txt"), repeated('b', 1000));
    EXPECT_EQ(folder.readfile("started.txt"), std::string(1000, '\0'));
    EXPECT_EQ(namesin(folder), (std::vector<std::string>{
                                   "appended.txt", "big.txt", "copy.txt", "home", "more.txt",
                                   "s.ostrel", "started.txt", "stream.txt", "tmp", "whole.txt"}));
}

TEST(FileSizeLimit, AProfileReportPastItIsLostAndSaysWhy) {
    ScratchFolder folder;
    folder.writefile("ostrel.log", repeated('L', 1000));
    const ProgramOutcome outcome = runlimited(folder, {"-profile", "1"});
    EXPECT_EQ(outcome.output, "1\n");
    EXPECT_EQ(outcome.error,
              "profile summary could not be written to log file ostrel.log: File too large\n");
    EXPECT_EQ(outcome.exitcode, 0) << outcome.signal;
    EXPECT_EQ(folder.readfile("ostrel.log"), repeated('L', 1000));
}

}  // namespace
}  // namespace ostrel::testing
