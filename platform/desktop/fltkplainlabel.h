// A label type that draws a label as the text it is: FLTK's own reads "@" as the start of one of
// its symbols, so that a script's "mail me@example.com" would lose all from the "@". For the
// FLTK back ends only.
#pragma once

#include <FL/Enumerations.H>

namespace ostrel::platform {

// The label type, made known to the toolkit on first use.
Fl_Labeltype plainlabel();

}  // namespace ostrel::platform
