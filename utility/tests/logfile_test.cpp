// Tests of the log file: line format, write-out, held lines and their cap.
#include "utility/logfile.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "platform/tests/scratchfolder.h"

namespace vivuzaderez {
namespace {

using ostrel::testing::filebytes;
using ostrel::testing::pathexists;
using ostrel::testing::putfile;

class LogFileTest : public ::testing::Test {
protected:
    // Must stay declared before folder, because members are initialized in declaration order and
    // folder calls scratch.path().
    ostrel::testing::ScratchFolder scratch;
    const std::string folder = scratch.path() + "/";
};

TEST_F(LogFileTest, LinesAreAppendedWithTextModeLineEnds) {
    const std::string path = folder + "x.log";
    // The existing line shows that the log appends and does not truncate the file.
    putfile(path, "old\r\n");
    VyLogFile log;
    log.setlogfilename(path);
    log.logline("abc", false);
    EXPECT_EQ(filebytes(path), "old\r\nabc\r\n");  // written at once, not at exit
    log.logline("def", false);
    // A CR LF inside the text stays one CR LF; the CR is not doubled when the line end is
    // converted.
    log.logline("two\r\nlines", false);
    EXPECT_EQ(filebytes(path), "old\r\nabc\r\ndef\r\ntwo\r\nlines\r\n");
    EXPECT_TRUE(log.islogfileset());
    EXPECT_EQ(log.getlogfilename(), path);
}

// The log on standard error reaches it also when that is a pipe (the settings name /dev/stderr).
TEST_F(LogFileTest, ALogOnStandardErrorReachesAPipe) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    // The redirection is done in a child process, so the standard error of the test program itself
    // stays as it was.
    const int code = ostrel::testing::exitcodeinchild([&] {
        ::close(ends[0]);
        // The exit code 2 tells a failed redirection apart from a log that ran but wrote nothing.
        if (::dup2(ends[1], 2) < 0) return 2;
        VyLogFile log;
        log.setlogfilename("/dev/stderr");
        log.logline("summary", false);
        return 0;
    });
    ::close(ends[1]);
    char buffer[64];
    // The parent has closed its own write end by now. While that end stayed open, a child that
    // wrote nothing would leave this read waiting instead of returning 0 at the end of the pipe.
    const ssize_t got = ::read(ends[0], buffer, sizeof buffer);
    ::close(ends[0]);
    EXPECT_EQ(code, 0);
    // read returns -1 on failure. Converted to size_t that would be a huge length, so anything not
    // above zero is taken as empty text.
    EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<size_t>(got) : 0), "summary\r\n");
}

TEST_F(LogFileTest, TimeStampedLine) {
    const std::string path = folder + "x.log";
    VyLogFile log;
    log.setlogfilename(path);
    log.logline("abc", true);
    // "[Www Mmm dd hh:mm:ss yyyy] abc" with CR LF; 9 stands for any digit.
    const std::string shape = "[WWW MMM 99 99:99:99 9999] abc\r\n";
    const std::string text = filebytes(path);
    // The loop below indexes text by the length of shape, so a different length has to end the
    // test here.
    ASSERT_EQ(text.size(), shape.size()) << text;
    for (size_t i = 0; i < shape.size(); ++i) {
        if (shape[i] == '9') {
            EXPECT_TRUE(text[i] >= '0' && text[i] <= '9') << text;
        } else if (shape[i] != 'W' && shape[i] != 'M') {
            // W and M mark the letters of the day and month names, which are looked up separately
            // below. The remaining characters must match exactly.
            EXPECT_EQ(text[i], shape[i]) << text;
        }
    }
    EXPECT_NE(std::string("SunMonTueWedThuFriSat").find(text.substr(1, 3)), std::string::npos);
    EXPECT_NE(std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(text.substr(5, 3)),
              std::string::npos);
}

TEST(LogTimeText, AsctimeFormWithTwoDigitDay) {
    // Zeroed first, so the fields not set below have defined values. In std::tm months count from
    // 0 and years from 1900, so month 0 is January and year 80 is 1980.
    std::tm time{};
    time.tm_wday = 3;
    time.tm_mon = 0;
    time.tm_mday = 2;
    time.tm_hour = 2;
    time.tm_min = 3;
    time.tm_sec = 55;
    time.tm_year = 80;
    EXPECT_EQ(asctimetext(time), "Wed Jan 02 02:03:55 1980");
    // Months run from 0 to 11, so 12 is the first one past the end and must give empty text, not a
    // lookup beyond the month names.
    time.tm_mon = 12;
    EXPECT_EQ(asctimetext(time), "");
    // 24 is the length of the form above, such as "Wed Jan 02 02:03:55 1980". Unlike the C
    // library's asctime there is no line break at the end.
    EXPECT_EQ(localasctimetext().size(), 24u);
}

TEST_F(LogFileTest, LinesBeforeTheNameReachTheFileWithTheNextLine) {
    const std::string path = folder + "x.log";
    VyLogFile log;
    EXPECT_FALSE(log.islogfileset());
    log.logline("one", false);
    log.logline("two", false);
    log.setlogfilename(path);
    // Setting a name does not write the held lines yet. The next logged line takes them along,
    // oldest first.
    EXPECT_FALSE(pathexists(path));
    log.logline("three", false);
    EXPECT_EQ(filebytes(path), "one\r\ntwo\r\nthree\r\n");
}

