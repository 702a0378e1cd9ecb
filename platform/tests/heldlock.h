// Test helper: another process holding a flock on a file for a while, as another ostrel run
// holds a file it has open, and telling afterwards whether the file kept its name all along.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>

namespace ostrel::testing {

class LockHolder {
public:
    // Returns once the process holds the lock (LOCK_SH or LOCK_EX) on the file, which it gives
    // up after the given milliseconds.
    LockHolder(const std::string& path, int kind, long milliseconds) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            ::close(ready[0]);
            ::_exit(hold(path, kind, milliseconds, ready[1]));
        }
        ::close(ready[1]);
        char byte = 0;
        holding_ = child_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    LockHolder(const LockHolder&) = delete;
    LockHolder& operator=(const LockHolder&) = delete;
    ~LockHolder() { ended(); }

    bool holding() const { return holding_; }

    // Waits for the process: true when the path still named the locked file, unchanged, when the
    // lock went.
    bool ended() {
        if (child_ <= 0) return false;
        int status = 0;
        const bool waited = ::waitpid(child_, &status, 0) == child_;
        child_ = -1;
        return waited && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    static int hold(const std::string& path, int kind, long milliseconds, int ready) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat locked {};
        if (fd < 0 || ::flock(fd, kind) != 0 || ::fstat(fd, &locked) != 0) return 2;
        if (::write(ready, "x", 1) != 1) return 2;
        const struct timespec pause = {milliseconds / 1000, milliseconds % 1000 * 1000000};
        ::nanosleep(&pause, nullptr);
        struct stat named {
        }, now{};
        const bool kept = ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &now) == 0 &&
                          named.st_dev == locked.st_dev && named.st_ino == locked.st_ino &&
                          now.st_size == locked.st_size &&
                          now.st_mtim.tv_sec == locked.st_mtim.tv_sec &&
                          now.st_mtim.tv_nsec == locked.st_mtim.tv_nsec;
        return kept ? 0 : 3;
    }

    pid_t child_ = -1;
    bool holding_ = false;
};

}  // namespace ostrel::testing
