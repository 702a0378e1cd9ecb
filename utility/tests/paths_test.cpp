/*
 * Checks path handling at three levels: pure text work on paths, quoting for the shell, and calls
 * that create, find and list real folders. The text tests run tables of literal paths that mix
 * '\', '/' and ':' as separators. The others work below a ScratchFolder of their own, with the
 * current folder and the environment variables held by scope objects for the length of a block.
 * Quoting is tried on the real shell, and a listing that breaks off is produced by standing in for
 * the system's directory reading.
 */
#include "utility/paths.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/tests/scratchfolder.h"
#include "platform/tests/systemcallseam.h"

namespace vivuzaderez {
namespace {

using namespace ostrel::testing;

// Folder, title and extension put together give the path again, and stripped is the first two. The
// folder keeps its last separator, and the extension runs from the last dot of the file name, dot
// included. So a dot in a folder name does not count, and ".profile" is all extension with an
// empty title.
TEST(PathParts, TakesPathsApartAtEverySeparator) {
    struct Case {
        const char* path;
        const char* name;
        const char* folder;
        const char* title;
        const char* extension;
        const char* stripped;
    } cases[] = {
        {"y:\\music folder\\my song.Mid", "my song.Mid", "y:\\music folder\\", "my song", ".Mid",
         "y:\\music folder\\my song"},
        {"C:\\my.dir\\readme", "readme", "C:\\my.dir\\", "readme", "", "C:\\my.dir\\readme"},
        {".profile", ".profile", "", "", ".profile", ""},
        {"/usr/lib/a.tar.gz", "a.tar.gz", "/usr/lib/", "a.tar", ".gz", "/usr/lib/a.tar"},
        {"C:x.txt", "x.txt", "C:", "x", ".txt", "C:x"},
        {"dir/", "", "dir/", "", "", "dir/"},
        {"plain", "plain", "", "plain", "", "plain"},
        {"", "", "", "", "", ""},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.path);
        EXPECT_EQ(extractfilename(testcase.path), testcase.name);
        EXPECT_EQ(extractfolder(testcase.path), testcase.folder);
        EXPECT_EQ(extractfiletitle(testcase.path), testcase.title);
        EXPECT_EQ(extractfileextension(testcase.path), testcase.extension);
        EXPECT_EQ(stripfileextension(testcase.path), testcase.stripped);
        // splitpath has to agree with the separate functions, so it is held against the same
        // columns.
        PathParts parts = splitpath(testcase.path);
        EXPECT_EQ(parts.folder, testcase.folder);
        EXPECT_EQ(parts.title, testcase.title);
        EXPECT_EQ(parts.extension, testcase.extension);
    }
}

TEST(PathJoin, CombineSeparatorsAndAbsoluteNames) {
    struct Case {
        const char* folder;
        const char* name;
        const char* joined;
    } cases[] = {
        {"y:\\", "util", "y:\\util"},
        {"y:\\util", "file.mid", "y:\\util\\file.mid"},
        {"c:\\data", "x", "c:\\data\\x"},
        {"/tmp/", "a", "/tmp/a"},
        {"/tmp", "a", "/tmp/a"},
        {"data", "x", "data/x"},
        {"a\\b/c", "x", "a\\b/c/x"},
        {"C:", "x", "C:x"},
        {"dir", ":x", "dir/x"},
        {"", "a", "a"},
        {"", "", ""},
        {"C:\\data", "C:\\x", "C:\\x"},
        {"C:\\data", "\\x", "\\x"},
        {"/home/u", "/etc/x", "/etc/x"},
    };
    for (const Case& testcase : cases) {
        EXPECT_EQ(combinepath(testcase.folder, testcase.name), testcase.joined)
            << testcase.folder << " + " << testcase.name;
    }

    // Because ':' counts as a separator, adding leaves "C:" alone and removing cuts it down to
    // "C". An empty text stays empty both ways.
    struct Separator {
        const char* text;
        const char* added;
        const char* removed;
    } separators[] = {
        {"", "", ""},
        {"c:\\data", "c:\\data\\", "c:\\data"},
        {"/tmp", "/tmp/", "/tmp"},
        {"C:", "C:", "C"},
        {"dir/", "dir/", "dir"},
    };
    for (const Separator& s : separators) {
        std::string text = s.text;
        addtrailingseparator(text);
        EXPECT_EQ(text, s.added);
        // Both functions change their argument in place, so the second one needs a fresh copy.
        text = s.text;
        removetrailingseparator(text);
        EXPECT_EQ(text, s.removed);
    }

    EXPECT_FALSE(isabsolutepath(""));
    EXPECT_FALSE(isabsolutepath("a"));
    // A path is absolute when it starts with a slash of either kind or has ':' as its second
    // character. "ab" is long enough but has neither.
    EXPECT_FALSE(isabsolutepath("ab"));
    EXPECT_TRUE(isabsolutepath("\\"));
    EXPECT_TRUE(isabsolutepath("/"));
    EXPECT_TRUE(isabsolutepath("x:abc"));
}

TEST(QuoteCommandArgument, MakesOneShellWordOfAnyText) {
    struct Case {
        const char* text;
        const char* quoted;
    } cases[] = {
        {"", "\"\""},
        {"y:\\music\\song.mid", "\"y:\\music\\song.mid\""},
        {"a\\", "\"a\\\\\""},
        {"x=1", "\"x=1\""},
        {"/home/u/x.ostrel", "/home/u/x.ostrel"},
        {"y:\\music folder\\my song.mid", "\"y:\\music folder\\my song.mid\""},
        {"say \"hi\" to c:\\", "\"say \\\"hi\\\" to c:\\\\\""},
        {"C:\\a b\\", "\"C:\\a b\\\\\""},
        {"a b\\\\", "\"a b\\\\\\\\\""},
        {"$(id)", "\"\\$(id)\""},
        {"`id`", "\"\\`id\\`\""},
        {"a;b", "\"a;b\""},
    };
    for (const Case& testcase : cases)
        EXPECT_EQ(quotecommandargument(testcase.text), testcase.quoted) << testcase.text;

    // What the shell makes of the quoted text is the text itself.
    const char* texts[] = {"$(id)",        "a b\\",
                           "a\\\\ b\\\\",  "x\"y z",
                           "`id`",         "a\\$b c",
                           "tab\there",    "new\nline",
                           "a\\\nb c",     "!{}*?[]#~'&|<>()",
                           "C:\\a b\\c\\", "report\\2024.txt",
                           "\\",           "a\\\\b",
                           "x\\$y"};
    // Runs a command in the shell and returns what it prints. If the shell cannot be started the
    // result is empty, which fails the comparison for each text below, as none of them is empty.
    const auto shelloutput = [](const std::string& command) {
        FILE* shell = ::popen(command.c_str(), "r");
        std::string output;
        if (shell == nullptr) return output;
        char buffer[256];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, shell)) > 0) output.append(buffer, got);
        // pclose returns the exit status of the command, so 0 also shows that the shell found no
        // syntax error in the quoted text.
        EXPECT_EQ(::pclose(shell), 0) << command;
        return output;
    };
    for (const char* text : texts) {
        // printf %s adds no newline and expands no escapes in its argument, so the output must
        // equal the text byte for byte. The backslash before a newline matters here: the shell
        // drops that pair inside double quotes unless the backslash is escaped.
        EXPECT_EQ(shelloutput("printf %s " + quotecommandargument(text)), text) << text;
    }
    // As the first word too: a quoted "x=1" is a command (not found), never an assignment.
    EXPECT_EQ(shelloutput(quotecommandargument("x=1") + " 2>/dev/null; printf %s \"[$x]\""), "[]");
}

