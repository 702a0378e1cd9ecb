// Atomic file writes: replacement through a temporary file, appends cut back, special files
// written in place, and the registry a signal handler works off.
#include "platform/atomicfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/descriptorio.h"
#include "platform/tests/delayedlook.h"
#include "platform/tests/heldlease.h"
#include "platform/tests/plantedfolder.h"
#include "platform/tests/scratchfolder.h"
#include "platform/tests/systemcallcount.h"
#include "platform/tests/systemcallseam.h"
#include "platform/tests/writetext.h"
#include "platform/textencoding.h"
#include "platform/unfinishedwrites.h"

namespace ostrel::platform {
namespace {

using namespace ostrel::testing;
using Names = std::vector<std::string>;

// Appends text through a descriptor of its own, as another process would.
void appendaside(const std::string& path, const std::string& text) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0) << path;
    EXPECT_TRUE(writeall(fd, text.data(), text.size()));
    ::close(fd);
}

struct stat statusof(const std::string& path) {
    struct stat status {};
    EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
    return status;
}

TEST(AtomicFileWrite, ReplacesOnlyAtCommitKeepingModeAndLinks) {
    ScratchFolder scratch;
    const std::string file = scratch.file("a");
    putfile(file, "old");
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(::symlink("a", scratch.file("link").c_str()), 0);
    {
        AtomicFileWrite write(scratch.file("link"));
        ASSERT_TRUE(writetext(write, "new"));
        EXPECT_TRUE(write.replaces());
        EXPECT_EQ(write.target(), scratch.file("a"));
        EXPECT_EQ(filebytes(file), "old");  // nothing shows before the commit
        EXPECT_EQ(foldernames(scratch.path()).size(), 3u);
        ASSERT_TRUE(write.commit());
    }
    EXPECT_EQ(filebytes(file), "new");
    EXPECT_EQ(modeof(file), 0640u);
    struct stat status;
    ASSERT_EQ(::lstat(scratch.file("link").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));

    // A new file, also one a dangling link names, gets the umask's mode.
    UmaskScope mask(027);
    ASSERT_EQ(::symlink("made", scratch.file("dangling").c_str()), 0);
    for (const char* name : {"fresh", "dangling"}) {
        AtomicFileWrite write(scratch.file(name));
        ASSERT_TRUE(writetext(write, name)) << name;
        ASSERT_TRUE(write.commit()) << name;
    }
    EXPECT_EQ(filebytes(scratch.file("fresh")), "fresh");
    EXPECT_EQ(filebytes(scratch.file("made")), "dangling");
    EXPECT_EQ(modeof(scratch.file("fresh")), 0640u);
    EXPECT_EQ(foldernames(scratch.path()), (Names{"a", "dangling", "fresh", "link", "made"}));
}

// The temporary file's name holds as much of the file's name as fits, cut between two
// characters: a volume that keeps names in UTF-16 (exFAT) refuses a name that is not UTF-8.
TEST(AtomicFileWrite, TheTemporaryNameCutsTheNameBetweenCharacters) {
    ScratchFolder scratch;
    const auto repeated = [](const std::string& text, int count) {
        std::string result;
        for (int i = 0; i < count; ++i) result += text;
        return result;
    };
    const struct {
        std::string name;
        size_t kept;  // bytes of the name in the temporary name
    } cases[] = {
        {repeated("\xC3\xA9", 127) + "x", 242},    {"x" + repeated("\xE2\x82\xAC", 84), 241},
        {repeated("\xF0\x9F\x98\x80", 63), 240},   {std::string(255, 'n'), 243},
        {std::string(242, 'n') + "\xC3\xA9", 242},
    };
    for (const auto& c : cases) {
        const std::string file = scratch.file(c.name);
        putfile(file, "old");
        {
            AtomicFileWrite write(file);
            ASSERT_TRUE(writetext(write, "new")) << c.name;
            ASSERT_TRUE(write.replaces()) << c.name;
            const Names names = foldernames(scratch.path());
            ASSERT_EQ(names.size(), 2u) << c.name;
            const std::string& temporary = names[0] == c.name ? names[1] : names[0];
            EXPECT_EQ(temporary.substr(0, c.kept + 2), "." + c.name.substr(0, c.kept) + ".")
                << c.name;
            EXPECT_EQ(temporary.size(), c.kept + 12) << temporary;
            EXPECT_TRUE(iswellformedutf8(temporary)) << temporary;
            ASSERT_TRUE(write.commit()) << c.name;
        }
        EXPECT_EQ(filebytes(file), "new") << c.name;
        EXPECT_EQ(foldernames(scratch.path()), Names{c.name});
        ::unlink(file.c_str());
    }
}

TEST(AtomicFileWrite, AnUnfinishedWriteLeavesTheOldFileWhole) {
    ScratchFolder scratch;
    const std::string file = scratch.file("data");
    const std::string old(1000, 'o');
    putfile(file, old);
    {
        AtomicFileWrite write(file);
        ASSERT_TRUE(writetext(write, "never committed"));
    }
    EXPECT_EQ(filebytes(file), old);
    {
        FileSizeLimit limit(4096);
        AtomicFileWrite write(file);
        EXPECT_FALSE(writetext(write, std::string(8192, 'n')));
    }
    EXPECT_EQ(filebytes(file), old);
    {
        FileSizeLimit limit(1024);
        AtomicFileWrite write(file, {.kind = WriteKind::append});
        EXPECT_FALSE(write.replaces());
        EXPECT_FALSE(writetext(write, std::string(100, 'a')));
    }
    EXPECT_EQ(filebytes(file), old);
    EXPECT_EQ(foldernames(scratch.path()), Names{"data"});

    AtomicFileWrite nofolder(scratch.file("missing/data"));
    EXPECT_FALSE(nofolder.isopen());
    EXPECT_EQ(nofolder.error(), ENOENT);
    EXPECT_FALSE(AtomicFileWrite("").isopen());
    EXPECT_EQ(AtomicFileWrite(scratch.path() + "/").error(), EISDIR);
}

