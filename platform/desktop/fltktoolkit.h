// Starting FLTK on X11, shared by the dialogs and the windows, and the X errors of a call's
// requests as that call's failure. Only for the FLTK back ends.
#pragma once

namespace ostrel::platform {

// Starts the toolkit once, after a probe of the display: a display that cannot be opened gives
// false, where the toolkit would end the program. The toolkit may take the user's locale;
// numbers stay in the C locale. The windows tell the desktop they belong to windowclass (that
// of the first call), by which it groups them and picks their icon.
bool starttoolkit(const char* windowclass = "ostrel");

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
