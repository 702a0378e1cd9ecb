// Appends at hostile moments, set up through the system-call seam: a signal the instant the file
// an append creates gets its name (in the writing thread or in another), another process that
// makes the file, takes its name or removes it meanwhile, and a system that takes the bytes in
// parts.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/tests/scratchfolder.h"
#include "platform/tests/systemcallseam.h"
#include "platform/tests/writetext.h"
#include "platform/unfinishedwrites.h"

namespace ostrel::platform {
namespace {

using namespace ostrel::testing;
using Names = std::vector<std::string>;

ino_t inodeof(const std::string& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// As a program's handler of an ending signal does.
void undoandend(int signal) {
    undounfinishedwrites();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// Runs body in a child process with that handler for SIGTERM: the signal that ended the child,
// 0 when none did.
int endingsignalinchild(const std::function<void()>& body) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGTERM, undoandend);
        body();
        ::_exit(0);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child) return -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(AppendTiming, ASignalTheInstantTheCreatedFileIsNamedLeavesNoFile) {
    ScratchFolder scratch;
    const std::string fresh = scratch.file("fresh");
    // The writing call sends the signal once the name is there, and stays in the call a while,
    // as a delayed system call would.
    const auto appendsignalled = [&](bool otherthread) {
        bool sent = false;
        AroundNaming seam([&](bool after) {
            if (!after || sent || !pathexists(fresh)) return;
            sent = true;
            ::kill(::getpid(), SIGTERM);
            if (otherthread) std::this_thread::sleep_for(std::chrono::seconds(10));
        });
        AtomicFileWrite write(fresh, {.kind = WriteKind::append});
        writetext(write, "never seen");
    };
    const struct {
        const char* name;
        bool otherthread;
    } cases[] = {{"handled in the writing thread", false}, {"handled in another thread", true}};
    for (const auto& testcase : cases) {
        SCOPED_TRACE(testcase.name);
        const int ended = endingsignalinchild([&] {
            if (!testcase.otherthread) return appendsignalled(false);
            // The writer keeps the signal out; the main thread, waiting for it, takes it.
            std::thread writer([&] {
                sigset_t term;
                ::sigemptyset(&term);
                ::sigaddset(&term, SIGTERM);
                ::pthread_sigmask(SIG_BLOCK, &term, nullptr);
                appendsignalled(true);
            });
            writer.join();
        });
        EXPECT_EQ(ended, SIGTERM);
        EXPECT_EQ(foldernames(scratch.path()), Names{});
    }
}

TEST(AppendTiming, AFileAnotherProcessMadeMeanwhileIsAppendedToAndKept) {
    ScratchFolder scratch;
    const std::string file = scratch.file("log");
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "committed" : "undone");
        ::unlink(file.c_str());
        {
            // After the append found no file, before it makes one.
            AroundNaming seam([&](bool after) {
                if (!after && !pathexists(file)) putfile(file, "other");
            });
            AtomicFileWrite write(file, {.kind = WriteKind::append});
            ASSERT_TRUE(writetext(write, "+mine"));
            if (commit) {
                EXPECT_TRUE(write.commit());
            }
        }
        EXPECT_EQ(filebytes(file), commit ? "other+mine" : "other");
    }
    EXPECT_EQ(foldernames(scratch.path()), Names{"log"});
}

// Another process made the file and, ended by a signal before it wrote, took its empty file
// away again while this append had it open: the bytes land in a file of that name all the same.
TEST(AppendTiming, AnAppendWhoseFileItsMakerRemovedMeanwhileKeepsItsBytes) {
    ScratchFolder scratch;
    const std::string fresh = scratch.file("fresh");
    AtomicFileWrite maker(fresh, {.kind = WriteKind::append});
    ASSERT_TRUE(maker.isopen());
    {
        AtomicFileWrite write(fresh, {.kind = WriteKind::append});
        bool undone = false;
        InsteadOfWrite seam([&](int fd, const void* data, size_t size) -> ssize_t {
            // The maker's handler, before the first byte lands.
            if (!std::exchange(undone, true)) undounfinishedwrites();
            return systemwrite(fd, data, size);
        });
        EXPECT_TRUE(writetext(write, "mine"));
        EXPECT_TRUE(write.commit());
    }
    EXPECT_EQ(filebytes(fresh), "mine");
    EXPECT_EQ(foldernames(scratch.path()), Names{"fresh"});
}

