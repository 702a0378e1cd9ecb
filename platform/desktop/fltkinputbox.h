// The input box as an FLTK window: a prompt, one edit line, OK and Cancel. Only for the FLTK
// dialogs, once the toolkit has started.
#pragma once

#include <string>

namespace ostrel::platform {

// Shows the box modally with the title, the prompt and the text in the edit line. True with
// the edited text after OK; false with the empty text after Cancel, Escape or the close box. OK
// is enabled once the edit line holds or has held a change, so at once for a non-empty text.
bool runinputbox(const std::string& title, const std::string& prompt, std::string& text);

}  // namespace ostrel::platform
