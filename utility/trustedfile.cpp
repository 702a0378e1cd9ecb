// Deciding whether a module file is one only this user and root control, from the owners and
// permissions of the file, its folders and the links on its way.
#include "utility/trustedfile.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <vector>

#include "utility/paths.h"

namespace vivuzaderez {

namespace {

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

// Whether a user other than the owner (and root) may write the file or folder stat found.
bool otherusersmaywrite(const std::string& path, const struct stat& status) {
    if ((status.st_mode & S_IWOTH) != 0) return true;
    if ((status.st_mode & S_IWGRP) == 0) return false;
    // With an access list the group bits are its mask, which named users share.
    if (::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) > 0) return true;
    return !isprivategroup(status.st_gid, status.st_uid);
}

FileTrust foldertrust(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return FileTrust::absent;
    if (!istrustedowner(status.st_uid)) return FileTrust::foreign;
    if (otherusersmaywrite(path, status) && (status.st_mode & S_ISVTX) == 0) {
        return FileTrust::foreign;
    }
    return FileTrust::trusted;
}

// A symbolic link at the name belongs to this user or root; anything else is judged elsewhere.
FileTrust linktrust(const std::string& path) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return FileTrust::absent;
    if (S_ISLNK(status.st_mode) && !istrustedowner(status.st_uid)) return FileTrust::foreign;
    return FileTrust::trusted;
}

bool isregularfile(const std::string& path, struct stat& status) {
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

FileTrust ownfiletrust(const std::string& path) {
    struct stat status {};
    if (!isregularfile(path, status)) return FileTrust::absent;
    if (!istrustedowner(status.st_uid) || otherusersmaywrite(path, status)) {
        return FileTrust::foreign;
    }
    return FileTrust::trusted;
}

// The file of an absolute path and everything on its way, name by name; with endsinfolder, the
// path names a folder, judged as the folders on its way are.
FileTrust pathtrust(const std::string& absolute, bool endsinfolder = false) {
    FileTrust trust = foldertrust("/");
    std::string prefix;
    size_t at = 0;
    while (trust == FileTrust::trusted) {
        while (at < absolute.size() && absolute[at] == '/') ++at;
        if (at == absolute.size()) return FileTrust::absent;  // a folder, not a file
        const size_t end = std::min(absolute.find('/', at), absolute.size());
        prefix += "/" + absolute.substr(at, end - at);
        at = end;
        trust = linktrust(prefix);
        if (trust != FileTrust::trusted) break;
        const bool last = absolute.find_first_not_of('/', at) == std::string::npos;
        trust = last && !endsinfolder ? ownfiletrust(prefix) : foldertrust(prefix);
        if (last) break;
    }
    return trust;
}

std::string absolutepath(const std::string& path) {
    if (path.empty() || path[0] == '/') return path;
    std::error_code failed;
    const std::filesystem::path here = std::filesystem::current_path(failed);
    return failed ? std::string() : here.string() + "/" + path;
}

// The path as named and, where its links lead elsewhere, as they resolve.
FileTrust namedandresolvedtrust(const std::string& absolute, bool endsinfolder) {
    const FileTrust named = pathtrust(absolute, endsinfolder);
    if (named != FileTrust::trusted) return named;
    const std::string resolved = getresolvedpath(absolute);
    if (resolved.empty()) return FileTrust::absent;
    return resolved == absolute ? named : pathtrust(resolved, endsinfolder);
}

bool isfolder(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace

FileTrust trustoffile(const std::string& path) {
    const std::string absolute = absolutepath(path);
    if (absolute.empty()) return FileTrust::absent;
    // Where there is nothing to load there is nothing to refuse, whoever may write the way to it.
    struct stat status {};
    if (!isregularfile(absolute, status)) return FileTrust::absent;
    return namedandresolvedtrust(absolute, false);
}

FileTrust trustoffolder(const std::string& path) {
    const std::string absolute = absolutepath(path);
    if (absolute.empty() || !isfolder(absolute)) return FileTrust::absent;
    if (absolute.find_first_not_of('/') == std::string::npos) return foldertrust("/");
    return namedandresolvedtrust(absolute, true);
}

FileTrust trustofuserfile(const std::string& path) {
    std::string absolute = absolutepath(path);
    if (absolute.empty()) return FileTrust::absent;
    struct stat status {};
    if (isregularfile(absolute, status)) return trustoffile(absolute);
    // Nothing there yet, or nothing to read as a file: what the program makes or finds there is
    // as safe as the folder that holds it. A sticky folder keeps others from replacing names, not
    // from making the missing one first (her file, her FIFO), so it counts as any folder others
    // may write.
    for (;;) {
        if (isfolder(absolute)) {
            struct stat folder {};
            if (::stat(absolute.c_str(), &folder) != 0 || otherusersmaywrite(absolute, folder)) {
                return FileTrust::foreign;
            }
            return trustoffolder(absolute);
        }
        const size_t slash = absolute.find_last_of('/');
        if (slash == std::string::npos || absolute.find_first_not_of('/') == std::string::npos) {
            return FileTrust::absent;
        }
        absolute.erase(slash == 0 ? 1 : slash);
    }
}

}  // namespace vivuzaderez
