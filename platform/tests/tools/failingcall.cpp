// Runs a program with chosen system calls failing, as a container runtime's or a service
// manager's seccomp filter answers calls it does not know (older ones with EPERM):
//
//   failingcall ERROR NUMBER... -- PROGRAM ARGUMENT...
//
// ERROR and each NUMBER (a system call's number) are decimal. Exits with 77 where no filter can be
// set, 127 where the program cannot be started.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/tests/systemcallfilter.h"

int main(int argc, char* argv[]) {
    int at = 2;
    std::vector<int> numbers;
    for (; at < argc && std::strcmp(argv[at], "--") != 0; ++at) {
        numbers.push_back(std::atoi(argv[at]));
    }
    if (argc < 3 || at + 1 >= argc) {
        std::fprintf(stderr, "usage: failingcall ERROR NUMBER... -- PROGRAM ARGUMENT...\n");
        return 2;
    }
    if (!ostrel::testing::failsystemcalls(numbers, std::atoi(argv[1]))) {
        std::perror("failingcall: no system-call filter");
        return 77;
    }
    ::execv(argv[at + 1], argv + at + 1);
    std::perror("failingcall: cannot start the program");
    return 127;
}
