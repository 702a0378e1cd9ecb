// Which files another user could have chosen or could still change: owners and write permissions
// of the file, of every folder met on its way and of the links there, for root and for a user of
// no rank; and the read that takes only such a file.
#include "platform/trustedfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "platform/tests/accesslist.h"
#include "platform/tests/delayedlook.h"
#include "platform/tests/scratchfolder.h"

using namespace ostrel::platform;
using ostrel::testing::accesslistname;
using ostrel::testing::CurrentFolderScope;
using ostrel::testing::DelayedLook;
using ostrel::testing::exitcodeinchild;
using ostrel::testing::modeof;
using ostrel::testing::otheruser;
using ostrel::testing::putfile;
using ostrel::testing::ScratchFolder;
using ostrel::testing::setattribute;
using ostrel::testing::sharedwithuser;

namespace {

constexpr uid_t stranger = 4242;

const char* trustname(FileTrust trust) {
    switch (trust) {
    case FileTrust::trusted: return "trusted";
    case FileTrust::absent: return "absent";
    case FileTrust::foreign: return "foreign";
    }
    return "?";
}

void makefolder(const std::string& path, uid_t owner, mode_t mode) {
    ASSERT_EQ(::mkdir(path.c_str(), 0700), 0) << path;
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

void makelink(const std::string& path, const std::string& target, uid_t owner, gid_t group) {
    ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0) << path;
    ASSERT_EQ(::lchown(path.c_str(), owner, group), 0) << path;
}

void makefile(const std::string& path, uid_t owner, gid_t group, mode_t mode) {
    putfile(path, "module");
    ASSERT_EQ(::chown(path.c_str(), owner, group), 0) << path;
    ASSERT_EQ(::chmod(path.c_str(), mode), 0) << path;
}

void makelink(const std::string& path, const std::string& target, uid_t owner) {
    makelink(path, target, owner, owner);
}

}  // namespace

// One folder and one file a case, as root: only root's and the running user's files, in folders
// no other user may write (or sticky ones), are trusted.
TEST(TrustOfFile, OwnersAndWritersOfTheFileAndItsFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to other users";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    struct Case {
        const char* name;
        uid_t folderowner;
        mode_t foldermode;
        uid_t fileowner;
        gid_t filegroup;
        mode_t filemode;
        FileTrust expected;
    };
    const Case cases[] = {
        {"root's file", 0, 0755, 0, 0, 0755, FileTrust::trusted},
        {"another user's file", 0, 0755, stranger, stranger, 0755, FileTrust::foreign},
        {"a file anyone may write", 0, 0755, 0, 0, 0757, FileTrust::foreign},
        {"a file a shared group may write", 0, 0755, 0, stranger, 0775, FileTrust::foreign},
        {"a file root's own group may write", 0, 0755, 0, 0, 0775, FileTrust::trusted},
        {"a folder anyone may write", 0, 0777, 0, 0, 0755, FileTrust::foreign},
        {"a folder root's own group may write", 0, 0775, 0, 0, 0755, FileTrust::trusted},
        {"a sticky folder anyone may write", 0, 01777, 0, 0, 0755, FileTrust::trusted},
        {"another user's file in a sticky folder", 0, 01777, stranger, stranger, 0644,
         FileTrust::foreign},
        {"another user's folder", stranger, 0755, 0, 0, 0755, FileTrust::foreign},
        {"another user's sticky folder", stranger, 01777, 0, 0, 0755, FileTrust::foreign},
    };
    for (const Case& c : cases) {
        const std::string folder = scratch.file("case" + std::to_string(&c - cases));
        makefolder(folder, c.folderowner, c.foldermode);
        makefile(folder + "/mod.so", c.fileowner, c.filegroup, c.filemode);
        EXPECT_STREQ(trustname(trustoffile(folder + "/mod.so")), trustname(c.expected)) << c.name;
    }
    EXPECT_STREQ(trustname(trustoffile(scratch.file("case0"))), "absent");
    EXPECT_STREQ(trustname(trustoffile(scratch.file("case0/missing.so"))), "absent");
    // No file is nothing to refuse, whoever may put one there.
    EXPECT_STREQ(trustname(trustoffile(scratch.file("case5/missing.so"))), "absent");
    EXPECT_STREQ(trustname(trustoffile(scratch.file("case9/missing.so"))), "absent");
    EXPECT_STREQ(trustname(trustoffile("")), "absent");
    // Relative to the current folder.
    CurrentFolderScope here(scratch.file("case0"));
    EXPECT_STREQ(trustname(trustoffile("mod.so")), "trusted");
    EXPECT_STREQ(trustname(trustoffile("../case1/mod.so")), "foreign");
}

