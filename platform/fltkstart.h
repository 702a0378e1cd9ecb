// The one start of the FLTK toolkit for every window of the program: after a probe of the
// display (a display that cannot be opened would make the toolkit end the program), with numbers
// kept in the C locale. False when the program is built without FLTK or there is no display.
#pragma once

namespace ostrel::platform {

bool startfltk();

}  // namespace ostrel::platform
