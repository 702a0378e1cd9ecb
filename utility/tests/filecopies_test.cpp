// What copies, backups and moves give their file beside the bytes (mode, owner, times, access
// control list), moves whose source cannot go, and files that say their size is 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sched.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/imagefiles.h"
#include "platform/tests/accesslist.h"
#include "platform/tests/heldlease.h"
#include "platform/tests/loopvolume.h"
#include "platform/tests/scratchfolder.h"
#include "utility/fileops.h"
#include "utility/iniprofile.h"

namespace vivuzaderez {
namespace {

using namespace ostrel::testing;

TEST(CopyAttributes, ANewCopyIsNoMoreOpenThanItsSourceAndABackupKeepsItsMode) {
    ScratchFolder scratch;
    const std::string source = scratch.file("source"), copy = scratch.file("copy"),
                      part = scratch.file("part"), backups = scratch.file("backups");
    struct Case {
        mode_t source, umask, copy, backup;
    };
    const Case cases[] = {
        {0600, 022, 0600, 0600}, {0600, 000, 0600, 0600},  {0644, 077, 0600, 0644},
        {0666, 022, 0644, 0666}, {04755, 022, 0755, 0755},
    };
    for (const Case& c : cases) {
        putfile(source, "private");
        ASSERT_EQ(::chmod(source.c_str(), c.source), 0);
        ::unlink(copy.c_str());
        ::unlink(part.c_str());
        UmaskScope mask(c.umask);
        ASSERT_TRUE(copyfilecontents(source, copy));
        EXPECT_EQ(modeof(copy), c.copy) << std::oct << c.source << " " << c.umask;
        ASSERT_TRUE(copyfilepart(source, part, 0, 1, 3));
        EXPECT_EQ(modeof(part), c.copy) << std::oct << c.source << " " << c.umask;
        // The backup's name stays from case to case: later ones replace it.
        const std::string backup = makebackupcopy(source, backups);
        ASSERT_NE(backup, "");
        EXPECT_EQ(filebytes(backup), "private");
        EXPECT_EQ(modeof(backup), c.backup) << std::oct << c.source << " " << c.umask;
    }
    // An existing copy keeps its own mode, as a replaced file does.
    ASSERT_EQ(::chmod(copy.c_str(), 0604), 0);
    ASSERT_TRUE(copyfilecontents(source, copy));
    EXPECT_EQ(modeof(copy), 0604u);

    // With an access control list, the mode's group bits are its mask: a new copy gets what the
    // owning group's own entry allows; a backup gets the list itself.
    const std::string shared = scratch.file("shared"), sharedcopy = scratch.file("sharedcopy");
    putfile(shared, "shared");
    ASSERT_EQ(::chmod(shared.c_str(), 0600), 0);
    if (!setattribute(shared, accesslistname, sharedwithuser(otheruser)) ||
        !setattribute(shared, "user.tag", "kept")) {
        GTEST_SKIP() << "no access control lists or user attributes here";
    }
    UmaskScope mask(0);
    ASSERT_TRUE(copyfilecontents(shared, sharedcopy));
    EXPECT_EQ(modeof(sharedcopy), 0600u);
    EXPECT_EQ(attributeof(sharedcopy, accesslistname), "(none)");
    const std::string backup = makebackupcopy(shared, backups);
    ASSERT_NE(backup, "");
    EXPECT_EQ(modeof(backup), 0660u);
    EXPECT_EQ(attributeof(backup, accesslistname), attributeof(shared, accesslistname));
    EXPECT_EQ(attributeof(backup, "user.tag"), "kept");
}

// A copy onto an existing file keeps that file's list and attributes, as any replaced file.
TEST(CopyAttributes, ACopyOntoAnExistingFileKeepsItsAccessListAndAttributes) {
    ScratchFolder scratch;
    const std::string source = scratch.file("source"), target = scratch.file("target");
    putfile(source, "copied");
    putfile(target, "old");
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    if (!setattribute(target, accesslistname, sharedwithuser(otheruser)) ||
        !setattribute(target, "user.tag", "kept")) {
        GTEST_SKIP() << "no access control lists or user attributes here";
    }
    const std::string list = attributeof(target, accesslistname);
    ASSERT_TRUE(copyfilecontents(source, target));
    EXPECT_EQ(filebytes(target), "copied");
    EXPECT_EQ(attributeof(target, accesslistname), list);
    EXPECT_EQ(attributeof(target, "user.tag"), "kept");
    EXPECT_EQ(modeof(target), 0660u);
}

// In a child with a file system of its own (a tmpfs, with the options given) mounted in a mount
// namespace of its own; 77 where that cannot be had.
int withotherfilesystem(const std::string& folder, const std::function<int()>& body,
                        const char* options = "mode=1777") {
    return exitcodeinchild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", folder.c_str(), "tmpfs", 0, options) != 0) {
            return 77;
        }
        return body();
    });
}

// Whether the process has the file open (as /proc shows its descriptors).
bool hasopen(pid_t process, const struct stat& file) {
    const std::string folder = "/proc/" + std::to_string(process) + "/fd";
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored)) {
        struct stat status {};
        if (::stat(entry.path().c_str(), &status) == 0 && status.st_dev == file.st_dev &&
            status.st_ino == file.st_ino) {
            return true;
        }
    }
    return false;
}

