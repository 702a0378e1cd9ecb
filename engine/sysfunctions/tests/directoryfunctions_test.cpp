// Directories and file attributes: sorted listings with files first, folder creation one level
// or a whole tree (at '/' and '\'), removal, the synthesised attribute word, modification times,
// and the permission asked for each, with its message naming the path.
#include "engine/sysfunctions/directoryfunctions.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/time.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "engine/sysfunctions/tests/filescratch.h"

using namespace ostrel;
using namespace ostrel::filetest;

namespace {

// Checks the directory functions by running one-line scripts on a fresh scratch folder and
// comparing their values or error texts. In the tables {D} stands for that folder's path, and the
// rows of a test share the folder, so a row may depend on what an earlier one made or removed. The
// regime passed to expectfilescripts decides what the scripts may do: base writes inside the
// temporary folder, open also writes in the home folder, and closed refuses the calls tried here.
// Files, links and times that scripts are to find are set up from C++ first, with setwritetime
// giving a file an exact modification time.
void setwritetime(const std::string& path, time_t seconds, long microseconds) {
    // The first entry is the access time and the second the modification time. Both get the same
    // value, with microseconds, so that two files can be placed inside the same second.
    const struct timeval times[2] = {{seconds, microseconds}, {seconds, microseconds}};
    // A failed ASSERT in a helper leaves the helper alone: the test is marked as failed but goes
    // on.
    ASSERT_EQ(::utimes(path.c_str(), times), 0) << path;
}

TEST(DirectoryFunctions, Listings) {
    ScratchFolder scratch;
    // Names are created out of order, folders before files and b before a, so the expected order
    // cannot come from the order of creation. Folder 'A' would precede 'a.txt' by byte value, yet
    // it is listed after the files.
    std::filesystem::create_directory(scratch.file("s"));
    std::filesystem::create_directory(scratch.file("A"));
    scratch.write("b.txt", "");
    scratch.write("a.txt", "");
    scratch.write(".hidden", "");
    // A slash at the end of the argument is not doubled in the results. A missing folder and a
    // plain file both give an empty list, not an error, so a script has to use directoryexists to
    // tell them from an empty folder.
    expectfilescripts(
        scratch, Regime::base,
        {
            {"readdirectory('{D}')", "['{D}/.hidden','{D}/a.txt','{D}/b.txt','{D}/A','{D}/s']"},
            {"readdirectory('{D}/')", "['{D}/.hidden','{D}/a.txt','{D}/b.txt','{D}/A','{D}/s']"},
            {"readdirectory('{D}/s')", "[]"},
            {"readdirectory('{D}/missing')", "[]"},
            {"readdirectory('{D}/a.txt')", "[]"},
        });
}

TEST(DirectoryFunctions, CreatingAndRemoving) {
    ScratchFolder scratch;
    scratch.write("file", "x");
    // The order of the rows matters. Creating 'one' twice fails with createdirectory, but
    // createdirectories accepts the existing folder. Deleting 't' fails while it still holds 'x',
    // deleting 'y' a second time succeeds because it is already gone, and deleting a plain file
    // reports 1 yet leaves the file. Four backslashes in C++ are two in the script and one in the
    // path, so 'w\v' is a folder beside 'w', not inside it.
    expectfilescripts(
        scratch, Regime::base,
        {
            {"createdirectory('{D}/one')", "1"},
            {"createdirectory('{D}/one')", "t Line 1 Col 1 failed to create directory {D}/one"},
            {"createdirectory('{D}/x/y')", "t Line 1 Col 1 failed to create directory {D}/x/y"},
            {"createdirectory('')", "t Line 1 Col 1 no permission to create directory "},
            {"createdirectories('{D}/one')", "1"},
            {"createdirectories('{D}/t/x/y')", "1"},
            {"createdirectories('{D}/u/v/')", "1"},
            // Every level is made, each named as written: '\' is no separator to the file system.
            {"createdirectories('{D}/w\\\\v\\\\')", "1"},
            {"directoryexists('{D}/w') && directoryexists('{D}/w\\\\v')", "1"},
            {"createdirectories('{D}/file/x')",
             "t Line 1 Col 1 failed to create directory {D}/file/x"},
            {"directoryexists('{D}/t/x/y')", "1"},
            {"directoryexists('{D}/t/x/y/')", "1"},
            {"directoryexists('{D}/t/x/y\\\\')", "1"},
            {"directoryexists('{D}/file')", "0"},
            {"directoryexists('{D}/missing')", "0"},
            {"directoryexists('')", "0"},
            {"deletedirectory('{D}/t')", "t Line 1 Col 1 failed to delete directory {D}/t"},
            {"deletedirectory('{D}/t/x/y')", "1"},
            {"directoryexists('{D}/t/x/y')", "0"},
            {"deletedirectory('{D}/t/x/y')", "1"},
            {"deletedirectory('{D}/file')", "1"},
            {"fileexists('{D}/file')", "1"},
        });
    // The base context writes only inside the temporary folder; looking is allowed everywhere.
    const std::string home = std::getenv("HOME");
    // The parent of the home folder is listed because it holds at least one entry, the home folder
    // itself.
    expectfilescripts(
        scratch, Regime::base,
        {
            {"createdirectory('" + home + "/made')",
             "t Line 1 Col 1 no permission to create directory " + home + "/made"},
            {"createdirectories('" + home + "/made/deep')",
             "t Line 1 Col 1 no permission to create directory " + home + "/made/deep"},
            {"deletedirectory('" + home + "')",
             "t Line 1 Col 1 no permission to remove directory " + home},
            {"directoryexists('" + home + "')", "1"},
            {"length(readdirectory('" + home + "/..')) > 0", "1"},
        });
    // This has to come before the next scripts, which create the same folder with permission.
    EXPECT_FALSE(std::filesystem::exists(home + "/made"));
    // The call refused above now succeeds, which shows that the refusal came from the regime and
    // not from the file system. The deeper folder is removed first, since a folder with contents
    // is not deleted, and the home folder is left as it was found.
    expectfilescripts(scratch, Regime::open,
                      {
                          {"createdirectories('" + home + "/made/deep')", "1"},
                          {"deletedirectory('" + home + "/made/deep')", "1"},
                          {"deletedirectory('" + home + "/made')", "1"},
                      });
}

TEST(DirectoryFunctions, Attributes) {
    ScratchFolder scratch;
    scratch.write("plain", "x");
    scratch.write("locked", "x");
    scratch.write(".dot", "x");
    ::chmod(scratch.file("locked").c_str(), 0444);
    std::filesystem::create_directory(scratch.file("sub"));
    // The first link has a target and the second does not: nothing named "gone" is ever made, and
    // creating a symbolic link does not require its target to exist.
    std::filesystem::create_symlink(scratch.file("plain"), scratch.file("link"));
    std::filesystem::create_symlink(scratch.file("gone"), scratch.file("dangling"));
    // The word is a sum of bits: 33 is 32 for a file plus 1 for read-only, 34 adds 2 for the
    // leading dot, and 1056 is 1024 for the link plus the 32 of its target. For the dangling link
    // just the 1024 bit is tested. A missing path gives 4294967295, all 32 bits set, while an
    // empty path is an error.
    expectfilescripts(scratch, Regime::base,
                      {
                          {"fileattributes('{D}/plain')", "32"},
                          {"fileattributes('{D}/locked')", "33"},
                          {"fileattributes('{D}/.dot')", "34"},
                          {"fileattributes('{D}/sub')", "16"},
                          {"fileattributes('{D}/sub/')", "16"},
                          {"fileattributes('{D}/link')", "1056"},
                          {"fileattributes('{D}/dangling') & FILE_ATTRIBUTE_REPARSE_POINT", "1024"},
                          {"fileattributes('/dev/null')", "64"},
                          {"fileattributes('{D}/missing')", "4294967295"},
                          {"fileattributes('')", "t Line 1 Col 1 cannot get file attributes for "},
                          {"(fileattributes('{D}/sub') & FILE_ATTRIBUTE_DIRECTORY) != 0", "1"},
                      });
}

TEST(DirectoryFunctions, NewerComparesWholeSeconds) {
    ScratchFolder scratch;
    for (const char* name : {"old", "new", "same"}) scratch.write(name, "x");
    // "old" is 0.8 seconds later than "same" but lies in the same second, so neither counts as
    // newer. "new" is just 0.1 seconds after "old", yet falls in the next second and does count.
    setwritetime(scratch.file("old"), 1700000000, 900000);
    setwritetime(scratch.file("same"), 1700000000, 100000);
    setwritetime(scratch.file("new"), 1700000001, 0);
    std::filesystem::create_directory(scratch.file("sub"));
    // Both paths must be files: a folder is reported as not found. When both are unusable, the
    // message names the first.
    expectfilescripts(
        scratch, Regime::base,
        {
            {"fileisnewer('{D}/new', '{D}/old')", "1"},
            {"fileisnewer('{D}/old', '{D}/new')", "0"},
            {"fileisnewer('{D}/old', '{D}/same')", "0"},
            {"fileisnewer('{D}/same', '{D}/old')", "0"},
            {"fileisnewer('{D}/old', '{D}/old')", "0"},
            {"fileisnewer('{D}/missing', '{D}/sub')", "t Line 1 Col 1 file not found {D}/missing"},
            {"fileisnewer('{D}/old', '{D}/sub')", "t Line 1 Col 1 file not found {D}/sub"},
        });
}

}  // namespace

