// The demonstration program's script context and its run of one script text.
#include "demo/democontext.h"

#include <iostream>

#include "engine/extensions/win32extension.h"
#include "engine/interpreter/abstractdebugger.h"
#include "engine/interpreter/foreignerrors.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/scriptparser.h"
#include "engine/values/object.h"

namespace ostrel {

namespace {

// Often enough for a click on the close box to take effect at once, seldom enough to cost
// nothing a script would notice.
constexpr int64_t pumpinterval = 40;

std::string withlinebreak(const std::string& text) {
    return text.empty() ? text : text + "\n";
}

// What the script printed before the error helps to find it: it comes first.
std::string failedrun(const OstrelDemoScriptContext& context, const std::string& fulltext) {
    return withlinebreak(context.outputstream.str()) + withlinebreak(context.errorstream.str()) +
           (fulltext.empty() ? std::string() : "<error> " + fulltext);
}

}  // namespace

OstrelDemoScriptContext::OstrelDemoScriptContext() {
    registerextension(std::make_unique<Win32UserExtension>());
}

OstrelDemoScriptContext::~OstrelDemoScriptContext() {
    setoutputstream(nullptr);
    seterrorstream(nullptr);
}

bool OstrelDemoScriptContext::checkfileaccess(const std::string& /*path*/, char /*mode*/) {
    return true;
}

bool OstrelDemoScriptContext::checkexecutecommand(const std::string& /*command*/,
                                                  std::string& error) {
    error.clear();
    return true;
}

void OstrelDemoScriptContext::beforeevaluate(OstrelExpressionBase& node,
                                             OstrelContextBase& context) {
    if (pumpevents) {
        const int64_t now = currentticks();
        if (now >= nextpump) {
            nextpump = now + pumpinterval;
            pumpevents(0);
        }
    }
    OstrelContextBase::beforeevaluate(node, context);
}

void OstrelDemoScriptContext::sleepslice(int32_t milliseconds) {
    if (!pumpevents) return OstrelContextBase::sleepslice(milliseconds);
    passtime(milliseconds);
}

// The pump runs the toolkit's own wait, which lets the messages of the script's windows
// through as the message queue's wait does.
void OstrelDemoScriptContext::waitslice(int32_t milliseconds) {
    if (!pumpevents) return OstrelContextBase::waitslice(milliseconds);
    passtime(milliseconds);
}

void OstrelDemoScriptContext::passtime(int32_t milliseconds) {
    const int64_t end = currentticks() + milliseconds;
    for (int64_t now = currentticks(); now < end && !stoprequested(); now = currentticks()) {
        pumpevents(static_cast<int32_t>(end - now));
    }
}

std::string executescripttext(OstrelDemoScriptContext& context, const std::string& sourcename,
                              const std::string& scripttext, bool debug) {
    context.outputtext.clear();
    context.errortext.clear();
    context.outputstream.str(std::string());
    context.errorstream.str(std::string());
    ScriptSource source;
    source.name = sourcename;
    source.settext(scripttext);
    try {
        ScriptParser parser(source);
        const ExpressionPtr tree = parser.parsescript();
        if (!tree) return "<error>";
        context.addsourcetocache(source);
        if (debug) {
            context.setdebugger(context.makefrontend ? context.makefrontend() : nullptr, context);
            context.setrunmode(runmode_stepinto);
        }
        // After the front end: a front end that captures the streams for its own window gets
        // nothing, the result box shows everything the script printed.
        context.setoutputstream(&context.outputstream);
        context.seterrorstream(&context.errorstream);
        OstrelObjectPtr value;
        runscript(tree, value, &context);
        context.outputtext = context.outputstream.str();
        context.errortext = context.errorstream.str();
        if (debug) {
            context.setdebugger(nullptr, context);
            context.setrunmode(runmode_run);
        }
        return withlinebreak(context.outputtext) + withlinebreak(context.errortext) +
               (value ? value->tostring() : std::string());
    } catch (...) {
        // Also a foreign exception that nothing of the engine turned into a script error: it
        // ends only the run, and the window with the script in it stays.
        return failedrun(context, runerrortext());
    }
}

}  // namespace ostrel
