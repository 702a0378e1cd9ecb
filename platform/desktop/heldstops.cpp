// Holding back job control's stops with a handler that only notes them: blocking them would hold
// them back in this thread alone, and the kernel gives a signal sent to the process to any
// thread that does not block it.
#include "platform/desktop/heldstops.h"

namespace ostrel::platform {

namespace {

// The stop that came during the hold; 0 for none. A global because the handler reaches nothing
// else; one hold at a time, in the thread that sends keys.
volatile sig_atomic_t heldstop = 0;

extern "C" void notestop(int signal) {
    heldstop = signal;
}

}  // namespace

// A stop the run ignores stays ignored.
HeldStops::HeldStops() {
    heldstop = 0;
    struct sigaction noting {};
    noting.sa_handler = notestop;
    sigemptyset(&noting.sa_mask);
    noting.sa_flags = SA_RESTART;
    for (size_t index = 0; index < std::size(stops); ++index) {
        sigaction(stops[index], nullptr, &previous_[index]);
        if (previous_[index].sa_handler == SIG_DFL) sigaction(stops[index], &noting, nullptr);
    }
}

HeldStops::~HeldStops() {
    for (size_t index = 0; index < std::size(stops); ++index)
        sigaction(stops[index], &previous_[index], nullptr);
    if (heldstop != 0) raise(heldstop);
}

}  // namespace ostrel::platform
