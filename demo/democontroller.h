// DemoController: what the buttons of the demonstration program's window do. Run and Debug run
// the script box's text in a fresh context and show the outcome in the result box; Syntax opens
// the help file beside the program; closing keeps the script in the settings file, which the
// next start reads back. The window's events go on during a run; a close asked for meanwhile
// stops the run (at its next node, at once from sleep or wait, or as a quit where it waits in
// the debugger) and closes after it has returned.
#pragma once

#include <string>

#include "demo/democontext.h"
#include "demo/demoview.h"

namespace ostrel {

struct DemoSettings {
    // The ini file of the program; empty for none (nothing is kept then).
    std::string profilepath;
    // The syntax help file.
    std::string helpfile;
    // When not empty, every result shown is appended to this file (for unattended checks).
    std::string resultlog;
    DemoFrontEndMaker makefrontend;
};

class DemoController {
public:
    DemoController(DemoView& view, DemoSettings settings);

    // The script of the last session into the script box.
    void start();
    void run(bool debug);
    void syntax();
    void about();
    // The close box: keeps the script and closes, or, during a run, stops the run and closes
    // when it has returned.
    void close();
    bool running() const { return active; }
    bool closing() const { return closepending; }

private:
    void savescript();
    void logresult(const std::string& text) const;

    DemoView& view;
    DemoSettings settings;
    bool active = false;
    bool closepending = false;
    // The context of the run in progress; null between runs.
    OstrelDemoScriptContext* runcontext = nullptr;
};

}  // namespace ostrel
