// Keys for characters in a keymap table. A character has up to three keysyms: its Latin-1 one,
// the one of its Unicode code point, and for a few characters an older keysym that layouts
// still use.
#include "platform/desktop/keymaptable.h"

#include <array>
#include <cstddef>

namespace ostrel::platform {

namespace {

constexpr KeySymbolNumber unicodesymbols = 0x01000000;
constexpr KeySymbolNumber level3shift = 0xFE03;  // ISO_Level3_Shift, AltGr

struct OlderSymbol {
    char32_t character;
    KeySymbolNumber symbol;
};

// Characters beyond Latin-1 that common layouts bind to a keysym of their own rather than to
// the one of the code point.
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
    if (symbol == 0) return false;
    if (islatin1(character) && symbol == character) return true;
    if (symbol == unicodesymbols + character) return true;
    for (const OlderSymbol& older : oldersymbols) {
        if (older.character == character && older.symbol == symbol) return true;
    }
    return false;
}

struct LevelColumn {
    int column;
    bool shift;
    bool level3;
};

// The columns of the first group, from the lowest level up.
constexpr std::array<LevelColumn, 4> levelcolumns{
    {{0, false, false}, {1, true, false}, {4, false, true}, {5, true, true}}};

bool haslevel3shift(const KeymapTable& table) {
    for (KeySymbolNumber symbol : table.symbols) {
        if (symbol == level3shift) return true;
    }
    return false;
}

}  // namespace

KeySymbolNumber KeymapTable::symbol(int keycode, int column) const {
    if (keycode < firstcode || keycode > lastcode() || column < 0 || column >= perkey) return 0;
    return symbols[static_cast<std::size_t>((keycode - firstcode) * perkey + column)];
}

int KeymapTable::lastcode() const {
    return perkey > 0 ? firstcode + static_cast<int>(symbols.size()) / perkey - 1 : firstcode - 1;
}

KeyChoice choosekey(const KeymapTable& table, char32_t character) {
    const bool level3 = haslevel3shift(table);
    for (const LevelColumn& level : levelcolumns) {
        if (level.level3 && !level3) break;
        for (int code = table.firstcode; code <= table.lastcode(); ++code) {
            if (standsfor(table.symbol(code, level.column), character)) {
                return {code, level.shift, level.level3};
            }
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

}  // namespace ostrel::platform