// As the same file somewhere else: mode (set-id bits too), owner, times to the nanosecond and
// extended attributes, whether the move makes the file or replaces one.
TEST(MoveAcrossFileSystems, TheMovedFileKeepsModeOwnerTimesAndAttributes) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount and to give files away";
    ScratchFolder scratch;
    const std::string elsewhere = scratch.file("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
    const struct timespec times[2] = {{1709622489, 111111111}, {1709622549, 123456789}};
    const char* const names[] = {"made", "replacing"};
    for (const char* name : names) {
        const std::string source = scratch.file(name);
        putfile(source, name);
        ASSERT_EQ(::chown(source.c_str(), otheruser, othergroup), 0);
        ASSERT_EQ(::chmod(source.c_str(), 04750), 0);
        if (!setattribute(source, "user.tag", name)) GTEST_SKIP() << "no user attributes here";
        ASSERT_EQ(::utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
    }
    const int code = withotherfilesystem(elsewhere, [&]() -> int {
        putfile(elsewhere + "/replacing", "old content");
        int failures = 0;
        for (const char* name : names) {
            const std::string moved = elsewhere + "/" + name;
            if (!movefilebycopy(scratch.file(name), moved) || pathexists(scratch.file(name))) {
                failures |= 1;
            }
            struct stat status {};
            if (::stat(moved.c_str(), &status) != 0 || filebytes(moved) != name) failures |= 2;
            if (status.st_uid != otheruser || status.st_gid != othergroup) failures |= 4;
            if ((status.st_mode & 07777) != 04750) failures |= 8;
            if (status.st_atim.tv_sec != times[0].tv_sec ||
                status.st_atim.tv_nsec != times[0].tv_nsec ||
                status.st_mtim.tv_sec != times[1].tv_sec ||
                status.st_mtim.tv_nsec != times[1].tv_nsec) {
                failures |= 16;
            }
            if (attributeof(moved, "user.tag") != name) failures |= 32;
        }
        return failures;
    });
    if (code == 77) GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace here";
    EXPECT_EQ(code, 0);
}

// A flag of a file or folder that keeps its names even from root (immutable, append-only), set
// while the object lives. Taken off again by the destructor, so that the scratch folder can go.
class HeldFlag {
public:
    HeldFlag(const std::string& path, int flag) : path_(path), flag_(flag) { set_ = setflag(true); }
    ~HeldFlag() {
        if (set_) setflag(false);
    }
    bool isset() const { return set_; }

private:
    bool setflag(bool on) const {
        const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
        int flags = 0;
        const bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 &&
                          (flags = on ? flags | flag_ : flags & ~flag_,
                           ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0);
        if (fd >= 0) ::close(fd);
        return done;
    }

    std::string path_;
    int flag_;
    bool set_ = false;
};

// A move to another file system copies and then removes the source: a source the system will
// not let go fails the move before the destination is touched. As root (a read-only mount, an
// immutable file) and as another user (a folder not the user's to write, another user's file in
// a sticky folder).
TEST(MoveAcrossFileSystems, AMoveWhoseSourceCannotBeRemovedLeavesTheDestinationAsItWas) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount and to act as another user";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const std::string elsewhere = scratch.file("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
    struct Case {
        const char* name;
        mode_t foldermode;
        uid_t owner;  // of the source
        bool asotheruser;
    };
    const Case cases[] = {
        {"readonly", 0755, 0, false},
        {"immutable", 0755, 0, false},
        {"locked", 0555, otheruser, true},
        {"sticky", 01777, 4242, true},
    };
    for (const Case& c : cases) {
        const std::string folder = scratch.file(c.name);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        putfile(folder + "/source", "source");
        ASSERT_EQ(::chown(folder.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chown((folder + "/source").c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod((folder + "/source").c_str(), 0644), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.foldermode), 0);
    }
    HeldFlag immutable(scratch.file("immutable/source"), FS_IMMUTABLE_FL);
    const auto movefails = [&](const Case& c) {
        const std::string source = scratch.file(c.name) + "/source";
        const std::string destination = elsewhere + "/" + c.name;
        ::testing::internal::CaptureStderr();
        const bool moved = movefilebycopy(source, destination);
        const std::string told = ::testing::internal::GetCapturedStderr();
        return !moved && told == "cannot move file " + source + " to " + destination + "\n" &&
               filebytes(destination) == "other" && filebytes(source) == "source";
    };
    const int code = withotherfilesystem(elsewhere, [&]() -> int {
        const std::string readonly = scratch.file("readonly");
        if (::mount(readonly.c_str(), readonly.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, readonly.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                    nullptr) != 0) {
            return 77;
        }
        int failures = 0;
        for (const Case& c : cases) {
            const std::string destination = elsewhere + "/" + c.name;
            putfile(destination, "other");
            if (::chown(destination.c_str(), otheruser, othergroup) != 0) return 70;
            const int bit = 1 << (&c - cases);
            if (!c.asotheruser) {
                if (c.name == std::string("immutable") && !immutable.isset()) continue;
                if (!movefails(c)) failures |= bit;
                continue;
            }
            const int code = exitcodeinchild([&] {
                if (!becomeotheruser()) return 77;
                if (::access((scratch.file(c.name) + "/source").c_str(), R_OK) != 0) return 78;
                return movefails(c) ? 0 : 1;
            });
            if (code == 77 || code == 78) return code;
            if (code != 0) failures |= bit;
        }
        return foldernames(elsewhere).size() == 4 ? failures : failures | 32;
    });
    if (code == 77) GTEST_SKIP() << "cannot mount in a mount namespace or act as another user";
    if (code == 78) GTEST_SKIP() << "user " << otheruser << " cannot reach " << scratch.path();
    EXPECT_EQ(code, 0);
}

// A source an open of this program still uses (locked as fileopen locks it) would be written on
// without a name once the move removed it: the move fails, both files as they were, until the
// open lets it go.
TEST(MoveAcrossFileSystems, ASourceThisProgramHasOpenStaysWhereItIs) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    const std::string elsewhere = scratch.file("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
    const std::string source = scratch.file("source");
    const std::string destination = elsewhere + "/destination";
    putfile(source, "source");
    const int code = withotherfilesystem(elsewhere, [&]() -> int {
        putfile(destination, "other");
        const int held = ::open(source.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        if (held < 0 || ::flock(held, LOCK_EX) != 0) return 70;
        ::testing::internal::CaptureStderr();
        const bool moved = movefilebycopy(source, destination);
        const std::string told = ::testing::internal::GetCapturedStderr();
        int failures = 0;
        if (moved || told != "cannot move file " + source + " to " + destination + "\n") {
            failures |= 1;
        }
        if (filebytes(destination) != "other" || filebytes(source) != "source") failures |= 2;
        ::close(held);
        if (!movefilebycopy(source, destination) || filebytes(destination) != "source" ||
            pathexists(source)) {
            failures |= 4;
        }
        return failures;
    });
    if (code == 77) GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace here";
    EXPECT_EQ(code, 0);
}

// Root moves another user's file out of a sticky shared folder to another file system while its
// owner holds a lock on it; once the move has the file open, waiting, she puts a link to root's
// private file at its name and lets go. The move fails: nothing of the private file reaches the
// destination, which stays as it was, and the link stays where she put it.
TEST(MoveAcrossFileSystems, ASourceSwappedForALinkWhileItsLockIsWaitedForIsNotCopied) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount and to give files away";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const std::string shared = scratch.file("shared"), secret = scratch.file("private/secret"),
                      elsewhere = scratch.file("elsewhere"), source = shared + "/hers",
                      destination = elsewhere + "/moved";
    for (const char* folder : {"shared", "private", "elsewhere"}) {
        ASSERT_EQ(::mkdir(scratch.file(folder).c_str(), 0700), 0);
    }
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    putfile(secret, "root's private text");
    for (const char* before : {"", "old content"}) {
        SCOPED_TRACE(*before ? "onto a file" : "to a new file");
        ::unlink(source.c_str());
        putfile(source, "her text");
        ASSERT_EQ(::chown(source.c_str(), otheruser, othergroup), 0);
        struct stat hers {};
        ASSERT_EQ(::stat(source.c_str(), &hers), 0);
        const int code = withotherfilesystem(elsewhere, [&]() -> int {
            if (*before) putfile(destination, before);
            int ready[2];
            if (::pipe(ready) != 0) return 70;
            // The owner's part; as root, who may look at the mover's open files in /proc.
            const pid_t owner = ::fork();
            if (owner == 0) {
                ::alarm(10);
                const int held = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
                if (held < 0 || ::flock(held, LOCK_EX) != 0 || ::write(ready[1], "x", 1) != 1) {
                    ::_exit(2);
                }
                while (!hasopen(::getppid(), hers)) ::usleep(1000);
                const std::string swap = shared + "/.swap";
                ::_exit(::symlink(secret.c_str(), swap.c_str()) == 0 &&
                                ::rename(swap.c_str(), source.c_str()) == 0
                            ? 0
                            : 3);
            }
            char byte = 0;
            if (owner < 0 || ::read(ready[0], &byte, 1) != 1) return 70;
            ::testing::internal::CaptureStderr();
            const bool moved = movefilebycopy(source, destination);
            const std::string told = ::testing::internal::GetCapturedStderr();
            int status = 0;
            if (::waitpid(owner, &status, 0) != owner || status != 0) return 71;
            int failures = 0;
            if (moved || told != "cannot move file " + source + " to " + destination + "\n") {
                failures |= 1;
            }
            if (filebytes(destination) != before) failures |= 2;
            if (foldernames(elsewhere) != std::vector<std::string>(*before ? 1 : 0, "moved")) {
                failures |= 4;
            }
            struct stat link {};
            if (::lstat(source.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) failures |= 8;
            if (failures != 0) {
                std::fprintf(stderr, "moved %d, told \"%s\", destination \"%s\"\n", moved,
                             told.c_str(), filebytes(destination).c_str());
            }
            return failures;
        });
        if (code == 77) GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace here";
        EXPECT_EQ(code, 0);
        EXPECT_EQ(filebytes(secret), "root's private text");
    }
}

// What the holder of a lease puts in place of the move's source once the system asks it to give
// its lease on the destination up; set before the holder is forked.
const char* swappedin = nullptr;
const char* swappedname = nullptr;
volatile sig_atomic_t swapped = 0;

void swapthengiveup(int) {
    swapped = ::rename(swappedin, swappedname) == 0 ? 1 : 2;
    giveuplease(0);
}

// The source's name is taken by another file while the move copies: another program holds a
// lease on the destination, and swaps the name when the copy's open for writing breaks it. The
// copy is of the file the move opened, and the move fails without removing what has the name.
TEST(MoveAcrossFileSystems, ASourceSwappedDuringTheCopyStaysAndTheMoveFails) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    const std::string elsewhere = scratch.file("elsewhere"), source = scratch.file("source"),
                      swap = scratch.file("swap"), destination = elsewhere + "/moved";
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
    putfile(source, "source");
    putfile(swap, "swapped in");
    swappedin = swap.c_str();
    swappedname = source.c_str();
    const int code = withotherfilesystem(elsewhere, [&]() -> int {
        putfile(destination, "old");
        int ready[2];
        if (::pipe(ready) != 0) return 70;
        const pid_t holder = ::fork();
        if (holder == 0) {
            ::alarm(10);
            struct sigaction action {};
            action.sa_handler = swapthengiveup;
            if (::sigaction(SIGIO, &action, nullptr) != 0 ||
                !takelease(destination, O_RDONLY, F_RDLCK) || ::write(ready[1], "x", 1) != 1) {
                ::_exit(77);
            }
            while (swapped == 0) ::pause();
            ::_exit(swapped == 1 ? 0 : 3);
        }
        char byte = 0;
        if (holder < 0 || ::read(ready[0], &byte, 1) != 1) {
            int status = 0;
            ::waitpid(holder, &status, 0);
            return WIFEXITED(status) && WEXITSTATUS(status) == 77 ? 77 : 70;
        }
        ::testing::internal::CaptureStderr();
        const bool moved = movefilebycopy(source, destination);
        const std::string told = ::testing::internal::GetCapturedStderr();
        int status = 0;
        if (::waitpid(holder, &status, 0) != holder || status != 0) return 71;
        int failures = 0;
        if (moved || !told.empty()) failures |= 1;
        if (filebytes(source) != "swapped in") failures |= 2;
        if (filebytes(destination) != "source") failures |= 4;
        if (foldernames(elsewhere) != std::vector<std::string>{"moved"}) failures |= 8;
        return failures;
    });
    if (code == 77) GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace, or take a lease";
    EXPECT_EQ(code, 0);
}

// Files of two file systems may have one inode number (the first file of each of two fresh
// tmpfs mounts): they are two files all the same, and a copy or a move from one to the other
// carries the bytes.
TEST(CopyAndMove, FilesOfTwoFileSystemsWithOneInodeNumberAreTwoFiles) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    const std::string one = scratch.file("one"), two = scratch.file("two");
    ASSERT_EQ(::mkdir(one.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(two.c_str(), 0755), 0);
    const std::string source = one + "/source", destination = two + "/destination";
    const struct {
        const char* name;
        bool (*carry)(const std::string&, const std::string&);
        bool sourcestays;
    } ways[] = {{"copy", copyfilecontents, true}, {"move", movefilebycopy, false}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        const int code = withotherfilesystem(one, [&]() -> int {
            if (::mount("tmpfs", two.c_str(), "tmpfs", 0, nullptr) != 0) return 77;
            putfile(source, "source");
            putfile(destination, "destination");
            struct stat first {
            }, second{};
            if (::stat(source.c_str(), &first) != 0 || ::stat(destination.c_str(), &second) != 0 ||
                first.st_ino != second.st_ino) {
                return 78;
            }
            int failures = 0;
            if (!way.carry(source, destination) || filebytes(destination) != "source") {
                failures |= 1;
            }
            if (pathexists(source) != way.sourcestays) failures |= 2;
            return failures;
        });
        if (code == 77) GTEST_SKIP() << "cannot mount a tmpfs in a mount namespace here";
        if (code == 78) GTEST_SKIP() << "the first files of two tmpfs mounts differ in inode here";
        EXPECT_EQ(code, 0);
    }
}

// In a child with an exFAT volume (which ignores case) mounted through FUSE from an image file
// with the given mount options besides loop, in a mount namespace of its own, and unmounted
// again afterwards; 77 where that cannot be had.
int onexfatvolume(const std::string& image, const std::string& volume,
                  const std::function<int()>& body, const std::string& options = "") {
    return exitcodeinchild([&] {
        if (::access("/dev/fuse", R_OK | W_OK) != 0 || ::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            !commandsucceeds("truncate -s 8M \"$1\" && mkfs.exfat \"$1\" >/dev/null && "
                             "mount -t exfat-fuse -o \"loop$3\" \"$1\" \"$2\"",
                             {image, volume, options})) {
            return 77;
        }
        const int code = body();
        unmountvolume(volume);
        return code;
    });
}

// A new spelling of a name on a volume that ignores case, where FUSE gives each spelling its own
// inode number: the move renames the file, as mv does, and loses nothing; where the rename cannot
// be done (a read-only mount), the file stays whole under its old name and the move fails. A
// destination that is a link to the new spelling is that spelling.
TEST(MoveOnVolumesIgnoringCase, ANewSpellingRenamesTheFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    const std::string image = scratch.file("volume.img"), volume = scratch.file("volume"),
                      readonly = scratch.file("readonly"), link = scratch.file("link");
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(readonly.c_str(), 0755), 0);
    // Where the names are given: on the volume, on a read-only mount of it, or (the destination)
    // as a link outside it.
    enum class Through { volume, readonly, link };
    struct Case {
        const char* name;  // the file there, holding "report"
        const char* from;
        const char* to;
        Through through;
        bool moves;
        std::vector<std::string> left;
    };
    // A name of its own for each case: FUSE keeps what it found a name to be for a second.
    const Case cases[] = {
        {"Report.TXT", "Report.TXT", "report.txt", Through::volume, true, {"report.txt"}},
        {"Notes.TXT", "NOTES.txt", "Notes.TXT", Through::volume, true, {"Notes.TXT"}},
        {"Data.TXT", "data.txt", "DATA.TXT", Through::volume, true, {"DATA.TXT"}},
        {"Übersicht.txt",
         "Übersicht.txt",
         "übersicht.txt",
         Through::volume,
         true,
         {"übersicht.txt"}},
        {"Kept.TXT", "Kept.TXT", "kept.txt", Through::readonly, false, {"Kept.TXT"}},
        {"Linked.TXT", "Linked.TXT", "LINKED.txt", Through::link, true, {"LINKED.txt"}},
    };
    const int code = onexfatvolume(image, volume, [&]() -> int {
        if (::mount(volume.c_str(), readonly.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, readonly.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY,
                    nullptr) != 0) {
            return 70;
        }
        int failures = 0;
        for (const Case& c : cases) {
            for (const std::string& name : foldernames(volume)) {
                ::unlink((volume + "/" + name).c_str());
            }
            putfile(volume + "/" + c.name, "report");
            const std::string folder = c.through == Through::readonly ? readonly : volume;
            const std::string from = folder + "/" + c.from;
            std::string to = folder + "/" + c.to;
            if (c.through == Through::link) {
                ::unlink(link.c_str());
                if (::symlink(to.c_str(), link.c_str()) != 0) return 71;
                to = link;
            }
            ::testing::internal::CaptureStderr();
            const bool moved = movefilebycopy(from, to);
            const std::string told = ::testing::internal::GetCapturedStderr();
            const std::string failure =
                c.moves ? "" : "cannot move file " + from + " to " + to + "\n";
            const std::vector<std::string> left = foldernames(volume);
            if (moved != c.moves || told != failure || left != c.left ||
                filebytes(volume + "/" + c.left[0]) != "report") {
                std::fprintf(stderr, "%s to %s: %d, \"%s\", %zu names, first %s\n", c.from, c.to,
                             moved, told.c_str(), left.size(),
                             left.empty() ? "-" : left[0].c_str());
                failures |= 1 << (&c - cases);
            }
        }
        ::umount(readonly.c_str());
        return failures;
    });
    if (code == 77) {
        GTEST_SKIP() << "no exFAT volume can be mounted through FUSE here (needs /dev/fuse, "
                        "loop devices, and fuse3, exfat-fuse and exfatprogs installed)";
    }
    EXPECT_EQ(code, 0);
}

