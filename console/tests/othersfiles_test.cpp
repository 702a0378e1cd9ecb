// A root run in a working folder every user may write (sticky, as /tmp is), where another user put
// files of the names ostrel looks for by itself (an include file, translation files) or a script
// names (a script to run, a program, a library). None of hers is taken as code: the run goes on as
// without them.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/mount.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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
    // Whether she can reach the shared folder: the folders above the scratch folder (a clone
    // inside a private folder, as mktemp -d makes) may be closed to her.
    bool shereaches() const {
        const pid_t child = ::fork();
        if (child == 0) {
            const bool reached = ::setgroups(0, nullptr) == 0 && ::setgid(stranger) == 0 &&
                                 ::setuid(stranger) == 0 &&
                                 ::access(folder.path().c_str(), X_OK) == 0;
            ::_exit(reached ? 0 : 1);
        }
        int status = 0;
        return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }
    // Runs the program there, ending it where it has not ended within hangslimit.
    ProgramOutcome runwithin(const std::vector<std::string>& arguments) {
        bool killed = false;
        ProgramOutcome outcome =
            waitforprogramwithin(folder, startprogram(folder, arguments), killed);
        EXPECT_FALSE(killed) << "the run did not end";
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

// A file ostrelexecute runs is code, as an include file is: hers made first at the name in the
// shared folder, or one lying in a folder of hers there, is refused in the include's words; the
// user's own there runs.
TEST_F(SharedWorkingFolder, OstrelexecuteRefusesHerScripts) {
    plant("job.ostrel", "println('her code');\n");
    folder.writefile("hers/job.ostrel", "println('her code');\n");
    ASSERT_EQ(::chown(path("hers").c_str(), stranger, stranger), 0);
    for (const std::string name : {"job.ostrel", "hers/job.ostrel"}) {
        SCOPED_TRACE(name);
        const std::string error = "console Line 1 Col 1 error reading script file: " + path(name) +
                                  " (refused " + path(name) +
                                  ": another user owns it or may change it)";
        const ProgramOutcome outcome = runprogram(folder, {"ostrelexecute('" + path(name) + "')"});
        EXPECT_EQ(outcome.output, error + "\n<error> " + error + "\n");
    }
    folder.writefile("own.ostrel", "println('own code'); 5");
    EXPECT_EQ(runprogram(folder, {"ostrelexecute('" + path("own.ostrel") + "')"}).output,
              "own code\n5\n");
}

// A program or library of hers lying in the shared folder, made first at a name the script meant
// for its own, is taken for missing by each function that starts or loads one, also at the end of
// a link of the user's own elsewhere; the user's own file there (a script, a binary) is started and
// loaded.
TEST_F(SharedWorkingFolder, HerProgramsAndLibrariesThereAreTakenForMissing) {
    const std::string library = OSTREL_NATIVECALLFIXTURE;
    for (const char* name : {"own.so", "her.so"}) {
        std::filesystem::copy_file(library, path(name));
    }
    ASSERT_EQ(::chown(path("her.so").c_str(), stranger, stranger), 0);
    for (const char* name : {"ownprog", "herprog"}) {
        folder.writefile(name, "#!/bin/sh\n: > " + path(name) + ".ran\n");
        ASSERT_EQ(::chmod(path(name).c_str(), 0755), 0);
    }
    ASSERT_EQ(::chown(path("herprog").c_str(), stranger, stranger), 0);
    ASSERT_EQ(::symlink(path("her.so").c_str(), path("app/her.so").c_str()), 0);
    ASSERT_EQ(::symlink(path("herprog").c_str(), path("app/herprog").c_str()), 0);
    // Her FIFO would hold the load for good, until she writes a library into it.
    ASSERT_EQ(::mkfifo(path("fifo.so").c_str(), 0666), 0);
    ASSERT_EQ(::chown(path("fifo.so").c_str(), stranger, stranger), 0);

    const std::string missing = "No such file or directory";
    const std::pair<std::string, std::string> cases[] = {
        {"calllibrary('{D}/her.so', 'int fixture_negate(int)', 5)",
         "loading library failed: {D}/her.so"},
        {"loadlibrary('{D}/her.so')", "loading library failed: {D}/her.so"},
        {"loadlibrary('{D}/app/her.so')", "loading library failed: {D}/app/her.so"},
        {"shellexecutecommand('{D}/herprog')", missing},
        {"shellexecutecommandline('{D}/herprog x')", missing},
        {"shellexecutecommand('{D}/app/herprog')", missing},
        {"loadlibrary('{D}/app/..//her.so')", "loading library failed: {D}/app/..//her.so"},
        {"shellexecutecommand('{D}/./app/../herprog')", missing},
        {"loadlibrary('{D}/fifo.so')", "loading library failed: {D}/fifo.so"},
    };
    const auto placed = [&](std::string text) {
        for (size_t at; (at = text.find("{D}")) != std::string::npos;) {
            text.replace(at, 3, folder.path());
        }
        return text;
    };
    for (const auto& [script, error] : cases) {
        SCOPED_TRACE(script);
        const std::string line = "console Line 1 Col 1 " + placed(error);
        EXPECT_EQ(runwithin({placed(script)}).output, line + "\n<error> " + line + "\n");
    }
    EXPECT_EQ(
        runprogram(folder, {placed("calllibrary('{D}/own.so', 'int fixture_negate(int)', 5)")})
            .output,
        "-5\n");
    EXPECT_EQ(runprogram(folder, {placed("shellexecutecommand('{D}/ownprog'); 1")}).output, "1\n");
    std::filesystem::copy_file("/bin/touch", path("owntouch"));
    EXPECT_EQ(
        runprogram(folder, {placed("shellexecutecommandline('{D}/owntouch {D}/owntouch.ran'); 1")})
            .output,
        "1\n");
    for (const char* ran : {"ownprog.ran", "owntouch.ran"}) {
        for (int waited = 0; waited < 500 && !std::filesystem::exists(path(ran)); ++waited) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        EXPECT_TRUE(std::filesystem::exists(path(ran))) << ran;
    }
    EXPECT_FALSE(std::filesystem::exists(path("herprog.ran")));
}

// How she holds a file of hers: opened by its name; removed once open; copied into a memfd (a
// file that never had a name); opened at another name (at), over which she bind-mounts it in a
// user and mount namespace of her own, so that her link's text gives that name; or, in place of
// the file, the reading end of a pipe (path unused).
enum class Holding { open, removed, memfd, mountedat, pipe };

struct HerFile {
    std::string path;
    int number;
    Holding how = Holding::open;
    std::string at = {};
};

// A process of hers that holds files open at the given descriptor numbers until the object goes.
class HerProcess {
public:
    explicit HerProcess(const std::vector<HerFile>& files) {
        int ready[2];
        int release[2];
        if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::close(ready[0]);
            ::close(release[1]);
            if (::setgroups(0, nullptr) != 0 || ::setgid(stranger) != 0 ||
                ::setuid(stranger) != 0) {
                ::_exit(1);
            }
            for (const HerFile& file : files) {
                const int fd = holdfile(file);
                if (fd < 0 || ::dup2(fd, file.number) != file.number) ::_exit(1);
                if (file.how == Holding::removed && ::unlink(file.path.c_str()) != 0) ::_exit(1);
            }
            char byte = 1;
            if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
            (void)::read(release[0], &byte, 1);
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(release[0]);
        release_ = release[1];
        char byte = 0;
        holding_ = pid_ > 0 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    HerProcess(const HerProcess&) = delete;
    HerProcess& operator=(const HerProcess&) = delete;
    ~HerProcess() {
        if (release_ >= 0) ::close(release_);
        if (pid_ > 0) ::waitpid(pid_, nullptr, 0);
    }

    bool holding() const { return holding_; }
    // The link of /proc to what she holds at the number.
    std::string link(int number) const {
        return "/proc/" + std::to_string(pid_) + "/fd/" + std::to_string(number);
    }

private:
    // In the child, as her: the file opened as it says, -1 where it cannot be. Her namespace is
    // made once, at the first file that needs it.
    static int holdfile(const HerFile& file) {
        if (file.how == Holding::mountedat) {
            static const bool ownnamespace =
                ::unshare(CLONE_NEWUSER | CLONE_NEWNS) == 0 &&
                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
            if (!ownnamespace ||
                ::mount(file.path.c_str(), file.at.c_str(), nullptr, MS_BIND, nullptr) != 0) {
                return -1;
            }
            return ::open(file.at.c_str(), O_RDONLY);
        }
        int ends[2];
        if (file.how == Holding::pipe) return ::pipe(ends) == 0 ? ends[0] : -1;
        const int fd = ::open(file.path.c_str(), O_RDONLY);
        if (file.how != Holding::memfd || fd < 0) return fd;
        const int copy = ::memfd_create("her", 0);
        struct stat status {};
        if (copy < 0 || ::fstat(fd, &status) != 0 ||
            ::sendfile(copy, fd, nullptr, static_cast<size_t>(status.st_size)) != status.st_size) {
            return -1;
        }
        return copy;
    }

    pid_t pid_ = -1;
    int release_ = -1;
    bool holding_ = false;
};

// Her library and script lying in the shared folder, refused by their names, are refused too
// through a link of /proc to a process of hers that holds them open, and so are her library that
// has no name any more and her library and script copied into memfds, which never had one; the
// user's own library she holds open is loaded through it. Her pipe is no program, as for the
// system's start (EACCES).
TEST_F(SharedWorkingFolder, HerCodeIsRefusedThroughHerProcesssDescriptors) {
    if (!shereaches()) GTEST_SKIP() << "user " << stranger << " cannot reach " << folder.path();
    for (const char* name : {"her.so", "own.so", "her.so.gone"}) {
        std::filesystem::copy_file(OSTREL_NATIVECALLFIXTURE, path(name));
    }
    for (const char* name : {"her.so", "her.so.gone"}) {
        ASSERT_EQ(::chown(path(name).c_str(), stranger, stranger), 0);
    }
    plant("herprog", "#!/bin/sh\n: > " + path("herprog.ran") + "\n");
    ASSERT_EQ(::chmod(path("herprog").c_str(), 0755), 0);
    const HerProcess hers({{path("her.so"), 50},
                           {path("herprog"), 51},
                           {path("her.so.gone"), 52, Holding::removed},
                           {path("own.so"), 53},
                           {path("her.so"), 54, Holding::memfd},
                           {path("herprog"), 55, Holding::memfd},
                           {"", 56, Holding::pipe}});
    ASSERT_TRUE(hers.holding());
    const std::string missing = "No such file or directory";
    const std::pair<std::string, std::string> cases[] = {
        {"calllibrary('" + hers.link(50) + "', 'int fixture_negate(int)', 5)",
         "loading library failed: " + hers.link(50)},
        {"loadlibrary('" + hers.link(50) + "')", "loading library failed: " + hers.link(50)},
        {"uselibrary('" + hers.link(50) + "')", "library not found: " + hers.link(50) +
                                                    " (refused " + hers.link(50) +
                                                    ": another user owns it or may change it)"},
        {"shellexecutecommand('" + hers.link(51) + "')", missing},
        {"loadlibrary('" + hers.link(52) + "')", "loading library failed: " + hers.link(52)},
        {"loadlibrary('" + hers.link(54) + "')", "loading library failed: " + hers.link(54)},
        {"shellexecutecommand('" + hers.link(55) + "')", missing},
        {"shellexecutecommand('" + hers.link(56) + "')", "Permission denied"},
        {"loadlibrary('" + hers.link(56) + "')", "loading library failed: " + hers.link(56)},
    };
    for (const auto& [script, error] : cases) {
        SCOPED_TRACE(script);
        const std::string line = "console Line 1 Col 1 " + error;
        EXPECT_EQ(runwithin({script}).output, line + "\n<error> " + line + "\n");
    }
    EXPECT_EQ(
        runwithin({"calllibrary('" + hers.link(53) + "', 'int fixture_negate(int)', 5)"}).output,
        "-5\n");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(path("herprog.ran")));
}

// Her library and script in the shared folder, held by a process of hers through a bind mount
// of her own namespace at the name of a file of root's in a folder of root's: her link's text
// gives that name, which here leads to root's file, not to hers; hers stays refused.
TEST_F(SharedWorkingFolder, HerCodeHeldAtAnotherNameInHerNamespaceIsRefused) {
    std::filesystem::copy_file(OSTREL_NATIVECALLFIXTURE, path("her.so"));
    ASSERT_EQ(::chown(path("her.so").c_str(), stranger, stranger), 0);
    plant("herprog", "#!/bin/sh\n: > " + path("herprog.ran") + "\n");
    ASSERT_EQ(::chmod(path("herprog").c_str(), 0755), 0);
    folder.writefile("app/root.so", "root's");
    folder.writefile("app/rootprog", "root's");
    const HerProcess hers({{path("her.so"), 50, Holding::mountedat, path("app/root.so")},
                           {path("herprog"), 51, Holding::mountedat, path("app/rootprog")}});
    if (!hers.holding()) GTEST_SKIP() << "no user and mount namespace for another user here";
    const std::pair<std::string, std::string> cases[] = {
        {"loadlibrary('" + hers.link(50) + "')", "loading library failed: " + hers.link(50)},
        {"shellexecutecommand('" + hers.link(51) + "')", "No such file or directory"},
    };
    for (const auto& [script, error] : cases) {
        SCOPED_TRACE(script);
        const std::string line = "console Line 1 Col 1 " + error;
        EXPECT_EQ(runwithin({script}).output, line + "\n<error> " + line + "\n");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(path("herprog.ran")));
}

}  // namespace
}  // namespace ostrel::testing
