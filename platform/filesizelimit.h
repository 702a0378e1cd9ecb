// The file size limit (ulimit -f, as quotas and service managers set it): a write past it is a
// refusal the call reports, as on a full disk, not the end of the program.
#pragma once

#include <signal.h>

namespace ostrel::platform {

// Whether a SIGXFSZ is the system's answer to a write of this process past the limit, rather than
// a signal another program sent. Async-signal-safe.
bool isfilesizelimitsignal(const siginfo_t& info);

// For the main of a program that catches no SIGXFSZ itself, before it writes a file: a write past
// the limit then fails with EFBIG, while a SIGXFSZ another program sends still ends the program
// by its default action. One it was started to ignore stays ignored.
void failwritespastfilesizelimit();

}  // namespace ostrel::platform