TEST(Folders, CreateTestAndRemove) {
    ScratchFolder scratch;
    const std::string top = scratch.file("one");
    EXPECT_FALSE(folderexists(top));
    EXPECT_FALSE(createfoldertree(""));
    // Missing parents are created on the way, and the separator at the end does not ask for
    // another folder.
    ASSERT_TRUE(createfoldertree(top + "/two/three/"));
    EXPECT_TRUE(folderexists(top));
    EXPECT_TRUE(folderexists(top + "/two/three"));
    EXPECT_TRUE(folderexists(top + "/two/three//"));
    // Separators at the end are ignored when testing for a folder, a '\' as well as several '/'.
    EXPECT_TRUE(folderexists(top + "\\"));
    EXPECT_TRUE(folderexists("/"));
    EXPECT_TRUE(createfoldertree(top + "/two"));  // exists already
    EXPECT_FALSE(folderexists(""));
    EXPECT_FALSE(folderexists(scratch.file("missing/")));

    putfile(top + "/file.txt", "x");
    EXPECT_FALSE(folderexists(top + "/file.txt"));
    // A file stands where a folder would be needed, so nothing can be created below it.
    EXPECT_FALSE(createfoldertree(top + "/file.txt/below"));

    // Only an empty folder is removed. "two" still holds "three" at this point and must survive
    // the attempt.
    EXPECT_FALSE(removefolder(top + "/two"));  // not empty
    EXPECT_TRUE(folderexists(top + "/two"));
    EXPECT_TRUE(removefolder(top + "/two/three/"));
    EXPECT_FALSE(folderexists(top + "/two/three"));
    // The goal is that the folder does not exist, so a missing folder and an empty name count as
    // success. createfoldertree, in contrast, refuses the empty name.
    EXPECT_TRUE(removefolder(top + "/two/three"));  // names no folder
    EXPECT_TRUE(removefolder(""));

    // A name longer than the system allows fails without harm.
    EXPECT_FALSE(createfoldertree(top + "/" + std::string(300, 'n') + "/below"));
}

