// DebuggerWindow: what the dialog front end of the debugger needs of its window (the pending
// command, the waiting, closed and console flags, the debugged context, the shown position, and
// showing a position, scrolling and appending output), so that the front end's rules hold
// whatever toolkit draws the window; a fake window drives them in tests.
#pragma once

#include <cstdint>
#include <string>

#include "engine/syntax/scriptsource.h"

namespace ostrel {

class OstrelContextBase;

class DebuggerWindow {
public:
    DebuggerWindow() = default;
    DebuggerWindow(const DebuggerWindow&) = delete;
    DebuggerWindow& operator=(const DebuggerWindow&) = delete;
    virtual ~DebuggerWindow() = default;

    // The command the window's handlers stored last; handed over when waiting is cleared.
    std::string pendingcommand;
    // Set while the front end waits for a command; the handlers clear it.
    bool waiting = false;
    // Set for good by Abort, Escape or closing the window.
    bool closed = false;
    // Copied from the front end when the window is made: the output box is hidden.
    bool useconsole = false;
    OstrelContextBase* context = nullptr;
    ScriptPosition shownposition;

    virtual bool created() const = 0;
    // False when the window cannot be made (no display).
    virtual bool create() = 0;
    // Shows the window and raises it above the others.
    virtual void show() = 0;
    virtual void hide() = 0;
    virtual void showsourceposition(const ScriptPosition& position, OstrelContextBase& context) = 0;
    virtual void scrolltoline(int32_t line) = 0;
    // Appends to the output box and puts the caret at its end.
    virtual void appendoutput(const std::string& text) = 0;
    // Lets the window's events through for a short while; false once the program is to quit.
    virtual bool pump() = 0;
};

}  // namespace ostrel
