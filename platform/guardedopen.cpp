// The look and the exclusive creation that make a name safe for a library's own open.
#include "platform/guardedopen.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/atomicfile.h"

namespace ostrel::platform {

namespace {

// How often the name is looked at again when another process took it between the look and the
// creation.
constexpr int maxlooks = 10;

// The entry at the name (its status, not followed) as the rule takes it.
bool acceptable(const std::string& path, const struct stat& status) {
    if (S_ISLNK(status.st_mode)) {
        errno = ELOOP;
        return false;
    }
    if (sharedfolderrefusesat(path, status)) {
        errno = EACCES;
        return false;
    }
    return true;
}

}  // namespace

bool claimforopen(const std::string& path, bool create, mode_t mode) {
    std::string target;
    if (!followlinksforwriting(path, target)) return false;
    if (target != path) {
        errno = ELOOP;
        return false;
    }
    // The look above may be older than what is at the name now: what the library meets is the
    // entry looked at here, or the file made here.
    for (int look = 0; look < maxlooks; ++look) {
        struct stat status;
        if (::lstat(path.c_str(), &status) == 0) return acceptable(path, status);
        if (errno != ENOENT || !create) return false;
        const int fd =
            openfollowedforwriting(path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode, true);
        if (fd >= 0) {
            ::close(fd);
            return true;
        }
        if (errno != EEXIST) return false;
    }
    errno = EACCES;
    return false;
}

}  // namespace ostrel::platform
