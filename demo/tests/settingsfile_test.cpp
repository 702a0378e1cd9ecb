// The choice of the settings file with the folders of the environment pointed at a scratch
// folder: the documents folder first, then the application-data folder, then the user's private
// folder under the temporary folder, and the first choice when none can be written.
#include "demo/settingsfile.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <string>

#include "utility/iniprofile.h"

namespace ostrel {
namespace {

namespace fs = std::filesystem;

class SettingsFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"HOME", "XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME", "TMPDIR"}) {
            const char* value = std::getenv(name);
            saved[name] = value != nullptr ? std::optional<std::string>(value) : std::nullopt;
        }
        root = fs::path(std::getenv("TMPDIR")) /
               ("settingsfile-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root);
        for (const char* folder : {"home/Documents", "config", "tmp"}) {
            fs::create_directories(root / folder);
        }
        setenv("HOME", (root / "home").c_str(), 1);
        setenv("XDG_DOCUMENTS_DIR", (root / "home/Documents").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        setenv("TMPDIR", (root / "tmp").c_str(), 1);
    }
    void TearDown() override {
        for (const auto& [name, value] : saved) {
            value ? setenv(name.c_str(), value->c_str(), 1) : unsetenv(name.c_str());
        }
        fs::permissions(root / "home/Documents", fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root);
    }

    // A folder that cannot hold a file even for root: its "folder" is a plain file.
    void spoil(const char* variable, const char* name) {
        std::ofstream(root / name) << "a file";
        setenv(variable, (root / name / "sub").c_str(), 1);
    }

    bool select() {
        return selectsettingsfile("ostreldemo", "ostreldemo.ini", "Larkwood Labs", chosen, error);
    }

    std::string privatefolder() const {
        return (root / "tmp" / ("ostreldemo-" + std::to_string(::geteuid()))).string();
    }

    std::map<std::string, std::optional<std::string>> saved;
    fs::path root;
    std::string chosen = "unchanged";
    std::string error;
};

TEST_F(SettingsFileTest, DocumentsFolderFirst) {
    EXPECT_TRUE(select());
    EXPECT_EQ(error, "");
    EXPECT_EQ(chosen, (root / "home/Documents/ostreldemo.ini").string());
    // The write test's key stays, with the time as asctime writes it.
    const std::string time = vivuzaderez::readprofilestring("TEST", "LOCALTIME", chosen, "", false);
    EXPECT_TRUE(std::regex_match(
        time, std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 1-3][0-9] \\d\\d:\\d\\d:\\d\\d \\d{4}")))
        << time;
    EXPECT_FALSE(fs::exists(root / "config/Larkwood Labs"));
}

TEST_F(SettingsFileTest, ApplicationDataFolderWhenDocumentsCannotBeWritten) {
    spoil("XDG_DOCUMENTS_DIR", "documents-file");
    EXPECT_TRUE(select());
    EXPECT_EQ(chosen, (root / "config/Larkwood Labs/ostreldemo/ostreldemo.ini").string());
    EXPECT_EQ(error, "");
}

TEST_F(SettingsFileTest, ReadOnlyDocumentsFolder) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, which may write into a read-only folder";
    }
    fs::permissions(root / "home/Documents", fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_TRUE(select());
    EXPECT_EQ(chosen, (root / "config/Larkwood Labs/ostreldemo/ostreldemo.ini").string());
}

