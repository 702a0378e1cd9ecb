// Line breaks and box sizes of the dialogs, computed from measured widths only.
#include "platform/desktop/dialoglayout.h"

#include <algorithm>

#include "platform/textencoding.h"

namespace ostrel::platform {

namespace {

// Lines of one paragraph (a text without line feeds), each at most width wide where it can be.
class LineBreaker {
public:
    LineBreaker(int width, const TextWidth& measure)
        : width_(width), measure_(measure), blank_(measure(" ")) {}

    void addword(std::string_view word) {
        const double wordwidth = measure_(word);
        if (!line_.empty() && linewidth_ + blank_ + wordwidth <= width_) {
            line_ += ' ';
            line_ += word;
            linewidth_ += blank_ + wordwidth;
            return;
        }
        if (started_) endline();
        started_ = true;
        if (wordwidth <= width_) {
            line_ = word;
            linewidth_ = wordwidth;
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

std::string wrappedparagraph(std::string_view paragraph, int width, const TextWidth& measure,
                             double& widest) {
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
        const size_t feed = text.find('\n', start);
        wrapped += wrappedparagraph(std::string_view(text).substr(start, feed - start), width,
                                    measure, *widest);
        if (feed == std::string::npos) return wrapped;
        wrapped += '\n';
        start = feed + 1;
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

MessageBoxLayout layoutmessagebox(const MessageBoxParts& parts, const Area& workarea) {
    MessageBoxLayout layout;
    const int left = textleft(parts.icon);
    const int buttonrow = parts.buttons * (dialogbuttonwidth + dialogmargin);
    const int tallest = workarea.h - frameheight;
    const int seen = tallest - 3 * dialogmargin - dialogbuttonheight;
    layout.scrolls = parts.textheight > seen;
    const int textheight =
        std::max(layout.scrolls ? seen : parts.textheight, parts.icon ? dialogiconsize : 0);
    const int textwidth = std::max(parts.textwidth, 1) + (layout.scrolls ? scrollbarwidth : 0);
    layout.width = std::min(
        std::max({left + textwidth + dialogmargin, buttonrow + dialogmargin, parts.titlewidth}),
        workarea.w - framewidth);
    layout.text = {left, dialogmargin, textwidth, textheight};
    layout.buttontop = textheight + 2 * dialogmargin;
    layout.height = layout.buttontop + dialogbuttonheight + dialogmargin;
    layout.buttonleft = layout.width - buttonrow;
    return layout;
}

Area centred(int width, int height, const Area& workarea) {
    const int x = workarea.x + std::max(0, (workarea.w - framewidth - width) / 2);
    const int y = workarea.y + std::max(0, (workarea.h - frameheight - height) / 2);
    return {x, y, width, height};
}

}  // namespace ostrel::platform
