// The plain label type on a real X server: what it draws against what the toolkit draws of the
// same text without symbols, read back from a pixmap. scripts/gui-windows-test runs this under a
// virtual server; without a display it is skipped.
#if defined(OSTREL_HAVE_FLTK)
#include "platform/desktop/fltkplainlabel.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "platform/desktop/fltktoolkit.h"

extern char fl_draw_shortcut;

namespace ostrel::platform {
namespace {

constexpr int width = 600, height = 60;

// The pixels of what the drawing puts, in black, on a white pixmap.
std::vector<unsigned long> drawn(const std::function<void()>& draw) {
    Fl_Offscreen pixmap = fl_create_offscreen(width, height);
    fl_begin_offscreen(pixmap);
    fl_color(FL_WHITE);
    fl_rectf(0, 0, width, height);
    fl_color(FL_BLACK);
    fl_font(FL_HELVETICA, 14);
    draw();
    fl_end_offscreen();
    std::vector<unsigned long> pixels;
    if (XImage* image = XGetImage(fl_display, pixmap, 0, 0, width, height, AllPlanes, ZPixmap)) {
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) pixels.push_back(XGetPixel(image, x, y));
        XDestroyImage(image);
    }
    fl_delete_offscreen(pixmap);
    return pixels;
}

// The label type hands the toolkit its tabs as blanks, so that a line of many tabs costs its
// length: the blanks are where the toolkit puts them, counting the line's characters as drawn
// (a control character as two, a shortcut's "&" as none), in every line of the text.
TEST(FltkPlainLabel, TabsAreDrawnWhereTheToolkitDrawsThem) {
    const char* display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
    ASSERT_EQ(starttoolkit(), ToolkitStart::started) << "on " << display;
    Fl_Window window(width, height);
    window.show();
    Fl::flush();
    window.make_current();
    std::string many;
    for (int i = 0; i < 40; ++i) many += i % 3 == 0 ? "x\t" : "\t";
    const char* const texts[] = {
        "a\tb|",
        "\tx\ty|",
        "abcdefgh\tc\td|",
        "\xC3\xA9\xC3\xA9\tx|",
        "\x01\tx|",
        "a\x7F\tx|",
        "\xA0\tx|",
        "&a\tb|",
        "&&\tb|",
        "x&\ty|",
        "&\t&|",
        "a\tb\nxyz\tq|\n\tw|",
        "\xC3\tx|",
        "\xE2\x82\tx|",
        "\xF0\x9F\x98\x80\t|",
        "\xF8\x88\tx|",
        "\x80\x80\tx|",
        many.c_str(),
    };
    for (const char shortcut : {0, 1}) {
        for (const char* text : texts) {
            const auto toolkits = drawn([&] {
                fl_draw_shortcut = shortcut;
                fl_draw(text, 0, 0, width, height, FL_ALIGN_LEFT | FL_ALIGN_TOP, nullptr, 0);
                fl_draw_shortcut = 0;
            });
            const auto plain = drawn([&] {
                Fl_Label label{};
                label.value = text;
                label.type = plainlabel();
                label.font = FL_HELVETICA;
                label.size = 14;
                label.color = FL_BLACK;
                fl_draw_shortcut = shortcut;
                label.draw(0, 0, width, height, FL_ALIGN_LEFT | FL_ALIGN_TOP);
                fl_draw_shortcut = 0;
            });
            ASSERT_NE(std::count(toolkits.begin(), toolkits.end(), toolkits.front()),
                      static_cast<std::ptrdiff_t>(toolkits.size()))
                << "nothing drawn of " << testing::PrintToString(std::string(text));
            EXPECT_TRUE(plain == toolkits)
                << testing::PrintToString(std::string(text)) << " with shortcuts " << int{shortcut};
        }
    }
    window.hide();
}

}  // namespace
}  // namespace ostrel::platform
#endif
