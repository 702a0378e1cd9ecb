// The prepare pass over a tree before it runs: function definitions are registered and label
// names collected wherever they stand, so both are known before the first statement runs, and
// the postfix steps and if statements whose value nothing reads are marked, and cached
// variable lookups are forgotten.
#include <typeinfo>

#include "engine/interpreter/contextbase.h"
#include "engine/syntax/expressionnodes.h"
#include "engine/syntax/statementnodes.h"

namespace ostrel {

namespace {

void markvalueunused(const ExpressionPtr& node) {
    // Only these very classes: comparing the dynamic type costs less than a dynamic_cast.
    if (!node) return;
    if (typeid(*node) == typeid(OstrelPostExpression)) {
        static_cast<OstrelPostExpression&>(*node).valueunused = true;
    } else if (typeid(*node) == typeid(OstrelIfThenElse)) {
        static_cast<OstrelIfThenElse&>(*node).valueunused = true;
    }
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

void OstrelVariableReference::prepare(OstrelContextBase& /*context*/) {
    lookup = VariableLookupCache();
}

void OstrelGotoLabelDefinition::prepare(OstrelContextBase& context) {
    if (!label.empty()) context.labelnames.insert(label);
}

}  // namespace ostrel
