// The plain label type over FLTK's drawing, which takes or leaves symbols as it is asked; in a
// build with the toolkit only (the header speaks in its types).
#if defined(OSTREL_HAVE_FLTK)
#include "platform/desktop/fltkplainlabel.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

namespace ostrel::platform {

namespace {

constexpr int nosymbols = 0;

void drawplain(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align) {
    fl_font(label->font, label->size);
    fl_color(label->color);
    fl_draw(label->value, x, y, w, h, align, label->image, nosymbols);
}

void measureplain(const Fl_Label* label, int& w, int& h) {
    fl_font(label->font, label->size);
    fl_measure(label->value, w, h, nosymbols);
}

}  // namespace

Fl_Labeltype plainlabel() {
    static const Fl_Labeltype type = [] {
        Fl::set_labeltype(FL_FREE_LABELTYPE, drawplain, measureplain);
        return FL_FREE_LABELTYPE;
    }();
    return type;
}

}  // namespace ostrel::platform
#endif
