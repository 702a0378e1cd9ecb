// A run under a container runtime's or a service manager's system-call filter, which answers a
// call it does not know (openat2, which the gate asks first) with an error of its own: the run
// reads, includes, writes and lists the user's files as it does without the filter, as cat does.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <cerrno>
#include <string>
#include <vector>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

TEST(FilteredCalls, AFilterAnsweringOpenat2RefusesNoneOfTheUsersFiles) {
    ScratchFolder folder;
    folder.writefile("lib/part.ostrel", "println('included');\n");
    folder.writefile("data/in.txt", "read through a link");
    folder.writefile("job.ostrel",
                     "include('lib/part.ostrel');\n"
                     "println(closedfilereadtext('linked/in.txt'));\n"
                     "closedfilewritetext('data/out.txt', 'written');\n"
                     "closedfileappendtext('data/out.txt', '+');\n"
                     "println(closedfilereadtext('data/out.txt'));\n"
                     "println(readdirectory('data'));\n");
    ASSERT_EQ(::symlink("data", (folder.path() + "/linked").c_str()), 0);
    const std::string expected =
        "included\nread through a link\nwritten+\n['data/in.txt','data/out.txt']\n";
    const ProgramOutcome plain = runprogram(folder, {"job.ostrel"});
    ASSERT_EQ(plain.output, expected) << plain.error;
    for (const int error : {EPERM, EACCES, ENOSYS}) {
        SCOPED_TRACE(error);
        const ProgramOutcome filtered =
            runprogramfile(OSTREL_FAILINGCALL, folder,
                           {std::to_string(error), std::to_string(SYS_openat2), "--",
                            OSTREL_PROGRAM, "job.ostrel"});
        if (filtered.exitcode == 77) GTEST_SKIP() << "no system-call filter here";
        EXPECT_EQ(filtered.output, expected);
        EXPECT_EQ(filtered.error, "");
        EXPECT_EQ(filtered.exitcode, 0);
    }
}

}  // namespace
}  // namespace ostrel::testing
