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

constexpr unsigned shift = 1;
constexpr unsigned lock = 2;
constexpr unsigned numlock = 0x10;  // Mod2
constexpr unsigned mod5 = 0x80;     // what the level-3 key sets

// Types as the keyboard extension's common keymaps define them.
const KeyType fourlevel{shift | mod5, {{shift, 1, 0}, {mod5, 2, 0}, {shift | mod5, 3, 0}}};
const KeyType alphabetic{shift | lock, {{shift, 1, 0}, {lock, 1, 0}}};
const KeyType keypad{shift | numlock, {{numlock, 1, 0}}};
// Lock gives the capital of the plain level only; AltGr's levels leave Lock to the receiver.
const KeyType semialphabetic{shift | lock | mod5,
                             {{shift, 1, 0},
                              {lock, 1, 0},
                              {mod5, 2, 0},
                              {shift | mod5, 3, 0},
                              {lock | mod5, 2, lock},
                              {shift | lock | mod5, 3, lock}}};

// A key from its groups, each the keysyms of its levels: plain, Shift, AltGr, Shift+AltGr (0 for
// a level the key lacks).
LayoutKey key(int keycode, std::vector<std::array<KeySymbolNumber, 4>> groups,
              GroupRange range = GroupRange::wrap, int redirect = 0) {
    LayoutKey made{keycode, {}, range, redirect};
    for (const auto& symbols : groups) {
        made.groups.push_back({fourlevel, {symbols.begin(), symbols.end()}});
    }
    return made;
}

// A key of one group of the given type.
LayoutKey typedkey(int keycode, const KeyType& type, std::vector<KeySymbolNumber> levels) {
    return {keycode, {{type, std::move(levels)}}};
}

// Parts of the layouts "us,ru" and "de,us" as the keyboard extension gives them: keys the second
// layout leaves alone (Shift, space, the level-3 key) have one group.
const LayoutKeymap usru{{
    key(11, {{'2', '@'}, {'2', '"'}}),
    key(43, {{'h', 'H'}, {0x6D2, 0x6F2}}),  // Cyrillic_er
    key(50, {{shiftleft}}),
    key(59, {{',', '<'}, {0x6C2, 0x6E2}}),  // Cyrillic_be
    key(61, {{'/', '?'}, {'.', ','}}),
    key(65, {{' '}}),
}};
const LayoutKeymap deus{{
                            key(11, {{'2', '"', 0xB2}, {'2', '@'}}),
                            key(24, {{'q', 'Q', '@'}, {'q', 'Q'}}),
                            key(26, {{'e', 'E', euro}, {'e', 'E'}}),
                            key(29, {{'z', 'Z'}, {'y', 'Y'}}),
                            key(48, {{0xE4, 0xC4}, {'\'', '"'}}),
                            key(50, {{shiftleft}}),
                            key(52, {{'y', 'Y'}, {'z', 'Z'}}),
                            key(108, {{level3}, {altright}}),
                        },
                        mod5};

TEST(KeymapTable, TheKeyOfACharacterInTheActiveGroup) {
    LayoutKeymap deuswithlevel3 = deus;
    deuswithlevel3.keys.push_back(key(92, {{level3}}));
    // The euro sign on AltGr in both groups, yet only the first has an AltGr key.
    LayoutKeymap eurotwice = deus;
    eurotwice.keys[2] = key(26, {{'e', 'E', euro}, {'e', 'E', euro}});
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
        const KeyChoice chosen = choosekey(c.keymap, {c.group, 0}, c.character);
        EXPECT_EQ(chosen, c.expected)
            << static_cast<unsigned>(c.character) << " in group " << c.group << " gave "
            << chosen.keycode << " " << chosen.shiftkey << " " << chosen.level3key;
    }
    // The lowest level wins over a lower keycode.
    LayoutKeymap twice = deus;
    twice.keys.push_back(key(60, {{'@'}}));
    EXPECT_EQ(choosekey(twice, {0, 0}, U'@'), (KeyChoice{60, 0, 0}));
}

// Parts of a French keyboard with its keypad: the digits are on Shift, the keypad's digits on
// NumLock, and the AltGr levels of the letters leave Lock to the receiver.
const LayoutKeymap frkeypad{
    {
        key(10, {{'&', '1', 0xB9, 0xA1}}),
        key(11, {{0xE9, '2', '~'}}),
        typedkey(24, semialphabetic, {'q', 'Q', '@', 0x7D9}),  // Greek_OMEGA
        typedkey(38, alphabetic, {'a', 'A'}),
        typedkey(39, semialphabetic, {'s', 'S', 0xDF, 0x1001E9E}),  // ssharp, capital sharp s
        key(50, {{shiftleft}}),
        typedkey(87, keypad, {0xFF9C, 0xFFB1}),  // KP_End, KP_1
        key(108, {{level3}}),
    },
    mod5};