// Root's own group may write a file only where no access list lets others in: the group's bits are
// then the list's mask, which a user the list names shares.
TEST(TrustOfFile, AnAccessListThatLetsAnotherUserWriteIsOthersWriting) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to name another user";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const std::string listed = scratch.file("listed.so");
    makefile(listed, 0, 0, 0600);
    if (!setattribute(listed, accesslistname, sharedwithuser(stranger))) {
        GTEST_SKIP() << "no access control lists here";
    }
    ASSERT_EQ(modeof(listed), 0660u);
    EXPECT_STREQ(trustname(trustoffile(listed)), "foreign");
}

// Every folder met while the path resolves counts, at any depth of a chain of links, and so does
// every link met.
TEST(TrustOfFile, FoldersAboveAndLinksOnTheWay) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to other users";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    makefolder(scratch.file("safe"), 0, 0755);
    makefile(scratch.file("safe/mod.so"), 0, 0, 0755);
    makefolder(scratch.file("wide"), 0, 0777);
    makefolder(scratch.file("wide/inner"), 0, 0755);
    makefile(scratch.file("wide/inner/mod.so"), 0, 0, 0755);
    makefolder(scratch.file("shared"), 0, 01777);
    makelink(scratch.file("shared/theirs.so"), scratch.file("safe/mod.so"), stranger);
    makelink(scratch.file("shared/mine.so"), scratch.file("safe/mod.so"), 0);
    makelink(scratch.file("shared/theirfolder"), scratch.file("safe"), stranger);
    makelink(scratch.file("shared/widefolder"), scratch.file("wide/inner"), 0);
    makelink(scratch.file("shared/dangling.so"), scratch.file("safe/none.so"), 0);
    makelink(scratch.file("shared/rootgroup.so"), scratch.file("safe/mod.so"), stranger, 0);
    // Chains whose later links lead through folders of their own: a/L -> ../b/M -> ../safe with b
    // writable by every user, and a/ok -> ../c/N -> /.../safe through folders no one else writes.
    for (const char* name : {"a", "c"}) makefolder(scratch.file(name), 0, 0755);
    makefolder(scratch.file("b"), 0, 0777);
    makelink(scratch.file("a/L"), "../b/M", 0);
    makelink(scratch.file("b/M"), "../safe", 0);
    makelink(scratch.file("a/ok"), "../c/N", 0);
    makelink(scratch.file("c/N"), scratch.file("safe"), 0);
    makelink(scratch.file("shared/hers"), "../safe", stranger);
    makelink(scratch.file("a/throughhers"), "../shared/hers", 0);
    makelink(scratch.file("a/loop"), "loop", 0);
    struct Case {
        const char* path;
        FileTrust expected;
    };
    const Case cases[] = {
        {"wide/inner/mod.so", FileTrust::foreign},
        {"shared/theirs.so", FileTrust::foreign},
        {"shared/mine.so", FileTrust::trusted},
        {"shared/theirfolder/mod.so", FileTrust::foreign},
        {"shared/widefolder/mod.so", FileTrust::foreign},
        {"shared/dangling.so", FileTrust::absent},
        {"safe/../safe/mod.so", FileTrust::trusted},
        {"shared/rootgroup.so", FileTrust::foreign},
        {"a/L/mod.so", FileTrust::foreign},
        {"b/M/mod.so", FileTrust::foreign},
        {"a/ok/mod.so", FileTrust::trusted},
        {"a/throughhers/mod.so", FileTrust::foreign},
        {"a/L/../safe/mod.so", FileTrust::foreign},
        // ".." after her link leads from where her link leads, not back beside it.
        {"shared/theirfolder/../safe/mod.so", FileTrust::foreign},
        {"a/loop", FileTrust::absent},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(trustname(trustoffile(scratch.file(c.path))), trustname(c.expected)) << c.path;
    }
    // The system follows 40 links in one path, and so does the look.
    ostrel::testing::makelinkchain(scratch, scratch.file("safe/mod.so"), 41);
    EXPECT_STREQ(trustname(trustoffile(scratch.file("link40"))), "trusted");
    EXPECT_STREQ(trustname(trustoffile(scratch.file("link41"))), "absent");
}