// A folder's name spelled anew leads to the same folder, whose files FUSE numbers anew too, also
// where a link names it so: a move between two spellings of one file renames it and loses
// nothing.
TEST(MoveOnVolumesIgnoringCase, AFolderSpelledAnewHoldsTheSameFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    const std::string image = scratch.file("volume.img"), volume = scratch.file("volume"),
                      link = scratch.file("link");
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    ASSERT_EQ(::symlink((volume + "/SUB").c_str(), link.c_str()), 0);
    struct Case {
        const char* name;  // the file in volume/Sub, holding "report"
        std::string from;
        std::string to;
        const char* left;
    };
    const Case cases[] = {
        {"One.TXT", volume + "/SUB/One.TXT", volume + "/Sub/One.TXT", "One.TXT"},
        {"Two.TXT", volume + "/Sub/Two.TXT", volume + "/sub/TWO.TXT", "TWO.TXT"},
        {"Three.TXT", link + "/Three.TXT", volume + "/Sub/Three.TXT", "Three.TXT"},
        {"Four.TXT", volume + "/Sub/Four.TXT", link + "/Four.TXT", "Four.TXT"},
    };
    const int code = onexfatvolume(image, volume, [&]() -> int {
        const std::string folder = volume + "/Sub";
        if (::mkdir(folder.c_str(), 0755) != 0) return 70;
        int failures = 0;
        for (const Case& c : cases) {
            for (const std::string& name : foldernames(folder)) {
                ::unlink((folder + "/" + name).c_str());
            }
            putfile(folder + "/" + c.name, "report");
            const bool moved = movefilebycopy(c.from, c.to);
            const std::vector<std::string> left = foldernames(folder);
            if (!moved || left != std::vector<std::string>{c.left} ||
                filebytes(folder + "/" + c.left) != "report") {
                std::fprintf(stderr, "%s to %s: %d, %zu names\n", c.from.c_str(), c.to.c_str(),
                             moved, left.size());
                failures |= 1 << (&c - cases);
            }
        }
        return failures;
    });
    if (code == 77) GTEST_SKIP() << "no exFAT volume can be mounted through FUSE here";
    EXPECT_EQ(code, 0);
}