TEST(Folders, FullPathsAreResolvedInTheText) {
    ScratchFolder scratch;
    CurrentFolderScope inside(scratch.path());
    // The expected paths are built from the reported current folder and not from scratch.path(),
    // as the system may report it with links resolved.
    const std::string current = getcurrentfolder();
    EXPECT_NE(current, ".");
    struct Case {
        std::string path, full;
    } cases[] = {
        {"", ""},
        {".", current},
        {"x/../y/./z", current + "/y/z"},
        {"missing/dir/", current + "/missing/dir/"},
        {"/a/b/../c/", "/a/c/"},
        {"/a//b/.", "/a/b"},
        {"/..", "/"},
        {"/", "/"},
    };
    // The parts need not exist: "." goes away, ".." takes the part before it, and above the root
    // it has no effect. A separator at the end is kept, so "/a/b/../c/" gives "/a/c/". An empty
    // path stays empty and does not become the current folder.
    for (const Case& testcase : cases)
        EXPECT_EQ(getlongfullpath(testcase.path), testcase.full) << testcase.path;
    EXPECT_NE(combinepath(current, "anyfilename.ext").find("/anyfilename.ext"), std::string::npos);
}

// With data a link to archive/2024/data, data/.. is archive/2024 to the system: the full path
// names the file the path names. Links that no ".." follows stay as they are.
TEST(Folders, FullPathsTakeDotDotAfterALinkWhereTheSystemDoes) {
    ScratchFolder scratch;
    CurrentFolderScope inside(scratch.path());
    // The relative names here and in the symlink calls depend on the scope object above, which has
    // to be in place first.
    ASSERT_TRUE(createfoldertree("archive/2024/data"));
    ASSERT_EQ(::symlink("archive/2024/data", "data"), 0);
    // The link's target does not exist, so the system cannot say what its parent folder is.
    ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
    const std::string current = getcurrentfolder();
    struct Case {
        std::string path, full;
    } cases[] = {
        {"data/../app.ini", current + "/archive/2024/app.ini"},
        {current + "/data/../app.ini", current + "/archive/2024/app.ini"},
        {"data/..", current + "/archive/2024"},
        {"data/../../x/", current + "/archive/x/"},
        {"data/./sub/../y", current + "/data/y"},
        {"data", current + "/data"},
        {"archive/2024/data/../z", current + "/archive/2024/z"},
        // Where the system cannot resolve the link, ".." and all behind it stay.
        {"dangling/../z/./../w", current + "/dangling/../z/../w"},
    };
    // For data/../../x/ the link leads to archive/2024/data, the first ".." to archive/2024 and
    // the second to archive, which gives archive/x/. In data/./sub/../y the ".." takes only sub,
    // so the link data keeps its name.
    for (const Case& testcase : cases)
        EXPECT_EQ(getlongfullpath(testcase.path), testcase.full) << testcase.path;
    // getresolvedpath follows links to the end, unlike the full path. It drops the separator at
    // the end and returns an empty string when the target does not exist.
    EXPECT_EQ(getresolvedpath("data/../"), current + "/archive/2024");
    EXPECT_EQ(getresolvedpath("dangling"), "");
}

