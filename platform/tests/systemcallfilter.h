// Test helper: a system-call filter that makes chosen calls fail, as a failing system or a
// container's seccomp filter answers them, or hands them to a listener of the test's own.
#pragma once

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ostrel::testing {

// Sets a filter on this thread, for the rest of its life and in the programs it starts, that
// answers each of the given calls with one action (a SECCOMP_RET_ value) and every other call
// with another. The descriptor of its listener where one is asked for (listened: for
// SECCOMP_RET_USER_NOTIF), else 0; -1 where no filter can be set.
inline int filtersystemcalls(const std::vector<int>& numbers, uint32_t action, uint32_t others,
                             bool listened = false) {
    std::vector<struct sock_filter> filter = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr))};
    for (int number : numbers) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<uint32_t>(number), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, action));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, others));
    struct sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0) return -1;
    return static_cast<int>(::syscall(__NR_seccomp, SECCOMP_SET_MODE_FILTER,
                                      listened ? SECCOMP_FILTER_FLAG_NEW_LISTENER : 0, &program));
}

// From now on every call of the given system calls fails with the error, for the rest of the
// process's life and in the programs it starts: for a child that shows what a failing system
// does. False where no system-call filter can be set.
inline bool failsystemcalls(const std::vector<int>& numbers, int error) {
    return filtersystemcalls(numbers, SECCOMP_RET_ERRNO | static_cast<uint32_t>(error),
                             SECCOMP_RET_ALLOW) == 0;
}

}  // namespace ostrel::testing