TEST(AppendTiming, UndoingAFailedAppendNeverRemovesAFileThatTookItsName) {
    ScratchFolder scratch;
    const std::string fresh = scratch.file("fresh"), theirs = scratch.file("theirs");
    const struct {
        const char* name;
        bool signal;
    } cases[] = {{"the write fails", false}, {"a signal", true}};
    for (const auto& testcase : cases) {
        SCOPED_TRACE(testcase.name);
        ::unlink(fresh.c_str());
        putfile(theirs, "");
        const ino_t taker = inodeof(theirs);
        {
            AtomicFileWrite write(fresh, {.kind = WriteKind::append});
            ASSERT_TRUE(write.isopen());
            // Another process renames its empty file onto the name while the write is on.
            InsteadOfWrite seam([&](int, const void*, size_t) -> ssize_t {
                EXPECT_EQ(::rename(theirs.c_str(), fresh.c_str()), 0);
                // What a signal's handler would undo at this moment.
                if (testcase.signal) undounfinishedwrites();
                errno = EFBIG;
                return -1;
            });
            writetext(write, "x");
        }
        EXPECT_EQ(inodeof(fresh), taker);
        EXPECT_EQ(foldernames(scratch.path()), Names{"fresh"});
    }
}

TEST(AppendTiming, UndoingAnAppendTakenInPartsTakesOffEveryPart) {
    ScratchFolder scratch;
    const std::string file = scratch.file("log"), fresh = scratch.file("fresh");
    struct Case {
        const char* name;
        int failingcall;  // 0: none
        bool signal;
    };
    const Case cases[] = {
        {"destroyed", 0, false},
        {"at a signal", 0, true},
        {"failing at the third part", 3, false},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.name);
        putfile(file, "kept");
        ::unlink(fresh.c_str());
        for (const std::string& path : {file, fresh}) {
            AtomicFileWrite write(path, {.kind = WriteKind::append});
            int calls = 0;
            // Four bytes a call.
            InsteadOfWrite seam([&](int fd, const void* data, size_t size) -> ssize_t {
                if (++calls == testcase.failingcall) {
                    errno = ENOSPC;
                    return -1;
                }
                return systemwrite(fd, data, std::min<size_t>(size, 4));
            });
            const bool written = writetext(write, "0123456789abcdef");
            EXPECT_EQ(written, testcase.failingcall == 0);
            if (written) {
                EXPECT_EQ(calls, 4);
            }
            if (testcase.signal) undounfinishedwrites();
        }
        EXPECT_EQ(filebytes(file), "kept");
        EXPECT_FALSE(pathexists(fresh));
    }
}

// A file system without files that have no name (O_TMPFILE refused): an append that creates its
// file makes it under its name, and a failed one removes it again.
TEST(AppendTiming, AnAppendCreatesItsFileWhereFilesWithoutANameAreRefused) {
    ScratchFolder scratch;
    const std::string fresh = scratch.file("fresh");
    RefusedOpen refused(O_TMPFILE, EOPNOTSUPP);
    {
        AtomicFileWrite write(fresh, {.kind = WriteKind::append});
        ASSERT_TRUE(writetext(write, "written"));
        EXPECT_TRUE(write.commit());
    }
    EXPECT_EQ(filebytes(fresh), "written");
    ::unlink(fresh.c_str());
    {
        AtomicFileWrite write(fresh, {.kind = WriteKind::append});
        ASSERT_TRUE(writetext(write, "undone"));
    }
    EXPECT_EQ(foldernames(scratch.path()), Names{});
}

// An append keeps the open's O_NONBLOCK for its one write to a regular file, which takes no
// notice of it; where a file system answers that the write would wait all the same, the
// descriptor waits again and the write is repeated.
TEST(AppendTiming, AWriteThatWouldWaitIsRepeatedWaiting) {
    ScratchFolder scratch;
    const std::string file = scratch.file("log");
    putfile(file, "kept");
    std::vector<bool> waitless;
    {
        AtomicFileWrite write(file, {.kind = WriteKind::append});
        InsteadOfWrite seam([&](int fd, const void* data, size_t size) -> ssize_t {
            waitless.push_back((::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0);
            if (waitless.size() > 1) return systemwrite(fd, data, size);
            errno = EAGAIN;
            return -1;
        });
        EXPECT_TRUE(writetext(write, "+mine"));
        EXPECT_TRUE(write.commit());
    }
    EXPECT_EQ(waitless, (std::vector<bool>{true, false}));
    EXPECT_EQ(filebytes(file), "kept+mine");
}

TEST(AppendTiming, AnAppendThatCreatedItsFileAndFailsAfterAPartialWriteRemovesIt) {
    ScratchFolder scratch;
    const std::string fresh = scratch.file("fresh");
    {
        FileSizeLimit limit(3);
        AtomicFileWrite write(fresh, {.kind = WriteKind::append});
        EXPECT_FALSE(writetext(write, "hello"));
        EXPECT_EQ(write.error(), EFBIG);
    }
    EXPECT_EQ(foldernames(scratch.path()), Names{});
}

}  // namespace
}  // namespace ostrel::platform
