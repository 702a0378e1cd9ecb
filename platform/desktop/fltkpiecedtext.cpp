// The display's graphics driver with texts measured and drawn in pieces.
#if defined(OSTREL_HAVE_FLTK)
#include "platform/desktop/fltkpiecedtext.h"

#include <FL/Fl.H>
#include <FL/Fl_Device.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>
#include <FL/x.H>
#include <X11/Xutil.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <string_view>

#include "platform/desktop/dialoglayout.h"

namespace ostrel::platform {

class PiecedTextDriver : public Fl_Xlib_Graphics_Driver {
public:
    explicit PiecedTextDriver(Fl_Graphics_Driver* replaced) : replaced_(replaced) {}

    // The same text at the same place, a character longer, costs that character. Another text
    // put where one was measured (a line copied into a buffer that held another) would have to
    // begin and end its measured part with the same bytes to be taken for it; and a text box
    // measures its lines one after the other each whole, so a continuation goes on only from a
    // text compared whole or from one continued itself, as a text box's walk through a line
    // character by character is. The part added is measured alone only where no character of
    // the text begins before it and ends in it (as one an ill-formed sequence hides may).
    double width(const char* text, int length) override {
        if (continuing_ == 0) return fullwidth(text, length);
        const int more = length - last_.length;
        const bool longer = text == last_.text && font_descriptor() == last_.font && more > 0 &&
                            more <= maxcharacterbytes &&
                            (last_.continued || last_.length <= 2 * endbytes) &&
                            endsof(text, last_.length) == last_.ends &&
                            endsbetweencharacters(text, last_.length, length);
        const double width =
            longer ? last_.width + fullwidth(text + last_.length, more) : fullwidth(text, length);
        last_ = {text, font_descriptor(), length, width, endsof(text, length), longer};
        return width;
    }

    void continuemeasures() { ++continuing_; }
    void endcontinuedmeasures() {
        if (--continuing_ == 0) last_ = {};
    }

    // A piece is drawn where some of it may be seen: a glyph may reach a little beyond its
    // advance (an italic, an accent), by less than the font's height. The pieces seen one after
    // the other go to the server together, up to drawnrun bytes a request.
    void draw(const char* text, int length, int x, int y) override {
        last_ = {};
        if (length <= static_cast<int>(measuredpiece)) {
            Fl_Xlib_Graphics_Driver::draw(text, length, x, y);
            return;
        }
        const std::string_view line(text, static_cast<size_t>(length));
        const Columns seen = drawncolumns();
        const double slack = height();
        Run run{0, 0, 0};
        double at = x;
        for (size_t start = 0; start < line.size() && at < seen.right + slack;) {
            const size_t end = pieceend(line, start);
            const double advance = piecewidth(line.substr(start, end - start));
            const bool visible = at + advance > seen.left - slack;
            if (!visible || end - run.start > drawnrun) drawrun(line, run, y);
            if (visible && run.start == run.end) run = {start, start, at};
            if (visible) run.end = end;
            at += advance;
            start = end;
        }
        drawrun(line, run, y);
    }

private:
    static constexpr int maxcharacterbytes = 4;
    static constexpr size_t drawnrun = 1024;
    struct Columns {
        double left, right;
    };
    // Pieces to be drawn together: their bytes in the line, and where the first begins.
    struct Run {
        size_t start, end;
        double x;
    };
    // The bytes that begin and end a text, at most endbytes of each.
    static constexpr int endbytes = 16;
    struct Ends {
        std::array<char, 2 * endbytes> bytes{};
        int size = 0;
        bool operator==(const Ends&) const = default;
    };
    // The text measured last while measures are continued.
    struct Measured {
        const char* text = nullptr;
        const Fl_Font_Descriptor* font = nullptr;
        int length = 0;
        double width = 0;
        Ends ends;
        bool continued = false;
    };

