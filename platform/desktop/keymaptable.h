// The choice of the key that types a character, given the display's keymap as plain tables: the
// keysyms that stand for a character, the key and modifiers that produce one of them in the
// layout group that is active, and the keys free to be bound to a character that no key of that
// group produces. No X calls: the tables are read by the caller.
#pragma once

#include <vector>

namespace ostrel::platform {

// Keysyms as X numbers them; 0 is no symbol.
using KeySymbolNumber = unsigned long;

// A keymap as the server's core protocol gives it: for every keycode from firstcode on, perkey
// keysyms. Used to find free keycodes and to see what a keycode holds now.
struct KeymapTable {
    int firstcode = 8;
    int perkey = 0;
    std::vector<KeySymbolNumber> symbols;

    KeySymbolNumber symbol(int keycode, int column) const;
    int lastcode() const;
};

// One level of a key in one group: its keysym and the modifiers that reach it. A level that
// needs any other modifier (NumLock, Lock) is not listed: the sender cannot rely on those.
struct KeyLevel {
    KeySymbolNumber symbol = 0;
    bool shift = false;
    bool level3 = false;
};

// What a key takes its symbols from while the keyboard's group is one the key does not have.
enum class GroupRange { wrap, clamp, redirect };

// A key as the keyboard extension describes it: its levels in each of its own groups.
struct LayoutKey {
    int keycode = 0;
    std::vector<std::vector<KeyLevel>> groups;
    GroupRange outofrange = GroupRange::wrap;
    int redirect = 0;
};

using LayoutKeymap = std::vector<LayoutKey>;

// The group whose levels the key produces while the keyboard's group is `active`; -1 for a key
// without any.
int effectivegroup(const LayoutKey& key, int active);

// A key and the modifier keys held while it is pressed; keycode 0 for none.
struct KeyChoice {
    int keycode = 0;
    int shiftkey = 0;
    int level3key = 0;
    bool operator==(const KeyChoice&) const = default;
};

// The key that produces the character in the active group, at the lowest level (then the lowest
// keycode); the Shift and AltGr keys held are those that act as such in that group. A level that
// needs a modifier no key gives there does not count. Keycode 0 when no key of the active group
// produces the character, even when another group has it: pressing that key would type the
// active group's character instead.
KeyChoice choosekey(const LayoutKeymap& keymap, int activegroup, char32_t character);

// The keysym to bind to a free key for the character.
KeySymbolNumber charactersymbol(char32_t character);

// The keycodes without any keysym, which a character may borrow while it is typed.
std::vector<int> freekeycodes(const KeymapTable& table);

// Whether the keycode holds the keysym and nothing else, as it does after it was bound to it:
// a keycode that another program bound since holds something else.
bool holdsonly(const KeymapTable& table, int keycode, KeySymbolNumber symbol);

}  // namespace ostrel::platform
