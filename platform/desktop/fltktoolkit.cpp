// Starting FLTK on X11 once, with probes of the display and its fonts first, the X error handler
// that keeps a failed request from ending the process, the titles of the program's windows, and
// the work area of the X screen they are on.
#include "platform/desktop/fltktoolkit.h"

#include "platform/desktop/fontmatch.h"
#include "platform/textencoding.h"

#if defined(OSTREL_HAVE_FLTK)
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <clocale>
#include <vector>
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

// The title as the text property that WM_NAME holds: Latin-1 where it fits, else compound text.
class TitleProperty {
public:
    explicit TitleProperty(const std::string& title) {
        const bool latin1 = latin1text(title, text_);
        if (!latin1) text_ = compoundtext(title);
        property_.value = reinterpret_cast<unsigned char*>(text_.data());
        property_.encoding = latin1 ? XA_STRING : XInternAtom(fl_display, "COMPOUND_TEXT", False);
        property_.format = 8;
        property_.nitems = text_.size();
    }

    XTextProperty* get() { return &property_; }

private:
    std::string text_;
    XTextProperty property_{};
};

void setutf8property(Window window, const char* name, const std::string& text) {
    XChangeProperty(fl_display, window, XInternAtom(fl_display, name, False),
                    XInternAtom(fl_display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text.data()),
                    static_cast<int>(text.size()));
}

// The toolkit writes its titles when it creates a window's X window, before mapping it; the
// readable ones replace them once it is mapped, whichever part of the program showed it.
int titlewhenmapped(void* event, void* /*data*/) {
    const auto* xevent = static_cast<const XEvent*>(event);
    if (xevent->type != MapNotify || xevent->xmap.event != xevent->xmap.window) return 0;
    if (Fl_Window* window = fl_find(xevent->xmap.window)) settitle(*window);
    return 0;
}

}  // namespace

void settitle(Fl_Window& window) {
    if (!window.shown()) return;
    const Window xid = fl_xid(&window);
    const std::string title = window.label() != nullptr ? window.label() : "";
    const std::string iconname = window.iconlabel() != nullptr ? window.iconlabel() : title;
    XSetWMName(fl_display, xid, TitleProperty(title).get());
    XSetWMIconName(fl_display, xid, TitleProperty(iconname).get());
    setutf8property(xid, "_NET_WM_NAME", title);
    setutf8property(xid, "_NET_WM_ICON_NAME", iconname);
    XFlush(fl_display);
}

ToolkitStart starttoolkit(const char* windowclass) {
    static const ToolkitStart started = [windowclass] {
        // FLTK's own opening ends the process when there is no display, so the connection is
        // opened here and handed over. Closing a probe and opening again would not do: an X
        // server that just lost its last client resets, and refuses connections meanwhile.
        Display* display = XOpenDisplay(nullptr);
        if (display == nullptr) return ToolkitStart::nodisplay;
        // FLTK draws its texts with the fonts fontconfig gives Xft, and ends the process where
        // not even a font for "sans" is found; fontconfig, which matches any font to any
        // family, then knows none. The toolkit has started nothing on the display yet.
        if (canmatchfonts() && matchedfontfile("sans", FontConfiguration::shared).empty()) {
            XCloseDisplay(display);
            return ToolkitStart::nofonts;
        }
        fl_open_display(display);
        // After the toolkit's start, so that this handler is the one in force.
        XSetErrorHandler(counterror);
        Fl_Window::default_xclass(windowclass);
        Fl::add_system_handler(titlewhenmapped, nullptr);
        std::setlocale(LC_NUMERIC, "C");
        return ToolkitStart::started;
    }();
    return started;
}

namespace {

// The values of a property of 32-bit items on the window; none where it has none.
std::vector<long> cardinals(Window window, const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(fl_display, window, XInternAtom(fl_display, name, False), 0, 1024, False,
                           XA_CARDINAL, &type, &format, &count, &left, &data) == Success &&
        format == 32 && data != nullptr) {
        // Xlib hands 32-bit items over as longs.
        const auto* items = reinterpret_cast<const long*>(data);
        values.assign(items, items + count);
    }
    if (data != nullptr) XFree(data);
    return values;
}

}  // namespace

Area screenworkarea(int x, int y) {
    Area work;
    // The toolkit takes the screens of a display of several for monitors side by side, each
    // at the origin, the first one for any point: the X screen's own size and work area count.
    if (ScreenCount(fl_display) == 1) {
        Fl::screen_work_area(work.x, work.y, work.w, work.h, x, y);
        return work;
    }
    const Window root = RootWindow(fl_display, fl_screen);
    const std::vector<long> desktop = cardinals(root, "_NET_CURRENT_DESKTOP");
    return screenworkarea(
        {0, 0, DisplayWidth(fl_display, fl_screen), DisplayHeight(fl_display, fl_screen)},
        cardinals(root, "_NET_WORKAREA"), desktop.empty() ? 0 : desktop[0]);
}

Area screenworkarea() {
    int x = 0, y = 0;
    Fl::get_mouse(x, y);
    return screenworkarea(x, y);
}

XRequestCheck::XRequestCheck() : errorsbefore_(xerrors) {}

bool XRequestCheck::failed() const {
    XSync(fl_display, False);
    return xerrors != errorsbefore_;
}

#else

void settitle(Fl_Window& /*window*/) {}

ToolkitStart starttoolkit(const char* /*windowclass*/) {
    return ToolkitStart::nodisplay;
}

XRequestCheck::XRequestCheck() : errorsbefore_(0) {}

bool XRequestCheck::failed() const {
    return true;
}

#endif

std::string compoundtext(std::string_view utf8) {
    std::string text;
    bool insegment = false;
    for (size_t at = 0; at < utf8.size();) {
        const Utf8Step step = readutf8(utf8, at);
        const char32_t character = step.wellformed ? step.character : U'\uFFFD';
        const bool plain = character == '\t' || character == '\n' ||
                           (character >= 0x20 && character < 0x7F) ||
                           (character >= 0xA0 && character <= 0xFF);
        if (plain == insegment) text += plain ? "\x1b%@" : "\x1b%G";
        insegment = !plain;
        if (plain)
            text += static_cast<char>(character);
        else if (step.wellformed)
            text += utf8.substr(at, step.length);
        else
            text += "\xef\xbf\xbd";
        at += step.length;
    }
    if (insegment) text += "\x1b%@";
    return text;
}

bool latin1text(std::string_view utf8, std::string& latin1) {
    latin1.clear();
    for (size_t at = 0; at < utf8.size();) {
        const Utf8Step step = readutf8(utf8, at);
        if (!step.wellformed || step.character > 0xFF) return false;
        latin1 += static_cast<char>(step.character);
        at += step.length;
    }
    return true;
}

}  // namespace ostrel::platform
