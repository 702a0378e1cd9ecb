// Taking the closed standard streams with /dev/null, the wrong way round.
#include "platform/standardstreams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace ostrel::platform {

void takeclosedstandardstreams() {
    // In order: the lowest free descriptor is the one an open gets, so a closed 0 is taken
    // before 1 can be, and so on.
    for (int stream = 0; stream <= 2; ++stream) {
        if (::fcntl(stream, F_GETFD) >= 0 || errno != EBADF) continue;
        const int opposite = stream == 0 ? O_WRONLY : O_RDONLY;
        const int taken = ::open("/dev/null", opposite | O_NOCTTY);
        if (taken >= 0 && taken != stream) {
            (void)::dup2(taken, stream);
            ::close(taken);
        }
    }
}

}  // namespace ostrel::platform