// A user who may search the volume's folders but not list them cannot tell a new spelling from
// a file of its own: the move renames the file all the same, and loses nothing.
TEST(MoveOnVolumesIgnoringCase, ANewSpellingInAFolderThatCannotBeListedKeepsTheFile) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount and to act as another user";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const std::string image = scratch.file("volume.img"), volume = scratch.file("volume");
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    const std::string from = volume + "/Report.TXT", to = volume + "/report.txt";
    const int code = onexfatvolume(
        image, volume,
        [&]() -> int {
            putfile(from, "report");
            const int moved = exitcodeinchild([&] {
                if (!becomeotheruser()) return 77;
                if (::access(volume.c_str(), R_OK) == 0 || ::access(from.c_str(), W_OK) != 0) {
                    return 78;
                }
                return movefilebycopy(from, to) ? 0 : 1;
            });
            if (moved == 77 || moved == 78) return moved;
            const std::vector<std::string> left = foldernames(volume);
            if (left != std::vector<std::string>{"report.txt"}) {
                std::fprintf(stderr, "moved %d, %zu names left\n", moved, left.size());
                return 1;
            }
            return filebytes(to) == "report" && moved == 0 ? 0 : 2;
        },
        ",allow_other,default_permissions,dmask=0004,fmask=0000");
    if (code == 77) GTEST_SKIP() << "no exFAT volume another user may use can be mounted here";
    if (code == 78) GTEST_SKIP() << "user " << otheruser << " cannot reach " << scratch.path();
    EXPECT_EQ(code, 0);
}

// Two files of their own, of two sizes, written within one tick of the volume's clock and alike
// in all else: a move of one onto the other's name spelled as the folder does not list it is a
// move onto another file, which waits for that file's lock (here this program's own, as a script's
// open file holds it, so that the move fails at once) and never renames over it while it is open.
TEST(MoveOnVolumesIgnoringCase, TwoFilesOfOneTickButOfTwoSizesAreTwoFiles) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    const std::string image = scratch.file("volume.img"), volume = scratch.file("volume");
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    const std::string one = volume + "/one.txt", two = volume + "/two.txt",
                      spelled = volume + "/TWO.TXT";
    const int code = onexfatvolume(image, volume, [&]() -> int {
        putfile(one, "one");
        putfile(two, "the second file");
        const struct timespec tick[2] = {{1709622489, 0}, {1709622489, 0}};
        struct stat first {
        }, second{};
        if (::utimensat(AT_FDCWD, one.c_str(), tick, 0) != 0 ||
            ::utimensat(AT_FDCWD, two.c_str(), tick, 0) != 0 || ::stat(one.c_str(), &first) != 0 ||
            ::stat(spelled.c_str(), &second) != 0) {
            return 70;
        }
        if (first.st_mtim.tv_sec != second.st_mtim.tv_sec ||
            first.st_mtim.tv_nsec != second.st_mtim.tv_nsec ||
            first.st_ctim.tv_sec != second.st_ctim.tv_sec ||
            first.st_ctim.tv_nsec != second.st_ctim.tv_nsec || first.st_size == second.st_size) {
            return 78;
        }
        const int held = ::open(spelled.c_str(), O_RDONLY | O_CLOEXEC);
        if (held < 0 || ::flock(held, LOCK_EX) != 0) return 70;
        ::testing::internal::CaptureStderr();
        const bool moved = movefilebycopy(one, spelled);
        const std::string told = ::testing::internal::GetCapturedStderr();
        ::close(held);
        int failures = 0;
        if (moved || told != "cannot move file " + one + " to " + spelled + "\n") failures |= 1;
        if (filebytes(one) != "one" || filebytes(two) != "the second file") failures |= 2;
        if (foldernames(volume) != std::vector<std::string>{"one.txt", "two.txt"}) failures |= 4;
        return failures;
    });
    if (code == 77) GTEST_SKIP() << "no exFAT volume can be mounted through FUSE here";
    if (code == 78) GTEST_SKIP() << "the exFAT volume tells the two files apart by their times";
    EXPECT_EQ(code, 0);
}

// A move to another file system removes the source only once the copy has its name on the disk:
// a power cut right after a move that succeeded finds the file under the destination's name,
// whether the move made it or replaced a file, also in a folder that keeps every name
// (append-only), where the copy is made without a name or written in place. What was done after
// the move is lost, as the cut is meant to lose it.
TEST(MoveAcrossFileSystems, AMovedFileKeepsANameThroughAPowerCut) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    const std::string image = scratch.file("volume.img"), volume = scratch.file("volume"),
                      source = scratch.file("source");
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    struct Case {
        const char* folder;
        const char* name;
    };
    const Case cases[] = {
        {"plain", "made"}, {"plain", "replaced"}, {"kept", "made"}, {"kept", "replaced"}};
    const int code = onext4volume(image, volume, [&]() -> int {
        for (const char* folder : {"plain", "kept"}) {
            if (::mkdir((volume + "/" + folder).c_str(), 0755) != 0) return 70;
            putfile(volume + "/" + folder + "/replaced", "old");
        }
        HeldFlag kept(volume + "/kept", FS_APPEND_FL);
        if (!kept.isset()) return 70;
        ::sync();
        int failures = 0;
        for (const Case& c : cases) {
            putfile(source, "moved");
            const std::string folder = volume + "/" + c.folder, destination = folder + "/" + c.name;
            const bool moved = movefilebycopy(source, destination);
            putfile(volume + "/after", "");
            if (!cutpower(volume)) return 78;
            unmountvolume(volume);
            if (!mountext4(image, volume)) return 79;
            const std::vector<std::string> left = foldernames(folder);
            if (!moved || pathexists(source) || filebytes(destination) != "moved" ||
                left != std::vector<std::string>{"made", "replaced"}) {
                std::fprintf(stderr, "%s/%s: moved %d, \"%s\", %zu names, first %s\n", c.folder,
                             c.name, moved, filebytes(destination).c_str(), left.size(),
                             left.empty() ? "-" : left[0].c_str());
                failures |= 1 << (&c - cases);
            }
            if (pathexists(volume + "/after")) failures |= 16;
        }
        return failures;
    });
    if (code == 77) GTEST_SKIP() << "no ext4 volume can be mounted here (needs loop devices)";
    if (code == 78) GTEST_SKIP() << "the ext4 volume cannot be shut down here";
    EXPECT_EQ(code, 0);
}

