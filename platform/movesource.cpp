// A move's source: one open of what was looked at, its lock, and the removal of its name.
#include "platform/movesource.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/gate.h"

namespace ostrel::platform {

namespace {

// Not blocking: a FIFO put at the name is not waited for. Another program's lease is.
int openaslookedat(const std::string& path, const struct stat& named) {
    if (path.empty()) return -1;
    const int follow = S_ISLNK(named.st_mode) ? 0 : O_NOFOLLOW;
    return openwaitingforlease(AT_FDCWD, path.c_str(),
                               O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | follow, 0);
}

}  // namespace

MoveSource::MoveSource(const std::string& path, const struct stat& named,
                       const struct stat& reached)
    : path_(path), named_(named), fd_(openaslookedat(path, named)) {
    open_ = settle(named, reached);
}

// A regular file is locked only once open: a name swapped for a link while the lock is waited
// for is found when the lock comes, and the file the link names is never opened.
bool MoveSource::settle(const struct stat& named, const struct stat& reached) {
    struct stat opened;
    if (fd_.get() < 0 || ::fstat(fd_.get(), &opened) != 0) return false;
    if (!S_ISREG(opened.st_mode) || !samefile(opened, reached)) return false;
    if (S_ISLNK(named.st_mode)) return true;
    return samefile(opened, named) &&
           lock_.take(fd_.get(), AT_FDCWD, path_) == ReplacementLock::Taken::locked;
}

bool MoveSource::remove() {
    struct stat now;
    if (::lstat(path_.c_str(), &now) != 0) return errno == ENOENT;
    if (!samefile(now, named_)) return false;
    return gate::remove(path_) || errno == ENOENT;
}

}  // namespace ostrel::platform
