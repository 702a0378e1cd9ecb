// DebuggerView: the debugger window as the toolkit draws it (a toolbar, the source view with its
// number column, the output box, OK and Abort, the tip window and a 500 ms timer, and the two
// dialogs it runs), without any of the debugger's rules; it reports what the user does through
// DebuggerViewEvents and asks a DialogPlacement where its dialogs go. The FLTK back end makes it
// when there is a display.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ostrel::platform {

// A rectangle on the screen, right and bottom exclusive.
struct ScreenRectangle {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    int32_t width() const { return right - left; }
    int32_t height() const { return bottom - top; }
    bool overlaps(const ScreenRectangle& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    bool contains(int32_t x, int32_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    bool operator==(const ScreenRectangle&) const = default;
};

struct DebuggerViewEvents {
    // A toolbar button: "c", "s", "n", "r", "q", "cursor" for running to the caret's line,
    // "quickevaluate" or "execute" for the two modes of the ask dialog, "breakpoints" for the
    // breakpoint dialog, "variables" and "callstack" for the listings.
    std::function<void(const std::string&)> toolbar;
    std::function<void()> ok;
    // Abort, Escape and the close box.
    std::function<void()> cancel;
    // A click into the number column, with the line (counted from 1).
    std::function<void(int32_t)> numberclick;
    // Every 500 ms while the view lives.
    std::function<void()> timer;
};

// Where a dialog opens, given its own rectangle when it is about to be shown; and what becomes
// of its rectangle when its close box is used (which then counts as Cancel). Both in screen
// coordinates; either may be empty.
struct DialogPlacement {
    std::function<ScreenRectangle(const ScreenRectangle& own)> place;
    std::function<void(const ScreenRectangle& own)> closebox;
};

// The ask dialog: a text to enter, a result box, OK and Cancel, and in the command mode the
// buttons Variables and Callstack, which put their command into the input and act as OK.
struct AskDialogRequest {
    std::string caption;
    std::string inputlabel;
    std::string resultlabel;
    bool listbuttons = false;
    std::string expression;  // the start text, and the last text on return
    DialogPlacement placement;
};
// OK: the expression in, the result text out; true when the dialog is to end.
using AskDialogOk = std::function<bool(const std::string& expression, std::string& result)>;

// The breakpoint dialog's fields: a line with a condition, or a variable to watch, and whether
// the breakpoint is to go.
struct BreakpointDialogRequest {
    std::string line;
    std::string condition;
    std::string variable;
    bool manual = true;
    bool remove = false;
    DialogPlacement placement;
};

// A toolbar button: its command and its rectangle relative to the window's top-left corner.
struct ToolbarButtonPlace {
    std::string command;
    ScreenRectangle rectangle;
};

class DebuggerView {
public:
    virtual ~DebuggerView() = default;
    virtual void show() = 0;
    virtual void hide() = 0;
    // The whole source text as rendered, and the width of its number column in characters.
    virtual void setsource(const std::string& text, int32_t numbercolumnwidth) = 0;
    virtual void appendoutput(const std::string& text) = 0;
    // Counted from 1.
    virtual int32_t caretline() const = 0;
    // Counted from 0.
    virtual int32_t firstvisibleindex() const = 0;
    virtual void scrollby(int32_t lines) = 0;
    virtual void beep() = 0;
    virtual void message(const std::string& text) = 0;
    virtual std::string getselectedtext() = 0;
    // Runs the ask dialog modally; false when it ended with Cancel (or the close box).
    virtual bool askdialog(AskDialogRequest& request, const AskDialogOk& ok) = 0;
    // Runs the breakpoint dialog modally; false when it ended with Cancel (or the close box).
    virtual bool breakpointdialog(BreakpointDialogRequest& request) = 0;
    // Lets the toolkit's events through for up to 50 ms; false once the program is to quit.
    virtual bool pump() = 0;

    // In screen coordinates.
    virtual ScreenRectangle windowrectangle() const = 0;
    // The screen without the desktop's panels.
    virtual ScreenRectangle workarea() const = 0;
    virtual std::vector<ToolbarButtonPlace> toolbarbuttons() const = 0;

    // What the toolbar's tooltip needs: the screen, the cursor, the clock, and the tip window.
    virtual int32_t screenwidth() const = 0;
    virtual int32_t screenheight() const = 0;
    virtual void cursor(int32_t& x, int32_t& y) const = 0;
    virtual int64_t milliseconds() const = 0;
    // The text's size as one line, at most 600 px wide.
    virtual void measuretip(const std::string& text, int32_t& width, int32_t& height) const = 0;
    // The text centred in a bordered window, broken at its line feeds.
    virtual void showtip(const std::string& text, int32_t x, int32_t y, int32_t width,
                         int32_t height) = 0;
    virtual void hidetip() = 0;
};

// Null without FLTK or without a display. useconsole hides the output box.
std::unique_ptr<DebuggerView> makefltkdebuggerview(bool useconsole, DebuggerViewEvents events);

}  // namespace ostrel::platform
