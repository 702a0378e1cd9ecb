// Evaluation of the syntax-tree nodes. So far only what the parser needs for the bounds of
// number and character ranges evaluates: constants, null and unary minus. Every other node
// reports "not implemented" at its position.
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/runscript.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/syntax/statementnodes.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/object.h"

namespace ostrel {

// The text is not converted here: it goes into the object with its type tag, and a number stays
// text until something needs its value.
void OstrelConstValue::evaluate(OstrelObjectPtr& result, OstrelContextBase& /*context*/) {
    result = makestringobject(text, typetag);
}

void OstrelConstNull::evaluate(OstrelObjectPtr& result, OstrelContextBase& /*context*/) {
    result = makenullobject();
}

// Negation works on the number's text: "-5" loses its sign, "5" gains one, and zero stays
// unsigned.
void OstrelUnaryExpression::evaluate(OstrelObjectPtr& result, OstrelContextBase& context) {
    // The lines after each raise count on it leaving by an exception; otherwise the missing
    // operand would be evaluated next. Operators other than minus are refused before the operand
    // is evaluated, so its side effects do not happen.
    if (!operand) raiseerror(&context, "factor missing in expression", false);
    if (op != '-') raisenotimplemented(&context);
    OstrelObjectPtr value;
    evaluatenode(operand, value, context);
    // Raised through the operand, so the error points at the value that is no number and not at
    // the minus sign.
    if (!value || !value->isnumber()) {
        operand->raiseerror(&context, "number required", false);
    }
    // Must come before tostring: the sign is decided from the first character of the text and, for
    // numbers that are no doubles, from its being exactly "0".
    value->normalize();
    std::string text = value->tostring();
    if (!text.empty()) {
        // A double is tested by value because zero can be written in several ways: "0.0" stays as
        // it is, while "0.50" becomes "-0.50".
        if (text[0] == '-') {
            text.erase(0, 1);
        } else if (value->isdouble() ? valuetodoubleorzero(value) != 0.0 : text != "0") {
            text.insert(0, 1, '-');
        }
    }
    // The result carries no type tag, whatever tag the operand had.
    result = makestringobject(std::move(text), typetagnone);
}

// Each listed class gets an evaluate that raises at the node's own position and leaves result
// untouched. A class that gains a real evaluate must leave the list, or it would be defined twice.
#define OSTREL_NOT_YET_EVALUATED(nodeclass)                                              \
    void nodeclass::evaluate(OstrelObjectPtr& /*result*/, OstrelContextBase& context) { \
        raisenotimplemented(&context);                                                   \
    }

// Trees with these nodes can be built and walked; the error comes only when one is evaluated. In a
// minus before a function call, the call raises first, since the operand is evaluated before the
// sign is applied.
OSTREL_NOT_YET_EVALUATED(OstrelStatements)
OSTREL_NOT_YET_EVALUATED(OstrelDefineVariables)
OSTREL_NOT_YET_EVALUATED(OstrelFunctionDefinition)
OSTREL_NOT_YET_EVALUATED(OstrelIfThenElse)
OSTREL_NOT_YET_EVALUATED(OstrelForLoop)
OSTREL_NOT_YET_EVALUATED(OstrelUntilLoop)
OSTREL_NOT_YET_EVALUATED(OstrelForeachLoop)
OSTREL_NOT_YET_EVALUATED(OstrelLoopBreak)
OSTREL_NOT_YET_EVALUATED(OstrelLoopContinue)
OSTREL_NOT_YET_EVALUATED(OstrelFunctionReturn)
OSTREL_NOT_YET_EVALUATED(OstrelSwitchStatement)
OSTREL_NOT_YET_EVALUATED(OstrelCaseStatement)
OSTREL_NOT_YET_EVALUATED(OstrelTryCatch)
OSTREL_NOT_YET_EVALUATED(OstrelEnterScope)
OSTREL_NOT_YET_EVALUATED(OstrelGotoLabelDefinition)
OSTREL_NOT_YET_EVALUATED(OstrelGotoStatement)
OSTREL_NOT_YET_EVALUATED(OstrelFunctionCall)
OSTREL_NOT_YET_EVALUATED(OstrelTypeCastExpression)
OSTREL_NOT_YET_EVALUATED(OstrelBinaryExpression)
OSTREL_NOT_YET_EVALUATED(OstrelAssignmentExpression)
OSTREL_NOT_YET_EVALUATED(OstrelVariableReference)
OSTREL_NOT_YET_EVALUATED(OstrelPostExpression)
OSTREL_NOT_YET_EVALUATED(OstrelStructureMemberReference)
OSTREL_NOT_YET_EVALUATED(OstrelVectorReference)
OSTREL_NOT_YET_EVALUATED(OstrelCollectionInit)

#undef OSTREL_NOT_YET_EVALUATED

void applypostexpression(const ExpressionPtr& /*statement*/, OstrelPostExpression& post,
                         OstrelContextBase& context) {
    // Raises at the postfix node; the statement around it is not looked at.
    post.raisenotimplemented(&context);
}

}  // namespace ostrel
