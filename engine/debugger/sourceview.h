// The source view of the debugger window without its toolkit: the rendered text with the
// breakpoint and current-line marks and the line numbers, which clicks toggle a breakpoint, when
// the view scrolls, and the text of a stop read from the context's source cache and breakpoints.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/syntax/scriptsource.h"

namespace ostrel {

class OstrelContextBase;

struct RenderedSource {
    std::string text;
    // The mark and number columns: two marks and the digits; clicks left of it toggle.
    int32_t numbercolumnwidth = 3;
    int32_t linecount = 0;
};

// Each line: "B" or a blank, ">" or a blank, the number padded right to the digits of the last
// line number, a blank and the line with its own line end. The breakpoint lines ascend.
RenderedSource rendersource(const std::string& text, const std::vector<int32_t>& breakpointlines,
                            int32_t currentline);

// What the view shows for a position: the file from the context's source cache (empty when it
// is not there) with the marks of the breakpoints on its lines.
RenderedSource sourceviewtext(const ScriptPosition& position, const OstrelContextBase& context);

// Whether a click at that distance from the line start falls on a mark or a digit.
inline bool isnumbercolumnclick(int32_t distance, int32_t numbercolumnwidth) {
    return distance >= 0 && distance < numbercolumnwidth;
}

// The lines to scroll by to bring the line into view: 0 while it lies among the ten lines from
// the first visible one, else the distance from the caret's line.
int32_t scrollamount(int32_t line, int32_t firstvisibleindex, int32_t caretline);

}  // namespace ostrel
