#include "platform/desktop/keyloans.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <vector>

namespace ostrel::platform {

// Found by the tests' messages beside the type.
void PrintTo(const KeyLoans::Next& next, std::ostream* out) {
    *out << "{" << next.keycode << ", " << next.bind << ", "
         << std::chrono::duration_cast<std::chrono::milliseconds>(next.wait).count() << " ms}";
}

namespace {

using namespace std::chrono_literals;
using Next = KeyLoans::Next;

constexpr KeySymbolNumber iota = 0x7E9;
constexpr KeySymbolNumber omicron = 0x7EF;
constexpr KeySymbolNumber tau = 0x7F4;

const KeyLoans::Clock::time_point start{};

// Lends what next chooses, pressing and releasing the key at `now`.
Next typeat(KeyLoans& loans, KeySymbolNumber symbol, const std::vector<int>& free,
            KeyLoans::Clock::time_point now) {
    const Next next = loans.next(symbol, free, now);
    if (next.bind) loans.lent(next.keycode, symbol, now);
    if (next.keycode != 0) {
        loans.pressed(next.keycode);
        loans.released(next.keycode, now);
    }
    return next;
}

// A run with one keycode of its own and none free binds it anew for the next character only once
// the receiver has had the time to read the last key on it, and never while its key is down.
TEST(KeyLoans, TheOnlyKeycodeIsBoundAnewOnceItsKeyHasBeenRead) {
    KeyLoans loans;
    EXPECT_EQ(typeat(loans, iota, {200}, start), (Next{200, true, {}}));
    EXPECT_EQ(loans.next(iota, {}, start + 10ms), (Next{200, false, {}}));
    EXPECT_EQ(loans.next(omicron, {}, start + 100ms), (Next{0, false, 300ms}));
    EXPECT_EQ(loans.next(omicron, {}, start + 399ms), (Next{0, false, 1ms}));
    EXPECT_EQ(loans.next(omicron, {}, start + 400ms), (Next{200, true, {}}));
    loans.pressed(200);
    EXPECT_EQ(loans.next(omicron, {}, start + 2s), Next{});
    loans.released(200, start + 2s);
    EXPECT_EQ(loans.next(omicron, {}, start + 2s + 400ms), (Next{200, true, {}}));
    // Nothing of its own and nothing free: no keycode ever.
    EXPECT_EQ(KeyLoans().next(iota, {}, start + 1h), Next{});
}

// The receiver's time counts from the last release of the key, not from the binding: a keycode
// whose character was typed again late, its key held a while, waits out the time from when that
// key went up.
TEST(KeyLoans, TheTimeCountsFromTheLastRelease) {
    KeyLoans loans;
    EXPECT_EQ(typeat(loans, iota, {200}, start), (Next{200, true, {}}));
    EXPECT_EQ(loans.next(iota, {}, start + 300ms), (Next{200, false, {}}));
    loans.pressed(200);
    loans.released(200, start + 350ms);
    EXPECT_EQ(loans.next(omicron, {}, start + 500ms), (Next{0, false, 250ms}));
    EXPECT_EQ(loans.next(omicron, {}, start + 749ms), (Next{0, false, 1ms}));
    EXPECT_EQ(loans.next(omicron, {}, start + 750ms), (Next{200, true, {}}));
}

// Free keycodes go first while fewer than eight are borrowed; then the keycodes take their turns,
// the one typed again last.
TEST(KeyLoans, TurnsOfEight) {
    KeyLoans loans;
    const std::vector<int> free{100, 101, 102, 103, 104, 105, 106, 107, 108};
    KeyLoans::Clock::time_point now = start;
    for (int index = 0; index < 8; ++index) {
        now += 40ms;
        const std::vector<int> left(free.begin() + index, free.end());
        EXPECT_EQ(typeat(loans, 0x1000 + index, left, now), (Next{100 + index, true, {}}));
    }
    now += 40ms;
    EXPECT_EQ(typeat(loans, 0x1000, {108}, now), (Next{100, false, {}}));
    // 101's turn, typed at 80 ms; faster than eight characters take, it waits.
    now += 40ms;
    EXPECT_EQ(loans.next(tau, {108}, now), (Next{0, false, 80ms}));
    EXPECT_EQ(typeat(loans, tau, {108}, now + 80ms), (Next{101, true, {}}));
    EXPECT_EQ(loans.loans().back().symbol, tau);
    EXPECT_EQ(loans.loans().size(), 8u);
}

// A keycode that another program bound since leaves the turns; one that still holds only the
// run's keysym stays.
TEST(KeyLoans, KeycodesTakenMeanwhileAreForgotten) {
    KeyLoans loans;
    typeat(loans, iota, {8, 9}, start);
    typeat(loans, omicron, {9}, start);
    KeymapTable table{8, 2, {iota, iota, omicron, 0xFFD2}};
    EXPECT_EQ(loans.forgettaken(table), std::vector<int>{9});
    ASSERT_EQ(loans.loans().size(), 1u);
    EXPECT_EQ(loans.loans().front().keycode, 8);
    EXPECT_EQ(loans.forgettaken(table), std::vector<int>{});
}

}  // namespace
}  // namespace ostrel::platform
