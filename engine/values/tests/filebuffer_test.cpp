// The buffered descriptor on real files: positions after reads, writes and seeks in any order,
// lines across block boundaries, tiny files, writes that wait and what makes them go out, other
// handles on the same file, failing write-outs and who reports them, more files than the
// registry holds, the signal-time write-out (also to a slow reader), and reading and writing a
// pipe or a terminal.
#include "engine/values/filebuffer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/values/filebufferregistry.h"
#include "platform/tests/scratchfolder.h"

namespace ostrel {
namespace {

using testing::filebytes;
using testing::FileSizeLimit;
using testing::putfile;

class FileBufferTest : public ::testing::Test {
protected:
    std::unique_ptr<BufferedDescriptor> open(const std::string& name, int flags) {
        const int fd = ::open(path(name).c_str(), flags | O_CLOEXEC, 0600);
        EXPECT_GE(fd, 0) << name;
        return std::make_unique<BufferedDescriptor>(fd);
    }
    std::string path(const std::string& name) const { return scratch.file(name); }
    // The length on disk, whatever the buffer holds.
    int64_t disksize(const std::string& name) const {
        struct stat status {};
        return ::stat(path(name).c_str(), &status) == 0 ? status.st_size : -1;
    }

    testing::ScratchFolder scratch;
};

// Runs the steps, separated by spaces, and gives their results joined by '|': rN reads N bytes,
// l reads a line, w:TEXT writes, bN / cN / eN seek from the start, the current position or the
// end, p is the position, z the size, tN changes the size.
std::string runsteps(BufferedDescriptor& file, const std::string& steps) {
    std::istringstream words(steps);
    std::string step, results;
    bool first = true;
    while (words >> step) {
        const char op = step[0];
        const std::string rest = step.substr(1);
        const int64_t number = rest.empty() || op == 'w' ? 0 : std::stoll(rest);
        std::string bytes;
        int errnumber = 0;
        if (!first) results += '|';
        first = false;
        switch (op) {
        case 'r': results += file.read(size_t(number), bytes, errnumber) ? bytes : "fail"; break;
        case 'l': results += file.readline(bytes, errnumber) ? bytes : "fail"; break;
        case 'w': results += std::to_string(file.write(rest.data() + 1, rest.size() - 1)); break;
        case 'b': results += std::to_string(file.seek(number, SEEK_SET)); break;
        case 'c': results += std::to_string(file.seek(number, SEEK_CUR)); break;
        case 'e': results += std::to_string(file.seek(number, SEEK_END)); break;
        case 'p': results += std::to_string(file.position()); break;
        case 'z': results += std::to_string(file.size()); break;
        case 't': results += file.changesize(number, errnumber) ? "ok" : "fail"; break;
        default: ADD_FAILURE() << "unknown step " << step;
        }
    }
    return results;
}

TEST_F(FileBufferTest, PositionsAfterReadsWritesAndSeeksInAnyOrder) {
    const std::string content = "01234\n6789\nabc";
    struct Case {
        const char* steps;
        std::string results;
        std::string after;
        int flags = O_RDWR;
    };
    const Case cases[] = {
        {"r2 p w:XY p r2 p", "01|2|2|4|4\n|6", "01XY4\n6789\nabc"},
        {"l p l p w:Z p z", "01234\n|6|6789\n|11|1|12|14", "01234\n6789\nZbc"},
        {"w:AB r3 p", "2|234|5", "AB234\n6789\nabc"},
        {"e0 w:!! p z b0 r3", "14|2|16|16|0|012", content + "!!"},
        {"r1 c3 p r1 p", "0|4|4|4|5", content},
        {"r2 e-1 r5 p", "01|13|c|14", content},
        {"w:XY c0 p c-1 r1", "2|2|2|1|Y", "XY234\n6789\nabc"},
        // The size changes under what was read ahead or waits to be written.
        {"w:abc t2 p z r5", "3|ok|3|2|", "ab"},
        {"l t3 r5 p", "01234\n|ok||6", "012"},
        {"l t16 l r9 p", "01234\n|ok|6789\n|abc" + std::string(2, '\0') + "|16",
         content + std::string(2, '\0')},
        // Reading past the end, then writing there.
        {"b20 r1 w:Q p z", "20||1|21|21", content + std::string(6, '\0') + "Q"},
        // Appending writes at the end wherever the position was.
        {"b0 w:Q p r1 b1 r2", "0|1|15||1|12", content + "Q", O_RDWR | O_APPEND},
        // Reading a file opened for writing only fails; writing one opened for reading gives -1.
        {"w:ab r1 p", "2|fail|2", "ab234\n6789\nabc", O_WRONLY},
        {"r1 w:ab p", "0|-1|1", content, O_RDONLY},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.steps);
        putfile(path("mixed"), content);
        auto file = open("mixed", testcase.flags);
        EXPECT_EQ(runsteps(*file, testcase.steps), testcase.results);
        int errnumber = 0;
        EXPECT_TRUE(file->close(errnumber)) << errnumber;
        EXPECT_EQ(filebytes(path("mixed")), testcase.after);
    }
}

TEST_F(FileBufferTest, LinesLongerThanTheBufferAndLineEndsAcrossBlocks) {
    // The first block read is 1024 bytes: its last byte is the CR, the LF comes in the next.
    const std::string first = std::string(1023, 'a') + "\r\n";
    const std::string longline = std::string(200000, 'x') + "\n";
    putfile(path("long"), first + longline + "end");
    auto file = open("long", O_RDONLY);
    const std::string expected[] = {first, longline, "end", ""};
    const int64_t positions[] = {1025, 201026, 201029, 201029};
    std::string line;
    int errnumber = 0;
    for (size_t i = 0; i < std::size(expected); ++i) {
        ASSERT_TRUE(file->readline(line, errnumber)) << i;
        EXPECT_EQ(line, expected[i]) << i;
        EXPECT_EQ(file->position(), positions[i]) << i;
    }
    // Reading bytes across blocks, from the middle of a line.
    EXPECT_EQ(file->seek(1000, SEEK_SET), 1000);
    std::string bytes;
    ASSERT_TRUE(file->read(100000, bytes, errnumber));
    EXPECT_EQ(bytes, (first + longline).substr(1000, 100000));
    EXPECT_EQ(file->position(), 101000);
}

TEST_F(FileBufferTest, EmptyAndOneByteFiles) {
    struct Case {
        std::string content;
        const char* steps;
        const char* results;
    };
    const Case cases[] = {
        {"", "l p l r5 p z", "|0|||0|0"}, {"x", "l p l p z", "x|1||1|1"},
        {"\n", "l p l p", "\n|1||1"},     {"x", "r1 r1 p", "x||1"},
        {"", "w:y p l b0 l", "1|1||0|y"},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.steps);
        putfile(path("tiny"), testcase.content);
        auto file = open("tiny", O_RDWR);
        EXPECT_EQ(runsteps(*file, testcase.steps), testcase.results);
    }
}

