/*
 * Exercises the file functions of utility/fileops.h against real files and checks what is left on
 * disk afterwards: bytes, folder listings, modes and inode numbers as well as return values. Tests
 * work in a ScratchFolder, or in a PlantedFolder where another user's links and files are needed,
 * and the tests of failing writes share one table of writers, so that the same demands are made of
 * each. Work that changes the process itself, such as its user, descriptor 1, its mounts or its
 * system calls, runs in a child through exitcodeinchild, which hands back an exit code. In those
 * children 77 and 78 mean that the system cannot provide the setting and the test skips; other
 * nonzero codes tell which step failed.
 */
#include "utility/fileops.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "platform/tests/plantedfolder.h"
#include "platform/tests/scratchfolder.h"
#include "platform/tests/systemcallseam.h"
#include "utility/iniprofile.h"
#include "utility/logfile.h"
#include "utility/paths.h"
#include "utility/tempnames.h"

namespace vivuzaderez {
namespace {

using namespace ostrel::testing;

// 2024-03-05 07:08:09 UTC, a Tuesday.
constexpr std::time_t stamptime = 1709622489;

// Sets the access and the write time to the same whole second, so that the stamps and comparisons
// built on the write time can be foretold. The ASSERT returns from this helper only; a calling
// test runs on with the failure recorded.
void setwritetime(const std::string& path, std::time_t seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// Covers both directions of the line-end conversion: text writes turn each LF into CR LF, and the
// text readers turn it back, while filebytes shows the raw bytes in between.
TEST(TextFiles, TextModeWritesCrLfAndReadsItBack) {
    ScratchFolder scratch;
    const std::string file = scratch.file("text.txt");
    std::vector<std::string> lines;
    std::string error;

    ASSERT_TRUE(writetextfile("w", "line 1\nline2\nline3\n", file));
    EXPECT_EQ(filebytes(file), "line 1\r\nline2\r\nline3\r\n");
    ASSERT_TRUE(readtextlines(lines, file, error));
    EXPECT_EQ(lines, (std::vector<std::string>{"line 1", "line2", "line3"}));

    // writetextlines ends each line itself, but does not double an end that is already there:
    // "b\n" comes out as "b\r\n", not as "b\r\n\r\n". The empty string still makes a line of its
    // own.
    ASSERT_TRUE(writetextlines(file, {"a", "", "b\n", "c"}));
    EXPECT_EQ(filebytes(file), "a\r\n\r\nb\r\nc\r\n");
    ASSERT_TRUE(readtextlines(lines, file, error));
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "b", "c"}));

    // The 26 letters get their line end from a separate append, which must convert it as a fresh
    // write would. readtextfile then gives 27 characters, while readwholefile keeps the CR and
    // gives 28.
    const std::string letters = "abcdefghijklmnopqrstuvwxyz";
    ASSERT_TRUE(writetextfile("w", letters, file));
    ASSERT_TRUE(writetextfile("a", "\n", file));
    std::string text;
    ASSERT_TRUE(readtextfile(file, text));
    EXPECT_EQ(text, letters + "\n");
    ASSERT_TRUE(readwholefile(text, file));
    EXPECT_EQ(text.size(), 28u);

    // Each row is written over the file the row before it left, so a row also shows that "w" drops
    // the old content. In "wt" the text "a\r\nb\n" is first reduced to "a\nb\n" and then expanded
    // to "a\r\nb\r\n"; "wb" passes the bytes on unchanged, and an empty text leaves an empty file.
    struct Mode {
        const char* mode;
        const char* text;
        const char* bytes;
    } modes[] = {
        {"wt", "a\r\nb\n", "a\r\nb\r\n"},
        {"w", "a\r\nb", "a\r\r\nb"},  // only an explicit 't' reduces CR LF first
        {"wb", "a\r\nb\n", "a\r\nb\n"},
        {"w", "", ""},
    };
    for (const Mode& m : modes) {
        ASSERT_TRUE(writetextfile(m.mode, m.text, file)) << m.mode;
        EXPECT_EQ(filebytes(file), m.bytes) << m.mode;
    }
    // An empty name and a folder that does not exist are reported as failures; a write does not
    // create the folder it lacks.
    EXPECT_FALSE(writetextfile("w", "x", ""));
    EXPECT_FALSE(writetextfile("w", "x", scratch.file("nofolder/x.txt")));
    EXPECT_FALSE(writetextlines("", {"x"}));
}

TEST(TextFiles, ReadingLinesAndText) {
    ScratchFolder scratch;
    const std::string file = scratch.file("in.txt");
    // The outputs start out filled, so that a reader that added to them, or left an old error text
    // standing after a success, would be caught.
    std::vector<std::string> lines = {"stale"};
    std::string error = "stale", text;

    // White space at the end of a line goes along with its line end, while leading blanks stay: "
    // y\t\n" is read as "  y". A last line without a line end still counts as a line.
    putfile(file, "x  \r\n  y\t\nlast");
    ASSERT_TRUE(readtextlines(lines, file, error));
    EXPECT_EQ(lines, (std::vector<std::string>{"x", "  y", "last"}));
    EXPECT_EQ(error, "");

    // Only the pair CR LF is turned into LF. The lone CR at the end of the file has no LF after it
    // and stays in the text.
    putfile(file, "a\r\nb\r");
    ASSERT_TRUE(readtextfile(file, text));
    EXPECT_EQ(text, "a\nb\r");

    // An empty file is a successful read of nothing, so a caller must tell it from a failure by
    // the return value and not by the empty result.
    putfile(file, "");
    ASSERT_TRUE(readtextlines(lines, file, error));
    EXPECT_TRUE(lines.empty());
    text = "stale";
    EXPECT_TRUE(readtextfile(file, text));
    EXPECT_EQ(text, "");

    // An empty name and a file that cannot be opened have texts of their own in the error string,
    // so the wording is part of what callers may rely on.
    EXPECT_FALSE(readtextlines(lines, "", error));
    EXPECT_EQ(error, "filename is empty");
    EXPECT_FALSE(readtextlines(lines, scratch.file("missing"), error));
    EXPECT_EQ(error, "error opening file");
    EXPECT_FALSE(readtextlines(lines, scratch.path(), error));  // a folder
    EXPECT_FALSE(readtextfile(scratch.file("missing"), text));
    EXPECT_FALSE(readwholefile(text, scratch.path()));

    // The length 8 is given because the text holds a zero byte, at which the plain constructor
    // would stop. readline hands lines out raw: it keeps CR LF, carries the zero byte through, and
    // returns the unfinished "d" before it reports the end.
    putfile(file, std::string("ab\r\n\0c\nd", 8));
    FILE* stream = std::fopen(file.c_str(), "rb");
    ASSERT_NE(stream, nullptr);
    std::string line;
    ASSERT_TRUE(readline(line, stream));
    EXPECT_EQ(line, "ab\r\n");
    ASSERT_TRUE(readline(line, stream));
    EXPECT_EQ(line, std::string("\0c\n", 3));
    ASSERT_TRUE(readline(line, stream));
    EXPECT_EQ(line, "d");
    EXPECT_FALSE(readline(line, stream));
    EXPECT_EQ(streamsize(stream), 8);
    EXPECT_EQ(std::ftell(stream), 8);  // the size leaves the position alone
    std::fclose(stream);
}

// A block that cannot be read (EIO) in the middle of a file fails a read of its lines, as it
// fails every other whole-file read: the lines before it are not the file.
TEST(TextFiles, AReadErrorInTheMiddleFailsAReadOfLines) {
    ScratchFolder scratch;
    const std::string file = scratch.file("lines.txt");
    std::string text;
    // The lines add up to 118893 bytes: 2000 times 56, plus 6893 digits. The file has to be too
    // long for one read, or there would be no second read to fail.
    for (int n = 1; n <= 2000; ++n)
        text += "line " + std::to_string(n) + std::string(50, '.') + "\n";
    putfile(file, text);
    struct stat named {};
    ASSERT_EQ(::stat(file.c_str(), &named), 0);
    int reads = 0;
    // Stands in for the system's read while it is in scope. It is handed a descriptor and no name,
    // so it recognises the file by its inode and device, and passes reads of other files on
    // unchanged.
    InsteadOfRead unreadable([&](int fd, void* data, size_t size) -> ssize_t {
        struct stat status;
        // The counter comes last in the chain of conditions, so that it counts reads of this file
        // only. The first of them succeeds, and the second and later ones fail with EIO.
        if (::fstat(fd, &status) == 0 && status.st_ino == named.st_ino &&
            status.st_dev == named.st_dev && ++reads > 1) {
            errno = EIO;
            return -1;
        }
        return systemread(fd, data, size);
    });
    std::vector<std::string> lines = {"stale"};
    std::string error;
    EXPECT_FALSE(readtextlines(lines, file, error));
    // Exactly two reads: the reader stops at the first error and does not try again. The lines
    // that came with the first read are dropped, so that a caller cannot take them for the file.
    EXPECT_EQ(reads, 2);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(error, "error reading from file");
}