// A folder that keeps every name (append-only: it takes new files, but no rename or removal)
// cannot take a replacement: whole-file writes there write an existing file in place and make a
// new one without a name until it is whole, and leave no temporary file behind, also where they
// fail. An ini file, never written in place, is refused there, but a new one is made. A file
// written in place keeps its old bytes where the new ones find no room.
TEST(WholeFileWrites, AFolderThatKeepsItsNamesTakesNewFilesAndWritesOthersInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    const std::string image = scratch.file("volume.img"), volume = scratch.file("volume"),
                      folder = volume + "/kept", source = scratch.file("source");
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    putfile(source, "source");
    putfile(scratch.file("longer"), "a longer source");
    for (const char* name : {"moved", "newmoved"}) putfile(scratch.file(name), name);
    const auto at = [&](const char* name) { return folder + "/" + name; };
    struct Case {
        const char* name;
        std::function<bool()> write;
        bool written;
        const char* bytes;
    };
    const Case cases[] = {
        {"text", [&] { return writetextfile("wt", "text", at("text")); }, true, "text"},
        {"newtext", [&] { return writetextfile("wt", "new", at("newtext")); }, true, "new"},
        {"copy", [&] { return copyfilecontents(source, at("copy")); }, true, "source"},
        {"newcopy", [&] { return copyfilecontents(source, at("newcopy")); }, true, "source"},
        {"moved", [&] { return movefilebycopy(scratch.file("moved"), at("moved")); }, true,
         "moved"},
        {"newmoved", [&] { return movefilebycopy(scratch.file("newmoved"), at("newmoved")); }, true,
         "newmoved"},
        {"ini", [&] { return storeprofilestring("k", "s", at("ini"), "v", false); }, false,
         "[s]\nk=old\n"},
        {"newini", [&] { return storeprofilestring("k", "s", at("newini"), "v", false); }, true,
         "[s]\nk=v\n"},
    };
    const int code = onext4volume(image, volume, [&]() -> int {
        if (::mkdir(folder.c_str(), 0755) != 0) return 70;
        putfile(at("text"), "old text");
        putfile(at("copy"), "old copy");
        putfile(at("moved"), "old moved");
        putfile(at("ini"), "[s]\nk=old\n");
        HeldFlag kept(folder, FS_APPEND_FL);
        if (!kept.isset()) return 70;
        int failures = 0;
        for (const Case& c : cases) {
            const bool written = c.write();
            if (written != c.written || filebytes(at(c.name)) != c.bytes) {
                std::fprintf(stderr, "%s: written %d, \"%s\"\n", c.name, written,
                             filebytes(at(c.name)).c_str());
                failures |= 1 << (&c - cases);
            }
        }
        if (pathexists(scratch.file("moved")) || pathexists(scratch.file("newmoved"))) {
            failures |= 1 << 8;
        }
        const std::string backup = makebackupcopy(source, folder);
        if (backup.empty() || filebytes(backup) != "source") failures |= 1 << 9;
        {
            // As a full disk does: the files written in place keep their old bytes whole.
            FileSizeLimit limit(4);
            if (writetextfile("wt", "too long", at("toolong")) ||
                copyfilecontents(source, at("toolong"))) {
                failures |= 1 << 10;
            }
            if (writetextfile("wt", "too long", at("text")) ||
                writetextlines(at("text"), {"too", "long"}) || filebytes(at("text")) != "text" ||
                copyfilecontents(scratch.file("longer"), at("copy")) ||
                filebytes(at("copy")) != "source") {
                std::fprintf(stderr, "full: \"%s\", \"%s\"\n", filebytes(at("text")).c_str(),
                             filebytes(at("copy")).c_str());
                failures |= 1 << 12;
            }
        }
        std::vector<std::string> expected = {"copy",   "ini",      "moved",   "newcopy",
                                             "newini", "newmoved", "newtext", "text"};
        if (!backup.empty()) expected.push_back(std::filesystem::path(backup).filename());
        std::sort(expected.begin(), expected.end());
        const std::vector<std::string> left = foldernames(folder);
        if (left != expected) {
            for (const std::string& name : left) std::fprintf(stderr, "left: %s\n", name.c_str());
            failures |= 1 << 11;
        }
        // An exit code keeps eight bits, and 77 means a skip: the failures are told here.
        if (failures != 0) std::fprintf(stderr, "failures: %#x\n", failures);
        return failures == 0 ? 0 : 1;
    });
    if (code == 77) GTEST_SKIP() << "no ext4 volume can be mounted here (needs loop devices)";
    EXPECT_EQ(code, 0);
}

// Another program holds a write lease on the file (as a file server holds one for its clients)
// and gives it up half a second after the system asks it to: a child, ended with the object.
class WriteLeaseHolder {
public:
    explicit WriteLeaseHolder(const std::string& file) {
        int ready[2];
        if (::pipe(ready) != 0) return;
        child_ = ::fork();
        if (child_ == 0) {
            sigset_t asked;
            ::sigemptyset(&asked);
            ::sigaddset(&asked, SIGIO);
            ::sigprocmask(SIG_BLOCK, &asked, nullptr);
            const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
            const bool held = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0;
            if (::write(ready[1], held ? "y" : "n", 1) != 1 || !held) ::_exit(1);
            int signal = 0;
            ::sigwait(&asked, &signal);
            const struct timespec halfsecond = {0, 500000000};
            ::nanosleep(&halfsecond, nullptr);
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            ::pause();
        }
        ::close(ready[1]);
        char answer = 'n';
        held_ = child_ > 0 && ::read(ready[0], &answer, 1) == 1 && answer == 'y';
        ::close(ready[0]);
    }
    WriteLeaseHolder(const WriteLeaseHolder&) = delete;
    WriteLeaseHolder& operator=(const WriteLeaseHolder&) = delete;
    ~WriteLeaseHolder() {
        if (child_ <= 0) return;
        ::kill(child_, SIGKILL);
        ::waitpid(child_, nullptr, 0);
    }
    bool held() const { return held_; }

private:
    pid_t child_ = -1;
    bool held_ = false;
};

// A file under another program's write lease is read once the lease is given up, by a copy, a
// comparison and a whole read alike, where an open that did not wait would fail.
TEST(Leases, ReadsOfAFileUnderAWriteLeaseWaitForItToBeGivenUp) {
    ScratchFolder scratch;
    const std::string leased = scratch.file("leased"), copy = scratch.file("copy"),
                      same = scratch.file("same");
    putfile(leased, "leased bytes");
    putfile(same, "leased bytes");
    const std::pair<const char*, std::function<bool()>> reads[] = {
        {"copy",
         [&] { return copyfilecontents(leased, copy) && filebytes(copy) == "leased bytes"; }},
        {"compare", [&] { return equalfilecontents(leased, same); }},
        {"whole read",
         [&] {
             std::string text;
             return readwholefile(text, leased) && text == "leased bytes";
         }},
        {"text read",
         [&] {
             std::string text;
             return readtextfile(leased, text) && text == "leased bytes";
         }},
    };
    for (const auto& [name, read] : reads) {
        const WriteLeaseHolder holder(leased);
        if (!holder.held()) GTEST_SKIP() << "no write lease can be taken here";
        const auto started = std::chrono::steady_clock::now();
        EXPECT_TRUE(read()) << name;
        EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(450))
            << name;
    }
}

// Fills the file system of the folder as a full disk is filled, then gives back about the spare
// bytes. ext4 reuses the blocks a file gave back only once its journal has committed that.
bool fillbutfor(const std::string& folder, off_t spare) {
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string block(65536, 'f');
    off_t size = 0;
    ssize_t put;
    while ((put = ::write(fd, block.data(), block.size())) > 0) size += put;
    const bool full = put < 0 && errno == ENOSPC && size > spare &&
                      ::ftruncate(fd, size - spare) == 0 && ::fsync(fd) == 0;
    ::close(fd);
    ::sync();
    return full;
}

