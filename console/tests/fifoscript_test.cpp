// A script file that is a FIFO nobody writes: every way of running a file refuses it at once, as
// it refuses any other file that is no regular file, where opening it would wait for a writer
// for ever.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

TEST(FifoScript, IsRefusedWithoutWaitingForAWriter) {
    ScratchFolder folder;
    const std::string fifo = folder.path() + "/x.ostrel";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::vector<std::string> arguments;
        std::string output;
        std::string error;
        int exitcode;
    };
    const std::string unreadable = "error reading from filex.ostrel\n";
    const Case cases[] = {
        {{"-check", "x.ostrel"}, "", unreadable, 1},
        {{"x.ostrel"}, "", unreadable, 1},
        {{"x.ostrel", "a", "b"}, "", unreadable, 1},
        {{"-debug", "-useostreldebugger=0", "x.ostrel"}, "", unreadable, 1},
        {{"ostrelexecute('x.ostrel')"},
         "console Line 1 Col 1 error reading script file: x.ostrel\n"
         "<error> console Line 1 Col 1 error reading script file: x.ostrel\n",
         "",
         0},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.arguments.back());
        const pid_t child = startprogram(folder, testcase.arguments);
        ASSERT_GT(child, 0);
        EXPECT_TRUE(endswithin(child, hangslimit));
        const ProgramOutcome outcome = waitforprogram(folder, child);
        EXPECT_EQ(outcome.output, testcase.output);
        EXPECT_EQ(outcome.error, testcase.error);
        EXPECT_EQ(outcome.exitcode, testcase.exitcode);
    }
}

}  // namespace
}  // namespace ostrel::testing
