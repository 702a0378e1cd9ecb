// A console run that writes to a reader who stops reading (a FIFO or a terminal whose reader stays
// open): a signal that ends a program ends it promptly, by that signal, whether the script's own
// write waits or the handler finds bytes the reader does not take; a reader that reads gets
// every line; and a signal the program was started to ignore stays ignored.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Lines in a loop: the buffer's write-out waits once the reader's side is full.
const char* const kLoopOfLines =
    "var f = fileopen(target, 'w');\n"
    "while (1) openfilewritebinary(f, 'line of text\\n');\n";

// One write of 64 KiB fills the pipe, a short line waits in the buffer, the script sleeps.
const char* const kBlockThenLine =
    "var f = fileopen(target, 'w');\n"
    "var block = 'x'; for (var i = 0; i < 16; i++) block = block + block;\n"
    "openfilewritebinary(f, block);\n"
    "openfilewritebinary(f, 'short line\\n');\n"
    "println('ready');\n"
    "sleep(600000);\n";

// The reading end of a FIFO or a terminal, kept open and never read.
class StalledReader {
public:
    virtual ~StalledReader() {
        if (reader >= 0) ::close(reader);
    }
    // What the script opens.
    const std::string& target() const { return path; }
    // The bytes that wait for the reader.
    int waiting() const {
        int count = 0;
        return ::ioctl(reader, FIONREAD, &count) == 0 ? count : -1;
    }

protected:
    std::string path;
    int reader = -1;
};

class StalledFifo : public StalledReader {
public:
    explicit StalledFifo(const ScratchFolder& folder) {
        path = folder.path() + "/fifo";
        if (::mkfifo(path.c_str(), 0600) == 0) reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    }
    // Reads until every writer has gone, or nothing came for ten seconds.
    std::string readall() const {
        std::string bytes;
        char block[4096];
        for (struct pollfd ready = {reader, POLLIN, 0}; ::poll(&ready, 1, 10000) == 1;) {
            const ssize_t got = ::read(reader, block, sizeof block);
            if (got == 0) break;
            if (got > 0) bytes.append(block, size_t(got));
        }
        return bytes;
    }
};

class StalledTerminal : public StalledReader {
public:
    StalledTerminal() {
        reader = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (reader < 0 || ::grantpt(reader) != 0 || ::unlockpt(reader) != 0) return;
        path = ::ptsname(reader);
    }
};

// One run: the program, what it writes to and the signal it is sent.
struct StalledRun {
    std::string name;
    std::unique_ptr<ScratchFolder> folder;
    std::unique_ptr<StalledReader> reader;
    int signal = 0;
    bool needsready = false;
    pid_t child = -1;
    bool signalled = false;
};

// The writer is stuck once the bytes waiting for the reader stop growing (and it said it is
// ready, where it does).
bool stalled(const StalledRun& run, int& lastwaiting, Clock::time_point& since) {
    const int waiting = run.reader->waiting();
    if (waiting != lastwaiting) {
        lastwaiting = waiting;
        since = Clock::now();
        return false;
    }
    const bool ready = !run.needsready || run.folder->readfile("tmp/stream-out") == "ready\n";
    return waiting > 0 && ready && Clock::now() - since > std::chrono::milliseconds(300);
}

