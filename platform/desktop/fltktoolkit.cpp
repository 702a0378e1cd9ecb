// Starting FLTK on X11 once, with a probe of the display first.
#include "platform/desktop/fltktoolkit.h"

#if defined(OSTREL_HAVE_FLTK)
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <clocale>
#endif

namespace ostrel::platform {

bool starttoolkit() {
#if defined(OSTREL_HAVE_FLTK)
    static const bool started = [] {
        // FLTK's own opening ends the process when there is no display, so the connection is
        // opened here and handed over. Closing a probe and opening again would not do: an X
        // server that just lost its last client resets, and refuses connections meanwhile.
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return false;
        fl_open_display(display);
        std::setlocale(LC_NUMERIC, "C");
        return true;
    }();
    return started;
#else
    return false;
#endif
}

}  // namespace ostrel::platform
