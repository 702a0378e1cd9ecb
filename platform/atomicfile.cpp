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
#include <cstdio>
#include <utility>

#include "platform/descriptorio.h"
#include "platform/fileattributes.h"
#include "platform/gate.h"
#include "platform/linkwalk.h"
#include "platform/textencoding.h"
#include "platform/writeroom.h"

namespace ostrel::platform {

namespace {

constexpr int temporaryattempts = 100;
// How often a write looks at its file again when another one took the name meanwhile.
constexpr int maxlooks = 10;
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

// ".NAME.XXXXXX.tmp", the name cut between two characters so that the whole stays a valid file
// name.
std::string temporaryname(const std::string& name) {
    constexpr size_t extra = 1 + 1 + randomletterscount + 4;
    return "." + name.substr(0, utf8cut(name, NAME_MAX - extra)) + "." + randomletters() + ".tmp";
}

// Waits until what was written to the file is on the disk; a file that is kept on none (as those
// of /proc) has nothing to wait for.
bool ondisk(int fd) {
    return ::fsync(fd) == 0 || errno == EINVAL;
}

bool haslink(int fd) {
    struct stat status;
    return ::fstat(fd, &status) == 0 && status.st_nlink > 0;
}

// The failures that mean the folder takes no new file, while the file itself (open as file) may
// be writable. A folder of /proc answers that its new file is missing; so does a folder that was
// removed, but its files went with it, and writing one in place would keep nothing. Not every
// removed folder shows it (an overlay's merged folder keeps its link); its removed file does.
bool isfolderrefusal(int error, int folder, int file) {
    if (error == ENOENT) return haslink(folder) && haslink(file);
    return error == EACCES || error == EPERM || error == EROFS;
}

// What an in-place write leaves of a mode: the system clears set-user-ID, and set-group-ID where
// the group may execute, for every writer but root.
mode_t keptmode(mode_t mode) {
    mode &= 07777;
    if (::geteuid() == 0) return mode;
    mode &= ~S_ISUID;
    if ((mode & S_IXGRP) != 0) mode &= ~S_ISGID;
    return mode;
}

int openretrying(int folder, const std::string& name, int flags, mode_t mode) {
    int fd;
    do fd = ::openat(folder, name.c_str(), flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int openretrying(const std::string& name, int flags, mode_t mode) {
    return openretrying(AT_FDCWD, name, flags, mode);
}

// The open of the end of a followed chain waits (for a FIFO's reader, for another program's
// lease) only for what is seen there to be nothing a shared folder keeps from the write: another
// user may have put her FIFO there since the look, while what is not hers she cannot swap for
// anything. The writes of what is opened wait as any do. It opens in the folder the gate walks to
// again: a folder on the way that another user swapped for her link since the look is not followed.
// What is opened gets the number a plain open gives (closefolderunder).
int openwaitinglooked(const std::string& name, int flags, mode_t mode) {
    const std::string last = name.substr(name.rfind('/') + 1);
    if (last.empty() || last == "." || last == "..") return openretrying(name, flags, mode);
    OwnedDescriptor folder(openholdingfolder(name));
    if (folder.get() < 0) return -1;
    const int fd = openretrying(folder.get(), last, flags | O_NOFOLLOW | O_NONBLOCK, mode);
    if (fd >= 0) {
        (void)::fcntl(fd, F_SETFL, flags & O_APPEND);
        return closefolderunder(folder.release(), fd, flags);
    }
    if (errno != ENXIO && errno != EWOULDBLOCK) return fd;
    struct stat status;
    // Gone meanwhile: what another user may have put there since is not waited on either.
    if (::fstatat(folder.get(), last.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return -1;
    if (sharedfolderrefuses(folder.get(), status)) {
        errno = EACCES;
        return -1;
    }
    const int waited = openretrying(folder.get(), last, flags | O_NOFOLLOW, mode);
    return waited < 0 ? -1 : closefolderunder(folder.release(), waited, flags);
}

// Whether the file has the room for size bytes from its start, set aside before a write in place
// lets the first old byte go.
enum class Room { made, cannotreserve, refused };

bool sametime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

// A refused room leaves the file as it was, also its time of change and its mode: a file that
// grew by the part of the room set aside (ext4 keeps it) is cut back; one that did not grow is not
// cut at all, since every cut counts as a change. ext4 counts even a refused room as a change of
// the file (its time, and the set-id bits it takes away): both are put back.
void giveroomback(int fd, const struct stat& old) {
    struct stat now;
    if (::fstat(fd, &now) != 0) return;
    const bool grown = now.st_size != old.st_size;
    if (grown && ::ftruncate(fd, old.st_size) != 0) return;
    // The cut takes the set-id bits away as well.
    if (grown || now.st_mode != old.st_mode) (void)::fchmod(fd, old.st_mode & 07777);
    if (!grown && sametime(now.st_mtim, old.st_mtim)) return;
    const struct timespec times[2] = {{0, UTIME_OMIT}, old.st_mtim};
    (void)::futimens(fd, times);
}

// Sets the room for the file's bytes from start to end aside, the bytes written: those before start
// keep their holes (a full disk or a quota refuses it with the file's bytes as they were).
Room reserveroom(int fd, off_t start, off_t end, const struct stat& old) {
    bool held = false;
    if (!roomfits(fd, start, end, old, &held)) {
        errno = ENOSPC;
        return Room::refused;
    }
    if (held || fallocateholes(fd, start, end) == 0) return Room::made;
    if (errno == EOPNOTSUPP || errno == ENOSYS || errno == EINVAL) return Room::cannotreserve;
    const int reason = errno;
    giveroomback(fd, old);
    errno = reason;
    return Room::refused;
}

}  // namespace

int openfollowedforwriting(const std::string& name, int flags, mode_t mode, bool guarded,
                           const struct stat* looked, struct stat* opened) {
    if (guarded && looked && sharedfolderrefusesat(name, *looked)) {
        errno = EACCES;
        return -1;
    }
    const int fd =
        guarded ? openwaitinglooked(name, flags, mode) : opensystemlink(name, flags, mode);
    if (fd < 0 || (!guarded && !opened)) return fd;
    struct stat status;
    if (::fstat(fd, &status) == 0 && !(guarded && sharedfolderrefusesat(name, status))) {
        if (opened) *opened = status;
        return fd;
    }
    const int reason = errno;
    ::close(fd);
    errno = guarded ? EACCES : reason;
    return -1;
}

int openforwriting(const std::string& path, int flags, mode_t mode) {
    std::string target;
    bool systemlink = false;
    if (!followlinksforwriting(path, target, &systemlink)) return -1;
    return openfollowedforwriting(systemlink ? path : target, flags, mode, !systemlink);
}

bool isendlesschain(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) != 0 && errno == ELOOP;
}

bool ismountroot(const std::string& path) {
    struct statx status;
    return ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, 0, &status) == 0 &&
           (status.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) != 0 &&
           (status.stx_attributes & STATX_ATTR_MOUNT_ROOT) != 0;
}

AtomicFileWrite::AtomicFileWrite(const std::string& path, WriteOptions options)
    : options_(options) {
    if (path.empty()) {
        error_ = ENOENT;
        return;
    }
    openlooking(path, options);
}

// Another writer's replacement or creation between the look and the open changes the file
// looked at: it is looked at again.
void AtomicFileWrite::openlooking(const std::string& path, const WriteOptions& options) {
    for (int look = 1; lookandopen(path, options) == Look::changed; ++look) {
        closefolder();
        if (look == maxlooks) {
            error_ = EAGAIN;
            return;
        }
    }
    // A write that could not open holds nothing, its lock least of all: kept until the object
    // goes, it would refuse the program's next write of the file as the script's own open.
    if (!isopen()) closefolder();
}

// One walk of the path follows its links under the rule, looks at the file at their end and holds
// the folder that file is opened in.
AtomicFileWrite::Look AtomicFileWrite::lookandopen(const std::string& path,
                                                   const WriteOptions& options) {
    WalkEnd end;
    if (!walkpath(path, true, Guard::linksandfile, end)) {
        fail();
        return Look::settled;
    }
    target_ = end.chain();
    const bool named = end.exists();
    if (end.systemlink() || (named && !S_ISREG(end.status().st_mode))) {
        openasgiven(end.systemlink() ? path : target_, options,
                    end.systemlink() ? nullptr : &end.status());
        return Look::settled;
    }
    name_ = end.name();
    if (name_.empty()) {
        error_ = EISDIR;
        return Look::settled;
    }
    folder_ = end.release();
    const bool appends = options.kind == WriteKind::append;
    // A name the walk found free is looked at once more before a file is made at it: what another
    // user put there meanwhile is then refused, not replaced.
    struct stat status = end.status();
    if (!named && ::fstatat(folder_, name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            fail();
        } else if (appends) {
            return createforappend(options.newmode);
        } else {
            opennew(options.newmode);
        }
        return Look::settled;
    }
    // A link that came after the walk: following it now would write a file the path did not
    // name when the write began.
    if (S_ISLNK(status.st_mode)) {
        error_ = ELOOP;
        return Look::settled;
    }
    if (!named && sharedfolderrefuses(folder_, status)) {
        error_ = EACCES;
        return Look::settled;
    }
    const bool replaces = options.kind == WriteKind::replace || options.kind == WriteKind::rewrite;
    if (!replaces || !S_ISREG(status.st_mode)) {
        const Look look = openlookedat(appends ? O_APPEND : 0, status);
        roomfirst_ = appends_ && !end.own();
        // An update's bytes go over the file's own: the room for them first.
        if (look == Look::settled && isopen() && options.kind == WriteKind::update) {
            truncateforreplace(options.kind);
        }
        return look;
    }
    return replacekeepingowner(status, options);
}

AtomicFileWrite::~AtomicFileWrite() {
    undo();
}

bool AtomicFileWrite::fail() {
    error_ = errno;
    return false;
}

// The path as the system resolves it, written in place: never by a write that must replace. The
// end of a chain the write followed is opened only as openfollowedforwriting guards it (looked).
bool AtomicFileWrite::openasgiven(const std::string& path, const WriteOptions& options,
                                  const struct stat* looked) {
    if (!options.inplaceallowed) {
        error_ = EPERM;
        return false;
    }
    target_ = path;
    name_ = path;
    folder_ = AT_FDCWD;
    const bool appends = options.kind == WriteKind::append;
    struct stat opened;
    fd_ = openfollowedforwriting(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | (appends ? O_APPEND : 0),
                                 options.newmode, looked != nullptr, looked, &opened);
    if (fd_ < 0) return fail();
    appends_ = appends && S_ISREG(opened.st_mode);
    syncsinplace_ = S_ISREG(opened.st_mode) &&
                    (options.kind == WriteKind::replace || options.kind == WriteKind::rewrite);
    return truncateforreplace(options.kind);
}

// For writing only, unless the flags ask for reading too. What was opened is looked at once, for
// an append and for the caller that asks (opened).
bool AtomicFileWrite::openinplace(int flags, mode_t newmode, struct stat* opened) {
    const int access = (flags & O_ACCMODE) == O_RDWR ? 0 : O_WRONLY;
    fd_ =
        openwaitingforlease(folder_, name_.c_str(), access | O_CLOEXEC | O_NOCTTY | flags, newmode);
    if (fd_ < 0) return fail();
    const bool appending = (flags & O_APPEND) != 0;
    if (!appending && !opened) return true;
    struct stat status;
    if (::fstat(fd_, &status) != 0) {
        fail();
        ::close(std::exchange(fd_, -1));
        return false;
    }
    appends_ = appending && S_ISREG(status.st_mode);
    if (opened) *opened = status;
    return true;
}

// Opens the name of the folder only while it is still what was looked at: a link put there
// meanwhile is not followed (ELOOP), a FIFO put in a regular file's place does not hold the open
// until a reader comes (another program's lease is waited for all the same), and another file
// there is looked at again.
AtomicFileWrite::Look AtomicFileWrite::openlookedat(int flags, const struct stat& looked) {
    struct stat opened;
    waitless_ = S_ISREG(looked.st_mode);
    if (!openinplace(flags | O_NOFOLLOW | (waitless_ ? O_NONBLOCK : 0), 0, &opened)) {
        waitless_ = false;
        return Look::settled;
    }
    if (opened.st_dev != looked.st_dev || opened.st_ino != looked.st_ino) {
        ::close(std::exchange(fd_, -1));
        appends_ = waitless_ = false;
        return Look::changed;
    }
    opened_ = opened;
    // An append's one write waits only where the system asks it to (appendall).
    if (waitless_ && !appends_) waitagain();
    return Look::settled;
}

// The descriptor's writes wait again, as those of any open for writing. The flags given are all
// that F_SETFL sets.
void AtomicFileWrite::waitagain() {
    waitless_ = false;
    (void)::fcntl(fd_, F_SETFL, appends_ ? O_APPEND : 0);
}

// A missing file an append creates is its own: a failure removes it again. It is registered
// before its name appears, so that a signal at any moment finds it: it is made without a name and
// linked in under the name, which fails when another writer made the file meanwhile. What took the
// name then is looked at afresh, as any file found there: it may be a link, or no regular file.
AtomicFileWrite::Look AtomicFileWrite::createforappend(mode_t newmode) {
    fd_ = ::openat(folder_, ".", O_TMPFILE | O_WRONLY | O_APPEND | O_CLOEXEC, newmode);
    if (fd_ < 0) return createnamedforappend(newmode);
    appends_ = true;
    created_ = true;
    unfinished_.trackappend(fd_, 0, 0, folder_, name_);
    if (linkunnamed()) return Look::settled;
    const int reason = errno;
    unfinished_.finish();
    ::close(std::exchange(fd_, -1));
    appends_ = created_ = false;
    if (reason == EEXIST) return Look::changed;
    return createnamedforappend(newmode);
}

// The unnamed file gets its name; a name that is there already stays as it is.
bool AtomicFileWrite::linkunnamed() {
    char path[32];
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd_);
    return ::linkat(AT_FDCWD, path, folder_, name_.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Where the file system has no files without names (or /proc is missing), the name is there an
// instant before the registration: a signal in that instant leaves the empty file.
AtomicFileWrite::Look AtomicFileWrite::createnamedforappend(mode_t newmode) {
    if (!openinplace(O_APPEND | O_CREAT | O_EXCL, newmode)) {
        if (error_ != EEXIST) return Look::settled;
        error_ = 0;
        return Look::changed;  // another writer made it meanwhile
    }
    created_ = true;
    unfinished_.trackappend(fd_, 0, 0, folder_, name_);
    return Look::settled;
}

// A new file: a temporary one renamed into place at commit; in a folder that keeps every name
// (append-only), where a temporary could be neither renamed nor removed again, one without a
// name, which goes with its descriptor where the write fails.
bool AtomicFileWrite::opennew(mode_t mode) {
    if (!keepsnames(folder_)) return opentemporary(mode);
    fd_ = ::openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
    if (fd_ < 0) return fail();
    unnamed_ = true;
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

// A regular file is replaced where the replacement can be what the file was; elsewhere it is
// written in place, when the caller allows that.
AtomicFileWrite::Look AtomicFileWrite::replacekeepingowner(const struct stat& status,
                                                           const WriteOptions& options) {
    // Whatever keeps an open for writing out keeps the replacement out too. A rewrite reads the
    // old bytes through the same descriptor, of the very file that was looked at.
    const bool rewrites = options.kind == WriteKind::rewrite;
    if (openlookedat(rewrites ? O_RDWR : 0, status) == Look::changed) return Look::changed;
    if (fd_ >= 0 && lockwhole() == Look::changed) return Look::changed;
    if (fd_ < 0) return Look::settled;
    const int inplace = std::exchange(fd_, -1);
    int refusal = replacementrefusal(folder_, status);
    if (refusal == 0 && opentemporary(0600)) {
        if (takeoverowner(status, inplace)) {
            // A rewrite whose old bytes cannot be copied fails, the file as it was.
            if (rewrites && !copyoldbytes(inplace)) discard();
            ::close(inplace);
            return Look::settled;
        }
        discard();
        refusal = EPERM;
    } else if (refusal == 0 && isfolderrefusal(error_, folder_, inplace)) {
        refusal = error_;
    }
    if (refusal == 0 || !options.inplaceallowed) {
        if (refusal != 0) error_ = refusal;
        ::close(inplace);
        return Look::settled;
    }
    fd_ = inplace;
    error_ = 0;
    syncsinplace_ = true;
    truncateforreplace(options.kind);
    return Look::settled;
}

// Locks the file opened for a whole-file write, unless the caller holds its lock. A file another
// writer put in its place while the write waited for the lock is looked at again.
AtomicFileWrite::Look AtomicFileWrite::lockwhole() {
    if (options_.lockedbycaller) return Look::settled;
    const ReplacementLock::Taken taken = lock_.take(fd_, folder_, name_);
    if (taken == ReplacementLock::Taken::locked) return Look::settled;
    if (taken == ReplacementLock::Taken::failed) fail();
    ::close(std::exchange(fd_, -1));
    return taken == ReplacementLock::Taken::replaced ? Look::changed : Look::settled;
}

// The replacement of a rewrite starts as the file was.
bool AtomicFileWrite::copyoldbytes(int old) {
    if (copytoend(old, fd_) >= 0 && ::lseek(fd_, 0, SEEK_SET) == 0) return true;
    return fail();
}

// The replacement gets the file's owner, group, extended attributes (its access control list
// among them) and mode. A file system without owners gives it those of the file already, and one
// without modes leaves the umask's mode.
bool AtomicFileWrite::takeoverowner(const struct stat& status, int old) {
    (void)::fchown(fd_, status.st_uid, status.st_gid);
    struct stat made;
    if (::fstat(fd_, &made) != 0 || made.st_uid != status.st_uid || made.st_gid != status.st_gid) {
        return false;
    }
    // After the owner, whose change clears a file capability; before the mode, since setting an
    // access control list sets the mode's bits too (its mask as the group's).
    if (!copyextendedattributes(old, fd_)) return false;
    // After the owner: a change of owner clears the set-id bits.
    (void)::fchmod(fd_, keptmode(status.st_mode));
    return true;
}

// A file written whole in place loses its old bytes only once the room for the new ones is there
// (where the caller knows their size and the file system can set room aside): the new bytes then
// go over the old ones, and the file is cut to them at commit.
bool AtomicFileWrite::truncateforreplace(WriteKind kind) {
    struct stat status;
    if (kind == WriteKind::append || ::fstat(fd_, &status) != 0 || !S_ISREG(status.st_mode)) {
        return true;
    }
    if (kind != WriteKind::replace) return reservegrowth(status);
    if (options_.size > 0) {
        const Room room = reserveroom(fd_, 0, static_cast<off_t>(options_.size), status);
        if (room == Room::made) {
            roommade_ = true;
            oldsize_ = status.st_size;
            return true;
        }
        if (room == Room::refused) {
            fail();
            undo();
            return false;
        }
    }
    if (::ftruncate(fd_, 0) == 0) return true;
    fail();
    undo();
    return false;
}

// A part written in place gets the room for all it writes first: a full disk then fails the write
// before its first byte goes over an old one. Within the file's bytes that is room only for the
// blocks it writes anew: where the file system copies on write, where the file shares them or has
// a hole.
bool AtomicFileWrite::reservegrowth(const struct stat& status) {
    if (options_.size < 0) return true;
    const auto start = static_cast<off_t>(options_.start), end = static_cast<off_t>(options_.size);
    const Room room = reserveroom(fd_, start, end, status);
    if (room == Room::refused) {
        fail();
        undo();
        return false;
    }
    grown_ = room == Room::made && end > status.st_size;
    oldsize_ = status.st_size;
    return true;
}

bool AtomicFileWrite::write(const char* data, size_t size) {
    if (fd_ < 0) return false;
    if (appends_) return appendonce(data, size);
    return writeall(fd_, data, size) || fail();
}

// Until its first bytes are there, an append to a file it found may see that file go: the
// process that made it, ended by a signal, takes its empty file away. The bytes then went with
// it, and go to what has the name now.
bool AtomicFileWrite::appendonce(const char* data, size_t size) {
    // A refusal that reached another user's file would change its time, which only she could set
    // back: one the free room tells of ahead leaves it untouched.
    if (std::exchange(roomfirst_, false) && !appendfits(fd_, opened_, size)) {
        errno = ENOSPC;
        fail();
        undo();
        return false;
    }
    for (int look = 1;; ++look) {
        const bool firstbytes = appendedend_ == 0 && !created_;
        if (!appendall(data, size)) return false;
        if (!firstbytes || look == maxlooks || !removedmeanwhile()) return true;
        if (!lookagainforappend()) return false;
        if (!appends_) return writeall(fd_, data, size) || fail();
    }
}

// One call hands the system every byte; only a refusal (a full disk) leaves a rest, whose write
// then tells why. Whatever arrived is noted as this write's, so that undoing takes off exactly
// that.
bool AtomicFileWrite::appendall(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t put = ::write(fd_, data, size);
        if (put < 0 && errno == EINTR) continue;
        if (put < 0 && errno == EAGAIN && waitless_) {
            waitagain();
            continue;
        }
        if (put <= 0) {
            if (put == 0) errno = EIO;
            fail();
            undo();
            return false;
        }
        const off_t end = ::lseek(fd_, 0, SEEK_CUR);
        if (end >= put) noteappended(end - put, end);
        data += put;
        size -= static_cast<size_t>(put);
    }
    return true;
}

// A file without a name that the path still leads to (through a link of /proc, as a program's
// standard output may be a deleted file, a memfd or an O_TMPFILE one) was never removed from it.
bool AtomicFileWrite::removedmeanwhile() const {
    struct stat status, named;
    if (::fstat(fd_, &status) != 0 || status.st_nlink != 0) return false;
    return ::stat(target_.c_str(), &named) != 0 || named.st_dev != status.st_dev ||
           named.st_ino != status.st_ino;
}

bool AtomicFileWrite::lookagainforappend() {
    // The registration ends before the descriptor does: its number may be reused at once.
    unfinished_.finish();
    ::close(std::exchange(fd_, -1));
    closefolder();
    appends_ = waitless_ = false;
    appendedstart_ = appendedend_ = 0;
    const std::string path = target_;
    openlooking(path, options_);
    return fd_ >= 0;
}

// Bytes of another writer between two writes of this one keep the earlier ones in place: only
// the latest run of this write's bytes could still be taken off.
void AtomicFileWrite::noteappended(off_t start, off_t end) {
    if (start != appendedend_) appendedstart_ = start;
    appendedend_ = end;
    unfinished_.trackappend(fd_, appendedstart_, appendedend_, folder_,
                            created_ ? name_ : std::string());
}

bool AtomicFileWrite::commit() {
    if (fd_ < 0) return false;
    if (unnamed_) return commitunnamed();
    if (!replaces()) return commitinplace();
    const bool synced = ::fsync(fd_) == 0;
    const bool closed = synced && ::close(std::exchange(fd_, -1)) == 0;
    if (!closed || !renameover()) {
        fail();
        undo();
        return false;
    }
    temporary_.clear();
    unfinished_.finish();
    const bool named = !options_.durable || syncfolder() || fail();
    closefolder();
    return named;
}

// A regular file written whole in place is on the disk, as a replacement would be, before the
// write ends; other writes in place are handed to the system only.
bool AtomicFileWrite::commitinplace() {
    if (appends_ && !flushappend()) {
        fail();
        undo();
        return false;
    }
    // The registration ends before the descriptor does: its number may be reused at once.
    unfinished_.finish();
    const off_t written = roommade_ ? ::lseek(fd_, 0, SEEK_CUR) : 0;
    const bool cut = !roommade_ || (written >= 0 && ::ftruncate(fd_, written) == 0) || fail();
    const bool synced = cut && (!syncsinplace_ || ondisk(fd_) || fail());
    const bool closed = ::close(std::exchange(fd_, -1)) == 0 || fail();
    closefolder();
    return cut && synced && closed;
}

// A file system that writes only at the flush of a close (as network file systems do) tells there
// of the append it could not make. Every close flushes, also that of a second descriptor of the
// file: its answer comes while the append can still be taken off through the first. Without a
// descriptor to spare, only the close of the first tells.
bool AtomicFileWrite::flushappend() {
    const int flushed = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    return flushed < 0 || ::close(flushed) == 0;
}

// The new file gets its name once it is whole and on the disk. Where another writer made the name
// meanwhile, the write fails (EEXIST) and leaves that file as it is.
bool AtomicFileWrite::commitunnamed() {
    if (::fsync(fd_) != 0 || !linkunnamed()) {
        fail();
        undo();
        return false;
    }
    unnamed_ = false;
    const bool named = !options_.durable || syncfolder() || fail();
    const bool closed = ::close(std::exchange(fd_, -1)) == 0 || fail();
    closefolder();
    return named && closed;
}

// A file mounted onto its name (a bind mount) cannot be renamed over; it takes the new content
// in place instead.
bool AtomicFileWrite::renameover() {
    if (::renameat(folder_, temporary_.c_str(), folder_, name_.c_str()) == 0) return true;
    return (errno == EBUSY || errno == EXDEV) && options_.inplaceallowed && copyoverinplace();
}

// The new bytes are whole in the temporary file: their room is set aside before they go over the
// old ones.
bool AtomicFileWrite::copyoverinplace() {
    const OwnedDescriptor source(::openat(folder_, temporary_.c_str(), O_RDONLY | O_CLOEXEC));
    const OwnedDescriptor target(
        ::openat(folder_, name_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW));
    if (source.get() < 0 || target.get() < 0) return false;
    struct stat made, old;
    if (::fstat(source.get(), &made) != 0 || ::fstat(target.get(), &old) != 0) return false;
    const Room room = S_ISREG(old.st_mode) && made.st_size > 0
                          ? reserveroom(target.get(), 0, made.st_size, old)
                          : Room::cannotreserve;
    if (room == Room::refused) return false;
    const int64_t total = copytoend(source.get(), target.get());
    if (total < 0 && room == Room::made) {
        // The room goes again with the copy that failed.
        const int reason = errno;
        (void)::ftruncate(target.get(), old.st_size);
        errno = reason;
    }
    if (total < 0 || ::ftruncate(target.get(), static_cast<off_t>(total)) != 0 ||
        ::fsync(target.get()) != 0) {
        return false;
    }
    ::unlinkat(folder_, temporary_.c_str(), 0);
    return true;
}

// The folder's entries go to the disk, so that the name a rename or a link gave there stays
// through a power cut. A folder the user may search but not read cannot be opened to be synced:
// the file systems are synced whole instead.
bool AtomicFileWrite::syncfolder() {
    const OwnedDescriptor folder(::openat(folder_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0) {
        ::sync();
        return true;
    }
    return ondisk(folder.get());
}

// Removes the temporary file (a file without a name goes with its descriptor) or takes an
// append's bytes off, and closes the file.
void AtomicFileWrite::discard() {
    unfinished_.undo();
    // A write in place that set room aside and failed gives it back: the file keeps its size.
    if ((roommade_ || grown_) && fd_ >= 0) (void)::ftruncate(fd_, oldsize_);
    temporary_.clear();
    unnamed_ = false;
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void AtomicFileWrite::undo() {
    discard();
    closefolder();
}

// The lock goes with the folder: both last until the file has its new content or is left as it
// was.
void AtomicFileWrite::closefolder() {
    lock_.release();
    if (folder_ >= 0) ::close(std::exchange(folder_, -1));
}

}  // namespace ostrel::platform