TEST(AtomicFileWrite, WhatIsNoRegularFileIsWrittenInPlace) {
    ScratchFolder scratch;
    OpenFifo fifo(scratch.file("fifo"));
    for (WriteKind kind : {WriteKind::replace, WriteKind::append, WriteKind::update}) {
        AtomicFileWrite write(scratch.file("fifo"), {.kind = kind});
        EXPECT_FALSE(write.replaces());
        ASSERT_TRUE(writetext(write, "bytes"));
        EXPECT_TRUE(write.commit());
        EXPECT_EQ(fifo.drain(), "bytes");
    }
    // A write that may not go in place does not go there either.
    AtomicFileWrite replacing(scratch.file("fifo"), {.inplaceallowed = false});
    EXPECT_FALSE(replacing.isopen());
    EXPECT_EQ(replacing.error(), EPERM);
    EXPECT_TRUE(fifo.isfifo());

    Names expected{"fifo"};

    // A device that takes nothing (a node of /dev/full, where one can be made): the write
    // fails, the node stays.
    const std::string full = scratch.file("full");
    if (::mknod(full.c_str(), S_IFCHR | 0666, ::makedev(1, 7)) == 0) {
        expected.push_back("full");
        AtomicFileWrite write(full);
        EXPECT_FALSE(writetext(write, "x"));
        struct stat status;
        ASSERT_EQ(::lstat(full.c_str(), &status), 0);
        EXPECT_TRUE(S_ISCHR(status.st_mode));
    }
    EXPECT_EQ(foldernames(scratch.path()), expected);
}

// A write the system cuts short (a signal, a file system's own limit per call) goes on with the
// rest, not with the start again.
TEST(AtomicFileWrite, AWriteTheSystemCutsShortGoesOnWithTheRest) {
    ScratchFolder scratch;
    const std::string file = scratch.file("data");
    std::string text;
    for (int line = 0; text.size() < 100000; ++line) text += std::to_string(line) + "\n";
    for (WriteKind kind : {WriteKind::replace, WriteKind::update, WriteKind::rewrite}) {
        SCOPED_TRACE(static_cast<int>(kind));
        putfile(file, "old");
        std::vector<size_t> asked;
        {
            AtomicFileWrite write(file, {.kind = kind});
            // The first block is halved, the rest taken whole.
            InsteadOfWrite seam([&](int fd, const void* data, size_t size) -> ssize_t {
                asked.push_back(size);
                return systemwrite(fd, data, asked.size() == 1 ? size / 2 : size);
            });
            ASSERT_TRUE(writetext(write, text));
            ASSERT_TRUE(write.commit());
        }
        EXPECT_EQ(asked, (std::vector<size_t>{text.size(), text.size() - text.size() / 2}));
        EXPECT_EQ(filebytes(file), text);
    }
    EXPECT_EQ(foldernames(scratch.path()), Names{"data"});
}

TEST(UnfinishedWrites, SignalHandlerWorkRemovesTemporariesAndCutsAppendsBack) {
    ScratchFolder scratch;
    putfile(scratch.file("replaced"), "old");
    putfile(scratch.file("appended"), "kept");
    AtomicFileWrite replacing(scratch.file("replaced"));
    AtomicFileWrite appending(scratch.file("appended"), {.kind = WriteKind::append});
    AtomicFileWrite done(scratch.file("done"));
    ASSERT_TRUE(writetext(replacing, "partial"));
    ASSERT_TRUE(writetext(appending, " and more"));
    ASSERT_TRUE(writetext(done, "whole"));
    ASSERT_TRUE(done.commit());
    EXPECT_EQ(foldernames(scratch.path()).size(), 4u);

    undounfinishedwrites();
    EXPECT_EQ(foldernames(scratch.path()), (Names{"appended", "done", "replaced"}));
    EXPECT_EQ(filebytes(scratch.file("replaced")), "old");
    EXPECT_EQ(filebytes(scratch.file("appended")), "kept");
    EXPECT_EQ(filebytes(scratch.file("done")), "whole");
}

