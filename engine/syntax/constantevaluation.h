// What the parser needs of the interpreter: the value of a constant expression, for the bounds
// of a number or character range ("[1..n]" with n no variable), which are expanded while
// parsing. The syntax tree owns the question and the interpreter answers it (constcontext.cpp),
// in the program's constant context, where nothing with a side effect may run.
#pragma once

#include "engine/syntax/expressionbase.h"

namespace ostrel {

// Evaluates the node as evaluatenode does in the constant context: the value, or the node's
// script error raised.
void evaluateconstantexpression(const ExpressionPtr& node, OstrelObjectPtr& value);

}  // namespace ostrel