TEST_F(FileBufferTest, WritesWaitUntilSomethingLooksAtTheFile) {
    auto file = open("w", O_RDWR | O_CREAT | O_TRUNC);
    EXPECT_EQ(file->write("hello\n", 6), 6);
    EXPECT_EQ(file->write("world\n", 6), 6);
    EXPECT_EQ(disksize("w"), 0);
    // Read back without closing.
    EXPECT_EQ(runsteps(*file, "b0 l l l"), "0|hello\n|world\n|");
    EXPECT_EQ(disksize("w"), 12);

    // What no longer fits goes out first; a block as large as the buffer goes out directly.
    const std::string nearlyfull(64 * 1024 - 1, 'n'), large(100000, 'L');
    EXPECT_EQ(file->write(nearlyfull.data(), nearlyfull.size()), int64_t(nearlyfull.size()));
    EXPECT_EQ(disksize("w"), 12);
    EXPECT_EQ(file->write("++", 2), 2);
    EXPECT_EQ(disksize("w"), 12 + int64_t(nearlyfull.size()));
    EXPECT_EQ(file->write(large.data(), large.size()), int64_t(large.size()));
    EXPECT_EQ(disksize("w"), 12 + int64_t(nearlyfull.size()) + 2 + int64_t(large.size()));
    EXPECT_EQ(file->write("tail", 4), 4);

    // Another function given a path settles every file first.
    settlebufferedfiles();
    EXPECT_EQ(filebytes(path("w")), "hello\nworld\n" + nearlyfull + "++" + large + "tail");
}

