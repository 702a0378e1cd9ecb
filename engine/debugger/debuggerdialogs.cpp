// Texts, OK actions, the breakpoint command and placement of the debugger's dialogs.
#include "engine/debugger/debuggerdialogs.h"

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/debuggercommands.h"
#include "utility/numbertext.h"
#include "utility/stringbasics.h"

namespace ostrel {

// An unknown mode returns false and leaves the caller's texts as they were.
bool askdebuggertexts(int32_t mode, AskDebuggerTexts& texts) {
    if (mode == askmode_executecommand) {
        texts = {"Execute a command", "Enter a command:  (e.g. c 37)", "Result:", true};
        return true;
    }
    if (mode == askmode_quickevaluate) {
        texts = {"Quick expression eval", "Enter an expression: (e.g. 2*r*pi)", "Result:", false};
        return true;
    }
    return false;
}

// The listed characters are deleted, not replaced by blanks, so "f(a, b);" becomes "fa b".
// Trimming comes last because a deletion can bare blanks at the ends: "( x )" first becomes " x ".
std::string quickevaluatetext(const std::string& selection) {
    std::string text = selection;
    for (const char* removed : {"(", ")", "[", "]", ",", "+", "-", ";"}) {
        text = vivuzaderez::replaceall(text, removed, "");
    }
    vivuzaderez::trim(text);
    return text;
}

// Returns true only when a command ran without an error and its action is something other than
// action_stay; a quick evaluation or a failed command returns false.
bool askdebuggerok(OstrelContextBase& context, int32_t mode, const std::string& expression,
                   DebuggerCommandResult& lastresult, std::string& resulttext) {
    bool ends = false;
    if (mode == askmode_quickevaluate) {
        // Starts from a fresh result, so that nothing of the previous one shows through.
        lastresult = DebuggerCommandResult{};
        lastresult.action = action_stay;
        context.evaluatedebuggerexpressiontext(context, expression, lastresult.outputtext,
                                               lastresult.errortext);
    } else {
        lastresult = executedebuggercommand(context, expression, false);
        if (lastresult.errortext.empty()) {
            if (lastresult.outputtext.empty()) {
                lastresult.outputtext = "command successfully executed";
            }
            ends = lastresult.action != action_stay;
        }
    }
    // An error text takes precedence over any output.
    resulttext = lastresult.errortext.empty() ? lastresult.outputtext : lastresult.errortext;
    return ends;
}

// The data is taken by value, so trimming leaves the caller's fields alone. The command is written
// only when breakpoint_command is returned.
int32_t breakpointdialogcommand(const OstrelContextBase& context, BreakpointDialogData data,
                                std::string& command) {
    vivuzaderez::trim(data.variable);
    vivuzaderez::trim(data.line);
    std::string built;
    if (!data.manual) {
        built = "v " + data.variable;
    } else {
        if (data.line.empty()) return breakpoint_nothing;
        uint32_t line = 0;
        // The upper bound keeps the cast to int32_t below from changing the value: 2147483647
        // passes, 2147483648 is refused.
        if (!vivuzaderez::parseunsigned(data.line, line) || line == 0 ||
            line > static_cast<uint32_t>(INT32_MAX)) {
            return breakpoint_invalidline;
        }
        int32_t index = -1;
        // Only the existence of a breakable node matters here; the index found is not used, as the
        // command names the line.
        if (!context.findbreakablenodeatline(index, static_cast<int32_t>(line), "")) {
            return breakpoint_cannotbreak;
        }
        built = "b " + data.line + " " + data.condition;
    }
    command = data.remove ? "-" + built : built;
    return breakpoint_command;
}

const char* breakpointdialogmessage(int32_t outcome) {
    if (outcome == breakpoint_invalidline) return "Invalid line number";
    if (outcome == breakpoint_cannotbreak) return "Cannot break at this line";
    return "";
}

namespace {

// One axis of the placement: the start of a span of the given size beside [mainstart, mainend)
// within [areastart, areaend): after the main window, else before it, else ending mid-area.
int32_t placebeside(int32_t size, int32_t mainstart, int32_t mainend, int32_t areastart,
                    int32_t areaend) {
    // With size 300 and an area from -50 to 1330, a main window at 400 to 900 gives 900, one at
    // 400 to 1200 gives 100, and one at 100 to 1200 fits neither side and gives 340.
    if (areaend - mainend >= size) return mainend;
    if (mainstart - areastart >= size) return mainstart - size;
    return (areastart + areaend) / 2 - size;
}

}  // namespace

DialogRectangle placedialog(DialogRectangles& remembered, const std::string& name,
                            const DialogRectangle& current, const DialogRectangle& mainwindow,
                            const DialogRectangle& workarea) {
    DialogRectangle placed = current;
    const auto found = remembered.find(name);
    // A remembered rectangle of 100 or less in either direction is ignored in favour of the
    // current one.
    if (found != remembered.end() && found->second.width() > 100 && found->second.height() > 100) {
        placed = found->second;
    }
    // Widened by 50 on each side, so a dialog may stick out of the work area a little.
    const DialogRectangle area{workarea.left - 50, workarea.top - 50, workarea.right + 50,
                               workarea.bottom + 50};
    if (placed.overlaps(mainwindow)) {
        const int32_t width = placed.width();
        placed.left = placebeside(width, mainwindow.left, mainwindow.right, area.left, area.right);
        placed.right = placed.left + width;
    }
    // Moves vertically only if the sideways step still left an overlap.
    if (placed.overlaps(mainwindow)) {
        const int32_t height = placed.height();
        placed.top = placebeside(height, mainwindow.top, mainwindow.bottom, area.top, area.bottom);
        placed.bottom = placed.top + height;
    }
    remembered[name] = placed;
    return placed;
}

}  // namespace ostrel