TEST_F(LogFileTest, HeldLinesAreWrittenAtDestruction) {
    const std::string path = folder + "x.log";
    {
        VyLogFile log;
        log.logline("held", false);
        log.setlogfilename(path);
    }
    EXPECT_EQ(filebytes(path), "held\r\n");
    {
        VyLogFile log;
        // A log that is destroyed without a name has nowhere to write, so its line is lost and the
        // file of the previous log stays as it was.
        log.logline("never named", false);
    }
    EXPECT_EQ(filebytes(path), "held\r\n");
}

TEST_F(LogFileTest, HeldLinesKeepOnlyTheNewestWholeLines) {
    const std::string path = folder + "x.log";
    VyLogFile log;
    const std::string padding(90, '.');
    const int lines = 5000;  // about 500 KB, far beyond the cap
    for (int i = 0; i < lines; ++i) log.logline("line " + std::to_string(i) + padding, false);
    log.setlogfilename(path);
    log.logline("last", false);

    const std::string text = filebytes(path);
    EXPECT_LE(text.size(), VyLogFile::kMaxHeldBytes * 2);  // LF became CR LF
    // The lower bound makes sure that reaching the cap does not throw away far more than needed.
    EXPECT_GT(text.size(), VyLogFile::kMaxHeldBytes / 2);
    const std::string tail = "line " + std::to_string(lines - 1) + padding + "\r\nlast\r\n";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
    // The oldest lines went whole: the file starts at a line of its own.
    EXPECT_EQ(text.compare(0, 5, "line "), 0) << text.substr(0, 20);
    EXPECT_EQ(text.find("line 0" + padding), std::string::npos);
    // Held text never exceeds the cap in what is written.
    size_t held = 0;
    // Counts everything but CR, which gives the size the text had with plain LF line ends, the
    // form the cap refers to.
    for (char c : text) held += c != '\r';
    // The extra 5 bytes are "last" and its LF, logged when the name was already set.
    EXPECT_LE(held, VyLogFile::kMaxHeldBytes + 5);
}

TEST_F(LogFileTest, ALongLineWrittenUnderANameIsNotCut) {
    const std::string path = folder + "x.log";
    VyLogFile log;
    log.setlogfilename(path);
    // Three times the cap: the limit is for text waiting for a name and must not shorten a line
    // that can be written at once.
    const std::string big(3 * VyLogFile::kMaxHeldBytes, 'x');
    log.logline(big, false);
    EXPECT_EQ(filebytes(path), big + "\r\n");
}

TEST_F(LogFileTest, FolderOfTheNameIsCreated) {
    const std::string path = folder + "a/b/x.log";
    VyLogFile log;
    log.setlogfilename(path);
    // Both missing folder levels exist as soon as the name is set, before anything is logged.
    EXPECT_TRUE(std::filesystem::is_directory(folder + "a/b"));
    log.logline("deep", false);
    EXPECT_EQ(filebytes(path), "deep\r\n");
}

TEST_F(LogFileTest, EmptyNameWritesOutUnderTheOldNameAndHoldsAgain) {
    const std::string first = folder + "first.log";
    const std::string second = folder + "second.log";
    VyLogFile log;
    log.logline("early", false);
    log.setlogfilename(first);
    // Clearing the name writes the held line to the first file, as the old name would otherwise be
    // gone before the text got there.
    log.setlogfilename("");
    EXPECT_EQ(filebytes(first), "early\r\n");
    EXPECT_FALSE(log.islogfileset());
    log.logline("later", false);
    EXPECT_EQ(filebytes(first), "early\r\n");
    // "later" was logged without a name, so it belongs to the second file and must not turn up in
    // the first.
    log.setlogfilename(second);
    log.logline("end", false);
    EXPECT_EQ(filebytes(second), "later\r\nend\r\n");
}

TEST_F(LogFileTest, UnwritableFileDropsTheText) {
    VyLogFile log;
    log.setlogfilename(folder);  // a folder cannot be opened for appending
    // The text is given up when the file cannot be opened. It is not kept for the next name, so
    // the second file holds just "kept".
    log.logline("lost", false);
    const std::string path = folder + "x.log";
    log.setlogfilename(path);
    log.logline("kept", false);
    EXPECT_EQ(filebytes(path), "kept\r\n");
}

TEST_F(LogFileTest, ProgramLogFunctionsUseTheGlobalLog) {
    const std::string path = folder + "global.log";
    setlogfilename(path);
    EXPECT_TRUE(islogfileset());
    EXPECT_EQ(getlogfilename(), path);
    logline("via the program's log", false);
    // Writes out what is left and takes the name off the shared log, so tests that run later in
    // this process do not log into this test's folder.
    setlogfilename("");
    EXPECT_EQ(filebytes(path), "via the program's log\r\n");
}

}  // namespace
}  // namespace vivuzaderez
