// A script window's edit field on a real X server: a line of any length stays one row with the
// caret in sight, keys a one-line field leaves to its window are left, and a text set reads back
// as set. scripts/gui-windows-test runs this under a virtual server; without a display it is
// skipped.
#if defined(OSTREL_HAVE_FLTK)
#include "platform/desktop/fltkeditline.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/desktop/fltktoolkit.h"

namespace ostrel::platform {
namespace {

using namespace std::string_literals;

class FltkEditLine : public testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || *display == '\0') GTEST_SKIP() << "no display";
        ASSERT_EQ(starttoolkit(), ToolkitStart::started) << "on " << display;
        window = std::make_unique<Fl_Window>(300, 60, "edit line");
        edit = new EditLine(10, 10, 280, 40);
        window->end();
        window->show();
        Fl::check();
    }

    // The key as the toolkit hands it to the field with the keyboard's focus.
    int press(int key, const char* text = "", int state = 0) {
        Fl::e_keysym = key;
        Fl::e_text = const_cast<char*>(text);
        Fl::e_length = static_cast<int>(std::strlen(text));
        Fl::e_state = state;
        return edit->handle(FL_KEYBOARD);
    }

    // Made once there is a display: the toolkit opens it for the editor. The window owns the
    // field.
    std::unique_ptr<Fl_Window> window;
    EditLine* edit = nullptr;
};

// Past a thousand bytes the toolkit's own field broke the line into a second row, below the
// field's edge, and kept its caret in the first.
TEST_F(FltkEditLine, ALongLineIsOneRowWithTheCaretInSight) {
    for (const size_t length : {size_t{1020}, size_t{1030}, size_t{4096}, size_t{1} << 20}) {
        edit->settext(std::string(length, 'y'));
        int x = 0, y = 0;
        ASSERT_NE(edit->position_to_xy(0, &x, &y), 0);
        const int firstrow = y;
        press(FL_End);
        Fl::check();
        EXPECT_EQ(edit->insert_position(), static_cast<int>(length));
        ASSERT_NE(edit->position_to_xy(edit->insert_position(), &x, &y), 0) << length;
        EXPECT_EQ(y, firstrow) << length;
        EXPECT_GT(x, edit->x()) << length;
        EXPECT_LT(x, edit->x() + edit->w()) << length;
        EXPECT_EQ(edit->count_lines(0, edit->buffer()->length(), true), 0) << length;
        EXPECT_EQ(press('z', "z"), 1);
        EXPECT_EQ(edit->text(), std::string(length, 'y') + "z");
    }
}

// Enter and Tab go to the window (its default button, the next field), as a one-line field
// leaves them, and type nothing; a NUL, which the field cannot hold, reads back until the text
// is changed.
TEST_F(FltkEditLine, KeysOfTheWindowAreLeftAndTheTextSetReadsBack) {
    edit->settext("a\0b"s);
    EXPECT_EQ(edit->text(), "a\0b"s);
    for (const int key : {FL_Enter, FL_KP_Enter, FL_Tab}) {
        EXPECT_EQ(press(key, key == FL_Tab ? "\t" : "\r"), 0) << key;
        EXPECT_EQ(edit->text(), "a\0b"s) << key;
    }
    press(FL_End);
    press('c', "c");
    EXPECT_EQ(edit->text(), "ac");
    edit->settext("\0"s);
    edit->settext("");
    EXPECT_EQ(edit->text(), "");
    edit->settext("\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(edit->text(), "\xC3\xA9t\xC3\xA9");
}

// Selecting, copying and moving the caret leave the text as it was: a text with a NUL still
// reads back whole (a selection, which the buffer reports as a restyle, cut it at its NUL).
TEST_F(FltkEditLine, ATextWithANulReadsBackWholeUntilItIsChanged) {
    const std::string text = "ab\0cd"s;
    edit->settext(text);
    struct Step {
        int key;
        const char* characters;
        int state;
    };
    const Step unchanged[] = {
        {FL_End, "", FL_SHIFT},  {FL_Left, "", 0},       {FL_Home, "", FL_SHIFT},
        {'a', "\x01", FL_CTRL},  {'c', "\x03", FL_CTRL}, {FL_Right, "", 0},
        {FL_Left, "", FL_SHIFT}, {FL_Escape, "\x1b", 0}, {FL_Home, "", 0},
    };
    for (const Step& step : unchanged) {
        press(step.key, step.characters, step.state);
        EXPECT_EQ(edit->text(), text) << step.key << " " << step.state;
    }
    press('x', "x");
    EXPECT_EQ(edit->text(), "xab");
}

}  // namespace
}  // namespace ostrel::platform
#endif
