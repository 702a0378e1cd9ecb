// A move's source opened once as it was looked at: what is put at its name (or at the file its
// link names) before the open, or while its lock is waited for, is never opened or waited on (a
// link put in a file's place is not followed: the private file it names is not even opened),
// and the removal takes only what was opened.
#include "platform/movesource.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/tests/heldlock.h"
#include "platform/tests/scratchfolder.h"
#include "platform/tests/systemcallseam.h"

namespace ostrel::platform {
namespace {

using namespace ostrel::testing;
using Names = std::vector<std::string>;

// When the folder changes: around the first open (the source's own), or before the removal.
enum class Moment { never, beforeopen, afteropen, beforeremoval };

// What another process does to the folder meanwhile.
using Change = void (*)(const std::string& folder);

void swapin(const std::string& folder, const char* target) {
    const std::string swap = folder + "/.swap";
    if (::symlink(target, swap.c_str()) != 0) return;
    if (::rename(swap.c_str(), (folder + "/source").c_str()) != 0) ::unlink(swap.c_str());
}

void fifoatname(const std::string& folder) {
    ::unlink((folder + "/source").c_str());
    ::mkfifo((folder + "/source").c_str(), 0644);
}

void fifoatfile(const std::string& folder) {
    ::unlink((folder + "/file").c_str());
    ::mkfifo((folder + "/file").c_str(), 0644);
}

void linktosecret(const std::string& folder) {
    swapin(folder, "secret");
}

void linktoother(const std::string& folder) {
    swapin(folder, "other");
}

void otherfileatname(const std::string& folder) {
    ::rename((folder + "/other").c_str(), (folder + "/source").c_str());
}

struct Case {
    const char* name;
    bool throughlink;  // "source" is a link to "file"
    bool heldbyanother;
    Moment when;
    Change change;
    bool opens;
    bool removes;
    Names left;
};

// What a child that ran the case found, as bits: 0 where all was as the case says.
int runcase(const Case& c, const std::string& folder) {
    ::alarm(10);  // a FIFO waited on ends the child
    const std::string source = folder + "/source";
    struct stat named, reached;
    if (::lstat(source.c_str(), &named) != 0 || ::stat(source.c_str(), &reached) != 0) return 64;
    // Whether anything opens the private file.
    const OwnedDescriptor watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
    if (::inotify_add_watch(watch.get(), (folder + "/secret").c_str(), IN_OPEN) < 0) return 64;
    std::optional<LockHolder> holder;
    if (c.heldbyanother) {
        holder.emplace(source, LOCK_EX, 200);
        if (!holder->holding()) return 64;
    }
    bool changed = false;
    const auto changeat = [&](Moment moment) {
        if (c.when == moment && !std::exchange(changed, true)) c.change(folder);
    };
    std::unique_ptr<MoveSource> moved;
    {
        AroundNaming seam(
            [&](bool after) { changeat(after ? Moment::afteropen : Moment::beforeopen); });
        moved = std::make_unique<MoveSource>(source, named, reached);
    }
    int failures = 0;
    if (moved->isopen() != c.opens) failures |= 1;
    std::string bytes;
    if (moved->isopen() && (!readtoend(moved->descriptor(), bytes, 100) ||
                            bytes != (c.throughlink ? "file" : "source"))) {
        failures |= 2;
    }
    if (c.opens) {
        changeat(Moment::beforeremoval);
        if (moved->remove() != c.removes) failures |= 4;
    }
    if (c.when != Moment::never && !changed) failures |= 8;
    char events[256];
    if (::read(watch.get(), events, sizeof events) > 0) failures |= 16;
    return failures;
}

TEST(MoveSources, OnlyTheFileLookedAtIsOpenedAndRemoved) {
    const Case cases[] = {
        {"nothing changes", false, false, Moment::never, nullptr, true, true, {"other", "secret"}},
        {"through a link",
         true,
         false,
         Moment::never,
         nullptr,
         true,
         true,
         {"file", "other", "secret"}},
        {"a FIFO at the name before the open",
         false,
         false,
         Moment::beforeopen,
         fifoatname,
         false,
         false,
         {"other", "secret", "source"}},
        {"a FIFO at the link's file before the open",
         true,
         false,
         Moment::beforeopen,
         fifoatfile,
         false,
         false,
         {"file", "other", "secret", "source"}},
        {"the link pointed elsewhere before the open",
         true,
         false,
         Moment::beforeopen,
         linktoother,
         false,
         false,
         {"file", "other", "secret", "source"}},
        {"a link at the name before the open",
         false,
         false,
         Moment::beforeopen,
         linktosecret,
         false,
         false,
         {"other", "secret", "source"}},
        {"a link at the name while its lock is waited for",
         false,
         true,
         Moment::afteropen,
         linktosecret,
         false,
         false,
         {"other", "secret", "source"}},
        {"another file at the name before the removal",
         false,
         false,
         Moment::beforeremoval,
         otherfileatname,
         true,
         false,
         {"secret", "source"}},
        {"another file at the link's name before the removal",
         true,
         false,
         Moment::beforeremoval,
         otherfileatname,
         true,
         false,
         {"file", "secret", "source"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder scratch;
        putfile(scratch.file(c.throughlink ? "file" : "source"), c.throughlink ? "file" : "source");
        if (c.throughlink) {
            ASSERT_EQ(::symlink("file", scratch.file("source").c_str()), 0);
        }
        putfile(scratch.file("secret"), "secret");
        putfile(scratch.file("other"), "other");
        EXPECT_EQ(exitcodeinchild([&] { return runcase(c, scratch.path()); }), 0);
        EXPECT_EQ(foldernames(scratch.path()), c.left);
        EXPECT_EQ(filebytes(scratch.file("secret")), "secret");
    }
}

}  // namespace
}  // namespace ostrel::platform
