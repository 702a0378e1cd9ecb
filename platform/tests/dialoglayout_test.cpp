// Line breaks and box sizes of the dialogs, with a font of 6 pixels a character.
#include "platform/desktop/dialoglayout.h"

#include <gtest/gtest.h>

#include <cstdint>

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
        // A line ends at a carriage return, a line feed or both; blanks that begin it stay.
        {"a\r\nb\rc\r\n\r\n", 100, "a\nb\nc\n\n"},
        {" a  b\n  c", 100, " a  b\n  c"},
        {"  ab", 12, " \nab"},
        // A tab reaches the next column of eight characters.
        {"a\tb\n\t\xC3\xA4ghijklm\tc", 200, "a       b\n        \xC3\xA4ghijklm        c"},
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

// X11's measures are 16-bit: a piece wider than 32,767 pixels comes back wrapped, negative.
double sixeachin16bits(std::string_view text) {
    if (!text.empty() && (static_cast<unsigned char>(text.front()) & 0xC0) == 0x80)
        ADD_FAILURE() << "a piece measured from inside a character";
    return static_cast<int16_t>(static_cast<int>(sixeach(text)));
}

// The text with a line feed after every count characters of it (each of them one byte).
std::string brokenevery(const std::string& text, size_t count) {
    std::string broken;
    for (size_t at = 0; at < text.size(); at += count)
        broken += (at == 0 ? "" : "\n") + text.substr(at, count);
    return broken;
}

TEST(DialogLayout, AWordWiderThanTheToolkitMeasuresBreaksAsShorterOnes) {
    const std::string justmeasured(5461, 'a');  // 32,766 pixels
    const std::string toowide(5462, 'a');
    const std::string blob(5464, 'Q');
    const std::string euros = [] {
        std::string text;
        for (int i = 0; i < 5462; ++i) text += "\xE2\x82\xAC";
        return text;
    }();
    const struct {
        std::string text;
        int width;
        std::string wrapped;
    } cases[] = {
        {justmeasured, 32766, justmeasured},
        {toowide, 32766, justmeasured + "\na"},
        {toowide, 40000, toowide},
        {euros, 32766, euros.substr(0, 3 * 5461) + "\n\xE2\x82\xAC"},
        {std::string(4500, 'a'), 500, brokenevery(std::string(4500, 'a'), 83)},
        {"Data: " + blob, 500, "Data:\n" + brokenevery(blob, 83)},
    };
    for (const auto& testcase : cases) {
        EXPECT_EQ(wrappedtext(testcase.text, testcase.width, sixeachin16bits), testcase.wrapped)
            << testcase.text.size() << " bytes in " << testcase.width;
    }
    double widest = 0;
    wrappedtext(toowide, 40000, sixeachin16bits, &widest);
    EXPECT_EQ(widest, 5462 * 6);
}

