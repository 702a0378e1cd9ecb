// The run's side of its key guardian (keyguard.h): the guardian process is started on the first
// note, beside the program, in a session of its own so that a signal sent to the run's process
// group (Ctrl+C in a terminal) does not end it too. Without the guardian's program, or when it
// cannot start, notes go nowhere and the run still gives back what it bound when it ends
// normally.
#pragma once

#if defined(OSTREL_HAVE_XTEST)
#include <X11/Xlib.h>
#include <sys/types.h>

#include "platform/desktop/keyguard.h"

namespace ostrel::platform {

// The guardian's program, in the program's folder.
inline constexpr const char* keyguardianfile = "ostrelkeyguardian";

class KeyGuardian {
public:
    explicit KeyGuardian(Display* display) : display_(display) {}
    KeyGuardian(const KeyGuardian&) = delete;
    KeyGuardian& operator=(const KeyGuardian&) = delete;
    // Closing the socket tells the guardian that the run has ended.
    ~KeyGuardian();

    // Sent before the step it announces, so that the guardian knows of it whenever the run ends.
    void note(GuardNote note, int keycode, KeySymbolNumber value = 0);

private:
    bool start();
    void send(const GuardRecord& record);

    Display* display_;
    int socket_ = -1;
    bool tried_ = false;
    Window watch_ = 0;
};

}  // namespace ostrel::platform
#endif
