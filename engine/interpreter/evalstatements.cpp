// Statement lists, blocks, labels and goto, variable statements and postfix ++/--.
//
// The statement list is where the run-control flags take effect: return, break, continue and
// exit stop it, and a pending goto is resolved against its labels or left for the enclosing
// list. Postfix operations are queued while a statement runs and applied when it has finished.
#include <cstdint>
#include <string>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/evaloperators.h"
#include "engine/interpreter/evalsupport.h"
#include "engine/interpreter/foreignerrors.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/syntax/statementnodes.h"
#include "engine/values/cyclecollector.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"
#include "engine/values/scripterror.h"
#include "engine/values/simplevalues.h"
#include "utility/translatable.h"

namespace ostrel {

using vivuzaderez::TranslatableText;

namespace {

// The index of the one label of the pending goto's name in the list, or -1 when the list has
// none. A second label of that name is an error, but only once a goto looks for it.
int64_t findgotolabel(const ExpressionList& statements, OstrelContextBase& context) {
    const std::string& label = context.pendinggoto->label;
    int64_t found = -1;
    for (size_t i = 0; i < statements.size(); ++i) {
        const auto* definition =
            dynamic_cast<const OstrelGotoLabelDefinition*>(statements[i].get());
        if (definition == nullptr || definition->label.empty() || definition->label != label) {
            continue;
        }
        if (found >= 0) {
            context.pendinggoto = nullptr;
            definition->raiseerror(
                &context,
                TranslatableText("label is defined twice in same scope", "interpreter") + ": " +
                    label,
                true);
        }
        found = static_cast<int64_t>(i);
    }
    return found;
}

// One postfix step of a value: '+' or '-' 1, null counting as 0.
void stepvalue(OstrelObject& value, const OstrelObjectPtr& holder, TokenType op,
               const OstrelExpressionBase& node, OstrelContextBase& context) {
    static const OstrelObjectPtr one = makelongobject(1);
    std::string error;
    if (value.isnull() && !value.setstring("0", error)) node.raiseerror(&context, error, false);
    const TokenType arithmetic = op == token::increment ? '+' : '-';
    if (arithmeticinplace(arithmetic, holder, one)) return;
    OstrelObjectPtr changed = evaluatearithmetic(arithmetic, holder, one, node, nullptr, context);
    if (!value.assign(std::move(changed), error)) node.raiseerror(&context, error, false);
}

}  // namespace

// Stepping at once instead of after the statement is the same as long as nobody reads the old
// value, nothing else is queued that would have been applied first, no hook could watch the
// step, and the copy of the old value could not have failed: a plain text's cannot, a live
// value's or a collection's may.
bool OstrelPostExpression::stepsatonce(OstrelContextBase& context) const {
    return valueunused && lvalueobject && lvalueobject->isplaintext() &&
           !context.isinstrumented() && context.currentscope().postexpressions.empty();
}

void OstrelStatements::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    const auto count = static_cast<int64_t>(statements.size());
    int64_t i = 0;
    try {
        int64_t jumps = 0;
        for (; i < count; ++i) {
            // Between two statements no C++ code walks a container's elements.
            collectcyclesifdue();
            context.clearpostexpressions();
            const ExpressionPtr& statement = statements[static_cast<size_t>(i)];
            if (!statement) continue;
            evaluatenode(statement, result, context);
            context.runpostexpressions(statement);
            if (context.pendinggoto != nullptr) {
                const int64_t label = findgotolabel(statements, context);
                // Not here: the enclosing list looks for it.
                if (label < 0) return;
                const OstrelGotoStatement* jump = context.pendinggoto;
                context.pendinggoto = nullptr;
                if (++jumps > context.maxloopcount) {
                    jump->raiseerror(
                        &context,
                        TranslatableText("goto loop never ending", "interpreter").totext(), true);
                }
                // The label itself runs next: it gives no value, then the statement after it.
                i = label - 1;
                continue;
            }
            if (context.exitrequested) {
                result.reset();
                return;
            }
            if (context.returnpending || context.breakpending || context.continuepending) return;
        }
    } catch (const OstrelErrorException&) {
        throw;
    } catch (...) {
        // A foreign exception knows no node: it stands at the statement that was running.
        const OstrelExpressionBase* at = this;
        if (i < count && statements[static_cast<size_t>(i)]) {
            at = statements[static_cast<size_t>(i)].get();
        }
        at->raiseerror(&context, foreignexceptionmessage(), false);
    }
}