TEST(AtomicFileWrite, AFailedAppendTakesOffOnlyItsOwnBytesWhileTheyEndTheFile) {
    ScratchFolder scratch;
    const std::string file = scratch.file("log");
    struct Case {
        const char* name;
        std::function<void()> between;  // after the append's write, before its undoing
        std::function<void()> undo;     // ends the write without a commit
        std::string left;
    };
    std::unique_ptr<AtomicFileWrite> write;
    const auto destroy = [&] { write.reset(); };
    const auto signal = [&] {
        undounfinishedwrites();
        write.reset();
    };
    const auto other = [&] { appendaside(file, "+other"); };
    const Case cases[] = {
        {"alone, destroyed", [] {}, destroy, "kept"},
        {"alone, at a signal", [] {}, signal, "kept"},
        {"followed by another writer, destroyed", other, destroy, "kept mine+other"},
        {"followed by another writer, at a signal", other, signal, "kept mine+other"},
    };
    for (const Case& c : cases) {
        putfile(file, "kept");
        write = std::make_unique<AtomicFileWrite>(file, WriteOptions{.kind = WriteKind::append});
        ASSERT_TRUE(writetext(*write, " mine")) << c.name;
        c.between();
        c.undo();
        EXPECT_EQ(filebytes(file), c.left) << c.name;
    }

    // Bytes another writer added before the append stay when it fails part way.
    putfile(file, std::string(1000, 'o'));
    {
        FileSizeLimit limit(1024);
        AtomicFileWrite failing(file, {.kind = WriteKind::append});
        appendaside(file, "other");
        EXPECT_FALSE(writetext(failing, std::string(100, 'a')));
        EXPECT_FALSE(failing.isopen());
        EXPECT_EQ(failing.error(), EFBIG);
    }
    EXPECT_EQ(filebytes(file), std::string(1000, 'o') + "other");

    // A file the append created goes again, also when the run ends by a signal before a byte
    // was written; one another writer wrote to stays.
    const std::string fresh = scratch.file("fresh");
    {
        FileSizeLimit limit(0);
        AtomicFileWrite failing(fresh, {.kind = WriteKind::append});
        EXPECT_FALSE(writetext(failing, "x"));
    }
    {
        AtomicFileWrite created(fresh, {.kind = WriteKind::append});
        ASSERT_TRUE(created.isopen());
        EXPECT_TRUE(pathexists(fresh));
        undounfinishedwrites();
    }
    EXPECT_FALSE(pathexists(fresh));
    {
        AtomicFileWrite created(fresh, {.kind = WriteKind::append});
        ASSERT_TRUE(writetext(created, "mine"));
        appendaside(fresh, "other");
    }
    EXPECT_EQ(filebytes(fresh), "mineother");
    EXPECT_EQ(foldernames(scratch.path()), (Names{"fresh", "log"}));
}

TEST(AtomicFileWrite, TheTemporaryFileIsOnTheDiskBeforeItReplacesTheTarget) {
    ScratchFolder scratch;
    const std::string file = scratch.file("data");
    putfile(file, "old");
    // In a child whose every fsync fails: a commit that did not sync first would succeed.
    const int code = exitcodeinchild([&] {
        if (!failsystemcalls({__NR_fsync, __NR_fdatasync}, EIO)) return 77;
        AtomicFileWrite write(file);
        if (!writetext(write, "new") || write.commit()) return 1;
        return write.error() == EIO ? 0 : 2;
    });
    if (code == 77) GTEST_SKIP() << "no system-call filter here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(filebytes(file), "old");
    EXPECT_EQ(foldernames(scratch.path()), Names{"data"});
}

// A file system that reports a write it could not make only at the flush of a close (as network
// file systems do): the failed append takes its own bytes off, so that a script that tries again
// writes its line once; a file the append made goes again. Played by a child whose every close
// fails.
TEST(AtomicFileWrite, AnAppendThatFailsAtTheCloseTakesItsBytesOff) {
    ScratchFolder scratch;
    const std::string log = scratch.file("log"), fresh = scratch.file("fresh");
    putfile(log, "old\n");
    const int code = exitcodeinchild([&] {
        if (!failsystemcalls({__NR_close}, EIO)) return 77;
        int failures = 0;
        for (const std::string& path : {log, fresh}) {
            AtomicFileWrite append(path, {.kind = WriteKind::append});
            if (!writetext(append, "line\n") || append.commit()) failures |= 1;
            if (append.error() != EIO) failures |= 2;
        }
        return failures;
    });
    if (code == 77) GTEST_SKIP() << "no system-call filter here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(filebytes(log), "old\n");
    EXPECT_EQ(foldernames(scratch.path()), Names{"log"});
}

