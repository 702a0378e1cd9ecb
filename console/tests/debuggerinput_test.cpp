// The console debugger fed what no one types: a command line of 300 MB and an endless stream
// without a line end (/dev/zero) as standard input. It keeps the first characters of a line
// and passes over the rest unkept, so its memory stays what it was; the endless stream is read
// on and never taken for the end of the input.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

// Far below the 300 MB line, far above what a run holds without it (also under the sanitizers).
constexpr long kMostKilobytes = 150 * 1024;

const std::vector<std::string> kDebugRun = {"-debug", "-useostreldebugger=0", "d.ostrel"};
const char* const kScript = "var a = 1;\na + 1\n";
const char* const kStop = "at d.ostrel L001C001 var a = 1\n>> ";

// What the process holds resident now, in KiB; -1 once it is gone.
long residentkilobytes(pid_t process) {
    std::ifstream status("/proc/" + std::to_string(process) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
    }
    return -1;
}

// Writes the bytes into the FIFO from a thread of its own, once a reader opens it (within ten
// seconds); a reader that goes away ends the writing (the thread's SIGPIPE stays blocked and
// pending until it ends). The program's start waits for the writer: it opens its input first.
class FifoWriter {
public:
    FifoWriter(const std::string& path, std::string head, size_t fill, char fillwith,
               std::string tail)
        : thread([=] {
              sigset_t pipe;
              sigemptyset(&pipe);
              sigaddset(&pipe, SIGPIPE);
              pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
              const int fd = openonceread(path);
              const std::string block(1 << 20, fillwith);
              bool open = fd >= 0 && writeall(fd, head);
              for (size_t left = fill; open && left > 0; left -= std::min(left, block.size())) {
                  open = writeall(fd, block.substr(0, std::min(left, block.size())));
              }
              if (open) writeall(fd, tail);
              if (fd >= 0) ::close(fd);
          }) {}
    ~FifoWriter() { thread.join(); }

private:
    static int openonceread(const std::string& path) {
        int fd = -1;
        awaited(
            [&] { return (fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; });
        if (fd >= 0) ::fcntl(fd, F_SETFL, 0);
        return fd;
    }
    static bool writeall(int fd, const std::string& bytes) {
        for (size_t done = 0; done < bytes.size();) {
            const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (wrote <= 0) return false;
            done += static_cast<size_t>(wrote);
        }
        return true;
    }

    std::thread thread;
};

// The kept part of the line is the command ("b 2" and blanks, so no condition); the rest is
// dropped up to the line end, and the next line is the next command.
TEST(DebuggerInput, ALineOf300MegabytesIsCutAndHoldsNoMemory) {
    ScratchFolder folder;
    folder.writefile("d.ostrel", kScript);
    const std::string fifo = folder.path() + "/input";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ProgramOutcome outcome;
    {
        FifoWriter writer(fifo, "b 2", size_t(300) << 20, ' ', "\nc\nc\n");
        const pid_t child = startprogramreading(folder, kDebugRun, fifo);
        ASSERT_GT(child, 0);
        EXPECT_TRUE(endswithin(child, hangslimit));
        outcome = waitforprogram(folder, child);
    }
    EXPECT_EQ(outcome.output, std::string(kStop) + "\n>> \nat d.ostrel L002C001 a + 1\n>> \n");
    EXPECT_EQ(outcome.error, "");
    EXPECT_EQ(outcome.exitcode, 0);
    EXPECT_LT(outcome.peakkilobytes, kMostKilobytes);
}

TEST(DebuggerInput, AnEndlessStreamWithoutALineEndIsReadOnWithoutGrowing) {
    ScratchFolder folder;
    folder.writefile("d.ostrel", kScript);
    const pid_t child = startprogramreading(folder, kDebugRun, "/dev/zero");
    ASSERT_GT(child, 0);
    long most = 0;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < end && most < kMostKilobytes) {
        most = std::max(most, residentkilobytes(child));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Still reading: neither ended by a failed allocation nor taking it for the input's end.
    EXPECT_FALSE(endswithin(child, std::chrono::milliseconds(0)));
    const ProgramOutcome outcome = waitforprogram(folder, child);
    EXPECT_EQ(outcome.output, kStop);
    EXPECT_EQ(outcome.signal, SIGKILL);
    EXPECT_LT(most, kMostKilobytes);
    EXPECT_LT(outcome.peakkilobytes, kMostKilobytes);
}

}  // namespace
}  // namespace ostrel::testing
