// Which programs a binfmt_misc handler of this system takes, as the system matches them before it
// runs a binary itself: among the handlers enabled in /proc/sys/fs/binfmt_misc, one known by the
// ending of the name the program is started by, or one by bytes of its start under a mask (an
// emulator's for another machine's binaries, an AppImage runner's for binaries of this one).
#pragma once

#include <cstddef>
#include <string>

namespace ostrel::platform {

// How many bytes of a program's start the system matches handlers against; those past a shorter
// file's end count as zeros.
inline constexpr size_t binfmtstartsize = 256;

// Whether an enabled handler takes the program started by name whose first bytes are start. False
// where binfmt_misc is off or cannot be read.
bool binfmthandlertakes(const std::string& name, const unsigned char (&start)[binfmtstartsize]);

// Whether an enabled handler known by a name's ending takes a program started by name, whatever
// its bytes. False where binfmt_misc is off or cannot be read.
bool binfmtendingtaken(const std::string& name);

}  // namespace ostrel::platform