TEST(DialogLayout, OnlyTheLinesInSightAreDrawnNearTheView) {
    // 10,000 lines of 17 pixels are 170,000 pixels tall; a view of 705 shows 42 of them.
    const struct {
        size_t lines;
        long long scrolled;
        size_t first, end;
        int top;
    } cases[] = {
        {10000, 0, 0, 42, 0},
        {10000, 17, 1, 43, 0},
        {10000, 18, 1, 43, -1},
        {10000, 170000 - 705, 9958, 10000, -9},
        {10000, 1000000, 9958, 10000, -9},  // beyond the end: as at the end
        {10000, -5, 0, 42, 0},
        {1, 0, 0, 1, 0},
        {0, 0, 0, 0, 0},
    };
    for (const auto& testcase : cases) {
        const LinesInSight sight = linesinsight(testcase.lines, 17, testcase.scrolled, 705);
        EXPECT_EQ(sight.first, testcase.first) << testcase.scrolled;
        EXPECT_EQ(sight.end, testcase.end) << testcase.scrolled;
        EXPECT_EQ(sight.top, testcase.top) << testcase.scrolled;
    }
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
        int rows = 1;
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
        // A narrow screen: a row of narrower buttons where their labels fit, else two rows of
        // two and one, or one button a row.
        {{.textheight = 16, .textwidth = 100, .buttons = 3, .narrowestbutton = 61},
         {0, 0, 240, 320},
         223,
         71,
         false},
        {{.textheight = 16, .textwidth = 100, .buttons = 3, .narrowestbutton = 62},
         {0, 0, 240, 320},
         210,
         106,
         false,
         2},
        {{.textheight = 400, .textwidth = 100, .buttons = 3, .narrowestbutton = 62},
         {0, 0, 240, 320},
         210,
         320 - frameheight,
         true,
         2},
        // Labels of 100 pixels fit one a row; the height holds two rows, which take the three.
        {{.textheight = 16, .textwidth = 100, .buttons = 3, .narrowestbutton = 100},
         {0, 0, 240, 150},
         210,
         106,
         false,
         2},
        {{.textheight = 16, .textwidth = 40, .buttons = 3, .narrowestbutton = 70},
         {0, 0, 100, 320},
         100 - framewidth,
         141,
         false,
         3},
        // A screen too low for rows of buttons: one row of buttons narrower than their labels.
        {{.textheight = 16, .textwidth = 40, .buttons = 3, .narrowestbutton = 70},
         {0, 0, 100, 100},
         82,
         100 - frameheight,
         true},
    };
    for (const auto& testcase : cases) {
        const MessageBoxLayout layout = layoutmessagebox(testcase.parts, testcase.workarea);
        EXPECT_EQ(layout.width, testcase.width) << testcase.parts.textheight;
        EXPECT_EQ(layout.height, testcase.height) << testcase.parts.textheight;
        EXPECT_EQ(layout.scrolls, testcase.scrolls) << testcase.parts.textheight;
        // The buttons are inside the box, below the text, in rows flush right, none on another.
        ASSERT_EQ(layout.buttons.size(), static_cast<size_t>(testcase.parts.buttons));
        EXPECT_EQ(layout.buttons.back().y + dialogbuttonheight + dialogmargin, layout.height);
        EXPECT_EQ(layout.buttons.back().x + layout.buttons.back().w + dialogmargin, layout.width);
        int rows = 1;
        for (size_t i = 0; i < layout.buttons.size(); ++i) {
            const Area& button = layout.buttons[i];
            EXPECT_GE(button.x, dialogmargin) << testcase.parts.textheight;
            EXPECT_LE(button.x + button.w, layout.width - dialogmargin);
            EXPECT_GE(button.y, layout.text.y + layout.text.h + dialogmargin);
            EXPECT_EQ(button.h, dialogbuttonheight);
            if (i == 0) continue;
            const Area& before = layout.buttons[i - 1];
            if (button.y == before.y) {
                EXPECT_EQ(button.x, before.x + before.w + dialogmargin);
            } else {
                EXPECT_EQ(button.y, before.y + dialogbuttonheight + dialogmargin);
                ++rows;
            }
        }
        EXPECT_EQ(rows, testcase.rows) << testcase.parts.narrowestbutton;
    }
    // Three buttons of labels 61 pixels wide share the 224 pixels of a screen 240 wide.
    const MessageBoxLayout narrow =
        layoutmessagebox({.textheight = 16, .textwidth = 100, .buttons = 3, .narrowestbutton = 61},
                         {0, 0, 240, 320});
    EXPECT_EQ(narrow.buttons[0].x, dialogmargin);
    EXPECT_EQ(narrow.buttons[0].w, 61);
    // In two rows they are as wide as on a wide screen.
    const MessageBoxLayout wrapped =
        layoutmessagebox({.textheight = 16, .textwidth = 100, .buttons = 3, .narrowestbutton = 62},
                         {0, 0, 240, 320});
    EXPECT_EQ(wrapped.buttons[0].x, dialogmargin);
    EXPECT_EQ(wrapped.buttons[2].w, dialogbuttonwidth);
    EXPECT_EQ(messagetextwidth(false, 1280), 500);
    EXPECT_EQ(messagetextwidth(true, 300), 300 - framewidth - 80 - scrollbarwidth);
}

bool inside(const Area& place, int width, int height) {
    return place.x >= 0 && place.y >= 0 && place.w > 0 && place.h > 0 &&
           place.x + place.w <= width && place.y + place.h <= height;
}

bool apart(const Area& a, const Area& b) {
    return a.x + a.w <= b.x || b.x + b.w <= a.x || a.y + a.h <= b.y || b.y + b.h <= a.y;
}

