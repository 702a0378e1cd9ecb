#include "platform/desktop/keymaptable.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <vector>

#include "platform/desktop/legacykeysyms.h"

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
constexpr KeySymbolNumber shiftleft = 0xFFE1;
constexpr KeySymbolNumber altright = 0xFFEA;
constexpr KeySymbolNumber euro = 0x20AC;

// A key from its groups, each the keysyms of its levels: plain, Shift, AltGr, Shift+AltGr (0 for
// a level the key lacks).
LayoutKey key(int keycode, std::vector<std::array<KeySymbolNumber, 4>> groups,
              GroupRange range = GroupRange::wrap, int redirect = 0) {
    LayoutKey made{keycode, {}, range, redirect};
    for (const auto& symbols : groups) {
        std::vector<KeyLevel>& levels = made.groups.emplace_back();
        for (size_t level = 0; level < symbols.size(); ++level) {
            if (symbols[level] != 0) levels.push_back({symbols[level], level % 2 == 1, level >= 2});
        }
    }
    return made;
}

// Parts of the layouts "us,ru" and "de,us" as the keyboard extension gives them: keys the second
// layout leaves alone (Shift, space, the level-3 key) have one group.
const LayoutKeymap usru{
    key(11, {{'2', '@'}, {'2', '"'}}),
    key(43, {{'h', 'H'}, {0x6D2, 0x6F2}}),  // Cyrillic_er
    key(50, {{shiftleft}}),
    key(59, {{',', '<'}, {0x6C2, 0x6E2}}),  // Cyrillic_be
    key(61, {{'/', '?'}, {'.', ','}}),
    key(65, {{' '}}),
};
const LayoutKeymap deus{
    key(11, {{'2', '"', 0xB2}, {'2', '@'}}), key(24, {{'q', 'Q', '@'}, {'q', 'Q'}}),
    key(26, {{'e', 'E', euro}, {'e', 'E'}}), key(29, {{'z', 'Z'}, {'y', 'Y'}}),
    key(48, {{0xE4, 0xC4}, {'\'', '"'}}),    key(50, {{shiftleft}}),
    key(52, {{'y', 'Y'}, {'z', 'Z'}}),       key(108, {{level3}, {altright}}),
};

TEST(KeymapTable, TheKeyOfACharacterInTheActiveGroup) {
    LayoutKeymap deuswithlevel3 = deus;
    deuswithlevel3.push_back(key(92, {{level3}}));
    // The euro sign on AltGr in both groups, yet only the first has an AltGr key.
    LayoutKeymap eurotwice = deus;
    eurotwice[2] = key(26, {{'e', 'E', euro}, {'e', 'E', euro}});
    struct Case {
        const LayoutKeymap& keymap;
        int group;
        char32_t character;
        KeyChoice expected;
    } cases[] = {
        // Russian active: the US letters are not there at all, the comma is Shift on another key.
        {usru, 1, U'h', {}},
        {usru, 1, U',', {61, 50, 0}},
        {usru, 1, U'"', {11, 50, 0}},
        {usru, 1, U'@', {}},
        {usru, 0, U',', {59, 0, 0}},
        {usru, 0, U'@', {11, 50, 0}},
        // The Russian letters carry the older Cyrillic keysyms.
        {usru, 1, U'р', {43, 0, 0}},
        {usru, 1, U'Б', {59, 50, 0}},
        {usru, 0, U'р', {}},
        // A key of one group types its character in every group; Shift is found the same way.
        {usru, 1, U' ', {65, 0, 0}},
        // US active on a German keyboard: y and z swap back, @ is Shift+2, and AltGr is Alt.
        {deus, 1, U'y', {29, 0, 0}},
        {deus, 1, U'z', {52, 0, 0}},
        {deus, 1, U'@', {11, 50, 0}},
        {deus, 1, U'ä', {}},
        {deus, 1, U'€', {}},
        {deus, 0, U'@', {24, 0, 108}},
        {deus, 0, U'€', {26, 0, 108}},
        {deus, 0, U'Ä', {48, 50, 0}},
        {deus, 0, U'y', {52, 0, 0}},
        // The lowest key that is AltGr in the active group holds it.
        {deuswithlevel3, 0, U'€', {26, 0, 92}},
        {eurotwice, 1, U'€', {}},
        {eurotwice, 0, U'€', {26, 0, 108}},
        // In neither group.
        {deus, 0, U'Ж', {}},
        {deus, 1, U'Ж', {}},
        // A third group wraps round to the first on keys of two.
        {deus, 2, U'@', {24, 0, 108}},
        {deus, 3, U'y', {29, 0, 0}},
    };
    for (const Case& c : cases) {
        const KeyChoice chosen = choosekey(c.keymap, c.group, c.character);
        EXPECT_EQ(chosen, c.expected)
            << static_cast<unsigned>(c.character) << " in group " << c.group << " gave "
            << chosen.keycode << " " << chosen.shiftkey << " " << chosen.level3key;
    }
    // The lowest level wins over a lower keycode.
    LayoutKeymap twice = deus;
    twice.push_back(key(60, {{'@'}}));
    EXPECT_EQ(choosekey(twice, 0, U'@'), (KeyChoice{60, 0, 0}));
}

TEST(KeymapTable, TheGroupOfAKeyBeyondItsOwnGroups) {
    const std::vector<std::array<KeySymbolNumber, 4>> two{{'a'}, {'b'}};
    struct Case {
        LayoutKey key;
        int active;
        int expected;
    } cases[] = {
        {key(10, two), 1, 1},
        {key(10, two), 2, 0},
        {key(10, two), 3, 1},
        {key(10, {{'a'}}), 3, 0},
        {key(10, two, GroupRange::clamp), 3, 1},
        {key(10, two, GroupRange::redirect, 1), 2, 1},
        {key(10, two, GroupRange::redirect, 5), 2, 0},
        {key(10, two, GroupRange::redirect, 2), 3, 0},
        {key(10, {}), 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(effectivegroup(c.key, c.active), c.expected)
            << c.key.groups.size() << " groups, group " << c.active << " active";
    }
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

TEST(KeymapTable, TheCharactersOfOlderKeysyms) {
    const std::map<KeySymbolNumber, char32_t> cases{
        {0x1A0, 0},     {0x1A1, U'Ą'}, {0x6D6, U'ж'}, {0x6F6, U'Ж'},  {0x7E1, U'α'}, {0xAD0, U'‘'},
        {0x20AC, U'€'}, {0x20AD, 0},   {0xC4, 0},     {0x1000416, 0}, {0xFFE1, 0},
    };
    for (const auto& [symbol, character] : cases) {
        EXPECT_EQ(legacykeysymcharacter(symbol), character) << std::hex << symbol;
    }
}

}  // namespace
}  // namespace ostrel::platform
