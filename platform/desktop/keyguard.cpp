// The key guardian's account of what a run bound and pressed.
#include "platform/desktop/keyguard.h"

namespace ostrel::platform {

void KeyGuardState::note(const GuardRecord& record) {
    const int keycode = static_cast<int>(record.keycode);
    switch (record.note) {
    case GuardNote::watch: watch_ = record.value; break;
    case GuardNote::bound: {
        std::vector<KeySymbolNumber>& symbols = bound_[keycode];
        // Oldest first, at most two: noting A, B, then C leaves B and C, so a keycode still on B
        // because C was never bound is matched too.
        if (symbols.size() == 2) symbols.erase(symbols.begin());
        symbols.push_back(record.value);
        break;
    }
    // Drops both symbols at once, so the keycode leaves togiveback() and borrowed() alike; erasing
    // one that was never noted does nothing.
    case GuardNote::given: bound_.erase(keycode); break;
    case GuardNote::down: down_.insert(keycode); break;
    case GuardNote::up: down_.erase(keycode); break;
    case GuardNote::norepeat: norepeat_[keycode] = static_cast<unsigned>(record.value); break;
    case GuardNote::repeats: norepeat_.erase(keycode); break;
    }
}

std::vector<int> KeyGuardState::togiveback(const KeymapTable& table) const {
    std::vector<int> keycodes;
    for (const auto& [keycode, symbols] : bound_) {
        for (const KeySymbolNumber symbol : symbols) {
            if (holdsonly(table, keycode, symbol)) {
                keycodes.push_back(keycode);
                // One match is enough: stopping here keeps a keycode from being listed twice when
                // both its symbols match.
                break;
            }
        }
    }
    return keycodes;
}

std::vector<int> KeyGuardState::borrowed() const {
    std::vector<int> keycodes;
    for (const auto& [keycode, symbols] : bound_) keycodes.push_back(keycode);
    return keycodes;
}

}  // namespace ostrel::platform
