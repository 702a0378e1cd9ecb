// A script window's EDIT control: one line of text of any length, scrolled sideways to the
// caret. FLTK's own input field lays its text out in rows of at most about a thousand bytes, so
// that a longer line was drawn as a row cut short and, below it, a second row cut off by the
// field's edge, with the caret and a click's place found in the wrong row. For the FLTK back
// end only.
#pragma once

#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl_Text_Editor.H>

#include <memory>
#include <optional>
#include <string>

#include "platform/desktop/fltkpiecedtext.h"

namespace ostrel::platform {

class EditLine : public ContinuedMeasuresBox<Fl_Text_Editor> {
public:
    EditLine(int x, int y, int w, int h);
    EditLine(const EditLine&) = delete;
    EditLine& operator=(const EditLine&) = delete;
    ~EditLine() override;

    // The text, UTF-8. The box cannot hold a NUL: a text set reads back whole until the user
    // changes it, and is shown up to its first NUL.
    void settext(const std::string& text);
    std::string text() const;

    // Enter and Tab are left to the window, as the toolkit's one-line field left them.
    int handle(int event) override;

private:
    static void modified(int, int, int, int, const char*, void* self);

    std::unique_ptr<Fl_Text_Buffer> buffer_;
    // The text set, while it holds a NUL the buffer cut it at, until the buffer is changed.
    std::optional<std::string> whole_;
};

}  // namespace ostrel::platform
