// Line breaks and box sizes of the dialogs, with a font of 6 pixels a character.
#include "platform/desktop/dialoglayout.h"

#include <gtest/gtest.h>

namespace ostrel::platform {
namespace {

double sixeach(std::string_view text) {
    double width = 0;
    for (const char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) width += 6;
    }
    return width;
}

TEST(DialogLayout, WrapsBetweenWordsAndInsideWordsTooLong) {
    const struct {
        const char* text;
        int width;
        const char* wrapped;
    } cases[] = {
        {"one two three", 42, "one two\nthree"},  // "one two" is exactly 42 wide
        {"one two three", 41, "one\ntwo\nthree"},
        {"abcdefghij", 24, "abcd\nefgh\nij"},
        {"ab abcdefghij cd", 24, "ab\nabcd\nefgh\nij\ncd"},
        // Line feeds stay, an empty line too; a UTF-8 character is never cut.
        {"a\n\nb c", 6, "a\n\nb\nc"},
        {"\xC3\xA4\xC3\xB6\xC3\xBC\xE2\x82\xAC", 12, "\xC3\xA4\xC3\xB6\n\xC3\xBC\xE2\x82\xAC"},
        // Narrower than one character: still one a line.
        {"abc", 3, "a\nb\nc"},
        {"", 10, ""},
    };
    for (const auto& testcase : cases) {
        EXPECT_EQ(wrappedtext(testcase.text, testcase.width, sixeach), testcase.wrapped)
            << testcase.text << " in " << testcase.width;
    }
    // The widest line, at which the text breaks as before.
    double widest = 0;
    EXPECT_EQ(wrappedtext("one two three", 100, sixeach, &widest), "one two three");
    EXPECT_EQ(widest, 78);
    EXPECT_EQ(wrappedtext("ab abcdefghij cd\nabc", 27, sixeach, &widest),
              "ab\nabcd\nefgh\nij\ncd\nabc");
    EXPECT_EQ(widest, 24);
    EXPECT_EQ(wrappedtext("ab abcdefghij cd\nabc", 24, sixeach), "ab\nabcd\nefgh\nij\ncd\nabc");
}

TEST(DialogLayout, AMessageBoxFitsTheWorkAreaAndKeepsItsButtons) {
    const Area screen{0, 0, 1280, 800};
    // The tallest text that needs no scroll bar: the box and the window manager's frame fill
    // the work area.
    const int seen = 800 - frameheight - 3 * dialogmargin - dialogbuttonheight;
    const struct {
        MessageBoxParts parts;
        Area workarea;
        int width, height;
        bool scrolls;
    } cases[] = {
        {{.textheight = 16, .textwidth = 80, .buttons = 2}, screen, 210, 71, false},
        {{.textheight = 16, .textwidth = 80, .icon = true, .buttons = 1}, screen, 160, 105, false},
        {{.textheight = seen, .textwidth = 500, .buttons = 1},
         screen,
         520,
         800 - frameheight,
         false},
        {{.textheight = seen + 1, .textwidth = 500, .buttons = 1},
         screen,
         536,
         800 - frameheight,
         true},
        {{.textheight = 20000, .textwidth = 500, .buttons = 3},
         screen,
         536,
         800 - frameheight,
         true},
        // A title or a work area narrower than the text.
        {{.textheight = 16, .textwidth = 80, .titlewidth = 5000},
         screen,
         1280 - framewidth,
         71,
         false},
        {{.textheight = 16, .textwidth = 500}, {0, 30, 300, 200}, 300 - framewidth, 71, false},
    };
    for (const auto& testcase : cases) {
        const MessageBoxLayout layout = layoutmessagebox(testcase.parts, testcase.workarea);
        EXPECT_EQ(layout.width, testcase.width) << testcase.parts.textheight;
        EXPECT_EQ(layout.height, testcase.height) << testcase.parts.textheight;
        EXPECT_EQ(layout.scrolls, testcase.scrolls) << testcase.parts.textheight;
        // The buttons are inside the box, below the text.
        EXPECT_EQ(layout.buttontop + dialogbuttonheight + dialogmargin, layout.height);
        EXPECT_GE(layout.buttontop, layout.text.y + layout.text.h + dialogmargin);
    }
    EXPECT_EQ(messagetextwidth(false, 1280), 500);
    EXPECT_EQ(messagetextwidth(true, 300), 300 - framewidth - 80 - scrollbarwidth);
}

TEST(DialogLayout, ABoxIsCentredWithItsFrameInTheWorkArea) {
    const Area work{0, 24, 1280, 776};
    const Area placed = centred(400, 200, work);
    EXPECT_EQ(placed.x, (1280 - framewidth - 400) / 2);
    EXPECT_EQ(placed.y, 24 + (776 - frameheight - 200) / 2);
    const Area large = centred(1264, 736, work);
    EXPECT_EQ(large.x, 0);
    EXPECT_EQ(large.y, 24);
}

}  // namespace
}  // namespace ostrel::platform
