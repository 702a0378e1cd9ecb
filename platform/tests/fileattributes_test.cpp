// What a replaced file keeps beside its bytes: its access control list, its other extended
// attributes and the mode that goes with them, or, where they cannot be kept, its very file.
#include "platform/fileattributes.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/tests/accesslist.h"
#include "platform/tests/scratchfolder.h"
#include "platform/tests/writetext.h"

namespace ostrel::platform {
namespace {

using namespace ostrel::testing;

struct stat statusof(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

// A file shared with one user and closed to its group (mode 0660, the group's bits the list's
// mask), with a tag beside its list; false where the file system holds neither.
bool makesharedfile(const std::string& path) {
    putfile(path, "old");
    return ::chmod(path.c_str(), 0600) == 0 &&
           setattribute(path, accesslistname, sharedwithuser(otheruser)) &&
           setattribute(path, "user.tag", "kept");
}

TEST(FileAttributes, AReplacedFileKeepsItsAccessListAndOtherExtendedAttributes) {
    ScratchFolder scratch;
    const std::string shared = scratch.file("shared"), folder = scratch.file("inherits"),
                      plain = folder + "/plain", ownlist = folder + "/ownlist";
    if (!makesharedfile(shared)) GTEST_SKIP() << "no access control lists or user attributes here";
    const std::string list = attributeof(shared, accesslistname);
    ASSERT_EQ(statusof(shared).st_mode & 07777, 0660u);
    // A file without a list in a folder whose default list gives every new file one.
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    putfile(plain, "old");
    ASSERT_EQ(::chmod(plain.c_str(), 0600), 0);
    ASSERT_TRUE(setattribute(folder, defaultlistname,
                             accesslist({{userobjectentry, 7, noid},
                                         {userentry, 7, 4242},
                                         {groupobjectentry, 7, noid},
                                         {maskentry, 7, noid},
                                         {otherentry, 7, noid}})));
    // A file with a list of its own there: its replacement is made with the folder's list, which
    // its own must take the place of.
    ASSERT_TRUE(makesharedfile(ownlist));
    // As whole-file writes and copies replace a file, and as ini writes, which may not write in
    // place.
    for (const bool inplaceallowed : {true, false}) {
        for (const std::string& path : {shared, plain, ownlist}) {
            const ino_t before = statusof(path).st_ino;
            AtomicFileWrite write(path, {.inplaceallowed = inplaceallowed});
            ASSERT_TRUE(writetext(write, "new") && write.commit()) << path;
            EXPECT_NE(statusof(path).st_ino, before) << path;
            EXPECT_EQ(filebytes(path), "new");
        }
        EXPECT_EQ(attributeof(shared, accesslistname), list) << inplaceallowed;
        EXPECT_EQ(attributeof(shared, "user.tag"), "kept") << inplaceallowed;
        EXPECT_EQ(statusof(shared).st_mode & 07777, 0660u) << inplaceallowed;
        EXPECT_EQ(attributeof(plain, accesslistname), "(none)") << inplaceallowed;
        EXPECT_EQ(statusof(plain).st_mode & 07777, 0600u) << inplaceallowed;
        EXPECT_EQ(attributeof(ownlist, accesslistname), list) << inplaceallowed;
        EXPECT_EQ(attributeof(ownlist, "user.tag"), "kept") << inplaceallowed;
        EXPECT_EQ(statusof(ownlist).st_mode & 07777, 0660u) << inplaceallowed;
    }
    EXPECT_EQ(foldernames(scratch.path()), (std::vector<std::string>{"inherits", "shared"}));
    EXPECT_EQ(foldernames(folder), (std::vector<std::string>{"ownlist", "plain"}));
}

// A replacement that cannot get the file's attributes would drop them: the file is written in
// place, and an ini write, which never is, fails with the file as it was.
TEST(FileAttributes, WhereTheAttributesCannotBeSetTheFileIsWrittenInPlace) {
    ScratchFolder scratch;
    const std::string shared = scratch.file("shared");
    if (!makesharedfile(shared)) GTEST_SKIP() << "no access control lists or user attributes here";
    const std::string list = attributeof(shared, accesslistname);
    const ino_t before = statusof(shared).st_ino;
    const int code = exitcodeinchild([&] {
        if (!failsystemcalls({__NR_fsetxattr}, EPERM)) return 77;
        AtomicFileWrite refused(shared, {.inplaceallowed = false});
        if (refused.isopen() || refused.error() != EPERM || filebytes(shared) != "old") return 1;
        AtomicFileWrite write(shared);
        if (!writetext(write, "new") || write.replaces()) return 2;
        return write.commit() ? 0 : 3;
    });
    if (code == 77) GTEST_SKIP() << "no system-call filter here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(statusof(shared).st_ino, before);
    EXPECT_EQ(filebytes(shared), "new");
    EXPECT_EQ(attributeof(shared, accesslistname), list);
    EXPECT_EQ(attributeof(shared, "user.tag"), "kept");
    EXPECT_EQ(statusof(shared).st_mode & 07777, 0660u);
    EXPECT_EQ(foldernames(scratch.path()), std::vector<std::string>{"shared"});
}

// A file system without extended attributes has none a replacement could drop: ramfs lists none
// and refuses the rest (ENOTSUP), others refuse the listing too. A whole-file write, an ini
// write's too, still replaces the file there, with its mode.
TEST(FileAttributes, WithoutExtendedAttributesAWholeFileWriteStillReplacesTheFile) {
    ScratchFolder scratch;
    const std::string ramfs = scratch.file("ramfs"), refusing = scratch.file("refusing");
    for (const std::string& folder : {ramfs, refusing}) {
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    }
    const struct {
        const char* name;
        std::function<bool()> prepare;  // in the child; false where it cannot be done here
        std::string folder;
    } cases[] = {
        {"ramfs",
         [&] {
             return ::unshare(CLONE_NEWNS) == 0 &&
                    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
                    ::mount("none", ramfs.c_str(), "ramfs", 0, nullptr) == 0;
         },
         ramfs},
        {"the listing refused too",
         [] {
             return failsystemcalls(
                 {__NR_flistxattr, __NR_fgetxattr, __NR_fsetxattr, __NR_fremovexattr}, ENOTSUP);
         },
         refusing},
    };
    for (const auto& c : cases) {
        const int code = exitcodeinchild([&] {
            if (!c.prepare()) return 77;
            const std::string file = c.folder + "/data";
            int failures = 0;
            for (const bool inplaceallowed : {true, false}) {
                putfile(file, "old");
                if (::chmod(file.c_str(), 0640) != 0) return 100;
                const ino_t before = statusof(file).st_ino;
                AtomicFileWrite write(file, {.inplaceallowed = inplaceallowed});
                if (!write.replaces() || !writetext(write, "new") || !write.commit()) {
                    failures |= 1;
                }
                if (statusof(file).st_ino == before) failures |= 2;
                if (filebytes(file) != "new" || modeof(file) != 0640u) failures |= 4;
            }
            return foldernames(c.folder) == std::vector<std::string>{"data"} ? failures : 8;
        });
        if (code == 77) {
            std::cout << c.name << ": cannot be made here, not tried\n";
            continue;
        }
        EXPECT_EQ(code, 0) << c.name;
    }
}

}  // namespace
}  // namespace ostrel::platform
