// The program's top-level windows and the messages they send. Behind one interface there are two
// back ends: windows kept in memory (without a display and in tests; nothing ever happens to
// them but what the program does) and FLTK windows on X11, whose clicks, keys and close box
// arrive as messages in the message queue. The FLTK back end installs its own queue when it
// starts; messages posted before then move into it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "platform/messagequeue.h"

namespace ostrel::platform {

// The window messages the back ends send.
enum WindowMessage : uint32_t {
    message_move = 0x0003,
    message_size = 0x0005,
    message_close = 0x0010,
    message_keydown = 0x0100,
    message_keyup = 0x0101,
    message_char = 0x0102,
    message_mousemove = 0x0200,
    message_leftbuttondown = 0x0201,
    message_leftbuttonup = 0x0202,
    message_rightbuttondown = 0x0204,
    message_rightbuttonup = 0x0205,
    message_middlebuttondown = 0x0207,
    message_middlebuttonup = 0x0208,
};

// The buttons held during a mouse message, in its wparam.
constexpr uintptr_t mouse_left = 0x0001;
constexpr uintptr_t mouse_right = 0x0002;
constexpr uintptr_t mouse_middle = 0x0010;

// A mouse position as a message's lparam: x in the low 16 bits, y in the next 16.
constexpr intptr_t pointparam(int32_t x, int32_t y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                 static_cast<uint32_t>(x & 0xFFFF));
}

struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const WindowRect&) const = default;
};

// Every call with a handle that was never given out or is destroyed already does nothing and
// answers false. Handles are never 0.
class WindowSystem {
public:
    virtual ~WindowSystem() = default;
    // A hidden window with the title on its frame; 0 when it cannot be made.
    virtual intptr_t create(const std::string& title, const WindowRect& rect) = 0;
    virtual bool destroy(intptr_t window) = 0;
    virtual bool exists(intptr_t window) = 0;
    virtual bool settext(intptr_t window, const std::string& text) = 0;
    virtual bool text(intptr_t window, std::string& text) = 0;
    // The window's position on the screen and the size of its client area.
    virtual bool setrect(intptr_t window, const WindowRect& rect) = 0;
    virtual bool rect(intptr_t window, WindowRect& rect) = 0;
    virtual bool show(intptr_t window, bool visible) = 0;
    virtual bool visible(intptr_t window, bool& visible) = 0;
    // Gives the window the keyboard.
    virtual bool focus(intptr_t window) = 0;
};

// Calls use with the window of a known handle; false for an unknown one.
template <typename Table, typename Use>
bool withwindow(Table& table, intptr_t window, Use use) {
    auto found = table.find(window);
    if (found == table.end()) return false;
    use(found->second);
    return true;
}

// Windows in memory only.
class HeadlessWindows final : public WindowSystem {
public:
    intptr_t create(const std::string& title, const WindowRect& rect) override;
    bool destroy(intptr_t window) override { return windows_.erase(window) != 0; }
    bool exists(intptr_t window) override { return windows_.count(window) != 0; }
    bool settext(intptr_t window, const std::string& text) override;
    bool text(intptr_t window, std::string& text) override;
    bool setrect(intptr_t window, const WindowRect& rect) override;
    bool rect(intptr_t window, WindowRect& rect) override;
    bool show(intptr_t window, bool visible) override;
    bool visible(intptr_t window, bool& visible) override;
    bool focus(intptr_t window) override { return exists(window); }

private:
    struct Window {
        std::string title;
        WindowRect rect;
        bool visible = false;
    };

    std::map<intptr_t, Window> windows_;
    intptr_t lasthandle_ = 0;
};

// The FLTK back end when the program has it, DISPLAY is set and the display opens (the toolkit
// starts here); else null.
std::unique_ptr<WindowSystem> makefltkwindows();

// The window system in use, chosen the first time a window is needed: FLTK when it can start,
// else the windows in memory.
WindowSystem& windowsystem();

}  // namespace ostrel::platform
