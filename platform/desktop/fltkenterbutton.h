// The buttons of the FLTK dialogs. Enter presses the button that has the keyboard focus, as on
// every desktop (FLTK's own buttons answer only the space bar, so Enter would fall through to the
// default button whatever the user had chosen with Tab), else the dialog's default button. The
// default button's mark, the return arrow, is on the button that Enter presses: a button's label
// needs room beside it.
#pragma once

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/desktop/dialoglayout.h"

namespace ostrel::platform {

// Whether the key of the current event is a plain Enter.
inline bool isenterkey() {
    const int key = Fl::event_key();
    return (key == FL_Enter || key == FL_KP_Enter) &&
           !Fl::event_state(FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
}

// The narrowest a button may be for the widest of the labels (without their '&') beside the
// mark of the button Enter presses, which may be any of them.
inline int narrowestbutton(const std::vector<const char*>& labels) {
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
    double widest = 0;
    for (const char* label : labels) {
        std::string shown = label;
        std::erase(shown, '&');
        widest = std::max(widest, fl_width(shown.c_str()));
    }
    return static_cast<int>(std::ceil(widest)) + dialogbuttonheight;
}

class DialogButton : public Fl_Return_Button {
public:
    DialogButton(int x, int y, int w, int h, const char* label, bool isdefault)
        : Fl_Return_Button(x, y, w, h, label), isdefault_(isdefault) {}

    // The button has the focus, or it is the default and no button has it.
    bool entertarget() const {
        if (Fl::focus() == this) return true;
        return isdefault_ && dynamic_cast<DialogButton*>(Fl::focus()) == nullptr;
    }

    int handle(int event) override {
        if (event == FL_KEYBOARD && Fl::focus() == this && isenterkey()) {
            do_callback();
            return 1;
        }
        // Enter elsewhere in the dialog is a shortcut that only the default button takes.
        const int used = isdefault_ ? Fl_Return_Button::handle(event) : Fl_Button::handle(event);
        // The mark moves with the focus.
        if ((event == FL_FOCUS || event == FL_UNFOCUS) && window() != nullptr) window()->redraw();
        return used;
    }

protected:
    // A button narrower than its label (on a small screen) keeps the label to itself instead of
    // drawing it over its neighbours.
    void draw() override {
        fl_push_clip(x(), y(), w(), h());
        if (entertarget())
            Fl_Return_Button::draw();
        else
            Fl_Button::draw();
        fl_pop_clip();
    }

private:
    bool isdefault_;
};

}  // namespace ostrel::platform
