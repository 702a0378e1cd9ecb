// A dialog's text as plain text, broken into lines of its area's width and scrolled when it is
// taller than the area: FLTK's own labels read "@" as the start of a symbol, draw past their
// box and break no word that is wider than the box. For the FLTK dialogs only.
#pragma once

#include <FL/Fl_Group.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/Fl_Widget.H>

#include <string>
#include <vector>

#include "platform/desktop/dialoglayout.h"

namespace ostrel::platform {

// The lines of a text, one below the other, scrolled by some pixels; only those in sight are
// drawn, each near the view: a long text costs nothing where it is scrolled away, and no line
// lies beyond the X server's 16-bit coordinates, which a view as tall as the text would pass.
class TextLines : public Fl_Widget {
public:
    TextLines(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) { box(FL_FLAT_BOX); }
    void lines(std::vector<std::string> lines) { lines_ = std::move(lines); }
    void scrolled(int pixels) { scrolled_ = pixels; }
    void draw() override;

private:
    std::vector<std::string> lines_;
    int scrolled_ = 0;
};

class PlainTextArea : public Fl_Group {
public:
    PlainTextArea(int x, int y, int w, int h, std::string text);

    // The size that shows the whole text broken at the width: its widest line and its height.
    struct Extent {
        int width = 0, height = 0;
    };
    static Extent extentfor(const std::string& text, int width);

    // The lines follow the width: a new one breaks the text anew.
    void resize(int x, int y, int w, int h) override;
    // The mouse wheel scrolls the text wherever the pointer is over it.
    int handle(int event) override;

private:
    void breaklines();
    static void barmoved(Fl_Widget*, void* data);

    std::string text_;
    TextLines lines_;
    Fl_Scrollbar bar_;
};

}  // namespace ostrel::platform
