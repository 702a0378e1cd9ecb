// Test helper: counts the system calls a piece of code makes, so that a test can hold a hot path
// to the calls it needs. The code runs in a thread of its own under a filter that hands each of
// its calls to the counting thread, which lets it go on unchanged.
#pragma once

#include <fcntl.h>
#include <linux/openat2.h>
#include <linux/seccomp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <iterator>
#include <thread>
#include <vector>

#include "platform/tests/systemcallfilter.h"

namespace ostrel::testing {

namespace countdetail {

// What the memory allocator calls, which a sanitizer's build does at will, and the waits of the
// two threads on each other pass uncounted; getppid marks where the counted code starts and ends.
inline const int uncounted[] = {__NR_mmap, __NR_munmap, __NR_mprotect, __NR_madvise,
                                __NR_brk,  __NR_mremap, __NR_futex};

// The filter's descriptor, -1 where the system has none to give.
inline int filterthisthread() {
    return filtersystemcalls(std::vector<int>(std::begin(uncounted), std::end(uncounted)),
                             SECCOMP_RET_ALLOW, SECCOMP_RET_USER_NOTIF, true);
}

// Longer than any counted code runs without a call: past it, the code waits for what never comes.
constexpr int quietmilliseconds = 5000;

// Lets every call go on, counting those between the two marks, until the thread has ended (and
// whatever it started, which the filter holds too). Code that hangs ends the test program within
// moments: the thread it hangs in can neither be ended nor left to run on, and a test that waited
// for it would wait for ever.
inline int serve(int listener) {
    int marks = 0, counted = 0;
    for (;;) {
        struct pollfd waiting = {listener, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, quietmilliseconds);
        if (ready < 0 && errno == EINTR) continue;
        if (ready == 0) {
            std::fprintf(stderr, "the counted code made no system call for %d ms: it hangs\n",
                         quietmilliseconds);
            std::abort();
        }
        if (ready < 0 || (waiting.revents & POLLIN) == 0) break;
        struct seccomp_notif call {};
        if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0) continue;
        if (call.data.nr == __NR_getppid) {
            ++marks;
        } else if (marks == 1) {
            ++counted;
        }
        struct seccomp_notif_resp answer {};
        answer.id = call.id;
        answer.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
        (void)::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &answer);
    }
    return marks == 2 ? counted : -1;
}

}  // namespace countdetail

// Whether the system has openat2, which lets a path's folders be looked at for links in one call:
// without it the count of a path's calls grows with its depth.
inline bool hasopenat2() {
    struct open_how how {};
    how.flags = O_PATH | O_CLOEXEC;
    const int probe = static_cast<int>(::syscall(SYS_openat2, AT_FDCWD, "/", &how, sizeof how));
    if (probe >= 0) ::close(probe);
    return probe >= 0 || errno != ENOSYS;
}

// The system calls body made, other than those the memory allocator makes; -1 where they cannot
// be counted.
inline int countsystemcalls(const std::function<void()>& body) {
    std::promise<int> given;
    std::future<int> listener = given.get_future();
    std::thread counted([&] {
        const int fd = countdetail::filterthisthread();
        given.set_value(fd);
        if (fd < 0) return;
        ::syscall(__NR_getppid);
        body();
        ::syscall(__NR_getppid);
    });
    const int fd = listener.get();
    const int count = fd < 0 ? -1 : countdetail::serve(fd);
    counted.join();
    if (fd >= 0) ::close(fd);
    return count;
}

}  // namespace ostrel::testing
