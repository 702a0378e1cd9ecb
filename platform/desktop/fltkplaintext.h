// A box that shows its label as plain text: FLTK's own labels read "@" as the start of a symbol
// and would draw a script's text differently. For the FLTK dialogs only.
#pragma once

#include <FL/Fl_Box.H>
#include <FL/fl_draw.H>

#include <string>
#include <utility>

namespace ostrel::platform {

class PlainTextBox : public Fl_Box {
public:
    PlainTextBox(int x, int y, int w, int h, std::string text)
        : Fl_Box(x, y, w, h), text(std::move(text)) {}

    void draw() override {
        draw_box();
        fl_font(labelfont(), labelsize());
        fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
        fl_draw(text.c_str(), x(), y(), w(), h(), align(), nullptr, 0);
    }

private:
    std::string text;
};

}  // namespace ostrel::platform
