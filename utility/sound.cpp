// The beep as the terminal's bell, and speech through the speech program.
#include "utility/sound.h"

#include <unistd.h>

#include <vector>

#include "platform/process.h"

namespace vivuzaderez {

void messagebeep(uint32_t /*sound*/) {
    // The terminal has one sound only.
    if (isatty(STDERR_FILENO) == 1) {
        const ssize_t ignored = write(STDERR_FILENO, "\a", 1);
        static_cast<void>(ignored);
    }
}

int32_t speaktext(const std::string& text) {
    // "--" ends the options, so a text that begins with "-" is spoken, not read as one.
    const std::vector<std::string> argv = {speechprogram, "--", text};
    int32_t exitcode = 0;
    return ostrel::platform::runprogram(speechprogram, argv, nullptr, nullptr, exitcode);
}

}  // namespace vivuzaderez
