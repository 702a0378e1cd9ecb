// Line breaks and box sizes of the dialogs, computed from measured widths only.
#include "platform/desktop/dialoglayout.h"

#include <algorithm>

#include "platform/textencoding.h"

namespace ostrel::platform {

namespace {

// The width of a word of any length, measured in pieces the toolkit measures soundly; a piece
// ends before a character that would take it past measuredpiece bytes.
double wordwidth(std::string_view word, const TextWidth& measure) {
    if (word.size() <= measuredpiece) return measure(word);
    double width = 0;
    size_t start = 0;
    for (size_t at = 0; at < word.size();) {
        const size_t length = readutf8(word, at).length;
        if (at + length - start > measuredpiece) {
            width += measure(word.substr(start, at - start));
            start = at;
        }
        at += length;
    }
    return width + measure(word.substr(start));
}

// Lines of one paragraph (a text without line feeds), each at most width wide where it can be.
class LineBreaker {
public:
    LineBreaker(int width, const TextWidth& measure)
        : width_(width), measure_(measure), blank_(measure(" ")) {}

    void addword(std::string_view word) {
        const double width = wordwidth(word, measure_);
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
    // Each row is flush right; the first buttons are in the first row.
    const int step = rows.buttonwidth + dialogmargin;
    for (int i = 0; i < parts.buttons; ++i) {
        const int row = i / rows.perrow;
        const int inrow = std::min(rows.perrow, parts.buttons - row * rows.perrow);
        const int column = i % rows.perrow;
        layout.buttons.push_back({layout.width - (inrow - column) * step,
                                  buttonstop + row * (dialogbuttonheight + dialogmargin),
                                  rows.buttonwidth, dialogbuttonheight});
    }
    return layout;
}

Area centred(int width, int height, const Area& workarea) {
    const int x = workarea.x + std::max(0, (workarea.w - framewidth - width) / 2);
    const int y = workarea.y + std::max(0, (workarea.h - frameheight - height) / 2);
    return {x, y, width, height};
}

}  // namespace ostrel::platform
