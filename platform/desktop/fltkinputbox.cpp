// The input box window. Its controls are placed by the input box's layout, which keeps the box
// and its buttons on the screen's work area, and follow it when the box is resized; a prompt
// longer than its place makes the box taller, as far as the work area allows; beyond that it
// scrolls.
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
#include "platform/desktop/fltktoolkit.h"

namespace ostrel::platform {

namespace {

// The input box in the work area for the prompt.
InputBoxLayout inputboxlayout(const std::string& prompt, const Area& workarea) {
    const int promptheight = PlainTextArea::extentfor(prompt, inputpromptwidth(workarea)).height;
    return layoutinputbox(promptheight, narrowestbutton({"OK", "Cancel"}), workarea);
}

class InputBoxWindow : public Fl_Double_Window {
public:
    InputBoxWindow(const std::string& title, const std::string& prompt, const std::string& text,
                   const InputBoxLayout& layout)
        : Fl_Double_Window(layout.width, layout.height),
          opened(layout),
          titletext(title),
          edit(layout.edit.x, layout.edit.y, layout.edit.w, layout.edit.h),
          promptbox(layout.prompt.x, layout.prompt.y, layout.prompt.w, layout.prompt.h, prompt),
          ok(layout.ok.x, layout.ok.y, layout.ok.w, layout.ok.h, "OK", true),
          cancel(layout.cancel.x, layout.cancel.y, layout.cancel.w, layout.cancel.h, "Cancel",
                 false) {
        end();
        // The controls follow the size by the layout's rule, not by FLTK's scaling.
        resizable(nullptr);
        size_range(layout.leastwidth, layout.leastheight);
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
        const InputBoxLayout layout = resizedinputbox(opened, w, h);
        place(edit, layout.edit);
        place(promptbox, layout.prompt);
        place(ok, layout.ok);
        place(cancel, layout.cancel);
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
    static void place(Fl_Widget& widget, const Area& area) {
        widget.resize(area.x, area.y, area.w, area.h);
    }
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

    const InputBoxLayout opened;
    std::string titletext;
    Fl_Input edit;
    PlainTextArea promptbox;
    DialogButton ok;
    DialogButton cancel;
};

}  // namespace

bool runinputbox(const std::string& title, const std::string& prompt, std::string& text) {
    const Area work = screenworkarea();
    InputBoxWindow box(title, prompt, text, inputboxlayout(prompt, work));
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
