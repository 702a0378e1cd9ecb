// The plain label type over FLTK's drawing, which takes or leaves symbols as it is asked; in a
// build with the toolkit only (the header speaks in its types).
#if defined(OSTREL_HAVE_FLTK)
#include "platform/desktop/fltkplainlabel.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>

#include <algorithm>
#include <cstring>
#include <string>

// The toolkit's own: whether a label drawn now takes "&" for the mark of its shortcut.
extern char fl_draw_shortcut;

namespace ostrel::platform {

namespace {

constexpr int nosymbols = 0;

// The text with each tab replaced by the blanks that the toolkit's drawing of a label puts in
// its place: up to the next multiple of eight characters of the line as drawn, in which a
// control character is drawn as "^" and a letter, a no-break space byte as a blank and a
// shortcut's "&" as nothing. The toolkit counts the line's characters anew at each tab, which
// cost a line of many tabs the square of its length: a caption of 64 KB of tabs kept its
// window from answering for a quarter of a minute.
std::string withtabsexpanded(const char* text) {
    std::string expanded;
    // The line as drawn, and the characters the toolkit counts in it: each begins where the
    // one before ends, as its first byte tells.
    std::string drawn;
    size_t counted = 0, characters = 0;
    for (const char* at = text; *at != '\0'; ++at) {
        const auto byte = static_cast<unsigned char>(*at);
        if (byte == '\n') {
            expanded += '\n';
            drawn.clear();
            counted = characters = 0;
        } else if (byte == '\t') {
            for (; counted < drawn.size(); ++characters)
                counted += static_cast<size_t>(std::max(1, fl_utf8len(drawn[counted])));
            const size_t blanks = 8 - characters % 8;
            expanded.append(blanks, ' ');
            drawn.append(blanks, ' ');
        } else if (byte == '&' && fl_draw_shortcut != 0 && at[1] != '\0') {
            expanded += '&';
            if (at[1] == '&') {
                expanded += *++at;
                drawn += '&';
            }
        } else {
            expanded += *at;
            if (byte < ' ' || byte == 0x7F) {
                drawn += '^';
                drawn += static_cast<char>(byte ^ 0x40);
            } else {
                drawn += byte == 0xA0 ? ' ' : *at;
            }
        }
    }
    return expanded;
}

// The label's text as the toolkit is to get it: without tabs.
class LabelText {
public:
    explicit LabelText(const char* value)
        : value_(value), expanded_(value != nullptr && std::strchr(value, '\t') != nullptr) {
        if (expanded_) text_ = withtabsexpanded(value);
    }
    const char* get() const { return expanded_ ? text_.c_str() : value_; }

private:
    const char* value_;
    bool expanded_;
    std::string text_;
};

void drawplain(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align) {
    fl_font(label->font, label->size);
    fl_color(label->color);
    fl_draw(LabelText(label->value).get(), x, y, w, h, align, label->image, nosymbols);
}

void measureplain(const Fl_Label* label, int& w, int& h) {
    fl_font(label->font, label->size);
    fl_measure(LabelText(label->value).get(), w, h, nosymbols);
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
