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
#include "platform/specialfolders.h"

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

// Whether a user other than the owner (and root) may write the file or folder (no link) at path,
// whose status is given.
bool otherusersmaywrite(const std::string& path, const struct stat& status) {
    if ((status.st_mode & S_IWOTH) != 0) return true;
    if ((status.st_mode & S_IWGRP) == 0) return false;
    // With an access list the group bits are its mask, which named users share.
    if (::lgetxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0) return true;
    return !isprivategroup(status.st_gid, status.st_uid);
}

FileTrust foldertrust(const std::string& path, const struct stat& status) {
    if (!S_ISDIR(status.st_mode)) return FileTrust::absent;
    if (!istrustedowner(status.st_uid)) return FileTrust::foreign;
    if (otherusersmaywrite(path, status) && (status.st_mode & S_ISVTX) == 0) {
        return FileTrust::foreign;
    }
    return FileTrust::trusted;
}

FileTrust ownfiletrust(const std::string& path, const struct stat& status) {
    if (!S_ISREG(status.st_mode)) return FileTrust::absent;
    if (!istrustedowner(status.st_uid) || otherusersmaywrite(path, status)) {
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

bool linktext(const std::string& path, std::string& text) {
    std::vector<char> buffer(256);
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
        if (length < 0) return false;
        if (static_cast<size_t>(length) < buffer.size()) {
            text.assign(buffer.data(), static_cast<size_t>(length));
            return true;
        }
        buffer.resize(buffer.size() * 2);
    }
}

// Whether a link's text names what the link leads to. A link of /proc leads to what a process
// has open, which the system finds without the text: there the text may be no path at all, or
// name another file (a deleted file's former name), and only a text that names the very file
// may stand for it. folder holds the link, as walktrust spells it.
bool namesitself(const std::string& folder, const std::string& link, const std::string& text) {
    struct statfs system {};
    if (::statfs(folder.empty() ? "/" : folder.c_str(), &system) != 0) return false;
    if (system.f_type != PROC_SUPER_MAGIC) return true;
    struct stat reached {};
    struct stat named {};
    const std::string spelled = text[0] == '/' ? text : folder + "/" + text;
    return ::stat(link.c_str(), &reached) == 0 && ::stat(spelled.c_str(), &named) == 0 &&
           samefile(reached, named);
}

// Resolves an absolute path name by name as the system does, following every link at once
// where it is met, and looks at each folder entered and each link followed. Every folder of the
// way resolved so far (at) was entered from the root and looked at, so ".." leads to one already
// looked at. With endsinfolder the path names a folder, judged as the folders on its way are.
// The status of what is reached comes back for the caller to match an open against.
FileTrust walktrust(const std::string& absolute, bool endsinfolder, struct stat& reached) {
    struct stat status {};
    if (::lstat("/", &status) != 0) return FileTrust::absent;
    FileTrust trust = foldertrust("/", status);
    std::string at;  // the folder reached, without a trailing '/'; empty for the root
    std::deque<std::string> names;
    prependnames(absolute, names);
    int links = 0;
    while (trust == FileTrust::trusted && !names.empty()) {
        const std::string name = std::move(names.front());
        names.pop_front();
        if (name == "..") {
            at.resize(at.rfind('/') == std::string::npos ? 0 : at.rfind('/'));
            continue;
        }
        const std::string next = at + "/" + name;
        if (::lstat(next.c_str(), &status) != 0) return FileTrust::absent;
        if (S_ISLNK(status.st_mode)) {
            std::string text;
            if (!istrustedowner(status.st_uid)) return FileTrust::foreign;
            if (++links > maxlinks || !linktext(next, text) || text.empty()) {
                return FileTrust::absent;
            }
            if (!namesitself(at, next, text)) return FileTrust::foreign;
            if (text[0] == '/') at.clear();
            prependnames(text, names);
            continue;
        }
        if (names.empty()) {
            reached = status;
            return endsinfolder ? foldertrust(next, status) : ownfiletrust(next, status);
        }
        trust = foldertrust(next, status);
        at = next;
    }
    // The way ended at a folder looked at already (the root, or after ".."): no file.
    return endsinfolder || trust != FileTrust::trusted ? trust : FileTrust::absent;
}

// The path made absolute with the current folder; empty where it cannot be.
std::string absolutepath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::string here;
    return currentfolder(here) ? here + "/" + path : std::string();
}

bool isfolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

FileTrust trustwithstatus(const std::string& path, struct stat& file) {
    const std::string absolute = absolutepath(path);
    // Where there is nothing to take there is nothing to refuse, whoever may write the way to it.
    if (absolute.empty() || ::stat(absolute.c_str(), &file) != 0 || !S_ISREG(file.st_mode)) {
        return FileTrust::absent;
    }
    return walktrust(absolute, false, file);
}

}  // namespace

FileTrust trustoffile(const std::string& path) {
    struct stat file {};
    return trustwithstatus(path, file);
}

FileTrust trustoffolder(const std::string& path) {
    const std::string absolute = absolutepath(path);
    if (absolute.empty() || !isfolder(absolute)) return FileTrust::absent;
    struct stat reached {};
    return walktrust(absolute, true, reached);
}

FileTrust trustofuserfile(const std::string& path) {
    std::string absolute = absolutepath(path);
    if (absolute.empty()) return FileTrust::absent;
    // Each name is looked at once, its status serving every question asked of it: this runs at
    // start-up for HOME and each XDG folder.
    struct stat status {};
    bool found = ::stat(absolute.c_str(), &status) == 0;
    if (found && S_ISREG(status.st_mode)) return walktrust(absolute, false, status);
    // Nothing there yet, or nothing to read as a file: what the program makes or finds there is
    // as safe as the folder that holds it. A sticky folder keeps others from replacing names, not
    // from making the missing one first (her file, her FIFO), so it counts as any folder others
    // may write.
    for (;;) {
        if (found && S_ISDIR(status.st_mode)) {
            if (otherusersmaywrite(absolute, status)) return FileTrust::foreign;
            return walktrust(absolute, true, status);
        }
        const size_t slash = absolute.find_last_of('/');
        if (slash == std::string::npos || absolute.find_first_not_of('/') == std::string::npos) {
            return FileTrust::absent;
        }
        absolute.erase(slash == 0 ? 1 : slash);
        found = ::stat(absolute.c_str(), &status) == 0;
    }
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
    // The loader is handed the descriptor's file, the one judged.
    return gate::loadheldmodule(file.get(), named, RTLD_NOW | RTLD_LOCAL);
}

}  // namespace ostrel::platform