// A file written whole in place (here through a link of /proc) gets the room for its new bytes
// first; a write that fails then gives the room back, the file keeping its size.
TEST(AtomicFileWrite, AWriteInPlaceThatFailsGivesItsRoomBack) {
    ScratchFolder scratch;
    const std::string file = scratch.file("file");
    putfile(file, "old");
    const OwnedDescriptor open(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_GE(open.get(), 0);
    {
        AtomicFileWrite write("/proc/self/fd/" + std::to_string(open.get()), {.size = 4096});
        ASSERT_TRUE(write.isopen());
        EXPECT_EQ(std::filesystem::file_size(file), 4096u);
        InsteadOfWrite failing([](int, const void*, size_t) -> ssize_t {
            errno = EIO;
            return -1;
        });
        EXPECT_FALSE(writetext(write, "new"));
    }
    EXPECT_EQ(filebytes(file), "old");
}

TEST(AtomicFileWrite, AReplacementKeepsOwnerGroupAndWhatAnInPlaceWriteKeepsOfTheMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0777), 0);
    // The user whose script writes: the file's owner itself, or another user of its group
    // (which may write it and its folder, but cannot give a new file the owner).
    struct Case {
        const char* name;
        uid_t owner;
        gid_t group;
        mode_t mode;
        bool asroot;
    };
    const Case cases[] = {
        {"own file, set-id bits", otheruser, othergroup, 06755, false},
        {"own file, set-group-ID without group execute", otheruser, othergroup, 02664, false},
        {"another user's file", 4242, othergroup, 0664, false},
        {"another user's set-id file", 4242, othergroup, 06775, false},
        {"root writes another user's set-id file", 4242, 4343, 06755, true},
    };
    for (const Case& c : cases) {
        // The kernel's in-place write is the measure of what the mode keeps.
        const std::string measure = scratch.file("measure"), file = scratch.file("file");
        for (const std::string& path : {measure, file}) {
            putfile(path, "old");
            ASSERT_EQ(::chown(path.c_str(), c.owner, c.group), 0);
            ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        }
        const int code = exitcodeinchild([&] {
            if (!c.asroot && !becomeotheruser()) return 77;
            const int fd = ::open(measure.c_str(), O_WRONLY | O_TRUNC);
            if (fd < 0 && errno == EACCES) return 78;
            if (fd < 0 || !writeall(fd, "new", 3) || ::close(fd) != 0) return 2;
            AtomicFileWrite write(file);
            return writetext(write, "new") && write.commit() ? 0 : 1;
        });
        if (code == 77) GTEST_SKIP() << "cannot act as user " << otheruser;
        if (code == 78) GTEST_SKIP() << "user " << otheruser << " cannot reach " << scratch.path();
        ASSERT_EQ(code, 0) << c.name;
        const struct stat made = statusof(file), expected = statusof(measure);
        EXPECT_EQ(filebytes(file), "new") << c.name;
        EXPECT_EQ(made.st_uid, c.owner) << c.name;
        EXPECT_EQ(made.st_gid, c.group) << c.name;
        EXPECT_EQ(made.st_mode & 07777, expected.st_mode & 07777) << c.name;
    }
    EXPECT_EQ(foldernames(scratch.path()), (Names{"file", "measure"}));
}

TEST(AtomicFileWrite, AFileMountedOntoItsNameIsWrittenInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    const std::string source = scratch.file("source"), mounted = scratch.file("mounted");
    putfile(source, "old");
    putfile(mounted, "hidden");
    // In a mount namespace of its own, so that the mount goes with the child.
    const int code = exitcodeinchild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(source.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return 77;
        }
        // Longer than the old content, then shorter: no tail of the longer one stays.
        for (const char* text : {"new content", "short"}) {
            AtomicFileWrite write(mounted);
            if (!writetext(write, text) || !write.commit()) return 1;
            if (filebytes(mounted) != text) return 4;
        }
        AtomicFileWrite refused(mounted, {.inplaceallowed = false});
        if (!writetext(refused, "never") || refused.commit() || refused.error() != EBUSY) return 2;
        // A copy that cannot read its replacement's bytes fails, and writes nothing.
        AtomicFileWrite unread(mounted);
        if (!writetext(unread, "unread") || !failsystemcalls({__NR_read}, EIO)) return 77;
        if (unread.commit() || unread.error() != EIO) return 5;
        return foldernames(scratch.path()) == Names{"mounted", "source"} ? 0 : 3;
    });
    if (code == 77) GTEST_SKIP() << "cannot bind-mount a file in a mount namespace here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(filebytes(source), "short");
    EXPECT_EQ(filebytes(mounted), "hidden");
}

TEST(AtomicFileWrite, AChainOfLinksTheSystemRefusesIsRefusedAndTouchesNothing) {
    ScratchFolder scratch;
    const std::string file = scratch.file("file");
    putfile(file, "CONTENT THAT IS LONGER");
    makelinkchain(scratch, "file", 41);
    const std::string longest = scratch.file("link40"), toolong = scratch.file("link41");
    for (WriteKind kind :
         {WriteKind::replace, WriteKind::append, WriteKind::update, WriteKind::rewrite}) {
        AtomicFileWrite write(toolong, {.kind = kind});
        EXPECT_FALSE(writetext(write, "NEW")) << static_cast<int>(kind);
        EXPECT_EQ(write.error(), ELOOP) << static_cast<int>(kind);
    }
    EXPECT_EQ(filebytes(file), "CONTENT THAT IS LONGER");
    EXPECT_EQ(foldernames(scratch.path()).size(), 42u);

    // Forty links are as many as the system follows.
    AtomicFileWrite write(longest);
    ASSERT_TRUE(writetext(write, "NEW"));
    ASSERT_TRUE(write.commit());
    EXPECT_EQ(filebytes(file), "NEW");
    EXPECT_EQ(foldernames(scratch.path()).size(), 42u);
}

