// Starting FLTK on X11 once, with a probe of the display first.
#include "platform/fltktoolkit.h"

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
        Display* probe = XOpenDisplay(nullptr);
        if (probe == nullptr) return false;
        XCloseDisplay(probe);
        fl_open_display();
        std::setlocale(LC_NUMERIC, "C");
        return true;
    }();
    return started;
#else
    return false;
#endif
}

}  // namespace ostrel::platform
