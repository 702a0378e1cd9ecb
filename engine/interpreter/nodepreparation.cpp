// The prepare pass over a tree before it runs: function definitions are registered and label
// names collected wherever they stand, so both are known before the first statement runs.
#include "engine/interpreter/contextbase.h"
#include "engine/syntax/statementnodes.h"

namespace ostrel {

void OstrelStatements::prepare(OstrelContextBase& context) {
    for (const ExpressionPtr& statement : statements) {
        if (statement) statement->prepare(context);
    }
}

void OstrelFunctionDefinition::prepare(OstrelContextBase& context) {
    registerfunction(context, name, parameters, byreference, variadic, body);
    preparechildren(context);
}

void OstrelGotoLabelDefinition::prepare(OstrelContextBase& context) {
    if (!label.empty()) context.labelnames.insert(label);
}

}  // namespace ostrel
