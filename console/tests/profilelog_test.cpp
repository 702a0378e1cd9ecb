// The profile report of a run whose log file lies in a folder the user may not write: the report
// is lost, and the closing line says so and why instead of naming the log as written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

// Root may write anywhere: it runs the program as another user, who may not write the folder.
ProgramOutcome runwithoutwriting(const ScratchFolder& folder,
                                 const std::vector<std::string>& arguments) {
    if (::geteuid() != 0) return runprogram(folder, arguments);
    bool killed = false;
    return runprogramasuser(65534, folder, arguments, {}, killed);
}

TEST(ProfileLog, AFolderTheUserMayNotWriteLosesTheReportAndSaysWhy) {
    if (::geteuid() == 0 && ::access("/usr/bin/setpriv", X_OK) != 0) {
        GTEST_SKIP() << "needs setpriv, to run as another user";
    }
    ScratchFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
    const ProgramOutcome outcome = runwithoutwriting(folder, {"-profile", "1"});
    ::chmod(folder.path().c_str(), 0755);
    EXPECT_EQ(outcome.output, "1\n");
    EXPECT_EQ(outcome.error,
              "profile summary could not be written to log file ostrel.log: Permission denied\n");
    EXPECT_EQ(outcome.exitcode, 0);
    EXPECT_EQ(folder.readfile("ostrel.log"), "");
}

}  // namespace
}  // namespace ostrel::testing
