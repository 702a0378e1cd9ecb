// The turns of the borrowed keycodes and the time each keeps its binding.
#include "platform/desktop/keyloans.h"

#include <algorithm>

namespace ostrel::platform {

KeyLoans::Next KeyLoans::next(KeySymbolNumber symbol, const std::vector<int>& free,
                              Clock::time_point now) {
    for (auto loan = loans_.begin(); loan != loans_.end(); ++loan) {
        if (loan->symbol != symbol) continue;
        // Copied first, since erase invalidates the iterator; moving the loan to the back keeps
        // the deque in order of use, the longest unused at the front.
        const Loan again = *loan;
        loans_.erase(loan);
        loans_.push_back(again);
        return {again.keycode, false, {}};
    }
    // Nothing is recorded here: the loan starts only with lent(), so asking again without it can
    // offer the same keycode.
    if (loans_.size() < turns && !free.empty()) return {free.front(), true, {}};
    // A key held down is bound anew at no time: its release would type the new character.
    const auto turn = std::ranges::find(loans_, false, &Loan::down);
    if (turn == loans_.end()) return {};
    const Clock::duration since = now - turn->released;
    if (since >= readtime) return {turn->keycode, true, {}};
    // A key released 150 ms ago gives a wait of 250 ms.
    return {0, false, readtime - since};
}

void KeyLoans::lent(int keycode, KeySymbolNumber symbol, Clock::time_point now) {
    // One keycode has one loan, so a rebinding replaces the old one. Taking now as its release
    // makes a keycode that was bound but never pressed wait out readtime as well.
    std::erase_if(loans_, [keycode](const Loan& loan) { return loan.keycode == keycode; });
    loans_.push_back({keycode, symbol, now, false});
}

std::vector<int> KeyLoans::forgettaken(const KeymapTable& table) {
    std::vector<int> taken;
    std::erase_if(loans_, [&](const Loan& loan) {
        if (holdsonly(table, loan.keycode, loan.symbol)) return false;
        taken.push_back(loan.keycode);
        return true;
    });
    return taken;
}

void KeyLoans::pressed(int keycode) {
    for (Loan& loan : loans_) {
        if (loan.keycode == keycode) loan.down = true;
    }
}

void KeyLoans::released(int keycode, Clock::time_point now) {
    for (Loan& loan : loans_) {
        if (loan.keycode != keycode) continue;
        loan.down = false;
        loan.released = now;
    }
}

}  // namespace ostrel::platform
