// The system-call counter that holds hot paths to their calls: a body that hangs fails its test.
#include "platform/tests/systemcallcount.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace ostrel::testing {
namespace {

// A body that waits for ever (here for bytes that never come) ends the test in a moment, where an
// alarm far later would.
TEST(SystemCallCount, ABodyThatHangsFailsTheTestInAMoment) {
    int pipeends[2];
    ASSERT_EQ(::pipe(pipeends), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        ::alarm(30);
        ::close(STDERR_FILENO);
        char byte;
        countsystemcalls([&] { (void)::read(pipeends[0], &byte, 1); });
        ::_exit(0);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(pipeends[0]);
    ::close(pipeends[1]);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGABRT);
}

}  // namespace
}  // namespace ostrel::testing
