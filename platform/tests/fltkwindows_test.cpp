// The FLTK windows on a real X server (scripts/gui-windows-test runs this under a virtual one,
// with and without a window manager; without a display it is skipped): a window is found by its
// title, clicked, typed into and resized from outside with xdotool and closed with the close
// box, and each of these arrives in the message queue. The size hints that the desktop gets
// follow the window's style, captions are drawn as the text they are, sizes and places past what
// X takes are the nearest it takes, and a failed X request ends nothing. Only a build with the
// toolkit has these windows, and Xlib to read them with.
#if defined(OSTREL_HAVE_FLTK)
#include <gtest/gtest.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/desktop/fltktoolkit.h"
#include "platform/windows.h"

// Last: Xlib's macros would change the names in the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

using namespace ostrel::platform;

namespace {

using clock = std::chrono::steady_clock;
// Generous: the machine may be busy with builds.
constexpr std::chrono::seconds patience{30};

// What the command printed on its first line.
std::string firstline(const std::string& command) {
    std::string line;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return line;
    for (int c = std::fgetc(pipe); c != EOF && c != '\n'; c = std::fgetc(pipe)) {
        line += static_cast<char>(c);
    }
    pclose(pipe);
    return line;
}

// The X window with this title, looked for while the toolkit runs; empty when it never shows.
std::string findwindow(const std::string& title) {
    for (clock::time_point end = clock::now() + patience; clock::now() < end;) {
        messagequeue().wait(100);
        std::string found = firstline("xdotool search --name '^" + title + "$' 2>/dev/null");
        if (!found.empty()) return found;
    }
    return "";
}

// Takes messages until one with this number comes; false when none does in time.
bool awaitmessage(uint32_t wanted, QueuedMessage& message) {
    for (clock::time_point end = clock::now() + patience; clock::now() < end;) {
        while (messagequeue().take(message)) {
            if (message.message == wanted) return true;
        }
        messagequeue().wait(50);
    }
    return false;
}

bool run(const std::string& command) {
    return std::system(command.c_str()) == 0;
}

// The test's own connection to the display, to read what the windows tell the desktop.
struct XConnection {
    XConnection() : display(XOpenDisplay(nullptr)) {}
    ~XConnection() {
        if (display != nullptr) XCloseDisplay(display);
    }
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    // Whether a window manager runs on the display.
    bool managed() const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long left = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                           XA_WINDOW, &type, &format, &count, &left, &data);
        if (data != nullptr) XFree(data);
        return count == 1;
    }

    // Asks the window manager to maximise the window, as its maximise box does.
    void maximize(Window window) const {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1;
        event.xclient.data.l[1] =
            static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False));
        event.xclient.data.l[2] =
            static_cast<long>(XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False));
        event.xclient.data.l[3] = 1;
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display);
    }

    Display* display;
};

// The least and the largest size the window lets the desktop give it; 0 for no bound.
struct SizeBounds {
    int leastwidth = 0;
    int leastheight = 0;
    int mostwidth = 0;
    int mostheight = 0;
};

SizeBounds sizebounds(const XConnection& x, Window window) {
    XSizeHints hints{};
    long supplied = 0;
    SizeBounds bounds;
    if (XGetWMNormalHints(x.display, window, &hints, &supplied) == 0) return bounds;
    if ((hints.flags & PMinSize) != 0) bounds = {hints.min_width, hints.min_height, 0, 0};
    if ((hints.flags & PMaxSize) != 0) {
        bounds.mostwidth = hints.max_width;
        bounds.mostheight = hints.max_height;
    }
    return bounds;
}

