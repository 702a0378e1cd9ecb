// Rendering, clicks and scrolling of the debugger's source view.
#include "engine/debugger/sourceview.h"

#include <vector>

#include "engine/interpreter/contextbase.h"
#include "utility/numbertext.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

int32_t digitsfor(size_t lines) {
    int32_t digits = 1;
    for (size_t limit = 9; lines > limit && digits < 6; limit = limit * 10 + 9) ++digits;
    return digits;
}

}  // namespace

RenderedSource rendersource(const std::string& text, const std::set<int32_t>& breakpointlines,
                            int32_t currentline) {
    std::vector<std::string> lines;
    vivuzaderez::splitintolines(text, lines);
    const int32_t digits = digitsfor(lines.size());
    RenderedSource rendered;
    rendered.numbercolumnwidth = digits + 2;
    rendered.linecount = static_cast<int32_t>(lines.size());
    int32_t number = 0;
    for (const std::string& line : lines) {
        ++number;
        rendered.text += breakpointlines.count(number) != 0 ? 'B' : ' ';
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
    std::vector<std::string> lines;
    vivuzaderez::splitintolines(text, lines);
    std::set<int32_t> marks;
    std::string condition;
    for (int32_t line = 1; line <= static_cast<int32_t>(lines.size()); ++line) {
        if (context.getbreakpointcondition(position.filename, line, condition)) marks.insert(line);
    }
    return rendersource(text, marks, position.line);
}

int32_t scrollamount(int32_t line, int32_t firstvisibleindex, int32_t caretline) {
    if (line <= 0) line = 1;
    if (firstvisibleindex + 1 <= line && line < firstvisibleindex + 11) return 0;
    return line - caretline;
}

}  // namespace ostrel
