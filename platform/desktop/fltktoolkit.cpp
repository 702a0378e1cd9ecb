// Starting FLTK on X11 once, with probes of the display and its fonts first, the X error handler
// that keeps a failed request from ending the process, the toolkit's error handler that turns
// its exit for want of fonts into an answer, the titles of the program's windows, and the work
// area of the X screen they are on.
#include "platform/desktop/fltktoolkit.h"

#include "platform/textencoding.h"

#if defined(OSTREL_HAVE_FLTK)
#include "platform/desktop/fltkpiecedtext.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <xcb/xcb.h>
#if defined(OSTREL_HAVE_XFT)
#include <X11/Xft/Xft.h>
#endif

#include <chrono>
#include <clocale>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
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

namespace {

// How long the server's first answer may take: a server that takes the connection and never
// answers (a stopped one, a forwarded port to nowhere) would keep Xlib waiting for ever.
constexpr std::chrono::seconds firstcontactlimit{5};

// What the threads of one opening of the display share.
struct Opening {
    std::mutex mutex;
    std::condition_variable changed;
    bool answered = false;
    bool accepted = false;
    bool xlibfailed = false;
    bool probeclosed = false;
    bool done = false;
    bool abandoned = false;
    Display* display = nullptr;
};

// Whether Xlib's opening, which failed, is to be tried again. The server takes only so many
// clients: where it took the probe's connection, that may have been the last it had room for,
// and Xlib's is tried again once the probe's is closed.
bool probemaderoom(Opening& opening) {
    std::unique_lock lock(opening.mutex);
    opening.xlibfailed = true;
    opening.changed.notify_all();
    opening.changed.wait(lock, [&] { return opening.probeclosed || opening.abandoned; });
    return opening.accepted && !opening.abandoned;
}

void openxlib(const std::shared_ptr<Opening>& opening) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr && probemaderoom(*opening)) display = XOpenDisplay(nullptr);
    const std::lock_guard lock(opening->mutex);
    if (opening->abandoned) {
        if (display != nullptr) XCloseDisplay(display);
        return;
    }
    opening->display = display;
    opening->done = true;
    opening->changed.notify_all();
}

// Refused or accepted, the server has answered; a connection that could not be made at all
// fails Xlib's as quickly.
void probe(const std::shared_ptr<Opening>& opening) {
    xcb_connection_t* first = xcb_connect(nullptr, nullptr);
    {
        std::unique_lock lock(opening->mutex);
        opening->answered = true;
        opening->accepted = xcb_connection_has_error(first) == 0;
        opening->changed.notify_all();
        opening->changed.wait(
            lock, [&] { return opening->done || opening->abandoned || opening->xlibfailed; });
    }
    xcb_disconnect(first);
    const std::lock_guard lock(opening->mutex);
    opening->probeclosed = true;
    opening->changed.notify_all();
}

// The display DISPLAY names, opened by Xlib in a thread of its own; null where the server gives
// no first answer within the limit. Only that answer is bounded: Xlib's opening makes several
// round trips after it, which a slow link takes its time for, and a server that has answered
// is a display however slowly it goes on. The answer is seen on a connection of its own beside
// Xlib's, closed only once Xlib's is made: a server that loses its last client resets, and
// refuses connections meanwhile. A connection made after the limit is closed by its thread,
// which nothing waits for.
Display* opendisplaywithin(std::chrono::seconds limit) {
    const auto opening = std::make_shared<Opening>();
    std::thread(openxlib, opening).detach();
    std::thread(probe, opening).detach();
    std::unique_lock lock(opening->mutex);
    const bool answered =
        opening->changed.wait_for(lock, limit, [&] { return opening->answered || opening->done; });
    if (!answered) {
        opening->abandoned = true;
        opening->changed.notify_all();
        return nullptr;
    }
    opening->changed.wait(lock, [&] { return opening->done; });
    return opening->display;
}

// Xlib takes any screen number from the display's name, also a negative one or one the server
// does not have (":0.-1", ":0.2147483648"); the toolkit would read beyond the list of screens.
bool hasitsscreen(Display* display) {
    return DefaultScreen(display) >= 0 && DefaultScreen(display) < ScreenCount(display);
}

