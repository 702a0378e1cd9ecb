// The windows as FLTK windows on X11 and the message queue they post to. Taking or peeking at a
// message first lets the toolkit read what the X server sent, and waiting runs the toolkit, so
// that clicks, keys and the close box turn into messages while the program pumps or waits.
#include "platform/windows.h"

#if defined(OSTREL_HAVE_FLTK)
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/x.H>
#include <X11/Xlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "platform/desktop/fltkeditline.h"
#include "platform/desktop/fltkplainlabel.h"
#include "platform/desktop/fltktoolkit.h"
#include "platform/textencoding.h"
#endif

namespace ostrel::platform {

#if defined(OSTREL_HAVE_FLTK)

namespace {

class FltkMessageQueue final : public MessageQueue {
public:
    void post(const QueuedMessage& message) override { messages_.post(message); }
    bool peek(QueuedMessage& message) override {
        Fl::check();
        return messages_.peek(message);
    }
    bool take(QueuedMessage& message) override {
        Fl::check();
        return messages_.take(message);
    }
    void dispatch(const QueuedMessage& message) override { messages_.dispatch(message); }
    void wait(int32_t milliseconds) override;
    bool canreceive() const override { return true; }

private:
    HeadlessMessageQueue messages_;
};

void FltkMessageQueue::wait(int32_t milliseconds) {
    using clock = std::chrono::steady_clock;
    const clock::time_point deadline = clock::now() + std::chrono::milliseconds(milliseconds);
    Fl::check();
    // The toolkit returns early on every event; the whole time passes all the same.
    for (clock::time_point now = clock::now(); now < deadline; now = clock::now()) {
        Fl::wait(std::chrono::duration<double>(deadline - now).count());
    }
}

// The key code of a key as the messages carry it; 0 for keys that have none.
uintptr_t virtualkey(int key) {
    if (key >= 'a' && key <= 'z') return static_cast<uintptr_t>(std::toupper(key));
    if ((key >= '0' && key <= '9') || key == ' ') return static_cast<uintptr_t>(key);
    if (key > FL_F && key <= FL_F + 12) return static_cast<uintptr_t>(0x6F + key - FL_F);
    switch (key) {
    case FL_BackSpace: return 0x08;
    case FL_Tab: return 0x09;
    case FL_Enter:
    case FL_KP_Enter: return 0x0D;
    case FL_Shift_L:
    case FL_Shift_R: return 0x10;
    case FL_Control_L:
    case FL_Control_R: return 0x11;
    case FL_Alt_L:
    case FL_Alt_R: return 0x12;
    case FL_Escape: return 0x1B;
    case FL_Page_Up: return 0x21;
    case FL_Page_Down: return 0x22;
    case FL_End: return 0x23;
    case FL_Home: return 0x24;
    case FL_Left: return 0x25;
    case FL_Up: return 0x26;
    case FL_Right: return 0x27;
    case FL_Down: return 0x28;
    case FL_Insert: return 0x2D;
    case FL_Delete: return 0x2E;
    default: return 0;
    }
}

uintptr_t mousebuttons(int state) {
    return (state & FL_BUTTON1 ? mouse_left : 0) | (state & FL_BUTTON2 ? mouse_middle : 0) |
           (state & FL_BUTTON3 ? mouse_right : 0);
}

struct ButtonMessages {
    uint32_t down;
    uint32_t up;
    uintptr_t flag;
};

ButtonMessages buttonmessages(int button) {
    switch (button) {
    case FL_MIDDLE_MOUSE: return {message_middlebuttondown, message_middlebuttonup, mouse_middle};
    case FL_RIGHT_MOUSE: return {message_rightbuttondown, message_rightbuttonup, mouse_right};
    default: return {message_leftbuttondown, message_leftbuttonup, mouse_left};
    }
}

// X takes a window's place in 16 signed bits and its size in 16 unsigned ones and wraps what lies
// beyond, and the toolkit draws in 16 signed bits: a place or a size past that is the nearest
// one they take, which the window then reads back. A window has at least a pixel each way.
constexpr int32_t xleast = -32768;
constexpr int32_t xmost = 32767;
WindowRect xrect(const WindowRect& rect) {
    return {std::clamp(rect.left, xleast, xmost), std::clamp(rect.top, xleast, xmost),
            std::clamp(rect.width, int32_t{1}, xmost), std::clamp(rect.height, int32_t{1}, xmost)};
}

// The least client area the user can size a sizable window to; one the program made smaller
// keeps that size as its least.
constexpr int leastwidth = 100;
constexpr int leastheight = 30;

class ScriptWindow final : public Fl_Double_Window {
public:
    ScriptWindow(intptr_t id, MessageQueue& queue, const WindowRequest& request)
        : ScriptWindow(id, queue, request, xrect(request.rect)) {}

