// Descriptor reads and writes that do not stop at partial transfers or EINTR.
#include "platform/descriptorio.h"

#include <unistd.h>

#include <cerrno>

namespace ostrel::platform {

bool readtoend(int fd, std::string& content) {
    char buffer[65536];
    for (;;) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return false;
        if (got == 0) return true;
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

}  // namespace ostrel::platform