    // The end of the character the toolkit reads at the byte: it measures and draws an
    // ill-formed sequence as its own decoder reads it, which takes some sequences the strict
    // reading of the dialogs' layout refuses (a surrogate's three bytes as one character).
    static size_t characterend(std::string_view text, size_t at) {
        int length = 1;
        fl_utf8decode(text.data() + at, text.data() + text.size(), &length);
        return at + static_cast<size_t>(std::max(length, 1));
    }
    // A piece ends before a character that would take it past measuredpiece bytes.
    static size_t pieceend(std::string_view text, size_t start) {
        size_t at = start;
        while (at < text.size()) {
            const size_t end = characterend(text, at);
            if (end - start > measuredpiece) break;
            at = end;
        }
        return at;
    }
    // Whether no character the toolkit reads in the text begins before the byte and ends
    // after it: a character is at most maxcharacterbytes long, and continuation bytes begin none.
    static bool endsbetweencharacters(const char* text, int at, int length) {
        const std::string_view whole(text, static_cast<size_t>(length));
        for (int start = std::max(0, at - maxcharacterbytes + 1); start < at; ++start) {
            if ((static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) continue;
            if (characterend(whole, static_cast<size_t>(start)) > static_cast<size_t>(at))
                return false;
        }
        return true;
    }

    static Ends endsof(const char* text, int length) {
        Ends ends;
        const int head = std::min(length, endbytes);
        const int tail = std::min(length - head, endbytes);
        std::copy(text, text + head, ends.bytes.begin());
        std::copy(text + length - tail, text + length, ends.bytes.begin() + head);
        ends.size = head + tail;
        return ends;
    }

    double piecewidth(std::string_view piece) {
        return Fl_Xlib_Graphics_Driver::width(piece.data(), static_cast<int>(piece.size()));
    }
    double fullwidth(const char* text, int length) {
        if (length <= static_cast<int>(measuredpiece))
            return Fl_Xlib_Graphics_Driver::width(text, length);
        const std::string_view whole(text, static_cast<size_t>(length));
        double width = 0;
        for (size_t start = 0; start < whole.size();) {
            const size_t end = pieceend(whole, start);
            width += piecewidth(whole.substr(start, end - start));
            start = end;
        }
        return width;
    }

    // Draws the run's pieces, if any, and empties it.
    void drawrun(std::string_view line, Run& run, int y) {
        if (run.start == run.end) return;
        Fl_Xlib_Graphics_Driver::draw(line.data() + run.start,
                                      static_cast<int>(run.end - run.start),
                                      static_cast<int>(std::lround(run.x)), y);
        run.start = run.end;
    }

    // The columns that drawing may reach now: those of the clip, within the window's.
    static Columns drawncolumns() {
        const Fl_Window* window = Fl_Window::current();
        Columns seen{0, window != nullptr ? static_cast<double>(window->w()) : SHRT_MAX};
        if (Fl_Region region = fl_clip_region()) {
            XRectangle box;
            XClipBox(region, &box);
            seen.left = std::max<double>(seen.left, box.x);
            seen.right = std::min<double>(seen.right, box.x + box.width);
        }
        return seen;
    }

    // The toolkit's own driver, which it made for the display and never frees: known here, it
    // is no leak.
    [[maybe_unused]] Fl_Graphics_Driver* const replaced_;
    int continuing_ = 0;
    Measured last_;
};

namespace {

// The display's driver where it is this one.
PiecedTextDriver* displaydriver() {
    return dynamic_cast<PiecedTextDriver*>(Fl_Display_Device::display_device()->driver());
}

}  // namespace

// Never destroyed: the display draws through it until the program's very end.
void drawtextinpieces() {
    if (displaydriver() != nullptr) return;
    Fl_Display_Device* display = Fl_Display_Device::display_device();
    display->driver(new PiecedTextDriver(display->driver()));
    display->set_current();
}

LineMeasuresContinued::LineMeasuresContinued() : driver_(displaydriver()) {
    if (driver_ != nullptr) driver_->continuemeasures();
}

LineMeasuresContinued::~LineMeasuresContinued() {
    if (driver_ != nullptr) driver_->endcontinuedmeasures();
}

}  // namespace ostrel::platform

#endif
