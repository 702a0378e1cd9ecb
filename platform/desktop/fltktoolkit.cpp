// Starting FLTK on X11 once, with a probe of the display first, the X error handler that
// keeps a failed request from ending the process, and the titles of the program's windows.
#include "platform/desktop/fltktoolkit.h"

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

// The title as the text property that WM_NAME holds: Latin-1 where it fits, else compound text;
// false when neither can be made. The value is Xlib's when made by it, else the text's own.
class TitleProperty {
public:
    explicit TitleProperty(const std::string& title) {
        if (latin1text(title, latin1_)) {
            property_.value = reinterpret_cast<unsigned char*>(latin1_.data());
            property_.encoding = XA_STRING;
            property_.format = 8;
            property_.nitems = latin1_.size();
            made_ = true;
            return;
        }
        std::vector<char> text(title.begin(), title.end());
        text.push_back('\0');
        char* list[] = {text.data()};
        made_ = Xutf8TextListToTextProperty(fl_display, list, 1, XCompoundTextStyle, &property_) ==
                Success;
        ownedbyxlib_ = made_;
    }
    ~TitleProperty() {
        if (ownedbyxlib_) XFree(property_.value);
    }
    TitleProperty(const TitleProperty&) = delete;
    TitleProperty& operator=(const TitleProperty&) = delete;

    XTextProperty* get() { return made_ ? &property_ : nullptr; }

private:
    std::string latin1_;
    XTextProperty property_{};
    bool made_ = false;
    bool ownedbyxlib_ = false;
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
    if (TitleProperty property(title); property.get() != nullptr) {
        XSetWMName(fl_display, xid, property.get());
    }
    if (TitleProperty property(iconname); property.get() != nullptr) {
        XSetWMIconName(fl_display, xid, property.get());
    }
    setutf8property(xid, "_NET_WM_NAME", title);
    setutf8property(xid, "_NET_WM_ICON_NAME", iconname);
    XFlush(fl_display);
}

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
        Fl::add_system_handler(titlewhenmapped, nullptr);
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

void settitle(Fl_Window& /*window*/) {}

bool starttoolkit(const char* /*windowclass*/) {
    return false;
}

XRequestCheck::XRequestCheck() : errorsbefore_(0) {}

bool XRequestCheck::failed() const {
    return true;
}

#endif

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
