#include "platform/desktop/keyguard.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace ostrel::platform {
namespace {

constexpr KeySymbolNumber zhe = 0x1000416;
constexpr KeySymbolNumber iota = 0x10003B9;

// Keycodes 8 to 15, four keysyms a key, the given ones bound.
KeymapTable keymap(std::vector<std::pair<int, std::vector<KeySymbolNumber>>> bound) {
    KeymapTable table{8, 4, std::vector<KeySymbolNumber>(8 * 4, 0)};
    for (const auto& [keycode, symbols] : bound) {
        std::copy(symbols.begin(), symbols.end(), table.symbols.begin() + (keycode - 8) * 4);
    }
    return table;
}

TEST(KeyGuard, GivesBackOnlyWhatStillHoldsTheRunsBinding) {
    KeyGuardState state;
    EXPECT_TRUE(state.clean());
    state.note({GuardNote::watch, 0, 0x200001});
    EXPECT_TRUE(state.clean());
    EXPECT_EQ(state.watchwindow(), 0x200001u);
    for (const int keycode : {8, 9, 10, 11, 12})
        state.note({GuardNote::bound, uint32_t(keycode), zhe});
    // Rebound in turn: the run may have ended before or after the new binding took.
    state.note({GuardNote::bound, 9, iota});
    state.note({GuardNote::bound, 10, iota});
    state.note({GuardNote::given, 12, 0});
    EXPECT_FALSE(state.clean());
    const KeymapTable table = keymap({
        {8, {zhe, zhe, zhe, zhe}},  // as bound
        {9, {zhe, zhe}},            // the new binding did not take
        {10, {iota, 0, iota}},      // it did
        {11, {zhe, 'x'}},           // another program bound it since
        {12, {zhe, zhe}},           // given back, then bound by another run
    });
    EXPECT_EQ(state.togiveback(table), (std::vector<int>{8, 9, 10}));
    // Off the list go all but the one given back, 11 too, which is no longer the run's to empty.
    EXPECT_EQ(state.borrowed(), (std::vector<int>{8, 9, 10, 11}));
    EXPECT_EQ(state.togiveback(keymap({})), std::vector<int>{});
    // A third binding forgets the first.
    state.note({GuardNote::bound, 9, 'y'});
    EXPECT_EQ(state.togiveback(keymap({{9, {zhe}}})), std::vector<int>{});
}

TEST(KeyGuard, KeysLeftDown) {
    KeyGuardState state;
    state.note({GuardNote::down, 50, 0});
    state.note({GuardNote::down, 38, 0});
    state.note({GuardNote::up, 38, 0});
    EXPECT_EQ(state.keysdown(), (std::set<int>{50}));
    EXPECT_FALSE(state.clean());
    state.note({GuardNote::up, 50, 0});
    EXPECT_TRUE(state.clean());
}

// A key whose repeat the run turned off, with its explicit components as they were, until it is
// noted on again; noted off again, the components of the last note count.
TEST(KeyGuard, RepeatTurnedOff) {
    KeyGuardState state;
    state.note({GuardNote::norepeat, 38, 0x1});
    state.note({GuardNote::norepeat, 39, 0x0});
    state.note({GuardNote::repeats, 38, 0});
    EXPECT_FALSE(state.clean());
    EXPECT_EQ(state.keysnotrepeating(), (std::map<int, unsigned>{{39, 0x0}}));
    state.note({GuardNote::norepeat, 39, 0x21});
    EXPECT_EQ(state.keysnotrepeating(), (std::map<int, unsigned>{{39, 0x21}}));
    state.note({GuardNote::repeats, 39, 0});
    EXPECT_TRUE(state.clean());
}

}  // namespace
}  // namespace ostrel::platform
