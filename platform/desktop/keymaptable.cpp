// Keys for characters in a keymap table. A character has up to three keysyms: its Latin-1 one,
// the one of its Unicode code point, and an older one of X's own numbering (legacykeysyms.h),
// which layouts still use.
#include "platform/desktop/keymaptable.h"

#include <array>
#include <cstddef>

#include "platform/desktop/legacykeysyms.h"

namespace ostrel::platform {

namespace {

constexpr KeySymbolNumber unicodesymbols = 0x01000000;
constexpr KeySymbolNumber level3shift = 0xFE03;  // ISO_Level3_Shift, AltGr

struct OlderSymbol {
    char32_t character;
    KeySymbolNumber symbol;
};

// Characters beyond Latin-1 whose older keysym a borrowed keycode is bound to, as common
// layouts bind it, rather than the one of the code point.
constexpr OlderSymbol oldersymbols[] = {
    {0x20AC, 0x20AC},  // EuroSign
    {0x2018, 0xAD0},   // leftsinglequotemark
    {0x2019, 0xAD1},   // rightsinglequotemark
    {0x201C, 0xAD2},   // leftdoublequotemark
    {0x201D, 0xAD3},   // rightdoublequotemark
    {0x2013, 0xAAA},   // endash
    {0x2014, 0xAA9},   // emdash
    {0x2026, 0xAAE},   // ellipsis
};

struct DeadKey {
    char32_t character;
    KeySymbolNumber symbol;
};

// A dead key and a blank: the compose tables of the Latin-1 and the UTF-8 locales agree on these.
constexpr DeadKey deadkeys[] = {
    {U'`', 0xFE50},   // dead_grave
    {U'\'', 0xFE51},  // dead_acute
    {U'^', 0xFE52},   // dead_circumflex
    {U'~', 0xFE53},   // dead_tilde
    {U'"', 0xFE57},   // dead_diaeresis
};

bool islatin1(char32_t character) {
    return (character >= 0x20 && character < 0x7F) || (character >= 0xA0 && character <= 0xFF);
}

bool standsfor(KeySymbolNumber symbol, char32_t character) {
    // 0 is also what the older keysyms' table gives for a keysym it lacks.
    if (symbol == 0 || character == 0) return false;
    if (islatin1(character) && symbol == character) return true;
    if (symbol == unicodesymbols + character) return true;
    return legacykeysymcharacter(symbol) == character;
}

constexpr KeySymbolNumber shiftleft = 0xFFE1;
constexpr KeySymbolNumber shiftright = 0xFFE2;
constexpr unsigned shiftmask = 1;
constexpr unsigned lockmask = 2;

// A small letter that a capital may stand for: where the receiver turns letters into capitals
// (Lock in effect, and the key's type leaves it to the receiver), a key that gives one types
// something else. Generous: a letter taken for small here only costs a borrowed keycode.
bool maybesmall(char32_t character) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    constexpr Range ranges[] = {
        {U'a', U'z'},     {0xB5, 0xB5},       {0xDF, 0xF6},     {0xF8, 0x24F},    {0x370, 0x37D},
        {0x3AC, 0x3FF},   {0x430, 0x52F},     {0x561, 0x587},   {0x10D0, 0x10FF}, {0x1E00, 0x1FFF},
        {0x2170, 0x217F}, {0x24D0, 0x24E9},   {0x2C00, 0x2D2F}, {0xA640, 0xA69F}, {0xA720, 0xA7FF},
        {0xFF41, 0xFF5A}, {0x10428, 0x1044F},
    };
    for (const Range& range : ranges) {
        if (character >= range.first && character <= range.last) return true;
    }
    return false;
}

// The character of a keysym, 0 for one that stands for none.
char32_t symbolcharacter(KeySymbolNumber symbol) {
    if (symbol >= unicodesymbols && symbol <= unicodesymbols + 0x10FFFF) {
        return static_cast<char32_t>(symbol - unicodesymbols);
    }
    if (symbol <= 0xFF && islatin1(static_cast<char32_t>(symbol))) {
        return static_cast<char32_t>(symbol);
    }
    return legacykeysymcharacter(symbol);
}

// What a key gives with these modifiers in effect: its keysym, and whether the receiver may
// still change its case, Lock being in effect and left to it by the type.
struct Produced {
    KeySymbolNumber symbol = 0;
    bool recased = false;
};

Produced produced(const KeyGroup& group, unsigned modifiers) {
    const unsigned looked = modifiers & group.type.modifiers;
    int level = 0;
    unsigned preserve = 0;
    for (const LevelEntry& entry : group.type.map) {
        if (entry.modifiers == looked) {
            level = entry.level;
            preserve = entry.preserve;
            break;
        }
    }
    Produced made;
    if (level >= 0 && level < static_cast<int>(group.levels.size())) {
        made.symbol = group.levels[static_cast<std::size_t>(level)];
    }
    const unsigned consumed = group.type.modifiers & ~preserve;
    made.recased = (modifiers & lockmask) != 0 && (consumed & lockmask) == 0;
    return made;
}

// The modifier keys in the order of their cost: none first, Shift and AltGr last.
struct Modifiers {
    bool shift;
    bool level3;
};
constexpr std::array<Modifiers, 4> levelorder{
    {{false, false}, {true, false}, {false, true}, {true, true}}};

// The lower of two keycodes, 0 standing for none.
int lower(int found, int keycode) {
    return found == 0 || keycode < found ? keycode : found;
}

const KeyGroup* groupof(const LayoutKey& key, int active) {
    const int group = effectivegroup(key, active);
    return group < 0 ? nullptr : &key.groups[static_cast<std::size_t>(group)];
}

// The lowest key whose first level in the active group is one of the two keysyms: a modifier
// key acts by what it is in the group the keyboard is in.
int modifierkey(const LayoutKeymap& keymap, int active, KeySymbolNumber first,
                KeySymbolNumber second) {
    int found = 0;
    for (const LayoutKey& key : keymap.keys) {
        const KeyGroup* group = groupof(key, active);
        if (group == nullptr || group->levels.empty()) continue;
        const KeySymbolNumber symbol = group->levels.front();
        if (symbol == first || symbol == second) found = lower(found, key.keycode);
    }
    return found;
}

// The key that gives what `wanted` accepts with the modifiers in effect; 0 for none.
template <typename Wanted>
int keywith(const LayoutKeymap& keymap, int active, unsigned modifiers, const Wanted& wanted) {
    int found = 0;
    for (const LayoutKey& key : keymap.keys) {
        const KeyGroup* group = groupof(key, active);
        if (group != nullptr && wanted(produced(*group, modifiers))) {
            found = lower(found, key.keycode);
        }
    }
    return found;
}

template <typename Wanted>
KeyChoice choose(const LayoutKeymap& keymap, const KeyboardState& state, const Wanted& wanted) {
    const int shiftkey = modifierkey(keymap, state.group, shiftleft, shiftright);
    const int level3key =
        keymap.level3 == 0 ? 0 : modifierkey(keymap, state.group, level3shift, level3shift);
    for (const Modifiers& pressed : levelorder) {
        if ((pressed.shift && shiftkey == 0) || (pressed.level3 && level3key == 0)) continue;
        const unsigned modifiers = state.modifiers | (pressed.shift ? shiftmask : 0) |
                                   (pressed.level3 ? keymap.level3 : 0);
        if (const int keycode = keywith(keymap, state.group, modifiers, wanted); keycode != 0) {
            return {keycode, pressed.shift ? shiftkey : 0, pressed.level3 ? level3key : 0};
        }
    }
    return {};
}

}  // namespace

