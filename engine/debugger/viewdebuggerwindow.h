// ViewDebuggerWindow: the debugger window's rules on top of a toolkit's DebuggerView: the source
// view shows the stop with its marks, the toolbar and OK hand commands over, Abort and the close
// box end the waiting, and a click into the number column sets or removes a breakpoint at once.
// makedialogdebugger builds the dialog front end on the FLTK view.
#pragma once

#include <functional>
#include <memory>

#include "engine/debugger/debuggerwindow.h"
#include "engine/interpreter/abstractdebugger.h"
#include "platform/debuggerview.h"

namespace ostrel {

using DebuggerViewMaker = std::function<std::unique_ptr<platform::DebuggerView>(
    bool useconsole, platform::DebuggerViewEvents events)>;

class ViewDebuggerWindow : public DebuggerWindow {
public:
    explicit ViewDebuggerWindow(DebuggerViewMaker maker) : maker(std::move(maker)) {}

    bool created() const override { return view != nullptr; }
    bool create() override;
    void show() override { view->show(); }
    void hide() override { view->hide(); }
    void showsourceposition(const ScriptPosition& position, OstrelContextBase& context) override;
    void scrolltoline(int32_t line) override;
    void appendoutput(const std::string& text) override { view->appendoutput(text); }
    bool pump() override { return view->pump(); }

    // The handlers of the view's events.
    void toolbar(const std::string& command);
    void ok();
    void cancel();
    void togglebreakpointatline(int32_t line);
    // The quick-evaluate (mode 0) or execute-command (mode 1) dialog.
    void askdebugger(int32_t mode);
    // The breakpoint dialog, starting at the caret's line.
    void editbreakpoints();

    // The text last run in the execute-command dialog, offered again the next time.
    std::string lastcommand;

private:
    DebuggerViewMaker maker;
    std::unique_ptr<platform::DebuggerView> view;
};

// The dialog front end on an FLTK window; null when no window can be made (no display, or a
// build without FLTK), where the caller falls back to the console front end.
OstrelAbstractDebugger* makedialogdebugger(bool useconsole);

}  // namespace ostrel
