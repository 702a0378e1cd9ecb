// Rendering, clicks and scrolling of the debugger's source view.
#include "engine/debugger/sourceview.h"

#include <vector>

#include "engine/interpreter/contextbase.h"
#include "utility/numbertext.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

// Builds the source view as one string in a single pass over the lines, with the breakpoint lines
// walked alongside. sourceviewtext gathers the input from the context and leaves the layout to
// rendersource; scrollamount works apart from them, on line numbers alone.
int32_t digitsfor(size_t lines) {
    int32_t digits = 1;
    // The limit runs through 9, 99, 999, so 9 lines need one digit and 10 need two; the width
    // stops at six.
    for (size_t limit = 9; lines > limit && digits < 6; limit = limit * 10 + 9) ++digits;
    return digits;
}

}  // namespace

RenderedSource rendersource(const std::string& text, const std::vector<int32_t>& breakpointlines,
                            int32_t currentline) {
    std::vector<std::string> lines;
    vivuzaderez::splitintolines(text, lines);
    const int32_t digits = digitsfor(lines.size());
    RenderedSource rendered;
    rendered.numbercolumnwidth = digits + 2;
    rendered.linecount = static_cast<int32_t>(lines.size());
    // Moves only forward, which is why the breakpoint lines must ascend: one that came after a
    // larger number would be skipped and lose its mark.
    auto mark = breakpointlines.begin();
    int32_t number = 0;
    for (const std::string& line : lines) {
        ++number;
        while (mark != breakpointlines.end() && *mark < number) ++mark;
        rendered.text += mark != breakpointlines.end() && *mark == number ? 'B' : ' ';
        rendered.text += number == currentline ? '>' : ' ';
        rendered.text += vivuzaderez::padright(vivuzaderez::val2str(number), digits, ' ');
        rendered.text += ' ';
        rendered.text += line;
    }
    return rendered;
}

RenderedSource sourceviewtext(const ScriptPosition& position, const OstrelContextBase& context) {
    ScriptSource source;
    std::string text;
    if (context.findcachedsource(position.filename, source)) text = source.gettext();
    // The file's breakpoints come by line, in order: a view costs its lines, however many
    // breakpoints there are.
    const BreakpointTable::FileLines& breakpoints = context.breakpoints.linesof(position.filename);
    std::vector<int32_t> marks;
    marks.reserve(breakpoints.size());
    for (const auto& [line, nodes] : breakpoints) marks.push_back(line);
    return rendersource(text, marks, position.line);
}

int32_t scrollamount(int32_t line, int32_t firstvisibleindex, int32_t caretline) {
    if (line <= 0) line = 1;
    if (firstvisibleindex + 1 <= line && line < firstvisibleindex + 11) return 0;
    return line - caretline;
}

}  // namespace ostrel