TEST(DialogLayout, AnInputBoxFitsTheWorkAreaWithItsButtons) {
    // OK and Cancel need 70 pixels for their labels.
    const struct {
        Area workarea;
        int promptheight;
        int promptwidth;
        int width, height;
        Area ok, cancel;
    } cases[] = {
        // Its own layout, taller for a prompt of more than three lines, as far as it may be.
        {{0, 0, 1280, 800}, 16, 178, 279, 117, {193, 11, 75, 22}, {193, 39, 75, 22}},
        {{0, 0, 1280, 800}, 100, 178, 279, 170, {193, 11, 75, 22}, {193, 39, 75, 22}},
        {{0, 0, 1280, 800},
         5000,
         178,
         279,
         800 - frameheight,
         {193, 11, 75, 22},
         {193, 39, 75, 22}},
        {{0, 0, 279 + framewidth, 117 + frameheight},
         100,
         178,
         279,
         117,
         {193, 11, 75, 22},
         {193, 39, 75, 22}},
        // A pixel narrower or lower: the buttons below the edit line, by the message boxes' rules.
        {{0, 0, 278 + framewidth, 800}, 16, 258, 278, 102, {78, 67, 90, 25}, {178, 67, 90, 25}},
        {{0, 0, 1280, 116 + frameheight}, 16, 259, 279, 102, {79, 67, 90, 25}, {179, 67, 90, 25}},
        {{0, 0, 240, 320}, 16, 204, 224, 102, {24, 67, 90, 25}, {124, 67, 90, 25}},
        {{0, 0, 240, 320}, 5000, 204, 224, 280, {24, 245, 90, 25}, {124, 245, 90, 25}},
        // Too narrow for both labels in a row: a row each.
        {{0, 0, 150, 320}, 16, 114, 134, 137, {34, 67, 90, 25}, {34, 102, 90, 25}},
        // Too low for the gaps: they shrink, the buttons are narrower than their labels.
        {{0, 0, 100, 100}, 16, 64, 84, 60, {10, 32, 27, 25}, {47, 32, 27, 25}},
    };
    for (const auto& testcase : cases) {
        const Area& work = testcase.workarea;
        const std::string where = std::to_string(work.w) + "x" + std::to_string(work.h);
        EXPECT_EQ(inputpromptwidth(work), testcase.promptwidth) << where;
        const InputBoxLayout layout = layoutinputbox(testcase.promptheight, 70, work);
        // The prompt is broken at the width it is shown in.
        EXPECT_EQ(layout.prompt.w, testcase.promptwidth) << where;
        EXPECT_EQ(layout.width, testcase.width) << where;
        EXPECT_EQ(layout.height, testcase.height) << where;
        EXPECT_EQ(layout.ok.x, testcase.ok.x) << where;
        EXPECT_EQ(layout.ok.y, testcase.ok.y) << where;
        EXPECT_EQ(layout.ok.w, testcase.ok.w) << where;
        EXPECT_EQ(layout.cancel.x, testcase.cancel.x) << where;
        EXPECT_EQ(layout.cancel.y, testcase.cancel.y) << where;
        EXPECT_EQ(layout.cancel.w, testcase.cancel.w) << where;
        // On the work area with the frame, every control in the box and none on another.
        EXPECT_LE(layout.width, work.w - framewidth) << where;
        EXPECT_LE(layout.height, work.h - frameheight) << where;
        const Area controls[] = {layout.prompt, layout.edit, layout.ok, layout.cancel};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(inside(controls[i], layout.width, layout.height)) << where << " " << i;
            for (size_t j = 0; j < i; ++j)
                EXPECT_TRUE(apart(controls[i], controls[j])) << where << " " << i << " " << j;
        }
        // Where the box is not as tall as it may be, the whole prompt is seen.
        if (layout.height < work.h - frameheight)
            EXPECT_GE(layout.prompt.h, std::min(testcase.promptheight, 47)) << where;
    }
}

