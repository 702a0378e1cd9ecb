#include "platform/standardstreams.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <functional>
#include <iostream>
#include <string>

#include "platform/tests/emptiedfolder.h"
#include "platform/tests/scratchfolder.h"

namespace ostrel::platform {
namespace {

using namespace ostrel::testing;

// Whether the stream's own transfer (a read of standard input, a write of the others) fails as
// on a closed descriptor.
bool failslikeclosed(int stream) {
    char byte = 'x';
    const ssize_t done = stream == 0 ? ::read(stream, &byte, 1) : ::write(stream, &byte, 1);
    return done < 0 && errno == EBADF;
}

// Closed standard streams are taken, also where there is no /dev/null to take them with (a bare
// chroot): the next file opened is none of them, and each fails as the closed stream would.
TEST(StandardStreams, ClosedStreamsAreTakenSoThatNoFileBecomesThem) {
    ScratchFolder scratch;
    const std::string file = scratch.file("opened");
    struct Case {
        const char* name;
        std::function<bool()> prepare;
    } cases[] = {{"with /dev/null", [] { return true; }},
                 {"without /dev", [] { return emptyfolder("/dev"); }}};
    for (const Case& c : cases) {
        const int code = exitcodeinchild([&] {
            if (!c.prepare()) return 77;
            for (int stream = 0; stream <= 2; ++stream) ::close(stream);
            takeclosedstandardstreams();
            int failures = 0;
            for (int stream = 0; stream <= 2; ++stream) {
                if (!failslikeclosed(stream)) failures |= 1 << stream;
            }
            const int opened = ::open(file.c_str(), O_WRONLY | O_CREAT, 0600);
            return opened > 2 ? failures : failures | 8;
        });
        if (code == 77) {
            std::cout << "[ SKIPPED  ] " << c.name << ": cannot be set up here\n";
            continue;
        }
        EXPECT_EQ(code, 0) << c.name;
    }
}

}  // namespace
}  // namespace ostrel::platform
