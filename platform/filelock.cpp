// Writers' locks: telling this program's flocks from another program's through /proc, and the
// lock a replacement holds until its new file has the name.
#include "platform/filelock.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <climits>
#include <functional>
#include <memory>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/descriptorio.h"
#include "platform/gate.h"

namespace ostrel::platform {

namespace {

// How often a lock is taken again on a name that other writers keep replacing meanwhile.
constexpr int maxlocklooks = 100;

// How long a writer waits for another program's lock. Bounded: two runs that each hold open what
// the other replaces would otherwise wait for each other for ever, and anyone who may read a file
// could keep its writer waiting for as long as they liked.
constexpr std::chrono::seconds lockpatience{10};
// The longest pause between two looks at a lock another program holds.
constexpr std::chrono::milliseconds longestpause{50};

// Calls visit with each descriptor this program has open: those /proc lists, else (no /proc, or
// no descriptor left to list it with) each number below the limit on open descriptors that poll
// does not find closed.
void foreachdescriptor(const std::function<void(int)>& visit) {
    const std::unique_ptr<DIR, int (*)(DIR*)> listed(gate::openfolder("/proc/self/fd"), ::closedir);
    if (listed) {
        const int own = ::dirfd(listed.get());
        while (const struct dirent* entry = ::readdir(listed.get())) {
            const std::string_view name = entry->d_name;
            int fd = -1;
            (void)std::from_chars(name.data(), name.data() + name.size(), fd);
            if (fd >= 0 && fd != own) visit(fd);
        }
        return;
    }
    struct rlimit limit {};
    const rlim_t count =
        ::getrlimit(RLIMIT_NOFILE, &limit) == 0 ? std::min<rlim_t>(limit.rlim_cur, INT_MAX) : 1024;
    // A few at a time: poll takes no more than the limit, and the limit may be huge.
    std::vector<struct pollfd> polled(std::min<rlim_t>(count, 1024));
    for (rlim_t first = 0; first < count; first += polled.size()) {
        const size_t taken = std::min<rlim_t>(polled.size(), count - first);
        for (size_t i = 0; i < taken; ++i) polled[i] = {static_cast<int>(first + i), 0, 0};
        while (::poll(polled.data(), taken, 0) < 0 && errno == EINTR) {}
        for (size_t i = 0; i < taken; ++i) {
            if ((polled[i].revents & POLLNVAL) == 0) visit(polled[i].fd);
        }
    }
}

// Whether the descriptor may hold a flock: whether /proc tells of one, or cannot tell at all (no
// /proc, no descriptor left to read it with).
bool maylock(int fd) {
    const OwnedDescriptor info(
        gate::openforreading("/proc/self/fdinfo/" + std::to_string(fd), O_RDONLY | O_CLOEXEC));
    std::string text;
    if (info.get() < 0 || !readtoend(info.get(), text, wholereadlimit(info.get()))) return true;
    return text.find("lock:\t") != std::string::npos && text.find(" FLOCK ") != std::string::npos;
}

// Whether another descriptor of this program holds a flock on the file open as fd (a file the
// script has open, a lock inherited from a wrapper). Where /proc cannot tell, any other
// descriptor of the file counts as one: waiting on the program's own lock would never end, while
// failing on another program's only gives up early.
bool lockedbythisprogram(int fd) {
    struct stat file;
    if (::fstat(fd, &file) != 0) return false;
    bool locked = false;
    foreachdescriptor([&](int other) {
        struct stat status;
        if (locked || other == fd || ::fstat(other, &status) != 0 || !samefile(status, file)) {
            return;
        }
        locked = maylock(other);
    });
    return locked;
}

}  // namespace

std::recursive_mutex& writersturn() {
    static std::recursive_mutex turn;
    return turn;
}

// Writing the file anyway would replace it under the other descriptor, which would then write to
// the old file, lost; so the lock is refused instead, the file as it was.
bool lockexclusively(int fd) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) return false;
    if (lockedbythisprogram(fd)) {
        errno = EDEADLK;
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + lockpatience;
    std::chrono::steady_clock::duration pause = std::chrono::milliseconds(1);
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) {
            errno = EWOULDBLOCK;
            return false;
        }
        std::this_thread::sleep_for(std::min(pause, deadline - now));
        pause = std::min<std::chrono::steady_clock::duration>(pause * 2, longestpause);
    }
    return true;
}

ReplacementLock::Taken ReplacementLock::take(int fd, int folder, const std::string& name) {
    release();
    turn_ = std::unique_lock(writersturn());
    struct stat locked, named;
    if (!lockexclusively(fd) || ::fstat(fd, &locked) != 0) {
        const int reason = errno;
        release();
        errno = reason;
        return Taken::failed;
    }
    held_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (held_ < 0) {
        const int reason = errno;
        release();
        errno = reason;
        return Taken::failed;
    }
    if (::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        samefile(named, locked)) {
        return Taken::locked;
    }
    release();
    return Taken::replaced;
}

bool ReplacementLock::takenamed(const std::string& path) {
    for (int look = 0; look < maxlocklooks; ++look) {
        // Not blocking: a FIFO put there is not waited for. Another program's lease is.
        const OwnedDescriptor file(openwaitingforlease(
            AT_FDCWD, path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0));
        struct stat status;
        if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode)) {
            return true;
        }
        const Taken taken = take(file.get(), AT_FDCWD, path);
        if (taken != Taken::replaced) return taken == Taken::locked;
    }
    errno = EAGAIN;
    return false;
}

void ReplacementLock::release() {
    if (held_ >= 0) ::close(std::exchange(held_, -1));
    if (turn_.owns_lock()) turn_.unlock();
}

}  // namespace ostrel::platform
