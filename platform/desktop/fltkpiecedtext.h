// Text on the display in pieces: the toolkit measures a line of text in one piece and draws it
// as one request. The width of a line past 32,767 pixels wraps (X11's measures are 16-bit), so
// such a line was drawn as an empty row; and a request for a line of some hundred thousand
// characters is longer than its 16-bit length field can say: the server read the rest of it as
// further requests, and Xlib, which lost count of them, ended the program ("Unknown sequence
// number while processing queue"). The symbol for a NUL (U+2400), which the boxes show for one
// and the fonts at hand lack, is drawn by the display itself, as "NUL" in a frame: the fonts drew
// it as the box of a missing character. For the FLTK back ends only.
#pragma once

#include <FL/Enumerations.H>

namespace ostrel::platform {

// Makes every text on the display, whatever control or window draws it, measured as the sum of
// its pieces of at most measuredpiece bytes (and of its NUL symbols as drawn), and drawn with only the pieces that reach into what
// is drawn of the window, those side by side in requests of at most 1 KB: a line of any length
// costs requests for what can be seen of it. Once, after the toolkit has opened the display.
void drawtextinpieces();

// While one lives, a text the toolkit measures again at the same place, one character longer,
// costs that character: a text box finds the character under the mouse (or where the cursor
// goes up or down) by measuring its line from the start one character longer each time, which
// cost the square of the characters before it (a click into a line of 64 KB scrolled to its end
// kept the window from answering for half a minute). Only for the handling of one event of a text
// box, in which the line measured stays the same text at the same place: never around an event
// loop of its own (a message box, a drag of text to another window), whose drawing measures other
// texts in one place (a label's lines, each in the same buffer).
class PiecedTextDriver;
class LineMeasuresContinued {
public:
    LineMeasuresContinued();
    LineMeasuresContinued(const LineMeasuresContinued&) = delete;
    LineMeasuresContinued& operator=(const LineMeasuresContinued&) = delete;
    ~LineMeasuresContinued();

private:
    PiecedTextDriver* const driver_;
};

// A text box of the toolkit (Fl_Text_Display, Fl_Text_Editor) that handles its events with line
// measures continued, but for the drag of a selection, which runs the drag's own event loop.
template <typename Box>
class ContinuedMeasuresBox : public Box {
public:
    using Box::Box;
    int handle(int event) override {
        if (event == FL_DRAG && this->dragType == Box::DRAG_START_DND) return Box::handle(event);
        const LineMeasuresContinued continued;
        return Box::handle(event);
    }
};

}  // namespace ostrel::platform
