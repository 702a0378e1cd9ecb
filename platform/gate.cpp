// The shared-folder rule held along a path's links, and the operations that pass it: the system
// is asked first to resolve the path without any link (openat2), and where there are some the
// path is walked name by name from descriptors (linkwalk.h).
#include "platform/gate.h"

#include <dlfcn.h>
#include <elf.h>
#include <fcntl.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <string_view>

#include "platform/atomicfile.h"
#include "platform/descriptorio.h"
#include "platform/fileattributes.h"
#include "platform/linkwalk.h"
#include "platform/trustedfile.h"

// The ELF header of the program (or library) this code is part of, which the linker places at its
// start: its class, byte order and machine are those of the binaries the system runs itself.
extern "C" const ElfW(Ehdr) __ehdr_start __attribute__((visibility("hidden")));

namespace ostrel::platform {

namespace {

std::string descriptorname(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Follows the chain at the path's name into current, holding what guard names to the rule.
bool followchain(const std::string& path, std::string& current, bool* systemlink, Guard guard) {
    WalkEnd end;
    const bool walked = walkpath(path, true, guard, end);
    current = end.chain();
    if (systemlink) *systemlink = end.systemlink();
    return walked;
}

// Whether every link met resolving the path, at the name too, passes the rule.
bool linksallowed(const std::string& path) {
    WalkEnd end;
    return walkpath(path, true, Guard::links, end);
}

int openretrying(int folder, const std::string& name, int flags, mode_t mode = 0) {
    int fd;
    do fd = ::openat(folder, name.c_str(), flags, mode);
    while (fd < 0 && errno == EINTR);
    return fd;
}

// The path opened with the flags where the rule lets it be followed: at once where no link lies
// on its way, else in the folder the walk reached, so that what was looked at is what is opened.
// A link put at the end's name since the look is not followed.
int openfollowing(const std::string& path, int flags, mode_t mode = 0) {
    const int fd = openwithoutlinks(AT_FDCWD, path, flags, mode);
    if (fd >= 0 || !walkafteropenat2(errno)) return fd;
    WalkEnd end;
    if (!walkpath(path, true, Guard::links, end)) return -1;
    const int opened = end.name().empty()
                           ? openretrying(end.folder(), ".", flags, mode)
                           : openretrying(end.folder(), end.name(),
                                          flags | (end.systemlink() ? 0 : O_NOFOLLOW), mode);
    // The number a plain open of the path gives.
    return opened < 0 ? -1 : closefolderunder(end.release(), opened, flags);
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

// The regular file a program start or a module load takes at a path with a folder, opened as the
// gate walked to it and judged as opened, with the folder it lies in: what runs is the file judged,
// whatever is made at the name since. Another user's file lying directly in a shared folder, made
// first at a name the script meant for its own, is taken for missing (ENOENT), as the system's
// fs.protected_regular takes it for a creating open, whatever the machine's settings say; so is her
// FIFO, which would hold the loader's open until she writes into it. Anything else that is no
// regular file fails with EACCES, as exec answers.
class HeldCode {
public:
    explicit HeldCode(const std::string& path) : file_(openjudged(path, end_)) {}

    // -1 with errno where refused or failed.
    int file() const { return file_.get(); }
    // What a child reaches the file through where it is started by a held name: the folder it lies
    // in, as the walk holds it, or the file itself at the end of a link of /proc, whose folder is
    // a process's own.
    int holder() const { return end_.systemlink() ? file_.get() : end_.folder(); }
    // The name a child starts the file by through the holder's descriptor (holder(), or a copy of
    // it): its own name in its folder, so that the program keeps its own name for ps and pkill,
    // and no other user can put her file at it in a shared folder, where the name is taken by a
    // file she may not replace.
    std::string startname(int holder) const {
        if (end_.systemlink()) return descriptorname(holder);
        return descriptorname(holder) + "/" + end_.name();
    }

private:
    static int openjudged(const std::string& path, WalkEnd& end) {
        if (!walkpath(path, true, Guard::links, end)) return -1;
        if (end.name().empty()) return refusedwith(-1, EACCES);
        int fd = openend(end, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        // A file this user may run but not read, or one another program holds a lease on, is held
        // by its place alone: the loader and exec open it again themselves, and wait there.
        if (fd < 0 && (errno == EACCES || errno == EWOULDBLOCK)) {
            fd = openend(end, O_PATH | O_CLOEXEC);
        }
        struct stat opened;
        if (fd < 0 || ::fstat(fd, &opened) != 0) return refusedwith(fd, errno);
        if (sharedfolderrefuses(end.folder(), opened) ||
            (end.systemlink() && ownnamerefuses(end, opened))) {
            return refusedwith(fd, ENOENT);
        }
        if (!S_ISREG(opened.st_mode)) return refusedwith(fd, EACCES);
        return fd;
    }
    // A link of /proc stands for a file a process holds open: it is held to the rule of the
    // file's own name, the one the link's text gives, in the folder that name lies in (for a file
    // without a name, the one it had). Where that folder cannot be looked at, or the text is no
    // name of the file, only a file of this user or root is taken.
    static bool ownnamerefuses(const WalkEnd& end, const struct stat& opened) {
        static constexpr std::string_view deleted = " (deleted)";
        char text[PATH_MAX];
        const ssize_t length = ::readlinkat(end.folder(), end.name().c_str(), text, sizeof text);
        std::string_view name(text, length > 0 ? static_cast<size_t>(length) : 0);
        // A pipe or a socket has no name to judge; it is refused as no regular file (EACCES).
        if (!name.starts_with('/') && !S_ISREG(opened.st_mode)) return false;
        if (opened.st_nlink == 0 && name.ends_with(deleted)) name.remove_suffix(deleted.size());
        WalkEnd named;
        if (length >= static_cast<ssize_t>(sizeof text) || !name.starts_with('/') ||
            !walkpath(std::string(name), false, Guard::links, named) || !isnameof(named, opened)) {
            return opened.st_uid != ::geteuid() && opened.st_uid != 0;
        }
        return sharedfolderrefuses(named.folder(), opened);
    }
    // Whether the name walked to is the file's own: it leads to the file, or, for a file without a
    // name, its folder lies on the file's own disk. The text may name another file: the process
    // reached the file through a mount of its own namespace, at a name that here is another
    // file's, or the file never had a name (a memfd's text is a made-up one in the root).
    static bool isnameof(const WalkEnd& named, const struct stat& opened) {
        if (named.folder() < 0) return false;
        if (opened.st_nlink > 0) return named.exists() && samefile(named.status(), opened);
        struct stat folder {};
        return ::fstat(named.folder(), &folder) == 0 && folder.st_dev == opened.st_dev;
    }
    // A link put at the name since the walk's look is not followed, but a link of /proc is.
    static int openend(const WalkEnd& end, int flags) {
        return openretrying(end.folder(), end.name(), flags | (end.systemlink() ? 0 : O_NOFOLLOW));
    }
    static int refusedwith(int fd, int error) {
        if (fd >= 0) ::close(fd);
        errno = error;
        return -1;
    }

    WalkEnd end_;
    const OwnedDescriptor file_;
};

// Whether the system hands the file to an interpreter by the name it was started by, which the
// interpreter opens: a script (#!) or a program of a binfmt_misc handler (a jar, a Windows
// program, a binary of another machine that an emulator runs), anything but a binary of this
// machine, which the system runs itself. One that cannot be read is taken for such a binary.
bool handedtointerpreter(int fd) {
    // The class, byte order and machine lie at the same places in every ELF header.
    unsigned char start[offsetof(Elf32_Ehdr, e_machine) + sizeof(Elf32_Half)];
    const ssize_t length = ::pread(fd, start, sizeof start, 0);
    if (length < SELFMAG) return false;
    const auto* own = reinterpret_cast<const unsigned char*>(&__ehdr_start);
    return std::memcmp(start, ELFMAG, SELFMAG) != 0 || length < ssize_t{sizeof start} ||
           start[EI_CLASS] != own[EI_CLASS] || start[EI_DATA] != own[EI_DATA] ||
           std::memcmp(start + offsetof(Elf32_Ehdr, e_machine),
                       own + offsetof(ElfW(Ehdr), e_machine), sizeof(Elf32_Half)) != 0;
}

// Starts a held file by its name in /proc, which the child resolves with the descriptors it was
// given; without /proc (a bare chroot) by path, which the caller found to lead to the same file.
template <typename Spawn>
int startheld(const std::string& name, const std::string& path, const Spawn& spawn) {
    const int failed = spawn(name);
    if (failed != ENOENT || ::access("/proc/self/fd", F_OK) == 0) return failed;
    return spawn(path);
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
    (void)followchain(path, target, systemlink, Guard::none);
    return target;
}

bool followlinksforwriting(const std::string& path, std::string& target, bool* systemlink) {
    return followchain(path, target, systemlink, Guard::linksandfile);
}

int openholdingfolder(const std::string& path) {
    const int folder =
        openwithoutlinks(AT_FDCWD, parentfolder(path), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0 || !walkafteropenat2(errno)) return folder;
    WalkEnd end;
    return walkpath(path, false, Guard::links, end) ? end.release() : -1;
}

int opensystemlink(const std::string& path, int flags, mode_t mode) {
    WalkEnd end;
    if (!walkpath(path, true, Guard::links, end)) return -1;
    if (!end.systemlink()) {
        errno = EAGAIN;
        return -1;
    }
    return openretrying(end.folder(), end.name(), flags, mode);
}

namespace gate {

bool mayfollow(const std::string& path, bool follow) {
    if (!follow) {
        WalkEnd end;
        return walkpath(path, false, Guard::links, end);
    }
    const OwnedDescriptor fd(openwithoutlinks(AT_FDCWD, path, O_PATH | O_CLOEXEC));
    return fd.get() >= 0 || !walkafteropenat2(errno) || linksallowed(path);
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

bool removelisted(const std::string& path) {
    WalkEnd end;
    if (!walkanypath(path, false, Guard::links, end)) return errno == ENOENT || errno == ENOTDIR;
    const mode_t type = end.status().st_mode & S_IFMT;
    if (!end.exists() || end.name().empty() || (type != S_IFREG && type != S_IFLNK)) return true;
    return ::unlinkat(end.folder(), end.name().c_str(), 0) == 0 || errno == ENOENT;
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
    if (follow) {
        const OwnedDescriptor fd(openwithoutlinks(AT_FDCWD, path, O_PATH | O_CLOEXEC));
        if (fd.get() >= 0) return ::fstat(fd.get(), &result) == 0;
        if (!walkafteropenat2(errno)) return false;
    }
    WalkEnd end;
    if (!walkpath(path, follow, Guard::links, end)) return false;
    if (!end.exists()) {
        errno = ENOENT;
        return false;
    }
    // What a link of /proc names is known to the system only.
    if (end.systemlink()) return ::fstatat(end.folder(), end.name().c_str(), &result, 0) == 0;
    result = end.status();
    return true;
}

void* loadmodule(const std::string& path, int flags) {
    const bool bare = path.find('/') == std::string::npos;
    if (bare) return ::dlopen(path.c_str(), flags);
    const HeldCode code(path);
    return code.file() < 0 ? nullptr : loadheldmodule(code.file(), path, isownway(path), flags);
}

int startprogram(pid_t& pid, const std::string& path, const posix_spawn_file_actions_t* actions,
                 const posix_spawnattr_t* attributes, char* const arguments[],
                 char* const environment[]) {
    if (path.find('/') == std::string::npos) {
        return ::posix_spawnp(&pid, path.c_str(), actions, attributes, arguments, environment);
    }
    const HeldCode code(path);
    if (code.file() < 0) return errno;
    const auto spawn = [&](const std::string& program) {
        return ::posix_spawn(&pid, program.c_str(), actions, attributes, arguments, environment);
    };
    // Where no other user can change what the path leads to, the program is started by it, as the
    // system starts it: it sees its own name (AT_EXECFN), a script finds itself by it ($0), and a
    // binfmt_misc handler opens its program by it.
    if (isownway(path) && leadsto(path, code.file())) return spawn(path);
    if (!handedtointerpreter(code.file())) {
        return startheld(code.startname(code.holder()), path, spawn);
    }
    // The interpreter is handed the held name, whose descriptor stays open in the child for it.
    const OwnedDescriptor inherited(::fcntl(code.holder(), F_DUPFD, 3));
    if (inherited.get() < 0) return errno;
    return startheld(code.startname(inherited.get()), path, spawn);
}

}  // namespace gate

}  // namespace ostrel::platform