// Another process puts something else under the file's name between two steps of the write: a
// delayed look (the fstatat in its folder) gives it the time.
TEST(AtomicFileWrite, ANameThatTurnsIntoALinkMidWriteIsNotFollowed) {
    ScratchFolder scratch;
    const std::string file = scratch.file("data"), other = scratch.file("other");
    using Call = DelayedLook::Call;
    const auto swapforlink = [&] {
        ASSERT_EQ(::symlink("other", scratch.file("swap").c_str()), 0);
        ASSERT_EQ(::rename(scratch.file("swap").c_str(), file.c_str()), 0);
    };
    struct Case {
        Call call;
        std::string name;
        WriteKind kind;
    };
    const Case cases[] = {
        {Call::fstatat, "data", WriteKind::replace},
        {Call::fstatat, "data", WriteKind::update},
        {Call::fstatat, "data", WriteKind::rewrite},
        {Call::fstatat, "data", WriteKind::append},
    };
    for (const Case& c : cases) {
        const std::string label = c.name + " " + std::to_string(static_cast<int>(c.kind));
        ::unlink(file.c_str());
        putfile(file, "old");
        putfile(other, "OTHER CONTENT");
        {
            DelayedLook look(c.call, c.name, swapforlink);
            AtomicFileWrite write(file, {.kind = c.kind});
            EXPECT_TRUE(look.happened()) << label;
            EXPECT_FALSE(writetext(write, "NEW") && write.commit()) << label;
            EXPECT_EQ(write.error(), ELOOP) << label;
        }
        EXPECT_EQ(filebytes(other), "OTHER CONTENT") << label;
        EXPECT_EQ(foldernames(scratch.path()), (Names{"data", "other"})) << label;
    }

    // A file another writer renamed onto the name meanwhile is the one written.
    ::unlink(file.c_str());
    putfile(file, "old");
    const auto replacebyanother = [&] {
        putfile(scratch.file("another"), "another writer's");
        ASSERT_EQ(::rename(scratch.file("another").c_str(), file.c_str()), 0);
    };
    for (WriteKind kind : {WriteKind::replace, WriteKind::update}) {
        DelayedLook look(Call::fstatat, "data", replacebyanother);
        AtomicFileWrite write(file, {.kind = kind});
        EXPECT_TRUE(look.happened());
        ASSERT_TRUE(writetext(write, "NEW"));
        ASSERT_TRUE(write.commit());
    }
    EXPECT_EQ(filebytes(file), "NEWther writer's");
    EXPECT_EQ(foldernames(scratch.path()), (Names{"data", "other"}));
}

// Between the look at the name and its open another process renames a file of its own onto the
// name: what is written is what is there then, as that file is (its mode, its kind).
TEST(AtomicFileWrite, AFileRenamedOntoTheNameBetweenTheLookAndTheOpenIsLookedAtAgain) {
    ScratchFolder scratch;
    const std::string file = scratch.file("data"), theirs = scratch.file("theirs");
    const auto renameontoname = [&] { ASSERT_EQ(::rename(theirs.c_str(), file.c_str()), 0); };
    for (WriteKind kind : {WriteKind::replace, WriteKind::append}) {
        SCOPED_TRACE(static_cast<int>(kind));
        putfile(file, "old");
        putfile(theirs, "theirs;");
        ASSERT_EQ(::chmod(theirs.c_str(), 0604), 0);
        {
            DelayedLook look(DelayedLook::Call::fstatat, "data", renameontoname);
            AtomicFileWrite write(file, {.kind = kind});
            ASSERT_TRUE(writetext(write, "new"));
            ASSERT_TRUE(write.commit());
            EXPECT_TRUE(look.happened());
        }
        EXPECT_EQ(filebytes(file), kind == WriteKind::append ? "theirs;new" : "new");
        EXPECT_EQ(modeof(file), 0604u);

        // A FIFO with a reader: written in place, never replaced.
        putfile(file, "old");
        OpenFifo fifo(theirs);
        {
            DelayedLook look(DelayedLook::Call::fstatat, "data", renameontoname);
            AtomicFileWrite write(file, {.kind = kind});
            EXPECT_FALSE(write.replaces());
            ASSERT_TRUE(writetext(write, "piped"));
            ASSERT_TRUE(write.commit());
            EXPECT_TRUE(look.happened());
        }
        EXPECT_EQ(fifo.drain(), "piped");
        struct stat status;
        ASSERT_EQ(::lstat(file.c_str(), &status), 0);
        EXPECT_TRUE(S_ISFIFO(status.st_mode));
        EXPECT_EQ(foldernames(scratch.path()), Names{"data"});
        ::unlink(file.c_str());
    }
}

// The folder goes, with the file's name in it, at each moment the write names something in turn,
// while the file lives on by a second name elsewhere: where the folder took no replacement any
// more the write fails with ENOENT, and never goes in place into the file its name no longer
// leads to, reporting success. The file's bytes stay as they were.
TEST(AtomicFileWrite, AWriteWhoseFolderWentWhileTheFileLivesOnElsewhereFails) {
    int removedat = 0;
    for (int moment = 1; moment <= 20; ++moment) {
        SCOPED_TRACE(moment);
        ScratchFolder scratch;
        const std::string folder = scratch.file("folder"), file = folder + "/data";
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        putfile(file, "old");
        ASSERT_EQ(::link(file.c_str(), scratch.file("second").c_str()), 0);
        int calls = 0;
        bool removed = false;
        {
            AroundNaming seam([&](bool after) {
                if (after || ++calls != moment) return;
                removed = ::unlink(file.c_str()) == 0 && ::rmdir(folder.c_str()) == 0;
            });
            AtomicFileWrite write(file);
            if (write.isopen() && writetext(write, "new")) {
                const bool committed = write.commit();
                EXPECT_FALSE(removed && committed);
            } else if (removed) {
                EXPECT_EQ(write.error(), ENOENT);
            }
        }
        EXPECT_EQ(filebytes(scratch.file("second")), "old");
        if (calls < moment) break;
        if (removed) removedat = moment;
    }
    EXPECT_GE(removedat, 2) << "the folder went after the file's open";
}