// The toolkit on the display, with a window class whose procedure leaves all to the default.
class FltkWindowsTest : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
        windows = makefltkwindows();
        ASSERT_NE(windows, nullptr) << "the toolkit did not start on " << display;
        ASSERT_TRUE(windows->registerclass("sizetest", [this](const QueuedMessage& message) {
            return windows->defaultprocedure(message);
        }));
        ASSERT_NE(x.display, nullptr);
    }

    // A shown window of the style, 200 by 150, and its X window found by its title.
    intptr_t show(uint32_t style, const std::string& title, Window& xid) {
        const intptr_t window = windows->create(
            {.classname = "sizetest", .text = title, .style = style, .rect = {40, 40, 200, 150}});
        if (window == 0 || !windows->show(window, true)) return 0;
        xid = std::strtoul(findwindow(title).c_str(), nullptr, 10);
        return xid != 0 ? window : 0;
    }

    std::unique_ptr<WindowSystem> windows;
    XConnection x;
};

// The drawn width of what is dark (text, not a white background or a button's grey face) in the
// rectangle of the window: from the first column that holds a dark pixel to the last.
int inkwidth(const XConnection& x, Window window, const WindowRect& r) {
    XImage* image = XGetImage(x.display, window, r.left, r.top, static_cast<unsigned>(r.width),
                              static_cast<unsigned>(r.height), AllPlanes, ZPixmap);
    if (image == nullptr) return -1;
    const auto dark = [](unsigned long pixel) {
        return ((pixel >> 16) & 0xFF) < 0x60 && ((pixel >> 8) & 0xFF) < 0x60 &&
               (pixel & 0xFF) < 0x60;
    };
    int first = -1;
    int last = -1;
    for (int column = 0; column < r.width; ++column) {
        for (int row = 0; row < r.height; ++row) {
            if (dark(XGetPixel(image, column, row))) {
                if (first < 0) first = column;
                last = column;
                break;
            }
        }
    }
    XDestroyImage(image);
    return first < 0 ? 0 : last - first + 1;
}

}  // namespace

TEST(FltkWindows, ClicksKeysAndSizesFromTheServerArriveAsMessages) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
    std::setlocale(LC_ALL, "");
    messagequeue().post({0, 0x0400, 5, 6});
    std::unique_ptr<WindowSystem> windows = makefltkwindows();
    ASSERT_NE(windows, nullptr) << "the toolkit did not start on " << display;
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");

    // The message posted before the start is still the first.
    QueuedMessage message;
    ASSERT_TRUE(messagequeue().take(message));
    EXPECT_EQ(message.message, 0x0400u);
    EXPECT_EQ(message.lparam, 6);

    ASSERT_TRUE(windows->registerclass("testwindow", [&](const QueuedMessage& message) {
        return windows->defaultprocedure(message);
    }));
    const intptr_t window = windows->create({.classname = "testwindow",
                                             .text = "ostrel window test",
                                             .style = style_sizingborder | style_maximizebox,
                                             .rect = {50, 60, 200, 150}});
    ASSERT_NE(window, 0);
    ASSERT_TRUE(windows->show(window, true));
    // At once: a window manager has not mapped the window yet.
    EXPECT_TRUE(windows->focus(window));
    const std::string xid = findwindow("ostrel window test");
    ASSERT_FALSE(xid.empty()) << "no window with the title";
    bool shown = false;
    EXPECT_TRUE(windows->visible(window, shown) && shown);

    ASSERT_TRUE(run("xdotool mousemove --window " + xid + " 20 30 click 1"));
    ASSERT_TRUE(awaitmessage(message_leftbuttondown, message));
    EXPECT_EQ(message.window, window);
    EXPECT_EQ(message.lparam, pointparam(20, 30));
    EXPECT_TRUE(message.wparam & mouse_left);
    ASSERT_TRUE(awaitmessage(message_leftbuttonup, message));
    EXPECT_FALSE(message.wparam & mouse_left);

    ASSERT_TRUE(windows->focus(window));
    messagequeue().wait(100);
    ASSERT_TRUE(run("xdotool key a"));
    ASSERT_TRUE(awaitmessage(message_keydown, message));
    EXPECT_EQ(message.window, window);
    EXPECT_EQ(message.wparam, uintptr_t{'A'});
    ASSERT_TRUE(awaitmessage(message_char, message));
    EXPECT_EQ(message.wparam, uintptr_t{'a'});

    ASSERT_TRUE(run("xdotool windowsize " + xid + " 240 180"));
    ASSERT_TRUE(awaitmessage(message_size, message));
    EXPECT_EQ(message.lparam, pointparam(240, 180));
    WindowRect rect;
    ASSERT_TRUE(windows->rect(window, rect));
    EXPECT_EQ(rect.width, 240);
    EXPECT_EQ(rect.height, 180);

    // The close box asks and the window stays; the program decides.
    const char* closewindow = std::getenv("OSTREL_TEST_CLOSEWINDOW");
    ASSERT_NE(closewindow, nullptr) << "scripts/gui-windows-test names the close box tool";
    ASSERT_TRUE(run(std::string(closewindow) + " " + xid));
    ASSERT_TRUE(awaitmessage(message_close, message));
    EXPECT_EQ(message.window, window);
    EXPECT_TRUE(windows->exists(window));
    EXPECT_TRUE(windows->visible(window, shown) && shown);

    // Gone from the screen with its handle; the queue goes back to the headless one.
    ASSERT_TRUE(windows->destroy(window));
    EXPECT_FALSE(windows->exists(window));
    MessageQueue* fltkqueue = &messagequeue();
    windows.reset();
    EXPECT_NE(&messagequeue(), fltkqueue);
}

