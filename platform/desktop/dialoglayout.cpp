// Line breaks and box sizes of the dialogs, computed from measured widths only.
#include "platform/desktop/dialoglayout.h"

#include <algorithm>

#include "platform/textencoding.h"

namespace ostrel::platform {

namespace {

// A piece ends before a character that would take it past measuredpiece bytes.
size_t measuredpieceend(std::string_view text, size_t start) {
    size_t at = start;
    while (at < text.size()) {
        const size_t length = readutf8(text, at).length;
        if (at + length - start > measuredpiece) break;
        at += length;
    }
    return at;
}

}  // namespace

double measuredwidth(std::string_view text, const TextWidth& measure) {
    if (text.size() <= measuredpiece) return measure(text);
    double width = 0;
    for (size_t start = 0; start < text.size();) {
        const size_t end = measuredpieceend(text, start);
        width += measure(text.substr(start, end - start));
        start = end;
    }
    return width;
}

namespace {

// Lines of one paragraph (a text without line feeds), each at most width wide where it can be.
class LineBreaker {
public:
    LineBreaker(int width, const TextWidth& measure)
        : width_(width), measure_(measure), blank_(measure(" ")) {}

    void addword(std::string_view word) {
        const double width = measuredwidth(word, measure_);
        // Words after blanks at the start of a line stay on it, behind those blanks.
        if (started_ && linewidth_ + blank_ + width <= width_) {
            line_ += ' ';
            line_ += word;
            linewidth_ += blank_ + width;
            return;
        }
        if (started_) endline();
        started_ = true;
        if (width <= width_) {
            line_ = word;
            linewidth_ = width;
            return;
        }
        for (size_t at = 0; at < word.size();) {
            const size_t length = readutf8(word, at).length;
            const std::string_view character = word.substr(at, length);
            const double characterwidth = measure_(character);
            if (!line_.empty() && linewidth_ + characterwidth > width_) endline();
            line_ += character;
            linewidth_ += characterwidth;
            at += length;
        }
    }

    std::string finish(double& widest) {
        wrapped_ += line_;
        widest = std::max(widest_, linewidth_);
        return std::move(wrapped_);
    }

private:
    void endline() {
        widest_ = std::max(widest_, linewidth_);
        wrapped_ += line_;
        wrapped_ += '\n';
        line_.clear();
        linewidth_ = 0;
    }

