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

// The modifiers in the order of their cost: a plain key first, AltGr and Shift last.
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

// The lowest key whose first level in the active group is one of the two keysyms: a modifier
// key acts by what it is in the group the keyboard is in.
int modifierkey(const LayoutKeymap& keymap, int activegroup, KeySymbolNumber first,
                KeySymbolNumber second) {
    int found = 0;
    for (const LayoutKey& key : keymap) {
        const int group = effectivegroup(key, activegroup);
        if (group < 0 || key.groups[static_cast<std::size_t>(group)].empty()) continue;
        const KeyLevel& level = key.groups[static_cast<std::size_t>(group)].front();
        if (!level.shift && !level.level3 && (level.symbol == first || level.symbol == second)) {
            found = lower(found, key.keycode);
        }
    }
    return found;
}

// The key with the character at exactly these modifiers in the active group; 0 for none.
int keywith(const LayoutKeymap& keymap, int activegroup, Modifiers modifiers, char32_t character) {
    int found = 0;
    for (const LayoutKey& key : keymap) {
        const int group = effectivegroup(key, activegroup);
        if (group < 0) continue;
        for (const KeyLevel& level : key.groups[static_cast<std::size_t>(group)]) {
            if (level.shift == modifiers.shift && level.level3 == modifiers.level3 &&
                standsfor(level.symbol, character)) {
                found = lower(found, key.keycode);
            }
        }
    }
    return found;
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

KeyChoice choosekey(const LayoutKeymap& keymap, int activegroup, char32_t character) {
    const int shiftkey = modifierkey(keymap, activegroup, shiftleft, shiftright);
    const int level3key = modifierkey(keymap, activegroup, level3shift, level3shift);
    for (const Modifiers& modifiers : levelorder) {
        if ((modifiers.shift && shiftkey == 0) || (modifiers.level3 && level3key == 0)) continue;
        if (const int keycode = keywith(keymap, activegroup, modifiers, character); keycode != 0) {
            return {keycode, modifiers.shift ? shiftkey : 0, modifiers.level3 ? level3key : 0};
        }
    }
    return {};
}

KeySymbolNumber charactersymbol(char32_t character) {
    if (islatin1(character)) return character;
    for (const OlderSymbol& older : oldersymbols) {
        if (older.character == character) return older.symbol;
    }
    return unicodesymbols + character;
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