TEST(DialogLayout, AResizedInputBoxKeepsItsControlsWhereTheyBelong) {
    // Its own layout: the buttons keep their distance from the right, the edit line from the
    // bottom, and the prompt takes both changes.
    const InputBoxLayout own = layoutinputbox(16, 70, {0, 0, 1280, 800});
    const InputBoxLayout grown = resizedinputbox(own, 500, 300);
    EXPECT_EQ(grown.ok.x, 193 + 221);
    EXPECT_EQ(grown.ok.y, 11);
    EXPECT_EQ(grown.cancel.y, 39);
    EXPECT_EQ(grown.edit.y, own.edit.y + 183);
    EXPECT_EQ(grown.edit.w, own.edit.w + 221);
    EXPECT_EQ(grown.prompt.w, own.prompt.w + 221);
    EXPECT_EQ(grown.prompt.h, own.prompt.h + 183);
    // Below the edit line the buttons keep their distance from the bottom too.
    const InputBoxLayout stacked = layoutinputbox(16, 70, {0, 0, 240, 320});
    const InputBoxLayout taller = resizedinputbox(stacked, 300, 200);
    EXPECT_EQ(taller.ok.x, stacked.ok.x + 76);
    EXPECT_EQ(taller.ok.y, stacked.ok.y + 98);
    EXPECT_EQ(taller.cancel.y, stacked.cancel.y + 98);
    EXPECT_TRUE(apart(taller.edit, taller.ok));
    // As small as the user may make it: the buttons stay in it, the edit line below a pixel of
    // the prompt.
    for (const Area& work : {Area{0, 0, 240, 320}, Area{0, 0, 150, 320}, Area{0, 0, 100, 100}}) {
        const InputBoxLayout opened = layoutinputbox(16, 70, work);
        const InputBoxLayout least = resizedinputbox(opened, opened.leastwidth, opened.leastheight);
        const std::string where = std::to_string(work.w) + "x" + std::to_string(work.h);
        EXPECT_EQ(least.ok.x, dialogmargin) << where;
        EXPECT_EQ(least.prompt.h, 1) << where;
        const int gap = opened.edit.y - opened.prompt.y - opened.prompt.h;
        EXPECT_EQ(least.edit.y, least.prompt.y + 1 + gap) << where;
        EXPECT_TRUE(inside(least.cancel, least.width, least.height)) << where;
    }
    EXPECT_EQ(own.leastwidth, 90);
    EXPECT_EQ(own.leastheight, 65);
    // Smaller than its controls: none is narrower or lower than a pixel.
    const InputBoxLayout tiny = resizedinputbox(stacked, 1, 1);
    EXPECT_EQ(tiny.edit.w, 1);
    EXPECT_EQ(tiny.prompt.w, 1);
    EXPECT_EQ(tiny.prompt.h, 1);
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

TEST(DialogLayout, TheWorkAreaIsTheCurrentDesktopsWithinTheScreen) {
    const Area screen{0, 0, 800, 600};
    const struct {
        std::vector<long> workareas;
        long desktop;
        Area work;
    } cases[] = {
        // No window manager names one: the whole screen.
        {{}, 0, screen},
        {{0, 30, 800, 570}, 0, {0, 30, 800, 570}},
        // The current desktop's, the last one's too; one beyond those named gets the screen.
        {{0, 30, 800, 570, 40, 0, 760, 600}, 1, {40, 0, 760, 600}},
        {{0, 30, 800, 570, 40, 0, 760, 600}, 2, screen},
        {{0, 30, 800, 570, 40, 0}, 1, screen},
        {{0, 30, 800, 570}, -1, screen},
        // Named for a larger screen (as that of another screen of the display): cut to this one.
        {{0, 24, 1920, 776}, 0, {0, 24, 800, 576}},
        {{-10, -10, 900, 700}, 0, screen},
        // Wholly off the screen, or empty.
        {{800, 0, 100, 600}, 0, screen},
        {{0, 30, 800, 0}, 0, screen},
    };
    for (const auto& testcase : cases) {
        const Area work = screenworkarea(screen, testcase.workareas, testcase.desktop);
        const std::string where = std::to_string(testcase.workareas.size()) + " values, desktop " +
                                  std::to_string(testcase.desktop);
        EXPECT_EQ(work.x, testcase.work.x) << where;
        EXPECT_EQ(work.y, testcase.work.y) << where;
        EXPECT_EQ(work.w, testcase.work.w) << where;
        EXPECT_EQ(work.h, testcase.work.h) << where;
    }
}

}  // namespace
}  // namespace ostrel::platform
