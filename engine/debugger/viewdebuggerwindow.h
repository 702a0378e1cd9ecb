// ViewDebuggerWindow: the debugger window's rules on top of a toolkit's DebuggerView: the source
// view shows the stop with its marks, the toolbar and OK hand commands over, Abort and the close
// box end the waiting, and a click into the number column sets or removes a breakpoint at once.
// makedialogdebugger builds the dialog front end on the FLTK view.
#pragma once

#include <functional>
#include <memory>

#include "engine/debugger/debuggerdialogs.h"
#include "engine/debugger/debuggertooltip.h"
#include "engine/debugger/debuggerwindow.h"
#include "engine/interpreter/abstractdebugger.h"
#include "platform/debuggerview.h"

namespace ostrel {

using DebuggerViewMaker = std::function<std::unique_ptr<platform::DebuggerView>(
    bool useconsole, platform::DebuggerViewEvents events)>;

// The tooltip's screen through the view; the areas are anchored to the window's rectangle.
class ViewTooltipSurface : public TooltipSurface {
public:
    explicit ViewTooltipSurface(const std::unique_ptr<platform::DebuggerView>& view) : view(view) {}
    DialogRectangle anchorrectangle(int32_t) const override { return view->windowrectangle(); }
    int32_t screenwidth() const override { return view->screenwidth(); }
    int32_t screenheight() const override { return view->screenheight(); }
    void cursor(int32_t& x, int32_t& y) const override { view->cursor(x, y); }
    void measure(const std::string& text, int32_t& width, int32_t& height) const override {
        view->measuretip(text, width, height);
    }
    void show(const std::string& text, int32_t x, int32_t y, int32_t width,
              int32_t height) override {
        view->showtip(text, x, y, width, height);
    }
    void hide() override { view->hidetip(); }
    int64_t milliseconds() const override { return view->milliseconds(); }

private:
    const std::unique_ptr<platform::DebuggerView>& view;
};

class ViewDebuggerWindow : public DebuggerWindow {
public:
    explicit ViewDebuggerWindow(DebuggerViewMaker maker) : maker(std::move(maker)) {}

    bool created() const override { return view != nullptr; }
    bool create() override;
    void show() override { view->show(); }
    void hide() override { view->hide(); }
    void showsourceposition(const ScriptPosition& position, OstrelContextBase& context) override;
    void scrolltoline(int32_t line) override;
    void appendoutput(const std::string& text) override;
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
    // "printvariables" or "printcallstack" run at once and printed through the front end; the
    // pending command stays for OK.
    void showlisting(const std::string& command);

    // The text last run in the execute-command dialog, offered again the next time.
    std::string lastcommand;
    // Where the dialogs were last, by name ("askdebugger", "breakpoints").
    DialogRectangles dialogrectangles;

private:
    platform::DialogPlacement placement(const std::string& name);
    // A message box, with the toolbar's tip out of its way.
    void alert(const std::string& text);
    // One tooltip area per toolbar button that has a help text.
    void addtooltips();

    DebuggerViewMaker maker;
    std::unique_ptr<platform::DebuggerView> view;
    // The lines of the source shown; a click below the last one is no click on a line.
    int32_t shownlines = 0;
    ViewTooltipSurface surface{view};
    // Asked by the view's 500 ms timer.
    DebuggerTooltip tooltip{surface};
};

// The dialog front end on an FLTK window; null when no window can be made (no display, or a
// build without FLTK), where the caller falls back to the console front end.
OstrelAbstractDebugger* makedialogdebugger(bool useconsole);

}  // namespace ostrel
