// OstrelWin32Debugger: the front end of the debugger that works through a debugger window. At
// every stop it shows the position in the window and keeps the window's events going until the
// user hands over a command; while attached it captures what the script writes to the context's
// output and error streams and shows it in the window's output box (unless the console is used).
#pragma once

#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "engine/debugger/debuggerwindow.h"
#include "engine/interpreter/abstractdebugger.h"

namespace ostrel {

class OstrelWin32Debugger : public OstrelAbstractDebugger {
public:
    // useconsole: the script's output stays on the console and messages go to standard output.
    // The standard streams are the process's unless a test hands in others.
    OstrelWin32Debugger(std::unique_ptr<DebuggerWindow> window, bool useconsole,
                        std::ostream& output = std::cout, std::ostream& error = std::cerr);
    // Whatever the script wrote after the last stop goes to the standard streams, as it does at
    // detach.
    ~OstrelWin32Debugger() override;

    void attach(OstrelContextBase& context) override;
    void detach(OstrelContextBase& context) override;
    void showposition(const ScriptPosition& position, const std::string& sourcetext,
                      OstrelContextBase& context) override;
    void readcommand(std::string& command, OstrelContextBase& context) override;
    void printtext(const std::string& text) override;
    void breakpointschanged(const ScriptPosition& position, OstrelContextBase& context) override;
    void listsource(const std::string& filename, int32_t firstline, int32_t lastline,
                    OstrelContextBase& context) override;

    bool showdebuggerwindow();
    // Moves the captured output, then the captured errors, into the output box.
    void flushcapturedoutput();

private:
    // The rest of the captures, output first, to the standard streams.
    void flushremainder();

    std::unique_ptr<DebuggerWindow> window;
    std::stringstream outputcapture;
    std::stringstream errorcapture;
    const bool useconsole;
    std::ostream& output;
    std::ostream& error;
};

}  // namespace ostrel