    int width_;
    const TextWidth& measure_;
    double blank_;
    std::string wrapped_;
    std::string line_;
    double linewidth_ = 0;
    double widest_ = 0;
    bool started_ = false;
};

// The toolkit draws a tab as the box of a missing character: it becomes the blanks up to the
// next column of eight characters, as the toolkit's own labels have it.
std::string expandedtabs(std::string_view paragraph) {
    std::string expanded;
    size_t column = 0;
    for (size_t at = 0; at < paragraph.size();) {
        const size_t length = readutf8(paragraph, at).length;
        const size_t blanks = paragraph[at] == '\t' ? 8 - column % 8 : 0;
        if (blanks > 0)
            expanded.append(blanks, ' ');
        else
            expanded += paragraph.substr(at, length);
        column += std::max<size_t>(blanks, 1);
        at += length;
    }
    return expanded;
}

std::string wrappedparagraph(std::string_view text, int width, const TextWidth& measure,
                             double& widest) {
    const std::string expanded =
        text.find('\t') == std::string_view::npos ? std::string() : expandedtabs(text);
    const std::string_view paragraph = expanded.empty() ? text : expanded;
    LineBreaker lines(width, measure);
    for (size_t start = 0;;) {
        const size_t blank = paragraph.find(' ', start);
        lines.addword(paragraph.substr(start, blank - start));
        if (blank == std::string_view::npos) break;
        start = blank + 1;
    }
    double paragraphwidest = 0;
    std::string wrapped = lines.finish(paragraphwidest);
    widest = std::max(widest, paragraphwidest);
    return wrapped;
}

}  // namespace

std::string wrappedtext(const std::string& text, int width, const TextWidth& measure,
                        double* widest) {
    double widestline = 0;
    if (widest == nullptr) widest = &widestline;
    *widest = 0;
    std::string wrapped;
    for (size_t start = 0;;) {
        const size_t end = text.find_first_of("\r\n", start);
        wrapped += wrappedparagraph(std::string_view(text).substr(start, end - start), width,
                                    measure, *widest);
        if (end == std::string::npos) return wrapped;
        wrapped += '\n';
        // Windows text ends its lines with both; the toolkit would draw a carriage return as
        // a box of a missing character.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
}

namespace {

// The widest a box may be; a box this wide shows a text of an average length in a few lines.
constexpr int widesttext = 500;

int textleft(bool icon) {
    return dialogmargin + (icon ? dialogiconsize + dialogmargin : 0);
}

}  // namespace

int messagetextwidth(bool icon, int workwidth) {
    const int room = workwidth - framewidth - textleft(icon) - dialogmargin - scrollbarwidth;
    return std::max(1, std::min(widesttext, room));
}

LinesInSight linesinsight(size_t lines, int lineheight, long long scrolled, int viewheight) {
    if (lines == 0 || lineheight <= 0) return {};
    const long long height = static_cast<long long>(lines) * lineheight;
    scrolled = std::clamp(scrolled, 0LL, std::max(0LL, height - viewheight));
    LinesInSight sight;
    sight.first = static_cast<size_t>(scrolled / lineheight);
    sight.top = static_cast<int>(static_cast<long long>(sight.first) * lineheight - scrolled);
    const long long below = scrolled + std::max(viewheight, 0);
    sight.end = std::min(lines, static_cast<size_t>((below + lineheight - 1) / lineheight));
    sight.end = std::max(sight.end, sight.first + 1);
    return sight;
}

namespace {

// How the buttons sit in rows at the bottom of a box at most room wide.
struct ButtonRows {
    int buttonwidth = dialogbuttonwidth;
    int perrow = 1;
    int rows = 1;

    // The buttons share the row as far as their labels let them; the rows that take the rest
    // hold as many as fit, each as wide as its share of them. Rows taller than the height
    // would leave the box: the buttons are narrower than their labels before that.
    ButtonRows(int buttons, int narrowest, int room, int height) {
        buttons = std::max(buttons, 1);
        perrow = buttons;
        if (widthin(perrow, room) < narrowest) {
            const int fitting = (room - dialogmargin) / (narrowest + dialogmargin);
            const int mostrows =
                std::max(1, (height + dialogmargin) / (dialogbuttonheight + dialogmargin));
            perrow = std::clamp(std::max(fitting, (buttons + mostrows - 1) / mostrows), 1, buttons);
        }
        buttonwidth = std::clamp(widthin(perrow, room), 1, dialogbuttonwidth);
        rows = (buttons + perrow - 1) / perrow;
    }

    // The width each of so many buttons has in a row of the room.
    static int widthin(int perrow, int room) {
        return (room - (perrow + 1) * dialogmargin) / perrow;
    }

    int width() const { return dialogmargin + perrow * (buttonwidth + dialogmargin); }
    int height() const { return rows * dialogbuttonheight + (rows - 1) * dialogmargin; }
};

}  // namespace

namespace {

// Places the buttons in their rows of a box of the width, the first row at top; each row is
// flush right and the first buttons are in the first row.
std::vector<Area> placedbuttons(const ButtonRows& rows, int buttons, int width, int top) {
    std::vector<Area> places;
    const int step = rows.buttonwidth + dialogmargin;
    for (int i = 0; i < buttons; ++i) {
        const int row = i / rows.perrow;
        const int inrow = std::min(rows.perrow, buttons - row * rows.perrow);
        const int column = i % rows.perrow;
        places.push_back({width - (inrow - column) * step,
                          top + row * (dialogbuttonheight + dialogmargin), rows.buttonwidth,
                          dialogbuttonheight});
    }
    return places;
}

}  // namespace

MessageBoxLayout layoutmessagebox(const MessageBoxParts& parts, const Area& workarea) {
    MessageBoxLayout layout;
    const int left = textleft(parts.icon);
    const int room = workarea.w - framewidth;
    const int tallest = workarea.h - frameheight;
    // The buttons leave a pixel of the text at least.
    const ButtonRows rows(parts.buttons, parts.narrowestbutton, room,
                          tallest - 3 * dialogmargin - 1);
    const int seen = std::max(1, tallest - 3 * dialogmargin - rows.height());
    layout.scrolls = parts.textheight > seen;
    const int textheight =
        std::max(layout.scrolls ? seen : parts.textheight, parts.icon ? dialogiconsize : 0);
    const int textwidth = std::max(parts.textwidth, 1) + (layout.scrolls ? scrollbarwidth : 0);
    layout.width =
        std::min(std::max({left + textwidth + dialogmargin, rows.width(), parts.titlewidth}), room);
    layout.text = {left, dialogmargin, textwidth, textheight};
    const int buttonstop = textheight + 2 * dialogmargin;
    layout.height = buttonstop + rows.height() + dialogmargin;
    layout.buttons = placedbuttons(rows, parts.buttons, layout.width, buttonstop);
    return layout;
}

namespace {

// The input box's own layout: dialog units turned into pixels for an 8-point font.
constexpr int horizontal(int units) {
    return units * 3 / 2;
}
constexpr int vertical(int units) {
    return units * 13 / 8;
}

constexpr Area editplace{horizontal(14), vertical(52), horizontal(156), vertical(13)};
constexpr Area promptplace{horizontal(7), vertical(7), horizontal(119), vertical(29)};
constexpr Area okplace{horizontal(129), vertical(7), horizontal(50), vertical(14)};
constexpr Area cancelplace{horizontal(129), vertical(24), horizontal(50), vertical(14)};
constexpr int inputboxwidth = horizontal(186);
constexpr int inputboxheight = vertical(72);

bool inputboxfits(const Area& workarea) {
    return workarea.w - framewidth >= inputboxwidth && workarea.h - frameheight >= inputboxheight;
}

int stackedwidth(const Area& workarea) {
    return std::clamp(workarea.w - framewidth, 1, inputboxwidth);
}

Area moved(Area place, int dx, int dy) {
    place.x += dx;
    place.y += dy;
    return place;
}

// Where the box's own layout does not fit: the prompt, the edit line and the rows of buttons
// one below the other, four gaps around them.
InputBoxLayout stackedinputbox(int promptheight, int narrowestbutton, const Area& workarea) {
    InputBoxLayout layout;
    layout.buttonsbelow = true;
    layout.width = stackedwidth(workarea);
    const int tallest = workarea.h - frameheight;
    const int inner = std::max(1, layout.width - 2 * dialogmargin);
    // The rows leave a pixel of the prompt at least.
    const ButtonRows rows(2, narrowestbutton, layout.width,
                          tallest - 4 * dialogmargin - editplace.h - 1);
    const int fixed = editplace.h + rows.height();
    const int gap = std::clamp((tallest - fixed - 1) / 4, 0, dialogmargin);
    const int promptshown = std::clamp(promptheight, 1, std::max(1, tallest - fixed - 4 * gap));
    layout.prompt = {dialogmargin, gap, inner, promptshown};
    layout.edit = {dialogmargin, 2 * gap + promptshown, inner, editplace.h};
    const int buttonstop = layout.edit.y + editplace.h + gap;
    const std::vector<Area> buttons = placedbuttons(rows, 2, layout.width, buttonstop);
    layout.ok = buttons[0];
    layout.cancel = buttons[1];
    layout.height = buttonstop + rows.height() + gap;
    layout.leastwidth = layout.width - std::max(0, layout.ok.x - dialogmargin);
    layout.leastheight = layout.height - (promptshown - 1);
    return layout;
}

}  // namespace

int inputpromptwidth(const Area& workarea) {
    if (inputboxfits(workarea)) return promptplace.w;
    return std::max(1, stackedwidth(workarea) - 2 * dialogmargin);
}

InputBoxLayout layoutinputbox(int promptheight, int narrowestbutton, const Area& workarea) {
    if (!inputboxfits(workarea)) return stackedinputbox(promptheight, narrowestbutton, workarea);
    const int room = workarea.h - frameheight - inputboxheight;
    const int growth = std::clamp(promptheight - promptplace.h, 0, room);
    InputBoxLayout layout;
    layout.width = inputboxwidth;
    layout.height = inputboxheight + growth;
    layout.prompt = {promptplace.x, promptplace.y, promptplace.w, promptplace.h + growth};
    layout.edit = moved(editplace, 0, growth);
    layout.ok = okplace;
    layout.cancel = cancelplace;
    layout.leastwidth = horizontal(60);
    layout.leastheight = vertical(40);
    return layout;
}

InputBoxLayout resizedinputbox(const InputBoxLayout& opened, int width, int height) {
    InputBoxLayout layout = opened;
    const int dx = width - opened.width;
    const int dy = height - opened.height;
    layout.width = width;
    layout.height = height;
    layout.edit = moved(opened.edit, 0, dy);
    layout.edit.w = std::max(1, opened.edit.w + dx);
    layout.prompt.w = std::max(1, opened.prompt.w + dx);
    layout.prompt.h = std::max(1, opened.prompt.h + dy);
    const int buttonsdy = opened.buttonsbelow ? dy : 0;
    layout.ok = moved(opened.ok, dx, buttonsdy);
    layout.cancel = moved(opened.cancel, dx, buttonsdy);
    return layout;
}

Area centred(int width, int height, const Area& workarea) {
    const int x = workarea.x + std::max(0, (workarea.w - framewidth - width) / 2);
    const int y = workarea.y + std::max(0, (workarea.h - frameheight - height) / 2);
    return {x, y, width, height};
}

Area screenworkarea(const Area& screen, const std::vector<long>& workareas, long desktop) {
    const size_t first = static_cast<size_t>(std::max(desktop, 0L)) * 4;
    if (desktop < 0 || first + 4 > workareas.size()) return screen;
    const long left = std::max<long>(workareas[first], screen.x);
    const long top = std::max<long>(workareas[first + 1], screen.y);
    const long right = std::min<long>(workareas[first] + workareas[first + 2], screen.x + screen.w);
    const long bottom =
        std::min<long>(workareas[first + 1] + workareas[first + 3], screen.y + screen.h);
    if (right <= left || bottom <= top) return screen;
    return {static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
            static_cast<int>(bottom - top)};
}

}  // namespace ostrel::platform