TEST(SpecialFolderPaths, TemporaryDocumentsProgramAndApplicationData) {
    ScratchFolder scratch;
    {
        // The folder "sub" is never created, so the ".." can only have been removed in the text.
        EnvironmentScope tmp("TMPDIR", (scratch.path() + "/sub/..").c_str());
        EXPECT_EQ(getsystemtempfolder(), scratch.path() + "/");
        EXPECT_EQ(gettemppath(""), scratch.path() + "/");
        EXPECT_EQ(gettemppath("a.txt"), scratch.path() + "/a.txt");
        // The override goes before TMPDIR and gets its missing separator added. The folder need
        // not exist.
        settemporaryfolderoverride(scratch.file("private"));
        EXPECT_EQ(gettemporaryfolderoverride(), scratch.file("private/"));
        EXPECT_EQ(gettemppath(""), scratch.file("private/"));
        EXPECT_EQ(gettemppath("a.txt"), scratch.file("private/a.txt"));
        // An empty override brings TMPDIR back. The setting outlasts this block, so it has to be
        // cleared here for later tests.
        settemporaryfolderoverride("");
        EXPECT_EQ(gettemppath(""), scratch.path() + "/");
    }
    {
        EnvironmentScope documents("XDG_DOCUMENTS_DIR", scratch.file("docs").c_str());
        // The variable is taken as it stands, with a separator added. Nobody created "docs", so
        // its existence is not checked.
        EXPECT_EQ(getdocumentsfolder(), scratch.file("docs/"));
        EXPECT_EQ(getdocumentspath("ostrel.ini"), scratch.file("docs/ostrel.ini"));
        EXPECT_EQ(getpersonalpath(""), scratch.file("docs/"));
    }
    {
        EnvironmentScope config("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(getappdatafolder(), "/cfg/");
    }
    const std::string program = getprogrampath("");
    ASSERT_FALSE(program.empty());
    EXPECT_EQ(program.back(), '/');
    EXPECT_TRUE(folderexists(program));
    EXPECT_EQ(getprogrampath("x.so"), program + "x.so");
}

TEST(FolderListing, FilesFirstSortedAndFiltered) {
    ScratchFolder scratch;
    const std::string folder = scratch.path() + "/";
    putfile(folder + "b.txt", "12345");
    putfile(folder + "A.txt", "1");
    putfile(folder + "noext", "");
    ASSERT_EQ(::mkdir((folder + "sub.d").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((folder + "Sub").c_str(), 0700), 0);

    DirectoryEntry fresh;
    EXPECT_FALSE(fresh.isfolder);
    EXPECT_FALSE(fresh.isfile);
    // -1 marks a size or time that has not been read. A listed folder has size 0 instead, as
    // entries[3] shows below.
    EXPECT_EQ(fresh.size, -1);
    EXPECT_EQ(fresh.writetime, -1);

    std::vector<DirectoryEntry> entries;
    ASSERT_TRUE(listfolder(folder, entries));
    // Files come before folders, each group in order of name. That is why "noext" stands before
    // "Sub".
    const char* expected[] = {"A.txt", "b.txt", "noext", "Sub", "sub.d"};
    ASSERT_EQ(entries.size(), 5u);
    for (size_t i = 0; i < entries.size(); ++i) {
        EXPECT_EQ(entries[i].path, folder + expected[i]);
        EXPECT_EQ(entries[i].isfile, i < 3);
        EXPECT_EQ(entries[i].isfolder, i >= 3);
    }
    EXPECT_EQ(entries[1].size, 5);
    EXPECT_EQ(entries[3].size, 0);
    EXPECT_GT(entries[1].writetime, 0);

    // The folder is passed without its final separator here, and the paths in the entries still
    // get one.
    ASSERT_TRUE(listfolderfiles(scratch.path(), entries));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].path, scratch.path() + "/A.txt");

    // A pattern without a dot takes only names without an extension, except for "*", which takes
    // all five. So "s*" finds Sub but not sub.d, while "s*.*" finds both, as ".*" also accepts a
    // missing extension. Case does not matter.
    struct Pattern {
        const char* pattern;
        size_t count;
    } patterns[] = {{"*.TXT", 2}, {"*", 5},    {"*.*", 5},  {"noext", 1},
                    {"s*", 1},    {"s*.*", 2}, {"?.txt", 2}};
    for (const Pattern& p : patterns) {
        ASSERT_TRUE(readfoldertree(folder, p.pattern, entries, true, true));
        EXPECT_EQ(entries.size(), p.count) << p.pattern;
    }
    EXPECT_FALSE(readfoldertree(folder, "", entries, true, true));

    std::vector<DirectoryEntry> files, folders;
    // The two flags ask for files and for folders. With false and true, only the folder list is
    // filled.
    ASSERT_TRUE(readfolderentries(folder, files, folders, false, true));
    EXPECT_TRUE(files.empty());
    EXPECT_EQ(folders.size(), 2u);

    // A folder that does not exist counts as an empty listing and not as a failure, so callers
    // cannot tell the two apart by the result.
    EXPECT_TRUE(listfolder(scratch.file("missing"), entries));
    EXPECT_TRUE(entries.empty());
}