void OstrelEnterScope::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    if (!inner) return;
    // Pops down to the depth found, also when an error leaves the block.
    struct BlockScope {
        OstrelContextBase& context;
        int32_t depth;
        ~BlockScope() {
            while (context.scopedepth() > depth) context.popscope();
        }
    } block{context, context.scopedepth()};
    context.pushscope("");
    evaluatenode(inner, result, context);
}

void OstrelFunctionDefinition::evaluate(OstrelObjectPtr& /*result*/,
                                        OstrelContextBase& /*context*/) {}

void OstrelGotoLabelDefinition::evaluate(OstrelObjectPtr& /*result*/,
                                         OstrelContextBase& /*context*/) {}

void OstrelGotoStatement::evaluate(OstrelObjectPtr& /*result*/, OstrelContextBase& context) {
    context.pendinggoto = this;
}

void OstrelDefineVariables::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    std::string error;
    for (size_t i = 0; i < names.size(); ++i) {
        OstrelObjectPtr value;
        const ExpressionPtr* initial = i < initvalues.size() ? &initvalues[i] : nullptr;
        if (initial != nullptr && *initial) {
            evaluatenode(*initial, value, context);
            const bool shared =
                i < assignoperators.size() && assignoperators[i] == token::referenceassign;
            if (!shared && value && !value->copyreference()) {
                value = takervalueobject(std::move(value));
            }
        }
        const bool done = keyword == token::kwundef
                              ? context.undefinevariable(names[i], error)
                              : context.definevariable(names[i], value, error, isauto);
        if (!done) {
            raiseerrorwithhook(context, error, false,
                               i < namepositions.size() ? namepositions[i] : position);
        }
    }
    if (!names.empty()) result = context.findvariable(names.back(), false);
}

// The expression gives the value from before the change; the change itself waits, queued
// with the operand's object, until the statement has finished.
void OstrelPostExpression::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    lvalueobject.reset();
    evaluatenode(operand, lvalueobject, context);
    if (stepsatonce(context)) {
        stepvalue(*lvalueobject, lvalueobject, op, *operand, context);
        const std::string& name = lvalueobject->getname();
        if (!name.empty()) context.markvariablechanged(*lvalueobject, name);
        // Where the queued step's before-hook would have put it: the operand may have run
        // statements of a call.
        context.notebreakablenodelater(*this);
        return;
    }
    std::shared_ptr<OstrelPostExpression> queued;
    if (context.sparepostexpressions.empty()) {
        queued = std::make_shared<OstrelPostExpression>(lvalueobject, op);
    } else {
        queued = std::move(context.sparepostexpressions.back());
        context.sparepostexpressions.pop_back();
        queued->lvalueobject = lvalueobject;
        queued->op = op;
    }
    queued->position = position;
    context.queuepostexpression(std::move(queued));
    result = castrvalueobject(lvalueobject);
}

void applypostexpression(const ExpressionPtr& statement, OstrelPostExpression& post,
                         OstrelContextBase& context) {
    const OstrelObjectPtr value = post.lvalueobject;
    if (!value) return;
    OstrelExpressionBase& shown = statement ? *statement : post;
    if (context.isinstrumented()) {
        context.beforeevaluate(shown, context);
    } else {
        context.notebreakablenodelater(shown);
    }
    const OstrelExpressionBase& place = post.operand ? *post.operand : post;
    stepvalue(*value, value, post.op, place, context);
    const std::string& name = value->getname();
    if (!name.empty()) context.markvariablechanged(*value, name);
    if (context.isinstrumented()) context.afterevaluate(shown, value, context);
}

}  // namespace ostrel
