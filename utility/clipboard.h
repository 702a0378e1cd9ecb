// Clipboard text: put a text on the clipboard and read it back. A text
// counts up to its first NUL byte in both directions.
#pragma once

#include <string>

namespace vivuzaderez {

// False when the clipboard cannot be reached; an empty text leaves an empty
// clipboard text, not the previous one.
bool copytexttoclipboard(const std::string& text);

// The clipboard's text; empty when it holds none or cannot be reached.
std::string gettextfromclipboard();

}  // namespace vivuzaderez
