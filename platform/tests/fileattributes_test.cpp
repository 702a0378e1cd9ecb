// What a replaced file keeps beside its bytes: its access control list, its other extended
// attributes and the mode that goes with them, or, where they cannot be kept, its very file.
#include "platform/fileattributes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/syscall.h>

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
                      plain = folder + "/plain";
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
    // As whole-file writes and copies replace a file, and as ini writes, which may not write in
    // place.
    for (const bool inplaceallowed : {true, false}) {
        for (const std::string& path : {shared, plain}) {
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
    }
    EXPECT_EQ(foldernames(scratch.path()), (std::vector<std::string>{"inherits", "shared"}));
    EXPECT_EQ(foldernames(folder), std::vector<std::string>{"plain"});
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

}  // namespace
}  // namespace ostrel::platform
