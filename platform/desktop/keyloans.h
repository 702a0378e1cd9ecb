// The keycodes a run borrowed to type characters that no key of the layout types, and the choice
// of the keycode the next such character is typed through: at most eight borrowed at a time, each
// bound in turn, and one bound anew only once the receiver has had the time to read the last key
// pressed on it. The receiver looks a key up when it reads the event, with the keymap of that
// moment: bound anew before, the key types the new character. No X calls: the keymap and the
// time are the caller's.
#pragma once

#include <chrono>
#include <cstddef>
#include <deque>
#include <vector>

#include "platform/desktop/keymaptable.h"

namespace ostrel::platform {

class KeyLoans {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t turns = 8;
    // As long as eight characters take to type, the time a borrowed keycode is rebound after at
    // the earliest while all eight are borrowed and typed in turn.
    static constexpr std::chrono::milliseconds readtime{400};

    struct Loan {
        int keycode = 0;
        KeySymbolNumber symbol = 0;
        // The last release of its key that the server confirmed; none since while `down`.
        Clock::time_point released;
        bool down = false;
    };
    // The keycode for a character: one to press (bound to its keysym first where `bind`), else 0
    // and the time until one of the run's own can be bound anew, zero where none ever can.
    struct Next {
        int keycode = 0;
        bool bind = false;
        Clock::duration wait{};
        bool operator==(const Next&) const = default;
    };

    // The keycode already bound to the keysym, which then takes its turn last; else a free
    // keycode while fewer than eight are borrowed; else (or when none is free) the run's own
    // keycode whose turn has come, once the receiver has had the time to read its last key.
    Next next(KeySymbolNumber symbol, const std::vector<int>& free, Clock::time_point now);
    // The keycode was bound to the keysym: it takes its turn last.
    void lent(int keycode, KeySymbolNumber symbol, Clock::time_point now);
    // The keycodes that no longer hold only what the run bound there, another program having
    // bound them since: no longer the run's to bind or give back, taken out of the turns.
    std::vector<int> forgettaken(const KeymapTable& table);
    void pressed(int keycode);
    void released(int keycode, Clock::time_point now);
    const std::deque<Loan>& loans() const { return loans_; }

private:
    std::deque<Loan> loans_;
};

}  // namespace ostrel::platform