// The size of a device or a pipe says nothing about how much will come, so the caller's limit is
// what ends the read. More bytes than the limit make the read fail; the text is not cut there and
// passed off as whole.
TEST(TextFiles, ReadsOfWhatIsNoRegularFileStopAtTheLimit) {
    ScratchFolder scratch;
    constexpr int64_t limit = 1 << 16;
    std::string text;
    std::vector<std::string> lines;
    std::string error;
    // /dev/zero has neither an end nor a line end, so without the limit both readers would go on
    // collecting bytes, the second one in a single line.
    EXPECT_FALSE(readtextfile("/dev/zero", text, limit));
    EXPECT_FALSE(readtextlines(lines, "/dev/zero", error, limit));
    EXPECT_EQ(error, "error reading from file");
    EXPECT_TRUE(lines.empty());

    // A pipe (as /dev/stdin may be) still reads, up to and including the limit's last byte.
    const std::string piped = "a\r\nb\n";
    // The five bytes are read with a limit of 5, which succeeds, and of 4, which fails. The limit
    // counts the bytes that arrive and not the converted text: "a\nb\n" has only four characters
    // and is still refused at 4.
    for (int64_t allowed : {int64_t(piped.size()), int64_t(piped.size() - 1)}) {
        for (bool aslines : {false, true}) {
            // Each round needs a new pipe, since a read uses up its bytes. The write end is closed
            // before the read, because a pipe reports its end only once no writer is left.
            int ends[2];
            ASSERT_EQ(::pipe(ends), 0);
            ASSERT_EQ(::write(ends[1], piped.data(), piped.size()), ssize_t(piped.size()));
            ::close(ends[1]);
            // The readers take a name, so the pipe is reached through the /proc entry of its read
            // end, which has to stay open until the read is over.
            const std::string name = "/proc/self/fd/" + std::to_string(ends[0]);
            const bool whole = allowed == int64_t(piped.size());
            if (aslines) {
                EXPECT_EQ(readtextlines(lines, name, error, allowed), whole) << allowed;
                if (whole) {
                    EXPECT_EQ(lines, (std::vector<std::string>{"a", "b"}));
                }
            } else {
                EXPECT_EQ(readtextfile(name, text, allowed), whole) << allowed;
                if (whole) {
                    EXPECT_EQ(text, "a\nb\n");
                }
            }
            ::close(ends[0]);
        }
    }

    // A regular file knows its size: the limit is not its business.
    putfile(scratch.file("regular"), "line 1\nline 2\n");
    // The 14 bytes are read whole although the limit is 2.
    EXPECT_TRUE(readtextfile(scratch.file("regular"), text, 2));
    EXPECT_EQ(text, "line 1\nline 2\n");
    EXPECT_TRUE(readtextlines(lines, scratch.file("regular"), error, 2));
    EXPECT_EQ(lines.size(), 2u);
}

TEST(BinaryFiles, BytesRoundTripAndStreamsCopyAndCompare) {
    ScratchFolder scratch;
    const std::string file = scratch.file("bytes.bin");
    // The data starts with a zero byte, so it would count as empty wherever it was handled as a C
    // string. The expected text is therefore built with its length.
    const char bytes[] = {0, 1, 2, 3};
    ASSERT_TRUE(writebinaryfile(file, sizeof bytes, bytes));
    std::string text;
    ASSERT_TRUE(readwholefile(text, file));
    EXPECT_EQ(text, std::string(bytes, 4));
    // The two overloads take their arguments in opposite orders: path, size and data above, but
    // content and path here. Both content and path are strings, so swapping them still compiles.
    // Empty content leaves an existing file of size 0.
    ASSERT_TRUE(writebinaryfile(std::string(), file));
    EXPECT_TRUE(pathexists(file));
    EXPECT_EQ(getfilesize(file), 0);
    EXPECT_FALSE(writebinaryfile("x", ""));

    // The three files separate the ways of being unequal: six.b has the same size and differs in
    // its fourth byte, and five is the beginning of six.a. A file that is missing or has no name
    // is equal to nothing, instead of being taken as empty.
    putfile(scratch.file("six.a"), "abcdef");
    putfile(scratch.file("six.b"), "abcXef");
    putfile(scratch.file("five"), "abcde");
    EXPECT_TRUE(equalfilecontents(scratch.file("six.a"), scratch.file("six.a")));
    EXPECT_FALSE(equalfilecontents(scratch.file("six.a"), scratch.file("six.b")));
    EXPECT_FALSE(equalfilecontents(scratch.file("six.a"), scratch.file("five")));
    EXPECT_FALSE(equalfilecontents(scratch.file("six.a"), scratch.file("missing")));
    EXPECT_FALSE(equalfilecontents("", scratch.file("six.a")));

    FILE* in = std::fopen(scratch.file("six.a").c_str(), "rb");
    FILE* out = std::fopen(scratch.file("copy").c_str(), "wb");
    ASSERT_TRUE(in && out);
    // The return value is the number of bytes copied, and the streams keep their positions from
    // call to call: 2 bytes first, then the 4 that are left of 6 although 100 were asked for. A
    // null stream copies nothing.
    EXPECT_EQ(copystreambytes(in, out, 0), 0);
    EXPECT_EQ(copystreambytes(nullptr, out, 5), 0);
    EXPECT_EQ(copystreambytes(in, out, 2), 2);
    EXPECT_EQ(copystreambytes(in, out, 100), 4);  // only what is left
    std::fclose(in);
    std::fclose(out);
    EXPECT_EQ(filebytes(scratch.file("copy")), "abcdef");
}

TEST(FileTests, SizesExistenceAndTimes) {
    ScratchFolder scratch;
    const std::string file = scratch.file("five");
    putfile(file, "12345");
    EXPECT_EQ(getfilesize(file), 5);
    // A missing file, an empty name and a folder all have size 0, as an empty file has, so the
    // size alone does not tell whether a file exists.
    EXPECT_EQ(getfilesize(scratch.file("missing")), 0);
    EXPECT_EQ(getfilesize(""), 0);
    EXPECT_EQ(getfilesize(scratch.path()), 0);
    EXPECT_TRUE(isexistingfile(file));
    EXPECT_FALSE(isexistingfile(scratch.path()));
    EXPECT_FALSE(isexistingfile(scratch.file("missing")));
    EXPECT_FALSE(isexistingfile(""));

    // Sizes beyond 32 bits (a sparse file takes no space).
    const std::string big = scratch.file("big");
    putfile(big, "");
    // 5368709120 is 5 times 2^30. Cut to 32 bits it would come out as 1073741824, so a narrow type
    // on the way would show here.
    ASSERT_EQ(::truncate(big.c_str(), 5368709120LL), 0);
    EXPECT_EQ(getfilesize(big), 5368709120LL);

    setwritetime(file, stamptime);
    CalendarTime time;
    // The expected fields are in UTC, whatever time zone the machine is set to, and count months
    // from 1 and weekdays from Sunday as 0, so that Tuesday is 2.
    ASSERT_TRUE(getfilewritetime(file, time));
    EXPECT_EQ(time.year, 2024);
    EXPECT_EQ(time.month, 3);
    EXPECT_EQ(time.day, 5);
    EXPECT_EQ(time.dayofweek, 2);
    EXPECT_EQ(time.hour, 7);
    EXPECT_EQ(time.minute, 8);
    EXPECT_EQ(time.second, 9);
    EXPECT_EQ(backupstamp(time), "[2024_03_05 07_08_09 UTC]");
    EXPECT_FALSE(getfilewritetime(scratch.file("missing"), time));
    EXPECT_FALSE(getfilewritetime("", time));

    // The comparison goes down to whole seconds. One second more is later even with its
    // milliseconds at 0, but 999 milliseconds more in the same second is not, and the weekday has
    // no say.
    CalendarTime later = time;
    later.second += 1;
    later.milliseconds = 0;
    CalendarTime sameotherms = time;
    sameotherms.milliseconds = 999;
    sameotherms.dayofweek = 5;
    EXPECT_TRUE(isearliertime(time, later));
    EXPECT_FALSE(isearliertime(later, time));
    EXPECT_FALSE(isearliertime(time, sameotherms));
    // The larger fields decide first: January 2025 is later than March 2024 although its month is
    // smaller.
    CalendarTime nextyear = time;
    nextyear.year += 1;
    nextyear.month = 1;
    EXPECT_TRUE(isearliertime(time, nextyear));

    const std::string newer = scratch.file("newer");
    putfile(newer, "x");
    setwritetime(newer, stamptime + 60);
    // Older is meant strictly, so a file is not older than itself. Where either file is missing or
    // unnamed the answer is false, which therefore does not mean that the other file is older.
    EXPECT_TRUE(isfileolder(file, newer));
    EXPECT_FALSE(isfileolder(newer, file));
    EXPECT_FALSE(isfileolder(file, file));
    EXPECT_FALSE(isfileolder(file, scratch.file("missing")));
    EXPECT_FALSE(isfileolder("", newer));
}

