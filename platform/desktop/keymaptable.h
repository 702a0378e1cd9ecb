// The choice of the key that types a character, given the display's keymap as a table: the
// keysyms that stand for a character, the key and shift level that produce one of them, and the
// keys free to be bound to a character that no key produces. No X calls: the table is read by
// the caller.
#pragma once

#include <vector>

namespace ostrel::platform {

// Keysyms as X numbers them; 0 is no symbol.
using KeySymbolNumber = unsigned long;

// A keymap as the server's core protocol gives it: for every keycode from firstcode on,
// perkey keysyms. With the keyboard extension the columns are: level 1 and 2 of the first
// group, level 1 and 2 of the second (copies of the first when there is one group), then level
// 3 and 4 of the first (those reached with AltGr).
struct KeymapTable {
    int firstcode = 8;
    int perkey = 0;
    std::vector<KeySymbolNumber> symbols;

    KeySymbolNumber symbol(int keycode, int column) const;
    int lastcode() const;
};

// A key and the modifiers held while it is pressed; keycode 0 for none.
struct KeyChoice {
    int keycode = 0;
    bool shift = false;
    bool level3 = false;
    bool operator==(const KeyChoice&) const = default;
};

// The key that produces the character at the lowest shift level (then the lowest keycode).
// Levels 3 and 4 count only when the table has a key for the level-3 shift (AltGr).
KeyChoice choosekey(const KeymapTable& table, char32_t character);

// The keysym to bind to a free key for the character.
KeySymbolNumber charactersymbol(char32_t character);

// The keycodes without any keysym, which a character may borrow while it is typed.
std::vector<int> freekeycodes(const KeymapTable& table);

}  // namespace ostrel::platform