namespace {

TEST(DirectoryFunctions, RefusalsNameThePath) {
    ScratchFolder scratch;
    scratch.write("f", "x");
    // Permission is checked before the arguments are looked at: an empty path to fileattributes
    // gives the permission text here, but "cannot get file attributes" in the base regime. Both
    // arguments of fileisnewer name an existing file, so its message too can come from nothing but
    // the regime.
    expectfilescripts(
        scratch, Regime::closed,
        {
            {"readdirectory(d)",
             "t Line 1 Col 1 no permission to access file information from {D}"},
            {"createdirectory(d + '/n')", "t Line 1 Col 1 no permission to create directory {D}/n"},
            {"createdirectories(d + '/n')",
             "t Line 1 Col 1 no permission to create directory {D}/n"},
            {"deletedirectory(d)", "t Line 1 Col 1 no permission to remove directory {D}"},
            {"directoryexists(d)",
             "t Line 1 Col 1 no permission to access directory information {D}"},
            {"fileattributes('')", "t Line 1 Col 1 no permission to access directory information "},
            {"fileisnewer(d + '/f', d + '/f')",
             "t Line 1 Col 1 no permission to access directory information {D}/f"},
        });
    // Both refused create calls named this folder, so neither did any work before it failed.
    EXPECT_FALSE(scratch.exists("n"));
}

}  // namespace
