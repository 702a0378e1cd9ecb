// clipboardtext: prints the text on the X clipboard (the CLIPBOARD selection as UTF-8), as a
// program the user pastes into gets it, for the GUI tests; exits 1 where no program holds the
// clipboard or its owner gives no text within five seconds.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>

#include <chrono>
#include <cstdio>

int main() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return 1;
    const Atom clipboard = XInternAtom(display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    const Atom property = XInternAtom(display, "CLIPBOARDTEXT", False);
    const Window window =
        XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(display, clipboard, utf8, property, window, CurrentTime);
    XFlush(display);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    XEvent event{};
    for (;;) {
        if (XPending(display) > 0) {
            XNextEvent(display, &event);
            if (event.type == SelectionNotify) break;
            continue;
        }
        if (std::chrono::steady_clock::now() >= end) return 1;
        pollfd connection{ConnectionNumber(display), POLLIN, 0};
        poll(&connection, 1, 50);
    }
    if (event.xselection.property == None) return 1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, window, property, 0, 1 << 24, True, AnyPropertyType, &type,
                           &format, &count, &left, &data) != Success ||
        format != 8) {
        return 1;
    }
    std::fwrite(data, 1, count, stdout);
    XFree(data);
    XCloseDisplay(display);
    return 0;
}
