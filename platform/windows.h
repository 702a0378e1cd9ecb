// The program's windows and the messages they send. Behind one interface there are two back
// ends: windows kept in memory (without a display and in tests; nothing ever happens to them but
// what the program does) and FLTK windows on X11, whose clicks, keys and close box arrive as
// messages in the message queue. The FLTK back end installs its own queue when it starts;
// messages posted before then move into it.
//
// What both back ends share lives in the interface itself: the window classes with their
// procedures, the records of class, parent, style and control id, the order in which a window
// and its children go, and the dispatch of a taken message to its window's procedure. A window
// is top-level or a child control of another window; the system classes "BUTTON", "EDIT" and
// "STATIC" are controls, any other class must have been registered.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/messagequeue.h"

namespace ostrel::platform {

// The window messages the back ends send.
enum WindowMessage : uint32_t {
    message_destroy = 0x0002,
    message_move = 0x0003,
    message_size = 0x0005,
    message_close = 0x0010,
    message_erasebackground = 0x0014,
    message_keydown = 0x0100,
    message_keyup = 0x0101,
    message_char = 0x0102,
    message_command = 0x0111,
    message_mousemove = 0x0200,
    message_leftbuttondown = 0x0201,
    message_leftbuttonup = 0x0202,
    message_rightbuttondown = 0x0204,
    message_rightbuttonup = 0x0205,
    message_middlebuttondown = 0x0207,
    message_middlebuttonup = 0x0208,
};

// The style bits the back ends act on; the others are kept as they are given.
constexpr uint32_t style_child = 0x40000000;
constexpr uint32_t style_minimized = 0x20000000;
constexpr uint32_t style_visible = 0x10000000;
// Either lets the user size a top-level window.
constexpr uint32_t style_sizingborder = 0x00040000;
constexpr uint32_t style_maximizebox = 0x00010000;

// The buttons held during a mouse message, in its wparam.
constexpr uintptr_t mouse_left = 0x0001;
constexpr uintptr_t mouse_right = 0x0002;
constexpr uintptr_t mouse_middle = 0x0010;

// A mouse position as a message's lparam: x in the low 16 bits, y in the next 16.
constexpr intptr_t pointparam(int32_t x, int32_t y) {
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                 static_cast<uint32_t>(x & 0xFFFF));
}

// The command a pressed button sends to its parent: its control id in the low 16 bits of the
// wparam, the notification (0, clicked) above them, and its own handle as the lparam.
inline QueuedMessage buttoncommand(intptr_t parent, int32_t id, intptr_t button) {
    return {parent, message_command, static_cast<uintptr_t>(id & 0xFFFF), button};
}

// A top-level window's position is on the screen, a control's inside its parent; the size is
// that of the client area.
struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t width = 0;
    int32_t height = 0;
    bool operator==(const WindowRect&) const = default;
};

// What a new window is. Without style_visible it starts hidden; with style_child it is a control
// and needs a parent.
struct WindowRequest {
    std::string classname;
    std::string text;
    uint32_t style = 0;
    WindowRect rect;
    intptr_t parent = 0;
};

// Gets every message dispatched to a window of its class, and answers it.
using WindowProcedure = std::function<intptr_t(const QueuedMessage&)>;

// Every call with a handle that was never given out or is destroyed already does nothing and
// answers false. Handles are never 0 and never given out twice.
class WindowSystem {
public:
    WindowSystem() = default;
    WindowSystem(const WindowSystem&) = delete;
    WindowSystem& operator=(const WindowSystem&) = delete;
    virtual ~WindowSystem() = default;

    // Case does not matter in class names. False when the name is taken or empty.
    bool registerclass(const std::string& classname, WindowProcedure procedure);
    bool isclassregistered(const std::string& classname) const;

    // 0 when the class is unknown, a control has no parent, the parent cannot hold a control,
    // or the back end cannot make the window.
    intptr_t create(const WindowRequest& request);
    // Sends the destroy message to the window's procedure, then to those of its children, and
    // then removes them all. False for a window that is being destroyed already.
    bool destroy(intptr_t window);
    bool exists(intptr_t window) const { return records_.count(window) != 0; }
    // The style as given, with the visible and minimised bits as the window is now.
    bool style(intptr_t window, uint32_t& style);
    // Keeps the bits; showing, hiding and minimising stay with their own calls.
    bool setstyle(intptr_t window, uint32_t style);
    bool controlid(intptr_t window, int32_t& id) const;
    bool setcontrolid(intptr_t window, int32_t id);
    bool parent(intptr_t window, intptr_t& parent) const;

