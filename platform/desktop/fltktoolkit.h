// Starting FLTK on X11, shared by the dialogs and the windows, the X errors of a call's
// requests as that call's failure, window titles every desktop tool can read, and the work area
// of the screen the display names. Only for the FLTK back ends.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/desktop/dialoglayout.h"

class Fl_Window;

namespace ostrel::platform {

enum class ToolkitStart { started, nodisplay, nofonts };

// Starts the toolkit once, after probes of the display and of its fonts: where the display
// cannot be opened (no server, a screen it does not have, or no first answer within a few
// seconds), or no font for the toolkit to draw its texts with can be opened, the toolkit would
// end the program or wait for ever; it is not started then, and every call tells why. Once the toolkit
// has found that it cannot open a font after all (see withfonts), the calls answer nofonts. The
// toolkit may take the user's locale; numbers stay in the C locale. The windows tell the desktop
// they belong to windowclass (that of the first call), by which it groups them and picks their
// icon.
//
// Every window of the program gets readable titles when it is mapped (see settitle).
ToolkitStart starttoolkit(const char* windowclass = "ostrel");

// Runs work that measures or draws text with the toolkit. False where the toolkit found midway
// that it cannot open a font (its files went away or became unreadable after the start): the
// work is left where it got to, and from then on starttoolkit answers nofonts. Outside such work
// that finding ends the program with exit code 1 and the line of a start without fonts
// (`WINDOWCLASS: no fonts (...)`), where the toolkit would end it with its own.
bool withfonts(const std::function<void()>& work);

// Tells the desktop the shown window's title (its label, UTF-8) in every form tools read:
// WM_NAME and WM_ICON_NAME in Latin-1 (type STRING) where the title fits it, else as compound
// text (see compoundtext), and _NET_WM_NAME and _NET_WM_ICON_NAME in UTF-8. The toolkit itself
// writes the UTF-8 bytes into WM_NAME as if they were Latin-1, whenever it shows a window or its
// label changes: every window gets this when it is mapped; call it after changing the label of a
// shown window.
void settitle(Fl_Window& window);

// The UTF-8 text in Latin-1; false when it holds a character beyond U+00FF or is not UTF-8.
bool latin1text(std::string_view utf8, std::string& latin1);

// The UTF-8 text as compound text, whatever the locale: its printable Latin-1 characters as
// they are, every run of other ones as a UTF-8 segment, which Xlib's readers decode in any
// locale (Xlib's own conversion drops what the locale's character sets lack, as a combining
// accent outside a UTF-8 locale). A byte that is not UTF-8 is the replacement character.
std::string compoundtext(std::string_view utf8);

// The work area (the part of the screen that windows may cover, without panels and docks, as
// the window manager tells; the whole screen without one) of the X screen the display names:
// on a display of one screen, that of its monitor that holds the point, kept within that monitor
// whatever the window manager named.
Area screenworkarea(int x, int y);
// That of the monitor with the mouse pointer.
Area screenworkarea();

// An X request that fails is reported by the server later, and by default that ends the
// process; once the toolkit has started, an error ends nothing. Made before a call's requests,
// failed() waits until the server has dealt with them and says whether one of them failed.
class XRequestCheck {
public:
    XRequestCheck();
    bool failed() const;

private:
    unsigned long errorsbefore_;
};

}  // namespace ostrel::platform
