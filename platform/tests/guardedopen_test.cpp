// Readying a name for a library's own open: what passes, what is refused with which error, and
// another user's file put at the free name between the look and the creation.
#include "platform/guardedopen.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "platform/tests/delayedlook.h"
#include "platform/tests/plantedfolder.h"
#include "platform/tests/scratchfolder.h"

namespace ostrel::platform {
namespace {

using namespace ostrel::testing;

TEST(ClaimForOpen, MakesAMissingFileOnlyWhenAskedAndNeverTakesALinkAtTheName) {
    ScratchFolder scratch;
    const UmaskScope umask(022);
    const std::string file = scratch.file("db");
    errno = 0;
    EXPECT_FALSE(claimforopen(file, false, 0644));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(pathexists(file));
    ASSERT_TRUE(claimforopen(file, true, 0666));
    EXPECT_EQ(modeof(file), 0644u);
    EXPECT_EQ(filebytes(file), "");
    putfile(file, "kept");
    EXPECT_TRUE(claimforopen(file, true, 0600));
    EXPECT_TRUE(claimforopen(file, false, 0600));
    EXPECT_EQ(filebytes(file), "kept");
    // The library does not follow a link at the name, the user's own neither.
    ASSERT_EQ(::symlink("db", scratch.file("alias").c_str()), 0);
    errno = 0;
    EXPECT_FALSE(claimforopen(scratch.file("alias"), true, 0600));
    EXPECT_EQ(errno, ELOOP);
}

// In a shared folder: her file or link at the name, also one she puts at the free name after the
// look, is refused; root's own file there passes.
TEST(ClaimForOpen, RefusesWhatAnotherUserPutsInASharedFolder) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    struct Case {
        const char* name;
        std::function<void(const PlantedFolder&)> before;  // planted ahead of the claim
        std::function<void(const PlantedFolder&)> after;   // planted after its first look
        bool passes;
    };
    const auto herfile = [](const PlantedFolder& f) { f.plant("db", "hers"); };
    const Case cases[] = {
        {"her file", herfile, nullptr, false},
        {"her link to the private file", [](const PlantedFolder& f) { f.link("db", f.secret()); },
         nullptr, false},
        {"her file after the look", nullptr, herfile, false},
        {"root's own file", [](const PlantedFolder& f) { f.plant("db", "root's", 0); }, nullptr,
         true},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.name);
        PlantedFolder folder;
        if (testcase.before) testcase.before(folder);
        const PlantedFolder::Look before = folder.look();
        bool claimed = false;
        errno = 0;
        {
            DelayedLook look(DelayedLook::Call::fstatat, "db", [&] {
                if (testcase.after) testcase.after(folder);
            });
            claimed = claimforopen(folder.file("db"), true, 0600);
            EXPECT_TRUE(look.happened());
        }
        EXPECT_EQ(claimed, testcase.passes);
        if (!testcase.passes) EXPECT_EQ(errno, EACCES);
        if (testcase.after == nullptr) EXPECT_EQ(folder.look(), before);
    }
}

}  // namespace
}  // namespace ostrel::platform