    // A control's text is its content (an edit field's text, a button's label).
    virtual bool settext(intptr_t window, const std::string& text) = 0;
    virtual bool text(intptr_t window, std::string& text) = 0;
    virtual bool setrect(intptr_t window, const WindowRect& rect) = 0;
    virtual bool rect(intptr_t window, WindowRect& rect) = 0;
    // Showing a minimised window restores it.
    bool show(intptr_t window, bool visible);
    virtual bool visible(intptr_t window, bool& visible) = 0;
    bool minimize(intptr_t window);
    // Gives the window the keyboard; false when it cannot have it (on a desktop, one that is not
    // on the screen).
    virtual bool focus(intptr_t window) = 0;
    // The window that has the keyboard; 0 when none of ours has.
    virtual intptr_t focused() = 0;

    // Hands the message to the procedure of its window's class, else to defaultprocedure; 0
    // for a message to no window of ours.
    intptr_t dispatch(const QueuedMessage& message);
    // What a window does with a message its procedure leaves alone: the close request
    // destroys it.
    intptr_t defaultprocedure(const QueuedMessage& message);

protected:
    // The back end's part of create, for a handle already recorded; false when it cannot.
    virtual bool makewindow(intptr_t window, const WindowRequest& request) = 0;
    // Removes the back end's window; its children have gone already.
    virtual void dropwindow(intptr_t window) = 0;
    virtual void showwindow(intptr_t window, bool visible) = 0;
    virtual void minimizewindow(intptr_t window) = 0;
    // Whether a window can hold controls.
    virtual bool canhold(intptr_t window) const = 0;
    // The class name in upper case.
    bool classname(intptr_t window, std::string& name) const;
    bool isminimized(intptr_t window) const;

private:
    struct Record {
        std::string classname;
        intptr_t parent = 0;
        int32_t id = 0;
        uint32_t style = 0;
        bool minimized = false;
        // Being destroyed: told so, not yet gone.
        bool dying = false;
    };

    // The window and all its descendants, parents before their children.
    std::vector<intptr_t> family(intptr_t window) const;

    std::map<std::string, WindowProcedure> classes_;
    std::map<intptr_t, Record> records_;
    intptr_t lasthandle_ = 0;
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
    bool settext(intptr_t window, const std::string& text) override;
    bool text(intptr_t window, std::string& text) override;
    bool setrect(intptr_t window, const WindowRect& rect) override;
    bool rect(intptr_t window, WindowRect& rect) override;
    bool visible(intptr_t window, bool& visible) override;
    bool focus(intptr_t window) override;
    intptr_t focused() override { return exists(focused_) ? focused_ : 0; }

    // What a user's click on a button does: its command goes to its parent's queue. False for
    // anything but a button control.
    bool press(intptr_t button);

protected:
    bool makewindow(intptr_t window, const WindowRequest& request) override;
    void dropwindow(intptr_t window) override { windows_.erase(window); }
    void showwindow(intptr_t window, bool visible) override;
    void minimizewindow(intptr_t /*window*/) override {}
    bool canhold(intptr_t /*window*/) const override { return true; }

private:
    struct Window {
        std::string text;
        WindowRect rect;
        bool visible = false;
    };

    std::map<intptr_t, Window> windows_;
    intptr_t focused_ = 0;
};

// The FLTK back end when the program has it, DISPLAY is set and the display opens (the toolkit
// starts here); else null.
std::unique_ptr<WindowSystem> makefltkwindows();

// For a program that keeps running between a script's runs: dispatches every message waiting in
// the queue to its window, so that the close box still closes a window that a script left
// behind without a message loop of its own. A quit message, meant for a loop that has ended, is
// dropped.
void dispatchwaitingmessages();

// The window system in use, chosen the first time a window is needed: FLTK when it can start,
// else the windows in memory. From then on the queue's messages are dispatched to its windows.
WindowSystem& windowsystem();

}  // namespace ostrel::platform
