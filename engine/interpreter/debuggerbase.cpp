// The debugger base: the clock, the three evaluation hooks, the front-end forwarding, the
// command loop and the evaluation of expressions at a stop.
#include "engine/interpreter/debuggerbase.h"

#include <time.h>

#include <atomic>
#include <sstream>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/debuggercommands.h"
#include "engine/interpreter/foreignerrors.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/scriptparser.h"
#include "engine/syntax/statementnodes.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"
#include "utility/logfile.h"
#include "utility/stringbasics.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

constexpr const char* abortedbyuser = "aborted by user";

std::string trimmed(std::string text) {
    vivuzaderez::trim(text);
    return text;
}

// A new identity for a debugger state's memos in the nodes. Never 0, the mark of a node that
// holds none; a counter, because a context's address is reused by the next one, which may
// run the same tree with another list.
uint64_t newbreakablelistidentity() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

}  // namespace

OstrelDebuggerBase::OstrelDebuggerBase() = default;

OstrelDebuggerBase::~OstrelDebuggerBase() = default;

// The coarse clock is read twice per node; it costs a fraction of the precise one, and its
// few milliseconds of granularity are what the node times are kept in anyway.
int64_t OstrelDebuggerBase::currentticks() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void OstrelDebuggerBase::writelaterlines(std::ostream& stream) {
    for (const std::string& line : laterlines) stream << line << '\n';
    laterlines.clear();
    renewinstrumented();
}

void OstrelDebuggerBase::beforeevaluate(OstrelExpressionBase& node, OstrelContextBase& context) {
    if (stoprequestedvalue) node.raiseerror(&context, abortedbyuser, true);
    if (!laterlines.empty()) writelaterlines(context.geterrorstream());
    if (!latererror.empty()) node.raiseerror(&context, takelatererror(), false);
    if (traceflag()) {
        vivuzaderez::logline(node.position.linecolumntext() + ": " + trimmed(node.getsourcetext()),
                             false);
    }
    const int32_t previous = currentbreakable();
    // Nodes of text run by eval are not in the list and never stop the run.
    if (!notebreakablenode(node)) return;
    const int32_t index = currentbreakable();
    bool stop = false;
    switch (runmode()) {
    case runmode_runtonode: stop = runtotarget.get() == &node; break;
    case runmode_continue: {
        std::string condition;
        stop = findbreakpoint(&node, condition) && checkbreakpointcondition(context, condition);
        break;
    }
    case runmode_stepinto: stop = true; break;
    case runmode_stepover: stop = !issamesourceposition(index, previous); break;
    default: break;
    }
    // Held by value: the list may grow while the user works at the stop.
    if (stop && stopat(ExpressionPtr(breakablenodes[index]), context)) {
        node.raiseerror(&context, abortedbyuser, true);
    }
}

void OstrelDebuggerBase::afterevaluate(OstrelExpressionBase& node, const OstrelObjectPtr& /*value*/,
                                       OstrelContextBase& context) {
    if (runmode() == runmode_run || !node.isbreakable()) return;
    // Stepping over a return statement lands in the caller, after the call.
    if (runmode() == runmode_stepover && dynamic_cast<const OstrelFunctionReturn*>(&node)) {
        setrunmode(runmode_stepinto);
    }
    if (watchedvariables.empty()) return;
    int32_t index = -1;
    if (!findbreakablenode(&node, index)) return;
    std::vector<std::string> changed;
    if (!changedwatchedvariables(changed, context)) return;
    for (const std::string& name : changed) {
        for (int32_t level = 0; level < context.scopedepth(); ++level) {
            const OstrelObjectPtr* variable = context.scopeat(level).variables.find(name);
            if (variable == nullptr) continue;
            std::string line("variable changed: ");
            line += name;
            if (*variable && (*variable)->getkind() == kindsimple) {
                line += '=';
                line += (*variable)->tostring();
            }
            printtext(line);
        }
    }
    // Not fatal: a quit at a watch stop is an error the script's try/catch may catch.
    if (stopat(ExpressionPtr(breakablenodes[index]), context)) {
        node.raiseerror(&context, abortedbyuser, false);
    }
}