TEST(KeymapTable, TheLevelWithTheLockedModifiers) {
    constexpr KeySymbolNumber keypad1 = 0xFFB1;
    struct Case {
        unsigned locked;
        char32_t character;
        KeyChoice expected;
    } cases[] = {
        {0, U'a', {38, 0, 0}},
        {0, U'A', {38, 50, 0}},
        {0, U'é', {11, 0, 0}},
        {0, U'1', {10, 50, 0}},
        // Caps Lock: Shift gives the small letter back; a key that leaves Lock to the receiver
        // would give a capital, so no key types é; keys without letters are as they were.
        {lock, U'a', {38, 50, 0}},
        {lock, U'A', {38, 0, 0}},
        {lock, U'é', {}},
        {lock, U'É', {}},
        {lock, U'&', {10, 0, 0}},
        {lock, U'1', {10, 50, 0}},
        {lock, U'q', {24, 50, 0}},
        {lock, U'Q', {24, 0, 0}},
        {lock, U'@', {24, 0, 108}},
        {lock, U'Ω', {24, 50, 108}},
        // ß on AltGr, where the receiver would make it a capital.
        {0, U'ß', {39, 0, 108}},
        {lock, U'ß', {}},
        // Shift Lock: Shift cannot be taken away, so the first level of two-level keys is out.
        {shift, U'a', {}},
        {shift, U'A', {38, 0, 0}},
        {shift, U'1', {10, 0, 0}},
        {shift, U'&', {}},
        {shift | lock, U'a', {38, 0, 0}},
        // NumLock concerns the keypad alone.
        {numlock, U'&', {10, 0, 0}},
        {numlock | lock, U'A', {38, 0, 0}},
    };
    for (const Case& c : cases) {
        const KeyChoice chosen = choosekey(frkeypad, {0, c.locked}, c.character);
        EXPECT_EQ(chosen, c.expected)
            << static_cast<unsigned>(c.character) << " with " << c.locked << " gave "
            << chosen.keycode << " " << chosen.shiftkey << " " << chosen.level3key;
    }
    // The keypad's digit is on NumLock alone: Shift gives it no more while NumLock is off, and
    // takes it away while NumLock is on.
    const std::map<unsigned, KeyChoice> keypadcases{
        {0, {}},    {numlock, {87, 0, 0}}, {numlock | lock, {87, 0, 0}}, {numlock | shift, {}},
        {lock, {}},
    };
    for (const auto& [locked, expected] : keypadcases) {
        EXPECT_EQ(choosekeysym(frkeypad, {0, locked}, keypad1), expected) << locked;
    }
    EXPECT_EQ(choosekeysym(frkeypad, {0, 0}, 0xFF9C), (KeyChoice{87, 0, 0}));
    EXPECT_EQ(choosekeysym(frkeypad, {0, 0}, 0), KeyChoice{});
}

TEST(KeymapTable, AccentsOfDeadKeysWithABlank) {
    constexpr KeySymbolNumber deadcircumflex = 0xFE52;
    constexpr KeySymbolNumber deadacute = 0xFE51;
    constexpr KeySymbolNumber deadgrave = 0xFE50;
    // Parts of a German keyboard, with the dead keys of the digit row's ends and a second group
    // without them.
    const LayoutKeymap de{{
                              key(21, {{deadacute, deadgrave}, {'=', '+'}}),
                              key(49, {{deadcircumflex, 0xB0}, {'`', '~'}}),
                              key(50, {{shiftleft}}),
                              key(65, {{' '}}),
                          },
                          mod5};
    struct Case {
        int group;
        unsigned locked;
        char32_t character;
        KeyChoice dead;
    } cases[] = {
        {0, 0, U'^', {49, 0, 0}},
        {0, 0, U'`', {21, 50, 0}},
        {0, 0, U'\'', {21, 0, 0}},
        {0, lock, U'^', {49, 0, 0}},
        // No dead key for it, or none in the active group.
        {0, 0, U'~', {}},
        {0, 0, U'"', {}},
        {1, 0, U'^', {}},
        // Degree, acute and the letters are not taken: input methods make them otherwise.
        {0, 0, 0xB0, {}},
        {0, 0, 0xB4, {}},
        {0, 0, U'e', {}},
    };
    for (const Case& c : cases) {
        const DeadKeyChoice chosen = choosedeadkey(de, {c.group, c.locked}, c.character);
        EXPECT_EQ(chosen.dead, c.dead) << static_cast<unsigned>(c.character) << " in " << c.group;
        const KeyChoice blank = c.dead.keycode == 0 ? KeyChoice{} : KeyChoice{65, 0, 0};
        EXPECT_EQ(chosen.blank, blank);
    }
    // Without a blank the dead key alone would type nothing.
    LayoutKeymap blankless = de;
    blankless.keys.pop_back();
    EXPECT_FALSE(choosedeadkey(blankless, {0, 0}, U'^').found());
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
