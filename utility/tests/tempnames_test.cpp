#include "utility/tempnames.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>

#include "platform/tests/scratchfolder.h"
#include "utility/fileops.h"
#include "utility/iniprofile.h"
#include "utility/paths.h"
#include "utility/randomgenerator.h"

namespace vivuzaderez {
namespace {

using namespace ostrel::testing;

// The number between a known prefix and extension.
int64_t numberof(const std::string& name, const std::string& front, const std::string& back) {
    EXPECT_EQ(name.rfind(front, 0), 0u) << name;
    EXPECT_GT(name.size(), front.size() + back.size());
    EXPECT_EQ(name.substr(name.size() - back.size()), back) << name;
    return std::stoll(name.substr(front.size(), name.size() - front.size() - back.size()));
}

TEST(TemporaryNames, ConsecutiveNumbersAndEveryExistingEntryIsTaken) {
    ScratchFolder scratch;
    const std::string front = scratch.path() + "/hero";
    const std::string first = uniquetempname("hero", ".mid", scratch.path());
    const int64_t number = numberof(first, front, ".mid");
    EXPECT_GE(number, 1);
    EXPECT_EQ(numberof(uniquetempname("hero", ".mid", scratch.path()), front, ".mid"), number + 1);

    // The next three numbers are a file, a folder and a dangling link.
    auto named = [&](int64_t n) { return front + std::to_string(n) + ".mid"; };
    putfile(named(number + 2), "");
    ASSERT_EQ(::mkdir(named(number + 3).c_str(), 0700), 0);
    ASSERT_EQ(::symlink("nowhere", named(number + 4).c_str()), 0);
    EXPECT_EQ(uniquetempname("hero", ".mid", scratch.path()), named(number + 5));

    const std::string plain = uniquetempname("", "", scratch.path());
    EXPECT_EQ(numberof(plain, scratch.path() + "/", ".mid"), number + 6);
    numberof(uniquetempname("p", "txt", scratch.path()), scratch.path() + "/p", "txt");

    settemporaryfolderoverride(scratch.path());
    numberof(uniquetemppath("pre", ".tmp"), scratch.path() + "/pre", ".tmp");
    numberof(uniquenewtemppath(".x"), scratch.path() + "/new", ".x");
    settemporaryfolderoverride("");
}

// Another user may plant every name the next tries would take: the search then gives up with
// nothing rather than hand out a name that would write through the planted link.
TEST(TemporaryNames, NoFreeNameGivesNothingAndTheSearchGoesOnAfterIt) {
    ScratchFolder scratch;
    const std::string front = scratch.path() + "/p";
    const int64_t number = numberof(uniquetempname("p", ".x", scratch.path()), front, ".x");
    for (int64_t n = number + 1; n <= number + 10000; ++n) {
        ASSERT_EQ(::symlink("/nowhere", (front + std::to_string(n) + ".x").c_str()), 0);
    }
    EXPECT_EQ(uniquetempname("p", ".x", scratch.path()), "");
    EXPECT_EQ(uniquetempname("p", ".x", scratch.path()),
              front + std::to_string(number + 10001) + ".x");

    // A name the system cannot look up could be anything; the first try tells, and it is the last.
    const std::string longprefix(300, 'n');
    EXPECT_EQ(uniquetempname(longprefix, ".x", scratch.path()), "");
    EXPECT_EQ(numberof(uniquetempname("p", ".x", scratch.path()), front, ".x"), number + 10003);
}

TEST(TemporaryNames, LeaveTheProcessRandomSequenceAlone) {
    ScratchFolder scratch;
    seedrandom(7);
    int expected[3] = {drawrandom(), drawrandom(), drawrandom()};
    seedrandom(7);
    int got[3];
    for (int& value : got) {
        uniquetempname("r", ".x", scratch.path());
        value = drawrandom();
    }
    EXPECT_EQ(std::vector<int>(got, got + 3), std::vector<int>(expected, expected + 3));
}

class DeleteLater : public ::testing::Test {
protected:
    void SetUp() override {
        settings = scratch.file("settings.ini");
        deletelaterprofilepath = settings;
        deletelatersection = "DeleteLater";
    }
    void TearDown() override { deletelaterprofilepath.clear(); }

