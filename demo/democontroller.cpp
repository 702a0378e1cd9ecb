// The demonstration program's window logic.
#include "demo/democontroller.h"

#include <memory>
#include <string_view>
#include <utility>

#include "engine/interpreter/abstractdebugger.h"
#include "engine/interpreter/largestack.h"
#include "utility/escapes.h"
#include "utility/fileops.h"
#include "utility/iniprofile.h"
#include "utility/stringbasics.h"

namespace ostrel {

namespace {

// The front end of a Debug run: the program's own, except that once the window is to close
// every command read is a quit, whatever the window handed over.
class ClosingFrontEnd : public OstrelAbstractDebugger {
public:
    // Takes ownership of inner, while closing stays a reference to the caller's flag, so a change
    // made after construction is seen at the next command read.
    ClosingFrontEnd(OstrelAbstractDebugger* inner, const bool& closing)
        : inner(inner), closing(closing) {}

    void attach(OstrelContextBase& context) override { inner->attach(context); }
    void detach(OstrelContextBase& context) override { inner->detach(context); }
    void showposition(const ScriptPosition& position, const std::string& sourcetext,
                      OstrelContextBase& context) override {
        inner->showposition(position, sourcetext, context);
    }
    // The flag is tested twice on purpose. Already set, it skips the inner wait altogether; set
    // while the inner front end waits, it replaces whatever that wait returned, so a "step" typed
    // just before the close still becomes "q".
    void readcommand(std::string& command, OstrelContextBase& context) override {
        if (!closing) inner->readcommand(command, context);
        if (closing) command = "q";
    }
    void printtext(const std::string& text) override { inner->printtext(text); }
    void breakpointschanged(const ScriptPosition& position, OstrelContextBase& context) override {
        inner->breakpointschanged(position, context);
    }
    void listsource(const std::string& filename, int32_t firstline, int32_t lastline,
                    OstrelContextBase& context) override {
        inner->listsource(filename, firstline, lastline, context);
    }

private:
    std::unique_ptr<OstrelAbstractDebugger> inner;
    // Must outlive this object. It refers to the controller's closepending, and run destroys the
    // context that owns the front end before it returns.
    const bool& closing;
};

// Run and Debug stay disabled from the start of a run to its end, however it ends; the
// controller knows the run's context meanwhile.
class ActiveRun {
public:
    ActiveRun(bool& active, OstrelDemoScriptContext*& running, OstrelDemoScriptContext& context,
              DemoView& view)
        : active(active), running(running), view(view) {
        active = true;
        running = &context;
        view.setrunning(true);
    }
    // A copy's destructor would clear the flag and enable the buttons while the run still goes on.
    ActiveRun(const ActiveRun&) = delete;
    ActiveRun& operator=(const ActiveRun&) = delete;
    ~ActiveRun() {
        active = false;
        running = nullptr;
        view.setrunning(false);
    }

private:
    bool& active;
    OstrelDemoScriptContext*& running;
    DemoView& view;
};

// The script's bytes as they are, a NUL among them: only its line breaks become LF.
std::string resultlines(std::string_view text) {
    std::string lines;
    for (size_t start = 0;;) {
        const size_t nul = text.find('\0', start);
        // At the last piece nul is npos, and nul - start is still at least the length that
        // remains, so substr takes the rest. For "a", NUL, "b" the pieces are "a" and "b", with
        // the NUL put back between them.
        lines += vivuzaderez::convertnewlines(text.substr(start, nul - start), "\n");
        if (nul == std::string_view::npos) return lines;
        lines += '\0';
        start = nul + 1;
    }
}

}  // namespace

DemoController::DemoController(DemoView& view, DemoSettings settings)
    : view(view), settings(std::move(settings)) {}

void DemoController::start() {
    view.setscript(vivuzaderez::unescapestring(
        vivuzaderez::readprofilestring("Settings", "lastscript", settings.profilepath, "", false)));
}

void DemoController::run(bool debug) {
    // The debugger lets the window's events through while it waits: a second run must not
    // start inside the first.
    if (active || closepending) return;
    std::string result;
    {
        auto context = std::make_unique<OstrelDemoScriptContext>();
        ActiveRun activerun(active, runcontext, *context, view);
        const std::string script = view.getscript();
        view.setresult("");
        context->settingspath = settings.profilepath;
        // A null result is passed on unwrapped, since ClosingFrontEnd calls its inner front end
        // without a check.
        context->makefrontend = [this]() -> OstrelAbstractDebugger* {
            OstrelAbstractDebugger* frontend =
                settings.makefrontend ? settings.makefrontend() : nullptr;
            return frontend != nullptr ? new ClosingFrontEnd(frontend, closepending) : nullptr;
        };
        context->pumpevents = [this](int32_t milliseconds) { view.pumpevents(milliseconds); };
        runonlargestack([&] {
            result = executescripttext(*context, "demo", script, debug);
            // Cleared before the context is destroyed: a close that comes during the destruction
            // finds null and does not call into a dying object. The active flag is still set then,
            // so such a close is only noted.
            runcontext = nullptr;
            // Destroyed here rather than at the end of the block, so that releasing the script's
            // values also has the large stack.
            context.reset();
        });
    }
    // The block above has ended, so active is false again and the buttons are enabled before the
    // result is shown.
    result = resultlines(result);
    view.setresult(result);
    logresult(result);
    // During the run close only noted the wish; the closing itself is done here, after the result
    // has been shown and logged.
    if (closepending) {
        savescript();
        view.closewindow();
    }
}

void DemoController::syntax() {
    if (!vivuzaderez::isexistingfile(settings.helpfile)) {
        view.messagebox("syntax help file not found: " + settings.helpfile, "ostreldemo",
                        DemoMessageIcon::error);
        return;
    }
    std::string reason;
    if (!view.openfile(settings.helpfile, reason)) {
        view.messagebox("error opening syntax help file: " + settings.helpfile, "ostreldemo",
                        DemoMessageIcon::error);
    }
}

void DemoController::about() {
    view.messagebox("ostreldemo, Version 1.0", "About ostreldemo", DemoMessageIcon::information);
}

// During a run closepending is set first, so that a debugger wait ended by enddebuggerwait finds
// it set and reads a quit. Without a run the window closes at once.
void DemoController::close() {
    if (active) {
        closepending = true;
        if (runcontext != nullptr) runcontext->requeststop();
        view.enddebuggerwait();
        return;
    }
    savescript();
    view.closewindow();
}

// Keeps what the script box holds at this moment, which need not be the text the last run was
// started with. It has to come before closewindow, as it reads from the view.
void DemoController::savescript() {
    vivuzaderez::storeprofilestring("lastscript", "Settings", settings.profilepath,
                                    vivuzaderez::escapestring(view.getscript(), ""), false);
}

void DemoController::logresult(const std::string& text) const {
    if (settings.resultlog.empty()) return;
    vivuzaderez::writetextfile("ab", text + "\n", settings.resultlog);
}

}  // namespace ostrel