void OstrelDebuggerBase::onexception(const std::string& message, OstrelContextBase* context,
                                     const ScriptPosition& position) {
    if (runmode() == runmode_run) return;
    if (message.find(abortedbyuser) == std::string::npos) {
        printtext("exception occured:\n" + message);
    }
    if (context == nullptr || lastcommandresult.action == action_quit || stoprequestedvalue) return;
    showpositionat(position, context);
    // The error is thrown on whatever the user typed.
    debuggercommandloop(*context);
}

void OstrelDebuggerBase::endifstopped() const {
    if (stoprequestedvalue) throw OstrelErrorException(abortedbyuser, {}, 0, 0, true);
}

bool OstrelDebuggerBase::stopat(const ExpressionPtr& node, OstrelContextBase& context) {
    showposition(node, &context);
    return debuggercommandloop(context).action == action_quit;
}

// ---- The front end ----

void OstrelDebuggerBase::setdebugger(OstrelAbstractDebugger* newfrontend,
                                     OstrelContextBase& context) {
    if (frontend) {
        frontend->detach(context);
        frontend.reset();
    }
    frontend.reset(newfrontend);
    if (frontend) frontend->attach(context);
}

OstrelAbstractDebugger& OstrelDebuggerBase::requirefrontend() const {
    if (!frontend) {
        throw OstrelErrorException(
            vivuzaderez::TranslatableText("no debugger found", "interpreter").totext());
    }
    return *frontend;
}

void OstrelDebuggerBase::showposition(const ExpressionPtr& node, OstrelContextBase* context) {
    if (context == nullptr || !node) return;
    listposition.reset();
    const std::string text = trimmed(node->getsourcetext());
    currentnode = node;
    requirefrontend().showposition(node->position, text, *context);
}

void OstrelDebuggerBase::showpositionat(const ScriptPosition& position,
                                        OstrelContextBase* context) {
    if (context == nullptr || position.line == 0) return;
    int32_t index = -1;
    if (!findbreakablenodeatposition(position, index)) return;
    showposition(ExpressionPtr(breakablenodes[index]), context);
}

void OstrelDebuggerBase::readcommand(std::string& text, OstrelContextBase& context) {
    requirefrontend().readcommand(text, context);
}

void OstrelDebuggerBase::printtext(const std::string& text) {
    requirefrontend().printtext(text);
}

void OstrelDebuggerBase::listsource(const std::string& filename, int32_t firstline,
                                    int32_t lastline, OstrelContextBase* context) {
    if (context == nullptr) return;
    requirefrontend().listsource(filename, firstline, lastline, *context);
}

// ---- Breakable nodes ----

bool OstrelDebuggerBase::searchbreakablenode(const OstrelExpressionBase* node,
                                             int32_t& index) const {
    index = -1;
    if (node == nullptr) return false;
    // Every node of every run asks this, so it answers from an index that follows the list as
    // it grows (the list is only ever appended to, but a test may replace it).
    if (indexedbreakablecount > breakablenodes.size()) {
        breakableindex.clear();
        indexedbreakablecount = 0;
        breakablelistidentity = 0;
    }
    // The node's memo (checked by findbreakablenode) answers without hashing once the index
    // found it; an index only ever grows, so a memo of this state stays right as long as its
    // entry is still this node.
    if (breakablelistidentity == 0) breakablelistidentity = newbreakablelistidentity();
    for (; indexedbreakablecount < breakablenodes.size(); ++indexedbreakablecount) {
        breakableindex.emplace(breakablenodes[indexedbreakablecount].get(),
                               static_cast<int32_t>(indexedbreakablecount));
    }
    const auto found = breakableindex.find(node);
    if (found == breakableindex.end()) return false;
    index = found->second;
    node->breakablelistowner = breakablelistidentity;
    node->breakablelistindex = index;
    return true;
}