TEST_F(FileBufferTest, ASettleGivesBackWhatOtherHandlesReadAhead) {
    putfile(path("shared"), "aaa\nbbb\nccc\n");
    auto reader = open("shared", O_RDONLY);
    auto other = open("shared", O_RDONLY);
    auto writer = open("shared", O_WRONLY);
    std::string line;
    int errnumber = 0;
    ASSERT_TRUE(reader->readline(line, errnumber));
    EXPECT_EQ(line, "aaa\n");
    // Two readers keep their own positions.
    EXPECT_EQ(runsteps(*other, "l l p"), "aaa\n|bbb\n|8");
    EXPECT_EQ(runsteps(*writer, "b4 w:BBB"), "4|3");
    settlebufferedfiles();
    EXPECT_EQ(runsteps(*reader, "l"), "BBB\n");
    EXPECT_EQ(runsteps(*reader, "l p"), "ccc\n|12");
    EXPECT_EQ(runsteps(*other, "b0 l l"), "0|aaa\n|BBB\n");
}

TEST_F(FileBufferTest, AFailingWriteOutIsReportedByTheCallThatMadeIt) {
    const std::string sixty(60, 's');
    struct Case {
        const char* name;
        bool (*call)(BufferedDescriptor&);
    };
    const Case cases[] = {
        {"position", [](BufferedDescriptor& f) { return f.position() != -1; }},
        {"size", [](BufferedDescriptor& f) { return f.size() != -1; }},
        {"seek", [](BufferedDescriptor& f) { return f.seek(0, SEEK_SET) != -1; }},
        {"large write",
         [](BufferedDescriptor& f) {
             const std::string large(100000, 'L');
             return f.write(large.data(), large.size()) != -1;
         }},
        {"readline",
         [](BufferedDescriptor& f) {
             std::string line;
             int errnumber = 0;
             return f.readline(line, errnumber) || errnumber != EFBIG;
         }},
        {"read",
         [](BufferedDescriptor& f) {
             std::string bytes;
             int errnumber = 0;
             return f.read(1, bytes, errnumber) || errnumber != EFBIG;
         }},
        {"change size",
         [](BufferedDescriptor& f) {
             int errnumber = 0;
             return f.changesize(0, errnumber) || errnumber != EFBIG;
         }},
        {"close",
         [](BufferedDescriptor& f) {
             int errnumber = 0;
             return f.close(errnumber) || errnumber != EFBIG;
         }},
        // A settle for another function's path keeps the failure for the next call on the file.
        {"write after a settle",
         [](BufferedDescriptor& f) {
             f.settle();
             return f.write("x", 1) != -1;
         }},
    };
    for (const Case& testcase : cases) {
        SCOPED_TRACE(testcase.name);
        FileSizeLimit limit(100);
        auto file = open("limited", O_RDWR | O_CREAT | O_TRUNC);
        ASSERT_EQ(file->write(sixty.data(), sixty.size()), 60);
        ASSERT_EQ(file->write(sixty.data(), sixty.size()), 60);
        EXPECT_FALSE(testcase.call(*file));
        // What the system took stays; the failure is told once, and the file goes on from there.
        EXPECT_EQ(disksize("limited"), 100);
        if (file->descriptor() >= 0) {
            EXPECT_EQ(file->size(), 100);
        }
    }
}

TEST_F(FileBufferTest, FilesBeyondTheRegistryWorkUnbuffered) {
    std::vector<std::unique_ptr<BufferedDescriptor>> files;
    for (int i = 0; i < 100; ++i) {
        const std::string name = "many" + std::to_string(i);
        putfile(path(name), "one\ntwo\n");
        files.push_back(open(name, O_RDWR));
        EXPECT_EQ(runsteps(*files.back(), "l w:2 p"), "one\n|1|5") << i;
    }
    // The last ones wrote through at once and gave back what they read ahead.
    EXPECT_EQ(filebytes(path("many99")), "one\n2wo\n");
    EXPECT_EQ(::lseek(files.back()->descriptor(), 0, SEEK_CUR), 5);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(runsteps(*files[i], "l"), "wo\n") << i;
    files.clear();
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(filebytes(path("many" + std::to_string(i))), "one\n2wo\n");
}

