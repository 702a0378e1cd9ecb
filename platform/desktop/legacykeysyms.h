// The characters of the keysyms that X numbered before its Unicode range (0x100 to 0x20FF:
// Latin 2 to 9, Cyrillic, Greek, Arabic, Hebrew, Thai, Korean, Katakana, technical and publishing
// signs). Layouts still bind many of these, the Russian one its letters: a key is only found for
// a character when its keysym is known to stand for it. No X calls.
#pragma once

#include "platform/desktop/keymaptable.h"

namespace ostrel::platform {

// The character of an older keysym; 0 for a keysym outside that range or without a character.
char32_t legacykeysymcharacter(KeySymbolNumber symbol);

}  // namespace ostrel::platform