// A listing whose reading fails after some names, as a disk's unreadable block or a network file
// system makes it fail, gives what a folder that cannot be read gives: no name, never some of them
// as if they were all. So does every listing built on it.
TEST(FolderListing, AListingThatFailsMidwayGivesNoName) {
    ScratchFolder scratch;
    // Four files and one folder make five names, so the count of 5 below lets each name through
    // and fails where the end would be reported.
    for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt"}) putfile(scratch.file(name), "");
    ASSERT_EQ(::mkdir(scratch.file("sub").c_str(), 0700), 0);
    struct Case {
        const char* name;
        // Gives the three listing functions one signature, so each goes through the same failures.
        std::function<bool(std::vector<DirectoryEntry>&)> list;
    };
    const std::string folder = scratch.path();
    const Case cases[] = {
        {"listfolder", [&](auto& entries) { return listfolder(folder, entries); }},
        {"listfolderfiles", [&](auto& entries) { return listfolderfiles(folder, entries); }},
        {"pattern",
         [&](auto& entries) { return readfoldertree(folder, "*.txt", entries, true, true); }},
    };
    for (const Case& c : cases) {
        // The last name that can be read before the failure, the first, and no name at all.
        for (int readable : {5, 1, 0}) {
            int given = 0;
            ostrel::testing::InsteadOfListing failing([&](DIR* listed) -> dirent* {
                if (given == readable) {
                    // readdir returns null both at the end and on an error, and only errno tells
                    // them apart. Without this line the listing would look complete.
                    errno = EIO;
                    return nullptr;
                }
                dirent* const entry = ostrel::testing::systemreaddir(listed);
                // The end of the listing is treated like ".", so neither it nor the entries "."
                // and ".." are counted as names.
                const std::string name = entry ? entry->d_name : ".";
                if (name != "." && name != "..") ++given;
                return entry;
            });
            // The vector starts with one entry, so a function that fails without clearing it does
            // not pass.
            std::vector<DirectoryEntry> entries(1);
            c.list(entries);
            EXPECT_TRUE(entries.empty())
                << c.name << " after " << readable << ": " << entries.size() << " names";
        }
        std::vector<DirectoryEntry> entries;
        c.list(entries);
        EXPECT_FALSE(entries.empty()) << c.name;
    }
}

