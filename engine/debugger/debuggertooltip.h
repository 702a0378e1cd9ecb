// DebuggerTooltip: which help text shows while the cursor rests over one of a list of screen
// areas (the debugger window's toolbar buttons), where the tip goes and when it hides; a timer
// of the owner asks it at every tick. The drawing is left to a TooltipSurface.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/debugger/debuggerdialogs.h"

namespace ostrel {

struct TooltipArea {
    // The anchor's index in the owner's anchors; -1 is the whole screen.
    int32_t anchor = -1;
    int32_t x = 0, y = 0;
    // Negative: up to the anchor's right (bottom) edge plus the right (bottom) offset.
    int32_t width = 0, height = 0;
    int32_t rightoffset = 0, bottomoffset = 0;
    std::string text;
};

// What the tooltip needs of the screen: where the anchors and the cursor are, how big a text is,
// and showing and hiding the tip.
class TooltipSurface {
public:
    virtual ~TooltipSurface() = default;
    virtual DialogRectangle anchorrectangle(int32_t anchor) const = 0;
    virtual int32_t screenwidth() const = 0;
    virtual int32_t screenheight() const = 0;
    virtual void cursor(int32_t& x, int32_t& y) const = 0;
    // The text measured as one line at most 600 px wide.
    virtual void measure(const std::string& text, int32_t& width, int32_t& height) const = 0;
    virtual void show(const std::string& text, int32_t x, int32_t y, int32_t width,
                      int32_t height) = 0;
    virtual void hide() = 0;
    virtual int64_t milliseconds() const = 0;
};

DialogRectangle arearectangle(const TooltipArea& area, const DialogRectangle& anchor);

// Above the area, clamped to the right screen edge; below the area when it would leave the top,
// at the bottom when it would leave the bottom.
void placetip(const DialogRectangle& area, int32_t width, int32_t height, int32_t screenwidth,
              int32_t screenheight, int32_t& x, int32_t& y);

class DebuggerTooltip {
public:
    explicit DebuggerTooltip(TooltipSurface& surface) : surface(surface) {}

    void addtool(TooltipArea area) { areas.push_back(std::move(area)); }
    // At every timer tick. A tip that timed out stays hidden until the cursor leaves its area.
    void checkcursor();

    bool enabled = true;
    int32_t timeoutseconds = 60;
    int32_t currentarea() const { return current; }

private:
    void hidetip();

    TooltipSurface& surface;
    std::vector<TooltipArea> areas;
    int32_t current = -1;
    int64_t shownat = 0;
    // The area whose tip timed out while the cursor stayed over it.
    int32_t timedout = -1;
};

}  // namespace ostrel