// A sizing border or a maximise box, each alone, lets the window be sized down to a least size
// and up without bound, also after the program has sized it; without either the size is fixed.
TEST_F(FltkWindowsTest, TheStyleDecidesWhetherTheUserCanSizeTheWindow) {
    const struct {
        uint32_t style;
        bool sizable;
    } cases[] = {
        {0, false},
        {style_sizingborder, true},
        {style_maximizebox, true},
        {0x10CF0000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("style " + std::to_string(c.style));
        const std::string title = "ostrel sizing " + std::to_string(c.style);
        Window xid = 0;
        const intptr_t window = show(c.style, title, xid);
        ASSERT_NE(window, 0);
        ASSERT_TRUE(windows->setrect(window, {40, 40, 260, 170}));
        messagequeue().wait(200);
        const SizeBounds bounds = sizebounds(x, xid);
        if (c.sizable) {
            EXPECT_GT(bounds.leastwidth, 0);
            EXPECT_LT(bounds.leastwidth, 260);
            EXPECT_GT(bounds.leastheight, 0);
            EXPECT_LT(bounds.leastheight, 170);
            EXPECT_EQ(bounds.mostwidth, 0);
            EXPECT_EQ(bounds.mostheight, 0);
        } else {
            EXPECT_EQ(bounds.leastwidth, 260);
            EXPECT_EQ(bounds.mostwidth, 260);
            EXPECT_EQ(bounds.leastheight, 170);
            EXPECT_EQ(bounds.mostheight, 170);
        }
        EXPECT_TRUE(windows->destroy(window));
    }
}

// Where a window manager runs, a sizable window takes the whole screen when maximised.
TEST_F(FltkWindowsTest, ASizableWindowCanBeMaximised) {
    if (!x.managed()) GTEST_SKIP() << "no window manager on the display";
    Window xid = 0;
    const intptr_t window = show(style_sizingborder | style_maximizebox, "ostrel maximise", xid);
    ASSERT_NE(window, 0);
    x.maximize(xid);
    const int screenwidth = DisplayWidth(x.display, DefaultScreen(x.display));
    WindowRect rect;
    for (clock::time_point end = clock::now() + patience; clock::now() < end;) {
        messagequeue().wait(100);
        ASSERT_TRUE(windows->rect(window, rect));
        if (rect.width > screenwidth / 2) break;
    }
    EXPECT_GT(rect.width, screenwidth / 2);
    EXPECT_TRUE(windows->destroy(window));
}

// The windows tell the desktop whose they are.
TEST_F(FltkWindowsTest, WindowsBelongToTheProgramsClass) {
    Window xid = 0;
    const intptr_t window = show(0, "ostrel class", xid);
    ASSERT_NE(window, 0);
    XClassHint hint{};
    ASSERT_NE(XGetClassHint(x.display, xid, &hint), 0);
    EXPECT_STREQ(hint.res_name, "ostrel");
    EXPECT_STREQ(hint.res_class, "Ostrel");
    XFree(hint.res_name);
    XFree(hint.res_class);
    EXPECT_TRUE(windows->destroy(window));
}

// A property of the window: its type's name and its bytes.
std::pair<std::string, std::string> property(const XConnection& x, Window window,
                                             const char* name) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long left = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(x.display, window, XInternAtom(x.display, name, False), 0, 1024, False,
                       AnyPropertyType, &type, &format, &count, &left, &data);
    std::pair<std::string, std::string> found;
    if (type != None) {
        char* typename_ = XGetAtomName(x.display, type);
        found.first = typename_;
        XFree(typename_);
    }
    if (data != nullptr) {
        found.second.assign(reinterpret_cast<const char*>(data), count);
        XFree(data);
    }
    return found;
}

