// Job control's stops (Ctrl+Z, SIGTTIN, SIGTTOU) held back while the run holds the X server: a
// run stopped then would hold it for as long as it stays stopped, and every other program on the
// display, the terminal to continue it from among them, would wait with it. A stop that comes
// meanwhile stops the run once the hold has ended. SIGSTOP cannot be held back.
#pragma once

#include <csignal>
#include <iterator>

namespace ostrel::platform {

class HeldStops {
public:
    HeldStops();
    HeldStops(const HeldStops&) = delete;
    HeldStops& operator=(const HeldStops&) = delete;
    // The dispositions as they were, then the stop that came meanwhile.
    ~HeldStops();

private:
    static constexpr int stops[] = {SIGTSTP, SIGTTIN, SIGTTOU};
    struct sigaction previous_[std::size(stops)] = {};
};

}  // namespace ostrel::platform
