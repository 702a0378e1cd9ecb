// OstrelAbstractDebugger: what a debugger front end offers the debugger base of a context (show
// where the run stopped, read a command line, print a text, list source lines), and
// DebuggerCommandResult, what one debugger command leaves behind. The console front end and any
// windowed one implement the interface; the context owns the front end it is given.
#pragma once

#include <cstdint>
#include <string>

#include "engine/syntax/scriptsource.h"

namespace ostrel {

class OstrelContextBase;

// The action that follows a debugger command.
enum DebuggerAction : int32_t {
    action_resume = 0,  // leave the command loop and run on
    action_quit = 1,    // abort the run
    action_stay = 2,    // read the next command
};

struct DebuggerCommandResult {
    int32_t action = action_resume;
    std::string outputtext;
    std::string errortext;
};

class OstrelAbstractDebugger {
public:
    OstrelAbstractDebugger() = default;
    OstrelAbstractDebugger(const OstrelAbstractDebugger&) = delete;
    OstrelAbstractDebugger& operator=(const OstrelAbstractDebugger&) = delete;

    // The front end has just become the context's front end.
    virtual void attach(OstrelContextBase& context) = 0;
    // The front end is about to be replaced.
    virtual void detach(OstrelContextBase& context) = 0;
    // Where the run stopped: the node's position and its trimmed source text.
    virtual void showposition(const ScriptPosition& position, const std::string& sourcetext,
                              OstrelContextBase& context) = 0;
    // Waits for one command line.
    virtual void readcommand(std::string& command, OstrelContextBase& context) = 0;
    // Shows a message or a command's output.
    virtual void printtext(const std::string& text) = 0;
    // A breakpoint at that position was set or removed.
    virtual void breakpointschanged(const ScriptPosition& position, OstrelContextBase& context) = 0;
    // Shows the lines firstline..lastline (counted from 1) of a cached source file.
    virtual void listsource(const std::string& filename, int32_t firstline, int32_t lastline,
                            OstrelContextBase& context) = 0;
    virtual ~OstrelAbstractDebugger() = default;
};

}  // namespace ostrel