// What tools that read WM_NAME show of its text, in UTF-8.
std::string wmname(const XConnection& x, Window window) {
    XTextProperty text{};
    if (XGetWMName(x.display, window, &text) == 0) return "";
    char** list = nullptr;
    int count = 0;
    std::string shown;
    if (Xutf8TextPropertyToTextList(x.display, &text, &list, &count) == Success && count > 0) {
        shown = list[0];
        XFreeStringList(list);
    }
    XFree(text.value);
    return shown;
}

TEST(FltkToolkit, TitlesAsCompoundText) {
    const struct {
        const char* utf8;
        const char* compound;
    } cases[] = {
        {"", ""},
        // Latin-1 as it is, a combining accent in a UTF-8 segment, closed before what follows.
        {"Caf\xc3\xa9 Cafe\xcc\x81 box", "Caf\xe9 Cafe\x1b%G\xcc\x81\x1b%@ box"},
        {"Cafe\xcc\x81", "Cafe\x1b%G\xcc\x81\x1b%@"},
        // A run of such characters is one segment; Latin-1 between two runs leaves it.
        {"\xe2\x82\xac\xce\xb1\xc3\xa4\xce\xb2",
         "\x1b%G\xe2\x82\xac\xce\xb1\x1b%@\xe4\x1b%G\xce\xb2\x1b%@"},
        // Controls other than tab and line feed have no place outside a segment.
        {"a\tb\nc\x01\x7f\xc2\x85", "a\tb\nc\x1b%G\x01\x7f\xc2\x85\x1b%@"},
        // Not UTF-8: the replacement character.
        {"\xc4rger \xc4\x80", "\x1b%G\xef\xbf\xbd\x1b%@rger \x1b%G\xc4\x80\x1b%@"},
    };
    for (const auto& c : cases) EXPECT_EQ(compoundtext(c.utf8), c.compound) << c.utf8;
}

