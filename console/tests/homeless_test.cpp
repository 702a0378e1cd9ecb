// Runs started with a bare environment, as `env -i`, service units and schedulers start
// programs: the settings file is the one of the home in the user's password entry, and a run
// without any home has none and goes on; a settings file someone put in the current folder is
// never read. Each run sees a password entry of the test's making, mounted over /etc/passwd in a
// mount namespace of its own, so that no real home is touched.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "console/tests/programrun.h"

namespace ostrel::testing {
namespace {

const char* const kUnshare = "/usr/bin/unshare";

// Mounts the password file given first over the system's, then runs the rest with nothing of
// the environment but the entries given among it (env -i).
const char* const kBarerun =
    "mount --bind \"$1\" /etc/passwd || exit 77\n"
    "shift\n"
    "exec env -i \"$@\"\n";

std::vector<std::string> barerunarguments(const std::string& passwordfile,
                                          const std::vector<std::string>& rest) {
    std::vector<std::string> arguments = {"--mount", "--propagation", "private", "/bin/sh",
                                          "-c",      kBarerun,        "sh",      passwordfile};
    arguments.insert(arguments.end(), rest.begin(), rest.end());
    return arguments;
}

bool cansetupmountnamespace(const ScratchFolder& folder) {
    if (::access(kUnshare, X_OK) != 0) return false;
    folder.writefile("probe-passwd", "");
    return runprogramfile(kUnshare, folder,
                          barerunarguments(folder.path() + "/probe-passwd", {"/bin/true"}))
               .exitcode == 0;
}

TEST(BareEnvironment, SettingsComeFromThePasswordEntryHomeAndNeverFromTheCurrentFolder) {
    ScratchFolder probe;
    if (!cansetupmountnamespace(probe)) {
        GTEST_SKIP() << "no private mount namespace here (needs root and " << kUnshare << ")";
    }
    struct Case {
        const char* name;
        bool passwordhome;                     // the entry names {dir}/pwhome, else no home
        std::vector<std::string> environment;  // "{dir}" is the run's folder
        const char* output;
    };
    const Case cases[] = {
        {"password entry home", true, {}, "from home 1\n1\n"},
        {"no home anywhere", false, {}, "1\n1\n"},
        {"empty HOME", false, {"HOME="}, "1\n1\n"},
        {"relative HOME", false, {"HOME=."}, "1\n1\n"},
        {"relative HOME beside a password entry home", true, {"HOME=."}, "from home 1\n1\n"},
        {"relative documents folder", false, {"XDG_DOCUMENTS_DIR=."}, "1\n1\n"},
        {"relative configuration folder", false, {"XDG_CONFIG_HOME=."}, "1\n1\n"},
    };
    for (const Case& testcase : cases) {
        ScratchFolder folder;
        const std::string dir = folder.path();
        const std::string home = testcase.passwordhome ? dir + "/pwhome" : "";
        const std::string planted =
            "[Settings]\nparam1=print('planted ');\n[DeleteLater]\nNextID=2\nfile1=" + dir +
            "/victim.txt\n";
        folder.writefile("passwd", "me:x:" + std::to_string(::geteuid()) + ":" +
                                       std::to_string(::getegid()) + ":me:" + home + ":/bin/sh\n");
        folder.writefile("pwhome/ostrel.ini", "[Settings]\nparam1=print('from home ');\n");
        folder.writefile("ostrel.ini", planted);
        // Read only where the current folder is taken for the configuration folder.
        folder.writefile("user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"" + dir + "/elsewhere\"\n");
        folder.writefile("elsewhere/ostrel.ini", planted);
        folder.writefile("victim.txt", "kept");
        std::vector<std::string> rest = {"TMPDIR=" + dir + "/tmp"};
        rest.insert(rest.end(), testcase.environment.begin(), testcase.environment.end());
        rest.insert(rest.end(), {OSTREL_PROGRAM, "println(1)"});
        const ProgramOutcome outcome =
            runprogramfile(kUnshare, folder, barerunarguments(dir + "/passwd", rest));
        EXPECT_EQ(outcome.output, testcase.output) << testcase.name;
        EXPECT_EQ(outcome.error, "") << testcase.name;
        EXPECT_EQ(outcome.exitcode, 0) << testcase.name;
        EXPECT_EQ(folder.readfile("victim.txt"), "kept") << testcase.name;
        EXPECT_EQ(folder.readfile("ostrel.ini"), planted) << testcase.name;
    }
}

}  // namespace
}  // namespace ostrel::testing
