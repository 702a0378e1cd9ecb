// Test helper: extended attributes of files by path, and access control lists in the system's
// own form (a version word, then entries of tag, permissions and id, little-endian), for the
// tests of what a written, copied or moved file keeps.
#pragma once

#include <sys/xattr.h>

#include <cstdint>
#include <initializer_list>
#include <string>

namespace ostrel::testing {

struct ListEntry {
    uint16_t tag;
    uint16_t permissions;
    uint32_t id;
};

constexpr uint16_t userobjectentry = 0x01, userentry = 0x02, groupobjectentry = 0x04,
                   maskentry = 0x10, otherentry = 0x20;
constexpr uint32_t noid = 0xFFFFFFFFu;
constexpr const char* accesslistname = "system.posix_acl_access";
constexpr const char* defaultlistname = "system.posix_acl_default";

inline std::string accesslist(std::initializer_list<ListEntry> entries) {
    std::string value;
    const auto add = [&value](uint32_t number, int bytes) {
        for (int i = 0; i < bytes; ++i) value += static_cast<char>(number >> (8 * i) & 0xFF);
    };
    add(2, 4);
    for (const ListEntry& entry : entries) {
        add(entry.tag, 2);
        add(entry.permissions, 2);
        add(entry.id, 4);
    }
    return value;
}

// Read and write for the owner and for the user given, nothing for the owning group and the
// rest: the mode shows the mask's read and write as the group's bits (0660).
inline std::string sharedwithuser(uint32_t user) {
    return accesslist({{userobjectentry, 6, noid},
                       {userentry, 6, user},
                       {groupobjectentry, 0, noid},
                       {maskentry, 6, noid},
                       {otherentry, 0, noid}});
}

inline bool setattribute(const std::string& path, const char* name, const std::string& value) {
    return ::setxattr(path.c_str(), name, value.data(), value.size(), 0) == 0;
}

// The attribute's value; "(none)" where the file has none of that name.
inline std::string attributeof(const std::string& path, const char* name) {
    char value[4096];
    const ssize_t size = ::getxattr(path.c_str(), name, value, sizeof value);
    return size < 0 ? std::string("(none)") : std::string(value, static_cast<size_t>(size));
}

}  // namespace ostrel::testing
