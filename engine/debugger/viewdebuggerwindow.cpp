// The debugger window's rules over a toolkit view, and the FLTK dialog front end.
#include "engine/debugger/viewdebuggerwindow.h"

#include "engine/debugger/debuggerdialogs.h"
#include "engine/debugger/dialogdebugger.h"
#include "engine/debugger/sourceview.h"
#include "engine/interpreter/contextbase.h"
#include "utility/numbertext.h"
#include "utility/stringbasics.h"

namespace ostrel {

bool ViewDebuggerWindow::create() {
    platform::DebuggerViewEvents events;
    events.toolbar = [this](const std::string& command) { toolbar(command); };
    events.ok = [this] { ok(); };
    events.cancel = [this] { cancel(); };
    events.numberclick = [this](int32_t line) { togglebreakpointatline(line); };
    view = maker(useconsole, std::move(events));
    return view != nullptr;
}

void ViewDebuggerWindow::showsourceposition(const ScriptPosition& position,
                                            OstrelContextBase& context) {
    shownposition = position;
    const RenderedSource rendered = sourceviewtext(position, context);
    view->setsource(rendered.text, rendered.numbercolumnwidth);
}

void ViewDebuggerWindow::scrolltoline(int32_t line) {
    const int32_t amount = scrollamount(line, view->firstvisibleindex(), view->caretline());
    if (amount != 0) view->scrollby(amount);
}

void ViewDebuggerWindow::toolbar(const std::string& command) {
    if (command == "quickevaluate" || command == "execute") {
        askdebugger(command == "execute" ? askmode_executecommand : askmode_quickevaluate);
        return;
    }
    if (command == "breakpoints") {
        editbreakpoints();
        return;
    }
    pendingcommand = command == "cursor" ? "c " + vivuzaderez::val2str(view->caretline()) : command;
    waiting = false;
}

void ViewDebuggerWindow::ok() {
    vivuzaderez::trim(pendingcommand);
    if (pendingcommand.empty()) {
        view->beep();
        return;
    }
    waiting = false;
}

void ViewDebuggerWindow::cancel() {
    waiting = false;
    closed = true;
}

void ViewDebuggerWindow::togglebreakpointatline(int32_t line) {
    if (context == nullptr || line <= 0) return;
    int32_t index = -1;
    if (!context->findbreakablenodeatline(index, line, shownposition.filename)) {
        view->message("Cannot break at this line");
        return;
    }
    const ExpressionPtr node = context->breakablenodes[static_cast<size_t>(index)];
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
        mode == askmode_quickevaluate ? quickevaluatetext(view->selectedtext()) : lastcommand;
    DebuggerCommandResult last;
    last.action = action_stay;
    OstrelContextBase& debugged = *context;
    const bool ended =
        view->askdialog(request, [&](const std::string& expression, std::string& result) {
            return askdebuggerok(debugged, mode, expression, last, result);
        });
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
    if (!view->breakpointdialog(request) || context == nullptr) return;
    std::string command;
    const int32_t outcome = breakpointdialogcommand(
        *context,
        {request.line, request.condition, request.variable, request.manual, request.remove},
        command);
    if (outcome == breakpoint_command) {
        pendingcommand = command;
        waiting = false;
    } else if (outcome != breakpoint_nothing) {
        view->message(breakpointdialogmessage(outcome));
    }
}

OstrelAbstractDebugger* makedialogdebugger(bool useconsole) {
    auto window = std::make_unique<ViewDebuggerWindow>(platform::makefltkdebuggerview);
    // The window is made here already, so that a run without a display can fall back.
    window->useconsole = useconsole;
    if (!window->create()) return nullptr;
    return new OstrelWin32Debugger(std::move(window), useconsole);
}

}  // namespace ostrel
