// The dialogs' plain text areas over FLTK's drawing, in a build with the toolkit only (the header
// speaks in its types).
#if defined(OSTREL_HAVE_FLTK)
#include "platform/desktop/fltkplaintext.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <climits>
#include <cmath>

namespace ostrel::platform {

namespace {

// The toolkit measures and draws in whichever font was set last, so whatever measures or draws
// here sets this one first; otherwise lines could be broken by one font's widths and drawn in
// another's.
void dialogfont() {
    fl_font(FL_HELVETICA, FL_NORMAL_SIZE);
}

std::vector<std::string> brokenlines(const std::string& text, int width, double* widest = nullptr) {
    dialogfont();
    const std::string wrapped = wrappedtext(
        text, width,
        [](std::string_view piece) {
            return fl_width(piece.data(), static_cast<int>(piece.size()));
        },
        widest);
    std::vector<std::string> lines;
    // The text after the last line feed counts as a line too: "a\n" gives "a" and an empty line,
    // and an empty text gives one empty line, so the result is never empty.
    for (size_t start = 0;;) {
        const size_t feed = wrapped.find('\n', start);
        lines.push_back(wrapped.substr(start, feed - start));
        if (feed == std::string::npos) return lines;
        start = feed + 1;
    }
}

int lineheight() {
    dialogfont();
    return fl_height();
}

}  // namespace

void TextLines::draw() {
    draw_box();
    fl_push_clip(x(), y(), w(), h());
    dialogfont();
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    const int height = fl_height();
    const LinesInSight sight = linesinsight(lines_.size(), height, scrolled_, h());
    for (size_t i = sight.first; i < sight.end; ++i) {
        const int top = y() + sight.top + static_cast<int>(i - sight.first) * height;
        // The toolkit draws from the baseline: a row at 100 with height 16 and descent 4 is drawn
        // at 112.
        fl_draw(lines_[i].c_str(), static_cast<int>(lines_[i].size()), x(),
                top + height - fl_descent());
    }
    fl_pop_clip();
}

PlainTextArea::PlainTextArea(int x, int y, int w, int h, std::string text)
    : Fl_Group(x, y, w, h),
      text_(std::move(text)),
      lines_(x, y, w, h),
      bar_(x + w - scrollbarwidth, y, scrollbarwidth, h) {
    // The group's constructor made it the current one, so the lines and the bar became its
    // children; without this, widgets created later would join it too.
    end();
    bar_.type(FL_VERTICAL);
    bar_.callback(barmoved, this);
    breaklines();
}

PlainTextArea::Extent PlainTextArea::extentfor(const std::string& text, int width) {
    double widest = 0;
    const size_t lines = brokenlines(text, width, &widest).size();
    return {static_cast<int>(std::ceil(widest)), static_cast<int>(lines) * lineheight()};
}

void PlainTextArea::resize(int x, int y, int w, int h) {
    // The group's own resize would scale the children in proportion; breaklines places both
    // itself.
    Fl_Widget::resize(x, y, w, h);
    breaklines();
}

int PlainTextArea::handle(int event) {
    if (event == FL_MOUSEWHEEL && bar_.visible()) return bar_.handle(event);
    return Fl_Group::handle(event);
}

void PlainTextArea::barmoved(Fl_Widget*, void* data) {
    auto* area = static_cast<PlainTextArea*>(data);
    area->lines_.scrolled(static_cast<int>(area->bar_.value()));
    area->lines_.redraw();
}

void PlainTextArea::breaklines() {
    std::vector<std::string> lines = brokenlines(text_, w());
    const int height = lineheight();
    // The bar takes its width from the text only where it is needed: with rows of 16 in a height
    // of 100, six lines (96) fit, seven (112) are broken again, narrower.
    if (static_cast<long long>(lines.size()) * height > h())
        lines = brokenlines(text_, w() - scrollbarwidth);
    // The pixels of a text of some hundred million lines would pass an int: it stops there.
    const int total = static_cast<int>(
        std::min<long long>(static_cast<long long>(lines.size()) * height, INT_MAX));
    lines_.lines(std::move(lines));
    const bool scrolls = total > h();
    lines_.resize(x(), y(), scrolls ? w() - scrollbarwidth : w(), h());
    bar_.resize(x() + w() - scrollbarwidth, y(), scrollbarwidth, h());
    // Where the text was scrolled to stays, as far as the new text reaches.
    const int scrolled = std::clamp(static_cast<int>(bar_.value()), 0, std::max(0, total - h()));
    bar_.value(scrolled, h(), 0, total);
    bar_.linesize(height);
    if (scrolls)
        bar_.show();
    else
        bar_.hide();
    // Setting the bar's value from code does not run its callback, so the lines are told here.
    lines_.scrolled(scrolled);
    redraw();
}

}  // namespace ostrel::platform

#endif
