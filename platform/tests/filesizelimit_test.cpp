// The file size limit's signal told from every other SIGXFSZ: a write past the limit fails with
// EFBIG and the program goes on, while one another program sends, or one the program raises at
// itself, ends it as the signal's default does; a program started to ignore the signal keeps
// ignoring it. Each case runs in a child, which the test signals between two messages.
#include "platform/filesizelimit.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/tests/scratchfolder.h"

namespace ostrel::platform {
namespace {

using ostrel::testing::ScratchFolder;

// Whether a write past a limit of 10 bytes fails with EFBIG rather than ending the process.
bool writepastlimitfails(const std::string& path) {
    const struct rlimit limit = {10, 10};
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0 || ::setrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    const char bytes[100] = {};
    ssize_t put;
    while ((put = ::write(fd, bytes, sizeof bytes)) > 0) {}
    const bool refused = put < 0 && errno == EFBIG;
    ::close(fd);
    return refused;
}

TEST(FileSizeLimit, OnlyTheLimitsOwnSignalFailsAWriteAndOthersEndTheProgram) {
    ScratchFolder scratch;
    enum class Sender { limit, another, raised, ignoredanother };
    struct Case {
        const char* name;
        Sender sender;
        int endedby;  // the signal that ends the child, 0 where it goes on to its end
    };
    const Case cases[] = {
        {"a write past the limit", Sender::limit, 0},
        {"another program's kill", Sender::another, SIGXFSZ},
        {"the program's own raise", Sender::raised, SIGXFSZ},
        {"another program's kill, ignored from the start", Sender::ignoredanother, 0},
    };
    for (const Case& c : cases) {
        int ready[2], sent[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(sent), 0);
        const pid_t child = ::fork();
        if (child == 0) {
            ::alarm(20);
            // The signal's default would leave a core file.
            const struct rlimit nocore = {0, 0};
            ::setrlimit(RLIMIT_CORE, &nocore);
            if (c.sender == Sender::ignoredanother) ::signal(SIGXFSZ, SIG_IGN);
            failwritespastfilesizelimit();
            if (::write(ready[1], "r", 1) != 1) ::_exit(2);
            if (c.sender == Sender::raised) ::raise(SIGXFSZ);
            if (c.sender == Sender::limit && !writepastlimitfails(scratch.file("limited"))) {
                ::_exit(3);
            }
            char byte;
            while (::read(sent[0], &byte, 1) < 0 && errno == EINTR) {}
            struct sigaction kept {};
            ::sigaction(SIGXFSZ, nullptr, &kept);
            if (c.sender == Sender::ignoredanother && kept.sa_handler != SIG_IGN) ::_exit(4);
            ::_exit(0);
        }
        ASSERT_GT(child, 0);
        char byte = 0;
        EXPECT_EQ(::read(ready[0], &byte, 1), 1) << c.name;
        if (c.sender == Sender::another || c.sender == Sender::ignoredanother) {
            EXPECT_EQ(::kill(child, SIGXFSZ), 0) << c.name;
        }
        // The signal is the child's before this byte is.
        EXPECT_EQ(::write(sent[1], "s", 1), 1) << c.name;
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child) << c.name;
        for (int fd : {ready[0], ready[1], sent[0], sent[1]}) ::close(fd);
        if (c.endedby == 0) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << c.name << ": status " << status;
        } else {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.endedby)
                << c.name << ": status " << status;
        }
    }
}

}  // namespace
}  // namespace ostrel::platform
