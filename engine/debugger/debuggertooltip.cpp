// The debugger window's tooltip: areas, placement and timeout.
#include "engine/debugger/debuggertooltip.h"

namespace ostrel {

// Keeps at most one tip on screen. At each tick checkcursor first retires a tip past its timeout,
// then acts on the first area in list order whose screen rectangle contains the cursor, so an
// earlier area wins where two overlap. The indexes current and timedout carry the state between
// ticks, with -1 for none.
DialogRectangle arearectangle(const TooltipArea& area, const DialogRectangle& anchor) {
    DialogRectangle rectangle;
    rectangle.left = anchor.left + area.x;
    rectangle.top = anchor.top + area.y;
    rectangle.right =
        area.width < 0 ? anchor.right + area.rightoffset : rectangle.left + area.width;
    rectangle.bottom =
        area.height < 0 ? anchor.bottom + area.bottomoffset : rectangle.top + area.height;
    return rectangle;
}

void placetip(const DialogRectangle& area, int32_t width, int32_t height, int32_t screenwidth,
              int32_t screenheight, int32_t& x, int32_t& y) {
    x = area.left;
    // With the area's top at 100 and a height of 30 the tip starts at 65; with the top at 20 it
    // would start at -15 and goes below instead.
    y = area.top - height - 5;
    if (x + width > screenwidth) x = screenwidth - width;
    if (y < 0) {
        y = area.bottom + 5;
    } else if (y + height > screenheight) {
        y = screenheight - height;
    }
}

void DebuggerTooltip::hidetip() {
    current = -1;
    shownat = 0;
    surface.hide();
}

void DebuggerTooltip::checkcursor() {
    if (!enabled) {
        timedout = -1;
        hidetip();
        return;
    }
    int32_t cursorx = 0, cursory = 0;
    surface.cursor(cursorx, cursory);
    const int64_t now = surface.milliseconds();
    if (current >= 0 && timeoutseconds != 0 &&
        now > shownat + static_cast<int64_t>(timeoutseconds) * 1000) {
        // Noted before hidetip, which resets current to -1.
        timedout = current;
        hidetip();
    }
    for (int32_t index = 0; index < static_cast<int32_t>(areas.size()); ++index) {
        const TooltipArea& area = areas[static_cast<size_t>(index)];
        const DialogRectangle rectangle = arearectangle(
            area, area.anchor < 0
                      ? DialogRectangle{0, 0, surface.screenwidth(), surface.screenheight()}
                      : surface.anchorrectangle(area.anchor));
        if (!rectangle.contains(cursorx, cursory)) continue;
        // A tip already showing keeps its shownat, so the timeout runs from its first appearance
        // and not from the last tick.
        if (index == current || index == timedout) return;
        timedout = -1;
        current = index;
        int32_t width = 0, height = 0;
        surface.measure(area.text, width, height);
        width += 22;
        height += 22;
        int32_t x = 0, y = 0;
        placetip(rectangle, width, height, surface.screenwidth(), surface.screenheight(), x, y);
        surface.show(area.text, x, y, width, height);
        shownat = now;
        return;
    }
    timedout = -1;
    if (current >= 0) hidetip();
}

}  // namespace ostrel
