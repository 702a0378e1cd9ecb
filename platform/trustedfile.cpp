// Deciding whether a file is one only this user and root control, from the owners and permissions
// of the file, of the folders met while its path resolves and of the links on its way; and reading
// or loading only such a file.
#include "platform/trustedfile.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/magic.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <vector>

#include "platform/descriptorio.h"
#include "platform/gate.h"

namespace ostrel::platform {

namespace {

// As many links as the system follows in one path.
constexpr int maxlinks = 40;

bool istrustedowner(uid_t owner) {
    return owner == 0 || owner == ::geteuid();
}

// Some other user's password entry names the group as hers: she is in it though its member
// list does not show her. An entry that cannot be read might be such a one.
bool isanothersprimarygroup(gid_t group, uid_t owner) {
    std::vector<char> buffer(16384);
    bool found = false;
    ::setpwent();
    for (;;) {
        struct passwd entry {};
        struct passwd* next = nullptr;
        const int rc = ::getpwent_r(&entry, buffer.data(), buffer.size(), &next);
        if (rc == ERANGE && buffer.size() < (1u << 24)) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        if (rc == ENOENT || (rc == 0 && next == nullptr)) break;
        if (rc != 0 || (entry.pw_gid == group && entry.pw_uid != owner)) {
            found = true;
            break;
        }
    }
    ::endpwent();
    return found;
}

// The owner's password entry names the group as its own, and no one else is in the group.
bool isprivategroup(gid_t group, uid_t owner) {
    std::vector<char> buffer(16384);
    for (;;) {
        struct passwd user {};
        struct passwd* founduser = nullptr;
        struct group entry {};
        struct group* foundgroup = nullptr;
        int rc = ::getpwuid_r(owner, &user, buffer.data(), buffer.size() / 2, &founduser);
        if (rc == 0 && founduser != nullptr) {
            rc = ::getgrgid_r(group, &entry, buffer.data() + buffer.size() / 2, buffer.size() / 2,
                              &foundgroup);
        }
        if (rc == ERANGE && buffer.size() < (1u << 24)) {
            buffer.resize(buffer.size() * 4);
            continue;
        }
        if (rc != 0 || founduser == nullptr || foundgroup == nullptr) return false;
        if (user.pw_gid != group) return false;
        for (char** member = entry.gr_mem; *member != nullptr; ++member) {
            if (std::string(*member) != user.pw_name) return false;
        }
        return !isanothersprimarygroup(group, owner);
    }
}

// The extended attribute that holds a file's access list.
constexpr const char* accesslist = "system.posix_acl_access";

// Whether an access list widens the group bits of the entry at name in the folder (a path, where
// the folder is AT_FDCWD): they are then its mask, which named users share. No call reads an
// attribute by a name in a folder held open: it is read through /proc, without it through the
// entry opened.
bool hasaccesslist(int folder, const std::string& name) {
    if (folder == AT_FDCWD) return ::lgetxattr(name.c_str(), accesslist, nullptr, 0) > 0;
    const std::string held = "/proc/self/fd/" + std::to_string(folder) + "/" + name;
    const ssize_t size = ::lgetxattr(held.c_str(), accesslist, nullptr, 0);
    if (size >= 0 || errno != ENOENT) return size > 0;
    const OwnedDescriptor entry(
        ::openat(folder, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
    return entry.get() >= 0 && ::fgetxattr(entry.get(), accesslist, nullptr, 0) > 0;
}

// Whether a user other than the owner (and root) may write the file or folder (no link) at name in
// the folder, whose status is given.
bool otherusersmaywrite(int folder, const std::string& name, const struct stat& status) {
    if ((status.st_mode & S_IWOTH) != 0) return true;
    if ((status.st_mode & S_IWGRP) == 0) return false;
    if (hasaccesslist(folder, name)) return true;
    return !isprivategroup(status.st_gid, status.st_uid);
}

FileTrust foldertrust(int folder, const std::string& name, const struct stat& status) {
    if (!S_ISDIR(status.st_mode)) return FileTrust::absent;
    if (!istrustedowner(status.st_uid)) return FileTrust::foreign;
    if (otherusersmaywrite(folder, name, status) && (status.st_mode & S_ISVTX) == 0) {
        return FileTrust::foreign;
    }
    return FileTrust::trusted;
}

FileTrust ownfiletrust(int folder, const std::string& name, const struct stat& status) {
    if (!S_ISREG(status.st_mode)) return FileTrust::absent;
    if (!istrustedowner(status.st_uid) || otherusersmaywrite(folder, name, status)) {
        return FileTrust::foreign;
    }
    return FileTrust::trusted;
}

// Puts the names of a path before those still to walk, leaving out empty ones and ".".
void prependnames(const std::string& path, std::deque<std::string>& names) {
    std::vector<std::string> found;
    size_t at = 0;
    while (at < path.size()) {
        const size_t end = std::min(path.find('/', at), path.size());
        const std::string name = path.substr(at, end - at);
        if (!name.empty() && name != ".") found.push_back(name);
        at = end + 1;
    }
    names.insert(names.begin(), found.begin(), found.end());
}

bool linktext(int folder, const std::string& name, std::string& text) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlinkat(folder, name.c_str(), buffer.data(), buffer.size());
        if (length < 0) return false;
        if (static_cast<size_t>(length) < buffer.size()) {
            text.assign(buffer.data(), static_cast<size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

bool inprocfolder(int folder) {
    struct statfs system {};
    return ::fstatfs(folder, &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
}

// Whether the text of a link of /proc names what the link leads to. Such a link leads to what a
// process has open, which the system finds without the text: the text may be no path at all, or
// name another file (a deleted file's former name), and only a text that names the very file may
// stand for it.
bool namesitself(int folder, const std::string& link, const std::string& text) {
    struct stat reached {};
    struct stat named {};
    return ::fstatat(folder, link.c_str(), &reached, 0) == 0 &&
           ::fstatat(folder, text.c_str(), &named, 0) == 0 && samefile(reached, named);
}

// What a walk holds a path to: the module rule, the file at the end included (code), or only
// that no other user can change what the path leads to (way): the end may be anyone's file, but
// one in a folder others may write stays in place only where it is this user's or root's (the
// sticky bit lets its owner alone rename or remove it); a link of /proc, whose descriptor its
// process can point elsewhere, is no such way.
enum class Rule { code, way };

// Resolves a path name by name as the system does, following every link at once where it is met,
// from the root, or for a relative path from the current folder held open (so at any depth),
// and looks at each folder entered and each link followed. The current folder and every folder
// above it are looked at first, and every other folder of the way was entered from one looked
// at, so ".." leads to one already looked at. With endsinfolder the path names a folder, judged
// as the folders on its way are. The status of what is reached comes back for the caller to
// match an open against.
class TrustWalk {
public:
    explicit TrustWalk(Rule rule) : rule_(rule) {}
    TrustWalk(const TrustWalk&) = delete;
    TrustWalk& operator=(const TrustWalk&) = delete;
    ~TrustWalk() { hold(-1); }

    FileTrust walk(const std::string& path, bool endsinfolder, struct stat& reached) {
        if (path.empty()) return FileTrust::absent;
        FileTrust trust = path[0] == '/' ? enterroot(true) : entercurrent();
        prependnames(path, names_);
        while (trust == FileTrust::trusted && !names_.empty()) {
            const std::string name = std::move(names_.front());
            names_.pop_front();
            if (name == "..") {
                if (!enter(::openat(folder_, "..", O_PATH | O_DIRECTORY | O_CLOEXEC))) {
                    return FileTrust::absent;
                }
                continue;
            }
            struct stat status {};
            if (::fstatat(folder_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
                return FileTrust::absent;
            }
            if (S_ISLNK(status.st_mode)) {
                trust = followlink(name, status);
                continue;
            }
            if (names_.empty()) {
                reached = status;
                return endsinfolder ? foldertrust(folder_, name, status) : endtrust(name, status);
            }
            trust = foldertrust(folder_, name, status);
            if (trust == FileTrust::trusted &&
                !enter(
                    ::openat(folder_, name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC),
                    &status)) {
                return FileTrust::absent;
            }
        }
        // The way ended at a folder looked at already (the root, the current folder, or after
        // ".."): no file.
        if (trust != FileTrust::trusted || !endsinfolder) {
            return trust == FileTrust::trusted ? FileTrust::absent : trust;
        }
        reached = status_;
        return trust;
    }

private:
    void hold(int fd) {
        if (folder_ >= 0) ::close(folder_);
        folder_ = fd;
    }

    // Holds the folder opened as the one the walk is in, whose status is given where it was looked
    // at already; false where it could not be opened.
    bool enter(int fd, const struct stat* status = nullptr) {
        hold(fd);
        if (fd < 0) return false;
        if (status == nullptr) return ::fstat(fd, &status_) == 0;
        status_ = *status;
        return true;
    }

    FileTrust enterroot(bool judge) {
        if (!enter(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC))) return FileTrust::absent;
        return judge ? foldertrust(folder_, ".", status_) : FileTrust::trusted;
    }

    // The current folder, and each folder above it up to the root, whose ".." is itself.
    FileTrust entercurrent() {
        if (!enter(::open(".", O_PATH | O_DIRECTORY | O_CLOEXEC))) return FileTrust::absent;
        int at = folder_;
        struct stat here = status_;
        for (;;) {
            const FileTrust trust = foldertrust(at, ".", here);
            const int above = trust == FileTrust::trusted
                                  ? ::openat(at, "..", O_PATH | O_DIRECTORY | O_CLOEXEC)
                                  : -1;
            if (at != folder_) ::close(at);
            if (trust != FileTrust::trusted) return trust;
            struct stat abovestatus {};
            if (above < 0 || ::fstat(above, &abovestatus) != 0) {
                if (above >= 0) ::close(above);
                return FileTrust::absent;
            }
            if (samefile(abovestatus, here)) {
                ::close(above);
                return FileTrust::trusted;
            }
            at = above;
            here = abovestatus;
        }
    }

    // A link of the user's or root's, whose text is walked on from the folder that holds it.
    FileTrust followlink(const std::string& name, const struct stat& status) {
        if (!istrustedowner(status.st_uid)) return FileTrust::foreign;
        std::string text;
        if (++links_ > maxlinks || !linktext(folder_, name, text) || text.empty()) {
            return FileTrust::absent;
        }
        if (inprocfolder(folder_) && (rule_ == Rule::way || !namesitself(folder_, name, text))) {
            return FileTrust::foreign;
        }
        prependnames(text, names_);
        return text[0] == '/' ? enterroot(false) : FileTrust::trusted;
    }

    FileTrust endtrust(const std::string& name, const struct stat& status) const {
        if (rule_ == Rule::code) return ownfiletrust(folder_, name, status);
        if (!S_ISREG(status.st_mode)) return FileTrust::absent;
        // In a folder others may write, only the sticky bit keeps the entry, for its owner.
        const bool shared = otherusersmaywrite(folder_, ".", status_);
        return shared && !istrustedowner(status.st_uid) ? FileTrust::foreign : FileTrust::trusted;
    }

    const Rule rule_;
    int folder_ = -1;
    struct stat status_ {};  // of the folder held
    std::deque<std::string> names_;
    int links_ = 0;
};

bool isfolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

FileTrust trustwithstatus(const std::string& path, struct stat& file) {
    // Where there is nothing to take there is nothing to refuse, whoever may write the way to it.
    if (path.empty() || ::stat(path.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return FileTrust::absent;
    }
    return TrustWalk(Rule::code).walk(path, false, file);
}

}  // namespace

FileTrust trustoffile(const std::string& path) {
    struct stat file {};
    return trustwithstatus(path, file);
}

FileTrust trustoffolder(const std::string& path) {
    if (!isfolder(path)) return FileTrust::absent;
    struct stat reached {};
    return TrustWalk(Rule::code).walk(path, true, reached);
}

FileTrust trustofuserfile(const std::string& path) {
    if (path.empty()) return FileTrust::absent;
    // Each name is looked at once, its status serving every question asked of it: this runs at
    // start-up for HOME and each XDG folder.
    std::string at = path;
    struct stat status {};
    bool found = ::stat(at.c_str(), &status) == 0;
    if (found && S_ISREG(status.st_mode)) return TrustWalk(Rule::code).walk(at, false, status);
    // Nothing there yet, or nothing to read as a file: what the program makes or finds there is
    // as safe as the folder that holds it. A sticky folder keeps others from replacing names, not
    // from making the missing one first (her file, her FIFO), so it counts as any folder others
    // may write.
    for (;;) {
        if (found && S_ISDIR(status.st_mode)) {
            if (otherusersmaywrite(AT_FDCWD, at, status)) return FileTrust::foreign;
            return TrustWalk(Rule::code).walk(at, true, status);
        }
        const size_t slash = at.find_last_of('/');
        if (slash == std::string::npos) {
            // A relative path's first name is missing: its folder is the current one.
            if (at == ".") return FileTrust::absent;
            at = ".";
        } else if (at.find_first_not_of('/') == std::string::npos) {
            return FileTrust::absent;
        } else {
            at.erase(slash == 0 ? 1 : slash);
        }
        found = ::stat(at.c_str(), &status) == 0;
    }
}

bool isownway(const std::string& path) {
    struct stat reached {};
    return TrustWalk(Rule::way).walk(path, false, reached) == FileTrust::trusted;
}

bool othersmaynameinfolder(const std::string& folder) {
    const OwnedDescriptor held(::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat status {};
    return held.get() < 0 || ::fstat(held.get(), &status) != 0 ||
           otherusersmaywrite(held.get(), ".", status);
}

namespace {

// The file at the path opened for reading where trustwithstatus accepts it and it is the very file
// that was judged; -1 with trust telling why not (absent also where it cannot be opened). A name
// that leads elsewhere now was changed meanwhile by this user or root, and is looked at again the
// next time.
int openjudged(const std::string& path, FileTrust& trust) {
    struct stat judged {};
    trust = trustwithstatus(path, judged);
    if (trust != FileTrust::trusted) return -1;
    trust = FileTrust::absent;
    const int fd = gate::openforreading(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat opened {};
    if (fd >= 0 && ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
        samefile(opened, judged)) {
        trust = FileTrust::trusted;
        return fd;
    }
    if (fd >= 0) ::close(fd);
    return -1;
}

}  // namespace

bool readtrustedfile(const std::string& path, std::string& bytes, FileTrust& trust) {
    bytes.clear();
    const OwnedDescriptor file(openjudged(path, trust));
    if (file.get() < 0) return false;
    if (!readtoend(file.get(), bytes, wholereadlimit(file.get()))) {
        bytes.clear();
        trust = FileTrust::absent;
        return false;
    }
    return true;
}

void* loadtrustedmodule(const std::string& path, FileTrust& trust) {
    // A name without a folder would be looked for along the loader's own path.
    const std::string named = path.find('/') == std::string::npos ? "./" + path : path;
    const OwnedDescriptor file(openjudged(named, trust));
    if (file.get() < 0) return nullptr;
    // The loader is handed the file judged; a file the module rule takes has a way of its own.
    return gate::loadheldmodule(file.get(), named, true, RTLD_NOW | RTLD_LOCAL);
}

}  // namespace ostrel::platform
