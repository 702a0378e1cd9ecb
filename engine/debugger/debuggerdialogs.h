// The quick-evaluate, execute-command and breakpoint dialogs of the debugger window without
// their toolkit: the texts they show, what OK does in each mode, the command the breakpoint
// dialog builds, and where a dialog is placed beside the debugger window.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "engine/interpreter/abstractdebugger.h"
#include "platform/debuggerview.h"

namespace ostrel {

class OstrelContextBase;

enum AskDebuggerMode : int32_t {
    askmode_quickevaluate = 0,
    askmode_executecommand = 1,
};

struct AskDebuggerTexts {
    std::string caption;
    std::string inputlabel;
    std::string resultlabel;
    bool showlistbuttons = false;  // "Variables" and "Callstack"
};

// False for a mode that is neither.
bool askdebuggertexts(int32_t mode, AskDebuggerTexts& texts);

// The selection without "( ) [ ] , + - ;", trimmed: the expression the quick evaluation starts
// with.
std::string quickevaluatetext(const std::string& selection);

// OK in the ask dialog: evaluates the expression or runs it as a command into the last result.
// The text for the result box is the error text when there is one, else the output. True when
// the dialog ends (a command that resumes or quits the run).
bool askdebuggerok(OstrelContextBase& context, int32_t mode, const std::string& expression,
                   DebuggerCommandResult& lastresult, std::string& resulttext);

struct BreakpointDialogData {
    std::string line;
    std::string condition;
    std::string variable;
    bool manual = true;
    bool remove = false;  // "Delete breakpoint" ticked
};

enum BreakpointDialogOutcome : int32_t {
    breakpoint_command = 0,      // the command is to be handed over
    breakpoint_nothing = 1,      // manual mode with an empty line
    breakpoint_invalidline = 2,  // "Invalid line number"
    breakpoint_cannotbreak = 3,  // "Cannot break at this line"
};

// What the breakpoint dialog hands over once it ended with OK; the line is looked up in the file
// in which the run stands.
int32_t breakpointdialogcommand(const OstrelContextBase& context, BreakpointDialogData data,
                                std::string& command);
const char* breakpointdialogmessage(int32_t outcome);

using DialogRectangle = platform::ScreenRectangle;

// The last rectangles of the dialogs by name ("askdebugger", "breakpoints").
using DialogRectangles = std::map<std::string, DialogRectangle>;

// Where the named dialog goes: its remembered rectangle (when both sides exceed 100 px) or its
// current one, moved off the main window sideways, then up or down, within the work area grown by
// 50 px; the result is remembered.
DialogRectangle placedialog(DialogRectangles& remembered, const std::string& name,
                            const DialogRectangle& current, const DialogRectangle& mainwindow,
                            const DialogRectangle& workarea);

}  // namespace ostrel
