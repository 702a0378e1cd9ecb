// Appending to a file that the environment names (a log, a recording), through the guarded write
// of atomicfile.h rather than a plain open: in a shared folder (sticky and world-writable, as
// /tmp) another user's link is not followed and her file is not written, and the bytes reach the
// system in one write, which a failure takes off again.
#pragma once

#include <string>

namespace ostrel::platform {

// Appends the bytes to the file, which is created when missing (mode 0666 less the umask). False
// where the write is refused or fails; the file then keeps the bytes it had.
bool appendtofile(const std::string& path, const std::string& bytes);

}  // namespace ostrel::platform