TEST_F(FileBufferTest, TheSignalTimeWriteOutWritesWhatWaits) {
    putfile(path("read"), "kept as it is");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The handler takes the slots for good: only a process about to end may call it.
        auto written = open("written", O_WRONLY | O_CREAT | O_TRUNC);
        auto appended = open("read", O_RDWR | O_APPEND);
        std::string bytes;
        int errnumber = 0;
        const bool fine = written->write("line 1\n", 7) == 7 &&
                          written->write("line 2\n", 7) == 7 &&
                          appended->read(4, bytes, errnumber) && appended->write("!", 1) == 1 &&
                          disksize("written") == 0;
        writeoutbufferedfiles(SIGTERM);
        ::_exit(fine ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(filebytes(path("written")), "line 1\nline 2\n");
    EXPECT_EQ(filebytes(path("read")), "kept as it is!");
}

// /dev/zero accepts a seek and stays at 0, whatever was read ahead of what the script took.
TEST_F(FileBufferTest, ASeekableCharacterDeviceGivesItsOwnPosition) {
    const int fd = ::open("/dev/zero", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    BufferedDescriptor zero(fd);
    std::string bytes;
    int errnumber = 0;
    for (const size_t size : {3, 5000}) {
        ASSERT_TRUE(zero.read(size, bytes, errnumber)) << size;
        EXPECT_EQ(bytes, std::string(size, '\0')) << size;
        EXPECT_EQ(zero.position(), 0) << size;
    }
}

// The handler a program installs for a signal that ends it (without SA_RESTART): it leaves a
// write-out in progress to its owner, else ends the program.
void endafterwriteout(int signal) {
    if (!writeoutbufferedfiles(signal)) return;
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

// A FIFO whose reader stays open and never reads: an alarm in a tenth of a second ends the
// writer, in the middle of the buffer's write-out or in a sleep with a line in the buffer.
TEST_F(FileBufferTest, AnEndingSignalEndsAWriterOfAStalledReader) {
    const auto writing = [&](bool block) {
        const std::string fifo = block ? "blockfifo" : "loopfifo";
        struct sigaction action {};
        action.sa_handler = endafterwriteout;
        ::sigaction(SIGALRM, &action, nullptr);
        const int reader = ::open(path(fifo).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        auto file = open(fifo, O_WRONLY);
        if (reader < 0) ::_exit(1);
        if (block) {
            const std::string full(64 * 1024, 'x');
            file->write(full.data(), full.size());
            file->write("short line\n", 11);
        }
        ::ualarm(100000, 0);
        for (;;) {
            if (!block) file->write("line of text\n", 13);
            if (block) ::pause();
        }
    };
    for (const char* fifo : {"blockfifo", "loopfifo"}) {
        ASSERT_EQ(::mkfifo(path(fifo).c_str(), 0600), 0);
    }
    std::vector<pid_t> children;
    for (const bool block : {false, true}) {
        children.push_back(::fork());
        if (children.back() == 0) writing(block);
    }
    for (const pid_t child : children) {
        int status = 0;
        bool ended = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(ended = ::waitpid(child, &status, WNOHANG) == child) &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        EXPECT_TRUE(ended) << "still running ten seconds after the signal";
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << status;
    }
}

// Lines of seven bytes, each the number of its line.
std::string numberedlines(int count) {
    std::string lines;
    char line[16];
    for (int i = 0; i < count; ++i) {
        std::snprintf(line, sizeof line, "%06d\n", i);
        lines += line;
    }
    return lines;
}

// Whether the pipe comes to hold at least count bytes for the reader within ten seconds.
bool waitforbytes(int reader, int count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (int held = 0; std::chrono::steady_clock::now() < deadline;) {
        if (::ioctl(reader, FIONREAD, &held) == 0 && held >= count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// What the reader of a FIFO takes until its writers are gone (ten seconds at most): up to block
// bytes at a time, after a pause before each.
std::string readuntilgone(int reader, size_t block, std::chrono::milliseconds pause) {
    std::string got;
    std::vector<char> bytes(block);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(pause);
        struct pollfd ready = {reader, POLLIN, 0};
        if (::poll(&ready, 1, 1000) != 1) continue;
        const ssize_t taken = ::read(reader, bytes.data(), block);
        if (taken == 0) break;
        if (taken > 0) got.append(bytes.data(), size_t(taken));
    }
    return got;
}

// A reader that reads slowly frees no room for the writer for long: from a pipe of one page, a
// few bytes at a time (for seconds), or a page every 0.3 seconds (waits that, counted together,
// pass the handler's second twice). The signal-time write-out waits on as long as the reader takes
// bytes, every write after a wait giving back the whole second, and the whole tail arrives.
TEST_F(FileBufferTest, TheSignalTimeWriteOutServesASlowReaderToTheEnd) {
    const struct {
        const char* name;
        size_t block;
        int pause;      // milliseconds before each read
        int tailpages;  // pages of numbered lines in the tail; 0: three short lines
    } cases[] = {{"a few bytes at a time", 16, 10, 0}, {"a page every 0.3 seconds", 4096, 300, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string fifo = std::string("slowfifo") + std::to_string(&c - cases);
        ASSERT_EQ(::mkfifo(path(fifo).c_str(), 0600), 0);
        const int reader = ::open(path(fifo).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(reader, 0);
        const int page = ::fcntl(reader, F_SETPIPE_SZ, 4096);
        ASSERT_GT(page, 0);
        const std::string full(size_t(page), 'x');
        const std::string tail =
            c.tailpages == 0 ? "line 1\nline 2\nline 3\n" : numberedlines(c.tailpages * page / 7);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            const int raw = ::open(path(fifo).c_str(), O_WRONLY | O_CLOEXEC);
            auto file = open(fifo, O_WRONLY);
            const bool fine = ::write(raw, full.data(), full.size()) == ssize_t(full.size()) &&
                              file->write(tail.data(), tail.size()) == int64_t(tail.size());
            ::close(raw);
            writeoutbufferedfiles(SIGTERM);
            ::_exit(fine ? 0 : 1);
        }
        const std::string got = readuntilgone(reader, c.block, std::chrono::milliseconds(c.pause));
        ::close(reader);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        EXPECT_EQ(got.size(), full.size() + tail.size());
        EXPECT_TRUE(got == full + tail);
    }
}

// The script's own write-out of its last lines waits for a reader that took a page and then
// stopped; the signal comes meanwhile. The reader that reads everything afterwards gets every
// line once: the page the interrupted write put in, and the rest, which the handler writes.
TEST_F(FileBufferTest, ASignalWhileTheScriptsWriteOutWaitsLosesAndRepeatsNoLine) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const int reader = ::open(path("fifo").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    constexpr int pipesize = 128 * 1024;
    ASSERT_EQ(::fcntl(reader, F_SETPIPE_SZ, pipesize), pipesize);
    // Two write-outs of 65,534 bytes fill the pipe but for 4 bytes; 8,932 wait for the last.
    const std::string lines = numberedlines(20000);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        struct sigaction action {};
        action.sa_handler = endafterwriteout;
        ::sigaction(SIGALRM, &action, nullptr);
        auto file = open("fifo", O_WRONLY);
        for (size_t at = 0; at < lines.size(); at += 7) file->write(lines.data() + at, 7);
        ::ualarm(300000, 0);
        file.reset();
        ::_exit(1);  // the alarm ends the program first
    }
    ASSERT_TRUE(waitforbytes(reader, pipesize - 4));
    char page[4096];
    ASSERT_EQ(::read(reader, page, sizeof page), ssize_t(sizeof page));
    ASSERT_TRUE(waitforbytes(reader, pipesize - 4));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::string got =
        std::string(page, sizeof page) + readuntilgone(reader, 65536, std::chrono::milliseconds(0));
    ::close(reader);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM) << status;
    EXPECT_EQ(got.size(), lines.size());
    EXPECT_TRUE(got == lines);
}

// Stalled FIFOs among regular files: the regular ones get every line, and the write-out gives up
// on the stalled ones together after a second, however many there are.
TEST_F(FileBufferTest, TheSignalTimeWriteOutWaitsASecondForAllStalledReaders) {
    constexpr int stalledcount = 4;
    std::vector<int> readers;
    for (int i = 0; i < stalledcount; ++i) {
        const std::string fifo = path("stalled" + std::to_string(i));
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
        readers.push_back(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
        ASSERT_GE(readers.back(), 0);
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        std::vector<std::unique_ptr<BufferedDescriptor>> files;
        bool fine = true;
        for (int i = 0; i < stalledcount; ++i) {
            const std::string fifo = "stalled" + std::to_string(i);
            const int raw = ::open(path(fifo).c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            const std::string page(4096, 'x');
            while (::write(raw, page.data(), page.size()) > 0) {}
            while (::write(raw, "x", 1) == 1) {}
            ::close(raw);
            files.push_back(open(fifo, O_WRONLY));
            files.push_back(open("regular" + std::to_string(i), O_WRONLY | O_CREAT | O_TRUNC));
        }
        for (auto& file : files) fine = fine && file->write("line\n", 5) == 5;
        // Only the write-out is timed: filling the FIFOs is slow on a busy machine.
        const auto start = std::chrono::steady_clock::now();
        writeoutbufferedfiles(SIGTERM);
        const bool prompt =
            std::chrono::steady_clock::now() - start < std::chrono::milliseconds(2500);
        ::_exit(!fine ? 1 : prompt ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: a write was refused, 2: the write-out took 2.5 s";
    for (int i = 0; i < stalledcount; ++i) {
        EXPECT_EQ(filebytes(path("regular" + std::to_string(i))), "line\n") << i;
        ::close(readers[size_t(i)]);
    }
}

// Runs the body in a child process that an alarm ends after ten seconds, so that a read that
// waits forever fails the test instead of hanging it: what the body gave, or what ended it.
std::string inchild(const std::function<std::string()>& body) {
    int channel[2];
    if (::pipe(channel) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        ::alarm(10);
        const std::string result = body();
        const bool sent =
            ::write(channel[1], result.data(), result.size()) == ssize_t(result.size());
        ::_exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    std::string result;
    char block[256];
    for (ssize_t got; (got = ::read(channel[0], block, sizeof block)) != 0;) {
        if (got > 0)
            result.append(block, size_t(got));
        else if (errno != EINTR)
            break;
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
    if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
    return result;
}

// The lines read, each closed by '|'.
std::string readlines(BufferedDescriptor& file, int count) {
    std::string lines;
    for (int i = 0; i < count; ++i) {
        std::string line;
        int errnumber = 0;
        lines += (file.readline(line, errnumber) ? line : "fail") + "|";
    }
    return lines;
}

std::string writeline(BufferedDescriptor& file, const std::string& line) {
    return std::to_string(file.write(line.data(), line.size())) + "|";
}

TEST_F(FileBufferTest, AFifoReadAndWrittenKeepsWhatWasReadAhead) {
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    const std::string fifo = path("fifo");
    const std::string steps = inchild([&] {
        const int fd = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return std::string("no fifo");
        BufferedDescriptor file(fd);
        // One after the other: the operands of + may be evaluated in any order.
        std::string steps = writeline(file, "AAAA\nBBBB\n");
        steps += readlines(file, 1);
        steps += writeline(file, "CCCCCCCC\n");
        steps += readlines(file, 2);
        return steps + std::to_string(file.position());
    });
    EXPECT_EQ(steps, "10|AAAA\n|9|BBBB\n|CCCCCCCC\n|-1");
}

// A serial line: the device answers each command with a line, and the read of that line returns
// at once, however little it is.
TEST_F(FileBufferTest, ARawTerminalServesEachLineAsItComes) {
    const std::string steps = inchild([] {
        const int modem = ::posix_openpt(O_RDWR | O_NOCTTY);
        if (modem < 0 || ::grantpt(modem) != 0 || ::unlockpt(modem) != 0)
            return std::string("no pty");
        const int fd = ::open(::ptsname(modem), O_RDWR | O_NOCTTY | O_CLOEXEC);
        struct termios raw {};
        if (fd < 0 || ::tcgetattr(fd, &raw) != 0) return std::string("no terminal");
        ::cfmakeraw(&raw);
        ::tcsetattr(fd, TCSANOW, &raw);
        BufferedDescriptor line(fd);
        // What the device got: waits for it, up to a second.
        const auto heard = [modem] {
            struct pollfd ready = {modem, POLLIN, 0};
            char block[64];
            const ssize_t got =
                ::poll(&ready, 1, 1000) == 1 ? ::read(modem, block, sizeof block) : 0;
            return std::string(block, size_t(std::max<ssize_t>(got, 0))) + "|";
        };
        const auto answer = [modem](const std::string& text) {
            return ::write(modem, text.data(), text.size()) == ssize_t(text.size());
        };
        std::string steps;
        if (!answer("OK\nDATA-LINE\n")) return std::string("no answer");
        steps += readlines(line, 1);
        steps += writeline(line, "AT+READ\n");
        steps += readlines(line, 1);
        steps += heard();
        answer("RESULT\n");
        return steps + readlines(line, 1);
    });
    EXPECT_EQ(steps, "OK\n|8|DATA-LINE\n|AT+READ\n|RESULT\n|");
}

}  // namespace
}  // namespace ostrel
