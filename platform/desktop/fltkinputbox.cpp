// The input box window. Its controls are placed as in the original dialog template, whose
// dialog units are turned into pixels for an 8-point font; when the box is resized, the edit
// line keeps its distance from the bottom and takes the width change, the prompt takes both
// changes, and OK and Cancel keep their distance from the right. A prompt longer than its place
// makes the box taller, as far as the screen's work area allows; beyond that it scrolls.
#include "platform/desktop/fltkinputbox.h"

#if defined(OSTREL_HAVE_FLTK)
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Return_Button.H>

#include <algorithm>

#include "platform/desktop/dialoglayout.h"
#include "platform/desktop/fltkenterbutton.h"
#include "platform/desktop/fltkplaintext.h"

namespace ostrel::platform {

namespace {

// Dialog units to pixels.
constexpr int horizontal(int units) {
    return units * 3 / 2;
}
constexpr int vertical(int units) {
    return units * 13 / 8;
}

struct Place {
    int x, y, w, h;
};

constexpr Place editplace{horizontal(14), vertical(52), horizontal(156), vertical(13)};
constexpr Place promptplace{horizontal(7), vertical(7), horizontal(119), vertical(29)};
constexpr Place okplace{horizontal(129), vertical(7), horizontal(50), vertical(14)};
constexpr Place cancelplace{horizontal(129), vertical(24), horizontal(50), vertical(14)};
constexpr int clientwidth = horizontal(186);
constexpr int clientheight = vertical(72);

// What the box grows by for the prompt within the height of the work area.
int promptgrowth(const std::string& prompt, int workheight) {
    const int wanted = PlainTextArea::extentfor(prompt, promptplace.w).height - promptplace.h;
    return std::clamp(wanted, 0, std::max(0, workheight - frameheight - clientheight));
}

class InputBoxWindow : public Fl_Double_Window {
public:
    InputBoxWindow(const std::string& title, const std::string& prompt, const std::string& text,
                   int growth)
        : Fl_Double_Window(clientwidth, clientheight + growth),
          titletext(title),
          edit(editplace.x, editplace.y + growth, editplace.w, editplace.h),
          promptbox(promptplace.x, promptplace.y, promptplace.w, promptplace.h + growth, prompt),
          ok(okplace.x, okplace.y, okplace.w, okplace.h, "OK", true),
          cancel(cancelplace.x, cancelplace.y, cancelplace.w, cancelplace.h, "Cancel", false) {
        end();
        // The controls follow the size by the rule below, not by FLTK's scaling.
        resizable(nullptr);
        size_range(horizontal(60), vertical(40));
        label(titletext.c_str());
        ok.deactivate();
        edit.when(FL_WHEN_CHANGED);
        edit.callback(changed, this);
        ok.callback(pressedok, this);
        cancel.callback(closed, this);
        callback(closed, this);
        if (!text.empty()) {
            edit.value(text.c_str());
            ok.activate();
        }
    }

    void resize(int x, int y, int w, int h) override {
        Fl_Double_Window::resize(x, y, w, h);
        const int dx = w - clientwidth;
        const int dy = h - clientheight;
        edit.resize(editplace.x, editplace.y + dy, editplace.w + dx, editplace.h);
        promptbox.resize(promptplace.x, promptplace.y, std::max(1, promptplace.w + dx),
                         std::max(1, promptplace.h + dy));
        ok.resize(okplace.x + dx, okplace.y, okplace.w, okplace.h);
        cancel.resize(cancelplace.x + dx, cancelplace.y, cancelplace.w, cancelplace.h);
        redraw();
    }

    int handle(int event) override {
        // FLTK would move the focus on; the user's next keys belong in the edit line.
        if (event == FL_KEYBOARD && isenterkey() && !ok.active()) return 1;
        return Fl_Double_Window::handle(event);
    }

    void focusedit() { edit.take_focus(); }

    bool accepted = false;
    std::string result;

private:
    static void changed(Fl_Widget*, void* data) {
        static_cast<InputBoxWindow*>(data)->ok.activate();
    }
    static void pressedok(Fl_Widget*, void* data) {
        auto* box = static_cast<InputBoxWindow*>(data);
        box->result = box->edit.value();
        box->accepted = true;
        box->hide();
    }
    static void closed(Fl_Widget*, void* data) { static_cast<InputBoxWindow*>(data)->hide(); }

    std::string titletext;
    Fl_Input edit;
    PlainTextArea promptbox;
    DialogButton ok;
    DialogButton cancel;
};

}  // namespace

bool runinputbox(const std::string& title, const std::string& prompt, std::string& text) {
    const Area work = screenworkarea();
    InputBoxWindow box(title, prompt, text, promptgrowth(prompt, work.h));
    const Area place = centred(box.w(), box.h(), work);
    box.position(place.x, place.y);
    box.set_modal();
    box.show();
    box.focusedit();
    while (box.shown()) Fl::wait();
    text = box.accepted ? box.result : std::string();
    return box.accepted;
}

}  // namespace ostrel::platform

#endif
