// The prepare pass over a tree before it runs: function definitions are registered and label
// names collected wherever they stand, so both are known before the first statement runs, the
// postfix steps and if statements whose value nothing reads are marked, so are the members and
// elements that an operator only reads, and cached variable lookups are forgotten.
#include <typeinfo>

#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/evaloperators.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/syntax/statementnodes.h"

namespace ostrel {

namespace {

// Sets the flag of a node of either class; any other node, or none, is left as it is. Only
// these very classes: comparing the dynamic type costs less than a dynamic_cast.
template <class First, class Second>
void setflag(const ExpressionPtr& node, bool First::*firstflag, bool Second::*secondflag) {
    if (!node) return;
    if (typeid(*node) == typeid(First)) {
        static_cast<First&>(*node).*firstflag = true;
    } else if (typeid(*node) == typeid(Second)) {
        static_cast<Second&>(*node).*secondflag = true;
    }
}

void markvalueunused(const ExpressionPtr& node) {
    setflag(node, &OstrelPostExpression::valueunused, &OstrelIfThenElse::valueunused);
}

// An operand that names a member or an element is read where it is. Only the operand itself:
// the value that holds it is reached as for a change, since reading a member of it may still
// turn an empty value into a structure.
void markreadonly(const ExpressionPtr& operand) {
    setflag(operand, &OstrelStructureMemberReference::readonly, &OstrelVectorReference::readonly);
}

}  // namespace

void OstrelStatements::prepare(OstrelContextBase& context) {
    for (size_t i = 0; i < statements.size(); ++i) {
        const ExpressionPtr& statement = statements[i];
        if (!statement) continue;
        statement->prepare(context);
        // The statement after it runs whatever happens, and its value replaces this one's.
        if (i + 1 < statements.size() && statements[i + 1]) markvalueunused(statement);
    }
}

// A loop keeps the value of its body only when the body returns, which a postfix step never
// does, nor an if statement that ran no branch: such a body has its value unused, like the
// step of a for loop.
void OstrelForLoop::prepare(OstrelContextBase& context) {
    markvalueunused(step);
    markvalueunused(body);
    preparechildren(context);
}

void OstrelUntilLoop::prepare(OstrelContextBase& context) {
    markvalueunused(body);
    preparechildren(context);
}

void OstrelForeachLoop::prepare(OstrelContextBase& context) {
    markvalueunused(body);
    preparechildren(context);
}

void OstrelFunctionDefinition::prepare(OstrelContextBase& context) {
    registerfunction(context, name, parameters, byreference, variadic, body);
    preparechildren(context);
}

// Marked before the first run, so that the analysis of a function's body (see
// borrowedparameters) finds the members that operators read by the same flag as they do.
void OstrelBinaryExpression::prepare(OstrelContextBase& context) {
    if (readsoperandsonly(op)) {
        markreadonly(leftoperand);
        markreadonly(rightoperand);
    }
    preparechildren(context);
}

void OstrelVariableReference::prepare(OstrelContextBase& /*context*/) {
    lookup = VariableLookupCache();
}

void OstrelGotoLabelDefinition::prepare(OstrelContextBase& context) {
    if (!label.empty()) context.labelnames.insert(label);
}

}  // namespace ostrel
