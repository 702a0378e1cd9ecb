// Two console runs and one file: a run that replaces the file whole while the other still has it
// open waits until that one closes it, so that none of the open's bytes go to a file without a
// name.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

ino_t inodeof(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

// Waits up to the time for the file to appear: whether it did.
bool appears(const std::string& path, std::chrono::seconds time) {
    const auto deadline = std::chrono::steady_clock::now() + time;
    while (!std::filesystem::exists(path) && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return std::filesystem::exists(path);
}

TEST(HeldFile, AWholeFileWriteWaitsForAnotherRunThatHasTheFileOpen) {
    ScratchFolder folder;
    folder.writefile("hold.ostrel",
                     "var f = fileopen('f.txt', 'a'); openfilewritebinary(f, 'first;');\n"
                     "closedfilewritetext('ready', '');\n"
                     "while (!fileexists('go')) sleep(10);\n"
                     "openfilewritebinary(f, 'second;'); openfileclose(f);\n");
    folder.writefile("replace.ostrel", "closedfilewritetext('f.txt', 'replaced');\n");
    const pid_t holder = startprogram(folder, {"hold.ostrel"});
    ASSERT_GT(holder, 0);
    const bool ready = appears(folder.path() + "/ready", std::chrono::seconds(60));
    const ino_t held = inodeof(folder.path() + "/f.txt");
    const pid_t replacer = ready ? startprogram(folder, {"replace.ostrel"}) : -1;
    // The replacing run has long started and would be done by now, were it not waiting.
    bool waited = replacer > 0;
    for (int look = 0; waited && look < 100; ++look) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        waited = ::waitpid(replacer, nullptr, WNOHANG) == 0;
    }
    EXPECT_TRUE(waited);
    EXPECT_EQ(inodeof(folder.path() + "/f.txt"), held);
    EXPECT_EQ(folder.readfile("f.txt"), "first;");
    folder.writefile("go", "");
    const ProgramOutcome holding = waitforprogram(folder, holder);
    ASSERT_TRUE(ready) << holding.error;
    EXPECT_EQ(holding.exitcode, 0) << holding.error;
    if (waited) {
        const ProgramOutcome replacing = waitforprogram(folder, replacer);
        EXPECT_EQ(replacing.exitcode, 0) << replacing.error;
    }
    EXPECT_EQ(folder.readfile("f.txt"), "replaced");
}

}  // namespace
}  // namespace ostrel::testing
