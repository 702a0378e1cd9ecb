// The shared-folder rule held along a path's links, and the operations that pass it: the system
// is asked first to resolve the path without any link (openat2), and where there are some the
// path is walked name by name from descriptors (linkwalk.h).
#include "platform/gate.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/descriptorio.h"
#include "platform/fileattributes.h"
#include "platform/linkwalk.h"

namespace ostrel::platform {

namespace {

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

// How many descriptor numbers a module's load tries for one the loader knows no object by.
constexpr size_t maxmodulenumbers = 64;

// Where the names of this process's descriptors lie.
constexpr std::string_view descriptorfolder = "/proc/self/fd/";

std::string descriptorname(int fd) {
    return std::string(descriptorfolder) + std::to_string(fd);
}

// Whether the loader knows an object by the name: it takes a name it knows (the one an object was
// loaded by, any it was loaded by again since, its soname) for that object without opening
// anything. A name it does not know it opens, and where it finds no module there it finds nothing.
bool loaderknows(const std::string& name) {
    void* known = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (known != nullptr) ::dlclose(known);
    return known != nullptr;
}

// The names the loader knows its loaded objects by, the program's own (the empty name) left out.
int notename(dl_phdr_info* info, size_t /*size*/, void* data) {
    if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
    try {
        static_cast<std::vector<std::string>*>(data)->emplace_back(info->dlpi_name);
        return 0;
    } catch (...) {
        return 1;
    }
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
    if (fd >= 0 || !metlinks(errno)) return fd;
    WalkEnd end;
    if (!walkpath(path, true, Guard::links, end)) return -1;
    if (end.name().empty()) return openretrying(end.folder(), ".", flags, mode);
    return openretrying(end.folder(), end.name(), flags | (end.systemlink() ? 0 : O_NOFOLLOW),
                        mode);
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
    // The folder the file lies in, as the walk holds it.
    int folder() const { return end_.folder(); }
    // The name a child starts the file by: its own name in its folder, reached through the
    // descriptor of that folder (the walk's, or a copy of it), so that the program keeps its own
    // name for ps and pkill, and no other user can put her file at it in a shared folder, where
    // the name is taken by a file she may not replace. A link of /proc at the end, whose folder is
    // the process's own, by the held file's descriptor.
    std::string startname(int folder) const {
        if (end_.systemlink()) return descriptorname(file_.get());
        return descriptorname(folder) + "/" + end_.name();
    }
    // Whether the file lies directly in a shared folder.
    bool insharedfolder() const {
        struct stat status;
        constexpr mode_t shared = S_ISVTX | S_IWOTH;
        return ::fstat(end_.folder(), &status) == 0 && (status.st_mode & shared) == shared;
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
        if (sharedfolderrefuses(end.folder(), opened)) return refusedwith(fd, ENOENT);
        if (!S_ISREG(opened.st_mode)) return refusedwith(fd, EACCES);
        return fd;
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

// Whether the file starts as a script, which the system hands to its interpreter by the name it
// was started by.
bool isscript(int fd) {
    char start[2];
    return ::pread(fd, start, sizeof start, 0) == 2 && start[0] == '#' && start[1] == '!';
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
    if (folder >= 0 || !metlinks(errno)) return folder;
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
    if (follow) {
        const OwnedDescriptor fd(openwithoutlinks(AT_FDCWD, path, O_PATH | O_CLOEXEC));
        if (fd.get() >= 0) return ::fstat(fd.get(), &result) == 0;
        if (!metlinks(errno)) return false;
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
    return code.file() < 0 ? nullptr : loadheldmodule(code.file(), path, flags);
}

void* loadheldmodule(int fd, const std::string& path, int flags) {
    struct stat shown {};
    if (::stat(descriptorname(fd).c_str(), &shown) != 0) return ::dlopen(path.c_str(), flags);
    // An earlier module loaded by a name of the descriptor's number would come back in place of
    // this one. A number is held first by a folder, no module, and the loader asked about its
    // name so: a number it knows is kept held, and the next one tried.
    std::deque<OwnedDescriptor> numbers;
    while (numbers.size() < maxmodulenumbers) {
        numbers.emplace_back(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
        const int number = numbers.back().get();
        if (number < 0) return nullptr;
        if (loaderknows(descriptorname(number))) continue;
        if (::dup3(fd, number, O_CLOEXEC) < 0) return nullptr;
        return ::dlopen(descriptorname(number).c_str(), flags);
    }
    errno = EMFILE;
    return nullptr;
}

void* holdloadedmodule(const void* handle) {
    if (handle == nullptr) return nullptr;
    std::vector<std::string> names;
    ::dl_iterate_phdr(notename, &names);
    for (const std::string& name : names) {
        void* held = ::dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        if (held == handle) return held;
        if (held != nullptr) ::dlclose(held);
    }
    return nullptr;
}

std::string loadedmodulefile(void* handle) {
    link_map* map = nullptr;
    if (handle == nullptr || ::dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr ||
        map->l_name == nullptr) {
        return {};
    }
    const std::string name = map->l_name;
    if (!name.starts_with(descriptorfolder)) return name;
    std::string mappings;
    const OwnedDescriptor maps(::open("/proc/self/maps", O_RDONLY | O_CLOEXEC));
    if (maps.get() < 0 || !readtoend(maps.get(), mappings, wholereadlimit(maps.get()))) {
        return name;
    }
    // "start-end perms offset device inode   path", one mapping a line; the object's dynamic
    // section lies in one of its own.
    const auto address = reinterpret_cast<uintptr_t>(map->l_ld);
    size_t line = 0;
    while (line < mappings.size()) {
        size_t end = mappings.find('\n', line);
        if (end == std::string::npos) end = mappings.size();
        const std::string entry = mappings.substr(line, end - line);
        line = end + 1;
        unsigned long long first = 0;
        unsigned long long last = 0;
        int path = 0;
        if (std::sscanf(entry.c_str(), "%llx-%llx %*s %*s %*s %*s %n", &first, &last, &path) < 2 ||
            address < first || address >= last || path <= 0 ||
            static_cast<size_t>(path) >= entry.size()) {
            continue;
        }
        return entry.substr(static_cast<size_t>(path));
    }
    return name;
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
    if (!isscript(code.file())) return startheld(code.startname(code.folder()), path, spawn);
    // A script's interpreter is handed the name it was started by, and the script finds itself
    // and its companions by it ($0). Only where another user could make her file at a free name
    // beside it is it handed the held name, whose folder stays open in the child for the
    // interpreter.
    if (!code.insharedfolder()) return spawn(path);
    const OwnedDescriptor inherited(::fcntl(code.folder(), F_DUPFD, 3));
    if (inherited.get() < 0) return errno;
    return startheld(code.startname(inherited.get()), path, spawn);
}

}  // namespace gate

}  // namespace ostrel::platform