// Titles beyond ASCII are readable in WM_NAME (found by it: xdotool reads it) as in
// _NET_WM_NAME, also after the title changed and after the window was hidden and shown again.
TEST_F(FltkWindowsTest, TitlesAreReadableInEveryProperty) {
    Window xid = 0;
    const intptr_t window = show(0, "\xc3\x84rger-Box", xid);
    ASSERT_NE(window, 0) << "no window found by its title in WM_NAME";
    using Property = std::pair<std::string, std::string>;
    EXPECT_EQ(property(x, xid, "WM_NAME"), (Property{"STRING", "\xc4rger-Box"}));
    EXPECT_EQ(property(x, xid, "WM_ICON_NAME"), (Property{"STRING", "\xc4rger-Box"}));
    EXPECT_EQ(property(x, xid, "_NET_WM_NAME"), (Property{"UTF8_STRING", "\xc3\x84rger-Box"}));

    // The euro sign is not Latin-1.
    ASSERT_TRUE(windows->settext(window, "\xe2\x82\xac-Box \xc3\xa4"));
    messagequeue().wait(100);
    EXPECT_EQ(property(x, xid, "WM_NAME").first, "COMPOUND_TEXT");
    EXPECT_EQ(wmname(x, xid), "\xe2\x82\xac-Box \xc3\xa4");
    EXPECT_EQ(property(x, xid, "_NET_WM_NAME"),
              (Property{"UTF8_STRING", "\xe2\x82\xac-Box \xc3\xa4"}));

    // A combining accent, which no character set of a locale but UTF-8 holds; whatever the
    // locale, as a program started with none has it.
    const std::string combining = "Cafe\xcc\x81 box";
    const std::string locale = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    const bool changed = windows->settext(window, combining);
    std::setlocale(LC_ALL, locale.c_str());
    ASSERT_TRUE(changed);
    messagequeue().wait(100);
    EXPECT_EQ(wmname(x, xid), combining);
    EXPECT_EQ(firstline("xdotool search --name '^" + combining + "$'"), std::to_string(xid));
    EXPECT_EQ(property(x, xid, "_NET_WM_NAME"), (Property{"UTF8_STRING", combining}));

    ASSERT_TRUE(windows->settext(window, "\xc3\xa4 again"));
    ASSERT_TRUE(windows->show(window, false));
    ASSERT_TRUE(windows->show(window, true));
    xid = std::strtoul(findwindow("\xc3\xa4 again").c_str(), nullptr, 10);
    ASSERT_NE(xid, 0u);
    EXPECT_EQ(property(x, xid, "WM_NAME"), (Property{"STRING", "\xe4 again"}));
    EXPECT_TRUE(windows->destroy(window));
}

TEST(FltkToolkit, TitlesInLatin1) {
    struct Case {
        const char* utf8;
        bool fits;
        const char* latin1;
    } cases[] = {
        {"", true, ""},
        {"plain", true, "plain"},
        {"\xc3\x84rger \xc3\xbf\xc2\xa0", true, "\xc4rger \xff\xa0"},
        // U+0100, the first character beyond Latin-1, and the euro sign.
        {"\xc4\x80", false, ""},
        {"a\xe2\x82\xac", false, ""},
        // Not UTF-8.
        {"\xc4rger", false, ""},
    };
    for (const Case& c : cases) {
        std::string latin1;
        EXPECT_EQ(latin1text(c.utf8, latin1), c.fits) << c.utf8;
        if (c.fits) EXPECT_EQ(latin1, c.latin1) << c.utf8;
    }
}

// A hidden window cannot take the keyboard, and a request the server refuses is a failure the
// caller sees, not the end of the process.
TEST_F(FltkWindowsTest, FailuresOfTheServerAreTheCallsFailures) {
    Window xid = 0;
    const intptr_t window = show(0, "ostrel hidden", xid);
    ASSERT_NE(window, 0);
    ASSERT_TRUE(windows->show(window, false));
    EXPECT_FALSE(windows->focus(window));

    const XRequestCheck none;
    EXPECT_FALSE(none.failed());
    const XRequestCheck check;
    XSetInputFocus(x.display, static_cast<Window>(-2) & 0x1FFFFFFF, RevertToParent, CurrentTime);
    XSync(x.display, False);
    EXPECT_TRUE(check.failed());
    EXPECT_TRUE(windows->destroy(window));
}

