/*
 * Runs the INI reads, writes and deletions on real files in scratch folders and compares the
 * bytes, names, modes and inodes left behind, not only the return values. The text rules come
 * first, then what a write may do to links, special files and folders, and last how it deals with
 * locks and leases. Work that would disturb the test process, such as moving standard output or
 * using up descriptors, runs in a child whose exit code carries the outcome: 0 for success, 77 for
 * a setup the machine does not allow, other numbers for what went wrong.
 */
#include "platform/inifile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

#include "platform/descriptorio.h"
#include "platform/tests/emptiedfolder.h"
#include "platform/tests/heldlease.h"
#include "platform/tests/heldlock.h"
#include "platform/tests/scratchfolder.h"

namespace ostrel::platform {
namespace {

using namespace ostrel::testing;

// The marker keeps a key that is absent apart from one that is present but empty: "empty=" reads
// as "", while "novalue", which has no equals sign, reads as "<missing>".
std::string readvalue(const std::string& file, const std::string& section, const std::string& key) {
    std::string value;
    return iniread(file, section, key, value) ? value : std::string("<missing>");
}

TEST(IniFile, ReadsWithPrivateProfileRules) {
    ScratchFolder scratch;
    const std::string file = scratch.file("read.ini");
    // Key1 stands in four places: before any section, in a comment and twice in the section. Only
    // the third line of these, "Key1 =  value one  ", may answer a lookup in Settings.
    putfile(file,
            "; [Settings] in a comment is no section\n"
            "Key1=before any section\n"
            "  [ Settings ]  \n"
            "; key1=commented\n"
            "Key1 =  value one  \n"
            "key1=second\n"
            "quoted=\"  padded  \"\n"
            "single='x'\n"
            "mixed=\"x'\n"
            "lonequote=\"\n"
            "empty=\n"
            "novalue\n"
            "a=b=c\n"
            "[Other]\n"
            "KEY1=other\n");
    // One pair of equal quotes around a value is taken off and the blanks inside it stay. A value
    // that opens with one kind and closes with the other keeps both, and so does a lone quote,
    // which is first and last character at once. The first equals sign ends the key, so "a=b=c" is
    // key "a" with value "b=c".
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {"SETTINGS", "KEY1", "value one"},  // case-insensitive, blanks around names, first wins
        {"settings", " key1 ", "value one"},  {"Settings", "quoted", "  padded  "},
        {"Settings", "single", "x"},          {"Settings", "mixed", "\"x'"},
        {"Settings", "lonequote", "\""},      {"Settings", "empty", ""},
        {"Settings", "novalue", "<missing>"}, {"Settings", "a", "b=c"},
        {"other", "key1", "other"},           {"Missing", "key1", "<missing>"},
        {"Settings", "KEY2", "<missing>"},
    };
    for (const Case& testcase : cases) {
        EXPECT_EQ(readvalue(file, testcase.section, testcase.key), testcase.expected)
            << testcase.section << "/" << testcase.key;
    }
    EXPECT_EQ(readvalue(scratch.file("nofile.ini"), "Settings", "key1"), "<missing>");

