// Special folders, folder listing and the trash.
#include <dirent.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/folderlist.h"
#include "platform/specialfolders.h"
#include "platform/tests/delayedlook.h"
#include "platform/tests/plantedfolder.h"
#include "platform/tests/scratchfolder.h"
#include "platform/tests/systemcallseam.h"
#include "platform/trash.h"

namespace ostrel::platform {
namespace {

using namespace ostrel::testing;

bool anyfile(const std::string&) {
    return true;
}

TEST(SpecialFolders, TemporaryAndApplicationDataFolders) {
    {
        EnvironmentScope tmp("TMPDIR", "/scratch/tmp");
        EXPECT_EQ(systemtempfolder(), "/scratch/tmp/");
    }
    {
        EnvironmentScope tmp("TMPDIR", "");
        EXPECT_EQ(systemtempfolder(), "/tmp/");
    }
    EnvironmentScope home("HOME", "/home/someone");
    {
        EnvironmentScope config("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(appdatafolder(), "/cfg/");
    }
    EnvironmentScope config("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(appdatafolder(), "/home/someone/.config/");
}

TEST(SpecialFolders, DocumentsFolderFollowsTheXdgChoices) {
    ScratchFolder scratch;
    EnvironmentScope home("HOME", scratch.path().c_str());
    EnvironmentScope config("XDG_CONFIG_HOME", scratch.file("config").c_str());
    {
        EnvironmentScope documents("XDG_DOCUMENTS_DIR", "/somewhere/docs");
        EXPECT_EQ(documentsfolder(anyfile), "/somewhere/docs");
    }
    EnvironmentScope documents("XDG_DOCUMENTS_DIR", nullptr);
    EXPECT_EQ(documentsfolder(anyfile), scratch.path() + "/");
    ASSERT_EQ(::mkdir(scratch.file("Documents").c_str(), 0700), 0);
    EXPECT_EQ(documentsfolder(anyfile), scratch.path() + "/Documents/");
    ASSERT_EQ(::mkdir(scratch.file("config").c_str(), 0700), 0);
    putfile(scratch.file("config/user-dirs.dirs"),
            "# written by xdg-user-dirs-update\n"
            "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
            "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    EXPECT_EQ(documentsfolder(anyfile), scratch.path() + "/Dokumente");
    // A relative value would name a folder of whatever the current folder is.
    EnvironmentScope relative("XDG_DOCUMENTS_DIR", "docs");
    EXPECT_EQ(documentsfolder(anyfile), scratch.path() + "/Dokumente");
}

// A FIFO put at user-dirs.dirs (after the caller looked, say) is passed over without waiting: the
// documents folder is then the one without the file.
TEST(SpecialFolders, AUserDirsFifoIsPassedOverWithoutWaiting) {
    ScratchFolder scratch;
    EnvironmentScope home("HOME", scratch.path().c_str());
    EnvironmentScope config("XDG_CONFIG_HOME", scratch.file("config").c_str());
    EnvironmentScope documents("XDG_DOCUMENTS_DIR", nullptr);
    ASSERT_EQ(::mkdir(scratch.file("Documents").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(scratch.file("config").c_str(), 0700), 0);
    ASSERT_EQ(::mkfifo(scratch.file("config/user-dirs.dirs").c_str(), 0600), 0);
    EXPECT_EQ(documentsfolder(anyfile), scratch.path() + "/Documents/");
}

// Without an absolute HOME the home is the one of the user's password entry, and the folders of
// relative XDG variables are the home's: never a folder taken in the current one.
TEST(SpecialFolders, HomeAndUserFoldersAreNeverRelative) {
    const struct passwd* entry = ::getpwuid(::geteuid());
    if (entry == nullptr || entry->pw_dir == nullptr || entry->pw_dir[0] != '/') {
        GTEST_SKIP() << "this user's password entry names no absolute home";
    }
    const std::string home = entry->pw_dir;
    const std::pair<const char*, std::string> homes[] = {
        {"/h", "/h"}, {"/", "/"}, {nullptr, home}, {"", home}, {".", home}, {"h", home},
    };
    for (const auto& [value, expected] : homes) {
        EnvironmentScope scope("HOME", value);
        EXPECT_EQ(homefolder(), expected) << (value ? value : "(unset)");
    }
    EnvironmentScope relativehome("HOME", "h");
    EnvironmentScope config("XDG_CONFIG_HOME", "c");
    EnvironmentScope data("XDG_DATA_HOME", "d");
    const std::string slashed = home == "/" ? home : home + "/";
    EXPECT_EQ(appdatafolder(), slashed + ".config/");
    EXPECT_EQ(trashfolder(), slashed + ".local/share/Trash");
}

TEST(SpecialFolders, ProgramAndCurrentFolder) {
    std::string program = programfilename();
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.front(), '/');
    EXPECT_NE(program.find("platform_tests"), std::string::npos);
    std::string current;
    ASSERT_TRUE(currentfolder(current));
    char* expected = ::getcwd(nullptr, 0);
    EXPECT_EQ(current, expected);
    ::free(expected);
}

TEST(FolderList, ListsSortedWithKindSizeAndTime) {
    ScratchFolder scratch;
    putfile(scratch.file("b.txt"), "12345");
    putfile(scratch.file("A.txt"), "1");
    putfile(scratch.file("a.txt"), "12");
    ASSERT_EQ(::mkdir(scratch.file("Sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("nowhere", scratch.file("dangling").c_str()), 0);
    std::vector<FolderItem> items;
    ASSERT_TRUE(listfolderitems(scratch.path() + "/", items));
    ASSERT_EQ(items.size(), 5u);
    const char* names[] = {"A.txt", "a.txt", "b.txt", "dangling", "Sub"};
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i].name, names[i]);
    EXPECT_EQ(items[2].size, 5);
    EXPECT_FALSE(items[2].isfolder);
    EXPECT_TRUE(items[4].isfolder);
    EXPECT_EQ(items[4].size, 0);
    struct stat status;
    ASSERT_EQ(::stat(scratch.file("b.txt").c_str(), &status), 0);
    EXPECT_EQ(items[2].writetime, status.st_mtime);

    EXPECT_FALSE(listfolderitems(scratch.file("missing"), items));
    EXPECT_TRUE(items.empty());
}

// In a shared folder her link to the user's private folder, and to the secret in it, is listed as
// the link itself, her folder's size and time none of the listing's business; the user's own link
// there is followed.
TEST(FolderList, HerLinkInASharedFolderIsListedAsTheLinkItself) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    PlantedFolder folder;
    folder.link("herfolder", folder.privatefolder());
    folder.link("herfile", folder.secret());
    folder.link("ownfile", folder.secret(), 0);
    std::vector<FolderItem> items;
    ASSERT_TRUE(listfolderitems(folder.shared(), items));
    ASSERT_EQ(items.size(), 3u);
    struct stat link;
    for (const size_t at : {0, 1}) {
        SCOPED_TRACE(items[at].name);
        ASSERT_EQ(::lstat(folder.file(items[at].name).c_str(), &link), 0);
        EXPECT_FALSE(items[at].isfolder);
        EXPECT_EQ(items[at].size, link.st_size);
    }
    EXPECT_EQ(items[2].name, "ownfile");
    EXPECT_EQ(items[2].size, static_cast<int64_t>(std::string(PlantedFolder::secrettext).size()));
}

// A name the listing read but cannot look at (a disk's error on its inode, a network file
// system's) fails the listing as a failed read does, never left out as if the rest were all; a
// look or a read a signal broke is taken again, and the listing is whole.
TEST(FolderList, ANameThatCannotBeLookedAtFailsTheListingAndASignalBreaksNone) {
    ScratchFolder scratch;
    for (const char* name : {"a.txt", "b.txt", "c.txt"}) putfile(scratch.file(name), "");
    struct Case {
        const char* name;
        int error;
        bool look;  // the look at b.txt fails once, else the folder's first read
        bool listed;
    };
    const Case cases[] = {
        {"look EIO", EIO, true, false},
        {"look ENOSPC", ENOSPC, true, false},
        {"look EINTR", EINTR, true, true},
        {"read EINTR", EINTR, false, true},
    };
    for (const Case& c : cases) {
        ostrel::testing::FailedLook look(c.look ? "b.txt" : "", c.error);
        bool readfailed = false;
        ostrel::testing::InsteadOfListing reads([&](DIR* listed) -> dirent* {
            if (c.look || readfailed) return ostrel::testing::systemreaddir(listed);
            readfailed = true;
            errno = c.error;
            return nullptr;
        });
        std::vector<FolderItem> items(1);
        EXPECT_EQ(listfolderitems(scratch.path(), items), c.listed) << c.name;
        EXPECT_TRUE(c.look ? look.happened() : readfailed) << c.name;
        EXPECT_EQ(items.size(), c.listed ? 3u : 0u) << c.name;
    }
}

TEST(Trash, MovesTheFileAndRecordsWhereItCameFrom) {
    ScratchFolder scratch;
    EnvironmentScope data("XDG_DATA_HOME", scratch.file("data").c_str());
    ASSERT_EQ(::mkdir(scratch.file("my dir").c_str(), 0700), 0);
    const std::string first = scratch.file("my dir/report.txt");
    putfile(first, "first");
    std::string error;
    ASSERT_TRUE(movetotrash(first, error)) << error;
    EXPECT_FALSE(pathexists(first));
    const std::string trash = scratch.file("data/Trash");
    EXPECT_EQ(trashfolder(), trash);
    EXPECT_EQ(filebytes(trash + "/files/report.txt"), "first");
    std::string info = filebytes(trash + "/info/report.txt.trashinfo");
    char* real = ::realpath(scratch.path().c_str(), nullptr);
    std::string expectedpath = std::string(real) + "/my%20dir/report.txt";
    ::free(real);
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=" + expectedpath + "\nDeletionDate=", 0), 0u) << info;
    EXPECT_EQ(info.size(),
              std::string("[Trash Info]\nPath=\nDeletionDate=2024-03-05T07:08:09\n").size() +
                  expectedpath.size());

    putfile(first, "second");  // same name again: a new name in the trash
    ASSERT_TRUE(movetotrash(first, error)) << error;
    EXPECT_EQ(filebytes(trash + "/files/report.2.txt"), "second");
    EXPECT_TRUE(pathexists(trash + "/info/report.2.txt.trashinfo"));

    EXPECT_FALSE(movetotrash(scratch.file("missing.txt"), error));
    EXPECT_FALSE(error.empty());
}

TEST(Trash, AFileThatCannotBeTrashedStays) {
    ScratchFolder scratch;
    putfile(scratch.file("blocker"), "a file where the trash folder should be");
    EnvironmentScope data("XDG_DATA_HOME", scratch.file("blocker").c_str());
    const std::string file = scratch.file("keep.txt");
    putfile(file, "keep");
    std::string error;
    EXPECT_FALSE(movetotrash(file, error));
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(filebytes(file), "keep");
}

}  // namespace
}  // namespace ostrel::platform
