// Job control's stops sent while they are held back: each stops the process once the hold ends,
// never during it. The stops go to a child of its own process group, which its parent, in
// another group of the session, keeps from being orphaned: the kernel drops these stops to an
// orphaned group.
#include "platform/desktop/heldstops.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace ostrel::platform {
namespace {

// The byte the child writes next, or 0 when none comes within two seconds.
char nextbyte(int descriptor) {
    pollfd ready{descriptor, POLLIN, 0};
    char byte = 0;
    if (poll(&ready, 1, 2000) != 1 || read(descriptor, &byte, 1) != 1) return 0;
    return byte;
}

TEST(HeldStops, AStopDuringTheHoldStopsTheProcessOnceItEnds) {
    for (const int stop : {SIGTSTP, SIGTTIN, SIGTTOU}) {
        int pipe[2];
        ASSERT_EQ(::pipe(pipe), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            setpgid(0, 0);
            {
                const HeldStops held;
                // Delivered before kill returns, the signal being unblocked in this thread.
                kill(getpid(), stop);
                (void)!write(pipe[1], "h", 1);
            }
            (void)!write(pipe[1], "c", 1);
            _exit(0);
        }
        close(pipe[1]);
        EXPECT_EQ(nextbyte(pipe[0]), 'h') << "stopped in the hold by " << stop;
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
        EXPECT_TRUE(WIFSTOPPED(status) && WSTOPSIG(status) == stop) << stop;
        kill(child, SIGCONT);
        EXPECT_EQ(nextbyte(pipe[0]), 'c') << stop;
        if (!WIFEXITED(status)) waitpid(child, &status, 0);
        close(pipe[0]);
    }
}

}  // namespace
}  // namespace ostrel::platform
