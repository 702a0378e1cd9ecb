// Runs a program with chosen system calls failing, as a container runtime's or a service
// manager's seccomp filter answers calls it does not know (older ones with EPERM):
//
//   failingcall [-c FILE] ERROR NUMBER... -- PROGRAM ARGUMENT...
//
// ERROR and each NUMBER (a system call's number) are decimal. With -c the calls are answered by
// failingcall itself, which writes to FILE how often the program (and what it started) made them,
// once the program has ended, and ends as the program did. Exits with 77 where no filter can be
// set, 127 where the program cannot be started.
#include <linux/seccomp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/tests/systemcallfilter.h"

extern char** environ;

namespace {

// Answers the program's calls with the error until the program and all it started have ended;
// how many there were.
long answerfailing(int listener, int error) {
    long calls = 0;
    for (;;) {
        struct pollfd waiting = {listener, POLLIN, 0};
        if (::poll(&waiting, 1, -1) < 0) continue;
        if ((waiting.revents & POLLIN) == 0) return calls;
        struct seccomp_notif call {};
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) continue;
        ++calls;
        struct seccomp_notif_resp answer {};
        answer.id = call.id;
        answer.error = -error;
        (void)::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
}

// The program started by a thread of its own under the filter, which the rest of this process
// stays out of; its calls counted into the file.
int runcounting(const char* file, const std::vector<int>& numbers, int error, char* argv[]) {
    int listener = -1;
    pid_t child = -1;
    std::thread starter([&] {
        listener = ostrel::testing::filtersystemcalls(numbers, SECCOMP_RET_USER_NOTIF,
                                                      SECCOMP_RET_ALLOW, true);
        if (listener >= 0 && ::posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ) != 0) {
            child = -1;
        }
    });
    starter.join();
    if (listener < 0) {
        std::perror("failingcall: no system-call filter");
        return 77;
    }
    if (child < 0) {
        std::fprintf(stderr, "failingcall: cannot start the program\n");
        return 127;
    }
    const long calls = answerfailing(listener, error);
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return 127;
    std::ofstream(file) << calls << '\n';
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char* argv[]) {
    const bool counts = argc > 2 && std::strcmp(argv[1], "-c") == 0;
    const int first = counts ? 3 : 1;
    int at = first + 1;
    std::vector<int> numbers;
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        numbers.push_back(std::atoi(argv[at]));
    }
    if (argc < first + 2 || at + 1 >= argc) {
        std::fprintf(stderr,
                     "usage: failingcall [-c FILE] ERROR NUMBER... -- PROGRAM ARGUMENT...\n");
        return 2;
    }
    const int error = std::atoi(argv[first]);
    if (counts) return runcounting(argv[2], numbers, error, argv + at + 1);
    if (!ostrel::testing::failsystemcalls(numbers, error)) {
        std::perror("failingcall: no system-call filter");
        return 77;
    }
    ::execv(argv[at + 1], argv + at + 1);
    std::perror("failingcall: cannot start the program");
    return 127;
}
