// The demonstration program's window as FLTK widgets. The two boxes share the height the window
// gives them; the buttons keep their size. The toolkit's Escape closing a window is not wanted
// here: a typed script would be lost to one key.
#include "demo/program/fltkdemoview.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Display.H>
#include <FL/Fl_Text_Editor.H>
#include <FL/x.H>

#include <cstdlib>
#include <vector>

#include "platform/desktop/fltkpiecedtext.h"
#include "platform/desktopdialogs.h"
#include "platform/textencoding.h"
#include "platform/windows.h"
#include "utility/process.h"

namespace ostrel {

namespace {

constexpr int width = 660, height = 540, margin = 8, buttonwidth = 80, buttonheight = 24;

// The widgets' callbacks reach the controller through the window's pointer to it.
template <void (DemoController::*action)()>
void callcontroller(Fl_Widget*, void* data) {
    auto** controller = static_cast<DemoController**>(data);
    if (*controller != nullptr) ((*controller)->*action)();
}
template <bool debug>
void runpressed(Fl_Widget*, void* data) {
    auto** controller = static_cast<DemoController**>(data);
    if (*controller != nullptr) (*controller)->run(debug);
}
void closepressed(Fl_Widget*, void* data) {
    if (Fl::event() == FL_SHORTCUT && Fl::event_key() == FL_Escape) return;
    callcontroller<&DemoController::close>(nullptr, data);
}

}  // namespace

class FltkDemoWindow {
public:
    FltkDemoWindow() : window(width, height, "ostrel Demo") {
        auto* top = new Fl_Group(0, 0, width, margin + buttonheight);
        auto* scriptlabel = new Fl_Box(margin, margin, 300, buttonheight, "Script:");
        scriptlabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        auto* about = new Fl_Button(width - 2 * (buttonwidth + margin), margin, buttonwidth,
                                    buttonheight, "&About");
        about->callback(callcontroller<&DemoController::about>, &controller);
        auto* syntax = new Fl_Button(width - buttonwidth - margin, margin, buttonwidth,
                                     buttonheight, "&Syntax");
        syntax->callback(callcontroller<&DemoController::syntax>, &controller);
        top->resizable(scriptlabel);
        top->end();

        const int middletop = 2 * margin + buttonheight;
        const int bottomtop = height - 2 * margin - buttonheight;
        const int boxheight = (bottomtop - middletop - buttonheight - margin) / 2;
        auto* middle = new Fl_Group(0, middletop, width, bottomtop - middletop);
        script = new platform::ContinuedMeasuresBox<Fl_Text_Editor>(margin, middletop,
                                                                    width - 2 * margin, boxheight);
        script->buffer(&scriptbuffer);
        script->textfont(FL_COURIER);
        auto* resultlabel =
            new Fl_Box(margin, middletop + boxheight + margin / 2, 300, buttonheight, "Result:");
        resultlabel->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
        const int resulttop = middletop + boxheight + buttonheight + margin;
        result = new platform::ContinuedMeasuresBox<Fl_Text_Display>(
            margin, resulttop, width - 2 * margin, bottomtop - resulttop);
        result->buffer(&resultbuffer);
        result->textfont(FL_COURIER);
        middle->end();

        auto* bottom = new Fl_Group(0, bottomtop, width, height - bottomtop);
        auto* spacer =
            new Fl_Box(0, bottomtop, width - 2 * (buttonwidth + margin) - margin, buttonheight);
        debug = new Fl_Button(width - 2 * (buttonwidth + margin), bottomtop + margin, buttonwidth,
                              buttonheight, "&DEBUG");
        debug->callback(runpressed<true>, &controller);
        run = new Fl_Return_Button(width - buttonwidth - margin, bottomtop + margin, buttonwidth,
                                   buttonheight, "&RUN");
        run->callback(runpressed<false>, &controller);
        bottom->resizable(spacer);
        bottom->end();

        window.callback(closepressed, &controller);
        window.resizable(middle);
        window.size_range(width / 2, height / 2);
        window.end();
    }
    ~FltkDemoWindow() {
        script->buffer(nullptr);
        result->buffer(nullptr);
    }

