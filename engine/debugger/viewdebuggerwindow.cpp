// The debugger window's rules over a toolkit view, and the FLTK dialog front end.
#include "engine/debugger/viewdebuggerwindow.h"

#include "engine/debugger/dialogdebugger.h"
#include "engine/debugger/sourceview.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/debuggercommands.h"
#include "platform/desktopmodule.h"
#include "platform/textencoding.h"
#include "utility/numbertext.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

// Turns what the user does in the debugger window into commands for the waiting debugger. Toolbar,
// OK and dialog handlers either set pendingcommand and clear waiting, which ends the wait, or do
// their work at once and leave the wait running. The view reports back through callbacks installed
// by create, which has to succeed before the other methods run, since they use view unchecked.
// Handlers that need a debugged context test it for null themselves, while message boxes and
// dialogs hold a TooltipPause as long as they are open.
struct ToolbarTip {
    const char* command;
    const char* text;
};

// addtooltips matches these entries to the view's buttons by command text, so their order is free
// and an entry without a button stays unused.
constexpr ToolbarTip toolbartips[] = {
    {"c", "Continue till next break"},
    {"s", "Step over next statement but step into function"},
    {"n", "Step over next statement"},
    {"r", "Step out of current function call"},
    {"cursor", "Run to cursor line"},
    {"quickevaluate", "Quick expression calculation\ne.g. sqr(15)"},
    {"execute", "Execute a debugger command\ne.g. variablechange myvariable"},
    {"breakpoints", "Edit breakpoint list"},
    {"variables", "Show the variables in all scopes"},
    {"callstack", "Show the call stack"},
    {"q", "End the run"},
};

// The toolkit's view, from the desktop module; none when the module cannot be loaded.
std::unique_ptr<platform::DebuggerView> desktopdebuggerview(bool useconsole,
                                                            platform::DebuggerViewEvents events) {
    return platform::callindesktopmodule(&platform::DesktopModule::makedebuggerview, useconsole,
                                         std::move(events));
}

// While a dialog is open the tip of the button that opened it would stay over the dialog.
class TooltipPause {
public:
    explicit TooltipPause(DebuggerTooltip& tooltip) : tooltip(tooltip) {
        tooltip.enabled = false;
        // Asking at once, with the tooltip already disabled, spares waiting for the next timer
        // tick before the dialog opens.
        tooltip.checkcursor();
    }
    TooltipPause(const TooltipPause&) = delete;
    TooltipPause& operator=(const TooltipPause&) = delete;
    // The destructor enables the tooltip unconditionally instead of restoring an earlier state, so
    // pauses do not nest: an inner one ending would switch tips on again under the outer one.
    ~TooltipPause() { tooltip.enabled = true; }

private:
    DebuggerTooltip& tooltip;
};

}  // namespace

// The callbacks capture this, so the window must stay at its address for as long as the view can
// fire them. A maker that returns null leaves created() false and no tooltip areas registered.
bool ViewDebuggerWindow::create() {
    platform::DebuggerViewEvents events;
    events.toolbar = [this](const std::string& command) { toolbar(command); };
    events.ok = [this] { ok(); };
    events.cancel = [this] { cancel(); };
    events.numberclick = [this](int32_t line) { togglebreakpointatline(line); };
    events.timer = [this] { tooltip.checkcursor(); };
    view = maker(useconsole, std::move(events));
    if (view == nullptr) return false;
    addtooltips();
    return true;
}

void ViewDebuggerWindow::addtooltips() {
    for (const platform::ToolbarButtonPlace& button : view->toolbarbuttons()) {
        for (const ToolbarTip& tip : toolbartips) {
            if (button.command != tip.command) continue;
            const DialogRectangle& place = button.rectangle;
            tooltip.addtool(
                {0, place.left, place.top, place.width(), place.height(), 0, 0, tip.text});
        }
    }
}

platform::DialogPlacement ViewDebuggerWindow::placement(const std::string& name) {
    platform::DialogPlacement placement;
    // The name is captured by value because the closures are called after this method has
    // returned. The position is worked out only when the view calls place, from the window and
    // work area of that moment.
    placement.place = [this, name](const DialogRectangle& own) {
        return placedialog(dialogrectangles, name, own, view->windowrectangle(), view->workarea());
    };
    // The rectangle stored here is what placedialog finds under the same name at the next opening.
    placement.closebox = [this, name](const DialogRectangle& own) { dialogrectangles[name] = own; };
    return placement;
}

void ViewDebuggerWindow::alert(const std::string& text) {
    const TooltipPause pause(tooltip);
    view->message(text);
}

void ViewDebuggerWindow::showsourceposition(const ScriptPosition& position,
                                            OstrelContextBase& context) {
    shownposition = position;
    const RenderedSource rendered = sourceviewtext(position, context);
    // togglebreakpointatline checks clicks against this count and looks nodes up in
    // shownposition's file, so both must change together with the displayed text.
    shownlines = rendered.linecount;
    view->setsource(platform::desktopboxtext(rendered.text), rendered.numbercolumnwidth);
}

void ViewDebuggerWindow::appendoutput(const std::string& text) {
    view->appendoutput(platform::desktopboxtext(text));
}

