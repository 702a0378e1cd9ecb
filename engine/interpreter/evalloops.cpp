// Conditionals, loops, break, continue and return.
//
// Every loop runs in a scope of its own, counts its passes against a limit read once on entry,
// hides its break and continue flags from the enclosing code and checks on the way out that
// the scope stack and the debugger's call stack are as it found them. A loop is left, like by
// break, when a goto out of it is pending after its body; the enclosing statement list then
// resolves the goto.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/evalsupport.h"
#include "engine/interpreter/runscript.h"
#include "engine/interpreter/typedvalues.h"
#include "engine/syntax/statementnodes.h"
#include "engine/values/cyclecollector.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "utility/translatable.h"

namespace ostrel {

using vivuzaderez::TranslatableText;

namespace {

// Evaluates the body and its post operations. True when the loop goes on; false when it must
// stop, with result set to what the loop gives (the body's value after a return, nothing on
// exit; for exit the frame is abandoned).
bool runbody(const ExpressionPtr& body, LoopFrame& frame, OstrelObjectPtr& value,
             OstrelObjectPtr& result) {
    OstrelContextBase& context = frame.context;
    if (body) {
        // A body that is a single statement has no statement list of its own to collect in.
        collectcyclesifdue();
        evaluatenode(body, value, context);
        context.runpostexpressions(body);
        if (context.exitrequested) {
            frame.abandon();
            result.reset();
            return false;
        }
        if (context.returnpending) {
            result = std::move(value);
            return false;
        }
    }
    return !frame.stopafterbody();
}

[[noreturn]] void raiseloopneverending(LoopFrame& frame, const OstrelExpressionBase& node) {
    frame.raise(node, TranslatableText("loop never ending", "interpreter").totext(), false);
}

// The loop variable of a foreach. While the loop runs it is constant and shares the data of
// the element of the pass. When the loop ends, however, a variable that lives on after it
// gets its own copy of that data, so that a later assignment to it cannot change the
// collection, and (without var) its constant flag comes back.
class ForeachVariable {
public:
    ForeachVariable(OstrelObjectPtr variable, bool declared)
        : variable(std::move(variable)), declared(declared), savedconst(this->variable->isconst()) {
        this->variable->setconst(true);
    }
    ForeachVariable(const ForeachVariable&) = delete;
    ForeachVariable& operator=(const ForeachVariable&) = delete;
    ~ForeachVariable() {
        if (declared) return;
        std::string error;
        if (bound) {
            variable->setconst(false);
            OstrelObjectPtr own;
            if (buildrvalueobject(variable, own, error) && own) {
                variable->assignreference(own, error);
            }
        }
        variable->setconst(savedconst);
    }

    // Binds the variable to the element's data; false with the error when it is refused.
    bool bind(const OstrelObjectPtr& element, std::string& error) {
        variable->setconst(false);
        const bool done = variable->assignreference(element, error);
        variable->setconst(true);
        bound = bound || done;
        return done;
    }

private:
    OstrelObjectPtr variable;
    bool declared;
    bool savedconst;
    bool bound = false;
};

}  // namespace

void OstrelIfThenElse::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    if (!condition) raiseerror(&context, "condition expected", true);
    bool truth = false;
    if (!evaluatenodetruth(condition, truth, context)) {
        OstrelObjectPtr value;
        evaluatenode(condition, value, context);
        if (!value) condition->raiseerror(&context, "condition expected", true);
        truth = valueasbool(*condition, value);
    }
    // The conditional operator leaves its post operations to the end of the statement.
    const bool statement = keyword == token::kwif;
    if (statement) context.runpostexpressions(condition);
    const ExpressionPtr& chosen = truth ? thenbranch : elsebranch;
    if (!chosen) {
        // The 0 is only made where its reader may see it: the debugger's hooks see every value.
        if (valueunused && !context.isinstrumented()) {
            result.reset();
        } else {
            result = makelongobject(0);
        }
        return;
    }
    evaluatenode(chosen, result, context);
    if (statement) context.runpostexpressions(chosen);
}

void OstrelForLoop::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    LoopFrame frame(context);
    context.pushscope("");
    OstrelObjectPtr value;
    if (init) {
        evaluatenode(init, value, context);
        context.runpostexpressions(init);
    }
    frame.clearflags();
    const int64_t limit = context.maxloopcount;
    int64_t counter = 0;
    result.reset();
    for (;;) {
        if (condition) {
            bool holds = false;
            if (!evaluatenodetruth(condition, holds, context)) {
                evaluatenode(condition, value, context);
                holds = !value || valueasbool(*this, value);
            }
            context.runpostexpressions(condition);
            if (!holds) break;
        }
        if (counter > limit) raiseloopneverending(frame, condition ? *condition : *this);
        ++counter;
        if (!runbody(body, frame, value, result)) {
            if (context.exitrequested) return;
            break;
        }
        if (step) {
            evaluatenode(step, value, context);
            context.runpostexpressions(step);
        }
    }
    frame.close(*this, "wrong scope after for loop");
}

