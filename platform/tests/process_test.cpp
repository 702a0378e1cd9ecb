// Starting programs: argument splitting by the Windows rules, detached starts
// without zombies, running with pipes, and shell commands.
#include "platform/process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <thread>

#include "platform/tests/stubprogram.h"

using namespace ostrel::platform;
using ostrel::testing::ScratchFiles;

namespace {

// Waits up to five seconds for a file that a detached program writes.
std::string waitforfile(const std::string& path) {
    for (int i = 0; i < 500; ++i) {
        std::string content = ostrel::testing::filebytes(path);
        if (!content.empty() && content.back() == '\n') return content;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "";
}

}  // namespace

TEST(SplitCommandLine, FollowsTheWindowsRules) {
    struct Case {
        const char* line;
        std::vector<std::string> args;
    } cases[] = {
        {"prog a  b", {"prog", "a", "b"}},
        {"  \t ", {}},
        {"\"C:\\Program Files\\x.exe\" \"a b\" c", {"C:\\Program Files\\x.exe", "a b", "c"}},
        {"C:\\dir\\\"p\" x", {"C:\\dir\\\"p\"", "x"}},  // no escapes in the program name
        {"p a\\\\\\\"b", {"p", "a\\\"b"}},              // 3 backslashes + quote: \ and "
        {"p \"a\\\\\" b", {"p", "a\\", "b"}},           // 2 backslashes + quote: \ and end
        {"p a\\b\\\\c", {"p", "a\\b\\\\c"}},            // backslashes before no quote stay
        {"p \"a\"\"b\" c", {"p", "a\"b", "c"}},         // doubled quote inside quotes
        {"p \"\" x", {"p", "", "x"}},
        {"p ab\"c d\"e", {"p", "abc de"}},
        {"p \"open end", {"p", "open end"}},
        {"\"open program", {"open program"}},
    };
    for (const auto& testcase : cases)
        EXPECT_EQ(splitcommandline(testcase.line), testcase.args) << testcase.line;
    EXPECT_EQ(splitcommandarguments(" a \"b c\" "), (std::vector<std::string>{"a", "b c"}));
    EXPECT_TRUE(splitcommandarguments("").empty());
}

TEST(StartDetached, PassesArgumentsAndLeavesNoZombie) {
    ScratchFiles scratch;
    std::string out = scratch.file("out");
    std::string prog = scratch.script("prog",
                                      "if read x; then s=data; else s=eof; fi\n"
                                      "printf '%s|' \"$0\" \"$@\" \"$s\" > '" +
                                          out +
                                          "'\n"
                                          "echo >> '" +
                                          out + "'\n");
    ASSERT_EQ(startdetached(prog, {"name", "a b", "", "c\"d"}), 0);
    // Standard input is /dev/null: the read meets the end at once.
    EXPECT_EQ(waitforfile(out), prog + "|a b||c\"d|eof|\n");
    // The middle process was reaped and the program belongs to init.
    errno = 0;
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(StartDetached, ReportsWhyAProgramCannotStart) {
    ScratchFiles scratch;
    EXPECT_EQ(startdetached(scratch.file("missing"), {"missing"}), ENOENT);
    std::string plain = scratch.write("plain", "not a program\n", 0644);
    EXPECT_EQ(startdetached(plain, {"plain"}), EACCES);
    // A bare name is taken in the current folder, never looked up in PATH.
    EXPECT_EQ(startdetached("true", {"true"}), ENOENT);
    EXPECT_EQ(startdetached("", {}), ENOENT);
}

TEST(RunProgram, FeedsInputAndCollectsOutputTogether) {
    // Big enough in both directions that writing everything first and then
    // reading would block on full pipes.
    std::string input;
    for (int i = 0; i < 3000; ++i) input += std::string(99, 'x') + "\n";
    std::string output;
    int32_t exitcode = -1;
    ASSERT_EQ(
        runprogram("/bin/sh",
                   {"sh", "-c", "while IFS= read -r l; do printf '%s\\n' \"$l\"; done; exit 3"},
                   &input, &output, exitcode),
        0);
    EXPECT_EQ(exitcode, 3);
    EXPECT_EQ(output, input);
}

TEST(RunProgram, SurvivesAProgramThatIgnoresItsInput) {
    std::string input(1 << 20, 'y');
    int32_t exitcode = -1;
    EXPECT_EQ(runprogram("/bin/sh", {"sh", "-c", "exit 0"}, &input, nullptr, exitcode), 0);
    EXPECT_EQ(exitcode, 0);
}

TEST(RunProgram, SearchesPathForABareNameAndReportsMissingPrograms) {
    int32_t exitcode = -1;
    EXPECT_EQ(runprogram("true", {"true"}, nullptr, nullptr, exitcode), 0);
    EXPECT_EQ(exitcode, 0);
    ScratchFiles scratch;
    EXPECT_EQ(runprogram(scratch.file("none"), {"none"}, nullptr, nullptr, exitcode), ENOENT);
    EXPECT_EQ(exitcode, 1);
}

// With PATH set but empty, a bare name is found nowhere: a program of that name in the current
// folder, which the system's own search would take, is not started.
TEST(RunProgram, AnEmptyPathNeverStartsAProgramOfTheCurrentFolder) {
    ScratchFiles scratch;
    const std::string marker = scratch.file("ran");
    scratch.script("helper", "echo planted > " + marker + "\n");
    const int code = ostrel::testing::exitcodeinchild([&] {
        int32_t exitcode = -1;
        if (::chdir(scratch.path().c_str()) != 0 || ::setenv("PATH", "", 1) != 0) return 100;
        return runprogram("helper", {"helper"}, nullptr, nullptr, exitcode);
    });
    EXPECT_EQ(code, ENOENT);
    EXPECT_EQ(ostrel::testing::filebytes(marker), "");
}

TEST(RunShellCommand, CapturesAllBytesAndTheExitCode) {
    std::string output;
    int32_t exitcode = -1;
    ASSERT_TRUE(runshellcommand("printf 'a\\000b\\n'; echo two; exit 3", exitcode, output));
    EXPECT_EQ(output, std::string("a\0b\ntwo\n", 8));
    EXPECT_EQ(exitcode, 3);

    ASSERT_TRUE(runshellcommand("echo gone >&2; kill -TERM $$", exitcode, output));
    EXPECT_EQ(output, "");  // standard error is not captured
    EXPECT_EQ(exitcode, 128 + 15);
}

namespace {

// Puts a descriptor in place of one of our standard streams for as long as it lives.
class StreamInPlace {
public:
    StreamInPlace(int stream, int fd) : stream_(stream), saved_(::dup(stream)) {
        ::dup2(fd, stream);
    }
    ~StreamInPlace() {
        ::dup2(saved_, stream_);
        ::close(saved_);
    }
    StreamInPlace(const StreamInPlace&) = delete;
    StreamInPlace& operator=(const StreamInPlace&) = delete;

private:
    int stream_;
    int saved_;
};

}  // namespace

// The command reads /dev/null, so input meant for us is neither eaten nor waited for while the
// pipe stays open; what it says on its standard error goes where ours goes, so that a failure
// tells why.
TEST(RunShellCommand, LeavesOurStandardInputAloneAndSharesOurStandardError) {
    ScratchFiles scratch;
    int input[2];
    ASSERT_EQ(::pipe2(input, O_CLOEXEC), 0);
    ASSERT_EQ(::write(input[1], "for us\n", 7), 7);
    const std::string errors = scratch.file("errors");
    const int errorfile = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(errorfile, 0);
    std::string output;
    int32_t exitcode = -1;
    {
        // Should the command read our input after all, it gets an end a while later instead of
        // waiting for ever.
        std::promise<void> returned;
        std::thread closer([&, done = returned.get_future()] {
            done.wait_for(std::chrono::seconds(3));
            ::close(input[1]);
        });
        StreamInPlace in(0, input[0]);
        StreamInPlace error(2, errorfile);
        EXPECT_TRUE(runshellcommand("cat; echo oops >&2", exitcode, output));
        returned.set_value();
        closer.join();
    }
    ::close(errorfile);
    EXPECT_EQ(output, "");
    EXPECT_EQ(exitcode, 0);
    EXPECT_EQ(ostrel::testing::filebytes(errors), "oops\n");
    char left[16] = {};
    EXPECT_EQ(::read(input[0], left, sizeof left), 7);
    EXPECT_STREQ(left, "for us\n");
    ::close(input[0]);
}

TEST(ErrorText, IsTheSystemMessageWithoutLineBreak) {
    EXPECT_EQ(errortext(ENOENT), "No such file or directory");
    EXPECT_EQ(errortext(0), "");
    EXPECT_EQ(errortext(987654), "");
}
