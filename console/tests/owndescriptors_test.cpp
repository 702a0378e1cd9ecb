// Writes through a link of /proc to a descriptor of the run's own (/proc/self/fd/N, /dev/fd/N)
// reach the file the descriptor holds, also one without a name any more, as a shell's >> does:
// the judging of such a link by the name its text gives is for code alone.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

TEST(OwnDescriptors, AnAppendReachesTheRunsOwnFileWithoutAName) {
    ScratchFolder folder;
    folder.writefile("job.ostrel",
                     "closedfileappendtext('/proc/self/fd/7', 'two;');\n"
                     "closedfileappendtext('/dev/fd/7', 'three;');\n"
                     "println(closedfilereadtext('/proc/self/fd/7'));\n");
    // The file is held at 7 and removed, as the system's own append then writes it.
    const std::string wrapper =
        "exec 7<>\"$1\" && rm \"$1\" && printf 'one;' >> /dev/fd/7 && \"$0\" job.ostrel && "
        "cat /proc/self/fd/7";
    for (const auto& [name, mode] :
         {std::pair<std::string, mode_t>{"own", 0755}, {"shared", 01777}}) {
        SCOPED_TRACE(name);
        folder.writefile(name + "/gone.txt", "");
        ASSERT_EQ(::chmod((folder.path() + "/" + name).c_str(), mode), 0);
        const ProgramOutcome outcome = runprogramfile(
            "/bin/sh", folder,
            {"-c", wrapper, OSTREL_PROGRAM, folder.path() + "/" + name + "/gone.txt"});
        EXPECT_EQ(outcome.output, "one;two;three;\none;two;three;");
        EXPECT_EQ(outcome.error, "");
        EXPECT_EQ(outcome.exitcode, 0);
    }
}

}  // namespace
}  // namespace ostrel::testing
