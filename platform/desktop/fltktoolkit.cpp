// Starting FLTK on X11 once, with a probe of the display first, and the X error handler that
// keeps a failed request from ending the process.
#include "platform/desktop/fltktoolkit.h"

#if defined(OSTREL_HAVE_FLTK)
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <clocale>
#endif

namespace ostrel::platform {

#if defined(OSTREL_HAVE_FLTK)

namespace {

// The errors the server reported so far. Global because the handler is a plain function that
// Xlib calls with nothing of ours; only the thread that runs the toolkit makes requests.
unsigned long xerrors = 0;

// Xlib's own handler prints the error and exits, which can abort in the middle of the exit;
// the request's caller learns of the failure through XRequestCheck instead.
int counterror(Display* /*display*/, XErrorEvent* /*error*/) {
    ++xerrors;
    return 0;
}

}  // namespace

bool starttoolkit(const char* windowclass) {
    static const bool started = [windowclass] {
        // FLTK's own opening ends the process when there is no display, so the connection is
        // opened here and handed over. Closing a probe and opening again would not do: an X
        // server that just lost its last client resets, and refuses connections meanwhile.
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return false;
        fl_open_display(display);
        // After the toolkit's start, so that this handler is the one in force.
        XSetErrorHandler(counterror);
        Fl_Window::default_xclass(windowclass);
        std::setlocale(LC_NUMERIC, "C");
        return true;
    }();
    return started;
}

XRequestCheck::XRequestCheck() : errorsbefore_(xerrors) {}

bool XRequestCheck::failed() const {
    XSync(fl_display, False);
    return xerrors != errorsbefore_;
}

#else

bool starttoolkit(const char* /*windowclass*/) {
    return false;
}

XRequestCheck::XRequestCheck() : errorsbefore_(0) {}

bool XRequestCheck::failed() const {
    return true;
}

#endif

}  // namespace ostrel::platform