    int handle(int event) override;
    void resize(int x, int y, int width, int height) override;

private:
    ScriptWindow(intptr_t id, MessageQueue& queue, const WindowRequest& request,
                 const WindowRect& taken)
        : Fl_Double_Window(taken.left, taken.top, taken.width, taken.height),
          id_(id),
          queue_(queue),
          sizable_((request.style & (style_sizingborder | style_maximizebox)) != 0) {
        copy_label(desktoptext(request.text).c_str());
        allowsizing();
        // The scripts' windows paint their background white.
        color(FL_WHITE);
        end();
        // The close box asks; the program decides whether the window goes.
        callback(
            [](Fl_Widget*, void* window) {
                static_cast<ScriptWindow*>(window)->post(message_close, 0, 0);
            },
            this);
    }

    void post(uint32_t message, uintptr_t wparam, intptr_t lparam) {
        queue_.post({id_, message, wparam, lparam});
    }
    int key(uint32_t message);
    // Lets the user size a sizable window, without an upper bound, so that it can be
    // maximised; the toolkit fixes a window's size to the program's for all others.
    void allowsizing() {
        if (sizable_) size_range(std::min(w(), leastwidth), std::min(h(), leastheight));
    }

    intptr_t id_;
    MessageQueue& queue_;
    bool sizable_;
};

int ScriptWindow::handle(int event) {
    const intptr_t where = pointparam(Fl::event_x(), Fl::event_y());
    switch (event) {
    case FL_PUSH: {
        // A click on a control is the control's.
        if (Fl_Double_Window::handle(event) != 0) return 1;
        const ButtonMessages button = buttonmessages(Fl::event_button());
        post(button.down, mousebuttons(Fl::event_state()) | button.flag, where);
        return 1;
    }
    case FL_RELEASE: {
        const ButtonMessages button = buttonmessages(Fl::event_button());
        post(button.up, mousebuttons(Fl::event_state()) & ~button.flag, where);
        return 1;
    }
    case FL_MOVE:
    case FL_DRAG:
        Fl_Double_Window::handle(event);
        post(message_mousemove, mousebuttons(Fl::event_state()), where);
        return 1;
    case FL_KEYDOWN: return key(message_keydown);
    case FL_KEYUP: return key(message_keyup);
    // Taking these makes the toolkit send keys and moves to the window; its controls still
    // get them first.
    case FL_FOCUS:
    case FL_UNFOCUS:
    case FL_ENTER:
    case FL_LEAVE: Fl_Double_Window::handle(event); return 1;
    default: return Fl_Double_Window::handle(event);
    }
}

int ScriptWindow::key(uint32_t message) {
    const uintptr_t code = virtualkey(Fl::event_key());
    if (code != 0) post(message, code, 0);
    // The character follows its key at once, where translating the key would put it.
    if (message == message_keydown && Fl::event_length() == 1) {
        post(message_char, static_cast<unsigned char>(Fl::event_text()[0]), 0);
    }
    return 1;
}

void ScriptWindow::resize(int x, int y, int width, int height) {
    const bool moved = x != this->x() || y != this->y();
    const bool sized = width != w() || height != h();
    Fl_Double_Window::resize(x, y, width, height);
    // The toolkit fixes the size range at every size the program sets.
    if (sized) allowsizing();
    if (!shown()) return;
    if (moved) post(message_move, 0, pointparam(x, y));
    if (sized) post(message_size, 0, pointparam(width, height));
}

// A button control: its press becomes the command message to its parent.
class ControlButton final : public Fl_Button {
public:
    ControlButton(WindowSystem& windows, intptr_t handle, const WindowRect& rect)
        : Fl_Button(rect.left, rect.top, rect.width, rect.height),
          windows_(windows),
          handle_(handle) {
        callback([](Fl_Widget*, void* button) { static_cast<ControlButton*>(button)->pressed(); },
                 this);
    }

private:
    void pressed() {
        intptr_t owner = 0;
        int32_t id = 0;
        windows_.parent(handle_, owner);
        windows_.controlid(handle_, id);
        messagequeue().post(buttoncommand(owner, id, handle_));
    }

