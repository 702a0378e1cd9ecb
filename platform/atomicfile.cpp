// Whole-file writes through a temporary file and a rename, appends that are cut back on failure,
// and in-place writes where nothing may be replaced.
#include "platform/atomicfile.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <utility>

namespace ostrel::platform {

namespace {

// As many links as the kernel follows in one path.
constexpr int maxlinkhops = 40;
constexpr int temporaryattempts = 100;
constexpr size_t randomletterscount = 6;

// Letters from the system's random source; where that is not available, from the clock and a
// counter, which still differ between calls.
std::string randomletters() {
    static constexpr char letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    uint8_t bytes[randomletterscount];
    if (::getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
        static std::atomic<uint64_t> counter{0};
        struct timespec now;
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        uint64_t mixed = static_cast<uint64_t>(now.tv_nsec) ^ (++counter * 0x9E3779B97F4A7C15u) ^
                         static_cast<uint64_t>(::getpid());
        for (uint8_t& byte : bytes) {
            byte = static_cast<uint8_t>(mixed);
            mixed = mixed >> 8 | mixed << 56;
        }
    }
    std::string text;
    for (uint8_t byte : bytes) text += letters[byte % (sizeof letters - 1)];
    return text;
}

// ".NAME.XXXXXX.tmp", the name cut so that the whole stays a valid file name.
std::string temporaryname(const std::string& name) {
    constexpr size_t extra = 1 + 1 + randomletterscount + 4;
    return "." + name.substr(0, NAME_MAX - extra) + "." + randomletters() + ".tmp";
}

// A sticky folder lets only the owner of the file or of the folder replace the file.
bool stickyforeign(int folder, const struct stat& file) {
    struct stat status;
    if (::fstat(folder, &status) != 0 || (status.st_mode & S_ISVTX) == 0) return false;
    const uid_t user = ::geteuid();
    return user != 0 && file.st_uid != user && status.st_uid != user;
}

// The failures that mean the folder takes no new file, while the file itself may be writable.
bool isfolderrefusal(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

std::string followlinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < maxlinkhops; ++hop) {
        struct stat status;
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        char buffer[PATH_MAX];
        const ssize_t length = ::readlink(current.c_str(), buffer, sizeof buffer);
        if (length <= 0 || length == static_cast<ssize_t>(sizeof buffer)) return current;
        const std::string link(buffer, static_cast<size_t>(length));
        const size_t slash = current.rfind('/');
        // A relative link is taken from the folder that holds it.
        if (link.front() == '/' || slash == std::string::npos) {
            current = link;
        } else {
            current = current.substr(0, slash + 1) + link;
        }
    }
    return current;
}

AtomicFileWrite::AtomicFileWrite(const std::string& path, WriteOptions options) {
    if (path.empty()) {
        error_ = ENOENT;
        return;
    }
    target_ = followlinks(path);
    const size_t slash = target_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".")
                               : slash == 0               ? std::string("/")
                                                          : target_.substr(0, slash);
    name_ = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    if (name_.empty() || name_ == "." || name_ == "..") {
        error_ = EISDIR;
        return;
    }
    folder_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        fail();
        return;
    }
    const bool appends = options.kind == WriteKind::append;
    struct stat status;
    if (::fstatat(folder_, name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            fail();
        } else if (appends) {
            openinplace(O_APPEND | O_CREAT, options.newmode);
        } else {
            opentemporary(options.newmode);
        }
        return;
    }
    if (appends || !S_ISREG(status.st_mode)) {
        openinplace(appends ? O_APPEND : 0, options.newmode);
        return;
    }
    // Whatever keeps an open for writing out keeps the replacement out too.
    if (!openinplace(0, options.newmode)) return;
    const int inplace = std::exchange(fd_, -1);
    const bool sticky = stickyforeign(folder_, status);
    if (!sticky && opentemporary(0600)) {
        ::close(inplace);
        // Failures leave the umask's mode: a file system without owners or modes still writes.
        (void)::fchown(fd_, status.st_uid, status.st_gid);
        (void)::fchmod(fd_, status.st_mode & 0777);
        return;
    }
    if (!options.inplaceallowed || (!sticky && !isfolderrefusal(error_))) {
        if (sticky) error_ = EPERM;
        ::close(inplace);
        return;
    }
    fd_ = inplace;
    error_ = 0;
    if (options.kind == WriteKind::replace && ::ftruncate(fd_, 0) != 0) {
        fail();
        undo();
    }
}

AtomicFileWrite::~AtomicFileWrite() {
    undo();
}

bool AtomicFileWrite::fail() {
    error_ = errno;
    return false;
}

bool AtomicFileWrite::openinplace(int flags, mode_t newmode) {
    fd_ = ::openat(folder_, name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | flags, newmode);
    if (fd_ < 0) return fail();
    struct stat status;
    if ((flags & O_APPEND) != 0 && ::fstat(fd_, &status) == 0 && S_ISREG(status.st_mode)) {
        appendstart_ = status.st_size;
        unfinished_.trackappend(fd_, appendstart_);
    }
    return true;
}

bool AtomicFileWrite::opentemporary(mode_t mode) {
    for (int attempt = 0; attempt < temporaryattempts; ++attempt) {
        const std::string name = temporaryname(name_);
        // Registered first: a signal right after the creation must find it.
        unfinished_.tracktemporary(folder_, name);
        fd_ = ::openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            temporary_ = name;
            return true;
        }
        const int reason = errno;
        unfinished_.finish();
        if (reason != EEXIST) {
            errno = reason;
            return fail();
        }
    }
    error_ = EEXIST;
    return false;
}

bool AtomicFileWrite::commit() {
    if (fd_ < 0) return false;
    if (!replaces()) {
        // The registration ends before the descriptor does: its number may be reused at once.
        unfinished_.finish();
        appendstart_ = -1;
        const bool closed = ::close(std::exchange(fd_, -1)) == 0;
        if (!closed) fail();
        closefolder();
        return closed;
    }
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = synced && ::close(std::exchange(fd_, -1)) == 0;
    if (!closed || ::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) != 0) {
        fail();
        undo();
        return false;
    }
    temporary_.clear();
    unfinished_.finish();
    closefolder();
    return true;
}

void AtomicFileWrite::undo() {
    if (fd_ >= 0 && appendstart_ >= 0) (void)::ftruncate(fd_, appendstart_);
    if (!temporary_.empty()) ::unlinkat(folder_, temporary_.c_str(), 0);
    temporary_.clear();
    appendstart_ = -1;
    unfinished_.finish();
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
    closefolder();
}

void AtomicFileWrite::closefolder() {
    if (folder_ >= 0) ::close(std::exchange(folder_, -1));
}

}  // namespace ostrel::platform
