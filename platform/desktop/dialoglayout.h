// The sizes of the dialogs' texts and boxes, apart from the toolkit that measures and draws them:
// texts broken into lines of a width, and a message box that fits the screen's work area.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ostrel::platform {

// The width of a piece of text in pixels, as the toolkit draws it. It is asked only for pieces
// of at most measuredpiece bytes: X11's measures are 16-bit and wrap beyond 32,767 pixels, so a
// longer word is measured as the sum of its pieces.
using TextWidth = std::function<double(std::string_view)>;
constexpr size_t measuredpiece = 64;

// The width of a text of any length, as the sum of the widths of its pieces.
double measuredwidth(std::string_view text, const TextWidth& measure);

// The text with line feeds where its lines would be wider than width: between words where a
// line holds more than one, inside a word (never inside a UTF-8 character) that alone is wider.
// Its line ends (a line feed, a carriage return or both) are line feeds, a tab the blanks up to
// the next column of eight characters; blanks that begin a line stay; every line holds at least
// one character. widest, when given, gets the width of the widest line as measured here: broken
// again at that width, the text breaks where it did.
std::string wrappedtext(const std::string& text, int width, const TextWidth& measure,
                        double* widest = nullptr);

struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};

// What a window manager adds around a window: its title bar and borders, at the most.
constexpr int framewidth = 16;
constexpr int frameheight = 40;

// The widest a message box's text may be in a work area of the width, beside the icon.
int messagetextwidth(bool icon, int workwidth);

// The lines of a text scrolled by some pixels that lie in a view of the height: first up to
// before end, the first one top pixels below the view's top (zero or less). A view draws these
// only, each at a coordinate near the view, however far down the text it is scrolled.
struct LinesInSight {
    size_t first = 0, end = 0;
    int top = 0;
};
LinesInSight linesinsight(size_t lines, int lineheight, long long scrolled, int viewheight);

struct MessageBoxParts {
    int textheight = 0;  // of the text as wrapped to textwidth
    int textwidth = 0;   // of its widest line
    bool icon = false;
    int buttons = 1;
    int narrowestbutton = 0;  // what the widest label needs
    int titlewidth = 0;       // what the title bar needs
};

struct MessageBoxLayout {
    int width = 0, height = 0;
    Area text;             // where the text is seen
    bool scrolls = false;  // the text is taller than its area: it scrolls, with a scroll bar
    std::vector<Area> buttons;
};

constexpr int dialogmargin = 10;
constexpr int dialogbuttonwidth = 90;
constexpr int dialogbuttonheight = 25;
constexpr int dialogiconsize = 50;
constexpr int scrollbarwidth = 16;

// The box around the text, its icon and its buttons (in a row at the bottom right), no larger
// than the work area leaves with the window manager's frame: a text taller than that scrolls.
// A row too wide for that has narrower buttons, down to what their labels need, and beyond
// that wraps: the last buttons move to rows below, so that every button is in the box. Where
// the box cannot be that tall, the buttons are narrower than their labels instead.
MessageBoxLayout layoutmessagebox(const MessageBoxParts& parts, const Area& workarea);

struct InputBoxLayout {
    int width = 0, height = 0;
    Area prompt, edit, ok, cancel;
    // The buttons lie in a row below the edit line, not beside the prompt: they keep their
    // distance from the bottom, too, when the box is resized.
    bool buttonsbelow = false;
    // The least size the user may give the box: its buttons stay in it where they lie below
    // the edit line, and the edit line below the prompt.
    int leastwidth = 0, leastheight = 0;
};

// The width the input box's prompt is broken at in the work area.
int inputpromptwidth(const Area& workarea);

// The input box for a prompt of the height (broken at inputpromptwidth) and buttons whose
// labels need narrowestbutton: its own layout, the prompt growing the box downwards as far as
// the work area allows, where that layout fits the work area with the window manager's frame.
// Where it does not, the box is as wide as the work area leaves, the prompt and the edit line
// span it, and OK and Cancel lie below them by the message boxes' rules; on a screen too low
// for all that, the prompt gives its height and then the gaps theirs.
InputBoxLayout layoutinputbox(int promptheight, int narrowestbutton, const Area& workarea);

// The box opened as laid out, resized by the user: the edit line keeps its distance from the
// bottom and takes the width change, the prompt takes both changes, and OK and Cancel keep
// their distance from the right (and from the bottom where they lie below the edit line).
InputBoxLayout resizedinputbox(const InputBoxLayout& opened, int width, int height);

// Where a window of the size is placed: in the middle of the work area, its frame inside it.
Area centred(int width, int height, const Area& workarea);

// The work area of a screen as a window manager names it on the screen's root window: a
// rectangle (x, y, width, height) for each desktop in workareas, that of the current desktop
// being the one. It is kept within the screen; the whole screen where no rectangle is named for
// the desktop or the one named lies off the screen.
Area screenworkarea(const Area& screen, const std::vector<long>& workareas, long desktop);

}  // namespace ostrel::platform