void ViewDebuggerWindow::scrolltoline(int32_t line) {
    const int32_t amount = scrollamount(line, view->firstvisibleindex(), view->caretline());
    if (amount != 0) view->scrollby(amount);
}

// Dialog and listing commands return early and leave waiting to their own handlers; whatever
// remains is a debugger command that ends the wait.
void ViewDebuggerWindow::toolbar(const std::string& command) {
    if (command == "quickevaluate" || command == "execute") {
        askdebugger(command == "execute" ? askmode_executecommand : askmode_quickevaluate);
        return;
    }
    if (command == "breakpoints") {
        editbreakpoints();
        return;
    }
    if (command == "variables" || command == "callstack") {
        showlisting(command == "variables" ? "printvariables" : "printcallstack");
        return;
    }
    pendingcommand = command == "cursor" ? "c " + vivuzaderez::val2str(view->caretline()) : command;
    waiting = false;
}

void ViewDebuggerWindow::ok() {
    // Trimming comes first so that blanks alone count as empty: "  n " is handed over as "n",
    // while "   " only beeps and the wait goes on.
    vivuzaderez::trim(pendingcommand);
    if (pendingcommand.empty()) {
        view->beep();
        return;
    }
    waiting = false;
}

void ViewDebuggerWindow::cancel() {
    waiting = false;
    // Both OK and cancel clear waiting; closed is what tells them apart afterwards.
    closed = true;
}

void ViewDebuggerWindow::togglebreakpointatline(int32_t line) {
    if (context == nullptr || line <= 0 || line > shownlines) return;
    int32_t index = -1;
    if (!context->findbreakablenodeatline(index, line, shownposition.filename)) {
        alert("Cannot break at this line");
        return;
    }
    const ExpressionPtr node = context->breakablenodes[static_cast<size_t>(index)];
    // Breakpoints are keyed by node, not by line, so two clicks that resolve to the same node set
    // it and remove it again.
    if (context->breakpoints.count(node) != 0) {
        context->removebreakpoint(node, *context);
    } else {
        context->setbreakpoint(node, "", *context);
    }
}

// A command run in the dialog that left the prompt is handed to the debugger base as well, so
// that it runs a second time there; harmless for the commands that exist.
void ViewDebuggerWindow::askdebugger(int32_t mode) {
    if (context == nullptr) return;
    platform::AskDialogRequest request;
    AskDebuggerTexts texts;
    askdebuggertexts(mode, texts);
    request.caption = texts.caption;
    request.inputlabel = texts.inputlabel;
    request.resultlabel = texts.resultlabel;
    request.listbuttons = texts.showlistbuttons;
    request.expression =
        mode == askmode_quickevaluate ? quickevaluatetext(view->getselectedtext()) : lastcommand;
    request.placement = placement("askdebugger");
    DebuggerCommandResult last;
    // Starting from action_stay means that a dialog closed before any command ran cannot end the
    // wait below.
    last.action = action_stay;
    OstrelContextBase& debugged = *context;
    const TooltipPause pause(tooltip);
    const bool ended =
        view->askdialog(request, [&](const std::string& expression, std::string& result) {
            const bool ends = askdebuggerok(debugged, mode, expression, last, result);
            result = platform::desktopboxtext(result);
            return ends;
        });
    // A dialog that did not end through the callback leaves both lastcommand and the pending
    // command as they were.
    if (!ended) return;
    if (mode == askmode_executecommand) lastcommand = request.expression;
    if (last.action != action_stay) {
        pendingcommand = request.expression;
        waiting = false;
    }
}

void ViewDebuggerWindow::editbreakpoints() {
    platform::BreakpointDialogRequest request;
    request.line = vivuzaderez::val2str(view->caretline());
    request.placement = placement("breakpoints");
    {
        // The inner block ends this pause before alert starts its own. The context is tested only
        // after the dialog has closed, because the dialog itself does not need one.
        const TooltipPause pause(tooltip);
        if (!view->breakpointdialog(request) || context == nullptr) return;
    }
    std::string command;
    const int32_t outcome = breakpointdialogcommand(
        *context,
        {request.line, request.condition, request.variable, request.manual, request.remove},
        command);
    // Three outcomes: a command ends the wait, breakpoint_nothing passes silently, and any other
    // value is shown as a message with the wait still running.
    if (outcome == breakpoint_command) {
        pendingcommand = command;
        waiting = false;
    } else if (outcome != breakpoint_nothing) {
        alert(breakpointdialogmessage(outcome));
    }
}

void ViewDebuggerWindow::showlisting(const std::string& command) {
    if (context != nullptr) executedebuggercommand(*context, command, true);
}

OstrelAbstractDebugger* makedialogdebugger(bool useconsole) {
    auto window = std::make_unique<ViewDebuggerWindow>(desktopdebuggerview);
    // The window is made here already, so that a run without a display can fall back.
    window->useconsole = useconsole;
    if (!window->create()) return nullptr;
    // The debugger takes over the window, and the caller receives the debugger as a raw pointer to
    // own. On the null return above, the unique_ptr destroys the window.
    return new OstrelWin32Debugger(std::move(window), useconsole);
}

}  // namespace ostrel