// The folder went, with the file, after the file was opened: the write fails as a replacement
// would, instead of going in place into a file nobody can reach any more. So in a folder of an
// overlay that merges a lower one, which gives its removed folder a link all the same.
TEST(AtomicFileWrite, AWriteWhoseFolderWentAfterTheOpenFails) {
    ScratchFolder scratch;
    // 0 when the write failed with ENOENT, leaving no file behind.
    const auto writeafterremoval = [](const std::string& parent) {
        const std::string folder = parent + "/folder", file = folder + "/data";
        bool removed = false;
        AroundNaming seam([&](bool after) {
            if (!after || std::exchange(removed, true)) return;
            if (::unlink(file.c_str()) != 0 || ::rmdir(folder.c_str()) != 0) removed = false;
        });
        AtomicFileWrite write(file);
        if (!removed) return 1;
        if (write.isopen() || write.error() != ENOENT) return 2;
        return foldernames(parent) == Names{} ? 0 : 3;
    };
    const std::string folder = scratch.file("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    putfile(folder + "/data", "old");
    EXPECT_EQ(writeafterremoval(scratch.path()), 0);

    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    for (const char* name : {"lower", "upper", "work", "merged", "lower/folder"}) {
        ASSERT_EQ(::mkdir(scratch.file(name).c_str(), 0755), 0);
    }
    putfile(scratch.file("lower/folder/data"), "old");
    const std::string options = "lowerdir=" + scratch.file("lower") +
                                ",upperdir=" + scratch.file("upper") +
                                ",workdir=" + scratch.file("work");
    const int code = exitcodeinchild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("overlay", scratch.file("merged").c_str(), "overlay", 0, options.c_str()) !=
                0) {
            return 77;
        }
        return writeafterremoval(scratch.file("merged"));
    });
    if (code == 77) GTEST_SKIP() << "cannot mount an overlay in a mount namespace here";
    EXPECT_EQ(code, 0);
}