TEST(FolderListing, FilePatterns) {
    struct Case {
        const char* name;
        const char* pattern;
        bool matches;
    } cases[] = {
        {"x/readme", "*.*", true},       {"readme", "*", true},  {"a.txt", "*.TXT", true},
        {"a.txt", "a", false},           {"a", "a", true},       {"a.b.c", "*.c", true},
        {"C:\\d\\a.mid", "a.m?d", true}, {"a.txt", "*.", false},
    };
    // Only the file name is compared, so folders written with '/' or '\' are skipped. The
    // extension is the part after the last dot: "*.c" takes a.b.c, while "a" and "*." both refuse
    // a.txt because it has one.
    for (const Case& testcase : cases) {
        EXPECT_EQ(matchfilepattern(testcase.name, testcase.pattern), testcase.matches)
            << testcase.name << " " << testcase.pattern;
    }
}

// The documents folder a user-dirs.dirs names is taken only from a file no other user controls:
// under a home that is hers, her file would choose root's documents folder and settings file, and
// her FIFO there would hold the start for ever (the FIFO is looked at in a child that a timer
// ends).
TEST(DocumentsFolder, AUserDirsFileAnotherUserControlsIsNotRead) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to other users";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const std::string home = scratch.file("home");
    const std::string userdirs = home + "/.config/user-dirs.dirs";
    // Home and .config start out owned by root with no write permission for others, as the umask
    // can only take bits away from 0755. The first check below therefore has no reason to refuse
    // the file.
    ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
    ASSERT_EQ(::mkdir((home + "/.config").c_str(), 0755), 0);
    EnvironmentScope homescope("HOME", home.c_str());
    // Neither variable may give the answer here: the file has to be found through .config under
    // HOME, and the documents folder has to come from its text.
    EnvironmentScope config("XDG_CONFIG_HOME", nullptr);
    EnvironmentScope documents("XDG_DOCUMENTS_DIR", nullptr);
    putfile(userdirs, "XDG_DOCUMENTS_DIR=\"/elsewhere\"\n");
    // Shows that the file is read while root owns it. Without this, the fallbacks to home below
    // would prove nothing.
    EXPECT_EQ(getdocumentsfolder(), "/elsewhere/");
    ASSERT_EQ(::chown(userdirs.c_str(), otheruser, othergroup), 0);
    EXPECT_EQ(getdocumentsfolder(), home + "/");
    // The file belongs to root again and only its folder changes hands. That is enough to refuse
    // it, since the owner of a folder can replace the files in it.
    ASSERT_EQ(::chown(userdirs.c_str(), 0, 0), 0);
    ASSERT_EQ(::chown((home + "/.config").c_str(), otheruser, othergroup), 0);
    EXPECT_EQ(getdocumentsfolder(), home + "/");
    ASSERT_EQ(::unlink(userdirs.c_str()), 0);
    // Opening a FIFO for reading waits until somebody opens it for writing, and nobody does so
    // here.
    ASSERT_EQ(::mkfifo(userdirs.c_str(), 0666), 0);
    ASSERT_EQ(::chown(userdirs.c_str(), otheruser, othergroup), 0);
    // If the call hangs, the alarm ends the child after five seconds with a signal, so the test
    // fails instead of waiting for ever.
    EXPECT_EQ(exitcodeinchild([&] {
                  ::alarm(5);
                  return getdocumentsfolder() == home + "/" ? 0 : 1;
              }),
              0);
}
}  // namespace
}  // namespace vivuzaderez