TEST_F(SettingsFileTest, PrivateTemporaryFolderLast) {
    spoil("XDG_DOCUMENTS_DIR", "documents-file");
    spoil("XDG_CONFIG_HOME", "config-file");
    EXPECT_TRUE(select());
    EXPECT_EQ(chosen, privatefolder() + "/ostreldemo.ini");
    struct stat status {};
    ASSERT_EQ(::lstat(privatefolder().c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
}

TEST_F(SettingsFileTest, FirstChoiceWhenNothingCanBeWritten) {
    spoil("XDG_DOCUMENTS_DIR", "documents-file");
    spoil("XDG_CONFIG_HOME", "config-file");
    spoil("TMPDIR", "tmp-file");
    EXPECT_FALSE(select());
    const std::string first = (root / "documents-file/sub/ostreldemo.ini").string();
    EXPECT_EQ(chosen, first);
    EXPECT_EQ(error,
              "ERROR: storing settings to file " + first + " failed (maybe no write permission)");
}

// Without HOME the home is the password entry's; a child whose entry names none (a made-up one
// over /etc/passwd in a mount namespace of its own) has no documents folder and no settings file.
TEST_F(SettingsFileTest, NoDocumentsFolder) {
    const fs::path password = root / "passwd";
    std::ofstream(password) << "me:x:" << ::geteuid() << ":" << ::getegid() << ":me::/bin/sh\n";
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(password.c_str(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0) {
            ::_exit(77);
        }
        for (const char* name : {"HOME", "XDG_DOCUMENTS_DIR", "XDG_CONFIG_HOME"}) unsetenv(name);
        const bool selected = select();
        ::_exit(!selected && error == "error: cannot find personal folder path" &&
                        chosen == "unchanged"
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 77) GTEST_SKIP() << "no private mount namespace here (needs root)";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A home of another user (an environment that still names hers) is passed over, with one line
// for her settings file, and gets no folder of ours: the private folder is taken.
TEST_F(SettingsFileTest, AnotherUsersHomeIsPassedOver) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give the home to another user";
    setenv("XDG_CONFIG_HOME", (root / "home/.config").c_str(), 1);
    fs::create_directories(root / "home/.config");
    const std::string hers = (root / "home/Documents/ostreldemo.ini").string();
    std::ofstream(hers) << "[Settings]\nlastscript=her script\n";
    for (const char* name :
         {"home", "home/Documents", "home/.config", "home/Documents/ostreldemo.ini"}) {
        ASSERT_EQ(::chown((root / name).c_str(), 65534, 65534), 0) << name;
    }
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(select());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "ostreldemo: not using the settings file " + hers +
                  ": another user owns it or a folder on its way, or may change them\n");
    EXPECT_EQ(chosen, privatefolder() + "/ostreldemo.ini");
    EXPECT_FALSE(fs::exists(root / "home/.config/Larkwood Labs"));
    EXPECT_EQ(vivuzaderez::readprofilestring("TEST", "LOCALTIME", hers, "none", false), "none");
}

// What someone else may have put under the private folder's name is never used.
TEST_F(SettingsFileTest, PrivateFolderMustBeTheUsersAlone) {
    EXPECT_EQ(privatetempfolder("ostreldemo"), privatefolder() + "/");
    EXPECT_EQ(privatetempfolder("ostreldemo"), privatefolder() + "/");  // found again
    fs::remove(privatefolder());
    fs::create_directory(root / "elsewhere");
    fs::create_directory_symlink(root / "elsewhere", privatefolder());
    EXPECT_EQ(privatetempfolder("ostreldemo"), "");
    fs::remove(privatefolder());
    fs::create_directory(privatefolder());
    fs::permissions(privatefolder(), fs::perms::all);
    EXPECT_EQ(privatetempfolder("ostreldemo"), "");
}

TEST_F(SettingsFileTest, ApplicationDataFolderNames) {
    EXPECT_EQ(createappdatafolder("", "ostreldemo"), "");
    EXPECT_EQ(createappdatafolder("Larkwood Labs", ""), "");
    EXPECT_EQ(createappdatafolder("Larkwood Labs", "ostreldemo"),
              (root / "config/Larkwood Labs/ostreldemo/").string());
    EXPECT_TRUE(fs::is_directory(root / "config/Larkwood Labs/ostreldemo"));
}

TEST_F(SettingsFileTest, WriteTestSection) {
    const std::string path = (root / "probe.ini").string();
    EXPECT_TRUE(probeiniwritable("", path));
    EXPECT_TRUE(probeiniwritable("Other", path));
    EXPECT_NE(vivuzaderez::readprofilestring("TEST", "LOCALTIME", path, "", false), "");
    EXPECT_NE(vivuzaderez::readprofilestring("Other", "LOCALTIME", path, "", false), "");
    EXPECT_FALSE(probeiniwritable("TEST", (root / "missing/probe.ini").string()));
}

}  // namespace
}  // namespace ostrel