void OstrelUntilLoop::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    LoopFrame frame(context);
    context.pushscope("");
    frame.clearflags();
    const int64_t limit = context.maxloopcount;
    int64_t counter = 0;
    result.reset();
    OstrelObjectPtr value;
    for (;;) {
        if (counter > limit) raiseloopneverending(frame, condition ? *condition : *this);
        ++counter;
        if (!runbody(body, frame, value, result)) {
            if (context.exitrequested) return;
            break;
        }
        // No condition fails the truth value.
        bool truth = false;
        if (!evaluatenodetruth(condition, truth, context)) {
            evaluatenode(condition, value, context);
            truth = valueasbool(*this, value);
        }
        context.runpostexpressions(condition);
        const bool again = keyword == token::kwwhile ? truth : keyword == token::kwuntil && !truth;
        if (!again) break;
    }
    frame.close(*this, "wrong scope after loop");
}

void OstrelForeachLoop::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    LoopFrame frame(context);
    if (!collection) raiseerror(&context, "collection missing in foreach loop", false);
    frame.clearflags();
    context.pushscope("");
    std::string error;
    if (isvar && !context.definevariable(variable, makenullobject(), error, false)) {
        frame.raise(*collection, error, false);
    }
    OstrelObjectPtr items;
    evaluatenode(collection, items, context);
    const ObjectKind kind = items ? items->getkind() : kindnull;
    int64_t limit = context.maxloopcount;
    std::vector<std::string> names;
    if (kind == kindvector) {
        if (!items->vectorsize(limit, error)) frame.raise(*collection, error, false);
    } else if (kind == kindstructure) {
        if (!items->getstructurefields(names, error)) frame.raise(*collection, error, false);
        limit = static_cast<int64_t>(names.size());
    }
    OstrelObjectPtr found = context.findvariable(variable, true);
    if (!found) {
        frame.unwind();
        raiseerrorwithhook(
            context,
            TranslatableText("foreach variable not defined", "interpreter") + ": " + variable, true,
            variableposition);
    }
    ForeachVariable loopvariable(std::move(found), isvar);
    context.runpostexpressions(collection);
    result.reset();
    int64_t counter = 0;
    OstrelObjectPtr value;
    // One pass: bind the variable to the element, run the body. False when the loop stops.
    const auto pass = [&](const OstrelObjectPtr& element) {
        if (counter > limit) {
            frame.raise(*this, TranslatableText("foreach endless loop", "interpreter").totext(),
                        false);
        }
        ++counter;
        if (!loopvariable.bind(element, error)) frame.raise(*collection, error, false);
        return runbody(body, frame, value, result);
    };
    if (kind == kindvector) {
        // Elements the body appends are not visited; removed ones come back as null.
        int64_t size = 0;
        if (!items->vectorsize(size, error)) frame.raise(*collection, error, false);
        for (int64_t i = 0; i < size; ++i) {
            OstrelObjectPtr element;
            if (!items->accessvectorelement(i, element, error) || !element) {
                frame.raise(*collection, error, false);
            }
            if (!pass(element)) break;
        }
    } else if (kind == kindstructure) {
        // The names as they are now, after the collection's post operations.
        if (!items->getstructurefields(names, error)) frame.raise(*collection, error, false);
        for (const std::string& name : names) {
            if (!pass(makestringobject(name, typetagnone))) break;
        }
    }
    if (context.exitrequested) return;
    frame.close(*this, "wrong scope after foreach loop");
}

void OstrelLoopBreak::evaluate(OstrelObjectPtr& /*result*/, OstrelContextBase& context) {
    context.breakpending = true;
}

void OstrelLoopContinue::evaluate(OstrelObjectPtr& /*result*/, OstrelContextBase& context) {
    context.continuepending = true;
}

void OstrelFunctionReturn::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    result.reset();
    if (value) {
        OstrelObjectPtr returned;
        evaluatenode(value, returned, context);
        if (returned.use_count() == 1) {
            // Held by nobody else, so by no variable of the scopes that go: no copy needed.
            result = takervalueobject(std::move(returned));
            context.runpostexpressions(value);
        } else if (context.takereturnedlocal(returned)) {
            // Nothing was queued: the value is final.
            result = std::move(returned);
        } else {
            result = takervalueobject(std::move(returned));
            context.runpostexpressions(value);
            if (result) result = context.copyiflocalvariable(result);
        }
    }
    context.returnpending = true;
}

}  // namespace ostrel
