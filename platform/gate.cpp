// The shared-folder rule walked along a path's links, and the operations that pass it: the system
// is asked first to resolve the path without any link (openat2), and the links are looked at one
// by one only where there are some.
#include "platform/gate.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>

#include "platform/atomicfile.h"
#include "platform/descriptorio.h"
#include "platform/fileattributes.h"

namespace ostrel::platform {

namespace {

// As many links as the kernel follows in one path.
constexpr int maxlinkhops = 40;

bool refused() {
    errno = EACCES;
    return false;
}

// openat2 with every link refused on the way and at the name; -1 with errno ENOSYS where the
// system has no openat2, ELOOP where it met a link.
int openwithoutlinks(int folder, const std::string& path, int flags, mode_t mode = 0) {
    struct open_how how {};
    how.flags = static_cast<uint64_t>(flags);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    int fd;
    do fd = static_cast<int>(::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how));
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Whether a failed openat2 without links leaves the rule to be walked: a link met, or no
// openat2. Any other failure came before a link could be followed.
bool metlinks(int error) {
    return error == ELOOP || error == ENOSYS || error == E2BIG || error == EINVAL;
}

// The links of /proc name what a process has open; their text ("pipe:[…]", a deleted file's
// name) is no path to follow, but the system opens what they name.
bool issystemlink(const std::string& link) {
    struct statfs status;
    return ::statfs(parentfolder(link).c_str(), &status) == 0 && status.f_type == PROC_SUPER_MAGIC;
}

// The name the link at path leads to; false where its text cannot be read whole.
bool linkedname(const std::string& path, std::string& next) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
    if (length <= 0 || length == static_cast<ssize_t>(sizeof buffer)) return false;
    const std::string link(buffer, static_cast<size_t>(length));
    const size_t slash = path.rfind('/');
    // A relative link is taken from the folder that holds it.
    next =
        link.front() == '/' || slash == std::string::npos ? link : path.substr(0, slash + 1) + link;
    return true;
}

// Whether the system finds no link at all among the folders of the path: one call where it has
// openat2, in place of a look at each folder. A path it cannot open so (a link on the way, a
// folder missing, no openat2) tells nothing.
bool nofolderlinks(const std::string& path) {
    const OwnedDescriptor folder(
        openwithoutlinks(AT_FDCWD, parentfolder(path), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folder.get() >= 0;
}

// The system follows the links among a path's folders itself: each is held to the rule of its
// shared folder as a link at the name is, and so are those its text leads through. hops counts
// them; past the system's bound the path fails its open anyway.
bool folderlinksallowed(const std::string& path, int& hops) {
    if (path.find('/', 1) == std::string::npos || nofolderlinks(path)) return true;
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1)) {
        if (path[slash - 1] == '/') continue;
        const std::string folder = path.substr(0, slash);
        struct stat status;
        if (::lstat(folder.c_str(), &status) != 0) return true;
        if (!S_ISLNK(status.st_mode)) continue;
        if (sharedfolderrefusesat(folder, status)) return false;
        std::string next;
        if (++hops > maxlinkhops || !linkedname(folder, next)) return true;
        if (!folderlinksallowed(next + "/", hops)) return false;
    }
    return true;
}

// What the walk along a chain holds to the rule: nothing, its links, or its links and the
// existing file at its end (a write's).
enum class Guard { none, links, linksandfile };

// Follows the chain into current; a guarded one stops with EACCES at a link that a shared folder
// keeps from being followed, on the way or at the name, and for a write at an existing file
// there that it keeps from being written.
bool followchain(const std::string& path, std::string& current, bool* systemlink, Guard guard) {
    if (systemlink) *systemlink = false;
    current = path;
    for (int hop = 0; hop < maxlinkhops; ++hop) {
        int folderhops = 0;
        if (guard != Guard::none && !folderlinksallowed(current, folderhops)) return refused();
        struct stat status;
        if (::lstat(current.c_str(), &status) != 0) return true;
        const bool held =
            guard == Guard::linksandfile || (guard == Guard::links && S_ISLNK(status.st_mode));
        if (held && sharedfolderrefusesat(current, status)) return refused();
        if (!S_ISLNK(status.st_mode)) return true;
        if (issystemlink(current)) {
            if (systemlink) *systemlink = true;
            return true;
        }
        if (!linkedname(current, current)) return true;
    }
    return true;
}

// Whether every link met resolving the path, at the name too, passes the rule.
bool linksallowed(const std::string& path) {
    std::string target;
    return followchain(path, target, nullptr, Guard::links);
}

int openretrying(int folder, const std::string& name, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::openat(folder, name.c_str(), flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The name a chain ended at, opened without following a link there: another user may have swapped
// it for her link since it was looked at. Its folder is held first where no link lies on its way,
// so that neither can a folder be swapped then.
int openchainend(const std::string& end, int flags, mode_t mode) {
    const size_t slash = end.rfind('/');
    const std::string last = slash == std::string::npos ? end : end.substr(slash + 1);
    const OwnedDescriptor folder(
        last.empty() || last == "." || last == ".."
            ? -1
            : openwithoutlinks(AT_FDCWD, parentfolder(end), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0) return openretrying(folder.get(), last, flags | O_NOFOLLOW, mode);
    return openretrying(AT_FDCWD, end, flags | O_NOFOLLOW, mode);
}

// The path opened with the flags where the rule lets it be followed: at once where no link lies
// on its way, else at the end of its chain once the links have been looked at.
int openfollowing(const std::string& path, int flags, mode_t mode = 0) {
    const int fd = openwithoutlinks(AT_FDCWD, path, flags, mode);
    if (fd >= 0 || !metlinks(errno)) return fd;
    std::string end;
    bool systemlink = false;
    if (!followchain(path, end, &systemlink, Guard::links)) return -1;
    if (systemlink) return openretrying(AT_FDCWD, end, flags, mode);
    return openchainend(end, flags, mode);
}

// A name an operation acts on itself, in its folder, which is held open once its way passed
// the rule. A path whose last part names no entry (empty, ".", "..", a trailing '/') is held
// whole, under the rule for every link on it, in the current folder.
class HeldName {
public:
    HeldName(const std::string& path, bool trimmed)
        : name_(trimmed ? withouttrailingslashes(path) : path),
          folder_(openparent(name_)),
          allowed_(folder_.get() >= 0 || (!namesentry(name_) && linksallowed(name_))) {
        if (folder_.get() >= 0) name_ = name_.substr(name_.rfind('/') + 1);
    }

    bool allowed() const { return allowed_; }
    int folder() const { return folder_.get() >= 0 ? folder_.get() : AT_FDCWD; }
    const char* name() const { return name_.c_str(); }

private:
    static std::string withouttrailingslashes(std::string path) {
        while (path.size() > 1 && path.back() == '/') path.pop_back();
        return path;
    }
    static bool namesentry(const std::string& path) {
        const std::string last = path.substr(path.rfind('/') + 1);
        return !last.empty() && last != "." && last != "..";
    }
    // -1 where the path names no entry: errno is then left alone.
    static int openparent(const std::string& path) {
        if (!namesentry(path)) return -1;
        return openfollowing(parentfolder(path), O_PATH | O_DIRECTORY | O_CLOEXEC);
    }

    std::string name_;
    OwnedDescriptor folder_;
    bool allowed_;
};

// Whether what a program start or a module load would take is another user's file lying directly
// in a shared folder: she may have made it first at a name the script meant for its own. Such a
// file is taken for missing, as the system's fs.protected_regular takes it for a creating open,
// whatever the machine's settings say. Her FIFO too, which would hold the loader's open until
// she writes into it.
bool isothersfileinsharedfolder(const std::string& path) {
    const std::string end = followlinks(path);
    struct stat status;
    return ::lstat(end.c_str(), &status) == 0 && sharedfolderrefusesat(end, status);
}

}  // namespace

std::string parentfolder(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

bool sharedfolderrefusesat(const std::string& path, const struct stat& entry) {
    if (entry.st_uid == ::geteuid()) return false;  // spares the folder's open
    const OwnedDescriptor folder(
        ::open(parentfolder(path).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    return folder.get() < 0 || sharedfolderrefuses(folder.get(), entry);
}

std::string followlinks(const std::string& path, bool* systemlink) {
    std::string target;
    followchain(path, target, systemlink, Guard::none);
    return target;
}

bool followlinksforwriting(const std::string& path, std::string& target, bool* systemlink) {
    return followchain(path, target, systemlink, Guard::linksandfile);
}

namespace gate {

bool mayfollow(const std::string& path, bool follow) {
    if (!follow) {
        int hops = 0;
        return folderlinksallowed(path, hops) || refused();
    }
    const OwnedDescriptor fd(openwithoutlinks(AT_FDCWD, path, O_PATH | O_CLOEXEC));
    return fd.get() >= 0 || !metlinks(errno) || linksallowed(path);
}

int openforreading(const std::string& path, int flags) {
    const int fd = openfollowing(path, flags);
    if (fd >= 0 || (flags & O_NONBLOCK) == 0 || errno != EWOULDBLOCK) return fd;
    return openfollowing(path, flags & ~O_NONBLOCK);
}

int openforwriting(const std::string& path, int flags, mode_t mode) {
    return platform::openforwriting(path, flags, mode);
}

bool remove(const std::string& path) {
    const HeldName held(path, false);
    return held.allowed() && ::unlinkat(held.folder(), held.name(), 0) == 0;
}

bool removefolder(const std::string& path) {
    const HeldName held(path, true);
    return held.allowed() && ::unlinkat(held.folder(), held.name(), AT_REMOVEDIR) == 0;
}

bool makefolder(const std::string& path, mode_t mode) {
    const HeldName held(path, true);
    return held.allowed() && ::mkdirat(held.folder(), held.name(), mode) == 0;
}

bool rename(const std::string& from, const std::string& to) {
    const HeldName source(from, false);
    if (!source.allowed()) return false;
    const HeldName destination(to, false);
    return destination.allowed() && ::renameat(source.folder(), source.name(), destination.folder(),
                                               destination.name()) == 0;
}

DIR* openfolder(const std::string& path) {
    const int fd =
        openfollowing(path.empty() ? std::string(".") : path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    DIR* folder = ::fdopendir(fd);
    if (!folder) {
        const int reason = errno;
        ::close(fd);
        errno = reason;
    }
    return folder;
}

bool status(const std::string& path, struct stat& result, bool follow) {
    if (!mayfollow(path, follow)) return false;
    return (follow ? ::stat(path.c_str(), &result) : ::lstat(path.c_str(), &result)) == 0;
}

void* loadmodule(const std::string& path, int flags) {
    const bool bare = path.find('/') == std::string::npos;
    if (bare) return ::dlopen(path.c_str(), flags);
    if (!mayfollow(path)) return nullptr;
    if (isothersfileinsharedfolder(path)) {
        errno = ENOENT;
        return nullptr;
    }
    return ::dlopen(path.c_str(), flags);
}

int startprogram(pid_t& pid, const std::string& path, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const arguments[],
                 char* const environment[]) {
    if (path.find('/') == std::string::npos) {
        return ::posix_spawnp(&pid, path.c_str(), actions, attributes, arguments, environment);
    }
    if (!mayfollow(path)) return errno;
    if (isothersfileinsharedfolder(path)) return ENOENT;
    return ::posix_spawn(&pid, path.c_str(), actions, attributes, arguments, environment);
}

}  // namespace gate

}  // namespace ostrel::platform
