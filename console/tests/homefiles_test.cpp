// A run whose environment names another user's home, as `sudo -E` or a plain `su` leave it: her
// settings file, the deferred-delete list in it, her trash and her clipboard file are left alone,
// where those of the run's own home are used; the run, the libraries it loads and the programs it
// starts get the home of its user's password entry in place of hers.
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

// The run's user, whose password entry names a home that is not the test machine's user's, and
// her, another user.
constexpr uid_t runner = 65534;
constexpr uid_t her = 4242;

// The home of the runner's password entry.
std::string runnershome() {
    const struct passwd* entry = ::getpwuid(runner);
    return entry != nullptr && entry->pw_dir != nullptr ? entry->pw_dir : "";
}

// The line a run whose settings file and home are hers writes on standard error, with the XDG
// variables it drops.
std::string replacedline(const std::string& dir, const std::string& dropped) {
    return "ostrel: not using the settings file " + dir + "/" + settingsfilename +
           ": another user owns it or a folder on its way, or may change them; using the running "
           "user's own home " +
           runnershome() + " instead, without " + dropped + "\n";
}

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
    for (const uid_t owner : {runner, her}) {
        const bool hers = owner == her;
        SCOPED_TRACE(hers ? "her home" : "the run's own home");
        ScratchFolder folder;
        const std::string dir = folder.path();
        ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
        folder.writefile(settingsfilename,
                         "[Settings]\nparam1=print('from settings ');\n"
                         "[DeleteLater]\nNextID=2\nfile1=" +
                             dir + "/work/victim.txt\n");
        folder.writefile("run/ostrel-clipboard", "her text");
        folder.writefile("work/victim.txt", "kept");
        folder.writefile("work/trashed.txt", "the run's only");
        ASSERT_EQ(::chmod((dir + "/work/trashed.txt").c_str(), 0600), 0);
        giveall(dir + "/work", runner);
        // Hers are open to everyone: only the rule keeps the run out of them.
        const mode_t open = hers ? 0777 : 0700;
        ASSERT_EQ(::chmod((dir + "/home").c_str(), open), 0);
        ASSERT_EQ(::chmod((dir + "/run").c_str(), open), 0);
        if (hers) ASSERT_EQ(::chmod((dir + "/run/ostrel-clipboard").c_str(), 0666), 0);
        giveall(dir + "/home", owner);
        giveall(dir + "/run", owner);

        const std::string script = "println(deletefile('" + dir +
                                   "/work/trashed.txt'), ' ', getclipboardtext()); "
                                   "setclipboardtext('own text'); getclipboardtext()";
        bool killed = false;
        const ProgramOutcome outcome =
            runprogramasuser(runner, folder, {script},
                             {"XDG_RUNTIME_DIR=" + dir + "/run", "OSTREL_CLIPBOARD=file"}, killed);
        EXPECT_FALSE(killed);

        if (hers) {
            // Her clipboard is not used, and the runner's own home does not exist.
            const std::string unset = "console Line 1 Col " +
                                      std::to_string(script.find("setclipboardtext") + 1) +
                                      " cannot set clipboard text";
            EXPECT_EQ(outcome.output, "0 \n" + unset + "\n<error> " + unset + "\n");
            EXPECT_EQ(outcome.error, replacedline(dir,
                                                  "XDG_CACHE_HOME, XDG_CONFIG_HOME, XDG_DATA_HOME, "
                                                  "XDG_DOCUMENTS_DIR, XDG_RUNTIME_DIR"));
            EXPECT_EQ(folder.readfile("work/victim.txt"), "kept");
            EXPECT_EQ(folder.readfile("work/trashed.txt"), "the run's only");
            EXPECT_FALSE(std::filesystem::exists(dir + "/home/.local"));
            EXPECT_EQ(folder.readfile("run/ostrel-clipboard"), "her text");
        } else {
            EXPECT_EQ(outcome.output, "from settings 1 her text\nown text\n");
            EXPECT_EQ(outcome.error, "");
            EXPECT_FALSE(std::filesystem::exists(dir + "/work/victim.txt"));
            EXPECT_EQ(folder.readfile("home/.local/share/Trash/files/trashed.txt"),
                      "the run's only");
            EXPECT_EQ(folder.readfile("run/ostrel-clipboard"), "own text");
        }
        EXPECT_EQ(ownerof(dir + "/run/ostrel-clipboard"), owner);
        EXPECT_EQ(outcome.exitcode, 0);
    }
}

// The home and XDG folders the run refuses are not handed on: a program it starts sees the run's
// own home and none of her XDG folders, and the desktop module's libraries read nothing of hers
// (her FIFO at the toolkit's printer preferences would hold a picture save for good).
TEST(AnotherUsersHome, ProgramsAndLibrariesGetTheRunsOwnHome) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the home to another user";
    ScratchFolder folder;
    const std::string dir = folder.path();
    ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
    folder.writefile("home/.config/fontconfig/fonts.conf", "<fontconfig>");
    std::filesystem::create_directories(dir + "/home/.fltk/fltk.org");
    ASSERT_EQ(::mkfifo((dir + "/home/.fltk/fltk.org/printers.prefs").c_str(), 0666), 0);
    std::filesystem::create_directories(dir + "/out");
    giveall(dir + "/home", her);
    giveall(dir + "/out", runner);

    bool killed = false;
    const ProgramOutcome outcome = runprogramasuser(
        runner, folder,
        {"var seen; runprocess('env', seen); print(seen);"
         "picturesave(picturecreate(2, 1), 'out/a.png', 'png'); println('saved')"},
        {"XDG_SESSION_TYPE=tty", "XDG_DATA_DIRS=/usr/share:" + dir + "/home/.local/share"}, killed);
    EXPECT_FALSE(killed) << "the run did not end";
    EXPECT_EQ(outcome.error, replacedline(dir,
                                          "XDG_CACHE_HOME, XDG_CONFIG_HOME, XDG_DATA_DIRS, "
                                          "XDG_DATA_HOME, XDG_DOCUMENTS_DIR"));
    const std::string seen = "\n" + outcome.output;
    EXPECT_NE(seen.find("\nHOME=" + runnershome() + "\n"), std::string::npos) << seen;
    EXPECT_NE(seen.find("\nXDG_SESSION_TYPE=tty\n"), std::string::npos);
    EXPECT_NE(seen.find("\nXDG_RUNTIME_DIR=" + dir + "/tmp\n"), std::string::npos);
    EXPECT_EQ(outcome.output.find(dir + "/home"), std::string::npos) << outcome.output;
    EXPECT_TRUE(outcome.output.ends_with("saved\n1\n")) << outcome.output;
    EXPECT_TRUE(folder.readfile("out/a.png").starts_with("\x89PNG"));
    EXPECT_EQ(outcome.exitcode, 0);
}

}  // namespace
}  // namespace ostrel::testing
