// Taking the closed standard streams with /dev/null, the wrong way round.
#include "platform/standardstreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/gate.h"

namespace ostrel::platform {

namespace {

// A descriptor on which what the stream does fails: /dev/null opened the other way round, else
// (no /dev, as in a bare chroot) a descriptor of the root folder that is for neither reading nor
// writing.
int failingdescriptor(int stream) {
    const int null = stream == 0 ? gate::openforwriting("/dev/null", O_WRONLY | O_NOCTTY, 0)
                                 : gate::openforreading("/dev/null", O_RDONLY | O_NOCTTY);
    return null >= 0 ? null : gate::openforreading("/", O_PATH | O_DIRECTORY);
}

}  // namespace

void takeclosedstandardstreams() {
    // In order: the lowest free descriptor is the one an open gets, so a closed 0 is taken
    // before 1 can be, and so on.
    for (int stream = 0; stream <= 2; ++stream) {
        if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
        const int taken = failingdescriptor(stream);
        if (taken >= 0 && taken != stream) {
            (void)::dup2(taken, stream);
            ::close(taken);
        }
    }
}

}  // namespace ostrel::platform