    DemoController* controller = nullptr;
    Fl_Double_Window window;
    Fl_Text_Buffer scriptbuffer;
    Fl_Text_Buffer resultbuffer;
    Fl_Text_Editor* script = nullptr;
    Fl_Text_Display* result = nullptr;
    Fl_Button* run = nullptr;
    Fl_Button* debug = nullptr;
};

namespace {

// While a dialog waits, the toolkit ignores the close box of every other window, so a close of
// the demonstration window would wait until the dialog is answered. Seen before the toolkit
// drops it, it ends the dialog and goes to the controller as any close does.
class CloseOverDialogs {
public:
    explicit CloseOverDialogs(FltkDemoWindow& demo)
        : demo(demo),
          protocols(XInternAtom(fl_display, "WM_PROTOCOLS", False)),
          deletewindow(XInternAtom(fl_display, "WM_DELETE_WINDOW", False)) {
        Fl::add_system_handler(seen, this);
    }
    ~CloseOverDialogs() { Fl::remove_system_handler(seen); }
    CloseOverDialogs(const CloseOverDialogs&) = delete;
    CloseOverDialogs& operator=(const CloseOverDialogs&) = delete;

private:
    static int seen(void* event, void* data) {
        auto* self = static_cast<CloseOverDialogs*>(data);
        const XClientMessageEvent& message = static_cast<const XEvent*>(event)->xclient;
        if (message.type != ClientMessage || message.message_type != self->protocols ||
            message.format != 32 || static_cast<Atom>(message.data.l[0]) != self->deletewindow ||
            !self->demo.window.shown() || message.window != fl_xid(&self->demo.window)) {
            return 0;
        }
        if (!platform::desktopdialogs().closeshown()) return 0;
        callcontroller<&DemoController::close>(nullptr, &self->demo.controller);
        return 1;
    }

    FltkDemoWindow& demo;
    const Atom protocols;
    const Atom deletewindow;
};

}  // namespace

FltkDemoView::FltkDemoView() : window(std::make_unique<FltkDemoWindow>()) {}

FltkDemoView::~FltkDemoView() = default;

void FltkDemoView::run(DemoController& controller) {
    window->controller = &controller;
    window->window.show();
    window->script->take_focus();
    const CloseOverDialogs closes(*window);
    while (window->window.shown()) {
        Fl::wait();
        // Between runs no script pumps the messages of the windows a script left behind.
        platform::dispatchwaitingmessages();
    }
    window->controller = nullptr;
}

std::string FltkDemoView::getscript() {
    char* text = window->scriptbuffer.text();
    std::string script = text != nullptr ? text : "";
    std::free(text);
    return script;
}

void FltkDemoView::setscript(const std::string& text) {
    window->scriptbuffer.text(text.c_str());
}

// The result box shows a script's text as the dialogs do (as it is when valid UTF-8, else read
// as Windows-1252); a NUL, which the toolkit's text buffer would end at, as the symbol for it.
void FltkDemoView::setresult(const std::string& text) {
    window->resultbuffer.text(platform::desktopboxtext(text).c_str());
    Fl::flush();
}

void FltkDemoView::messagebox(const std::string& text, const std::string& caption,
                              DemoMessageIcon icon) {
    const uint32_t iconstyle = icon == DemoMessageIcon::error ? platform::messageicon_error
                                                              : platform::messageicon_information;
    platform::desktopdialogs().messagebox(text, caption,
                                          uint32_t{platform::messagebox_ok} | iconstyle);
}

// xdg-open's exit status tells whether the desktop has a program for the file; a program that
// it started is left running.
bool FltkDemoView::openfile(const std::string& path, std::string& error) {
    return vivuzaderez::shellopenfile(path, error);
}

void FltkDemoView::setrunning(bool running) {
    for (Fl_Button* button : {window->run, window->debug}) {
        running ? button->deactivate() : button->activate();
    }
    Fl::flush();
}

// Every other window of the program belongs to the debugger; its close box quits the wait.
void FltkDemoView::enddebuggerwait() {
    std::vector<Fl_Window*> others;
    for (Fl_Window* other = Fl::first_window(); other != nullptr; other = Fl::next_window(other)) {
        if (other != &window->window) others.push_back(other);
    }
    for (Fl_Window* other : others) other->do_callback();
}

void FltkDemoView::pumpevents(int32_t milliseconds) {
    if (milliseconds <= 0) {
        Fl::check();
    } else {
        Fl::wait(milliseconds / 1000.0);
    }
}

void FltkDemoView::closewindow() {
    window->window.hide();
}

}  // namespace ostrel
