// The call node and try/catch.
//
// A call evaluates its arguments, applies their postfix operations, enforces the recursion
// limit, keeps the debugger's call stack and step mode right across the call and turns
// failures and foreign exceptions into script errors at the call. Try/catch turns a non-fatal
// script error into the caught-exception value. Both put the scope stack and the debugger's
// call stack back after an error.
#include <cstdint>
#include <string>
#include <utility>

#include "engine/interpreter/builtinfunctions.h"
#include "engine/interpreter/callresolution.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/foreignerrors.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/syntax/statementnodes.h"
#include "engine/values/exceptionstructure.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"
#include "utility/translatable.h"

namespace ostrel {

using vivuzaderez::TranslatableText;

namespace {

// What a call remembers of the context. Whenever the call is left by an error, the scope
// stack and the call stack are unwound and the return flag put back, and, once the function
// itself was entered, the run mode it was entered with.
class CallFrame {
public:
    explicit CallFrame(OstrelContextBase& context)
        : context(context),
          depth(context.scopedepth()),
          callstacksize(context.callstack.size()),
          returnpending(context.returnpending) {
        context.returnpending = false;
    }
    CallFrame(const CallFrame&) = delete;
    CallFrame& operator=(const CallFrame&) = delete;
    ~CallFrame() {
        if (!open) return;
        unwind();
        if (entered) context.setrunmode(runmode);
        context.returnpending = returnpending;
    }

    void unwind() { unwindcontext(depth, context, callstacksize); }

    // The run mode is taken when the function is entered, after the arguments: a stop in a
    // call among the arguments may have changed it.
    void enter() {
        runmode = context.runmode();
        entered = true;
    }

    OstrelContextBase& context;
    int32_t runmode = runmode_run;
    bool entered = false;
    const int32_t depth;
    const size_t callstacksize;
    const bool returnpending;
    bool open = true;
};

// Runs the call proper and gives its result; every failure is raised at the call node.
OstrelObjectPtr callfunction(const OstrelFunctionCall& call, OstrelObjectList& arguments,
                             CallFrame& frame) {
    OstrelContextBase& context = frame.context;
    if (context.nestingdepth() >= context.maxrecursions) {
        frame.unwind();
        call.raiseerror(
            &context,
            TranslatableText("too many recursive calls", "interpreter") + ": " + call.name, false);
    }
    frame.enter();
    // Stepping over the call must not stop inside it.
    if (context.runmode() == runmode_stepover) context.setrunmode(runmode_continue);
    int32_t breakable = -1;
    const bool pushed = context.findbreakablenode(&call, breakable);
    if (pushed) context.callstack.push_back(breakable);
    OstrelObjectPtr result;
    std::string error;
    if (!evaluatefunctioncall(call.name, arguments, result, error, context, &call.position,
                              call.builtinrow, &call.functionlookup)) {
        if (error.empty()) {
            error = TranslatableText("function not existing", "interpreter") + ": " +
                    callkey(call.name, arguments.size());
        }
        frame.unwind();
        call.raiseerror(&context, error, false);
    }
    if (pushed && !context.callstack.empty()) context.callstack.pop_back();
    if (frame.runmode == runmode_stepover) context.setrunmode(runmode_stepover);
    if (context.runmode() == runmode_return && context.scopedepth() < context.returnscopedepth) {
        context.setrunmode(runmode_stepinto);
    }
    return result;
}

// The argument values of one call, in a list taken from the context's spares and given back
// with its values released: a call then costs no allocation for its list.
class ArgumentValues {
public:
    ArgumentValues(OstrelContextBase& context, size_t count) : context(context) {
        if (!context.spareargumentlists.empty()) {
            values = std::move(context.spareargumentlists.back());
            context.spareargumentlists.pop_back();
        }
        // A spare list keeps its length, mostly the count a call of the same kind needs.
        if (values.size() != count) values.resize(count);
    }
    ArgumentValues(const ArgumentValues&) = delete;
    ArgumentValues& operator=(const ArgumentValues&) = delete;
    ~ArgumentValues() {
        // The arguments go now, not when the list is next used.
        for (OstrelObjectPtr& value : values) value.reset();
        // Enough for the calls nested in one another that one expression makes.
        if (context.spareargumentlists.size() < 64) {
            context.spareargumentlists.push_back(std::move(values));
        }
    }

    OstrelObjectList values;

private:
    OstrelContextBase& context;
};

}  // namespace

void OstrelFunctionCall::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    CallFrame frame(context);
    try {
        ArgumentValues argumentvalues(context, arguments.size());
        OstrelObjectList& values = argumentvalues.values;
        for (size_t i = 0; i < arguments.size(); ++i) {
            evaluatenode(arguments[i], values[i], context);
        }
        // The front argument is passed as it is: a conditional with an empty pointer would
        // copy it.
        if (arguments.empty()) {
            context.runpostexpressions(ExpressionPtr());
        } else {
            context.runpostexpressions(arguments.front());
        }
        checkpendinggoto(context);
        result = callfunction(*this, values, frame);
    } catch (const OstrelErrorException&) {
        throw;
    } catch (...) {
        frame.unwind();
        // The one foreign failure a script must not catch: an invalid regular expression.
        raiseerror(&context, foreignexceptionmessage(), isregexexception());
    }
    frame.open = false;
    context.returnpending = frame.returnpending;
    if (context.scopedepth() != frame.depth || context.callstack.size() != frame.callstacksize) {
        frame.unwind();
        raiseerror(&context, "wrong scope after function call" + callkey(name, arguments.size()),
                   false);
    }
}

void OstrelTryCatch::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    const int32_t depth = context.scopedepth();
    const size_t callstacksize = context.callstack.size();
    result.reset();
    OstrelObjectPtr caught;
    try {
        if (tryblock) evaluatenode(tryblock, result, context);
        // A goto out of the try block is an error, and a fatal one: not caught here.
        checkpendinggoto(context);
        return;
    } catch (const OstrelErrorException& error) {
        unwindcontext(depth, context, callstacksize);
        if (error.fatal) throw;
        caught = makeobjectfromrawhandler(new OstrelExceptionStructure(error));
    }
    result = caught;
    if (!catchblock) return;
    try {
        context.pushscope("");
        std::string error;
        if (isvar) {
            if (!context.definevariable(catchvariable, caught, error, false)) {
                raiseerror(&context, error, false);
            }
        } else {
            const OstrelObjectPtr variable = context.findvariable(catchvariable, true);
            if (!variable) {
                raiseerror(&context, "variable " + catchvariable + " is not defined", true);
            }
            if (!variable->assign(caught, error)) raiseerror(&context, error, false);
        }
        evaluatenode(catchblock, result, context);
        context.popscope();
    } catch (...) {
        // Not caught by this try: the context goes back to where the try started.
        unwindcontext(depth, context, callstacksize);
        throw;
    }
}

}  // namespace ostrel
