// Descriptor reads and writes that do not stop at partial transfers or EINTR.
#include "platform/descriptorio.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>

namespace ostrel::platform {

int64_t wholereadlimit(int fd, int64_t devicelimit) {
    struct stat status;
    if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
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

int64_t copytoend(int from, int to) {
    char buffer[65536];
    int64_t total = 0;
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return -1;
        if (got == 0) return total;
        if (!writeall(to, buffer, static_cast<size_t>(got))) return -1;
        total += got;
    }
}

OwnedDescriptor::~OwnedDescriptor() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace ostrel::platform
