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

// A file the script opens gets the lowest free number, as a plain open of its path gives it, also
// where the gate opened it in a folder it held open, or walked to it through a link: the run
// starts with the standard streams alone, so 3 is free before (a look at /proc/self/fd/3 finds
// nothing), and after the file lost its name a write through /proc/self/fd/3 reaches it, as the
// script reads back through the open file.
TEST(OwnDescriptors, AFileTheScriptOpensTakesTheNumberAPlainOpenGives) {
    ScratchFolder folder;
    ASSERT_EQ(::mkdir((folder.path() + "/data").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("../data/through.txt", (folder.path() + "/data/link.txt").c_str()), 0);
    const struct {
        const char* opened;
        const char* mode;
        const char* named;
    } cases[] = {
        {"data/written.txt", "w+", "data/written.txt"},
        {"data/appended.txt", "a+", "data/appended.txt"},
        {"data/link.txt", "r+", "data/through.txt"},
        {"data/link.txt", "r", "data/through.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.opened) + " " + c.mode);
        folder.writefile(c.named, "one;");
        const std::string script = "var free = fileexists('/proc/self/fd/3');\nvar f = fileopen('" +
                                   std::string(c.opened) + "', '" + c.mode + "');\n" +
                                   (c.mode[0] == 'w' ? "openfilewritetext(f, 'one;');\n" : "") +
                                   "println(free, deletefileforever('" + c.named +
                                   "'));\nclosedfileappendtext('/proc/self/fd/3', 'two;');\n"
                                   "openfileseekbegin(f);\nprintln(openfilereadline(f));\n";
        folder.writefile("job.ostrel", script);
        const ProgramOutcome outcome =
            runprogramfile("/bin/bash", folder,
                           {"-c",
                            "for held in /proc/$$/fd/*; do n=${held##*/}; "
                            "if [ \"$n\" -gt 2 ]; then eval \"exec $n>&-\"; fi; done 2>/dev/null; "
                            "exec \"$0\" job.ostrel",
                            OSTREL_PROGRAM});
        EXPECT_EQ(outcome.output, "01\none;two;\n");
        EXPECT_EQ(outcome.error, "");
    }
}

}  // namespace
}  // namespace ostrel::testing
