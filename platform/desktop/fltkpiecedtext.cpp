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
#include "platform/textencoding.h"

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

    double width(unsigned int character) override {
        return character == nulcharacter ? nulmarkwidth()
                                         : Fl_Xlib_Graphics_Driver::width(character);
    }

    void draw(const char* text, int length, int x, int y) override {
        last_ = {};
        const std::string_view line(text, static_cast<size_t>(length));
        if (line.find(nulsymbol) == std::string_view::npos) {
            if (line.size() <= measuredpiece) {
                Fl_Xlib_Graphics_Driver::draw(text, length, x, y);
            } else {
                drawpieces(line, x, y, drawncolumns());
            }
            return;
        }
        const Columns seen = drawncolumns();
        const double slack = height();
        const double markwidth = nulmarkwidth();
        double at = x;
        for (size_t start = 0; at < seen.right + slack;) {
            const size_t mark = line.find(nulsymbol, start);
            const std::string_view between =
                line.substr(start, mark == std::string_view::npos ? mark : mark - start);
            at = drawpieces(between, at, y, seen);
            if (mark == std::string_view::npos) break;
            if (at + markwidth > seen.left - slack) drawnulmark(at, y, markwidth);
            at += markwidth;
            start = mark + nulsymbol.size();
        }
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

    // A piece is drawn where some of it may be seen: a glyph may reach a little beyond its
    // advance (an italic, an accent), by less than the font's height. The pieces seen one after
    // the other go to the server together, up to drawnrun bytes a request. Gives where the text
    // ends, or, when it reaches beyond what is drawn, a column beyond that.
    double drawpieces(std::string_view line, double x, int y, const Columns& seen) {
        const double slack = height();
        if (line.size() <= measuredpiece) {
            if (line.empty()) return x;
            const double advance = piecewidth(line);
            if (x + advance > seen.left - slack) {
                Fl_Xlib_Graphics_Driver::draw(line.data(), static_cast<int>(line.size()),
                                              static_cast<int>(std::lround(x)), y);
            }
            return x + advance;
        }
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
        return at;
    }

    // The symbol for a NUL, which the fonts at hand lack (each drew it as the box of a missing
    // character, as they draw any other they lack): drawn here as "NUL" in a frame, in a font
    // two thirds the size, and measured so wherever it is met. Its width is kept for the font
    // it was measured in: a line of NULs costs one measure.
    double nulmarkwidth() {
        const MarkFont now{Fl_Graphics_Driver::font(), size()};
        if (now == markfont_) return markwidth_;
        const SmallFont small(*this);
        markfont_ = now;
        markwidth_ = Fl_Xlib_Graphics_Driver::width("NUL", 3) + 4;
        return markwidth_;
    }
    void drawnulmark(double x, int y, double markwidth) {
        const int width = static_cast<int>(std::lround(markwidth));
        const int left = static_cast<int>(std::lround(x));
        const SmallFont small(*this);
        Fl_Xlib_Graphics_Driver::draw("NUL", 3, left + 2, y);
        const int above = height() - descent();
        rect(left + 1, y - above - 1, width - 2, height() + 1);
    }
    // While one lives, the driver's font is the same at two thirds of the size.
    class SmallFont {
    public:
        explicit SmallFont(PiecedTextDriver& driver)
            : driver_(driver), face_(driver.Fl_Graphics_Driver::font()), size_(driver.size()) {
            driver.Fl_Xlib_Graphics_Driver::font(face_, std::max<Fl_Fontsize>(6, size_ * 2 / 3));
        }
        SmallFont(const SmallFont&) = delete;
        SmallFont& operator=(const SmallFont&) = delete;
        ~SmallFont() { driver_.Fl_Xlib_Graphics_Driver::font(face_, size_); }

    private:
        PiecedTextDriver& driver_;
        const Fl_Font face_;
        const Fl_Fontsize size_;
    };

    double piecewidth(std::string_view piece) {
        return Fl_Xlib_Graphics_Driver::width(piece.data(), static_cast<int>(piece.size()));
    }
    // A text's width with each NUL symbol measured as drawn.
    double fullwidth(const char* text, int length) {
        const std::string_view whole(text, static_cast<size_t>(length));
        size_t mark = whole.find(nulsymbol);
        if (mark == std::string_view::npos) return plainwidth(whole);
        double width = 0;
        for (size_t start = 0;; mark = whole.find(nulsymbol, start)) {
            width += plainwidth(
                whole.substr(start, mark == std::string_view::npos ? mark : mark - start));
            if (mark == std::string_view::npos) return width;
            width += nulmarkwidth();
            start = mark + nulsymbol.size();
        }
    }
    double plainwidth(std::string_view whole) {
        if (whole.size() <= measuredpiece) return piecewidth(whole);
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
    struct MarkFont {
        Fl_Font face = -1;
        Fl_Fontsize size = -1;
        bool operator==(const MarkFont&) const = default;
    };
    MarkFont markfont_;
    double markwidth_ = 0;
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
