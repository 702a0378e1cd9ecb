// A console run ended by a signal that ends a program in the middle of writing a file: the
// program ends by that signal, the file is the old one or the whole new one, and no temporary
// file is left.
#include <gtest/gtest.h>
#include <signal.h>
#include <string.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

constexpr size_t newsize = size_t(1) << 26;

// Writes 64 MB over big.txt again and again, until a signal ends it.
const char* const kWritingScript =
    "var s = 'x'; for (var i = 0; i < 26; i++) s = s + s;\n"
    "while (1) closedfilewritebinary('big.txt', s);\n";

// The names in the run's folder other than its own folders and files.
std::vector<std::string> writtennames(const ScratchFolder& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        const std::string name = entry.path().filename().string();
        if (name != "home" && name != "tmp" && name != "write.ostrel") names.push_back(name);
    }
    return names;
}

const std::string oldcontent = "old content";

// A temporary file is there, or the file has changed already.
bool writeseen(const ScratchFolder& folder) {
    for (const std::string& name : writtennames(folder)) {
        if (name.starts_with(".big.txt.")) return true;
    }
    std::error_code error;
    return std::filesystem::file_size(folder.path() + "/big.txt", error) != oldcontent.size();
}

// SIGQUIT, SIGXCPU and SIGXFSZ would leave a core file in the run's folder.
class InterruptedWrite : public ::testing::TestWithParam<int> {
protected:
    static void SetUpTestSuite() { writenocorefiles(); }
};

TEST_P(InterruptedWrite, LeavesTheFileWholeAndNoTemporaryFile) {
    const int signal = GetParam();
    ScratchFolder folder;
    folder.writefile("write.ostrel", kWritingScript);
    folder.writefile("big.txt", oldcontent);
    const pid_t child = startprogram(folder, {"write.ostrel"});
    ASSERT_GT(child, 0);
    const bool caught = awaited([&] { return writeseen(folder); });
    ::kill(child, caught ? signal : SIGKILL);
    // A program that lets the signal go on would keep the test waiting: it is killed at hangslimit.
    bool killed = false;
    const ProgramOutcome outcome = waitforprogramwithin(folder, child, killed);
    EXPECT_FALSE(killed) << "the signal did not end the program";
    ASSERT_TRUE(caught) << "no write seen: " << outcome.error;

    EXPECT_EQ(outcome.signal, signal) << outcome.error;
    EXPECT_EQ(writtennames(folder), std::vector<std::string>{"big.txt"});
    const std::string content = folder.readfile("big.txt");
    if (content != oldcontent) {
        EXPECT_EQ(content.size(), newsize);
        EXPECT_EQ(content.find_first_not_of('x'), std::string::npos);
    }
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedWrite, ::testing::ValuesIn(endingsignals),
                         [](const auto& info) {
                             return std::string("SIG") + ::sigabbrev_np(info.param);
                         });

}  // namespace
}  // namespace ostrel::testing