    std::string read(const std::string& key) {
        return readprofilestring("DeleteLater", key, settings, "<missing>", false);
    }

    ScratchFolder scratch;
    std::string settings;
};

TEST_F(DeleteLater, RegistersAbsolutePathsAndDeletesThemAll) {
    {
        CurrentFolderScope inside(scratch.path());
        for (const char* name : {"one.tmp", "two.tmp", "three.tmp"}) {
            putfile(name, "x");
            adddeletelaterfile(name);
        }
    }
    const std::string current = getlongfullpath(scratch.path());
    EXPECT_EQ(read("NextID"), "4");
    EXPECT_EQ(read("file1"), current + "/one.tmp");
    EXPECT_EQ(read("file3"), current + "/three.tmp");

    deletelaterfiles(settings, "DeleteLater");
    for (const char* name : {"one.tmp", "two.tmp", "three.tmp"}) {
        EXPECT_FALSE(pathexists(scratch.file(name)));
    }
    EXPECT_EQ(filebytes(settings), "[DeleteLater]\nNextID=1\n");
}

// A home reached through a link of the user's own: the list, still to be made, is made there,
// and what it names is deleted at the end.
TEST_F(DeleteLater, AListNotYetMadeBehindAFolderLinkIsMadeAndDone) {
    ASSERT_TRUE(createfoldertree(scratch.file("users/me")));
    ASSERT_EQ(::symlink("users/me", scratch.file("home").c_str()), 0);
    settings = scratch.file("home/settings.ini");
    deletelaterprofilepath = settings;
    const std::string doomed = scratch.file("doomed.tmp");
    putfile(doomed, "x");
    EXPECT_TRUE(adddeletelaterfile(doomed));
    EXPECT_TRUE(pathexists(scratch.file("users/me/settings.ini")));
    EXPECT_EQ(read("NextID"), "2");
    EXPECT_EQ(read("file1"), getlongfullpath(doomed));
    deletelaterfiles(settings, "DeleteLater");
    EXPECT_FALSE(pathexists(doomed));
}

// The list keeps the file the system finds under the name when it is registered: through a
// linked folder and "..", and a linked folder that changes before the end. A link as the name
// is deleted itself.
TEST_F(DeleteLater, TheListedFileIsTheOneTheNameLeadsToWhenRegistered) {
    CurrentFolderScope inside(scratch.path());
    ASSERT_TRUE(createfoldertree("archive/2024/data"));
    ASSERT_TRUE(createfoldertree("other"));
    ASSERT_EQ(::symlink("archive/2024/data", "data"), 0);
    ASSERT_EQ(::symlink("archive", "linked"), 0);
    ASSERT_EQ(::symlink("report.txt", "final"), 0);
    for (const char* name :
         {"report.txt", "archive/2024/report.txt", "archive/old.txt", "other/old.txt"}) {
        putfile(name, "x");
    }
    EXPECT_TRUE(adddeletelaterfile("data/../report.txt"));
    EXPECT_TRUE(adddeletelaterfile("linked/old.txt"));
    EXPECT_TRUE(adddeletelaterfile("final"));
    const std::string current = getcurrentfolder();
    EXPECT_EQ(read("file1"), current + "/archive/2024/report.txt");
    EXPECT_EQ(read("file2"), current + "/archive/old.txt");
    EXPECT_EQ(read("file3"), current + "/final");

    ASSERT_EQ(::unlink("linked"), 0);
    ASSERT_EQ(::symlink("other", "linked"), 0);
    deletelaterfiles(settings, "DeleteLater");
    EXPECT_FALSE(pathexists("archive/2024/report.txt"));
    EXPECT_FALSE(pathexists("archive/old.txt"));
    EXPECT_FALSE(pathexists("final"));
    EXPECT_EQ(filebytes("report.txt"), "x");
    EXPECT_EQ(filebytes("other/old.txt"), "x");
    EXPECT_EQ(read("NextID"), "1");
}

// A name whose folders are still to be made is listed as the name it is, and deleted at the end
// once the script made it.
TEST_F(DeleteLater, ANameInFoldersStillToBeMadeIsListed) {
    CurrentFolderScope inside(scratch.path());
    const std::string current = getcurrentfolder();
    EXPECT_TRUE(adddeletelaterfile("dir/n1/n2/n3.txt"));
    EXPECT_TRUE(adddeletelaterfile("later/x.txt"));
    EXPECT_EQ(read("file1"), current + "/dir/n1/n2/n3.txt");
    EXPECT_EQ(read("file2"), current + "/later/x.txt");
    ASSERT_TRUE(createfoldertree("dir/n1/n2"));
    putfile("dir/n1/n2/n3.txt", "x");
    deletelaterfiles(settings, "DeleteLater");
    EXPECT_FALSE(pathexists("dir/n1/n2/n3.txt"));
    EXPECT_EQ(read("NextID"), "1");
}

TEST_F(DeleteLater, EntriesThatStayKeepTheNumbersAboveThem) {
    if (!isexistingfile("/proc/version")) GTEST_SKIP() << "no file that cannot be deleted";
    putfile(scratch.file("a"), "x");
    putfile(scratch.file("c"), "x");
    // file2 names a file that not even root can delete; file4 is gone already.
    putfile(settings, "[DeleteLater]\nNextID=5\nfile1=" + scratch.file("a") +
                          "\nfile2=/proc/version\nfile3=" + scratch.file("c") +
                          "\nfile4=" + scratch.file("gone") + "\n");
    deletelaterfiles(settings, "DeleteLater");
    EXPECT_FALSE(pathexists(scratch.file("a")));
    EXPECT_FALSE(pathexists(scratch.file("c")));
    EXPECT_EQ(filebytes(settings), "[DeleteLater]\nNextID=3\nfile2=/proc/version\n");
}

TEST_F(DeleteLater, GapsAndEmptyEntriesStopLoweringNextId) {
    putfile(scratch.file("a"), "x");
    putfile(scratch.file("b"), "x");
    putfile(settings, "[DeleteLater]\nNextID=4\nfile1=" + scratch.file("a") + "\nfile3=\n" +
                          "FILE2=" + scratch.file("b") + "\nfile2=second\nfile02=zero\n");
    deletelaterfiles(settings, "DeleteLater");
    EXPECT_FALSE(pathexists(scratch.file("a")));
    EXPECT_FALSE(pathexists(scratch.file("b")));
    EXPECT_EQ(filebytes(settings), "[DeleteLater]\nNextID=4\nfile3=\nfile2=second\nfile02=zero\n");

    // A damaged, huge NextID costs no time.
    putfile(scratch.file("a"), "x");
    putfile(settings, "[DeleteLater]\nNextID=2147483647\nfile1=" + scratch.file("a") + "\n");
    auto start = std::chrono::steady_clock::now();
    deletelaterfiles(settings, "DeleteLater");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(pathexists(scratch.file("a")));
    EXPECT_EQ(filebytes(settings), "[DeleteLater]\nNextID=2147483647\n");
    adddeletelaterfile(scratch.file("a"));  // no number left: nothing is overwritten
    EXPECT_EQ(filebytes(settings), "[DeleteLater]\nNextID=2147483647\n");
}

TEST_F(DeleteLater, NothingHappensWithoutASettingsFile) {
    deletelaterprofilepath.clear();
    putfile(scratch.file("a"), "x");
    adddeletelaterfile(scratch.file("a"));
    EXPECT_FALSE(pathexists(settings));
    deletelaterfiles("", "DeleteLater");
    EXPECT_TRUE(pathexists(scratch.file("a")));
}

TEST_F(DeleteLater, TheListIsWorkedOffWhenItsRecordEnds) {
    putfile(scratch.file("global"), "x");
    adddeletelaterfile(scratch.file("global"));
    const std::string own = scratch.file("own.ini");
    putfile(scratch.file("mine"), "x");
    storeprofilestring("file1", "Mine", own, scratch.file("mine"), false);
    storeprofileint(2, "Mine", "NextID", own);
    {
        DeleteLaterList list;
        list.profilepath = own;
        list.section = "Mine";
    }
    EXPECT_FALSE(pathexists(scratch.file("mine")));
    EXPECT_TRUE(pathexists(scratch.file("global")));
    { DeleteLaterList mainroutine; }
    EXPECT_FALSE(pathexists(scratch.file("global")));
    EXPECT_EQ(read("NextID"), "1");
}

}  // namespace
}  // namespace vivuzaderez
