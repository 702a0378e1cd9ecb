// Atomic file writes: replacement through a temporary file, appends cut back, special files
// written in place, and the registry a signal handler works off.
#include "platform/atomicfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <string>
#include <vector>

#include "platform/descriptorio.h"
#include "platform/tests/scratchfolder.h"
#include "platform/unfinishedwrites.h"

namespace ostrel::platform {
namespace {

using namespace ostrel::testing;
using Names = std::vector<std::string>;

bool writetext(AtomicFileWrite& file, const std::string& text) {
    return file.isopen() && writeall(file.descriptor(), text.data(), text.size());
}

mode_t modeof(const std::string& path) {
    struct stat status;
    return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

class UmaskScope {
public:
    explicit UmaskScope(mode_t mask) : previous_(::umask(mask)) {}
    ~UmaskScope() { ::umask(previous_); }

private:
    mode_t previous_;
};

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

}  // namespace
}  // namespace ostrel::platform
