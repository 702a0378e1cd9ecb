#include "platform/desktop/keymaptable.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace ostrel::platform {
namespace {

using Columns = std::array<KeySymbolNumber, 6>;

// A table of keycodes 8 to 99 as a server gives it, six keysyms a key, from the keys given.
KeymapTable table(const std::map<int, Columns>& keys) {
    KeymapTable made;
    made.firstcode = 8;
    made.perkey = 6;
    made.symbols.assign(92 * 6, 0);
    for (const auto& [code, columns] : keys) {
        std::copy(columns.begin(), columns.end(), made.symbols.begin() + (code - 8) * 6);
    }
    return made;
}

constexpr KeySymbolNumber level3 = 0xFE03;
constexpr KeySymbolNumber euro = 0x20AC;

// A German layout in part: the keys' first group twice, then AltGr's levels.
const std::map<int, Columns> german{
    {10, {'1', '!', '1', '!', 0xB9, 0xA1}}, {11, {'2', '"', '2', '"', 0xB2, 0}},
    {24, {'q', 'Q', 'q', 'Q', '@', 0}},     {26, {'e', 'E', 'e', 'E', euro, 'E'}},
    {48, {0xE4, 0xC4, 0xE4, 0xC4, 0, 0}},   {92, {level3, 0, level3, 0, 0, 0}},
};

TEST(KeymapTable, TheKeyAndLevelThatTypeACharacter) {
    const KeymapTable de = table(german);
    std::map<int, Columns> withoutaltgr = german;
    withoutaltgr.erase(92);
    std::map<int, Columns> us = withoutaltgr;
    us[11] = {'2', '@', '2', '@', 0, 0};
    us[30] = {'u', 'U', 'u', 'U', 0, 0};
    // Only the second group has it: not reached without switching groups.
    us[31] = {'i', 'I', 0xFC, 0xDC, 0, 0};
    us[40] = {0x1000101, 0x1000100, 0, 0, 0, 0};
    struct Case {
        const KeymapTable& keymap;
        char32_t character;
        KeyChoice expected;
    } cases[] = {
        {de, U'ä', {48, false, false}},
        {de, U'Ä', {48, true, false}},
        {de, U'!', {10, true, false}},
        {de, U'€', {26, false, true}},
        {de, U'@', {24, false, true}},
        {de, U'ß', {}},
        {table(withoutaltgr), U'€', {}},
        {table(us), U'@', {11, true, false}},
        {table(us), U'ü', {}},
        {table(us), U'ā', {40, false, false}},
        {table(us), U'Ā', {40, true, false}},
    };
    for (const Case& c : cases) {
        const KeyChoice chosen = choosekey(c.keymap, c.character);
        EXPECT_EQ(chosen, c.expected)
            << static_cast<unsigned>(c.character) << " gave " << chosen.keycode << " "
            << chosen.shift << " " << chosen.level3;
    }
    // The lowest level wins over a lower keycode.
    std::map<int, Columns> twice = german;
    twice[60] = {'@', 0, '@', 0, 0, 0};
    EXPECT_EQ(choosekey(table(twice), U'@'), (KeyChoice{60, false, false}));
}

TEST(KeymapTable, FreeKeysAndTheSymbolsBoundToThem) {
    std::map<int, Columns> keys;
    for (int code = 8; code < 99; ++code) keys[code] = {'x', 0, 0, 0, 0, 0};
    keys[8] = {};
    keys[50] = {0, 0, 0, 0, 0, 'y'};
    keys[97] = {};
    keys[99] = {};
    EXPECT_EQ(freekeycodes(table(keys)), (std::vector<int>{8, 97, 99}));

    EXPECT_EQ(charactersymbol(U' '), 0x20u);
    EXPECT_EQ(charactersymbol(U'Ä'), 0xC4u);
    EXPECT_EQ(charactersymbol(U'ÿ'), 0xFFu);
    EXPECT_EQ(charactersymbol(U'€'), euro);
    EXPECT_EQ(charactersymbol(U'Ā'), 0x1000100u);
    EXPECT_EQ(charactersymbol(U'\U0001F600'), 0x101F600u);
}

}  // namespace
}  // namespace ostrel::platform
