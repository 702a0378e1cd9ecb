// The one-line edit field over FLTK's text editor.
#if defined(OSTREL_HAVE_FLTK)
#include "platform/desktop/fltkeditline.h"

#include <FL/Fl.H>

#include <cstdlib>

namespace ostrel::platform {

EditLine::EditLine(int x, int y, int w, int h)
    : ContinuedMeasuresBox<Fl_Text_Editor>(x, y, w, h),
      buffer_(std::make_unique<Fl_Text_Buffer>()) {
    buffer(buffer_.get());
    buffer_->add_modify_callback(modified, this);
    // No scroll bar: one row has no room for one; the view follows the caret instead.
    scrollbar_align(FL_ALIGN_CENTER);
    box(FL_DOWN_BOX);
    color(FL_BACKGROUND2_COLOR);
}

EditLine::~EditLine() {
    buffer_->remove_modify_callback(modified, this);
    buffer(nullptr);
}

void EditLine::settext(const std::string& text) {
    // Set anew, an empty text over an empty one is no change the buffer reports.
    whole_.reset();
    buffer_->text(text.c_str());
    if (text.find('\0') != std::string::npos) whole_ = text;
    insert_position(0);
    show_insert_position();
}

std::string EditLine::text() const {
    if (whole_) return *whole_;
    char* held = buffer_->text();
    std::string text = held;
    std::free(held);
    return text;
}

int EditLine::handle(int event) {
    const int key = Fl::event_key();
    if (event == FL_KEYBOARD && (key == FL_Enter || key == FL_KP_Enter || key == FL_Tab)) return 0;
    return ContinuedMeasuresBox<Fl_Text_Editor>::handle(event);
}

// A selection made or taken away is reported too, as a restyle that changes no text.
void EditLine::modified(int, int inserted, int deleted, int, const char*, void* self) {
    if (inserted != 0 || deleted != 0) static_cast<EditLine*>(self)->whole_.reset();
}

}  // namespace ostrel::platform

#endif