TEST(StalledReader, AnEndingSignalEndsTheProgramPromptlyByThatSignal) {
    std::vector<StalledRun> runs;
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const std::string name = std::string("SIG") + ::sigabbrev_np(signal);
        for (const bool terminal : {false, true}) {
            for (const bool block : {false, true}) {
                // A terminal may not take 64 KiB at once: the script would wait in its block.
                if (terminal && block) continue;
                StalledRun run;
                run.name = name + (terminal ? " terminal" : " fifo") + (block ? " block" : " loop");
                run.folder = std::make_unique<ScratchFolder>();
                if (terminal) {
                    run.reader = std::make_unique<StalledTerminal>();
                } else {
                    run.reader = std::make_unique<StalledFifo>(*run.folder);
                }
                ASSERT_FALSE(run.reader->target().empty()) << run.name;
                run.signal = signal;
                run.needsready = block;
                run.folder->writefile("write.ostrel", block ? kBlockThenLine : kLoopOfLines);
                runs.push_back(std::move(run));
            }
        }
    }
    for (StalledRun& run : runs) {
        run.child = startprogram(*run.folder, {"-target=" + run.reader->target(), "write.ostrel"});
        ASSERT_GT(run.child, 0) << run.name;
    }
    // Every run is signalled once it is stuck; they wait side by side.
    std::vector<int> lastwaiting(runs.size(), -1);
    std::vector<Clock::time_point> since(runs.size(), Clock::now());
    const auto deadline = Clock::now() + hangslimit;
    for (size_t left = runs.size(); left > 0 && Clock::now() < deadline;) {
        for (size_t i = 0; i < runs.size(); ++i) {
            if (runs[i].signalled || !stalled(runs[i], lastwaiting[i], since[i])) continue;
            ::kill(runs[i].child, runs[i].signal);
            runs[i].signalled = true;
            --left;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    for (StalledRun& run : runs) {
        SCOPED_TRACE(run.name);
        if (!run.signalled) ::kill(run.child, SIGKILL);
        const bool stillrunning = run.signalled && !endswithin(run.child, hangslimit);
        const ProgramOutcome outcome = waitforprogram(*run.folder, run.child);
        EXPECT_TRUE(run.signalled) << "never stalled: " << outcome.error;
        if (!run.signalled) continue;
        EXPECT_FALSE(stillrunning) << "still running long after the signal";
        EXPECT_EQ(outcome.signal, run.signal) << outcome.error;
    }
}

std::string manylines() {
    std::string lines;
    for (int i = 0; i < 10000; ++i) lines += "line " + std::to_string(i) + "\n";
    return lines;
}

// The reader starts reading only at the signal: the pipe is full then, and the rest of the lines
// wait in the buffer until the reader makes room.
TEST(StalledReader, AReaderThatReadsGetsEveryLine) {
    ScratchFolder folder;
    StalledFifo fifo(folder);
    // The marker, a block too large to wait in a buffer, tells the lines are written; it is
    // opened first, as opening a file writes out what the others hold.
    folder.writefile(
        "write.ostrel",
        "var marker = fileopen('marker.txt', 'w');\n"
        "var f = fileopen(target, 'w');\n"
        "for (var i = 0; i < 10000; i++) openfilewritebinary(f, 'line ' + i + '\\n');\n"
        "var block = 'x'; for (var i = 0; i < 17; i++) block = block + block;\n"
        "openfilewritebinary(marker, block);\n"
        "sleep(600000);\n");
    const pid_t child = startprogram(folder, {"-target=" + fifo.target(), "write.ostrel"});
    ASSERT_GT(child, 0);
    const bool marked = awaited([&] { return folder.readfile("marker.txt").size() == (1u << 17); });
    ::kill(child, marked ? SIGTERM : SIGKILL);
    const std::string received = fifo.readall();
    const ProgramOutcome outcome = waitforprogram(folder, child);
    ASSERT_TRUE(marked) << "no marker seen: " << outcome.error;
    EXPECT_EQ(outcome.signal, SIGTERM) << outcome.error;
    EXPECT_EQ(received, manylines());
}

// nohup, a background job, a shell that ignores SIGPIPE or SIGTERM: the signal does nothing.
TEST(StalledReader, ASignalTheProgramWasStartedToIgnoreStaysIgnored) {
    for (const int signal : {SIGHUP, SIGINT, SIGPIPE, SIGTERM}) {
        SCOPED_TRACE(::sigabbrev_np(signal));
        ScratchFolder folder;
        folder.writefile("wait.ostrel",
                         "println('ready');\n"
                         "while (!fileexists('go')) sleep(5);\n"
                         "println('survived');\n");
        const pid_t child = startprogramignoring(folder, {"wait.ostrel"}, signal);
        ASSERT_GT(child, 0);
        awaited([&] { return !folder.readfile("tmp/stream-out").empty(); });
        // The signal is there before the program can see the go: a handler would run first.
        ::kill(child, signal);
        folder.writefile("go", "");
        const ProgramOutcome outcome = waitforprogram(folder, child);
        EXPECT_EQ(outcome.signal, 0);
        EXPECT_EQ(outcome.exitcode, 0) << outcome.error;
        EXPECT_EQ(outcome.output, "ready\nsurvived\n");
    }
}

}  // namespace
}  // namespace ostrel::testing
