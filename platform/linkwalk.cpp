// The descriptor walk of a path under the shared-folder rule: the system is asked first for the
// path's folder without any link on the way (openat2), and only where that fails for a link is the
// path walked name by name.
#include "platform/linkwalk.h"

#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <utility>
#include <vector>

#include "platform/fileattributes.h"

namespace ostrel::platform {

namespace {

// As many links as the system follows in one path, nested ones and the one at the name included.
constexpr int maxlinks = 40;

bool failed(int error) {
    errno = error;
    return false;
}

int openretrying(int folder, const char* name, int flags) {
    int fd;
    do fd = ::openat(folder, name, flags);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// Set once this run found openat2 of no use (walkafteropenat2): from then on no path asks it, and
// each is walked at once.
constinit std::atomic<bool> openat2useless{false};

int openat2call(int folder, const std::string& path, int flags, mode_t mode) {
    struct open_how how {};
    how.flags = static_cast<uint64_t>(flags);
    how.mode = (flags & (O_CREAT | O_TMPFILE)) != 0 ? mode : 0;
    how.resolve = RESOLVE_NO_SYMLINKS;
    int fd;
    do fd = static_cast<int>(::syscall(SYS_openat2, folder, path.c_str(), &how, sizeof how));
    while (fd < 0 && errno == EINTR);
    return fd;
}

int openfolderwithoutlinks(const std::string& folder) {
    return openwithoutlinks(AT_FDCWD, folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Whether openat2 answers for itself here: a filter in front of it answers the root too.
bool openat2answers() {
    const int root = openat2call(AT_FDCWD, "/", O_PATH | O_DIRECTORY | O_CLOEXEC, 0);
    if (root < 0) return false;
    ::close(root);
    return true;
}

bool isentryname(const std::string& name) {
    return !name.empty() && name != "." && name != "..";
}

// The last part of a path: empty where it ends in '/'.
std::string lastpart(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

std::string folderpart(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".")
           : slash == 0               ? std::string("/")
                                      : path.substr(0, slash);
}

// The links of /proc name what a process has open; their text ("pipe:[…]", a deleted file's
// name) is no path to follow, but the system opens what they name.
bool inprocfolder(int folder) {
    struct statfs status;
    return ::fstatfs(folder, &status) == 0 && status.f_type == PROC_SUPER_MAGIC;
}

// The text of the link at name in the folder; false with EACCES where it cannot be read whole or
// is too long to be a path, ENOENT where it is empty (as the system takes an empty link). In a
// shared folder only the link's owner can put another link at its name, and hers is refused
// before its text is read: the text read is that of the link judged.
bool linktext(int folder, const std::string& name, std::string& text) {
    char buffer[PATH_MAX];
    const ssize_t length = ::readlinkat(folder, name.c_str(), buffer, sizeof buffer);
    if (length < 0 || length >= static_cast<ssize_t>(sizeof buffer)) return failed(EACCES);
    if (length == 0) return failed(ENOENT);
    text.assign(buffer, static_cast<size_t>(length));
    return true;
}

}  // namespace

WalkEnd::~WalkEnd() {
    if (folder_ >= 0) ::close(folder_);
}

int WalkEnd::release() {
    const int folder = folder_;
    folder_ = -1;
    return folder;
}

void WalkEnd::hold(int folder) {
    if (folder_ >= 0 && folder_ != folder) ::close(folder_);
    folder_ = folder;
}

// One walk: the names still to walk from the folder held in end, and the links counted so far.
class PathWalk {
public:
    PathWalk(bool followlast, Guard guard, WalkEnd& end, bool anylength = false)
        : followlast_(followlast), guard_(guard), end_(end), anylength_(anylength) {}

    // A path longer than the system takes whole is walked name by name from the start.
    bool start(const std::string& path) {
        end_.chain_ = path;
        if (path.empty()) return failed(ENOENT);
        const bool whole = path.size() < PATH_MAX;
        if (!whole && !anylength_) return failed(ENAMETOOLONG);
        const std::string last = lastpart(path);
        if (whole && isentryname(last)) {
            const int folder = openfolderwithoutlinks(folderpart(path));
            if (folder >= 0) {
                end_.hold(folder);
                return lookatlast(last);
            }
            if (!walkafteropenat2(errno)) return false;
        }
        if (!enterroot(path[0] == '/')) return false;
        prependnames(path);
        return walk();
    }

private:
    // The name in the folder reached without a link: one look, and a walk on only where it is
    // a link to follow.
    bool lookatlast(const std::string& name) {
        struct stat status;
        if (::fstatat(end_.folder_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            return errno == ENOENT ? reachend(name, nullptr) : false;
        }
        if (!S_ISLNK(status.st_mode) || !followlast_) return reachend(name, &status);
        return followlink(name, status, true) && walk();
    }

    bool enterroot(bool absolute) {
        const int fd =
            openretrying(AT_FDCWD, absolute ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return false;
        end_.hold(fd);
        return true;
    }

    // Puts the names of a path (or a link's text) before those still to walk. A path that ends
    // in a folder rather than a name (a trailing '/', ".", "..") keeps "." or ".." last.
    void prependnames(const std::string& path) {
        std::vector<std::string> found;
        size_t at = 0;
        while (at < path.size()) {
            const size_t slash = std::min(path.find('/', at), path.size());
            std::string name = path.substr(at, slash - at);
            if (!name.empty() && name != ".") found.push_back(std::move(name));
            at = slash + 1;
        }
        if (!isentryname(lastpart(path)) && (found.empty() || found.back() != "..")) {
            found.emplace_back(".");
        }
        names_.insert(names_.begin(), found.begin(), found.end());
    }

    bool walk() {
        while (!names_.empty()) {
            std::string name = std::move(names_.front());
            names_.pop_front();
            const bool last = names_.empty();
            if (name == ".." && !enterfolder(name, false)) return false;
            if (name == "." || name == "..") {
                if (last) return reachfolder();
                continue;
            }
            if (!step(name, last)) return false;
            if (done_) return true;
        }
        return true;
    }

    // The path names the folder the walk holds.
    bool reachfolder() {
        end_.name_.clear();
        end_.exists_ = ::fstat(end_.folder_, &end_.status_) == 0;
        return end_.exists_ || failed(EACCES);
    }

    // Takes the named folder, not following a link there, as the folder the walk holds.
    bool enterfolder(const std::string& name, bool follow) {
        const int fd = openretrying(end_.folder_, name.c_str(),
                                    O_PATH | O_DIRECTORY | O_CLOEXEC | (follow ? 0 : O_NOFOLLOW));
        if (fd < 0) return false;
        end_.hold(fd);
        return true;
    }

    // One name of the path in the folder held: a folder entered, the end reached, or a link's
    // text put before the names still to walk. A folder swapped for a link since its look is not
    // entered (O_NOFOLLOW).
    bool step(const std::string& name, bool last) {
        struct stat status;
        if (::fstatat(end_.folder_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
            return errno == ENOENT && last ? reachend(name, nullptr) : false;
        }
        if (S_ISLNK(status.st_mode)) return followlink(name, status, last);
        if (last) return reachend(name, &status);
        if (!S_ISDIR(status.st_mode)) return failed(ENOTDIR);
        return enterfolder(name, false);
    }

    bool reachend(const std::string& name, const struct stat* status) {
        done_ = true;
        end_.name_ = name;
        end_.exists_ = status != nullptr;
        if (status) end_.status_ = *status;
        if (status && guard_ == Guard::linksandfile && !S_ISLNK(status->st_mode) &&
            sharedfolderrefuses(end_.folder_, *status, &end_.own_)) {
            return failed(EACCES);
        }
        return true;
    }

    // A link of /proc's descriptor folder for the walk's own descriptor of that folder: no
    // descriptor of the program's, which the system, resolving the path whole, does not find.
    bool namesheldfolder(const std::string& name) const {
        if (name != std::to_string(end_.folder_) || !inprocfolder(end_.folder_)) return false;
        struct stat named;
        struct stat held;
        return ::fstatat(end_.folder_, name.c_str(), &named, 0) == 0 &&
               ::fstat(end_.folder_, &held) == 0 && named.st_dev == held.st_dev &&
               named.st_ino == held.st_ino;
    }

    bool followlink(const std::string& name, const struct stat& status, bool last) {
        if (namesheldfolder(name)) return failed(ENOENT);
        if (last && !followlast_) return reachend(name, &status);
        if (guard_ != Guard::none && sharedfolderrefuses(end_.folder_, status)) {
            return failed(EACCES);
        }
        if (++links_ > maxlinks) return failed(ELOOP);
        if (inprocfolder(end_.folder_)) {
            if (!last) return enterfolder(name, true);
            end_.systemlink_ = true;
            return reachend(name, &status);
        }
        std::string text;
        if (!linktext(end_.folder_, name, text)) return false;
        if (last) {
            const size_t slash = end_.chain_.rfind('/');
            end_.chain_ = text.front() == '/' || slash == std::string::npos
                              ? text
                              : end_.chain_.substr(0, slash + 1) + text;
        }
        if (text.front() == '/' && !enterroot(true)) return false;
        prependnames(text);
        return true;
    }

    const bool followlast_;
    const Guard guard_;
    WalkEnd& end_;
    const bool anylength_;
    std::deque<std::string> names_;
    int links_ = 0;
    bool done_ = false;
};

bool walkpath(const std::string& path, bool followlast, Guard guard, WalkEnd& end) {
    return PathWalk(followlast, guard, end).start(path);
}

bool walkanypath(const std::string& path, bool followlast, Guard guard, WalkEnd& end) {
    return PathWalk(followlast, guard, end, true).start(path);
}

int openwithoutlinks(int folder, const std::string& path, int flags, mode_t mode) {
    if (openat2useless.load(std::memory_order_relaxed)) {
        errno = ENOSYS;
        return -1;
    }
    return openat2call(folder, path, flags, mode);
}

bool walkafteropenat2(int error) {
    if (error == ELOOP || error == E2BIG || error == EINVAL) return true;
    if (error != ENOSYS) {
        const int reason = errno;
        static const bool answers = openat2answers();
        errno = reason;
        if (answers) return false;
    }
    openat2useless.store(true, std::memory_order_relaxed);
    return true;
}

}  // namespace ostrel::platform