// A file mounted onto its name from a full disk (as containers mount single configuration files),
// and another user's file in a folder she may not write, are written in place: every whole-file
// write there (a picture too), and a copy into part of it that grows it, that finds no room for
// its new bytes fails with the file as it was, its old bytes and size. ext4 keeps what part of the
// room it found; the file is cut back. So is a file of root's that she may write, whose time she
// could not set back, also by an append.
TEST(WholeFileWrites, AFileWrittenInPlaceOnAFullDiskKeepsItsOldBytes) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const std::string image = scratch.file("volume.img"), volume = scratch.file("volume"),
                      mounted = scratch.file("mounted"), larger = scratch.file("larger"),
                      closed = volume + "/closed", hers = closed + "/hers",
                      theirs = closed + "/theirs", mountedholes = scratch.file("mountedholes");
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    const std::string old(100000, 'o'), text(200000, 'n');
    putfile(mounted, "hidden");
    putfile(mountedholes, "hidden");
    putfile(larger, text);
    ASSERT_EQ(::chmod(larger.c_str(), 0644), 0);
    ostrel::platform::PixelImage picture;
    ASSERT_TRUE(ostrel::platform::makeblackimage(250, 200, picture));
    constexpr auto bmp = ostrel::platform::ImageFormat::bmp;
    const auto writes = [&](const std::string& target) {
        return std::vector<std::function<bool()>>{
            [&, target] { return writetextfile("wt", text, target); },
            [&, target] { return writetextlines(target, {text}); },
            [&, target] { return copyfilecontents(larger, target); },
            [&, target] { return movefilebycopy(larger, target); },
            [&, target] { return ostrel::platform::saveimagefile(target, picture, bmp); },
            // A copy into part of the file that grows it.
            [&, target] { return copyfilepart(larger, target, 50000, 0, 200000); },
        };
    };
    // Its time of change and its set-user-id bit too (ext4 takes that away from its owner's file
    // for a room refused): a failed write changed nothing.
    const struct timespec oldtimes[2] = {{1000000000, 0}, {1000000000, 0}};
    const auto keptold = [&](const std::string& target, mode_t mode = 04755) {
        struct stat status {};
        return ::stat(target.c_str(), &status) == 0 && status.st_size == 100000 &&
               (status.st_mode & 07777) == mode && status.st_mtim.tv_sec == 1000000000 &&
               status.st_mtim.tv_nsec == 0 && filebytes(target) == old;
    };
    const auto body = [&]() -> int {
        const std::string data = volume + "/data", holes = volume + "/holes";
        putfile(data, old);
        putfile(holes, "head");
        if (::mkdir(closed.c_str(), 0755) != 0) return 70;
        putfile(hers, old);
        putfile(theirs, old);
        if (::chown(hers.c_str(), otheruser, othergroup) != 0 ||
            ::chmod(theirs.c_str(), 0666) != 0 ||
            ::utimensat(AT_FDCWD, theirs.c_str(), oldtimes, 0) != 0 ||
            ::chmod(hers.c_str(), 04755) != 0 || ::chmod(data.c_str(), 04755) != 0 ||
            ::truncate(holes.c_str(), 1 << 20) != 0 ||
            ::utimensat(AT_FDCWD, data.c_str(), oldtimes, 0) != 0 ||
            ::utimensat(AT_FDCWD, hers.c_str(), oldtimes, 0) != 0 ||
            ::utimensat(AT_FDCWD, holes.c_str(), oldtimes, 0) != 0 || !fillbutfor(volume, 32768) ||
            ::mount(data.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(holes.c_str(), mountedholes.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return 70;
        }
        int failures = 0;
        const std::vector<std::function<bool()>> mine = writes(mounted);
        for (size_t i = 0; i < mine.size(); ++i) {
            if (mine[i]() || !keptold(mounted)) failures |= 1 << i;
        }
        // A file with holes needs room for new bytes fewer than its old ones.
        struct stat holed {};
        if (writetextfile("wt", text, mountedholes) || ::stat(mountedholes.c_str(), &holed) != 0 ||
            holed.st_size != 1 << 20 || holed.st_mtim.tv_sec != 1000000000 ||
            filebytes(mountedholes).substr(0, 4) != "head") {
            failures |= 1 << 7;
        }
        const int code = exitcodeinchild([&] {
            if (!becomeotheruser()) return 77;
            if (::access(hers.c_str(), W_OK) != 0) return 78;
            int herfailures = 0;
            const std::vector<std::function<bool()>> herwrites = writes(hers);
            for (size_t i = 0; i < herwrites.size(); ++i) {
                if (herwrites[i]() || !keptold(hers)) herfailures |= 1 << i;
            }
            const std::vector<std::function<bool()>> rootswrites = writes(theirs);
            for (size_t i = 0; i < rootswrites.size(); ++i) {
                if (rootswrites[i]() || !keptold(theirs, 0666)) herfailures |= 1 << (i + 6);
            }
            // An append too, which a look at the room refuses before it reaches the file; one
            // that fits is written.
            if (writetextfile("ab", text, theirs) || !keptold(theirs, 0666)) {
                herfailures |= 1 << 12;
            }
            if (!writetextfile("ab", "+", theirs) || filebytes(theirs) != old + "+") {
                herfailures |= 1 << 13;
            }
            // An exit code keeps eight bits, and 77 means a skip: the failures are told here.
            if (herfailures != 0) std::fprintf(stderr, "her writes: %#x\n", herfailures);
            return herfailures == 0 ? 0 : 1;
        });
        if (code == 77 || code == 78) {
            std::fprintf(stderr, "user %d cannot write %s here\n", otheruser, hers.c_str());
        } else if (code != 0) {
            failures |= 1 << 8;
        }
        if (!pathexists(larger)) failures |= 1 << 9;
        for (const std::string& name : foldernames(scratch.path())) {
            if (name[0] == '.') failures |= 1 << 10;
        }
        // An exit code keeps eight bits, and 77 means a skip: the failures are told here.
        if (failures != 0) std::fprintf(stderr, "failures: %#x\n", failures);
        return failures == 0 ? 0 : 1;
    };
    struct Volume {
        const char* name;
        std::function<int()> run;
    };
    const Volume volumes[] = {
        {"tmpfs", [&] { return withotherfilesystem(volume, body, "size=1m,mode=0755"); }},
        {"ext4", [&] { return onext4volume(image, volume, body); }},
        {"btrfs", [&] { return onbtrfsvolume(image, volume, body); }},
        {"xfs", [&] { return onxfsvolume(image, volume, body); }},
    };
    for (const Volume& each : volumes) {
        const int code = each.run();
        if (code == 77) {
            std::fprintf(stderr, "%s: cannot be mounted here, or no other user\n", each.name);
            continue;
        }
        EXPECT_EQ(code, 0) << each.name;
    }
}

// A file system that copies on write (btrfs) writes an overwritten block anew elsewhere, and so
// does XFS a block its file shares with another (cp --reflink): room for the file's blocks set
// aside does not cover it. With about 400 KB free, every rewrite in place of a file of 1 MB (a
// file mounted onto its name, another user's file in a folder she may not write, and her own file
// there: text, lines, bytes, a copy, a move, a picture, a part copied over the file or growing it)
// is refused before a byte changes, the file as it was, its bytes, size and time; a rewrite the
// room holds is written.
TEST(WholeFileWrites, AFileRewrittenInPlaceOnADiskThatCopiesOnWriteKeepsItsOldBytes) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const std::string image = scratch.file("volume.img"), volume = scratch.file("volume"),
                      mounted = scratch.file("mounted"), larger = scratch.file("larger"),
                      closed = volume + "/closed";
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    constexpr size_t megabyte = 1 << 20;
    const std::string old(megabyte, 'o'), text(megabyte, 'n');
    putfile(mounted, "hidden");
    putfile(larger, text);
    ASSERT_EQ(::chmod(larger.c_str(), 0644), 0);
    ostrel::platform::PixelImage picture;
    ASSERT_TRUE(ostrel::platform::makeblackimage(512, 512, picture));
    const auto writes = [&](const std::string& target) {
        return std::vector<std::function<bool()>>{
            [&, target] { return writetextfile("wt", text, target); },
            [&, target] { return writetextlines(target, {text}); },
            [&, target] { return writebinaryfile(text, target); },
            [&, target] { return copyfilecontents(larger, target); },
            [&, target] { return movefilebycopy(larger, target); },
            [&, target] {
                return ostrel::platform::saveimagefile(target, picture,
                                                       ostrel::platform::ImageFormat::bmp);
            },
            [&, target] { return copyfilepart(larger, target, 0, 0, megabyte); },
            [&, target] { return copyfilepart(larger, target, 4096, 0, megabyte); },
        };
    };
    const struct timespec oldtimes[2] = {{1000000000, 0}, {1000000000, 0}};
    const auto keptold = [&](const std::string& target) {
        struct stat status {};
        return ::stat(target.c_str(), &status) == 0 && status.st_size == megabyte &&
               status.st_mtim.tv_sec == 1000000000 && status.st_mtim.tv_nsec == 0 &&
               filebytes(target) == old;
    };
    const auto tried = [&](const std::string& target) {
        int failures = 0;
        const std::vector<std::function<bool()>> each = writes(target);
        for (size_t i = 0; i < each.size(); ++i) {
            if (each[i]() || !keptold(target)) failures |= 1 << i;
        }
        return failures;
    };
    bool shared = false;
    const auto body = [&]() -> int {
        const std::string data = volume + "/data", hers = closed + "/hers",
                          theirs = closed + "/theirs";
        if (::mkdir(closed.c_str(), 0755) != 0) return 70;
        for (const std::string& file : {data, hers, theirs}) {
            putfile(file, old);
            if (shared && !commandsucceeds("cp --reflink=always \"$1\" \"$1.twin\"", {file})) {
                return 77;
            }
            if (::utimensat(AT_FDCWD, file.c_str(), oldtimes, 0) != 0) return 70;
        }
        if (::chown(hers.c_str(), otheruser, othergroup) != 0 ||
            ::chmod(theirs.c_str(), 0666) != 0 || !fillbutfor(volume, 400 * 1024) ||
            ::mount(data.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return 70;
        }
        int failures = tried(mounted);
        const int code = exitcodeinchild([&] {
            if (!becomeotheruserreaching(closed)) return 77;
            return tried(hers) | tried(theirs);
        });
        if (code == 77) {
            std::fprintf(stderr, "user %d cannot write here\n", otheruser);
        } else if (code != 0) {
            std::fprintf(stderr, "her writes: %#x\n", code);
            failures |= 1 << 8;
        }
        if (!pathexists(larger)) failures |= 1 << 9;
        if (!writetextfile("wt", text.substr(0, 100000), mounted) ||
            filebytes(mounted) != text.substr(0, 100000)) {
            failures |= 1 << 10;
        }
        if (failures != 0) std::fprintf(stderr, "failures: %#x\n", failures);
        return failures == 0 ? 0 : 1;
    };
    struct Volume {
        const char* name;
        bool shared;
        std::function<int()> run;
    };
    const Volume volumes[] = {
        {"btrfs", false, [&] { return onbtrfsvolume(image, volume, body); }},
        {"xfs", true, [&] { return onxfsvolume(image, volume, body); }},
    };
    for (const Volume& each : volumes) {
        shared = each.shared;
        putfile(larger, text);
        const int code = each.run();
        if (code == 77) {
            std::fprintf(stderr, "%s: cannot be mounted here (needs loop devices)\n", each.name);
            continue;
        }
        EXPECT_EQ(code, 0) << each.name;
    }
}

// The room a volume still has for a user, in bytes.
off_t freeroom(const std::string& folder) {
    struct statvfs volume {};
    if (::statvfs(folder.c_str(), &volume) != 0) return -1;
    return static_cast<off_t>(volume.f_bavail * volume.f_frsize);
}

// Another user's file that she may write, in a folder she may not (so written in place), before
// her writes: its bytes and time, which a refused write keeps.
struct TheirFile {
    std::string path;
    std::string old;
    bool keptold() const {
        struct stat status {};
        return ::stat(path.c_str(), &status) == 0 &&
               status.st_size == static_cast<off_t>(old.size()) &&
               status.st_mtim.tv_sec == 1000000000 && status.st_mtim.tv_nsec == 0 &&
               filebytes(path) == old;
    }
};

// Makes the file with the old bytes and an old time, shared with a copy of it where asked.
bool maketheirs(const TheirFile& file, bool shared) {
    const struct timespec oldtimes[2] = {{1000000000, 0}, {1000000000, 0}};
    putfile(file.path, file.old);
    return ::chmod(file.path.c_str(), 0666) == 0 &&
           (!shared || commandsucceeds("cp --reflink=always \"$1\" \"$1.twin\"", {file.path})) &&
           ::utimensat(AT_FDCWD, file.path.c_str(), oldtimes, 0) == 0;
}

// A part copied into a file with holes (a disk image, a database) written in place needs room for
// the blocks it writes, not for the holes it leaves alone: with 1 MB free, 10 bytes patched into a
// file of 3 GB that holds a few, and 10 bytes that grow it, are written, its holes kept.
TEST(WholeFileWrites, APartWrittenInPlaceNeedsRoomOnlyForTheBlocksItWrites) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const std::string image = scratch.file("volume.img"), volume = scratch.file("volume"),
                      part = scratch.file("part");
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    putfile(part, "0123456789");
    ASSERT_EQ(::chmod(part.c_str(), 0644), 0);
    constexpr off_t gigabyte = off_t{1} << 30, within = 5 * gigabyte / 2, end = 3 * gigabyte;
    const int code = onext4volume(image, volume, [&]() -> int {
        const std::string closed = volume + "/closed", hers = volume + "/hers";
        const TheirFile holes{closed + "/holes", ""};
        if (::mkdir(closed.c_str(), 0755) != 0 || ::mkdir(hers.c_str(), 0755) != 0 ||
            ::chown(hers.c_str(), otheruser, othergroup) != 0 || !maketheirs(holes, false) ||
            ::truncate(holes.path.c_str(), end) != 0) {
            return 70;
        }
        const int fd = ::open(holes.path.c_str(), O_WRONLY | O_CLOEXEC);
        const bool written = fd >= 0 && ::pwrite(fd, "xxxxxxxxxxxxxxxxxxxx", 20, within) == 20;
        if (fd >= 0) ::close(fd);
        if (!written) return 70;
        return exitcodeinchild([&] {
            if (!becomeotheruserreaching(hers) || !fillbutfor(hers, 1 << 20)) return 77;
            int failures = 0;
            if (!copyfilepart(part, holes.path, within, 0, 10)) failures |= 1;
            if (!copyfilepart(part, holes.path, end, 0, 10)) failures |= 2;
            struct stat status {};
            char bytes[20] = {};
            const int read = ::open(holes.path.c_str(), O_RDONLY | O_CLOEXEC);
            if (read < 0 || ::pread(read, bytes, 20, within) != 20 ||
                std::string(bytes, 20) != "0123456789xxxxxxxxxx" || ::fstat(read, &status) != 0 ||
                status.st_size != end + 10 || status.st_blocks * 512 > (1 << 20)) {
                failures |= 4;
            }
            if (read >= 0) ::close(read);
            if (failures != 0) std::fprintf(stderr, "failures: %#x\n", failures);
            return failures;
        });
    });
    if (code == 77) GTEST_SKIP() << "no ext4 volume here (needs loop devices), or no other user";
    EXPECT_EQ(code, 0);
}

