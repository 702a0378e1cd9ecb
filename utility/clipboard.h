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

// While one lives, the clipboard is a text of the program's own, kept in
// memory: what is put on it reaches no other program, and the user's
// clipboard (X11's, or the file) stays as it was. The self-tests copy and
// paste there. The latest made is the one used.
class OwnClipboard {
public:
    OwnClipboard();
    OwnClipboard(const OwnClipboard&) = delete;
    OwnClipboard& operator=(const OwnClipboard&) = delete;
    ~OwnClipboard();

private:
    std::string text;
    std::string* previous;
};

}  // namespace vivuzaderez
