// File tests, copies, moves, deletion and backups, under the base context (writes only inside the
// temporary folder) and an open one: the permission asked before anything is touched, the byte
// ranges of partial copies, moves and copies of a file onto itself, the trash, the deferred
// delete list and backups with their stamp and permission.
#include "engine/sysfunctions/fileoperationfunctions.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/sysfunctions/tests/filescratch.h"
#include "engine/testsupport/scriptrun.h"
#include "utility/iniprofile.h"
#include "utility/tempnames.h"

using namespace ostrel;
using namespace ostrel::filetest;

namespace {

// A folder outside the temporary folder, where the base context may read but not write.
std::string outsidefolder() {
    // HOME has to be set, since a std::string cannot be built from the null pointer getenv gives
    // for a missing variable.
    const std::string folder = std::string(std::getenv("HOME")) + "/outside/";
    // Does nothing when the folder is already there, so several tests can ask for it. The folder
    // itself stays; each test removes what it put inside.
    std::filesystem::create_directories(folder);
    return folder;
}

// Sizes and comparisons of something missing give 0 instead of an error, and a folder counts
// neither as a file nor as having a size. The backup check goes by the name alone: the names it
// accepts or rejects here belong to no file. It wants the underscore before the bracket, two-digit
// hours and nothing between the closing bracket and the extension.
TEST(FileOperationFunctions, TestsAndComparisons) {
    ScratchFolder scratch;
    scratch.write("abc", "abc");
    // Same length as abc with a different last byte, so only the contents can tell the two apart;
    // abcd differs in length as well.
    scratch.write("abx", "abx");
    scratch.write("abcd", "abcd");
    std::filesystem::create_directory(scratch.file("sub"));
    expectfilescripts(scratch, Regime::base,
                      {
                          {"fileexists('{D}/abc')", "1"},
                          {"fileexists('{D}/sub')", "0"},
                          {"fileexists('{D}/missing')", "0"},
                          {"fileexists('')", "0"},
                          {"filesize('{D}/abcd')", "4"},
                          {"filesize('{D}/missing')", "0"},
                          {"filesize('{D}/sub')", "0"},
                          {"equalfiles('{D}/abc', '{D}/abc')", "1"},
                          {"equalfiles('{D}/abc', '{D}/abx')", "0"},
                          {"equalfiles('{D}/abc', '{D}/abcd')", "0"},
                          {"equalfiles('{D}/abc', '{D}/missing')", "0"},
                          {"isbackupfilename('{D}/data_ [2024_03_17 09_05_00 UTC].csv')", "1"},
                          {"isbackupfilename('data.csv')", "0"},
                          {"isbackupfilename('data [2024_03_17 09_05_00 UTC].csv')", "0"},
                          {"isbackupfilename('data_ [2024_03_17 009_05_00 UTC].csv')", "0"},
                          {"isbackupfilename('data_ [2024_03_17 09_05_00 UTC]x.csv')", "0"},
                          {"isbackupfilename('')", "0"},
                      });
}

// The destination comes first in these calls: destination, position in it, source, position in
// that, and optionally a byte count. Without a count the copy runs to the end of the source.
TEST(FileOperationFunctions, CopiesAndPartialCopies) {
    ScratchFolder scratch;
    // Four bytes, so 4 is the last valid source position (the end, with nothing left to copy) and
    // 5 is out of range.
    scratch.write("src", "XYZ_");
    // Starting at 10 leaves 40 bytes. A count of 45 lies within the file size of 50 but not within
    // that rest, so it gets an error of its own instead of the range error.
    scratch.write("fifty", std::string(50, 'f'));
    scratch.write("three", "abc");
    // The rows share their files, so their order matters. In the first, two bytes from position 1
    // of XYZ_ (YZ) replace DE in ABCDEF, giving ABCYZF. The size of 40 further down holds because
    // d was left empty by the rows before; a longer d would keep its tail. The last row shows that
    // a copy from a missing source leaves the old destination alone.
    expectfilescripts(
        scratch, Regime::base,
        {
            {"closedfilewritebinary('{D}/d', 'ABCDEF'); copybinaryfile('{D}/d', 3, '{D}/src', 1, "
             "2);"
             " closedfilereadbinary('{D}/d')",
             "ABCYZF"},
            {"closedfilewritebinary('{D}/d', 'ABCDEF'); copybinaryfile('{D}/d', 6, '{D}/src', 1);"
             " closedfilereadbinary('{D}/d')",
             "ABCDEFYZ_"},
            {"deletefileforever('{D}/d'); copybinaryfile('{D}/d', 0, '{D}/src', 1);"
             " closedfilereadbinary('{D}/d')",
             "YZ_"},
            // Nothing to copy still creates a missing destination, empty.
            {"deletefileforever('{D}/d'); copybinaryfile('{D}/d', 0, '{D}/src', 4, 0); "
             "filesize('{D}/d')",
             "0"},
            {"deletefileforever('{D}/d'); copybinaryfile('{D}/d', 0, '{D}/src', 4); "
             "fileexists('{D}/d')",
             "1"},
            {"copybinaryfile('{D}/three', 5, '{D}/src', 0)",
             "t Line 1 Col 1 value out of range 0-3"},
            {"copybinaryfile('{D}/three', 3, '{D}/src', 0)", "1"},
            {"copybinaryfile('{D}/d', 0, '{D}/src', 5)", "t Line 1 Col 1 value out of range 0-4"},
            {"copybinaryfile('{D}/d', 0, '{D}/src', 0, 5)",
             "t Line 1 Col 1 value out of range 0-4"},
            {"copybinaryfile('{D}/d', 0, '{D}/fifty', 10, 45)",
             "t Line 1 Col 1 error: copybinaryfile copy part from this position failed"},
            {"copybinaryfile('{D}/d', 0, '{D}/fifty', 10, 40); filesize('{D}/d')", "40"},
            {"copybinaryfile('{D}/d', 0, '{D}/missing', 0)",
             "t Line 1 Col 1 error: copybinaryfile src file not existing"},
            {"copyfile('{D}/copy', '{D}/src'); closedfilereadbinary('{D}/copy')", "XYZ_"},
            {"copyfile('{D}/copy', '{D}/missing')", "0"},
            {"closedfilereadbinary('{D}/copy')", "XYZ_"},
        });
    // The base context reads anywhere but writes only inside the temporary folder.
    const std::string outside = outsidefolder() + "copy";
    EXPECT_EQ(runscript(scratch, Regime::base, "copyfile('" + outside + "', '{D}/src')"),
              "t Line 1 Col 1 no permission to write file");
    EXPECT_EQ(
        runscript(scratch, Regime::base, "copybinaryfile('" + outside + "', 0, '{D}/src', 0)"),
        "t Line 1 Col 1 no permission to write file");
    // Checked after both refusals and before the open context creates the file: a refused copy
    // must not even leave an empty destination.
    EXPECT_FALSE(std::filesystem::exists(outside));
    EXPECT_EQ(runscript(scratch, Regime::open, "copyfile('" + outside + "', '{D}/src')"), "1");
    // Reads the file the open context has just made, so this has to come after that copy and
    // before the removal.
    EXPECT_EQ(runscript(scratch, Regime::base, "copyfile('{D}/back', '" + outside + "')"), "1");
    std::filesystem::remove(outside);
}

// /proc/version says its size is 0: copies, partial copies and comparisons take what it holds.
TEST(FileOperationFunctions, AFileThatSaysItsSizeIs0IsCopiedWhole) {
    ScratchFolder scratch;
    std::ifstream in("/proc/version", std::ios::binary);
    // Read through to the end, because asking for the size would give 0. The extra parentheses
    // around the first iterator keep this from being parsed as a function declaration.
    const std::string version((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
    // A file that could not be opened gives an empty string and is skipped here too. Two bytes are
    // needed so that a copy from position 1 still has something to copy.
    if (version.size() < 2) GTEST_SKIP() << "no /proc/version here";
    const std::string size = std::to_string(version.size());
    const std::string rest = std::to_string(version.size() - 1);
    // Both files under /proc report size 0, so a comparison that trusted the sizes would call
    // version and cmdline equal. The explicit count equals the real length, which a range check
    // against the reported size would refuse.
    expectfilescripts(
        scratch, Regime::base,
        {
            {"copyfile('{D}/copy', '/proc/version'); filesize('{D}/copy')", size},
            {"equalfiles('{D}/copy', '/proc/version')", "1"},
            {"equalfiles('/proc/version', '/proc/cmdline')", "0"},
            {"copybinaryfile('{D}/part', 0, '/proc/version', 1); filesize('{D}/part')", rest},
            {"copybinaryfile('{D}/part', 0, '/proc/version', 0, " + size +
                 "); filesize('{D}/part')",
             size},
            {"fileexists(createfilebackup('/proc/version', '{D}/backups'))", "1"},
        });
}

TEST(FileOperationFunctions, ACopyIntoAFileKeepsItsOtherBytes) {
    ScratchFolder scratch;
    std::string big(10000, '\0');
    // The low byte of i * 7 repeats only after 256 positions, so lost or shifted bytes show up. At
    // 5000 the old values are 184, 191 and 198, all different from the 0, 1 and 2 copied over
    // them.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
    scratch.write("big", big);
    // The length is given because the text starts with a zero byte; without it the string would be
    // empty.
    scratch.write("part", std::string("\0\1\2", 3));
    EXPECT_EQ(runscript(scratch, Regime::base, "copybinaryfile('{D}/big', 5000, '{D}/part', 0)"),
              "1");
    std::string expected = big;
    // Three bytes replace three, so the expected size stays 10000: the copy must neither cut the
    // file after the written part nor make it longer.
    expected.replace(5000, 3, std::string("\0\1\2", 3));
    EXPECT_EQ(scratch.read("big"), expected);
}

TEST(FileOperationFunctions, CopyOrMoveOntoItselfLosesNothing) {
    ScratchFolder scratch;
    scratch.write("f", "content");
    // The link and the ./ form name the same file by different paths, so comparing the path texts
    // is not enough to notice it.
    std::filesystem::create_symlink(scratch.file("f"), scratch.file("link"));
    // Opening the destination for a fresh write would empty the source before it is read, and a
    // plain rename of f onto the link would replace the link and leave no f. All six calls report
    // success all the same.
    expectfilescripts(scratch, Regime::base,
                      {
                          {"copyfile('{D}/f', '{D}/f')", "1"},
                          {"copyfile('{D}/./f', '{D}/f')", "1"},
                          {"copyfile('{D}/link', '{D}/f')", "1"},
                          {"movefile('{D}/f', '{D}/f')", "1"},
                          {"movefile('{D}/link', '{D}/f')", "1"},
                          {"movefile('{D}/./f', '{D}/f')", "1"},
                      });
    // One check at the end covers all six calls, since a loss in any of them would carry through
    // to here.
    EXPECT_EQ(scratch.read("f"), "content");
}

// As with the copies, the destination is the first argument.
TEST(FileOperationFunctions, Moves) {
    ScratchFolder scratch;
    scratch.write("a.txt", "a");
    scratch.write("old", "old");
    // Names differ by case only: two files on this file system, so the file really moves.
    EXPECT_EQ(runscript(scratch, Regime::base, "movefile('{D}/A.TXT', '{D}/a.txt')"), "1");
    EXPECT_FALSE(scratch.exists("a.txt"));
    EXPECT_EQ(scratch.read("A.TXT"), "a");
    // An existing destination is replaced: old held its own text before and holds that of A.TXT
    // afterwards.
    EXPECT_EQ(runscript(scratch, Regime::base, "movefile('{D}/old', '{D}/A.TXT')"), "1");
    EXPECT_EQ(scratch.read("old"), "a");
    // A missing source gives 0, while a missing permission below is a script error.
    EXPECT_EQ(runscript(scratch, Regime::base, "movefile('{D}/x', '{D}/missing')"), "0");
    const std::string outside = outsidefolder() + "moved";
    EXPECT_EQ(runscript(scratch, Regime::base, "movefile('" + outside + "', '{D}/old')"),
              "t Line 1 Col 1 no permission to move file");
    // The refused move must leave the source in place; the open context then moves this same file.
    EXPECT_TRUE(scratch.exists("old"));
    EXPECT_EQ(runscript(scratch, Regime::open, "movefile('" + outside + "', '{D}/old')"), "1");
    EXPECT_FALSE(scratch.exists("old"));
    std::filesystem::remove(outside);
}

TEST(FileOperationFunctions, Deleting) {
    ScratchFolder scratch;
    const std::string outside = outsidefolder() + "keep";
    std::filesystem::create_directory(scratch.file("sub"));
    scratch.write("gone", "x");
    { std::ofstream(outside) << "keep"; }
    // The result 1 says that no file of that name is left, not that something was deleted. That is
    // why a second delete, an empty name and even a folder give 1, though the folder stays, as
    // checked below.
    expectfilescripts(
        scratch, Regime::base,
        {
            {"deletefileforever('{D}/gone')", "1"},
            {"fileexists('{D}/gone')", "0"},
            // Nothing to delete: true without asking, even where writing is refused.
            {"deletefileforever('{D}/gone')", "1"},
            {"deletefile('')", "1"},
            {"deletefile('/nonexistent/x')", "1"},
            {"deletefileforever('{D}/sub')", "1"},
            {"deletefileforever('" + outside + "')", "t Line 1 Col 1 no permission to delete file"},
            {"deletefile('" + outside + "')", "t Line 1 Col 1 no permission to delete file"},
        });
    EXPECT_TRUE(std::filesystem::exists(outside));
    EXPECT_TRUE(std::filesystem::is_directory(scratch.file("sub")));
    std::filesystem::remove(outside);
}

// A folder below the scratch folder whose path is longer than the system looks up (4,096
// bytes), made and opened folder by folder: the descriptor of that folder (closed with the
// object), and its path.
class DeepFolder {
public:
    // Each folder is made and opened relative to the descriptor of the one above, so the system is
    // handed one short name at a time and not the whole path.
    explicit DeepFolder(const ScratchFolder& scratch) : path_(scratch.path() + "deep") {
        fd_ = ::open(scratch.path().c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
        // Level 0 is "deep"; the other 17 add a slash and 250 letters each, 17 * 251 = 4267 bytes,
        // which passes 4,096 whatever the scratch path's length. Each single name stays below the
        // usual limit of 255 bytes.
        for (int level = 0; level < 18 && fd_ >= 0; ++level) {
            const std::string name = level == 0 ? "deep" : std::string(250, 'a' + level);
            // At level 0 the path already ends in "deep".
            if (level > 0) path_ += "/" + name;
            ::mkdirat(fd_, name.c_str(), 0755);
            // Opened before the outer descriptor is closed, because the name is looked up relative
            // to that one.
            const int inner = ::openat(fd_, name.c_str(), O_DIRECTORY | O_RDONLY | O_CLOEXEC);
            ::close(fd_);
            // A failed open stores -1 here, which ends the loop and shows in the check after it.
            fd_ = inner;
        }
        // EXPECT and not ASSERT: a fatal assertion returns from its function, which googletest
        // does not support in a constructor.
        EXPECT_GE(fd_, 0);
    }
    // The object owns the descriptor; a copy would close it a second time.
    DeepFolder(const DeepFolder&) = delete;
    DeepFolder& operator=(const DeepFolder&) = delete;
    ~DeepFolder() { ::close(fd_); }

    // Lent to the caller, who must not close it or use it after the object is gone.
    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

private:
    std::string path_;
    int fd_ = -1;
};

// Gone is what the system looked up and did not find; a name it could not look at may be there.
TEST(FileOperationFunctions, ANameTooLongToLookUpIsNotReportedGone) {
    ScratchFolder scratch;
    const DeepFolder deep(scratch);
    // The premise of the test: a path the system could still look up would make the deletes below
    // succeed.
    ASSERT_GT(deep.path().size(), 4096u);
    ::close(::openat(deep.fd(), "f", O_CREAT | O_WRONLY | O_CLOEXEC, 0644));
    ASSERT_EQ(::mkdirat(deep.fd(), "sub", 0755), 0);
    scratch.write("plain", "x");
    // The open context keeps permissions out of the results. Even the missing name gives 0, since
    // the lookup fails on the length before it can tell whether anything is there.
    expectfilescripts(scratch, Regime::open,
                      {
                          {"deletefileforever('" + deep.path() + "/f')", "0"},
                          {"deletefile('" + deep.path() + "/f')", "0"},
                          {"deletefileforever('" + deep.path() + "/missing')", "0"},
                          {"deletedirectory('" + deep.path() + "/sub')",
                           "t Line 1 Col 1 failed to delete directory " + deep.path() + "/sub"},
                          // Below a file nothing can be there.
                          {"deletefileforever('{D}/plain/x')", "1"},
                          {"deletedirectory('{D}/plain/x')", "1"},
                      });
    // Looked up through the descriptor, as the full path would fail here just as it did for the
    // deletes.
    struct stat status {};
    EXPECT_EQ(::fstatat(deep.fd(), "f", &status, 0), 0);
    EXPECT_EQ(::fstatat(deep.fd(), "sub", &status, 0), 0);
}

TEST(FileOperationFunctions, TheTrashKeepsTheFileAndWhereItCameFrom) {
    ScratchFolder scratch;
    // The trash lies outside the scratch folder, and the checks below expect the exact name there.
    // The process id keeps test processes running side by side from meeting under one name.
    const std::string name = "trashed-" + std::to_string(::getpid());
    scratch.write(name, "to the trash");
    EXPECT_EQ(runscript(scratch, Regime::base, "deletefile('{D}/" + name + "')"), "1");
    EXPECT_FALSE(scratch.exists(name));
    const std::string trash = std::string(std::getenv("XDG_DATA_HOME")) + "/Trash/";
    EXPECT_EQ(readfile(trash + "files/" + name), "to the trash");
    const std::string text = readfile(trash + "info/" + name + ".trashinfo");
    EXPECT_NE(text.find("[Trash Info]"), std::string::npos) << text;
    EXPECT_NE(text.find("Path=" + scratch.file(name)), std::string::npos) << text;
    // The trashed file and its info file are a pair, so both are removed.
    std::filesystem::remove(trash + "files/" + name);
    std::filesystem::remove(trash + "info/" + name + ".trashinfo");
}

TEST(FileOperationFunctions, DeleteLaterRegistersInTheSettingsFile) {
    ScratchFolder scratch;
    scratch.write("later", "x");
    const std::string settings = scratch.file("settings.ini");
    // Both variables belong to the whole process. They are saved here and put back at the end, so
    // that nothing set in between reaches other tests.
    const std::string savedpath = vivuzaderez::deletelaterprofilepath;
    const std::string savedsection = vivuzaderez::deletelatersection;
    // Each call gets a fresh context, so a registration can only carry over through the settings
    // file or those variables.
    const auto run = [&](const std::string& script, const std::string& settingspath) {
        ostrel::testing::CapturingContext context;
        context.settingspath = settingspath;
        return ostrel::testing::runtestscript(context, scratch.expand(script)).text();
    };
    EXPECT_EQ(run("deletefilelater('')", ""), "1");
    EXPECT_EQ(run("deletefilelater('{D}/later')", ""), "t Line 1 Col 1 no settings path defined");
    // The same file registered twice takes two entries, file1 and file2, which leaves NextID at 3.
    // The refused call after them takes no number.
    EXPECT_EQ(run("deletefilelater('{D}/later')", settings), "1");
    EXPECT_EQ(run("deletefilelater('{D}/later')", settings), "1");
    EXPECT_EQ(run("deletefilelater('" + outsidefolder() + "x')", settings),
              "t Line 1 Col 1 no permission to delete file");
    EXPECT_EQ(vivuzaderez::readprofilestring("DeleteLater", "NextID", settings, "", false), "3");
    EXPECT_EQ(vivuzaderez::readprofilestring("DeleteLater", "file2", settings, "", false),
              scratch.file("later"));
    // Registering alone deletes nothing; the file goes when the list is worked off in the next
    // step.
    EXPECT_TRUE(scratch.exists("later"));
    vivuzaderez::deletelaterfiles(settings, "DeleteLater");
    EXPECT_FALSE(scratch.exists("later"));
    // Reached after a failed check too, since the checks above are all EXPECT and do not leave the
    // test.
    vivuzaderez::deletelaterprofilepath = savedpath;
    vivuzaderez::deletelatersection = savedsection;
}

TEST(FileOperationFunctions, BackupsAskToWriteBothFiles) {
    ScratchFolder scratch;
    scratch.write("data.csv", "1;2;3\n");
    std::filesystem::last_write_time(scratch.file("data.csv"),
                                     std::filesystem::file_time_type::clock::now());
    const std::string backup = runscript(scratch, Regime::base, "createfilebackup('{D}/data.csv')");
    // Has to be an ASSERT: on an empty result the substr below would start past the end of the
    // string and throw. Searching backwards from position 0 makes rfind a test for the prefix.
    ASSERT_EQ(backup.rfind(scratch.file("data_ ["), 0), 0u) << backup;
    EXPECT_EQ(backup.substr(backup.size() - 9), " UTC].csv");
    EXPECT_EQ(runscript(scratch, Regime::base, "isbackupfilename('" + backup + "')"), "1");
    // The scratch path is cut off because read takes a name inside the scratch folder.
    EXPECT_EQ(scratch.read(backup.substr(scratch.path().size())), "1;2;3\n");
    // Into a new folder, made with its parents.
    const std::string inner =
        runscript(scratch, Regime::base, "createfilebackup('{D}/data.csv', '{D}/b/c')");
    EXPECT_EQ(inner.rfind(scratch.file("b/c/data_ ["), 0), 0u) << inner;
    expectfilescripts(scratch, Regime::base,
                      {
                          {"createfilebackup('{D}/missing.csv')", ""},
                          {"createfilebackup('')", ""},
                      });
    // Outside the temporary folder the base context makes no backup and no folder.
    const std::string outside = outsidefolder() + "backups";
    // A destination that may not be written gives empty text, just like a missing source, and not
    // a script error.
    EXPECT_EQ(
        runscript(scratch, Regime::base, "createfilebackup('{D}/data.csv', '" + outside + "')"),
        "");
    EXPECT_FALSE(std::filesystem::exists(outside));
    const std::string made =
        runscript(scratch, Regime::open, "createfilebackup('{D}/data.csv', '" + outside + "')");
    EXPECT_EQ(made.rfind(outside + "/data_ [", 0), 0u) << made;
    std::filesystem::remove_all(outside);
}

TEST(FileOperationFunctions, ALongBackupNameGetsASideFileBesideIt) {
    ScratchFolder scratch;
    // With .txt the name has 244 bytes, which a file system allowing 255 still takes. The backup's
    // underscore, blank and bracketed stamp add 27 more, 271 in all, so the title has to be
    // shortened.
    const std::string title(240, 't');
    scratch.write(title + ".txt", "long");
    const std::string backup =
        runscript(scratch, Regime::base, "createfilebackup('{D}/" + title + ".txt')");
    // The scratch path and the kept part of the title together come to 217 bytes: with a path of
    // 30 bytes, 187 letters stay. The subtraction is unsigned, so the path must not be longer than
    // 217.
    const size_t cut = 221 - scratch.path().size() - 4;
    EXPECT_EQ(backup.rfind(scratch.file(title.substr(0, cut) + "_1_ ["), 0), 0u) << backup;
    const std::string side = title.substr(0, cut) + "_1.nam";
    // The side file holds the full path of the original, ended by CR LF, so the shortened backup
    // can still be traced to its source.
    EXPECT_EQ(scratch.read(side), scratch.file(title + ".txt") + "\r\n");
}

}  // namespace

namespace {

TEST(FileOperationFunctions, RefusalsComeBeforeAnythingIsTouched) {
    ScratchFolder scratch;
    scratch.write("f", "x");
    // The copies are refused for reading the source, before the destination comes into question.
    // The backup name check needs no permission, as it looks only at the text.
    expectfilescripts(
        scratch, Regime::closed,
        {
            {"fileexists(d + '/f')", "t Line 1 Col 1 no permission to access file information"},
            {"filesize(d + '/f')", "t Line 1 Col 1 no permission to access file information"},
            {"equalfiles(d + '/f', d + '/f')", "t Line 1 Col 1 no permission to read file"},
            {"copyfile(d + '/g', d + '/f')", "t Line 1 Col 1 no permission to read file"},
            {"copybinaryfile(d + '/g', 0, d + '/f', 0)",
             "t Line 1 Col 1 no permission to read file"},
            {"movefile(d + '/g', d + '/f')", "t Line 1 Col 1 no permission to move file"},
            {"deletefileforever(d + '/f')", "t Line 1 Col 1 no permission to delete file"},
            {"createfilebackup(d + '/f')", "t Line 1 Col 1 no permission to read file"},
            {"isbackupfilename(d + '/f')", "0"},
            // Nothing to delete asks nothing.
            {"deletefile(d + '/missing')", "1"},
        });
    EXPECT_EQ(scratch.read("f"), "x");
    // g was the destination of every refused copy and of the move.
    EXPECT_FALSE(scratch.exists("g"));
}

TEST(FileOperationFunctions, WithoutAUsableTrashTheFileStays) {
    ScratchFolder scratch;
    scratch.write("f", "stays");
    // An empty plain file: no folder can be made below it, so the trash cannot be created there.
    scratch.write("blocker", "");
    const char* saved = std::getenv("XDG_DATA_HOME");
    // Copied before the variable changes, as setenv may invalidate the pointer getenv gave.
    const std::string restore = saved ? saved : "";
    // The trash would have to lie below a plain file.
    ::setenv("XDG_DATA_HOME", scratch.file("blocker/data").c_str(), 1);
    // Kept and checked only after the variable is back, so the other tests see the old trash
    // folder whatever comes out.
    const std::string result = runscript(scratch, Regime::base, "deletefile(d + '/f')");
    ::setenv("XDG_DATA_HOME", restore.c_str(), 1);
    // A file that cannot go to the trash is not deleted for good instead; the call reports 0.
    EXPECT_EQ(result, "0");
    EXPECT_EQ(scratch.read("f"), "stays");
}

TEST(FileOperationFunctions, SizesAndPositionsPastFourGigabytes) {
    ScratchFolder scratch;
    // 5 * 2^30 + 3 = 5368709123. Cut to 32 bits this would be 1073741827, a position inside the
    // file, so a narrowed offset would give wrong results below. The cast comes before the shift
    // because 5 << 30 does not fit an int.
    const int64_t big = (int64_t(5) << 30) + 3;  // sparse: no disk space is used
    scratch.write("big", "");
    std::filesystem::resize_file(scratch.file("big"), static_cast<uintmax_t>(big));
    scratch.write("abc", "abc");
    const std::string size = std::to_string(big);
    // The order matters: the first three rows need the original size, the fourth appends abc at
    // the old end, and the next two read those bytes back from there. Asking for 10 bytes gives
    // the 3 that are left. The last row's position lies one past the new end, the highest one
    // allowed.
    expectfilescripts(
        scratch, Regime::base,
        {
            {"filesize(d + '/big')", size},
            {"var f = fileopen(d + '/big'); openfileseekend(f)", size},
            {"var f = fileopen(d + '/big'); openfilesize(f)", size},
            {"copybinaryfile(d + '/big', " + size + ", d + '/abc', 0); filesize(d + '/big')",
             std::to_string(big + 3)},
            {"var f = fileopen(d + '/big'); openfileseekbegin(f, " + size +
                 ");"
                 " openfilereadbinary(f, 10)",
             "abc"},
            {"copybinaryfile(d + '/small', 0, d + '/big', " + size +
                 ", 3); closedfilereadbinary(d + '/small')",
             "abc"},
            {"copybinaryfile(d + '/big', " + std::to_string(big + 4) + ", d + '/abc', 0)",
             "t Line 1 Col 1 value out of range 0-" + std::to_string(big + 3)},
        });
}

}  // namespace