// A part copied into the last bytes of a file of the largest size a file system takes (XFS: 8 EiB,
// all of it a hole) is written there: its room is counted without an offset past the largest.
TEST(WholeFileWrites, APartWrittenIntoTheLastBytesOfTheLargestFileIsWritten) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    const std::string image = scratch.file("volume.img"), volume = scratch.file("volume"),
                      part = scratch.file("part"), largest = volume + "/largest";
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    putfile(part, "01234");
    constexpr off_t size = std::numeric_limits<off_t>::max(), at = size - 7;
    const int code = onxfsvolume(image, volume, [&]() -> int {
        const int fd = ::open(largest.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const bool made = fd >= 0 && ::ftruncate(fd, size) == 0;
        if (fd >= 0) ::close(fd);
        if (!made) return 77;
        if (!copyfilepart(part, largest, at, 0, 5)) return 1;
        char bytes[7] = {};
        const int read = ::open(largest.c_str(), O_RDONLY | O_CLOEXEC);
        const bool there = read >= 0 && ::pread(read, bytes, 7, at) == 7 &&
                           std::string(bytes, 7) == std::string("01234\0\0", 7);
        if (read >= 0) ::close(read);
        return there ? 0 : 2;
    });
    if (code == 77) GTEST_SKIP() << "no XFS volume here, or no file of the largest size";
    EXPECT_EQ(code, 0);
}

// At the edge of the room, where the volume's free room holds the data written but not what the
// file system takes beside it, a write in place of another user's file is done whole or refused
// with the file untouched, its time too: XFS sets room aside for its block map with every
// allocation, and more where it writes shared blocks anew; a btrfs quota group bounds the room of
// its subvolume, which the volume's free room does not tell. One that needs no new block is done
// whatever the free room (XFS would count a reservation of blocks the file has as new room).
TEST(WholeFileWrites, AWriteInPlaceAtTheEdgeOfTheRoomIsWholeOrRefusedUntouched) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const std::string image = scratch.file("volume.img"), volume = scratch.file("volume"),
                      sources = scratch.file("sources"), source = sources + "/source";
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    // Hers: she makes her source of the size the room gives.
    ASSERT_EQ(::mkdir(sources.c_str(), 0755), 0);
    ASSERT_EQ(::chown(sources.c_str(), otheruser, othergroup), 0);
    constexpr off_t kilobyte = 1024, megabyte = 1 << 20, block = 4096;
    struct Case {
        const char* name;
        std::function<int(const std::function<int()>&)> mount;
        std::string folder;  // in the volume, made by prepare where not there
        off_t old;
        bool shared;
        bool filled;                    // to 1 MB of free room, by her
        std::function<bool()> prepare;  // as root, with the file made
        // The bytes written, from the volume's free room for her; and the write.
        std::function<off_t(off_t)> size;
        std::function<bool(const std::string&, off_t)> write;
        bool fits = false;  // must be written: it takes no new room
    };
    const auto copy = [&](const std::string& target, off_t) {
        return copyfilecontents(source, target);
    };
    const auto patch = [&](const std::string& target, off_t size) {
        return copyfilepart(source, target, 0, 0, size);
    };
    const Case cases[] = {
        {"xfs, grown by the free room", [&](auto body) { return onxfsvolume(image, volume, body); },
         "closed", 100 * kilobyte, false, true, [] { return true; },
         [&](off_t free) { return 100 * kilobyte + free; }, copy},
        {"xfs, grown by 2 blocks less", [&](auto body) { return onxfsvolume(image, volume, body); },
         "closed", 100 * kilobyte, false, true, [] { return true; },
         [&](off_t free) { return 100 * kilobyte + free - 2 * block; }, copy},
        {"xfs, shared blocks written anew",
         [&](auto body) { return onxfsvolume(image, volume, body); }, "closed", 2 * megabyte, true,
         true, [] { return true; }, [](off_t free) { return free - 2 * block; }, patch},
        {"btrfs, a quota group's limit",
         [&](auto body) { return onbtrfsvolume(image, volume, body); }, "sub/closed", megabyte,
         false, false,
         [&] {
             return commandsucceeds(
                 "sync && btrfs quota rescan -w \"$1\" >/dev/null && "
                 "btrfs qgroup limit 1500k \"$1/sub\"",
                 {volume});
         },
         [](off_t) { return megabyte; }, copy},
        {"xfs, within the blocks it has",
         [&](auto body) { return onxfsvolume(image, volume, body); }, "closed", 3 * megabyte, false,
         true, [] { return true; }, [](off_t) { return 2 * megabyte; }, copy, true},
    };
    for (const Case& c : cases) {
        const int code = c.mount([&]() -> int {
            const std::string closed = volume + "/" + c.folder, hers = volume + "/hers";
            const TheirFile theirs{closed + "/theirs", std::string(c.old, 'o')};
            if (c.folder.rfind("sub/", 0) == 0 &&
                !commandsucceeds(
                    "btrfs quota enable \"$1\" && btrfs subvolume create \"$1/sub\" >/dev/null",
                    {volume})) {
                return 77;
            }
            if (::mkdir(closed.c_str(), 0755) != 0 || ::mkdir(hers.c_str(), 0755) != 0 ||
                ::chown(hers.c_str(), otheruser, othergroup) != 0 ||
                !maketheirs(theirs, c.shared) || !c.prepare()) {
                return 70;
            }
            return exitcodeinchild([&] {
                if (!becomeotheruserreaching(sources) ||
                    (c.filled && !fillbutfor(hers, megabyte))) {
                    return 77;
                }
                const off_t size = c.size(freeroom(volume));
                const std::string bytes(static_cast<size_t>(size), 'n');
                putfile(source, bytes);
                const bool written = c.write(theirs.path, size);
                const bool whole =
                    written && filebytes(theirs.path).substr(0, bytes.size()) == bytes;
                if (whole || (!written && !c.fits && theirs.keptold())) return 0;
                struct stat status {};
                ::stat(theirs.path.c_str(), &status);
                const std::string now = filebytes(theirs.path);
                std::fprintf(stderr, "%s: %lld bytes %s, now %lld old bytes of %lld, time %lld\n",
                             c.name, static_cast<long long>(size), written ? "written" : "refused",
                             static_cast<long long>(std::count(now.begin(), now.end(), 'o')),
                             static_cast<long long>(now.size()),
                             static_cast<long long>(status.st_mtim.tv_sec));
                return 1;
            });
        });
        if (code == 77) {
            std::fprintf(stderr, "%s: cannot be had here\n", c.name);
            continue;
        }
        EXPECT_EQ(code, 0) << c.name;
    }
}