    WindowSystem& windows_;
    intptr_t handle_;
};

class FltkWindows final : public WindowSystem {
public:
    FltkWindows() {
        // What was posted before the toolkit started stays in order ahead of what comes.
        QueuedMessage message;
        while (messagequeue().take(message)) queue_.post(message);
        setmessagequeue(&queue_);
    }
    ~FltkWindows() override {
        // Controls were made after their parents: the last made goes first, so that no window
        // deletes a control that is still owned here.
        while (!widgets_.empty()) dropwindow(widgets_.rbegin()->first);
        setmessagequeue(nullptr);
    }

    bool settext(intptr_t window, const std::string& text) override {
        const std::string shown = desktoptext(text);
        return use(window, [&](Fl_Widget& found) {
            if (auto* edit = dynamic_cast<EditLine*>(&found)) {
                edit->settext(shown);
            } else if (Fl_Window* top = found.as_window()) {
                // Not virtual: only the window's own copy_label reaches the title bar.
                top->copy_label(shown.c_str());
                settitle(*top);
            } else {
                found.copy_label(shown.c_str());
                found.redraw();
            }
        });
    }
    bool text(intptr_t window, std::string& text) override {
        return use(window, [&](Fl_Widget& found) {
            if (auto* edit = dynamic_cast<EditLine*>(&found)) {
                text = edit->text();
            } else {
                text = found.label() != nullptr ? found.label() : "";
            }
        });
    }
    bool setrect(intptr_t window, const WindowRect& rect) override {
        return use(window, [&](Fl_Widget& found) {
            const WindowRect taken = xrect(rect);
            found.resize(taken.left, taken.top, taken.width, taken.height);
            if (found.parent() != nullptr) found.parent()->redraw();
        });
    }
    bool rect(intptr_t window, WindowRect& rect) override {
        return use(window, [&](Fl_Widget& found) {
            rect = {found.x(), found.y(), found.w(), found.h()};
        });
    }
    bool visible(intptr_t window, bool& visible) override {
        return use(window, [&](Fl_Widget& found) {
            Fl_Window* top = found.as_window();
            visible = top != nullptr ? top->shown() && top->visible() : found.visible() != 0;
        });
    }
    bool focus(intptr_t window) override;
    intptr_t focused() override;

protected:
    bool makewindow(intptr_t window, const WindowRequest& request) override;
    void dropwindow(intptr_t window) override {
        auto found = widgets_.find(window);
        if (found == widgets_.end()) return;
        if (Fl_Group* owner = found->second->parent()) owner->remove(found->second.get());
        widgets_.erase(found);
    }
    void showwindow(intptr_t window, bool visible) override {
        use(window, [&](Fl_Widget& found) { visible ? found.show() : found.hide(); });
    }
    void minimizewindow(intptr_t window) override {
        use(window, [](Fl_Widget& found) {
            if (Fl_Window* top = found.as_window(); top != nullptr && top->shown()) top->iconize();
        });
    }
    bool canhold(intptr_t window) const override {
        auto found = widgets_.find(window);
        return found != widgets_.end() && found->second->as_window() != nullptr;
    }

private:
    template <typename Use>
    bool use(intptr_t window, Use change) {
        return withwindow(widgets_, window,
                          [&](std::unique_ptr<Fl_Widget>& found) { change(*found); });
    }
    std::unique_ptr<Fl_Widget> makecontrol(intptr_t window, const WindowRequest& request);