    IniEntries entries;
    ASSERT_TRUE(inireadsection(file, "settings", entries));
    // Listing a section keeps duplicates, unlike a lookup: Key1, key1, quoted, single, mixed,
    // lonequote, empty and a make eight. The comment and the line without an equals sign do not
    // count.
    ASSERT_EQ(entries.size(), 8u);
    EXPECT_EQ(entries[0], (std::pair<std::string, std::string>("Key1", "value one")));
    EXPECT_EQ(entries[7], (std::pair<std::string, std::string>("a", "b=c")));
    EXPECT_FALSE(inireadsection(file, "nosuch", entries));
}

TEST(IniFile, WriteKeepsOtherLinesAndTheFilesLineEnds) {
    ScratchFolder scratch;
    const std::string file = scratch.file("crlf.ini");
    putfile(file,
            "; settings of the tool\r\n"
            "[First]\r\n"
            "  Alpha = 1   ; not a comment\r\n"
            "; trailing comment\r\n"
            "\r\n"
            "[Second]\r\n"
            "beta=2\r\n"
            "gamma=\t3\t\r\n");
    std::string error;
    // The key is found whatever its case, but the line keeps the file's spelling "Alpha". The
    // blanks around the name go, and so does "; not a comment", which was part of the old value.
    ASSERT_TRUE(iniwrite(file, "first", "ALPHA", "one", error)) << error;
    // A new key goes after the last line of its section that is not blank, here the trailing
    // comment, so the blank line still separates [First] from [Second].
    ASSERT_TRUE(iniwrite(file, "First", "delta", "4", error)) << error;
    // A section that does not exist yet is added at the end of the file under its own header, with
    // the CRLF the other lines use.
    ASSERT_TRUE(iniwrite(file, "Third", "epsilon", "5", error)) << error;
    EXPECT_EQ(filebytes(file),
              "; settings of the tool\r\n"
              "[First]\r\n"
              "Alpha=one\r\n"
              "; trailing comment\r\n"
              "delta=4\r\n"
              "\r\n"
              "[Second]\r\n"
              "beta=2\r\n"
              "gamma=\t3\t\r\n"
              "[Third]\r\n"
              "epsilon=5\r\n");
    ASSERT_TRUE(inideletekey(file, "SECOND", "Beta", error)) << error;
    // Deleting a key that is not there counts as success, so a caller need not look for it first.
    ASSERT_TRUE(inideletekey(file, "Second", "nosuch", error)) << error;
    EXPECT_EQ(readvalue(file, "Second", "beta"), "<missing>");
    EXPECT_EQ(readvalue(file, "Second", "gamma"), "3");
    // The search in the raw bytes shows that the whole line is gone, not just its value.
    EXPECT_EQ(filebytes(file).find("beta"), std::string::npos);
}

TEST(IniFile, NewFileUsesLfAndALastLineWithoutLineEndIsCompleted) {
    ScratchFolder scratch;
    const std::string file = scratch.file("new.ini");
    std::string error;
    ASSERT_TRUE(iniwrite(file, "S", "k", "v", error)) << error;
    EXPECT_EQ(filebytes(file), "[S]\nk=v\n");

    putfile(file, "[S]\nk=v");
    // The missing line end moves on to the new last line: "k=v" gets its LF and "k2=v2" ends the
    // file without one. A new section, as in the write after this, ends with a full line instead.
    ASSERT_TRUE(iniwrite(file, "S", "k2", "v2", error)) << error;
    EXPECT_EQ(filebytes(file), "[S]\nk=v\nk2=v2");
    putfile(file, "[S]\nk=v");
    ASSERT_TRUE(iniwrite(file, "T", "k", "v", error)) << error;
    EXPECT_EQ(filebytes(file), "[S]\nk=v\n[T]\nk=v\n");
}

// A last line that ends in a bare CR has no LF either: the new key goes on a line of its own,
// and the line before keeps what it read before.
TEST(IniFile, ALastLineEndingInABareCrIsCompleted) {
    ScratchFolder scratch;
    const std::string file = scratch.file("cr.ini");
    // The bare CR is completed to CRLF by adding an LF, so "x=1\r" becomes "x=1\r\n" and "k=v"
    // follows without an end. "[s\r" shows that a header lacking its bracket still opens the
    // section, since no second header is added. In "[s]\nx=1\r\n" the new line ends in the LF of
    // the first line, not in the CRLF just before it.
    const struct {
        const char* before;
        const char* after;
        const char* x;  // what x reads afterwards
    } cases[] = {
        {"[s]\nx=1\r", "[s]\nx=1\r\nk=v", "1"},
        {"[s]\r", "[s]\r\nk=v", "<missing>"},
        {"[s\r", "[s\r\nk=v", "<missing>"},
        {"[s]\nx=1\n;note\r", "[s]\nx=1\n;note\r\nk=v", "1"},
        {"[s]\r\nx=1\r", "[s]\r\nx=1\r\nk=v", "1"},
        {"[t]\r\nx=1", "[t]\r\nx=1\r\n[s]\r\nk=v\r\n", "<missing>"},
        {"[s]\nx=1\r\n", "[s]\nx=1\r\nk=v\n", "1"},
        {"[t]\nx=1\r", "[t]\nx=1\r\n[s]\nk=v\n", "<missing>"},
    };
    // Reading x both before and after the write shows that completing the line end changes no
    // value, for instance by leaving the CR in it.
    for (const auto& c : cases) {
        putfile(file, c.before);
        EXPECT_EQ(readvalue(file, "s", "x"), c.x) << c.before;
        std::string error;
        ASSERT_TRUE(iniwrite(file, "s", "k", "v", error)) << error;
        EXPECT_EQ(filebytes(file), c.after) << c.before;
        EXPECT_EQ(readvalue(file, "s", "k"), "v") << c.before;
        EXPECT_EQ(readvalue(file, "s", "x"), c.x) << c.before;
    }
}

TEST(IniFile, ValuesOfAnyLengthAndAnyByteRoundTrip) {
    ScratchFolder scratch;
    const std::string file = scratch.file("long.ini");
    std::string longvalue;
    for (int i = 0; i < 5000; ++i) longvalue += static_cast<char>('a' + i % 26);
    // A control character, two bytes that are no valid UTF-8, and the signs that mean something
    // elsewhere in the format: inside a value all of them are plain text. The length counts these
    // nine bytes.
    const std::string bytes = std::string("\x01\xE4\xFF;[x]=y", 9);
    std::string error;
    ASSERT_TRUE(iniwrite(file, "S", "long", longvalue, error)) << error;
    ASSERT_TRUE(iniwrite(file, "S", "bytes", bytes, error)) << error;
    // Both values are read after both writes, so the second write also has to carry the 5000 bytes
    // of the first over intact.
    EXPECT_EQ(readvalue(file, "S", "long"), longvalue);
    EXPECT_EQ(readvalue(file, "S", "bytes"), bytes);
}

TEST(IniFile, RefusesWritesThatWouldReadBackAsSomethingElse) {
    ScratchFolder scratch;
    const std::string file = scratch.file("refuse.ini");
    putfile(file, "[S]\nk=v\n");
    // Written as they are, these would change the file's structure: "k=x" would be split at its
    // equals sign, "; k" would turn into a comment, and "x\n[S]\nk" would add lines of its own. A
    // CR at the end of a value would merge with the line end and be lost on reading.
    struct Case {
        std::string section, key, value;
    } cases[] = {
        {"", "k", "v"},          {" ", "k", "v"},          {"a]b", "k", "v"}, {"a[b", "k", "v"},
        {"a=b", "k", "v"},       {"a\nb", "k", "v"},       {"S", "", "v"},    {"S", "k=x", "v"},
        {"S", "[k", "v"},        {"S", "k]", "v"},         {"S", "; k", "v"}, {"S", "k\r", "v"},
        {"S", "k", "x\n[S]\nk"}, {"S", "k", "carriage\r"},
    };
    for (const Case& testcase : cases) {
        std::string error;
        EXPECT_FALSE(iniwrite(file, testcase.section, testcase.key, testcase.value, error))
            << testcase.section << "/" << testcase.key;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_EQ(filebytes(file), "[S]\nk=v\n");
    std::string error;
    // A missing folder is an error and is not made on the way.
    EXPECT_FALSE(iniwrite(scratch.file("nofolder/x.ini"), "S", "k", "v", error));
    EXPECT_FALSE(pathexists(scratch.file("nofolder")));
    // With no file there is no key to delete, so this succeeds, and it must not leave an empty
    // file behind.
    EXPECT_TRUE(inideletekey(scratch.file("none.ini"), "S", "k", error));
    EXPECT_FALSE(pathexists(scratch.file("none.ini")));
}

TEST(IniFile, ReplaceKeepsModeFollowsLinksAndRespectsReadOnlyFiles) {
    ScratchFolder scratch;
    const std::string file = scratch.file("mode.ini");
    const std::string link = scratch.file("link.ini");
    putfile(file, "[S]\nk=v\n");
    // A mode that is unlikely to come about by default, so that a replacement file which did not
    // take over the old one's mode would show.
    ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
    ASSERT_EQ(::symlink("mode.ini", link.c_str()), 0);
    std::string error;
    // The write goes through the link. Renaming a new file onto the link's own name would put a
    // regular file there and leave mode.ini with the old value, which the checks below tell apart.
    ASSERT_TRUE(iniwrite(link, "S", "k", "new", error)) << error;
    struct stat status;
    ASSERT_EQ(::lstat(link.c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
    EXPECT_EQ(filebytes(file), "[S]\nk=new\n");

    if (::geteuid() != 0) {  // root may write anything
        ASSERT_EQ(::chmod(file.c_str(), 0440), 0);
        // Replacing a file by rename needs write permission on the folder only, so the system
        // alone would not stop this. The refusal has to come from the writer respecting the file's
        // own mode.
        EXPECT_FALSE(iniwrite(file, "S", "k", "refused", error));
        EXPECT_EQ(filebytes(file), "[S]\nk=new\n");
    }
    // Only the two files: no temporary file is left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(scratch.path()),
                            std::filesystem::directory_iterator()),
              2);
}

// A new file is made through the user's own links to folders, at the name's folder and further
// up the way, as in the folder itself.
TEST(IniFile, ANewFileIsMadeThroughTheUsersOwnFolderLinks) {
    ScratchFolder scratch;
    ASSERT_EQ(::mkdir(scratch.file("real").c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(scratch.file("real/sub").c_str(), 0700), 0);
    ASSERT_EQ(::symlink("real", scratch.file("linked").c_str()), 0);
    // This link holds an absolute path while "linked" holds a relative one, so both ways of
    // resolving a folder link are covered.
    ASSERT_EQ(::symlink(scratch.file("real/sub").c_str(), scratch.file("real/deeper").c_str()), 0);
    for (const char* name : {"linked/new.ini", "linked/sub/new.ini", "linked/deeper/other.ini"}) {
        SCOPED_TRACE(name);
        std::string error;
        EXPECT_TRUE(iniwrite(scratch.file(name), "S", "k", "v", error)) << error;
        EXPECT_EQ(error, "");
        EXPECT_EQ(readvalue(scratch.file(name), "S", "k"), "v");
    }
    EXPECT_EQ(filebytes(scratch.file("real/new.ini")), "[S]\nk=v\n");
    EXPECT_EQ(filebytes(scratch.file("real/sub/new.ini")), "[S]\nk=v\n");
    EXPECT_EQ(filebytes(scratch.file("real/sub/other.ini")), "[S]\nk=v\n");
}

// A chain of links the system refuses (more than 40) is refused as the system's open refuses it,
// for writing as for reading, and no link of it becomes a file.
TEST(IniFile, AChainOfLinksTheSystemRefusesIsNeverWritten) {
    ScratchFolder scratch;
    putfile(scratch.file("settings.ini"), "[S]\nk=old\n");
    makelinkchain(scratch, "settings.ini", 41);
    // Taken once the chain stands, so the later comparison notices a temporary file left over as
    // well as a link that is gone.
    const std::vector<std::string> names = foldernames(scratch.path());
    std::string error;
    EXPECT_EQ(readvalue(scratch.file("link41"), "S", "k"), "<missing>");
    EXPECT_FALSE(iniwrite(scratch.file("link41"), "S", "k", "new", error));
    EXPECT_EQ(error,
              "cannot open " + scratch.file("link41") + ": Too many levels of symbolic links");
    EXPECT_FALSE(inideletekey(scratch.file("link41"), "S", "k", error));
    EXPECT_EQ(filebytes(scratch.file("settings.ini")), "[S]\nk=old\n");
    EXPECT_EQ(foldernames(scratch.path()), names);
    // Forty steps from link41 lead to link1. A writer that followed links itself and stopped there
    // would replace this one, which the list of names alone would not show.
    struct stat status {};
    ASSERT_EQ(::lstat(scratch.file("link1").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    // Forty links are as many as the system follows.
    EXPECT_TRUE(iniwrite(scratch.file("link40"), "S", "k", "new", error)) << error;
    EXPECT_EQ(filebytes(scratch.file("settings.ini")), "[S]\nk=new\n");
}

TEST(IniFile, WhatIsNoRegularFileIsNeverWritten) {
    ScratchFolder scratch;
    OpenFifo fifo(scratch.file("fifo.ini"));
    std::vector<std::string> names = {"fifo.ini"};
    std::vector<std::string> targets = {scratch.file("fifo.ini")};
    // A node of /dev/null, where one can be made.
    const std::string null = scratch.file("null.ini");
    // Making a device node usually needs root. Where it fails, the test goes on with the FIFO
    // alone and expects only that name in the folder.
    if (::mknod(null.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0) {
        names.push_back("null.ini");
        targets.push_back(null);
    }
    for (const std::string& target : targets) {
        std::string error;
        EXPECT_FALSE(iniwrite(target, "S", "k", "v", error)) << target;
        EXPECT_EQ(error, "cannot replace " + target + ": not a regular file");
        EXPECT_FALSE(inideletekey(target, "S", "k", error)) << target;
    }
    EXPECT_TRUE(fifo.isfifo());
    // Nothing may have reached the pipe either: a writer that opened the FIFO and wrote before
    // checking its type would leave bytes here.
    EXPECT_EQ(fifo.drain(), "");
    struct stat status;
    EXPECT_TRUE(names.size() == 1 ||
                (::lstat(null.c_str(), &status) == 0 && S_ISCHR(status.st_mode)));
    EXPECT_EQ(foldernames(scratch.path()), names);
}

// A link of /proc stands for a descriptor: the file it names is read through it, never written.
TEST(IniFile, WhatALinkOfProcNamesIsNeverWritten) {
    ScratchFolder scratch;
    const std::string file = scratch.file("settings.ini");
    putfile(file, "[S]\nk=old\n");
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);
    // Runs in a child because descriptor 1 is replaced, which would send the test program's own
    // output into the file. The file is opened for reading and writing, so a refusal cannot be put
    // down to a read-only descriptor.
    const int code = exitcodeinchild([&] {
        const int fd = ::open(file.c_str(), O_RDWR);
        if (fd < 0 || ::dup2(fd, 1) < 0) return 2;
        const std::string number = std::to_string(fd);
        // One bit for each operation, so the exit code tells which failed: 1 for the read, 2 for
        // the write, 4 for the deletion.
        int failures = 0;
        // /dev/stdout leads to descriptor 1, hence the dup2 above; the other two names use the
        // number that open returned.
        for (const std::string& name :
             {"/dev/fd/" + number, "/proc/self/fd/" + number, std::string("/dev/stdout")}) {
            std::string error, value;
            const std::string refusal =
                "cannot replace " + name + ": it stands for an open file, not for a name";
            // The value must still be "old" for the second and third name too, so this read also
            // checks that the refused calls before it changed nothing.
            if (!iniread(name, "S", "k", value) || value != "old") failures |= 1;
            if (iniwrite(name, "S", "k", "new", error) || error != refusal) failures |= 2;
            if (inideletekey(name, "S", "k", error) || error != refusal) failures |= 4;
        }
        return failures;
    });
    EXPECT_EQ(code, 0);
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    // The same inode shows that the file was not swapped for another one with equal bytes.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(filebytes(file), "[S]\nk=old\n");
    EXPECT_EQ(foldernames(scratch.path()), std::vector<std::string>{"settings.ini"});
}

TEST(IniFile, ConcurrentWritersLoseNothing) {
    ScratchFolder scratch;
    const std::string file = scratch.file("busy.ini");
    // 200 keys spread over three sections by w % 3, so writers 0, 3 and 6 all add to W0. A writer
    // working from an outdated copy of the file would drop keys that another had just added.
    constexpr int writers = 8, keys = 25;
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w) {
        // The writer's number is captured by value, since the loop changes it while the thread
        // runs.
        threads.emplace_back([&, w] {
            for (int k = 0; k < keys; ++k) {
                std::string error;
                // Every call has to succeed although the rivals are threads of one process: a lock
                // held by another writer here is waited for, unlike one the program holds on a
                // file it has open.
                EXPECT_TRUE(iniwrite(file, "W" + std::to_string(w % 3),
                                     "key" + std::to_string(w) + "_" + std::to_string(k),
                                     std::to_string(k), error))
                    << error;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    for (int w = 0; w < writers; ++w) {
        for (int k = 0; k < keys; ++k) {
            EXPECT_EQ(readvalue(file, "W" + std::to_string(w % 3),
                                "key" + std::to_string(w) + "_" + std::to_string(k)),
                      std::to_string(k));
        }
    }
}

// A lock this program holds itself (a file the script has open, through another descriptor of
// it) would be waited for for ever: the write fails at once instead and leaves the file whole.
TEST(IniFile, AFileThisProgramHoldsLockedIsNotWaitedFor) {
    ScratchFolder scratch;
    const std::string file = scratch.file("held.ini");
    // A shared lock keeps a writer out just as an exclusive one does, so both must be recognised.
    // The second name is removed at the end of each round, since link fails when the name exists.
    for (const int lock : {LOCK_SH, LOCK_EX}) {
        putfile(file, "[S]\nk=old\n");
        struct stat before {};
        ASSERT_EQ(::stat(file.c_str(), &before), 0);
        // Held through another name of the file: a second link to it.
        ASSERT_EQ(::link(file.c_str(), scratch.file("other").c_str()), 0);
        // The alarm ends a child that waits for its own lock, so a hang shows up as an exit code
        // other than 0.
        const int code = exitcodeinchild([&] {
            ::alarm(10);
            const OwnedDescriptor held(::open(scratch.file("other").c_str(), O_RDONLY));
            if (::flock(held.get(), lock) != 0) return 2;
            // The message gives the name passed to the call, not the name under which the lock was
            // taken.
            const std::string refusal = "cannot lock " + file + ": this program has it open";
            int failures = 0;
            std::string error;
            if (iniwrite(file, "S", "k", "new", error) || error != refusal) failures |= 4;
            if (inideletekey(file, "S", "k", error) || error != refusal) failures |= 8;
            return failures;
        });
        EXPECT_EQ(code, 0) << lock;
        struct stat after {};
        ASSERT_EQ(::stat(file.c_str(), &after), 0);
        EXPECT_EQ(after.st_ino, before.st_ino);
        EXPECT_EQ(filebytes(file), "[S]\nk=old\n");
        EXPECT_EQ(foldernames(scratch.path()), (std::vector<std::string>{"held.ini", "other"}));
        ::unlink(scratch.file("other").c_str());
    }
    // A descriptor of this program that holds no lock keeps nothing out.
    const OwnedDescriptor open(::open(file.c_str(), O_RDONLY));
    std::string error;
    EXPECT_TRUE(iniwrite(file, "S", "k", "new", error)) << error;
    EXPECT_EQ(filebytes(file), "[S]\nk=new\n");
}

// Where /proc cannot tell which descriptor holds the lock (no /proc, or no descriptor left to
// list it or read a descriptor's locks with), the program's own lock is not waited for either.
TEST(IniFile, AFileThisProgramHoldsLockedIsNotWaitedForWhereProcCannotTell) {
    ScratchFolder scratch;
    const std::string file = scratch.file("held.ini");
    putfile(file, "[S]\nk=old\n");
    // Leaves the given number of descriptors free under a small limit.
    auto leavefree = [](int free) {
        // Both the soft and the hard limit drop to 64, which is why this may run only in a child.
        const struct rlimit limit = {64, 64};
        if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) return false;
        int last = -1;
        // Opens until the limit stops it. Each open takes the lowest free number, so the last one
        // is the highest: with 63 as the last, two free means that 63 and 62 are closed again.
        for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) last = fd;
        for (int fd = last; fd > last - free; --fd) ::close(fd);
        return true;
    };
    // Two counts are tried because listing the descriptors and reading the locks of one each need
    // a descriptor of their own.
    struct Case {
        const char* name;
        std::function<bool()> takeproc;
    } cases[] = {{"one descriptor left", [&] { return leavefree(1); }},
                 {"two descriptors left", [&] { return leavefree(2); }},
                 {"no /proc", [] { return emptyfolder("/proc"); }}};
    for (const Case& c : cases) {
        const int code = exitcodeinchild([&] {
            ::alarm(5);
            const OwnedDescriptor held(::open(file.c_str(), O_RDONLY));
            if (::flock(held.get(), LOCK_SH) != 0) return 2;
            // Comes after the lock is taken: with one descriptor left, opening the held file
            // afterwards would use it up and the case would test something else.
            if (!c.takeproc()) return 77;
            std::string error;
            if (iniwrite(file, "S", "k", "new", error)) return 3;
            return error == "cannot lock " + file + ": this program has it open" ? 0 : 4;
        });
        // Only this case is passed over, with a printed note. GTEST_SKIP would leave the whole
        // test and drop the cases after it.
        if (code == 77) {
            std::cout << "[ SKIPPED  ] " << c.name << ": cannot be set up here\n";
            continue;
        }
        EXPECT_EQ(code, 0) << c.name;
        EXPECT_EQ(filebytes(file), "[S]\nk=old\n") << c.name;
        EXPECT_EQ(foldernames(scratch.path()), (std::vector<std::string>{"held.ini"})) << c.name;
    }
}

// Another program's lock is waited for, however long it is held.
TEST(IniFile, ALockAnotherProgramHoldsIsWaitedFor) {
    ScratchFolder scratch;
    const std::string file = scratch.file("busy.ini");
    putfile(file, "[S]\nk=old\n");
    // The holder sends a byte once it has the lock. Without this the write could come first and
    // succeed without any waiting.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        // Opened in the child only, so no copy of the descriptor exists elsewhere and the lock
        // goes when the child exits.
        const int fd = ::open(file.c_str(), O_RDONLY);
        if (::flock(fd, LOCK_EX) != 0) ::_exit(2);
        (void)!::write(ready[1], "x", 1);
        ::usleep(300000);
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    // With the parent's write end closed, a holder that fails ends the pipe, and the read returns
    // 0 instead of blocking.
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    const auto start = std::chrono::steady_clock::now();
    std::string error;
    EXPECT_TRUE(iniwrite(file, "S", "k", "new", error)) << error;
    // The lock lasts about 300 milliseconds from the byte on. The bound is lower because the clock
    // starts only once this process has run again and read the byte.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_EQ(filebytes(file), "[S]\nk=new\n");
    int status = 0;
    ASSERT_EQ(::waitpid(holder, &status, 0), holder);
    EXPECT_EQ(status, 0);
}

// Where /proc cannot tell whose a lock is, only another descriptor of this program counts as
// one of its own: the writer's own descriptor, which waits for the lock, never does.
TEST(IniFile, ALockAnotherProgramHoldsIsWaitedForWhereProcCannotTell) {
    ScratchFolder scratch;
    const std::string file = scratch.file("busy.ini");
    putfile(file, "[S]\nk=old\n");
    const int code = exitcodeinchild([&] {
        ::alarm(10);
        // Started before /proc is taken away. The holder compares the file with what it locked
        // while it still has the lock, which replaces the timing check of the test before.
        LockHolder holder(file, LOCK_EX, 300);
        if (!holder.holding()) return 2;
        if (!emptyfolder("/proc")) return 77;
        std::string error;
        if (!iniwrite(file, "S", "k", "new", error)) return 3;
        // True only if the name still led to the unchanged file at the end of the hold, so a write
        // that did not wait gives 4 even though it reported success.
        return holder.ended() ? 0 : 4;
    });
    if (code == 77) GTEST_SKIP() << "/proc cannot be taken away here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(filebytes(file), "[S]\nk=new\n");
    EXPECT_EQ(foldernames(scratch.path()), std::vector<std::string>{"busy.ini"});
}

// A program holding a write lease on the file (as a file server's exclusive lock is) gives it up
// when the writer's open asks: the write waits for that, as whole-file writes and appends do.
TEST(IniFile, AFileUnderAWriteLeaseIsWrittenOnceTheLeaseIsGivenUp) {
    ScratchFolder scratch;
    const std::string file = scratch.file("leased.ini");
    putfile(file, "[S]\nk=old\n");
    // The child keeps the signal handler and the alarm out of the test process. It plays both
    // parts: the writer's open asks for the lease back, and the handler in the same process gives
    // it up.
    const int code = exitcodeinchild([&] {
        ::alarm(60);
        giveupleasewhenasked();
        int failures = 0;
        // An empty value stands for the deletion, so the second round removes the key that the
        // first one wrote.
        for (const char* value : {"new", ""}) {
            // Taken anew for each round by opening the name again, since the first lease has been
            // given up and the name may lead to a new file after the write.
            if (!takelease(file, O_RDWR, F_WRLCK)) return 77;
            std::string error;
            const bool written = *value != 0 ? iniwrite(file, "S", "k", value, error)
                                             : inideletekey(file, "S", "k", error);
            if (!written) failures |= *value != 0 ? 1 : 2;
            // Closes the descriptor before the next round, as a write lease is granted only while
            // nobody else has the file open.
            droplease();
        }
        // After both rounds only the header is left: the deletion takes out the key's line and
        // keeps the empty section.
        return filebytes(file) == "[S]\n" ? failures : failures | 4;
    });
    if (code == 77) GTEST_SKIP() << "no lease can be taken here";
    EXPECT_EQ(code, 0);
}

}  // namespace
}  // namespace ostrel::platform
