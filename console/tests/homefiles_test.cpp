// A run whose environment names another user's home, as `sudo -E` or a plain `su` leave it: her
// settings file, the deferred-delete list in it, her trash and her clipboard file are left alone,
// where those of the run's own home are used.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

constexpr uid_t her = 65534;

// The owner of everything under the folder, the folder itself included.
void giveall(const std::string& folder, uid_t owner) {
    ASSERT_EQ(::chown(folder.c_str(), owner, owner), 0) << folder;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        ASSERT_EQ(::chown(entry.path().c_str(), owner, owner), 0) << entry.path();
    }
}

uid_t ownerof(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_uid : static_cast<uid_t>(-1);
}

TEST(AnotherUsersHome, HerSettingsListTrashAndClipboardAreLeftAlone) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the home to another user";
    for (const uid_t owner : {static_cast<uid_t>(0), her}) {
        const bool hers = owner == her;
        SCOPED_TRACE(hers ? "her home" : "the run's own home");
        ScratchFolder folder;
        const std::string dir = folder.path();
        ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
        folder.writefile(settingsfilename,
                         "[Settings]\nparam1=print('from settings ');\n"
                         "[DeleteLater]\nNextID=2\nfile1=" +
                             dir + "/victim.txt\n");
        folder.writefile("run/ostrel-clipboard", "her text");
        folder.writefile("victim.txt", "kept");
        folder.writefile("trashed.txt", "root only");
        ASSERT_EQ(::chmod((dir + "/trashed.txt").c_str(), 0600), 0);
        ASSERT_EQ(::chmod((dir + "/home").c_str(), 0700), 0);
        ASSERT_EQ(::chmod((dir + "/run").c_str(), 0700), 0);
        giveall(dir + "/home", owner);
        giveall(dir + "/run", owner);

        const ProgramOutcome outcome =
            runprogram(folder,
                       {"println(deletefile('" + dir +
                        "/trashed.txt'), ' ', getclipboardtext()); "
                        "setclipboardtext('root text'); getclipboardtext()"},
                       {}, {"XDG_RUNTIME_DIR=" + dir + "/run", "OSTREL_CLIPBOARD=file"});

        const std::string trashed = dir + "/home/.local/share/Trash/files/trashed.txt";
        if (hers) {
            EXPECT_EQ(outcome.output, "0 \nroot text\n");
            EXPECT_EQ(outcome.error, "ostrel: not using the settings file " + dir + "/" +
                                         settingsfilename +
                                         ": another user owns it or a folder on its way, or may "
                                         "change them\n");
            EXPECT_EQ(folder.readfile("victim.txt"), "kept");
            EXPECT_EQ(folder.readfile("trashed.txt"), "root only");
            EXPECT_FALSE(std::filesystem::exists(dir + "/home/.local"));
            EXPECT_EQ(folder.readfile("run/ostrel-clipboard"), "her text");
        } else {
            EXPECT_EQ(outcome.output, "from settings 1 her text\nroot text\n");
            EXPECT_EQ(outcome.error, "");
            EXPECT_FALSE(std::filesystem::exists(dir + "/victim.txt"));
            EXPECT_EQ(folder.readfile("home/.local/share/Trash/files/trashed.txt"), "root only");
            EXPECT_EQ(folder.readfile("run/ostrel-clipboard"), "root text");
        }
        EXPECT_EQ(ownerof(dir + "/run/ostrel-clipboard"), owner);
        EXPECT_EQ(outcome.exitcode, 0);
    }
}

}  // namespace
}  // namespace ostrel::testing
