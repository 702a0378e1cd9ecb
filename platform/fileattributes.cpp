// Extended attributes copied through the xattr calls on descriptors, the owning group's
// permissions read from an access control list, and the look at whether a name may be removed.
#include "platform/fileattributes.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "platform/atomicfile.h"
#include "platform/descriptorio.h"
#include "platform/gate.h"

namespace ostrel::platform {

namespace {

constexpr const char* accesslist = "system.posix_acl_access";

// The system's form of an access control list: a version word, then entries of a tag, the
// permission bits and an id, each little-endian.
constexpr uint32_t listversion = 2;
constexpr size_t listheadersize = 4;
constexpr size_t listentrysize = 8;
constexpr uint16_t groupobjecttag = 0x04;
constexpr uint16_t masktag = 0x10;

uint16_t littleendian16(const char* bytes) {
    return static_cast<uint16_t>(static_cast<uint8_t>(bytes[0]) | static_cast<uint8_t>(bytes[1])
                                                                      << 8);
}

// The attribute's whole value; false when the file has none of that name or it cannot be read.
// A value that grows between the two calls is asked for again.
bool attributevalue(int fd, const char* name, std::string& value) {
    for (;;) {
        const ssize_t size = ::fgetxattr(fd, name, nullptr, 0);
        if (size < 0) return false;
        value.resize(static_cast<size_t>(size));
        const ssize_t got = ::fgetxattr(fd, name, value.data(), value.size());
        if (got >= 0) {
            value.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// The names, each ended by a NUL; empty where the file system holds no attributes.
bool attributenames(int fd, std::string& names) {
    for (;;) {
        const ssize_t size = ::flistxattr(fd, nullptr, 0);
        if (size < 0) {
            names.clear();
            return errno == ENOTSUP;
        }
        if (size == 0) {  // the most files have none: no second call
            names.clear();
            return true;
        }
        names.resize(static_cast<size_t>(size));
        const ssize_t got = ::flistxattr(fd, names.data(), names.size());
        if (got >= 0) {
            names.resize(static_cast<size_t>(got));
            return true;
        }
        if (errno != ERANGE) return false;
    }
}

// An attribute the target has already with the same value (a security label the system gave
// it) is left alone, so that only what differs needs a permission.
bool copyattribute(int from, int to, const char* name) {
    std::string value, present;
    if (!attributevalue(from, name, value)) return errno == ENODATA;  // gone meanwhile
    if (attributevalue(to, name, present) && present == value) return true;
    return ::fsetxattr(to, name, value.data(), value.size(), 0) == 0;
}

}  // namespace

bool copyextendedattributes(int from, int to) {
    std::string names;
    if (!attributenames(from, names)) return false;
    bool haslist = false;
    for (size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
        const char* name = names.c_str() + at;
        if (std::strcmp(name, accesslist) == 0) haslist = true;
        if (!copyattribute(from, to, name)) return false;
    }
    if (haslist || ::fremovexattr(to, accesslist) == 0) return true;
    return errno == ENODATA || errno == ENOTSUP;
}

mode_t effectivepermissions(int fd, mode_t mode) {
    std::string list;
    const mode_t permissions = mode & 0777;
    if (!attributevalue(fd, accesslist, list) || list.size() < listheadersize ||
        (list.size() - listheadersize) % listentrysize != 0 ||
        littleendian16(list.data()) != listversion) {
        return permissions;
    }
    mode_t group = 07, mask = 07;
    for (size_t at = listheadersize; at < list.size(); at += listentrysize) {
        const uint16_t tag = littleendian16(list.data() + at);
        const mode_t bits = littleendian16(list.data() + at + 2) & 07;
        if (tag == groupobjecttag) group = bits;
        if (tag == masktag) mask = bits;
    }
    return (permissions & ~S_IRWXG) | (group & mask) << 3;
}

namespace {

bool stickyforeign(mode_t foldermode, uid_t folderowner, const struct stat& file) {
    if ((foldermode & S_ISVTX) == 0) return false;
    const uid_t user = ::geteuid();
    return user != 0 && file.st_uid != user && folderowner != user;
}

// The folder's mode, owner and the flags statx tells of; false where it cannot be looked at.
bool lookatfolder(int folder, struct statx& status) {
    return ::statx(folder, "", AT_EMPTY_PATH, STATX_MODE | STATX_UID, &status) == 0;
}

bool keepsnames(const struct statx& status) {
    constexpr uint64_t flags = STATX_ATTR_APPEND | STATX_ATTR_IMMUTABLE;
    return (status.stx_attributes_mask & status.stx_attributes & flags) != 0;
}

}  // namespace

bool stickyforeign(int folder, const struct stat& file) {
    struct stat status;
    return ::fstat(folder, &status) == 0 && stickyforeign(status.st_mode, status.st_uid, file);
}

bool keepsnames(int folder) {
    struct statx status;
    return lookatfolder(folder, status) && keepsnames(status);
}

int replacementrefusal(int folder, const struct stat& file) {
    struct statx status;
    if (!lookatfolder(folder, status)) return 0;
    return stickyforeign(status.stx_mode, status.stx_uid, file) || keepsnames(status) ? EPERM : 0;
}

bool sharedfolderrefuses(int folder, const struct stat& entry, bool* own) {
    const mode_t type = entry.st_mode & S_IFMT;
    if (type != S_IFLNK && type != S_IFREG && type != S_IFIFO) return false;
    const bool users = entry.st_uid == ::geteuid();
    if (own) *own = users;
    if (users) return false;
    struct stat status;
    if (::fstat(folder, &status) != 0) return true;  // a folder that cannot be looked at
    constexpr mode_t shared = S_ISVTX | S_IWOTH;
    return (status.st_mode & shared) == shared && entry.st_uid != status.st_uid;
}

namespace {

// Immutable or append-only: not even root may remove the file or a name in the folder.
bool heldbyflags(const std::string& path, int flags) {
    const OwnedDescriptor fd(
        gate::openforreading(path, flags | O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    int attributes = 0;
    return fd.get() >= 0 && ::ioctl(fd.get(), FS_IOC_GETFLAGS, &attributes) == 0 &&
           (attributes & (FS_IMMUTABLE_FL | FS_APPEND_FL)) != 0;
}

}  // namespace

bool mayremove(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    struct stat file;
    if (path.empty() || ::lstat(path.c_str(), &file) != 0 || ismountroot(path)) return false;
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0 && errno != ENOSYS) {
        return false;
    }
    const OwnedDescriptor folderpath(
        gate::openforreading(folder, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (folderpath.get() >= 0 && stickyforeign(folderpath.get(), file)) return false;
    return !heldbyflags(folder, O_DIRECTORY) &&
           (!S_ISREG(file.st_mode) || !heldbyflags(path, O_NOFOLLOW));
}

}  // namespace ostrel::platform
