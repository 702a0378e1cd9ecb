// The choice of the key that types a character, given the display's keymap as plain tables: the
// keysyms that stand for a character, the key and modifiers that produce one of them in the
// keyboard's group and with its locked modifiers, and the keys free to be bound to a character that no key of that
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

// What a key's type makes of the modifiers in effect: the level each combination of the
// modifiers it looks at gives (any other combination gives the first), and those of them that it
// leaves for the receiver to act on, as it does on Lock, which turns a letter into a capital.
struct LevelEntry {
    unsigned modifiers = 0;
    int level = 0;
    unsigned preserve = 0;
};
struct KeyType {
    unsigned modifiers = 0;
    std::vector<LevelEntry> map;
};

// One group of a key: its type and the keysym of each level (0 for a level without one).
struct KeyGroup {
    KeyType type;
    std::vector<KeySymbolNumber> levels;
};

// What a key takes its symbols from while the keyboard's group is one the key does not have.
enum class GroupRange { wrap, clamp, redirect };

// A key as the keyboard extension describes it: its levels in each of its own groups.
struct LayoutKey {
    int keycode = 0;
    std::vector<KeyGroup> groups;
    GroupRange outofrange = GroupRange::wrap;
    int redirect = 0;
};

// The keys, and the real modifier that the level-3 key (AltGr) sets, 0 where none does.
struct LayoutKeymap {
    std::vector<LayoutKey> keys;
    unsigned level3 = 0;
};

// The keyboard at the moment of typing: its group and the real modifiers in effect, the locked
// ones (Lock, NumLock) among them.
struct KeyboardState {
    int group = 0;
    unsigned modifiers = 0;
};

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

// The key that produces the character in the keyboard's state with the fewest of Shift and AltGr
// pressed (then the lowest keycode); the Shift and AltGr keys held are those that act as such in
// the active group. The level is the one the key's type gives for the modifiers in effect with
// those pressed: a modifier that is locked cannot be taken away, so with Caps Lock on a capital
// is typed without Shift and a small letter with it, and a key whose type leaves Lock to the
// receiver does not count for a small letter, which the receiver would turn into a capital.
// Keycode 0 when no key of the active group produces the character, even when another group
// has it: pressing that key would type the active group's character instead.
KeyChoice choosekey(const LayoutKeymap& keymap, const KeyboardState& state, char32_t character);

// The same for a keysym of its own, such as a keypad key's: its key and the modifiers that reach
// it now, keycode 0 when none does.
KeyChoice choosekeysym(const LayoutKeymap& keymap, const KeyboardState& state,
                       KeySymbolNumber symbol);

// The keysym to bind to a free key for the character.
KeySymbolNumber charactersymbol(char32_t character);

// A character typed as a dead key followed by a blank, which input methods compose into the
// accent's own character: the dead key first, both keycode 0 where the character has no dead key
// or the active group lacks either key. Only the accents that every common compose table makes
// into the same character this way are taken.
struct DeadKeyChoice {
    KeyChoice dead;
    KeyChoice blank;
    bool found() const { return dead.keycode != 0 && blank.keycode != 0; }
};
DeadKeyChoice choosedeadkey(const LayoutKeymap& keymap, const KeyboardState& state,
                            char32_t character);

// The keycodes without any keysym, which a character may borrow while it is typed.
std::vector<int> freekeycodes(const KeymapTable& table);

// Whether the keycode holds the keysym and nothing else, as it does after it was bound to it:
// a keycode that another program bound since holds something else.
bool holdsonly(const KeymapTable& table, int keycode, KeySymbolNumber symbol);

}  // namespace ostrel::platform
