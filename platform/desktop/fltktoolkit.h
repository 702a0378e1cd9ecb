// Starting FLTK on X11, shared by the dialogs and the windows. Only for the FLTK back ends.
#pragma once

namespace ostrel::platform {

// Starts the toolkit once, after a probe of the display: a display that cannot be opened gives
// false, where the toolkit would end the program. The toolkit may take the user's locale;
// numbers stay in the C locale.
bool starttoolkit();

}  // namespace ostrel::platform
