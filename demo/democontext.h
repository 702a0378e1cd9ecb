// OstrelDemoScriptContext, the context of one run of the demonstration program, and
// executescripttext, which runs a script text in it and gives the text of the result box: what
// the script printed, its error output and its value, or the error that ended the run.
#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>

#include "engine/interpreter/contextbase.h"

namespace ostrel {

class OstrelAbstractDebugger;

// Makes the debugger front end of a run under the debugger; the context owns what it returns.
using DemoFrontEndMaker = std::function<OstrelAbstractDebugger*()>;

// Lets the program's windows handle their events during a run, waiting at most the milliseconds
// for one (0: only those already there).
using DemoEventPump = std::function<void(int32_t milliseconds)>;

// Scripts typed into the demonstration program may do what its user may: every file may be
// read, written or included and every command started. Extension modules are not loaded: the
// program has no module host, so uselibrary fails for any module file.
//
// With an event pump, the window stays alive while a script runs: between nodes (its hooks see
// every one, as the profile is kept) the pump runs every few hundredths of a second, and sleep
// and wait pass their time in it, so that the close box is seen and can stop the run
// (requeststop), which then ends at its next node or at once from sleep or wait.
class OstrelDemoScriptContext : public OstrelContextBase {
public:
    OstrelDemoScriptContext();
    // The streams go before the base releases the variables; nothing printed then reaches them.
    ~OstrelDemoScriptContext() override;
    bool checkfileaccess(const std::string& path, char mode) override;
    bool checkexecutecommand(const std::string& command, std::string& error) override;
    void beforeevaluate(OstrelExpressionBase& node, OstrelContextBase& context) override;
    void sleepslice(int32_t milliseconds) override;
    void waitslice(int32_t milliseconds) override;

    std::string outputtext;
    std::string errortext;
    std::ostringstream outputstream;
    std::ostringstream errorstream;
    // The front end of a run under the debugger; a run without one stops with "no debugger
    // found" at its first statement.
    DemoFrontEndMaker makefrontend;
    // None: the run cannot be stopped, and sleep and wait pass as the base passes them.
    DemoEventPump pumpevents;

private:
    // The slice in the pump, up to its end or the stop.
    void passtime(int32_t milliseconds);
    // When the pump runs next between nodes, by the context's clock.
    int64_t nextpump = 0;
};

// Parses and runs the script text under the source name in the context, under the debugger when
// debug is set (stopping before the first statement). The result: the output and the error
// output, each followed by a line break when not empty, then the value's text (empty after
// exit); "<error>" when the text holds no statement; after a syntax or run-time error what was
// printed up to then, then "<error> " and the error's full text. The front end of a run that
// ended in an error stays attached and goes with the context.
std::string executescripttext(OstrelDemoScriptContext& context, const std::string& sourcename,
                              const std::string& scripttext, bool debug);

}  // namespace ostrel
