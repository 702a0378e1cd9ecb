// A root run in a working folder every user may write (sticky, as /tmp is), where another user put
// files of the names ostrel looks for by itself: an include file, translation files. None of hers
// is taken; the run goes on as without them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

constexpr uid_t stranger = 4242;

// The run's folder, as a shared one, with a folder of root's own for the script.
class SharedWorkingFolder : public ::testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "needs root, to give files to another user";
        ASSERT_EQ(::chmod(folder.path().c_str(), 01777), 0);
        folder.writefile("app/job.ostrel", "include('site-local.ostrel'); println('done');\n");
    }
    // A file of hers in the shared folder.
    void plant(const std::string& name, const std::string& content) {
        folder.writefile(name, content);
        ASSERT_EQ(::chown(path(name).c_str(), stranger, stranger), 0);
    }
    std::string path(const std::string& name) const { return folder.path() + "/" + name; }
    // Runs the program there, ending it where it has not ended within five seconds.
    ProgramOutcome runwithin(const std::vector<std::string>& arguments) {
        const pid_t child = startprogram(folder, arguments);
        bool ended = child < 0;
        for (int waited = 0; !ended && waited < 500; ++waited) {
            siginfo_t info{};
            ended = ::waitid(P_PID, child, &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
                    info.si_pid == child;
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const bool killed = !ended && ::kill(child, SIGKILL) == 0;
        ProgramOutcome outcome = waitforprogram(folder, child);
        EXPECT_FALSE(killed) << "the run did not end within five seconds";
        return outcome;
    }

    ScratchFolder folder;
};

TEST_F(SharedWorkingFolder, AnIncludeSearchPassesOverHerFile) {
    plant("site-local.ostrel", "println('her code');\n");
    const ProgramOutcome outcome = runprogram(folder, {path("app/job.ostrel")});
    EXPECT_EQ(outcome.output, path("app/job.ostrel") +
                                  " Line 1 Col 1 include file not found in include path: "
                                  "site-local.ostrel (refused site-local.ostrel: another user owns "
                                  "it or may change it)\n");
    EXPECT_EQ(outcome.exitcode, 1);
    // One of the user's own further on is taken.
    folder.writefile("app/site-local.ostrel", "println('own code');\n");
    EXPECT_EQ(runprogram(folder, {path("app/job.ostrel")}).output, "own code\ndone\n");
}

// Her link of a translation file's name to a root-only file, her FIFO of such a name and her
// German file: nothing of the root-only file is logged, the run does not wait, the messages stay.
TEST_F(SharedWorkingFolder, TranslationFilesOfHersAreNotRead) {
    folder.writefile("secret", "[INIT]\nlanguage = secret\ntop secret line\n");
    ASSERT_EQ(::chmod(path("secret").c_str(), 0600), 0);
    ASSERT_EQ(::symlink(path("secret").c_str(), path("ostrel_v1.0_en.translation").c_str()), 0);
    ASSERT_EQ(::lchown(path("ostrel_v1.0_en.translation").c_str(), stranger, stranger), 0);
    ASSERT_EQ(::mkfifo(path("ostrel_v1.0_fr.translation").c_str(), 0666), 0);
    ASSERT_EQ(::chown(path("ostrel_v1.0_fr.translation").c_str(), stranger, stranger), 0);
    const std::string german = "[INIT]\nlanguage = Deutsch\n[interpreter]\ndivision by = hers\n";
    plant("ostrel_v1.0_de.translation", german);

    for (const char* language : {"-lang=en", "-lang=de", "-lang=fr"}) {
        SCOPED_TRACE(language);
        const ProgramOutcome outcome = runwithin({language, "1/0"});
        EXPECT_EQ(
            outcome.output,
            "console Line 1 Col 3 division by 0\n<error> console Line 1 Col 3 division by 0\n");
        EXPECT_EQ(outcome.exitcode, 0);
        EXPECT_EQ(folder.readfile("ostrel.log").find("secret"), std::string::npos);
    }
    // The same German file of root's own is read.
    ASSERT_EQ(::chown(path("ostrel_v1.0_de.translation").c_str(), 0, 0), 0);
    EXPECT_EQ(runwithin({"-lang=de", "1/0"}).output,
              "console Line 1 Col 3 hers 0\n<error> console Line 1 Col 3 hers 0\n");
}

}  // namespace
}  // namespace ostrel::testing