// A program's standard output may be a file without a name (a deleted file, a memfd, an
// O_TMPFILE file, as test harnesses give it): an append through a link of /proc to it is
// written once, its file being where the link still leads.
TEST(AtomicFileWrite, AnAppendThroughALinkOfProcToAFileWithoutANameIsWrittenOnce) {
    ScratchFolder scratch;
    const struct {
        const char* name;
        std::function<int()> make;
    } cases[] = {
        {"a deleted file",
         [&] {
             const std::string path = scratch.file("deleted");
             const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
             ::unlink(path.c_str());
             return fd;
         }},
        {"a memfd", [] { return ::memfd_create("output", 0); }},
        {"an O_TMPFILE file",
         [&] { return ::open(scratch.path().c_str(), O_TMPFILE | O_RDWR, 0600); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OwnedDescriptor file(c.make());
        ASSERT_GE(file.get(), 0);
        const std::string number = std::to_string(file.get());
        const int code = exitcodeinchild([&] {
            if (::dup2(file.get(), 1) < 0 || ::dup2(file.get(), 2) < 0) return 100;
            int failures = 0;
            const std::string names[] = {"/dev/fd/" + number, "/proc/self/fd/" + number,
                                         "/dev/stdout", "/dev/stderr"};
            for (const std::string& name : names) {
                AtomicFileWrite write(name, {.kind = WriteKind::append});
                const std::string text = name + ";";
                if (!writetext(write, text) || !write.commit()) ++failures;
            }
            return failures;
        });
        EXPECT_EQ(code, 0);
        char bytes[256];
        const ssize_t got = ::pread(file.get(), bytes, sizeof bytes, 0);
        ASSERT_GE(got, 0);
        EXPECT_EQ(std::string(bytes, size_t(got)),
                  "/dev/fd/" + number + ";/proc/self/fd/" + number + ";/dev/stdout;/dev/stderr;");
    }
    EXPECT_EQ(foldernames(scratch.path()), Names{});
}

// A program holding a lease on the file (as a file server does for its clients) gives it up when
// a writer's open asks: the write waits for that instead of failing.
TEST(AtomicFileWrite, AFileUnderALeaseIsWrittenOnceTheLeaseIsGivenUp) {
    ScratchFolder scratch;
    const std::string file = scratch.file("leased");
    putfile(file, "old");
    const int code = exitcodeinchild([&] {
        giveupleasewhenasked();
        int failures = 0;
        struct Write {
            WriteKind kind;
            const char* text;
            const char* after;
        };
        const Write writes[] = {{WriteKind::update, "NEW", "NEW"},
                                {WriteKind::append, "+", "NEW+"},
                                {WriteKind::replace, "whole", "whole"}};
        for (const Write& w : writes) {
            if (!takelease(file, O_RDONLY, F_RDLCK)) return 77;
            AtomicFileWrite write(file, {.kind = w.kind});
            const bool written = writetext(write, w.text) && write.commit();
            if (!written || filebytes(file) != w.after) failures |= 1 << (&w - writes);
            droplease();
        }
        return failures;
    });
    if (code == 77) GTEST_SKIP() << "no lease can be taken here";
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace ostrel::platform

namespace ostrel::platform {
namespace {

using namespace ostrel::testing;

constexpr WriteKind everykind[] = {WriteKind::replace, WriteKind::append, WriteKind::update,
                                   WriteKind::rewrite};

// Another user's link in a shared folder is not followed, at the name or further along the
// chain, nor is her file written, also one she puts there while the write looks: every kind of
// write fails with EACCES, and neither the private folder nor the shared one changes.
TEST(SharedFolders, AWriteNeitherFollowsNorWritesWhatAnotherUserPutThere) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    struct Case {
        const char* name;
        std::function<void(const PlantedFolder&)> plant;
        std::function<void(const PlantedFolder&)> meanwhile;  // between the look and the open
    };
    const Case cases[] = {
        {"her link to the private file", [](const auto& f) { f.link("name", f.secret()); }, {}},
        {"her dangling link into the private folder",
         [](const auto& f) { f.link("name", f.privatefolder() + "/made"); },
         {}},
        {"her link, further along the user's own link",
         [](const auto& f) {
             f.link("name", "hers", 0);
             f.link("hers", f.secret());
         },
         {}},
        {"her file", [](const auto& f) { f.plant("name", "hers"); }, {}},
        {"her file, put there while the write looks",
         {},
         [](const auto& f) { f.plant("name", "hers"); }},
    };
    for (const Case& c : cases) {
        for (WriteKind kind : everykind) {
            SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(static_cast<int>(kind)));
            PlantedFolder folder;
            if (c.plant) c.plant(folder);
            const PlantedFolder::Look before = folder.look();
            std::unique_ptr<DelayedLook> delay;
            if (c.meanwhile) {
                delay = std::make_unique<DelayedLook>(DelayedLook::Call::fstatat, "name",
                                                      [&] { c.meanwhile(folder); });
            }
            {
                AtomicFileWrite write(folder.file("name"), {.kind = kind});
                EXPECT_FALSE(write.isopen());
                EXPECT_EQ(write.error(), EACCES);
                EXPECT_FALSE(write.commit());
            }
            PlantedFolder::Look expected = before;
            if (c.meanwhile) {
                EXPECT_TRUE(delay->happened());
                expected.sharednames = {"name"};
            }
            EXPECT_EQ(folder.look(), expected);
            struct stat status {};
            if (::lstat(folder.file("name").c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
                EXPECT_EQ(filebytes(folder.file("name")), "hers");
            }
        }
    }
}

// What the user or the folder's owner put in a shared folder is followed and written, and so is
// another user's link in a folder that is not shared (no sticky bit, or not world-writable).
TEST(SharedFolders, LinksOfTheUserOrTheFolderOwnerAndLinksElsewhereAreWrittenThrough) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    struct Case {
        const char* name;
        uid_t folderowner;
        mode_t foldermode;
        uid_t linkowner;
    };
    const Case cases[] = {
        {"the user's link", 0, 01777, 0},
        {"the folder owner's link", planter, 01777, planter},
        {"another user's link, folder not sticky", 0, 0777, planter},
        {"another user's link, sticky folder only its group may write", 0, 01775, planter},
    };
    for (const Case& c : cases) {
        for (WriteKind kind : everykind) {
            SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(static_cast<int>(kind)));
            PlantedFolder folder(c.folderowner, c.foldermode);
            folder.link("name", folder.secret(), c.linkowner);
            AtomicFileWrite write(folder.file("name"), {.kind = kind});
            ASSERT_TRUE(writetext(write, "new"));
            ASSERT_TRUE(write.commit());
            EXPECT_EQ(filebytes(folder.secret()),
                      kind == WriteKind::append ? std::string(PlantedFolder::secrettext) + "new"
                      : kind == WriteKind::replace
                          ? "new"
                          : "new" + std::string(PlantedFolder::secrettext).substr(3));
        }
    }
}

// A link to a folder on the path's way is followed by the write as much as one at the name:
// another user's in a shared folder is refused there too, also where the user's own link names a
// path through it, and nothing changes; the user's own and the folder owner's are followed.
TEST(SharedFolders, AFolderLinkOnTheWayIsHeldToTheSameRule) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    struct Case {
        const char* name;
        uid_t folderowner;
        uid_t linkowner;
        const char* path;  // in the shared folder, where "sub" is a link to the private folder
        bool refused;
    };
    const Case cases[] = {
        {"her folder link", 0, planter, "sub/secret", true},
        {"her folder link, named by the user's own link", 0, planter, "name", true},
        {"her folder link, in a third user's folder", planter + 1, planter, "sub/secret", true},
        {"the user's folder link", 0, 0, "sub/secret", false},
        {"the folder owner's folder link", planter, planter, "sub/secret", false},
    };
    for (const Case& c : cases) {
        for (WriteKind kind : everykind) {
            SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(static_cast<int>(kind)));
            PlantedFolder folder(c.folderowner);
            folder.link("sub", folder.privatefolder(), c.linkowner);
            folder.link("name", "sub/secret", 0);
            const PlantedFolder::Look before = folder.look();
            AtomicFileWrite write(folder.file(c.path), {.kind = kind});
            if (c.refused) {
                EXPECT_FALSE(write.isopen());
                EXPECT_EQ(write.error(), EACCES);
                EXPECT_FALSE(write.commit());
                EXPECT_EQ(folder.look(), before);
            } else {
                ASSERT_TRUE(writetext(write, "new"));
                ASSERT_TRUE(write.commit());
                EXPECT_NE(filebytes(folder.secret()), PlantedFolder::secrettext);
            }
        }
    }
}