// A user other than root trusts the files of its own and of root, no one else's.
TEST(TrustOfFile, AUserTrustsItselfAndRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    makefolder(scratch.file("home"), otheruser, 0755);
    makefile(scratch.file("home/own.so"), otheruser, otheruser, 0644);
    makefile(scratch.file("home/root.so"), 0, 0, 0644);
    makefile(scratch.file("home/stranger.so"), stranger, stranger, 0644);
    makefolder(scratch.file("rootfolder"), 0, 0755);
    makefile(scratch.file("rootfolder/own.so"), otheruser, otheruser, 0644);
    const int code = exitcodeinchild([&] {
        // A scratch folder below one closed to others (a clone in a 0700 folder) cannot be
        // reached by that user at all.
        if (!ostrel::testing::becomeotheruser() || ::access(scratch.path().c_str(), X_OK) != 0)
            return 77;
        return (trustoffile(scratch.file("home/own.so")) == FileTrust::trusted ? 0 : 1) |
               (trustoffile(scratch.file("home/root.so")) == FileTrust::trusted ? 0 : 2) |
               (trustoffile(scratch.file("home/stranger.so")) == FileTrust::foreign ? 0 : 4) |
               (trustoffile(scratch.file("rootfolder/own.so")) == FileTrust::trusted ? 0 : 8);
    });
    if (code == 77) GTEST_SKIP() << "cannot act as user " << otheruser << " on the scratch folder";
    EXPECT_EQ(code, 0);
    // Root does not trust what that user controls.
    EXPECT_EQ(trustoffile(scratch.file("home/root.so")), FileTrust::foreign);
    EXPECT_EQ(trustoffile(scratch.file("rootfolder/own.so")), FileTrust::foreign);
}

// A group is its owner's own only when no other user has it either: as a member, or as the group
// of her password entry, which no member list shows. Each case sees password and group entries of
// its making, mounted over the system's in a mount namespace of its own.
TEST(TrustOfFile, AGroupOtherUsersHaveIsNoOwnGroup) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount over the user entries";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    makefolder(scratch.file("lib"), 0, 0755);
    makefile(scratch.file("lib/mod.so"), 0, 0, 0775);
    struct Case {
        const char* name;
        std::string passwd;
        const char* group;
        FileTrust expected;
    };
    const std::string users = "root:x:0:0::/:/bin/sh\nsam:x:4242:4242::/:/bin/sh\n";
    const Case cases[] = {
        {"root alone in its group", users, "root:x:0:\nsam:x:4242:\n", FileTrust::trusted},
        {"a member of root's group", users, "root:x:0:sam\nsam:x:4242:\n", FileTrust::foreign},
        {"a user whose own group is root's", "root:x:0:0::/:/bin/sh\nsam:x:4242:0::/:/bin/sh\n",
         "root:x:0:\n", FileTrust::foreign},
        // Past the largest entry the look reads: her group is not known, so it may be root's.
        {"a password entry too long to read",
         users + "kim:x:4243:4243:" + std::string(17 << 20, 'k') + ":/:/bin/sh\n",
         "root:x:0:\nsam:x:4242:\n", FileTrust::foreign},
    };
    for (const Case& c : cases) {
        putfile(scratch.file("passwd"), c.passwd);
        putfile(scratch.file("group"), c.group);
        const int code = exitcodeinchild([&] {
            ::alarm(20);
            if (::unshare(CLONE_NEWNS) != 0 ||
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                ::mount(scratch.file("passwd").c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) !=
                    0 ||
                ::mount(scratch.file("group").c_str(), "/etc/group", nullptr, MS_BIND, nullptr) !=
                    0) {
                return 77;
            }
            return static_cast<int>(trustoffile(scratch.file("lib/mod.so")));
        });
        if (code == 77) GTEST_SKIP() << "no private mount namespace here";
        EXPECT_STREQ(trustname(static_cast<FileTrust>(code)), trustname(c.expected)) << c.name;
    }
}