bool OstrelDebuggerBase::issamesourceposition(int32_t first, int32_t second) const {
    const auto valid = [this](int32_t index) {
        return index >= 0 && static_cast<size_t>(index) < breakablenodes.size();
    };
    if (!valid(first) || !valid(second)) return false;
    if (first == second) return true;
    const ScriptPosition& a = breakablenodes[first]->position;
    const ScriptPosition& b = breakablenodes[second]->position;
    return a.line == b.line && a.filename == b.filename;
}

// ---- Stops and expressions ----

DebuggerCommandResult OstrelDebuggerBase::debuggercommandloop(OstrelContextBase& context) {
    // Watches report only what changes after this stop.
    context.clearchangedvariables();
    do {
        std::string line;
        readcommand(line, context);
        lastcommandresult = executedebuggercommand(context, line, true);
    } while (lastcommandresult.action == action_stay);
    return lastcommandresult;
}

namespace {

// What an expression evaluated at a stop must leave as it found it, put back however the
// evaluation ends.
class DebuggerEvaluationScope {
public:
    explicit DebuggerEvaluationScope(OstrelContextBase& context)
        : context(context),
          evaldepth(context.evaldepth),
          debuggerevaldepth(context.debuggerevaldepth),
          returnpending(context.returnpending),
          runmode(context.runmode()),
          outstream(context.outstream) {
        context.returnpending = false;
        ++context.evaldepth;
        ++context.debuggerevaldepth;
        // The expression itself never stops the run.
        context.setrunmode(runmode_run);
    }
    DebuggerEvaluationScope(const DebuggerEvaluationScope&) = delete;
    DebuggerEvaluationScope& operator=(const DebuggerEvaluationScope&) = delete;
    ~DebuggerEvaluationScope() {
        context.setoutputstream(outstream);
        context.setrunmode(runmode);
        context.returnpending = returnpending;
        context.evaldepth = evaldepth;
        context.debuggerevaldepth = debuggerevaldepth;
    }

private:
    OstrelContextBase& context;
    const int32_t evaldepth;
    const int32_t debuggerevaldepth;
    const bool returnpending;
    const int32_t runmode;
    std::ostream* const outstream;
};

}  // namespace

bool OstrelDebuggerBase::evaluatedebuggerexpression(OstrelObjectPtr& value, const std::string& text,
                                                    OstrelContextBase* context,
                                                    std::string& error) {
    value.reset();
    if (context == nullptr) {
        error = "no context";
        return false;
    }
    error.clear();
    const DebuggerEvaluationScope saved(*context);
    std::ostringstream captured;
    try {
        ScriptSource source;
        source.settext(text);
        ScriptParser parser(source);
        context->setoutputstream(&captured);
        const ExpressionPtr tree = parser.parsescript();
        if (!tree) {
            error = "<error>";
            return false;
        }
        runscript(tree, value, context);
    } catch (...) {
        // A foreign exception too ends the evaluation alone, not the stopped run.
        value.reset();
        error = runerrortext();
        return false;
    }
    if (!value) {
        std::string output = captured.str();
        if (!output.empty()) value = makestringobject(std::move(output), typetagnone);
    }
    return true;
}

bool OstrelDebuggerBase::evaluatedebuggerexpressiontext(OstrelContextBase& context,
                                                        const std::string& text,
                                                        std::string& valuetext,
                                                        std::string& error) {
    OstrelObjectPtr value;
    const bool evaluated = evaluatedebuggerexpression(value, text, &context, error);
    try {
        valuetext = value ? value->tostring() : std::string();
    } catch (...) {
        // A live value whose read fails: the failure is the answer, not the stopped run's end.
        valuetext.clear();
        error = runerrortext();
        return false;
    }
    return evaluated;
}

}  // namespace ostrel