    FltkMessageQueue queue_;
    std::map<intptr_t, std::unique_ptr<Fl_Widget>> widgets_;
};

std::unique_ptr<Fl_Widget> FltkWindows::makecontrol(intptr_t window, const WindowRequest& request) {
    std::string kind;
    classname(window, kind);
    const WindowRect r = xrect(request.rect);
    // Added to the parent by hand, never to whatever group happens to be open.
    Fl_Group::current(nullptr);
    if (kind == "EDIT") return std::make_unique<EditLine>(r.left, r.top, r.width, r.height);
    std::unique_ptr<Fl_Widget> control;
    if (kind == "BUTTON") {
        control = std::make_unique<ControlButton>(*this, window, r);
    } else {
        control = std::make_unique<Fl_Box>(r.left, r.top, r.width, r.height);
    }
    // A caption is the script's text, drawn as it reads back, within the control's box: one wider
    // than its control would cover the window around it and the controls beside.
    control->labeltype(plainlabel());
    control->align(control->align() | FL_ALIGN_CLIP);
    return control;
}

bool FltkWindows::makewindow(intptr_t window, const WindowRequest& request) {
    if ((request.style & style_child) == 0) {
        widgets_[window] = std::make_unique<ScriptWindow>(window, queue_, request);
        return true;
    }
    auto owner = widgets_.find(request.parent);
    if (owner == widgets_.end() || owner->second->as_window() == nullptr) return false;
    std::unique_ptr<Fl_Widget> control = makecontrol(window, request);
    control->hide();
    owner->second->as_window()->add(control.get());
    widgets_[window] = std::move(control);
    settext(window, request.text);
    return true;
}

// Whether the window is on the screen, waited for a while: a window manager maps a new window
// some time after the program asked, and the server refuses the keyboard to an unmapped one.
bool awaitviewable(Fl_Window& top) {
    using clock = std::chrono::steady_clock;
    const clock::time_point deadline = clock::now() + std::chrono::seconds(2);
    for (;;) {
        XWindowAttributes attributes{};
        if (XGetWindowAttributes(fl_display, fl_xid(&top), &attributes) != 0 &&
            attributes.map_state == IsViewable) {
            return true;
        }
        if (clock::now() >= deadline) return false;
        Fl::wait(0.02);
    }
}

bool FltkWindows::focus(intptr_t window) {
    bool focused = false;
    use(window, [&](Fl_Widget& found) {
        Fl_Window* top = found.as_window() != nullptr ? found.as_window() : found.window();
        if (top == nullptr || !top->shown() || !top->visible() || !awaitviewable(*top)) return;
        // Even a viewable window may be gone from the screen by the time the server gets to it.
        const XRequestCheck check;
        XSetInputFocus(fl_display, fl_xid(top), RevertToParent, CurrentTime);
        if (check.failed()) return;
        if (&found == top) {
            Fl::focus(top);
        } else {
            found.take_focus();
        }
        focused = true;
    });
    return focused;
}

intptr_t FltkWindows::focused() {
    const Fl_Widget* current = Fl::focus();
    for (const auto& [handle, widget] : widgets_) {
        if (widget.get() == current) return handle;
    }
    return 0;
}

}  // namespace

std::unique_ptr<WindowSystem> makefltkwindows() {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0' || starttoolkit() != ToolkitStart::started) {
        return nullptr;
    }
    return std::make_unique<FltkWindows>();
}

#else

std::unique_ptr<WindowSystem> makefltkwindows() {
    return nullptr;
}

#endif

}  // namespace ostrel::platform