TEST(CopyAndMove, CopiesAndMovesWithoutLosingData) {
    ScratchFolder scratch;
    // Makes the scratch folder the current one, so that the short relative names below, "./a" and
    // the link targets are resolved inside it.
    CurrentFolderScope inside(scratch.path());
    putfile("a", "content");
    ASSERT_TRUE(copyfilecontents("a", "b"));
    EXPECT_EQ(filebytes("b"), "content");
    putfile("empty", "");
    // An empty source is a valid one: the destination must lose its old content and not keep it
    // because there was nothing to copy.
    ASSERT_TRUE(copyfilecontents("empty", "b"));
    EXPECT_EQ(filebytes("b"), "");

    putfile("keep", "keep");
    // The source has to be opened before the destination is touched. In the other order a missing
    // source would leave "keep" emptied. A folder given as the source fails in the same way.
    EXPECT_FALSE(copyfilecontents("missing", "keep"));
    EXPECT_EQ(filebytes("keep"), "keep");
    EXPECT_FALSE(copyfilecontents(scratch.path(), "keep"));
    EXPECT_EQ(filebytes("keep"), "keep");

    // One file under several names: nothing may be emptied.
    ASSERT_EQ(::symlink("a", "link"), 0);
    ASSERT_EQ(::link("a", "hard"), 0);
    const char* othernames[] = {"a", "./a", "link", "hard", "../"};
    for (const char* name : othernames) {
        // The entry "../" only marks the place of a name that has to be built: up out of the
        // scratch folder and down into it again, ending at the same file "a". The list cannot hold
        // it because the folder's name is known only at run time.
        std::string other =
            name == std::string("../") ? "../" + extractfilename(scratch.path()) + "/a" : name;
        // A copy or a move of a file onto itself is a success that changes nothing. A plain copy
        // would empty the file on opening it for writing, and a plain move would delete the only
        // content after copying it.
        EXPECT_TRUE(copyfilecontents("a", other)) << other;
        EXPECT_EQ(filebytes("a"), "content") << other;
        EXPECT_TRUE(movefilebycopy("a", other)) << other;
        EXPECT_EQ(filebytes("a"), "content") << other;
    }

    ASSERT_TRUE(movefilebycopy("b", "moved"));
    EXPECT_FALSE(pathexists("b"));
    putfile("A.txt", "upper");
    ASSERT_TRUE(movefilebycopy("A.txt", "a.txt"));  // names differ on Linux: a real move
    EXPECT_FALSE(pathexists("A.txt"));
    EXPECT_EQ(filebytes("a.txt"), "upper");

    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(movefilebycopy("missing", "target"));
    // A failed move reports to standard error itself, in addition to returning false, so the exact
    // line is part of its behaviour.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cannot move file missing to target\n");
    EXPECT_FALSE(pathexists("target"));
}