// Fills the volume of the folder until its free room for a user, as the volume tells it once
// synced, is the room given: btrfs frees no part of an extent that a filler cut short still
// uses, so the last of the room is taken by a second filler.
bool fillleaving(const std::string& folder, off_t room) {
    if (!fillbutfor(folder, 2 * room)) return false;
    const off_t free = freeroom(folder);
    if (free < room) return false;
    putfile(folder + "/filler2", std::string(static_cast<size_t>(free - room), 'f'));
    ::sync();
    return true;
}

// btrfs counts a block written in its free room only once it commits it (every few seconds). With
// about 400 KB free, a rewrite in place of 200 KB right after a write that took the room is whole
// or refused with the file as it was, its bytes, size and time: where the room went to its own
// temporary file (a file mounted onto its name gets its new bytes whole beside it first, and they
// then need new blocks again to go over the old ones), and where it went to a file the user wrote
// a moment before. A rewrite that both fit is written.
TEST(WholeFileWrites, ARewriteInPlaceOnBtrfsCountsTheRoomTakenJustBefore) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const std::string image = scratch.file("volume.img"), volume = scratch.file("volume"),
                      mounted = volume + "/mounted", larger = scratch.file("larger");
    ASSERT_EQ(::mkdir(volume.c_str(), 0755), 0);
    constexpr size_t kilobyte = 1024;
    const std::string text(200 * kilobyte, 'n');
    putfile(larger, text);
    ASSERT_EQ(::chmod(larger.c_str(), 0644), 0);
    const auto body = [&]() -> int {
        const std::string closed = volume + "/closed", hers = volume + "/hers";
        const TheirFile data{volume + "/data", std::string(200 * kilobyte, 'o')},
            theirs{closed + "/theirs", data.old};
        putfile(mounted, "hidden");
        if (::mkdir(closed.c_str(), 0755) != 0 || ::mkdir(hers.c_str(), 0755) != 0 ||
            ::chown(hers.c_str(), otheruser, othergroup) != 0 || !maketheirs(data, false) ||
            !maketheirs(theirs, false) || !fillleaving(volume, 380 * kilobyte) ||
            ::mount(data.path.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return 70;
        }
        const TheirFile bound{mounted, data.old};
        const auto wholeorkept = [&](bool written, const TheirFile& file) {
            return written ? filebytes(file.path) == text : file.keptold();
        };
        int failures = 0;
        if (!wholeorkept(writebinaryfile(text, mounted), bound)) failures |= 1;
        if (!wholeorkept(copyfilecontents(larger, mounted), bound)) failures |= 2;
        const int code = exitcodeinchild([&] {
            if (!becomeotheruserreaching(hers)) return 77;
            const bool before = writebinaryfile(std::string(240 * kilobyte, 'h'), hers + "/new");
            return before && wholeorkept(writebinaryfile(text, theirs.path), theirs) ? 0 : 1;
        });
        if (code == 77) {
            std::fprintf(stderr, "user %d cannot write here\n", otheruser);
        } else if (code != 0) {
            failures |= 4;
        }
        ::unlink((hers + "/new").c_str());
        const std::string small(100 * kilobyte, 's');
        if (!writebinaryfile(small, mounted) || filebytes(mounted) != small) failures |= 8;
        if (failures != 0) std::fprintf(stderr, "failures: %#x\n", failures);
        return failures == 0 ? 0 : 1;
    };
    const int code = onbtrfsvolume(image, volume, body);
    if (code == 77) GTEST_SKIP() << "no btrfs volume here (needs loop devices)";
    EXPECT_EQ(code, 0);
}

// Files of /proc say their size is 0 and hold more; /etc/mtab is a link to one.
TEST(WholeReads, FilesThatSayTheirSizeIs0AreCopiedAndComparedWhole) {
    ScratchFolder scratch;
    const std::string copy = scratch.file("copy"), part = scratch.file("part"),
                      backups = scratch.file("backups");
    for (const char* source : {"/proc/version", "/etc/mtab"}) {
        const std::string expected = filebytes(source);
        if (expected.empty()) continue;
        EXPECT_EQ(getfilesize(source), 0) << source;
        EXPECT_EQ(getcopysize(source), static_cast<int64_t>(expected.size())) << source;
        ASSERT_TRUE(copyfilecontents(source, copy)) << source;
        EXPECT_EQ(filebytes(copy), expected) << source;
        EXPECT_TRUE(equalfilecontents(source, copy)) << source;
        ASSERT_TRUE(copyfilepart(source, part, 0, 1, getcopysize(source) - 1)) << source;
        EXPECT_EQ(filebytes(part), expected.substr(1)) << source;
        const std::string backup = makebackupcopy(source, backups);
        ASSERT_NE(backup, "") << source;
        EXPECT_EQ(filebytes(backup), expected) << source;
    }
    putfile(copy, filebytes("/proc/version") + "more");
    EXPECT_FALSE(equalfilecontents("/proc/version", copy));
    putfile(copy, "");
    EXPECT_FALSE(equalfilecontents("/proc/version", copy));
    EXPECT_FALSE(equalfilecontents(copy, "/proc/version"));
    EXPECT_FALSE(equalfilecontents("/proc/version", "/proc/cmdline"));
    EXPECT_TRUE(equalfilecontents(copy, "/dev/null"));
    EXPECT_EQ(getcopysize(scratch.file("missing")), 0);
}

// /proc/self/pagemap says its size is 0 and gives hundreds of gigabytes: read no further than
// a device is. A FIFO has no length to copy or compare: it is not waited on for a writer. In a
// child that the alarm ends where a read goes on for ever.
TEST(WholeReads, AnEndlessFileIsReadNoFurtherThanADeviceAndAFifoIsNeverWaitedFor) {
    ScratchFolder scratch;
    const std::string fifo = scratch.file("fifo"), copy = scratch.file("copy");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    putfile(copy, "");
    const bool haspagemap = pathexists("/proc/self/pagemap");
    const int code = exitcodeinchild([&] {
        ::alarm(20);
        int failures = 0;
        if (equalfilecontents(fifo, copy) || equalfilecontents(copy, fifo)) failures |= 1;
        if (copyfilecontents(fifo, copy) || makebackupcopy(fifo, "") != "") failures |= 2;
        if (haspagemap && (equalfilecontents("/proc/self/pagemap", "/proc/self/pagemap") ||
                           getcopysize("/proc/self/pagemap") != 0)) {
            failures |= 4;
        }
        return failures;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(foldernames(scratch.path()), (std::vector<std::string>{"copy", "fifo"}));
}

}  // namespace
}  // namespace vivuzaderez