// A caption is drawn as the text it is: "@" starts none of the toolkit's symbols, in a button as
// in a static control. Each is drawn wider than a caption that is cut at its "@" or has a
// narrower letter in its place.
TEST_F(FltkWindowsTest, CaptionsWithAtSignsAreDrawnWhole) {
    Window xid = 0;
    const intptr_t window = show(0, "ostrel captions", xid);
    ASSERT_NE(window, 0);
    ASSERT_TRUE(windows->setrect(window, {40, 40, 600, 220}));
    const struct {
        const char* caption;
        const char* narrower;
    } cases[] = {
        {"mail me@example.com", "mail me"},
        {"@-> price 5 @ 3", "x-> price 5 x 3"},
    };
    std::vector<WindowRect> places;
    for (const auto& c : cases) {
        for (const char* kind : {"STATIC", "BUTTON"}) {
            for (const char* caption : {c.caption, c.narrower}) {
                const auto top = static_cast<int32_t>(10 + places.size() / 2 * 50);
                places.push_back({caption == c.caption ? 10 : 310, top, 280, 30});
                const intptr_t control = windows->create({.classname = kind,
                                                          .text = caption,
                                                          .style = style_child | style_visible,
                                                          .rect = places.back(),
                                                          .parent = window});
                ASSERT_NE(control, 0);
                std::string text;
                ASSERT_TRUE(windows->text(control, text));
                EXPECT_EQ(text, caption);
            }
        }
    }
    messagequeue().wait(300);
    for (size_t i = 0; i < places.size(); i += 2) {
        SCOPED_TRACE(std::string(cases[i / 4].caption) + (i % 4 == 0 ? " static" : " button"));
        // Inside a button's border, which is dark at its edges.
        const auto inside = [](const WindowRect& r) {
            return WindowRect{r.left + 4, r.top + 4, r.width - 8, r.height - 8};
        };
        const int whole = inkwidth(x, xid, inside(places[i]));
        const int narrower = inkwidth(x, xid, inside(places[i + 1]));
        EXPECT_GT(whole, narrower) << whole << " against " << narrower;
    }
    EXPECT_TRUE(windows->destroy(window));
}

// X takes a window's size and place in 16 bits and wraps what lies beyond: past that they are
// the nearest that X takes, and read back as the window is. A control keeps to the same bounds.
TEST_F(FltkWindowsTest, SizesAndPlacesPastSixteenBitsAreTheNearestThatXTakes) {
    const intptr_t window = windows->create(
        {.classname = "sizetest", .text = "ostrel huge", .rect = {10, 10, 65600, 40}});
    ASSERT_NE(window, 0);
    ASSERT_TRUE(windows->show(window, true));
    const Window xid = std::strtoul(findwindow("ostrel huge").c_str(), nullptr, 10);
    ASSERT_NE(xid, 0u);
    const auto sizeinx = [&] {
        messagequeue().wait(300);
        XWindowAttributes attributes{};
        XGetWindowAttributes(x.display, xid, &attributes);
        return std::pair(attributes.width, attributes.height);
    };
    WindowRect rect;
    EXPECT_EQ(sizeinx(), std::pair(32767, 40));
    ASSERT_TRUE(windows->rect(window, rect));
    EXPECT_EQ(rect.width, 32767);

    // One way at a time: the toolkit draws the window through a picture of its size.
    ASSERT_TRUE(windows->setrect(window, {10, -50000, 40, 100000}));
    EXPECT_EQ(sizeinx(), std::pair(40, 32767));
    ASSERT_TRUE(windows->rect(window, rect));
    EXPECT_EQ(rect.height, 32767);
    ASSERT_TRUE(windows->setrect(window, {-50000, 10, 70000, 40}));
    EXPECT_EQ(sizeinx(), std::pair(32767, 40));
    ASSERT_TRUE(windows->rect(window, rect));
    EXPECT_EQ(rect.width, 32767);
    // A window manager places a window as it sees fit.
    if (!x.managed()) {
        EXPECT_EQ(rect.left, -32768);
        Window child = 0;
        int left = 0;
        int top = 0;
        XTranslateCoordinates(x.display, xid, DefaultRootWindow(x.display), 0, 0, &left, &top,
                              &child);
        EXPECT_EQ(left, -32768);
    }

    const intptr_t button = windows->create({.classname = "BUTTON",
                                             .text = "wide",
                                             .style = style_child | style_visible,
                                             .rect = {-40000, 5, 90000, 20},
                                             .parent = window});
    ASSERT_NE(button, 0);
    ASSERT_TRUE(windows->rect(button, rect));
    EXPECT_EQ(rect, (WindowRect{-32768, 5, 32767, 20}));
    EXPECT_TRUE(windows->destroy(window));
}

#endif  // OSTREL_HAVE_FLTK
