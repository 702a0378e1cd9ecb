// The dialogs' plain text areas over FLTK's drawing.
#include "platform/desktop/fltkplaintext.h"

#if defined(OSTREL_HAVE_FLTK)
#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cmath>

namespace ostrel::platform {

Area screenworkarea() {
    Area work;
    Fl::screen_work_area(work.x, work.y, work.w, work.h);
    return work;
}

namespace {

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
    dialogfont();
    fl_color(active_r() ? labelcolor() : fl_inactive(labelcolor()));
    int clipx = 0, clipy = 0, clipw = 0, cliph = 0;
    fl_clip_box(x(), y(), w(), h(), clipx, clipy, clipw, cliph);
    const int height = fl_height();
    const int first = std::max(0, (clipy - y()) / height);
    for (size_t i = first; i < lines_.size(); ++i) {
        const int top = y() + static_cast<int>(i) * height;
        if (top > clipy + cliph) break;
        fl_draw(lines_[i].c_str(), static_cast<int>(lines_[i].size()), x(),
                top + height - fl_descent());
    }
}

PlainTextArea::PlainTextArea(int x, int y, int w, int h, std::string text)
    : Fl_Scroll(x, y, w, h), text_(std::move(text)), lines_(x, y, w, h) {
    end();
    type(Fl_Scroll::VERTICAL);
    box(FL_FLAT_BOX);
    scrollbar_size(scrollbarwidth);
    breaklines();
}

PlainTextArea::Extent PlainTextArea::extentfor(const std::string& text, int width) {
    double widest = 0;
    const size_t lines = brokenlines(text, width, &widest).size();
    return {static_cast<int>(std::ceil(widest)), static_cast<int>(lines) * lineheight()};
}

void PlainTextArea::resize(int x, int y, int w, int h) {
    Fl_Scroll::resize(x, y, w, h);
    breaklines();
}

void PlainTextArea::breaklines() {
    std::vector<std::string> lines = brokenlines(text_, w());
    int height = static_cast<int>(lines.size()) * lineheight();
    if (height > h()) {
        lines = brokenlines(text_, w() - scrollbarwidth);
        height = static_cast<int>(lines.size()) * lineheight();
    }
    lines_.lines(std::move(lines));
    const int width = height > h() ? w() - scrollbarwidth : w();
    lines_.resize(x(), y() - yposition(), width, height);
    // Where the text was scrolled to stays, as far as the new text reaches.
    scroll_to(0, std::min(yposition(), std::max(0, height - h())));
    redraw();
}

}  // namespace ostrel::platform

#endif
