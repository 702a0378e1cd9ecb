// A run under a container runtime's or a service manager's system-call filter, which answers a
// call it does not know (openat2, which the gate asks first) with an error of its own: the run
// reads, includes, writes and lists the user's files as it does without the filter, as cat does.
#include <gtest/gtest.h>
#include <sys/syscall.h>

#include <cerrno>
#include <cstdio>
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

// Once the run has found openat2 of no use, no later path asks it: a run that reads, writes,
// lists and looks at files a hundred times asks it twice (the first path's call, and the look at
// the root that tells the filter's answer from the path's own), not once or more for each file.
TEST(FilteredCalls, AFilterAnsweringOpenat2IsAskedOnlyUntilTheRunKnows) {
    ScratchFolder folder;
    folder.writefile("a/b/c/in.txt", "in");
    folder.writefile("loop.ostrel",
                     "var n = 0;\n"
                     "for (var i = 0; i < 100; i++) {\n"
                     "  n += strlen(closedfilereadtext('a/b/c/in.txt'));\n"
                     "  closedfilewritetext('a/b/out.txt', i);\n"
                     "  closedfileappendtext('a/log.txt', '.');\n"
                     "  n += fileexists('a/b/c/in.txt') + size(readdirectory('a/b/c'));\n"
                     "}\n"
                     "println(n, ' ', strlen(closedfilereadtext('a/log.txt')));\n");
    const std::string counted = folder.path() + "/openat2.count";
    const ProgramOutcome filtered =
        runprogramfile(OSTREL_FAILINGCALL, folder,
                       {"-c", counted, std::to_string(EPERM), std::to_string(SYS_openat2), "--",
                        OSTREL_PROGRAM, "loop.ostrel"});
    if (filtered.exitcode == 77) GTEST_SKIP() << "no system-call filter here";
    EXPECT_EQ(filtered.output, "400 100\n");
    EXPECT_EQ(filtered.error, "");
    EXPECT_EQ(filtered.exitcode, 0);
    const std::string calls = folder.readfile("openat2.count");
    std::printf("openat2 asked %s", calls.c_str());
    EXPECT_EQ(calls, "2\n");
}

}  // namespace
}  // namespace ostrel::testing
