// Starting FLTK once, after probing the display.
#include "platform/fltkstart.h"

#if defined(OSTREL_HAVE_FLTK)
#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <clocale>
#include <cstdlib>
#endif

namespace ostrel::platform {

bool startfltk() {
#if defined(OSTREL_HAVE_FLTK)
    // Runs on the first call and keeps its result, a failure too: a display that appears later is
    // not noticed.
    static const bool started = [] {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') return false;
        Display* probe = XOpenDisplay(nullptr);
        if (probe == nullptr) return false;
        XCloseDisplay(probe);
        fl_open_display();
        // Keeps the point as decimal separator in C number conversions, whatever locale was set
        // before.
        std::setlocale(LC_NUMERIC, "C");
        return true;
    }();
    return started;
#else
    return false;
#endif
}

}  // namespace ostrel::platform
