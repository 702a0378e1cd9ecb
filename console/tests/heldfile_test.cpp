// Two console runs and one file: a run that replaces the file whole while the other still has it
// open waits until that one closes it, so that none of the open's bytes go to a file without a
// name; two runs that each wait for the other give up.
#include <gtest/gtest.h>
#include <signal.h>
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
    const bool ready = awaited([&] { return std::filesystem::exists(folder.path() + "/ready"); });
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

// Each run holds one file open and replaces the other's: each waits for the other, which never
// closes its file while it waits, so both would wait for ever. Both end; the one that gave up
// first reports it, and no file takes a replacement while its open still writes it.
TEST(HeldFile, TwoRunsThatEachReplaceWhatTheOtherHasOpenDoNotWaitForEver) {
    ScratchFolder folder;
    const auto script = [](const std::string& mine, const std::string& theirs) {
        return "var f = fileopen('" + mine + ".txt', 'a'); openfilewritebinary(f, '" + mine +
               ";');\n"
               "closedfilewritetext('ready" +
               mine +
               "', '');\n"
               "while (!fileexists('ready" +
               theirs +
               "')) sleep(10);\n"
               "closedfilewritetext('" +
               theirs + ".txt', 'from " + mine +
               "');\n"
               "openfilewritebinary(f, 'after;'); openfileclose(f);\n";
    };
    folder.writefile("a.ostrel", script("a", "b"));
    folder.writefile("b.ostrel", script("b", "a"));
    const pid_t first = startprogram(folder, {"a.ostrel"});
    const pid_t second = startprogram(folder, {"b.ostrel"});
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    const bool firstended = endswithin(first, hangslimit);
    const bool secondended = endswithin(second, hangslimit);
    const ProgramOutcome one = waitforprogram(folder, first);
    const ProgramOutcome other = waitforprogram(folder, second);
    ASSERT_TRUE(firstended && secondended);
    EXPECT_NE((one.output + other.output).find("error writing to file"), std::string::npos);
    // A run that gave up wrote only its first bytes; one that got in after it replaced that file.
    for (const auto& [file, theirs] : {std::pair{"a.txt", "b"}, std::pair{"b.txt", "a"}}) {
        const std::string bytes = folder.readfile(file);
        EXPECT_TRUE(bytes == std::string(file, 1) + ";" ||
                    bytes == std::string(file, 1) + ";after;" ||
                    bytes == std::string("from ") + theirs)
            << file << ": " << bytes;
    }
}

}  // namespace
}  // namespace ostrel::testing