KeySymbolNumber KeymapTable::symbol(int keycode, int column) const {
    if (keycode < firstcode || keycode > lastcode() || column < 0 || column >= perkey) return 0;
    return symbols[static_cast<std::size_t>((keycode - firstcode) * perkey + column)];
}

int KeymapTable::lastcode() const {
    return perkey > 0 ? firstcode + static_cast<int>(symbols.size()) / perkey - 1 : firstcode - 1;
}

int effectivegroup(const LayoutKey& key, int active) {
    const int count = static_cast<int>(key.groups.size());
    if (count == 0) return -1;
    if (active >= 0 && active < count) return active;
    switch (key.outofrange) {
    case GroupRange::clamp: return active < 0 ? 0 : count - 1;
    case GroupRange::redirect: return key.redirect >= 0 && key.redirect < count ? key.redirect : 0;
    case GroupRange::wrap: break;
    }
    return ((active % count) + count) % count;
}

KeyChoice choosekey(const LayoutKeymap& keymap, const KeyboardState& state, char32_t character) {
    return choose(keymap, state, [character](const Produced& made) {
        return standsfor(made.symbol, character) && !(made.recased && maybesmall(character));
    });
}

KeyChoice choosekeysym(const LayoutKeymap& keymap, const KeyboardState& state,
                       KeySymbolNumber symbol) {
    return choose(keymap, state, [symbol](const Produced& made) {
        return symbol != 0 && made.symbol == symbol &&
               !(made.recased && maybesmall(symbolcharacter(symbol)));
    });
}

KeySymbolNumber charactersymbol(char32_t character) {
    if (islatin1(character)) return character;
    for (const OlderSymbol& older : oldersymbols) {
        if (older.character == character) return older.symbol;
    }
    return unicodesymbols + character;
}

DeadKeyChoice choosedeadkey(const LayoutKeymap& keymap, const KeyboardState& state,
                            char32_t character) {
    for (const DeadKey& dead : deadkeys) {
        if (dead.character != character) continue;
        DeadKeyChoice choice{choosekeysym(keymap, state, dead.symbol),
                             choosekey(keymap, state, U' ')};
        if (choice.found()) return choice;
    }
    return {};
}

std::vector<int> freekeycodes(const KeymapTable& table) {
    std::vector<int> codes;
    for (int code = table.firstcode; code <= table.lastcode(); ++code) {
        bool empty = true;
        for (int column = 0; column < table.perkey && empty; ++column) {
            empty = table.symbol(code, column) == 0;
        }
        if (empty) codes.push_back(code);
    }
    return codes;
}

bool holdsonly(const KeymapTable& table, int keycode, KeySymbolNumber symbol) {
    bool holds = false;
    for (int column = 0; column < table.perkey; ++column) {
        const KeySymbolNumber held = table.symbol(keycode, column);
        if (held != 0 && held != symbol) return false;
        holds = holds || held == symbol;
    }
    return holds;
}

}  // namespace ostrel::platform
