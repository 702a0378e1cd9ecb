// Whole-file writes and renames onto a file that an open still uses: a lock of this program
// refused at once with the file whole, another program's waited for, both also where /proc
// cannot tell them apart.
#include "platform/filelock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>
#include <vector>

#include "platform/atomicfile.h"
#include "platform/descriptorio.h"
#include "platform/tests/emptiedfolder.h"
#include "platform/tests/heldlock.h"
#include "platform/tests/scratchfolder.h"
#include "platform/tests/systemcallseam.h"

namespace ostrel::platform {
namespace {

using namespace ostrel::testing;

struct ProcCase {
    const char* name;
    bool withoutproc;
};
constexpr ProcCase proccases[] = {{"with /proc", false}, {"without /proc", true}};

// 0 for a whole write, else what failed.
int writewhole(const std::string& file, WriteKind kind, const std::string& text) {
    AtomicFileWrite write(file, {.kind = kind});
    if (!write.isopen()) return write.error() == EDEADLK ? 10 : 11;
    return write.write(text.data(), text.size()) && write.commit() ? 0 : 12;
}

ino_t inodeof(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Waiting for a lock of this program would never end: a replacement, a rewrite and a rename onto
// the file fail at once and leave it as it was, whether the script's open reads or writes.
TEST(ReplacementLocks, AFileThisProgramHoldsLockedIsRefusedAtOnce) {
    ScratchFolder scratch;
    const std::string file = scratch.file("held.txt");
    for (const ProcCase& proc : proccases) {
        for (const int lock : {LOCK_SH, LOCK_EX}) {
            SCOPED_TRACE(std::string(proc.name) + (lock == LOCK_SH ? ", shared" : ", exclusive"));
            putfile(file, "open data");
            const ino_t before = inodeof(file);
            const int code = exitcodeinchild([&] {
                ::alarm(10);
                const OwnedDescriptor held(::open(file.c_str(), O_RDONLY));
                if (::flock(held.get(), lock) != 0) return 2;
                if (proc.withoutproc && !emptyfolder("/proc")) return 77;
                int failures = 0;
                if (writewhole(file, WriteKind::replace, "new") != 10) failures |= 4;
                if (writewhole(file, WriteKind::rewrite, "new") != 10) failures |= 8;
                ReplacementLock renaming;
                if (renaming.takenamed(file) || errno != EDEADLK) failures |= 16;
                return failures;
            });
            if (code == 77) {
                std::cout << "[ SKIPPED  ] " << proc.name << ": cannot be set up here\n";
                continue;
            }
            EXPECT_EQ(code, 0);
            EXPECT_EQ(inodeof(file), before);
            EXPECT_EQ(filebytes(file), "open data");
            EXPECT_EQ(foldernames(scratch.path()), std::vector<std::string>{"held.txt"});
        }
    }
    // A descriptor of this program that holds no lock keeps nothing out, nor does a lock of a
    // write that is over.
    const OwnedDescriptor open(::open(file.c_str(), O_RDONLY));
    EXPECT_EQ(writewhole(file, WriteKind::replace, "first"), 0);
    EXPECT_EQ(writewhole(file, WriteKind::rewrite, "second"), 0);
    EXPECT_EQ(filebytes(file), "second");
}

// Another program's lock (another run's open file) is waited for; the file is replaced only once
// it is given up, also where /proc cannot tell it from a lock of this program's.
TEST(ReplacementLocks, ALockAnotherProgramHoldsIsWaitedFor) {
    ScratchFolder scratch;
    const std::string file = scratch.file("busy.txt");
    for (const ProcCase& proc : proccases) {
        SCOPED_TRACE(proc.name);
        putfile(file, "old");
        const int code = exitcodeinchild([&] {
            ::alarm(10);
            LockHolder holder(file, LOCK_SH, 300);
            if (!holder.holding()) return 2;
            if (proc.withoutproc && !emptyfolder("/proc")) return 77;
            if (writewhole(file, WriteKind::replace, "new") != 0) return 3;
            return holder.ended() ? 0 : 4;
        });
        if (code == 77) {
            std::cout << "[ SKIPPED  ] " << proc.name << ": cannot be set up here\n";
            continue;
        }
        EXPECT_EQ(code, 0);
        EXPECT_EQ(filebytes(file), "new");
        EXPECT_EQ(foldernames(scratch.path()), std::vector<std::string>{"busy.txt"});
    }
}

// A FIFO put at the name between a writer's look at it (a move's destination) and its lock is
// never waited on for a writer: it is no regular file, and needs no lock.
TEST(ReplacementLocks, AFifoPutAtTheNameIsNeverWaitedOn) {
    ScratchFolder scratch;
    const std::string file = scratch.file("file");
    putfile(file, "old");
    const int code = exitcodeinchild([&] {
        ::alarm(10);
        bool swapped = false;
        AroundNaming seam([&](bool after) {
            if (after || std::exchange(swapped, true)) return;
            ::unlink(file.c_str());
            ::mkfifo(file.c_str(), 0644);
        });
        ReplacementLock lock;
        return lock.takenamed(file) && swapped ? 0 : 1;
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(foldernames(scratch.path()), std::vector<std::string>{"file"});
}

}  // namespace
}  // namespace ostrel::platform
