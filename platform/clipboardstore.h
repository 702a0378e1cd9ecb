// Where clipboard text lives: the X11 clipboard through xclip when there is
// a display, otherwise a per-user file, so that runs without a display can
// still hand text to each other.
//
// The environment variable OSTREL_CLIPBOARD set to "file" selects the file
// store whatever the display (the tests use it).
#pragma once

#include <string>

namespace ostrel::platform {

enum class ClipboardBackend { file, xclip };

// The back end the next call will try first: the file store when it is
// selected or when DISPLAY is not set, else xclip (which falls back to the
// file store when xclip is not installed).
ClipboardBackend clipboardbackend();

// The file of the file store: "ostrel-clipboard" in $XDG_RUNTIME_DIR, else
// "ostrel/clipboard" in $XDG_CACHE_HOME or ~/.cache.
std::string clipboardfilepath();

// Puts a text on the clipboard, given both in the program's own code page
// (kept by the file store) and in UTF-8 (what other X11 programs expect).
// False when the clipboard cannot be reached. Where the file store may not
// be used (its file or folder is another user's), the text the file store
// would take is kept in memory for the rest of the run instead.
bool clipboardsettext(const std::string& text, const std::string& utf8text,
                      bool filestoreusable = true);

// Reads the clipboard's text; an empty text when it holds none. isutf8 tells
// whether it came from X11 in UTF-8. False when the clipboard cannot be
// reached. Where the file store may not be used, the text kept in memory.
bool clipboardgettext(std::string& text, bool& isutf8, bool filestoreusable = true);

}  // namespace ostrel::platform
