// Descriptor reads and writes that do not stop at partial transfers or EINTR.
#include "platform/descriptorio.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace ostrel::platform {

namespace {

constexpr size_t copyblocksize = 65536;

// Every byte through pread or pwrite, from position on; a transfer of nothing (a source that
// ended) is a failure too.
template <typename Bytes, typename Transfer>
bool transferat(Transfer transfer, int fd, Bytes* data, size_t size, int64_t position) {
    while (size > 0) {
        const ssize_t moved = transfer(fd, data, size, static_cast<off_t>(position));
        if (moved < 0 && errno == EINTR) continue;
        if (moved <= 0) return false;
        data += moved;
        size -= static_cast<size_t>(moved);
        position += moved;
    }
    return true;
}

// The blocks of a copy in order, or from the last one back to the first.
bool copyblocks(int from, int64_t fromposition, int to, int64_t toposition, int64_t count,
                bool backwards) {
    char buffer[copyblocksize];
    for (int64_t done = 0; done < count;) {
        const int64_t size = std::min<int64_t>(copyblocksize, count - done);
        const int64_t offset = backwards ? count - done - size : done;
        if (!transferat(::pread, from, buffer, static_cast<size_t>(size), fromposition + offset) ||
            !transferat(::pwrite, to, buffer, static_cast<size_t>(size), toposition + offset)) {
            return false;
        }
        done += size;
    }
    return true;
}

}  // namespace

int64_t wholereadlimit(int fd, int64_t devicelimit) {
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
        return std::numeric_limits<int64_t>::max();
    }
    return devicelimit;
}

bool readtoend(int fd, std::string& content, int64_t limit) {
    char buffer[65536];
    int64_t left = limit;
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
        if (got > left) return false;
        left -= got;
        content.append(buffer, static_cast<size_t>(got));
    }
}

bool writeall(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

int64_t copytoend(int from, int to, int64_t limit) {
    char buffer[65536];
    int64_t total = 0;
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) return total;
        if (got > limit - total) return -1;
        if (!writeall(to, buffer, static_cast<size_t>(got))) return -1;
        total += got;
    }
}

bool samefile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool leadsto(const std::string& path, int fd) {
    struct stat named {};
    struct stat held {};
    return ::stat(path.c_str(), &named) == 0 && ::fstat(fd, &held) == 0 && samefile(named, held);
}

bool copyrange(int from, int64_t fromposition, int to, int64_t toposition, int64_t count) {
    // Only bytes that move to later positions within one file, over their own source, need
    // another order than forwards, which leaves a copy cut short with the file's old bytes
    // followed by copied ones and nothing between.
    struct stat source, target;
    const bool overlaps = toposition > fromposition && toposition < fromposition + count &&
                          ::fstat(from, &source) == 0 && ::fstat(to, &target) == 0 &&
                          samefile(source, target);
    if (!overlaps) return copyblocks(from, fromposition, to, toposition, count, false);
    // What goes past the file's end first, forwards: its source bytes lie before the end, where
    // it writes nothing; then the rest from its end backwards, reading each block before a
    // write reaches it. No block is then written beyond a run of bytes nobody wrote.
    const int64_t inside = std::clamp<int64_t>(target.st_size - toposition, 0, count);
    return copyblocks(from, fromposition + inside, to, toposition + inside, count - inside,
                      false) &&
           copyblocks(from, fromposition, to, toposition, inside, true);
}

int openwaitingforlease(int folder, const char* name, int flags, mode_t mode) {
    const int fd = ::openat(folder, name, flags, mode);
    if (fd >= 0 || (flags & O_NONBLOCK) == 0 || errno != EWOULDBLOCK) return fd;
    return ::openat(folder, name, flags & ~O_NONBLOCK, mode);
}

int closefolderunder(int folder, int fd, int flags) {
    if (folder >= 0 && folder < fd && ::dup3(fd, folder, flags & O_CLOEXEC) == folder) {
        ::close(fd);
        return folder;
    }
    if (folder >= 0) ::close(folder);
    return fd;
}

OwnedDescriptor::~OwnedDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

int OwnedDescriptor::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

}  // namespace ostrel::platform