// What another user puts at a missing name between the write's look at it and its open is not
// what the write opens: her link, here to a FIFO of the user (a device alike), fails the write as
// a name swapped for a link, no byte reaching the FIFO; her own FIFO is refused without waiting
// for a reader that never comes.
TEST(SharedFolders, WhatIsPutAtTheNameWhileTheWriteLooksIsNotOpened) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    struct Case {
        const char* name;
        void (*plant)(const PlantedFolder& folder, const std::string& fifo);
        int error;
    };
    const Case cases[] = {
        {"her link to the user's FIFO",
         [](const PlantedFolder& f, const std::string& fifo) { f.link("name", fifo); }, ELOOP},
        {"her FIFO",
         [](const PlantedFolder& f, const std::string&) {
             ASSERT_EQ(::mkfifo(f.file("name").c_str(), 0666), 0);
             ASSERT_EQ(::chown(f.file("name").c_str(), planter, planter), 0);
         },
         EACCES},
    };
    for (const Case& c : cases) {
        for (WriteKind kind : everykind) {
            SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(static_cast<int>(kind)));
            PlantedFolder folder;
            const std::string fifo = folder.privatefolder() + "/fifo";
            ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
            const OwnedDescriptor reader(::open(fifo.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC));
            ASSERT_GE(reader.get(), 0);
            const int code = exitcodeinchild([&] {
                ::alarm(10);
                DelayedLook delay(DelayedLook::Call::fstatat, "name",
                                  [&] { c.plant(folder, fifo); });
                AtomicFileWrite write(folder.file("name"), {.kind = kind});
                if (writetext(write, "new")) write.commit();
                return delay.happened() && !write.isopen() ? write.error() : 0;
            });
            EXPECT_EQ(code, c.error);
            char buffer[8];
            EXPECT_EQ(::read(reader.get(), buffer, sizeof buffer), -1);
        }
    }
}

// An open for writing (a script's fileopen) of a name the write found free does not wait for a
// reader of the FIFO another user put there after the look: it fails at once, while the user's own
// FIFO there is still waited on and written as it always was.
TEST(SharedFolders, AnOpenForWritingWaitsOnNoFifoPutThereAfterTheLook) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    const struct {
        const char* name;
        uid_t owner;
        int code;
    } cases[] = {{"her FIFO", planter, EACCES}, {"the user's FIFO", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PlantedFolder folder;
        const std::string name = folder.file("name");
        const int code = exitcodeinchild([&] {
            ::alarm(5);
            // The user's reader, whose open comes first; the child's end closes it.
            int reader = -1;
            DelayedLook delay(DelayedLook::Call::fstatat, "name", [&] {
                if (::mkfifo(name.c_str(), 0666) != 0 || ::chown(name.c_str(), c.owner, 0) != 0) {
                    ::_exit(100);
                }
                if (c.owner == 0) reader = ::open(name.c_str(), O_RDONLY | O_NONBLOCK);
            });
            const OwnedDescriptor fd(openforwriting(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666));
            if (!delay.happened() || (c.owner == 0 && reader < 0)) return 101;
            if (fd.get() < 0) return errno;
            // What was opened is written as any open for writing writes: waiting, not refusing.
            return (::fcntl(fd.get(), F_GETFL) & O_NONBLOCK) != 0 ? 102 : 0;
        });
        EXPECT_EQ(code, c.code);
    }
}

// A regular file another user makes at a name the look found free, before an open that creates
// the file there, is not opened: the open fails with EACCES, her file as she made it.
TEST(SharedFolders, AnOpenThatCreatesTakesNoFileMadeAtTheFreeNameAfterTheLook) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    PlantedFolder folder;
    const std::string name = folder.file("name");
    DelayedLook delay(DelayedLook::Call::fstatat, "name", [&] { folder.plant("name", "hers"); });
    const int fd = openforwriting(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    const int error = errno;
    EXPECT_TRUE(delay.happened());
    EXPECT_EQ(fd, -1);
    if (fd >= 0) ::close(fd);
    EXPECT_EQ(error, EACCES);
    EXPECT_EQ(filebytes(name), "hers");
    EXPECT_EQ(foldernames(folder.shared()), std::vector<std::string>{"name"});
}

// The folders of a write's path are looked at for links at once where the system can, not one by
// one, and one walk serves the look at the file and its open: an append to a file seven or more
// folders deep, and one through a link beside it, take no more system calls than they would at
// any depth (the memory allocator's aside). An append to another user's file looks at the room
// it needs first, in one call more.
TEST(SharedFolders, AnAppendLooksAtTheFoldersOnItsWayInOneCall) {
    if (!hasopenat2()) GTEST_SKIP() << "the system has no openat2";
    ScratchFolder scratch;
    const std::string deep = std::filesystem::canonical(scratch.path()).string() + "/a/b/c/d/e/f";
    std::filesystem::create_directories(deep);
    const int folders = static_cast<int>(std::count(deep.begin(), deep.end(), '/'));
    putfile(deep + "/log", "x");
    putfile(deep + "/theirs", "x");
    ASSERT_EQ(::symlink("log", (deep + "/link").c_str()), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown((deep + "/theirs").c_str(), otheruser, othergroup), 0);
    }
    const struct {
        const char* name;
        int most;
    } cases[] = {{"log", 12}, {"link", 16}, {"theirs", 14}};
    for (const auto& c : cases) {
        if (!root && std::string(c.name) == "theirs") continue;
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(folders) + " folders deep");
        const int calls = countsystemcalls([&] {
            AtomicFileWrite write(deep + "/" + c.name, {.kind = WriteKind::append});
            EXPECT_TRUE(writetext(write, "+"));
            EXPECT_TRUE(write.commit());
        });
        if (calls < 0) GTEST_SKIP() << "the system cannot count a thread's calls";
        std::printf("append to %s: %d system calls\n", c.name, calls);
        EXPECT_LE(calls, c.most);
    }
    EXPECT_EQ(filebytes(deep + "/log"), "x++");
    if (root) {
        EXPECT_EQ(filebytes(deep + "/theirs"), "x+");
    }
}

}  // namespace
}  // namespace ostrel::platform
