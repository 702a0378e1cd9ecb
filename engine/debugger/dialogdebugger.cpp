// The dialog front end of the debugger over a DebuggerWindow.
#include "engine/debugger/dialogdebugger.h"

#include "engine/interpreter/contextbase.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

// Empties a capture and returns what it held.
std::string takecapture(std::stringstream& capture) {
    std::string text = capture.str();
    capture.clear();
    capture.str(std::string());
    return text;
}

}  // namespace

OstrelWin32Debugger::OstrelWin32Debugger(std::unique_ptr<DebuggerWindow> window, bool useconsole,
                                         std::ostream& output, std::ostream& error)
    : window(std::move(window)), useconsole(useconsole), output(output), error(error) {}

OstrelWin32Debugger::~OstrelWin32Debugger() {
    flushremainder();
}

void OstrelWin32Debugger::attach(OstrelContextBase& context) {
    if (useconsole) return;
    context.setoutputstream(&outputcapture);
    context.seterrorstream(&errorcapture);
}

void OstrelWin32Debugger::detach(OstrelContextBase& context) {
    if (!useconsole) {
        context.seterrorstream(nullptr);
        context.setoutputstream(nullptr);
    }
    flushremainder();
    if (window->created()) window->hide();
}

// The window is about to be hidden or to go, and is never shown again when the front end is
// replaced: the rest goes where the script's streams point once released.
void OstrelWin32Debugger::flushremainder() {
    output << takecapture(outputcapture) << std::flush;
    error << takecapture(errorcapture) << std::flush;
}

bool OstrelWin32Debugger::showdebuggerwindow() {
    if (!window->created()) {
        window->useconsole = useconsole;
        if (!window->create()) return false;
    }
    window->show();
    return true;
}

// With the console, what the script printed is already there, unless the stream still holds it.
void OstrelWin32Debugger::flushcapturedoutput() {
    if (useconsole) {
        output.flush();
        error.flush();
        return;
    }
    if (!window->created()) return;
    for (std::stringstream* capture : {&outputcapture, &errorcapture}) {
        const std::string text = takecapture(*capture);
        if (!text.empty()) window->appendoutput(text);
    }
}

void OstrelWin32Debugger::showposition(const ScriptPosition& position,
                                       const std::string& /*sourcetext*/,
                                       OstrelContextBase& context) {
    if (!showdebuggerwindow()) return;
    window->showsourceposition(position, context);
    if (position.line != 0) window->scrolltoline(position.line);
}

void OstrelWin32Debugger::readcommand(std::string& command, OstrelContextBase& context) {
    if (showdebuggerwindow()) {
        window->waiting = true;
        window->context = &context;
        flushcapturedoutput();
        while (!window->closed) {
            if (!window->waiting) {
                command = window->pendingcommand;
                return;
            }
            if (!window->pump()) break;
        }
    }
    window->waiting = false;
    command.assign(1, 'q');
}

// The window is made first so that the captures before the text reach its output box.
void OstrelWin32Debugger::printtext(const std::string& text) {
    const bool towindow = !useconsole && showdebuggerwindow();
    flushcapturedoutput();
    if (text.empty()) return;
    std::string line = text;
    if (!vivuzaderez::endswith(line, "\n")) line += '\n';
    if (towindow) {
        window->appendoutput(line);
    } else {
        output << line << std::flush;
    }
}

void OstrelWin32Debugger::breakpointschanged(const ScriptPosition& position,
                                             OstrelContextBase& context) {
    flushcapturedoutput();
    if (!window->created() || position.filename != window->shownposition.filename) return;
    const ScriptPosition shown = window->shownposition;
    window->showsourceposition(shown, context);
    window->scrolltoline(position.line);
}

void OstrelWin32Debugger::listsource(const std::string& filename, int32_t firstline,
                                     int32_t /*lastline*/, OstrelContextBase& context) {
    if (firstline <= 0 || !showdebuggerwindow()) return;
    ScriptPosition position;
    position.line = firstline;
    position.column = 1;
    position.charpos = 0;
    position.filename = filename;
    window->showsourceposition(position, context);
}

}  // namespace ostrel
