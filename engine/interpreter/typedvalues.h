// The typed readings the evaluators make of a node's value: as a double, a 64-bit integer, a
// truth value, a structure or a vector. A value that cannot be read so raises the conversion's
// message, not fatal, at the node the evaluator names (which need not be the node the value
// came from: a loop reports its condition's failure at the loop). The exception hook does not
// see these errors.
#pragma once

#include <cstdint>

#include "engine/syntax/expressionbase.h"

namespace ostrel {

double valueasdouble(const OstrelExpressionBase& node, const OstrelObjectPtr& value);
int64_t valueaslong(const OstrelExpressionBase& node, const OstrelObjectPtr& value);
bool valueasbool(const OstrelExpressionBase& node, const OstrelObjectPtr& value);
OstrelObjectPtr valueasstructure(const OstrelExpressionBase& node, const OstrelObjectPtr& value);
OstrelObjectPtr valueasvector(const OstrelExpressionBase& node, const OstrelObjectPtr& value);

}  // namespace ostrel
