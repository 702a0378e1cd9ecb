// Texts on a real X server measured as the display measures them (in pieces, and in a text box's
// walk through a line each one character longer than the last), against the toolkit's own
// measure of the same text whole; the symbol for a NUL as it is drawn. scripts/gui-windows-test
// runs this under a virtual server; without a display it is skipped.
#if defined(OSTREL_HAVE_FLTK)
#include "platform/desktop/fltkpiecedtext.h"

#include <FL/Fl.H>
#include <FL/Fl_Device.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/fl_utf8.h>
#include <FL/x.H>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/desktop/fltktoolkit.h"

namespace ostrel::platform {
namespace {

std::string repeated(const std::string& text, size_t times) {
    std::string result;
    for (size_t i = 0; i < times; ++i) result += text;
    return result;
}

// Lines longer than a piece, with their characters across the pieces' edges: well-formed ones
// of every length, marks that combine, right-to-left letters, control characters, and
// ill-formed sequences the toolkit reads in its own way (a surrogate's three bytes as one
// character, a lead byte before a whole character as a character of its own).
std::vector<std::string> longlines() {
    std::vector<std::string> lines;
    for (size_t shift = 0; shift < 4; ++shift) {
        const std::string before(shift, 'a');
        for (const char* unit :
             {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", "e\xCC\x81", "\xD7\xA9\xD7\x9C ",
              "a\t\x01\x7F", "\x80",
              "\xE2\x82"
              "A",
              "\xED\xA0\x80", "\xC3\xE2\x82\xAC", "\xF0\x9F\x98", "\xFF\xF8\x88\x80\x80\x80"})
            lines.push_back(before + repeated(unit, 100));
    }
    return lines;
}

class FltkPiecedText : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
        ASSERT_EQ(starttoolkit(), ToolkitStart::started) << "on " << display;
    }

    // The toolkit's own measure of the text in one piece.
    static double whole(Fl_Font font, const char* text, size_t length) {
        Fl_Xlib_Graphics_Driver toolkits;
        toolkits.font(font, size);
        return toolkits.width(text, static_cast<int>(length));
    }
    static constexpr Fl_Fontsize size = 14;
    static constexpr Fl_Font fonts[] = {FL_HELVETICA, FL_COURIER, FL_TIMES_BOLD_ITALIC};
};

TEST_F(FltkPiecedText, ALongLineMeasuresAsTheToolkitMeasuresItWhole) {
    for (const Fl_Font font : fonts) {
        fl_font(font, size);
        for (const std::string& line : longlines()) {
            EXPECT_EQ(fl_width(line.data(), static_cast<int>(line.size())),
                      whole(font, line.data(), line.size()))
                << "font " << font << ", " << testing::PrintToString(line);
        }
    }
}

// A text box finds the character under the mouse by measuring its line from the start one
// character longer each time.
TEST_F(FltkPiecedText, AWalkThroughALineMeasuresEachStepAsTheToolkit) {
    for (const Fl_Font font : fonts) {
        fl_font(font, size);
        for (const std::string& line : longlines()) {
            const LineMeasuresContinued continued;
            for (size_t at = 0; at < line.size();) {
                const size_t next = at + static_cast<size_t>(fl_utf8len1(line[at]));
                if (next > line.size()) break;
                ASSERT_EQ(fl_width(line.data(), static_cast<int>(next)),
                          whole(font, line.data(), next))
                    << "font " << font << ", " << next << " bytes of "
                    << testing::PrintToString(line);
                at = next;
            }
        }
    }
}

// A text box measures the lines it shows one after the other, each copied into a buffer the
// next copy may take again: a line a few bytes longer than the one before, beginning with the
// same bytes and with the same bytes where the other ended, is another text all the same.
TEST_F(FltkPiecedText, TheNextLineInTheSameBufferIsMeasuredAsItself) {
    const std::string head(16, 'H'), tail(16, 'T');
    const struct {
        std::string first, second;
    } pairs[] = {
        {head + std::string(100, 'i') + tail, head + std::string(100, 'W') + tail + "END"},
        {head + std::string(10, 'i') + tail, head + std::string(10, 'W') + tail + "T"},
        {head + repeated("\xC3\xA9", 20) + tail, head + std::string(40, 'e') + tail + "\xC3\xA9"},
    };
    for (const Fl_Font font : fonts) {
        fl_font(font, size);
        for (const auto& [first, second] : pairs) {
            std::string buffer = first + std::string(second.size(), '\0');
            const LineMeasuresContinued continued;
            fl_width(buffer.data(), static_cast<int>(first.size()));
            buffer.replace(0, second.size(), second);
            EXPECT_EQ(fl_width(buffer.data(), static_cast<int>(second.size())),
                      whole(font, second.data(), second.size()))
                << "font " << font << ", " << second;
        }
    }
}

// The pixels of the text drawn in black on white, 60 by 30, its baseline at 20, as a window of
// that size draws it (the window last drawn may be gone: the toolkit would still take it for the
// one drawn in).
std::vector<uchar> drawn(const char* text) {
    constexpr int width = 60, height = 30;
    Fl_Window window(width, height);
    window.show();
    window.make_current();
    const Fl_Offscreen offscreen = fl_create_offscreen(width, height);
    fl_begin_offscreen(offscreen);
    fl_color(FL_WHITE);
    fl_rectf(0, 0, width, height);
    fl_color(FL_BLACK);
    fl_draw(text, 5, 20);
    std::vector<uchar> pixels(width * height * 3);
    fl_read_image(pixels.data(), 0, 0, width, height);
    fl_end_offscreen();
    fl_delete_offscreen(offscreen);
    return pixels;
}

// No font at hand has the symbol for a NUL: drawn by the fonts, it was the box they draw for any
// character they lack. It is drawn as a mark of its own, and measured as drawn, in a short text
// and in a long one, in one piece and in a text box's walk through the line.
TEST_F(FltkPiecedText, TheNulSymbolIsAMarkOfItsOwnMeasuredAsDrawn) {
    const char* const symbol = "\u2400";
    const char* const lacked = "\U0010FFFD";
    for (const Fl_Font font : fonts) {
        fl_font(font, size);
        const std::vector<uchar> mark = drawn(symbol);
        EXPECT_NE(mark, drawn(lacked)) << "font " << font;
        EXPECT_NE(mark, drawn("")) << "font " << font;
        const double markwidth = fl_width(0x2400U);
        EXPECT_EQ(fl_width(symbol, 3), markwidth);
        const std::string line = repeated("ab\u2400", 100) + "c";
        const double expected =
            whole(font, repeated("ab", 100).c_str(), 200) + 100 * markwidth + whole(font, "c", 1);
        EXPECT_EQ(fl_width(line.data(), static_cast<int>(line.size())), expected);
        // Each start of the line that ends between characters, measured alone and in a walk.
        std::vector<int> ends;
        std::vector<double> alone;
        for (int at = 1; at <= static_cast<int>(line.size()); at += fl_utf8len1(line[at])) {
            ends.push_back(at);
            alone.push_back(fl_width(line.data(), at));
            if (at == static_cast<int>(line.size())) break;
        }
        EXPECT_EQ(alone.back(), expected);
        const LineMeasuresContinued continued;
        for (size_t i = 0; i < ends.size(); ++i)
            ASSERT_EQ(fl_width(line.data(), ends[i]), alone[i])
                << "font " << font << ", " << ends[i] << " bytes";
    }
}

}  // namespace
}  // namespace ostrel::platform
#endif