TEST(CopyAndMove, MovesAcrossDevicesByCopying) {
    ScratchFolder scratch;
    struct stat here, shm;
    // A rename works only within one file system, so the two folders must lie on different devices
    // to bring the copying path into play. Where they do not, the test would only repeat the
    // ordinary move.
    if (::stat(scratch.path().c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 ||
        here.st_dev == shm.st_dev || ::access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "no second file system at hand";
    }
    // mkdtemp writes the chosen letters over the X characters, so the pattern is an array of its
    // own and not a pointer to a literal.
    char pattern[] = "/dev/shm/ostrel-test-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string other = std::string(pattern) + "/moved";
    putfile(scratch.file("source"), "across");
    EXPECT_TRUE(movefilebycopy(scratch.file("source"), other));
    EXPECT_FALSE(pathexists(scratch.file("source")));
    EXPECT_EQ(filebytes(other), "across");
    ::unlink(other.c_str());
    ::rmdir(pattern);
}

TEST(CopyAndMove, MovingALinkMovesWhatItNamesAndWritesThroughTargetLinks) {
    ScratchFolder scratch;
    CurrentFolderScope inside(scratch.path());
    ASSERT_TRUE(createfoldertree("one") && createfoldertree("two"));
    putfile("one/file", "named");
    ASSERT_EQ(::symlink("file", "one/link"), 0);  // relative: dangling anywhere else
    // A rename would carry the link itself into "two", where "file" names nothing. Instead the
    // content arrives as a regular file, the link goes, and the file it named stays where it is.
    EXPECT_TRUE(movefilebycopy("one/link", "two/moved"));
    EXPECT_EQ(filebytes("two/moved"), "named");
    struct stat status;
    ASSERT_EQ(::lstat("two/moved", &status), 0);
    EXPECT_TRUE(S_ISREG(status.st_mode));
    EXPECT_FALSE(pathexists("one/link"));
    EXPECT_EQ(filebytes("one/file"), "named");

    // A destination that is a link stays one; the file it names gets the content.
    ASSERT_EQ(::symlink("one/file", "target"), 0);
    putfile("source", "moved in");
    EXPECT_TRUE(movefilebycopy("source", "target"));
    ASSERT_EQ(::lstat("target", &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(filebytes("one/file"), "moved in");
    EXPECT_FALSE(pathexists("source"));
    // An ordinary text write keeps to the same rule as the move: it changes the file behind the
    // link and leaves the link a link.
    ASSERT_TRUE(writetextfile("w", "written", "target"));
    ASSERT_EQ(::lstat("target", &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    EXPECT_EQ(filebytes("one/file"), "written");
}

// Each way of writing a file, from the source file where it copies one.
struct FileWriter {
    const char* name;
    // The writers that make up their own content ignore the source; the copies and the move take
    // it from there.
    std::function<bool(const std::string& source, const std::string& target)> write;
};

// 64 KiB, four times the 16 KiB that the tests below allow a file to reach, so that a write of it
// gets under way and then fails.
const std::string bigtext(64 * 1024, 'n');

// The table of writers that the failure tests run through, so a new way of writing files belongs
// here as well. The numbers of copyfilepart are the offset in the target, the offset in the source
// and the byte count: here 60000 bytes from the start of the source go to offset 2 of the target.
std::vector<FileWriter> filewriters() {
    return {
        {"writetextfile w", [](auto&, auto& t) { return writetextfile("w", bigtext, t); }},
        {"writetextfile a", [](auto&, auto& t) { return writetextfile("a", bigtext, t); }},
        {"writebinaryfile", [](auto&, auto& t) { return writebinaryfile(bigtext, t); }},
        {"writetextlines",
         [](auto&, auto& t) {
             return writetextlines(t, {bigtext, bigtext});
         }},
        {"copyfilecontents", [](auto& s, auto& t) { return copyfilecontents(s, t); }},
        {"copyfilepart", [](auto& s, auto& t) { return copyfilepart(s, t, 2, 0, 60000); }},
        {"movefilebycopy", [](auto& s, auto& t) { return movefilebycopy(s, t); }},
    };
}

TEST(SafeWrites, AWriteThatFailsPartWayLeavesTheOldFileWhole) {
    ScratchFolder scratch;
    const std::string target = scratch.file("target");
    // The source is a link, so that a move copies it as well.
    putfile(scratch.file("big"), bigtext);
    ASSERT_EQ(::symlink("big", scratch.file("source").c_str()), 0);
    // The listing expected after each writer. It shows that no half-written helper file stays
    // behind, and that a move that failed did not take its source away.
    const std::vector<std::string> names = {"big", "source", "target"};
    for (const FileWriter& writer : filewriters()) {
        putfile(target, "old content");
        {
            // The limit holds only inside these braces, so that the checks and the next round's
            // setup run without it. The writers' messages on standard error are captured and
            // dropped.
            FileSizeLimit limit(16 * 1024);
            ::testing::internal::CaptureStderr();
            EXPECT_FALSE(writer.write(scratch.file("source"), target)) << writer.name;
            ::testing::internal::GetCapturedStderr();
        }
        const std::string content = filebytes(target);
        // Compared with EXPECT_TRUE and reported by size, since EXPECT_EQ would print up to 64 KiB
        // of content when it fails.
        EXPECT_TRUE(content == "old content") << writer.name << ": " << content.size() << " bytes";
        EXPECT_EQ(foldernames(scratch.path()), names) << writer.name;
    }

    // No backup is left under a backup's name.
    {
        FileSizeLimit limit(16 * 1024);
        // A backup that could not be finished returns an empty name, and the listing below shows
        // that no partial copy carries a name that looks like a good backup.
        EXPECT_EQ(makebackupcopy(scratch.file("big"), ""), "");
    }
    EXPECT_EQ(foldernames(scratch.path()), names);
}

// A chain of links the system refuses (more than 40) names no file to write: each writer fails
// as the system's open would, and no link of the chain becomes a file.
TEST(SafeWrites, AChainOfLinksTheSystemRefusesTakesNoWrite) {
    ScratchFolder scratch;
    putfile(scratch.file("file"), "CONTENT");
    makelinkchain(scratch, "file", 41);
    // The listing is taken before the source exists, so each round makes the source afresh, since
    // a move might take it away, and unlinks it again before the folder is compared.
    const std::vector<std::string> names = foldernames(scratch.path());
    for (const FileWriter& writer : filewriters()) {
        putfile(scratch.file("source"), "moved in");
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(writer.write(scratch.file("source"), scratch.file("link41"))) << writer.name;
        ::testing::internal::GetCapturedStderr();
        ::unlink(scratch.file("source").c_str());
        EXPECT_EQ(filebytes(scratch.file("file")), "CONTENT") << writer.name;
        EXPECT_EQ(foldernames(scratch.path()), names) << writer.name;
        struct stat status {};
        ASSERT_EQ(::lstat(scratch.file("link1").c_str(), &status), 0);
        EXPECT_TRUE(S_ISLNK(status.st_mode)) << writer.name;
    }
}

TEST(SafeWrites, ReplacedFilesKeepTheirModeAndNewOnesGetTheUmasks) {
    ScratchFolder scratch;
    const std::string file = scratch.file("file");
    putfile(file, "old");
    // 0604 is not what a common umask gives a new file: 022 would make it 0644. Finding 0604 after
    // the write therefore shows that the mode of the old file was carried over.
    ASSERT_EQ(::chmod(file.c_str(), 0604), 0);
    ASSERT_TRUE(writetextfile("w", "new", file));
    struct stat status;
    ASSERT_EQ(::stat(file.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0604u);

    // The umask belongs to the whole process, so it is set to a known value just for this write
    // and then put back. A new file gets 0666 without the bits of 022, which is 0644.
    const mode_t mask = ::umask(022);
    ASSERT_TRUE(writebinaryfile("new", scratch.file("fresh")));
    ::umask(mask);
    ASSERT_EQ(::stat(scratch.file("fresh").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0644u);
}

TEST(SafeWrites, AFifoIsWrittenInPlaceAndNeverReplaced) {
    ScratchFolder scratch;
    putfile(scratch.file("source"), "copied");
    OpenFifo fifo(scratch.file("fifo"));
    const std::vector<std::string> names = {"fifo", "source"};
    struct Case {
        const char* name;
        std::function<bool()> write;
        std::string arrives;  // nothing: the write fails (a pipe cannot seek)
    };
    // The FIFO is the target in each case. Replacing it by a new file would still make the write
    // succeed, but a reader waiting at the FIFO would get nothing, so the bytes that come out of
    // it and its type are both checked.
    const std::string source = scratch.file("source"), target = scratch.file("fifo");
    const Case cases[] = {
        {"writetextfile w", [&] { return writetextfile("w", "a\n", target); }, "a\r\n"},
        {"writetextfile a", [&] { return writetextfile("a", "b", target); }, "b"},
        {"writebinaryfile", [&] { return writebinaryfile("c", target); }, "c"},
        {"writetextlines", [&] { return writetextlines(target, {"d"}); }, "d\r\n"},
        {"copyfilecontents", [&] { return copyfilecontents(source, target); }, "copied"},
        {"copyfilepart", [&] { return copyfilepart(source, target, 0, 1, 2); }, ""},
    };
    for (const Case& c : cases) {
        // The expected text also carries the expected result: an empty one stands for a write that
        // must return false and send nothing.
        EXPECT_EQ(c.write(), !c.arrives.empty()) << c.name;
        EXPECT_EQ(fifo.drain(), c.arrives) << c.name;
        EXPECT_TRUE(fifo.isfifo()) << c.name;
        EXPECT_EQ(foldernames(scratch.path()), names) << c.name;
    }
    // A move into a FIFO copies into it and removes the source.
    EXPECT_TRUE(movefilebycopy(source, target));
    EXPECT_EQ(fifo.drain(), "copied");
    EXPECT_TRUE(fifo.isfifo());
    EXPECT_EQ(foldernames(scratch.path()), std::vector<std::string>{"fifo"});
}

// What a script writes to /dev/stdout and its kin reaches the stream, whatever that is: a pipe
// is written, a file is written in place (so that what is written to the stream afterwards
// stays in it).
TEST(SafeWrites, StandardOutputAndTheLinksOfProcAreWrittenAsGiven) {
    ScratchFolder scratch;
    putfile(scratch.file("source"), "copied");
    const std::string source = scratch.file("source");
    // Each call stands before "&& ok", so that the writes after a failed one are still made and
    // the output shows which arrived. The last write uses "wb", which empties a regular file but
    // cannot take anything back from a pipe; the two parts below therefore expect different
    // results.
    const auto writeall = [&] {
        bool ok = true;
        for (const char* name : {"/dev/stdout", "/dev/fd/1", "/proc/self/fd/1"}) {
            ok = writetextfile("a", std::string(name) + "\n", name) && ok;
        }
        ok = writebinaryfile("binary;", "/dev/stdout") && ok;
        ok = copyfilecontents(source, "/proc/self/fd/1") && ok;
        ok = writetextfile("wb", ";last", "/dev/stdout") && ok;
        return ok;
    };
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // Descriptor 1 is exchanged in a child, so that the test's own output keeps its place. The
    // child is done before the parent reads, which works because the 59 bytes written fit into the
    // pipe without a reader.
    const int code = exitcodeinchild([&] {
        ::close(ends[0]);
        if (::dup2(ends[1], 1) < 0) return 2;
        return writeall() ? 0 : 1;
    });
    ::close(ends[1]);
    std::string piped;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(ends[0], buffer, sizeof buffer)) > 0) piped.append(buffer, got);
    ::close(ends[0]);
    EXPECT_EQ(code, 0);
    // The appends are text writes and arrive with CR LF, while the binary write, the copy and the
    // "wb" write arrive as given.
    EXPECT_EQ(piped, "/dev/stdout\r\n/dev/fd/1\r\n/proc/self/fd/1\r\nbinary;copied;last");

    const std::string output = scratch.file("output");
    putfile(output, "");
    // Remembered so that the file can be recognised afterwards. A replacement would have another
    // inode, and the child's descriptor 1 would then still point to the old file, which no longer
    // had a name.
    const ino_t inode = [&] {
        struct stat status {};
        ::stat(output.c_str(), &status);
        return status.st_ino;
    }();
    // The descriptor is opened with O_APPEND, so the final "+" lands at the end the file has at
    // that moment, whatever offset the descriptor holds. It stands for output that follows the
    // writes to the stream.
    const int filecode = exitcodeinchild([&] {
        const int fd = ::open(output.c_str(), O_WRONLY | O_APPEND);
        if (fd < 0 || ::dup2(fd, 1) < 0) return 2;
        if (!writeall()) return 1;
        return ::write(1, "+", 1) == 1 ? 0 : 3;
    });
    EXPECT_EQ(filecode, 0);
    struct stat status {};
    ASSERT_EQ(::stat(output.c_str(), &status), 0);
    EXPECT_EQ(status.st_ino, inode);
    // The "wb" write emptied the file before it wrote, so of all the writes only ";last" is left,
    // followed by the "+" sent through the descriptor.
    EXPECT_EQ(filebytes(output), ";last+");
    EXPECT_EQ(foldernames(scratch.path()), (std::vector<std::string>{"output", "source"}));
}

TEST(SafeWrites, AppendsOfTwoProcessesNeverMixWithinACall) {
    ScratchFolder scratch;
    const std::string file = scratch.file("records");
    constexpr int records = 200;
    constexpr size_t length = 20000;
    // Opens and appends anew for each record, as separate programs sharing a file would. The mode
    // "ab" keeps the "\n" a single byte, so that each record is exactly 20000 bytes long.
    const auto writer = [&](char letter) {
        const std::string record = std::string(length - 1, letter) + "\n";
        for (int i = 0; i < records; ++i) {
            if (!writetextfile("ab", record, file)) return 1;
        }
        return 0;
    };
    const pid_t first = ::fork();
    // The child leaves by _exit, so that it neither runs the remaining tests nor flushes output
    // buffers it inherited from the parent.
    if (first == 0) ::_exit(writer('a'));
    EXPECT_EQ(exitcodeinchild([&] { return writer('b'); }), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::string content = filebytes(file);
    // Two writers times 200 records times 20000 bytes make 8000000. A smaller size would mean that
    // one writer's append had overwritten the other's.
    ASSERT_EQ(content.size(), 2 * records * length);
    int mixed = 0;
    // If the records are whole, each stretch of 20000 bytes starts on a record. Its first letter
    // then says what the other 19998 letters must be, in whatever order the two processes took
    // turns.
    for (size_t at = 0; at < content.size(); at += length) {
        if (content.compare(at, length, std::string(length - 1, content[at]) + "\n") != 0) ++mixed;
    }
    EXPECT_EQ(mixed, 0);
}

TEST(SafeWrites, AFailedAppendToAMissingFileLeavesNoFile) {
    ScratchFolder scratch;
    {
        // With a limit of 0 not even the first byte can be written, so the append fails after it
        // has had to create the file. The empty file must not stay behind as if a log had been
        // started.
        FileSizeLimit limit(0);
        EXPECT_FALSE(writetextfile("a", "text", scratch.file("log")));
    }
    EXPECT_EQ(foldernames(scratch.path()), std::vector<std::string>{});
}

// A patch of an existing file goes into that file (its other names see it); a copy that grows
// the file still makes a new one.
TEST(SafeWrites, APatchIsWrittenInPlace) {
    ScratchFolder scratch;
    const std::string source = scratch.file("source"), target = scratch.file("target"),
                      othername = scratch.file("othername");
    putfile(source, "0123456789");
    putfile(target, std::string(40000, '.'));
    // The second name for the same file tells the two ways of writing apart: it shows a change
    // made in place, but keeps the old content when "target" is replaced by a new file.
    ASSERT_EQ(::link(target.c_str(), othername.c_str()), 0);
    // Five bytes from offset 2 of the source, "23456", go to offset 100 of the target. The next
    // call ends exactly at byte 40000, the file's size, and so still counts as a patch.
    ASSERT_TRUE(copyfilepart(source, target, 100, 2, 5));
    ASSERT_TRUE(copyfilepart(source, target, 39998, 0, 2));
    std::string expected(40000, '.');
    expected.replace(100, 5, "23456");
    expected.replace(39998, 2, "01");
    EXPECT_TRUE(filebytes(othername) == expected);

    ASSERT_TRUE(copyfilepart(source, target, 0, 5, 5));
    expected.replace(0, 5, "56789");
    EXPECT_TRUE(filebytes(othername) == expected);

    // From 39999 three bytes reach 40002, past the size of 40000, so a new file is made for
    // "target". The other name stays with the old file and its 40000 bytes.
    ASSERT_TRUE(copyfilepart(source, target, 39999, 0, 3));
    EXPECT_TRUE(filebytes(target) == expected.substr(0, 39999) + "012");
    EXPECT_TRUE(filebytes(othername) == expected);

    // A copy within one file reads every source byte before it is overwritten.
    std::string counted(200000, '\0');
    // The pattern repeats after 251 bytes, a prime, so a block read from or written to an offset
    // that is wrong by a power of two does not match by chance.
    for (size_t i = 0; i < counted.size(); ++i) counted[i] = static_cast<char>(i * 7 % 251);
    putfile(source, counted);
    // Source and target overlap, shifted by a single byte. Copying forward in blocks would
    // overwrite the first byte of the next block before reading it, and the error would spread
    // from there.
    ASSERT_TRUE(copyfilepart(source, source, 1, 0, 150000));
    EXPECT_TRUE(filebytes(source) ==
                counted.substr(0, 1) + counted.substr(0, 150000) + counted.substr(150001));
}

// Where the file cannot be replaced, a partial copy writes just its bytes in place: another
// user's file in a sticky folder its group may write (where the world may write it, such a file
// is not written at all) and one's own file in a folder one may not write (as another
// user, since root may replace anything), and a regular file named by /dev/fd/N.
TEST(SafeWrites, APartialCopyIntoAFileWrittenInPlaceKeepsEveryByteItDoesNotWrite) {
    ScratchFolder scratch;
    // The child acting as another user has to pass through the scratch folder to reach the source
    // and the case folders.
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const std::string source = scratch.file("source");
    putfile(source, "0123456789");
    std::string counted(200000, '\0');
    for (size_t i = 0; i < counted.size(); ++i) counted[i] = static_cast<char>(i * 7 % 251);
    struct Case {
        const char* name;
        mode_t foldermode;
        uid_t owner;
        bool asotheruser;
        bool bydescriptor;
    };
    // Each row closes the way by replacement differently: through a name that stands for an open
    // descriptor, through the sticky bit, or through a folder without write permission. The last
    // two need the child to act as another user, because root is not held back by them.
    const Case cases[] = {
        {"/dev/fd/N", 0755, ::geteuid(), false, true},
        {"sticky folder, another user's file", 01775, 4242, true, false},
        {"own file, folder not writable", 0555, otheruser, true, false},
    };
    // One file for each kind of copy: from another file past the end, within one file past its
    // end, and within one file onto an overlapping stretch.
    const char* const names[] = {"grown", "within", "overlapping"};
    for (const Case& c : cases) {
        if (c.asotheruser && ::geteuid() != 0) continue;  // needs root, to act as another user
        const std::string folder = scratch.file("case" + std::to_string(&c - cases));
        ASSERT_TRUE(createfoldertree(folder));
        std::vector<ino_t> inodes;
        for (const char* name : names) {
            const std::string path = folder + "/" + name;
            // This compares pointers and not text, which works because the loop variable is a copy
            // of the very pointer stored in names. Only the last file gets the long pattern.
            putfile(path, name == names[2] ? counted : "ABCDEFGH");
            // The files are open to writing by others, so a failure cannot come from their own
            // mode; what varies between the cases is the folder and the owner.
            ASSERT_EQ(::chown(path.c_str(), c.owner, othergroup), 0);
            ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
            struct stat status {};
            ASSERT_EQ(::stat(path.c_str(), &status), 0);
            inodes.push_back(status.st_ino);
        }
        if (c.asotheruser) ASSERT_EQ(::chown(folder.c_str(), 0, othergroup), 0);
        ASSERT_EQ(::chmod(folder.c_str(), c.foldermode), 0);
        const int code = exitcodeinchild([&] {
            if (c.asotheruser && !becomeotheruser()) return 77;
            // Permissions of the folders above the scratch folder may still stop the other user.
            // That says nothing about the copy, so it gets a code of its own and the test skips.
            if (::access(source.c_str(), R_OK) != 0) return 78;
            std::vector<std::string> paths;
            for (const char* name : names) {
                paths.push_back(folder + "/" + name);
                // The descriptors stay open until the child ends, since a name such as /dev/fd/5
                // is good only while this process holds descriptor 5.
                const int fd = c.bydescriptor ? ::open(paths.back().c_str(), O_RDWR) : -1;
                if (fd >= 0) paths.back() = "/dev/fd/" + std::to_string(fd);
            }
            // Joined with a single |, so that all three copies run even after a failure and the
            // exit code tells which failed: 5, for example, means the first and the third. The
            // largest sum, 7, stays clear of 77 and 78.
            return (copyfilepart(source, paths[0], 5, 0, 10) ? 0 : 1) |
                   (copyfilepart(paths[1], paths[1], 6, 0, 4) ? 0 : 2) |
                   (copyfilepart(paths[2], paths[2], 1, 0, 150000) ? 0 : 4);
        });
        if (code == 77) GTEST_SKIP() << "cannot act as user " << otheruser;
        if (code == 78) GTEST_SKIP() << "user " << otheruser << " cannot reach " << scratch.path();
        EXPECT_EQ(code, 0) << c.name;
        // From offset 5 the ten digits replace "FGH" and extend the file to 15 bytes. In "within",
        // four bytes from the start go to offset 6 of eight, which gives "ABCDEF" followed by
        // "ABCD", 10 bytes in all.
        EXPECT_EQ(filebytes(folder + "/grown"), "ABCDE0123456789") << c.name;
        EXPECT_EQ(filebytes(folder + "/within"), "ABCDEFABCD") << c.name;
        EXPECT_TRUE(filebytes(folder + "/overlapping") ==
                    counted.substr(0, 1) + counted.substr(0, 150000) + counted.substr(150001))
            << c.name;
        // Written in place: the same files, and nothing beside them.
        for (size_t i = 0; i < inodes.size(); ++i) {
            struct stat status {};
            ASSERT_EQ(::stat((folder + "/" + names[i]).c_str(), &status), 0);
            EXPECT_EQ(status.st_ino, inodes[i]) << c.name << " " << names[i];
        }
        EXPECT_EQ(foldernames(folder), (std::vector<std::string>{"grown", "overlapping", "within"}))
            << c.name;
    }
}

TEST(SafeWrites, AReadErrorDuringAnInPlaceCopyFailsIt) {
    ScratchFolder scratch;
    const std::string source = scratch.file("source"), target = scratch.file("target");
    putfile(source, "0123456789");
    putfile(target, "ABCDEFGH");
    const int code = exitcodeinchild([&] {
        const int fd = ::open(target.c_str(), O_RDWR);
        if (fd < 0) return 2;
        const std::string named = "/dev/fd/" + std::to_string(fd);
        // The target is opened before reads are made to fail, and the filter is installed in the
        // child, so that the parent can still read the file for the check below.
        if (!failsystemcalls({__NR_read, __NR_pread64}, EIO)) return 77;
        // Both copies must fail for the result to be 0. The first would grow the 8-byte target to
        // 15 bytes, the second stays inside it; the unchanged content afterwards rules out a
        // target that was lengthened or partly written before the error was noticed.
        return copyfilepart(source, named, 5, 0, 10) || copyfilepart(source, named, 2, 0, 4) ? 1
                                                                                             : 0;
    });
    if (code == 77) GTEST_SKIP() << "no system-call filter here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(filebytes(target), "ABCDEFGH");
}

// A file of sysfs gives fewer bytes than its size promises: a copy of its size fails, instead of
// waiting on bytes that never come, and leaves the destination as it was.
TEST(SafeWrites, ACopyFromASourceShorterThanItsSizeFails) {
    std::string source;
    // Either file will do, but only if the running system really shows the mismatch: a stated size
    // of 4096 with fewer bytes behind it. The test checks for this instead of relying on the
    // names.
    for (const char* candidate : {"/sys/kernel/uevent_seqnum", "/sys/devices/system/cpu/online"}) {
        struct stat status {};
        if (::stat(candidate, &status) == 0 && S_ISREG(status.st_mode) && status.st_size == 4096 &&
            filebytes(candidate).size() < 4096) {
            source = candidate;
            break;
        }
    }
    if (source.empty()) GTEST_SKIP() << "no file of sysfs that is shorter than its size here";
    ScratchFolder scratch;
    const std::string small = scratch.file("small"), large = scratch.file("large");
    putfile(small, "small");
    putfile(large, std::string(5000, 'L'));
    // In a child that an alarm ends, so that a copy that waits forever fails the test.
    const int code = exitcodeinchild([&] {
        ::alarm(10);
        // A copy that claims success makes the exit code nonzero. The three take different paths:
        // the first would grow the small file, the second fits inside the 5000 bytes of the large
        // one and so is a patch in place, and the third is a whole-file copy.
        return copyfilepart(source, small, 0, 0, 4096) || copyfilepart(source, large, 1, 0, 4096) ||
               copyfilecontents(source, small);
    });
    EXPECT_EQ(code, 0);
    EXPECT_EQ(filebytes(small), "small");
    // The patch could have gone wrong by writing the few bytes it did get, or zeros for the
    // missing ones. Either would show as something other than an 'L'.
    EXPECT_EQ(filebytes(large).find_first_not_of('L'), std::string::npos);
    EXPECT_EQ(foldernames(scratch.path()), (std::vector<std::string>{"large", "small"}));
}

// A file mounted onto its name takes no rename: a move writes it in place as a copy does, and
// the source goes.
TEST(CopyAndMove, AMoveOntoAFileMountedOntoItsNameCopiesInPlace) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount";
    ScratchFolder scratch;
    const std::string mountsource = scratch.file("mountsource"), mounted = scratch.file("mounted"),
                      moved = scratch.file("moved"), untouched = scratch.file("untouched"),
                      elsewhere = scratch.file("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0755), 0);
    putfile(untouched, "untouched");
    // Longer than the "moved in" that will replace it, so that a write in place that forgot to cut
    // the file would leave the old tail behind.
    putfile(mountsource, "the old, longer content");
    putfile(mounted, "hidden");
    putfile(moved, "moved in");
    const int code = exitcodeinchild([&] {
        // The mounts are made private before the bind mount, because a new mount namespace may
        // still pass its mounts on to the one it came from.
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(mountsource.c_str(), mounted.c_str(), nullptr, MS_BIND, nullptr) != 0) {
            return 77;
        }
        ::testing::internal::CaptureStderr();
        const bool done = movefilebycopy(moved, mounted);
        const std::string told = ::testing::internal::GetCapturedStderr();
        // The rename that the mount refuses is an inner step. A move that succeeds in another way
        // must not report it on standard error.
        if (!done || !told.empty()) return 1;
        if (filebytes(mounted) != "moved in") return 2;
        // The other way round the source could not be removed after the copy: the move fails
        // before the destination is touched.
        ::testing::internal::CaptureStderr();
        const bool away = movefilebycopy(mounted, untouched);
        const std::string toldaway = ::testing::internal::GetCapturedStderr();
        if (away || toldaway != "cannot move file " + mounted + " to " + untouched + "\n") return 3;
        if (filebytes(untouched) != "untouched" || filebytes(mounted) != "moved in") return 4;
        // So on another file system, where the rename fails for the other device first.
        const std::string other = elsewhere + "/other";
        if (::mount("tmpfs", elsewhere.c_str(), "tmpfs", 0, nullptr) != 0) return 77;
        putfile(other, "other");
        ::testing::internal::CaptureStderr();
        const bool across = movefilebycopy(mounted, other);
        const std::string toldacross = ::testing::internal::GetCapturedStderr();
        if (across || toldacross != "cannot move file " + mounted + " to " + other + "\n") return 5;
        return filebytes(other) == "other" && filebytes(mounted) == "moved in" ? 0 : 6;
    });
    if (code == 77) GTEST_SKIP() << "cannot bind-mount a file in a mount namespace here";
    EXPECT_EQ(code, 0);
    // The mounts went away with the child's namespace, so the parent sees both files again. The
    // content went into the file that was mounted, and the one covered by it kept its "hidden".
    EXPECT_EQ(filebytes(mountsource), "moved in");
    EXPECT_EQ(filebytes(mounted), "hidden");
    EXPECT_EQ(foldernames(scratch.path()),
              (std::vector<std::string>{"elsewhere", "mounted", "mountsource", "untouched"}));
}

// A folder of /proc takes no new file (it answers that the file is missing): a whole-file write
// to one of its regular files goes in place, as a shell's redirection does. In a network
// namespace of the child's own, so that the host's setting stays as it is.
TEST(SafeWrites, AWholeFileWriteToAFileOfProcIsWrittenInPlace) {
    ScratchFolder scratch;
    const std::string source = scratch.file("source");
    putfile(source, "1");
    const int code = exitcodeinchild([&] {
        if (::unshare(CLONE_NEWNET) != 0) return 77;
        const std::string setting = "/proc/sys/net/ipv4/ip_forward";
        // The test starts from a known value and skips if the file is missing or holds another
        // one. The kernel adds the line end when the setting is read, so a written "1" comes back
        // as "1\n".
        if (filebytes(setting) != "0\n") return 77;
        if (!writebinaryfile("1", setting) || filebytes(setting) != "1\n") return 1;
        if (!writetextfile("w", "0", setting) || filebytes(setting) != "0\n") return 2;
        if (!copyfilecontents(source, setting) || filebytes(setting) != "1\n") return 3;
        return 0;
    });
    if (code == 77) GTEST_SKIP() << "no network namespace of its own here";
    EXPECT_EQ(code, 0);
    EXPECT_EQ(foldernames(scratch.path()), std::vector<std::string>{"source"});
}

TEST(SafeWrites, NamesUpToTheLongestAFolderTakes) {
    ScratchFolder scratch;
    // 255 bytes is the longest name the folder takes. A helper name made by adding even a few
    // characters to one of 250 or 255 would be too long, although the name itself is allowed.
    for (size_t length : {244, 250, 255}) {
        const std::string path = scratch.file(std::string(length, 'n'));
        EXPECT_TRUE(writetextfile("w", "first\n", path)) << length;
        EXPECT_TRUE(writetextfile("w", "second\n", path)) << length;
        EXPECT_TRUE(writetextfile("a", "third\n", path)) << length;
        std::string text;
        EXPECT_TRUE(readtextfile(path, text)) << length;
        // "first" was replaced and "third" was added, so both ways of writing worked at this
        // length.
        EXPECT_EQ(text, "second\nthird\n") << length;
        EXPECT_EQ(foldernames(scratch.path()), std::vector<std::string>{std::string(length, 'n')});
        ::unlink(path.c_str());
    }
    EXPECT_FALSE(writetextfile("w", "x", scratch.file(std::string(256, 'n'))));
}

TEST(Delete, PermanentlyAndIntoTheTrash) {
    ScratchFolder scratch;
    // Moves the user's data folder into the scratch folder, so that the trash the test fills is
    // its own and not that of the person running it.
    EnvironmentScope data("XDG_DATA_HOME", scratch.file("data").c_str());
    const std::string file = scratch.file("readonly.txt");
    putfile(file, "x");
    // Without write permission on the file the delete must still succeed, since on Linux removing
    // a name depends on the folder's permissions.
    ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
    EXPECT_TRUE(deletefilepermanently(file));
    EXPECT_FALSE(pathexists(file));
    // Deleting a file that is already gone counts as done. The trash below is stricter and refuses
    // a missing file, because there is nothing it could keep.
    EXPECT_TRUE(deletefilepermanently(file));
    EXPECT_FALSE(deletefilepermanently(""));

    const std::string trashed = scratch.file("trashed.txt");
    putfile(trashed, "undo me");
    EXPECT_TRUE(deletefiletorecyclebin(trashed));
    EXPECT_FALSE(pathexists(trashed));
    EXPECT_EQ(filebytes(scratch.file("data/Trash/files/trashed.txt")), "undo me");
    EXPECT_FALSE(deletefiletorecyclebin(trashed));
    EXPECT_FALSE(deletefiletorecyclebin(""));
    EXPECT_FALSE(deletefiletorecyclebin(scratch.path()));

    // A regular file stands where the data folder should be, so no trash can be made below it. The
    // delete must then fail and leave the file, and not fall back on removing it for good.
    putfile(scratch.file("blocker"), "");
    EnvironmentScope blocked("XDG_DATA_HOME", scratch.file("blocker").c_str());
    putfile(trashed, "stays");
    EXPECT_FALSE(deletefiletorecyclebin(trashed));
    EXPECT_EQ(filebytes(trashed), "stays");
}

// Her link in a shared folder to the user's private folder: a delete into the trash through it is
// refused before the trash is looked for, so that none is made where there was none.
TEST(Delete, IntoTheTrashThroughHerLinkMakesNoTrash) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    PlantedFolder folder;
    folder.link("hers", folder.privatefolder());
    const std::string data = folder.privatefolder() + "/data";
    EnvironmentScope home("XDG_DATA_HOME", data.c_str());
    EXPECT_FALSE(deletefiletorecyclebin(folder.file("hers/secret")));
    EXPECT_FALSE(pathexists(data));
    EXPECT_EQ(filebytes(folder.secret()), PlantedFolder::secrettext);
}

// What the system could not look at may be there: a file and a folder in a folder another user
// may not search stay, and the calls say so; the deferred-delete list keeps its entry.
TEST(Delete, WhatCannotBeLookedAtIsNotGone) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to act as another user";
    ScratchFolder scratch;
    ASSERT_EQ(::chmod(scratch.path().c_str(), 0755), 0);
    const std::string closed = scratch.file("closed"), own = scratch.file("own");
    ASSERT_EQ(::mkdir(closed.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir((closed + "/sub").c_str(), 0700), 0);
    putfile(closed + "/f", "stays");
    ASSERT_EQ(::mkdir(own.c_str(), 0700), 0);
    ASSERT_EQ(::chown(own.c_str(), otheruser, othergroup), 0);
    const std::string settings = own + "/settings.ini";
    // NextID is the number the next entry will get, so 2 means that file1 is the only one. The
    // text is kept for comparison, because a refused delete must leave the list byte for byte as
    // it was.
    const std::string list = "[DeleteLater]\nNextID=2\nfile1=" + closed + "/f\n";
    const int code = exitcodeinchild([&] {
        if (!becomeotheruser()) return 77;
        if (::access(own.c_str(), W_OK) != 0) return 78;
        // Written after the change of user, so that the settings file belongs to the user who
        // works the list off and could be changed if an entry were dropped.
        putfile(settings, list);
        deletelaterfiles(settings, "DeleteLater");
        // Each wrong answer sets a bit of its own. Even "closed/missing", which really does not
        // exist, may not be reported as missing, because this user cannot tell. All bits together
        // make 63, below the skip codes.
        return (deletefilepermanently(closed + "/f") ? 1 : 0) |
               (deletefiletorecyclebin(closed + "/f") ? 2 : 0) |
               (removefolder(closed + "/sub") ? 4 : 0) | (isnofile(closed + "/f") ? 8 : 0) |
               (isnofile(closed + "/missing") ? 16 : 0) | (filebytes(settings) != list ? 32 : 0);
    });
    if (code == 77) GTEST_SKIP() << "cannot act as user " << otheruser;
    if (code == 78) GTEST_SKIP() << "user " << otheruser << " cannot reach " << scratch.path();
    EXPECT_EQ(code, 0);
    EXPECT_EQ(filebytes(closed + "/f"), "stays");
    EXPECT_TRUE(folderexists(closed + "/sub"));
}

// A link is deleted itself, whatever it names: one that leads nowhere, one to a folder and one to
// a file go, for good, into the trash and from the deferred-delete list, and what they name stays.
TEST(Delete, ALinkIsDeletedItselfWhateverItNames) {
    ScratchFolder scratch;
    EnvironmentScope data("XDG_DATA_HOME", scratch.file("data").c_str());
    ASSERT_EQ(::mkdir(scratch.file("folder").c_str(), 0700), 0);
    putfile(scratch.file("file"), "stays");
    const std::string settings = scratch.file("settings.ini");
    // Puts the three ways of deleting behind one signature, so that each can be tried on each kind
    // of link.
    const struct {
        const char* name;
        std::function<bool(const std::string&)> remove;
    } deletes[] = {
        {"for good", deletefilepermanently},
        {"into the trash", deletefiletorecyclebin},
        {"from the list",
         [&](const std::string& path) {
             // The list function's result is not used here, so success is read from the file: once
             // the only entry has been worked off, NextID is back at 1. The settings are written
             // anew for each link.
             putfile(settings, "[DeleteLater]\nNextID=2\nfile1=" + path + "\n");
             deletelaterfiles(settings, "DeleteLater");
             return readprofilestring("DeleteLater", "NextID", settings, "", false) == "1";
         }},
    };
    for (const auto& remove : deletes) {
        for (const char* target : {"missing", "folder", "file"}) {
            SCOPED_TRACE(std::string(remove.name) + ", a link to " + target);
            const std::string link = scratch.file("link");
            ASSERT_EQ(::symlink(target, link.c_str()), 0);
            EXPECT_TRUE(remove.remove(link));
            EXPECT_FALSE(pathexists(link));
            EXPECT_TRUE(isdeleted(link));
            EXPECT_TRUE(folderexists(scratch.file("folder")));
            EXPECT_EQ(filebytes(scratch.file("file")), "stays");
            ::unlink(link.c_str());
        }
    }
    struct stat status {};
    // Looked at with lstat, because what lies in the trash must be the link itself and not a copy
    // of the file or folder it named.
    EXPECT_EQ(::lstat(scratch.file("data/Trash/files/link").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
}

TEST(Backups, NameStampAndVerifiedCopy) {
    ScratchFolder scratch;
    const std::string source = scratch.file("report.txt");
    putfile(source, "numbers");
    setwritetime(source, stamptime);
    // The stamp comes from the source's write time and not from the moment of the backup, and it
    // stands between the title and the extension, so that the backup still opens as the same kind
    // of file.
    const std::string expected = scratch.file("report_ [2024_03_05 07_08_09 UTC].txt");
    EXPECT_EQ(makebackupcopy(source, ""), expected);
    EXPECT_EQ(filebytes(expected), "numbers");
    putfile(source, "changed");
    // Rewriting the file gave it the current time. Only with the old time put back does the second
    // backup arrive at the same name.
    setwritetime(source, stamptime);
    EXPECT_EQ(makebackupcopy(source, ""), expected);  // the same name is overwritten
    EXPECT_EQ(filebytes(expected), "changed");

    const std::string target = scratch.file("new/backups");
    // A target folder that does not exist yet is created together with the folders above it, here
    // "new" and "backups".
    EXPECT_EQ(makebackupcopy(source, target), target + "/report_ [2024_03_05 07_08_09 UTC].txt");
    EXPECT_TRUE(folderexists(target));
    EXPECT_EQ(makebackupcopy(scratch.file("missing.txt"), ""), "");
    EXPECT_EQ(makebackupcopy("", ""), "");

    {
        CurrentFolderScope inside(scratch.path());
        // A source named without a folder gives a backup path that begins with "./".
        EXPECT_EQ(makebackupcopy("report.txt", ""), "./report_ [2024_03_05 07_08_09 UTC].txt");
    }

    std::string name;
    // The way back from a backup's name: folder and stamp are taken off and the title and
    // extension joined, so that "report_ [...].txt" becomes "report.txt".
    EXPECT_TRUE(parsebackupname(expected, name));
    EXPECT_EQ(name, "report.txt");
    EXPECT_TRUE(hasbackupstamp(expected));
    EXPECT_FALSE(hasbackupstamp(source));
    EXPECT_FALSE(hasbackupstamp(""));
    // The accepted names include a Windows path, a name without an extension, one without a title,
    // and one whose number belongs to the title. The refused ones each break the form in one
    // place: no "_ " right before the bracket, a digit too many, text between the bracket and the
    // extension, an empty stamp, an extra bracketed part, or a byte outside ASCII where a digit
    // belongs.
    struct Case {
        const char* path;
        const char* source;  // nullptr: not a backup name
    } cases[] = {
        {"C:\\x\\data_ [2024_03_17 09_05_00 UTC].csv", "data.csv"},
        {"README_ [2024_03_17 09_05_00 UTC]", "README"},
        {"_ [2024_03_17 09_05_00 UTC].profile", ".profile"},
        {"cut_12_ [2024_03_17 09_05_00 UTC].txt", "cut_12.txt"},
        {"data [2024_03_17 09_05_00 UTC].csv", nullptr},
        {"_data [2024_03_17 09_05_00 UTC].csv", nullptr},
        {"data_ [2024_03_17 009_05_00 UTC].csv", nullptr},
        {"data_ [2024_03_17 09_05_00 UTC]x.csv", nullptr},
        {"data_ [2024_03_17 09_05_00 UTC] .csv", nullptr},
        {"data_ [].csv", nullptr},
        {"a [b]_ [2024_03_17 09_05_00 UTC].csv", nullptr},
        {"data_ [2024_03_1\xD9 09_05_00 UTC].csv", nullptr},
    };
    for (const Case& testcase : cases) {
        EXPECT_EQ(parsebackupname(testcase.path, name), testcase.source != nullptr)
            << testcase.path;
        // A name that is refused also empties the output, so that the result of the row before
        // cannot be mistaken for this one's.
        EXPECT_EQ(name, testcase.source ? testcase.source : "") << testcase.path;
    }
}

TEST(Backups, LongNamesAreCutNumberedAndRecorded) {
    ScratchFolder scratch;
    // A target folder of 195 characters, whatever the scratch folder's own length.
    std::string folder = scratch.path();
    while (folder.size() + 42 < 195) folder += "/" + std::string(40, 'f');
    // Fills the path up to exactly 195: the loop stops at 153 or more, and this last folder takes
    // what is left after its slash.
    folder += "/" + std::string(195 - folder.size() - 1, 'g');
    ASSERT_EQ(folder.size(), 195u);
    ASSERT_TRUE(createfoldertree(folder));
    const std::string title(40, 't');
    const std::string source = scratch.file(title + ".txt");
    putfile(source, "long");
    setwritetime(source, stamptime);

    // 221 less 195 less 4 leaves 22, so the title of 40 letters is cut to 22 before the number is
    // added.
    const size_t cut = 221 - folder.size() - 4;
    const std::string cuttitle = title.substr(0, cut);
    // Backing up the same source twice with the same write time does not overwrite here, as it
    // does with a short name: the second round gets the number 2 and a record of its own.
    for (int number = 1; number <= 2; ++number) {
        const std::string numbered = cuttitle + "_" + std::to_string(number);
        std::string backup = makebackupcopy(source, folder);
        EXPECT_EQ(backup, folder + "/" + numbered + "_ [2024_03_05 07_08_09 UTC].txt");
        EXPECT_EQ(filebytes(backup), "long");
        // The cut name no longer tells where the backup came from, so the full path of the source
        // is recorded in a .nam file beside it. Parsing the backup's name gives only the cut,
        // numbered title.
        EXPECT_EQ(filebytes(folder + "/" + numbered + ".nam"), getlongfullpath(source) + "\r\n");
        std::string name;
        EXPECT_TRUE(parsebackupname(backup, name));
        EXPECT_EQ(name, numbered + ".txt");
    }

    std::string toolong = folder;
    while (toolong.size() < 220) toolong += "/" + std::string(10, 'g');
    // The loop ends at 228 characters, which leaves no room for even a cut title, so no backup is
    // made.
    EXPECT_EQ(makebackupcopy(source, toolong), "");
}

// Runs the body in a child with an exFAT volume mounted through FUSE (as USB sticks are on many
// systems) in the child's own mount namespace, on a loop device over a file in the scratch
// folder; the body gets the volume's folder. 77 where that cannot be had.
int onexfatvolume(const ScratchFolder& scratch,
                  const std::function<int(const std::string&)>& body) {
    const std::string image = scratch.file("exfat.img"), volume = scratch.file("volume");
    if (::mkdir(volume.c_str(), 0755) != 0) return 77;
    putfile(image, "");
    // The mount is made in a child, so that it is seen there only. The code starts at 77 and is
    // replaced by the body's own once the volume is mounted, so any step of the setup that fails
    // leads to a skip.
    return exitcodeinchild([&] {
        if (::unshare(CLONE_NEWNS) != 0 ||
            ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::truncate(image.c_str(), 8 << 20) != 0 ||
            std::system(("mkfs.exfat " + image + " >/dev/null 2>&1").c_str()) != 0) {
            return 77;
        }
        std::string device(64, '\0');
        FILE* attach = ::popen(("losetup -f --show " + image + " 2>/dev/null").c_str(), "r");
        if (!attach) return 77;
        // losetup prints the device it picked. The buffer is cut to the bytes that were read, and
        // the line end is then removed, since the name goes into the commands below.
        device.resize(std::fread(device.data(), 1, device.size(), attach));
        ::pclose(attach);
        while (!device.empty() && device.back() == '\n') device.pop_back();
        if (device.empty()) return 77;
        int code = 77;
        if (std::system(
                ("mount.exfat-fuse " + device + " " + volume + " >/dev/null 2>&1").c_str()) == 0) {
            code = body(volume);
            // The volume is unmounted before its loop device is detached. The detaching has to be
            // done by hand, because a loop device belongs to the whole system and does not vanish
            // with the child's mount namespace.
            std::system(("fusermount3 -u " + volume + " >/dev/null 2>&1").c_str());
        }
        std::system(("losetup -d " + device + " >/dev/null 2>&1").c_str());
        return code;
    });
}

// 127 times e acute and an x: 255 bytes, which ext4 takes, and 128 characters, which exFAT takes.
std::string longaccentedname() {
    std::string name;
    for (int i = 0; i < 127; ++i) name += "\xC3\xA9";
    return name + "x";
}

// A name the volume takes is written and backed up: every name made from it is UTF-8.
TEST(LongNames, ALongNonAsciiNameIsWrittenAndBackedUpOnExfat) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to mount a FUSE volume";
    ScratchFolder scratch;
    const int code = onexfatvolume(scratch, [](const std::string& volume) {
        const std::string path = volume + "/" + longaccentedname();
        std::string text;
        // The second write replaces an existing file, so this covers both creating the long name
        // and replacing it. The backup is then tried even if the writing failed, and each result
        // has its own bit.
        const bool written = writetextfile("w", "first\n", path) &&
                             writetextfile("w", "second\n", path) && readtextfile(path, text) &&
                             text == "second\n";
        const std::string backup = makebackupcopy(path, "");
        std::string copied;
        const bool backedup = !backup.empty() && readtextfile(backup, copied) && copied == text;
        return (written ? 0 : 1) | (backedup ? 0 : 2);
    });
    if (code == 77)
        GTEST_SKIP() << "no FUSE exFAT volume here (fuse3, exfat-fuse, exfatprogs, "
                        "loop devices and a mount namespace are needed)";
    EXPECT_EQ(code, 0) << "1: not written, 2: not backed up";
}

// A cut name ends between two characters, beside the source and in a target folder, whatever the
// parity of the byte count left for it.
TEST(Backups, ALongNonAsciiNameIsCutBetweenCharacters) {
    ScratchFolder scratch;
    const std::string name = longaccentedname();
    const std::string source = scratch.file(name);
    putfile(source, "accents");
    setwritetime(source, stamptime);
    // Built to a length of 196, which leaves 221 - 196 - 4 = 21 bytes, an odd number. With one
    // more "g" the folder has 197 and leaves 20, so both parities are covered.
    std::string odd = scratch.path() + "/" + std::string(40, 'f');
    odd += "/" + std::string(196 - odd.size() - 1, 'g');
    ASSERT_TRUE(createfoldertree(odd));
    for (const std::string& folder : {scratch.path(), odd, odd + "g"}) {
        // Beside the source the folder counts with its separator.
        const std::string target = folder == scratch.path() ? "" : folder;
        const size_t room = 221 - (target.empty() ? folder.size() + 1 : folder.size()) - 4;
        // The characters before the final x take two bytes each, so an odd room is rounded down:
        // of 21 bytes 20 are used, which are 10 characters. Taking all 21 would end the title with
        // half a character.
        const std::string title = name.substr(0, room - room % 2) + "_1";
        if (!target.empty()) createfoldertree(target);
        EXPECT_EQ(makebackupcopy(source, target),
                  folder + "/" + title + "_ [2024_03_05 07_08_09 UTC]")
            << folder.size();
        EXPECT_EQ(filebytes(folder + "/" + title + "_ [2024_03_05 07_08_09 UTC]"), "accents");
        EXPECT_EQ(filebytes(folder + "/" + title + ".nam"), source + "\r\n");
    }
}

// Every writer keeps to what a shared folder lets it follow and write: another user's link there
// (to the user's private file, or naming a file she would have made) and another user's file
// there are neither followed nor written, by a whole-file write, an append, a copy, a move, a
// backup (whose name follows from its source's time, so that it can be planted ahead), an open
// for writing, an ini write and the log; each fails, the private folder, the shared folder and
// the planted file as they were.
TEST(SharedFolders, EveryWriterRefusesWhatAnotherUserPutThere) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    // Gives each way of writing the same form. Where a function reports failure in its own manner,
    // by an errno or a line on standard error, the entry checks that on the spot and returns only
    // whether the write claimed success.
    struct Writer {
        const char* name;
        // Writes the path; true when it tells of no failure.
        std::function<bool(const std::string& path, const std::string& source)> write;
    };
    const Writer writers[] = {
        {"text", [](const auto& path, const auto&) { return writetextfile("wt", "text", path); }},
        {"append", [](const auto& path, const auto&) { return writetextfile("at", "text", path); }},
        {"copy",
         [](const auto& path, const auto& source) { return copyfilecontents(source, path); }},
        {"move",
         [](const auto& path, const auto& source) {
             ::testing::internal::CaptureStderr();
             const bool moved = movefilebycopy(source, path);
             EXPECT_EQ(::testing::internal::GetCapturedStderr(),
                       "cannot move file " + source + " to " + path + "\n");
             return moved;
         }},
        {"backup",
         [](const auto& path, const auto& source) {
             return !makebackupcopy(source, extractfolder(path)).empty();
         }},
        {"open",
         [](const auto& path, const auto&) {
             const int fd = openforwriting(path, O_WRONLY | O_CREAT, 0666);
             if (fd >= 0) return ::close(fd) == 0;
             EXPECT_EQ(errno, EACCES);
             return false;
         }},
        {"ini",
         [](const auto& path, const auto&) {
             return storeprofilestring("key", "section", path, "value", true);
         }},
        {"log",
         [](const auto& path, const auto&) {
             VyLogFile log;
             log.setlogfilename(path);
             log.logline("line", false);
             return false;  // a line that cannot be written is dropped
         }},
    };
    for (const Writer& writer : writers) {
        for (const Planting& planting : plantings) {
            SCOPED_TRACE(std::string(writer.name) + ", " + planting.name);
            // A new folder for each pair of writer and planting, so that damage done by one writer
            // cannot hide in the starting state of the next.
            PlantedFolder folder;
            const std::string source = folder.privatefolder() + "/source.txt";
            putfile(source, "source");
            CalendarTime time;
            ASSERT_TRUE(getfilewritetime(source, time));
            // The backup writer is given a folder and picks the file name itself, so the planted
            // entry must bear the name it will pick: the source's title with the stamp of its
            // write time.
            const std::string name = writer.name == std::string("backup")
                                         ? "source_ " + backupstamp(time) + ".txt"
                                         : "name";
            planting.plant(folder, name);
            // Taken after the planting, so that the comparison shows only what the writer did. It
            // is the real check for the log, whose entry returns false in any case.
            const PlantedFolder::Look before = folder.look();
            EXPECT_FALSE(writer.write(folder.file(name), source));
            EXPECT_EQ(folder.look(), before);
            // The move must leave its source in place when the destination is refused, or the
            // content would be lost.
            EXPECT_EQ(filebytes(source), "source");
            struct stat status {};
            ASSERT_EQ(::lstat(folder.file(name).c_str(), &status), 0);
            if (S_ISREG(status.st_mode)) EXPECT_EQ(filebytes(folder.file(name)), "hers");
        }
    }
}

// The deferred-delete list, worked off at the end of a run, deletes nothing through another
// user's link in a shared folder: an entry that names a file through her link stays on the list,
// the file where it is; neither is it listed by a new call.
TEST(SharedFolders, TheDeferredDeleteListFollowsNoLinkOfAnotherUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant as another user";
    ScratchFolder scratch;
    PlantedFolder folder;
    // With this link "app/secret" leads to the user's own private file, which the user running the
    // list could delete. What has to stop the delete is the link on the way and not the file's
    // permissions.
    folder.link("app", folder.privatefolder());
    const std::string path = folder.file("app/secret");
    const std::string settings = scratch.file("settings.ini");
    const std::string list = "[DeleteLater]\nNextID=2\nfile1=" + path + "\n";
    putfile(settings, list);
    const PlantedFolder::Look before = folder.look();
    deletelaterfiles(settings, "DeleteLater");
    EXPECT_EQ(folder.look(), before);
    EXPECT_EQ(filebytes(settings), list);
    // The path of the list is a global that adddeletelaterfile works with, so the test points it
    // at its own settings file and puts the old value back for whatever runs later in this
    // process.
    const std::string savedpath = deletelaterprofilepath;
    deletelaterprofilepath = settings;
    EXPECT_FALSE(adddeletelaterfile(path));
    deletelaterprofilepath = savedpath;
    EXPECT_EQ(filebytes(settings), list);
}

}  // namespace
}  // namespace vivuzaderez
