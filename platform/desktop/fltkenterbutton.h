// Buttons that Enter presses while they have the keyboard focus, as on every desktop: FLTK's
// own buttons answer only the space bar, so Enter would fall through to the default button
// whatever the user had chosen with Tab. For the FLTK dialogs only.
#pragma once

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Return_Button.H>

namespace ostrel::platform {

// Whether the key of the current event is a plain Enter.
inline bool isenterkey() {
    const int key = Fl::event_key();
    return (key == FL_Enter || key == FL_KP_Enter) &&
           !Fl::event_state(FL_SHIFT | FL_CTRL | FL_ALT | FL_META);
}

template <typename Button>
class FocusEnterButton : public Button {
public:
    using Button::Button;

    int handle(int event) override {
        if (event == FL_KEYBOARD && Fl::focus() == this && isenterkey()) {
            this->do_callback();
            return 1;
        }
        return Button::handle(event);
    }
};

// Enter anywhere else in the dialog presses the default button.
using DefaultButton = FocusEnterButton<Fl_Return_Button>;
using EnterButton = FocusEnterButton<Fl_Button>;

}  // namespace ostrel::platform
