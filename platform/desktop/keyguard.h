// What a run that sends keys tells its key guardian, a process of its own (ostrelkeyguardian
// beside the program), and what the guardian makes of it. The run notes every keycode before it
// binds it, every key before it presses it and every key before it turns its auto-repeat off;
// when the socket between them closes, however the run ended (a signal, a crash, its display
// connection broken), the guardian gives back the keycodes that still hold what the run bound
// there, releases the keys left down and turns their auto-repeat on again. The run notes a
// keycode given back, a key released or its repeat turned on only once the server has answered
// after it.
// No X calls here.
#pragma once

#include <csignal>
#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "platform/desktop/keymaptable.h"

namespace ostrel::platform {

enum class GuardNote : uint32_t {
    // value: a window of the run's display connection, destroyed only once the server has done
    // every request the run sent.
    watch,
    // The keycode is about to be bound to the keysym in value.
    bound,
    // The keycode is not the run's any more: it gave it back, or another program took it.
    given,
    // The keycode is about to be pressed, or it was released.
    down,
    up,
    // The keycode's auto-repeat is about to be turned off (value: its explicit components in the
    // keyboard's description, as they are to be again), or it was turned on again.
    norepeat,
    repeats,
};

// The signals that end a process and that are sent to stop a script: `pkill ostrel` reaches the
// guardian with its run. While the run lives the guardian only notes the first of them; once the
// run has gone and the guardian gave back what it left, that signal ends the guardian. The run
// starts the guardian with these blocked, so that none comes before the guardian can note it.
inline constexpr int outlastedsignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE, SIGTERM,   SIGALRM,
                                           SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF};
// Job control's stops, which the guardian ignores: stopped when its run ends, it would give back
// nothing until continued. Blocked at the start too.
inline constexpr int ignoredsignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// One note, sent whole over a stream socket.
struct GuardRecord {
    GuardNote note = GuardNote::watch;
    uint32_t keycode = 0;
    uint64_t value = 0;
};

class KeyGuardState {
public:
    void note(const GuardRecord& record);
    // Nothing bound, nothing down, no auto-repeat off: the run gave all back itself.
    bool clean() const { return bound_.empty() && down_.empty() && norepeat_.empty(); }
    uint64_t watchwindow() const { return watch_; }
    // The keycodes that hold only what the run bound on them, at any of its last two bindings
    // (the run may have ended between noting a new binding and making it).
    std::vector<int> togiveback(const KeymapTable& table) const;
    // Every keycode the run noted bound and not given back, whatever it holds now: each comes off
    // the list of borrowed keycodes, as at the run's own end, or it stays listed for good.
    std::vector<int> borrowed() const;
    const std::set<int>& keysdown() const { return down_; }
    // The keycodes whose auto-repeat the run turned off and was not seen to turn on again, with
    // their explicit components as they were.
    const std::map<int, unsigned>& keysnotrepeating() const { return norepeat_; }

private:
    std::map<int, std::vector<KeySymbolNumber>> bound_;
    std::set<int> down_;
    std::map<int, unsigned> norepeat_;
    uint64_t watch_ = 0;
};

}  // namespace ostrel::platform