// A file kept for the user counts with its folders from the root down, also where it is still to
// be made: then the nearest folder that exists stands for what the program will make below it,
// and a shared one, sticky or not, lets another user make the name first.
TEST(TrustOfUserFile, TheFileOrTheNearestFolderThatExistsAndEverythingAbove) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to other users";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    makefolder(scratch.file("mine"), 0, 0700);
    makefile(scratch.file("mine/ostrel.ini"), 0, 0, 0600);
    makefile(scratch.file("mine/theirs.ini"), stranger, stranger, 0600);
    makefile(scratch.file("mine/open.ini"), 0, 0, 0666);
    ASSERT_EQ(::mkfifo(scratch.file("mine/fifo").c_str(), 0600), 0);
    makefolder(scratch.file("hers"), stranger, 0700);
    makefile(scratch.file("hers/ostrel.ini"), 0, 0, 0600);
    makefolder(scratch.file("hers/Documents"), 0, 0700);
    ASSERT_EQ(::mkfifo(scratch.file("hers/fifo").c_str(), 0600), 0);
    makefolder(scratch.file("shared"), 0, 01777);
    makefolder(scratch.file("wide"), 0, 0777);
    makelink(scratch.file("shared/herlink"), scratch.file("mine"), stranger);
    ASSERT_EQ(::mkfifo(scratch.file("shared/herfifo").c_str(), 0600), 0);
    ASSERT_EQ(::chown(scratch.file("shared/herfifo").c_str(), stranger, stranger), 0);
    struct Case {
        const char* path;
        FileTrust expected;
    };
    const Case cases[] = {
        {"mine/ostrel.ini", FileTrust::trusted},
        {"mine/missing.ini", FileTrust::trusted},
        {"mine/.local/share/Trash/files", FileTrust::trusted},
        {"mine", FileTrust::trusted},
        {"mine/fifo", FileTrust::trusted},
        {"mine/theirs.ini", FileTrust::foreign},
        {"mine/open.ini", FileTrust::foreign},
        {"hers/ostrel.ini", FileTrust::foreign},
        {"hers/missing.ini", FileTrust::foreign},
        {"hers/.local/share/Trash/files", FileTrust::foreign},
        {"hers/Documents/ostrel.ini", FileTrust::foreign},
        {"hers/fifo", FileTrust::foreign},
        {"shared/missing.ini", FileTrust::foreign},
        {"shared/herfifo", FileTrust::foreign},
        {"shared", FileTrust::foreign},
        {"shared/herlink/ostrel.ini", FileTrust::foreign},
        {"shared/herlink/missing.ini", FileTrust::foreign},
        {"wide/missing.ini", FileTrust::foreign},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(trustname(trustofuserfile(scratch.file(c.path))), trustname(c.expected))
            << c.path;
    }
    EXPECT_STREQ(trustname(trustofuserfile("/")), "trusted");
    EXPECT_STREQ(trustname(trustofuserfile("")), "absent");
    CurrentFolderScope here(scratch.file("hers/Documents"));
    EXPECT_STREQ(trustname(trustofuserfile("ostrel.ini")), "foreign");
}

// The read takes the file looked at, a regular file: what is put at the name between the look and
// the open (by the user, as no one else can) is not read, and a FIFO there keeps it waiting for
// no writer. Each case runs in a child that an alarm ends where the read would hang.
TEST(TrustedRead, ReadsOnlyTheRegularFileItLookedAt) {
    ScratchFolder scratch;
    const std::string name = scratch.file("file");
    const struct {
        const char* name;
        std::function<void()> swap;  // what happens between the look and the open
        bool read;
    } cases[] = {
        {"nothing", [] {}, true},
        {"a FIFO put there", [&] { (void)(::unlink(name.c_str()) + ::mkfifo(name.c_str(), 0600)); },
         false},
        {"another file put there",
         [&] {
             putfile(name + ".new", "other");
             (void)::rename((name + ".new").c_str(), name.c_str());
         },
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::unlink(name.c_str());
        putfile(name, "bytes");
        const int code = exitcodeinchild([&] {
            ::alarm(5);
            // The last look at the name is that of the walk, in the folder it holds.
            DelayedLook delay(DelayedLook::Call::fstatat, "file", c.swap);
            std::string bytes = "stale";
            FileTrust trust = FileTrust::foreign;
            const bool read = readtrustedfile(name, bytes, trust);
            if (!delay.happened()) return 10;
            if (read) return bytes == "bytes" && trust == FileTrust::trusted ? 1 : 11;
            return bytes.empty() && trust == FileTrust::absent ? 0 : 12;
        });
        EXPECT_EQ(code, c.read ? 1 : 0);
    }
    // A FIFO or a device at the name is not opened at all.
    std::string bytes;
    FileTrust trust = FileTrust::trusted;
    ASSERT_EQ(::mkfifo(scratch.file("fifo").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", scratch.file("device").c_str()), 0);
    for (const char* other : {"fifo", "device", "missing"}) {
        EXPECT_FALSE(readtrustedfile(scratch.file(other), bytes, trust)) << other;
        EXPECT_EQ(trust, FileTrust::absent) << other;
    }
}

// A file another user controls is never read, whatever it holds.
TEST(TrustedRead, AFileAnotherUserControlsIsNotRead) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give a file to another user";
    ScratchFolder scratch;
    makefile(scratch.file("hers"), stranger, stranger, 0644);
    std::string bytes = "stale";
    FileTrust trust = FileTrust::trusted;
    EXPECT_FALSE(readtrustedfile(scratch.file("hers"), bytes, trust));
    EXPECT_EQ(trust, FileTrust::foreign);
    EXPECT_EQ(bytes, "");
    ASSERT_EQ(::chown(scratch.file("hers").c_str(), 0, 0), 0);
    EXPECT_TRUE(readtrustedfile(scratch.file("hers"), bytes, trust));
    EXPECT_EQ(bytes, "module");
}