// Whether the toolkit can open a font for its texts: it asks Xft for each font it draws with and,
// where that fails, for "sans" in the same size, and ends the process where that fails too (as
// where fontconfig lists a font whose file is empty, unreadable or gone). The font is kept open:
// Xft shares the opened file with the toolkit's fonts of the display, so that they still draw
// where the files go away later.
bool canopenfont(Display* display) {
#if defined(OSTREL_HAVE_XFT)
    return XftFontOpen(display, DefaultScreen(display), XFT_FAMILY, XftTypeString, "sans", XFT_SIZE,
                       XftTypeDouble, static_cast<double>(FL_NORMAL_SIZE), nullptr) != nullptr;
#else
    (void)display;
    return true;
#endif
}

// What the toolkit's error handler needs to know: the program's name for its last line, whether
// work in withfonts runs, and whether a font could not be opened after the start. Global because
// the handler is a plain function that the toolkit calls with nothing of ours.
struct FontWatch {
    std::string program = "ostrel";
    int guarded = 0;
    bool lost = false;
};

FontWatch& fontwatch() {
    static FontWatch watch;
    return watch;
}

// Thrown by the toolkit's error handler out of the toolkit's font opening, to withfonts.
struct FontsLost {};

// The toolkit reports through this handler that it cannot open even the fallback font, and
// then ends the process (FLTK's "Unable to find fonts"). Its other errors it writes to standard
// error, as its own handler does.
void toolkiterror(const char* format, ...) {
    if (std::string_view(format).starts_with("Unable to find fonts")) {
        FontWatch& watch = fontwatch();
        watch.lost = true;
        if (watch.guarded > 0) throw FontsLost{};
        std::fprintf(stderr, "%s: no fonts (fontconfig knows none to draw the window with)\n",
                     watch.program.c_str());
        std::fflush(stderr);
        std::exit(1);
    }
    va_list arguments;
    va_start(arguments, format);
    std::vfprintf(stderr, format, arguments);
    va_end(arguments);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

ToolkitStart opentoolkit(const char* windowclass) {
    // FLTK's own opening ends the process when there is no display, so the connection is
    // opened here and handed over. Closing a probe and opening again would not do: an X
    // server that just lost its last client resets, and refuses connections meanwhile.
    Display* display = opendisplaywithin(firstcontactlimit);
    if (display == nullptr) return ToolkitStart::nodisplay;
    if (!hasitsscreen(display)) {
        XCloseDisplay(display);
        return ToolkitStart::nodisplay;
    }
    // The toolkit has started nothing on the display yet.
    if (!canopenfont(display)) {
        XCloseDisplay(display);
        return ToolkitStart::nofonts;
    }
    fontwatch().program = windowclass;
    Fl::error = toolkiterror;
    fl_open_display(display);
    drawtextinpieces();
    // After the toolkit's start, so that this handler is the one in force.
    XSetErrorHandler(counterror);
    Fl_Window::default_xclass(windowclass);
    Fl::add_system_handler(titlewhenmapped, nullptr);
    std::setlocale(LC_NUMERIC, "C");
    return ToolkitStart::started;
}

}  // namespace

ToolkitStart starttoolkit(const char* windowclass) {
    static const ToolkitStart started = opentoolkit(windowclass);
    return started == ToolkitStart::started && fontwatch().lost ? ToolkitStart::nofonts : started;
}

bool withfonts(const std::function<void()>& work) {
    struct Guarded {
        Guarded() { ++fontwatch().guarded; }
        ~Guarded() { --fontwatch().guarded; }
        Guarded(const Guarded&) = delete;
        Guarded& operator=(const Guarded&) = delete;
    } guarded;
    try {
        work();
    } catch (const FontsLost&) {
        return false;
    }
    return true;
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
        // The work area the toolkit reads is the one a window manager last named, which a
        // manager that has gone leaves as it was when the screen is resized: it counts only on
        // the monitor.
        Area monitor;
        Fl::screen_xywh(monitor.x, monitor.y, monitor.w, monitor.h, x, y);
        Fl::screen_work_area(work.x, work.y, work.w, work.h, x, y);
        return screenworkarea(monitor, {work.x, work.y, work.w, work.h}, 0);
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

bool withfonts(const std::function<void()>& work) {
    work();
    return true;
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
