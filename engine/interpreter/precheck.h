// The check a top-level run makes before anything runs: every function the tree calls must be
// defined in the tree, registered in the context, offered by an extension or built in. The
// first call that is none of these ends the run, with suggestions of near names.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/syntax/expressionbase.h"

namespace ostrel {

class OstrelFunctionDefinition;

// Whether the tree calls "include" or "uselibrary" with exactly one argument anywhere: such a
// script may bring in functions at run time and is not checked.
bool containsincludecall(const ExpressionPtr& tree);

// Raises "function f(a,b) not existing" (with " maybe you mean: ..." when there are near names)
// at the first call, in depth-first order, that reaches no function.
void checkunknownfunctions(const ExpressionPtr& tree, OstrelContextBase& context);

// The function definitions of a tree in depth-first order, also those nested in other
// definitions; collected once per check.
using TreeFunctionDefinitions = std::vector<const OstrelFunctionDefinition*>;
TreeFunctionDefinitions collectfunctiondefinitions(const ExpressionPtr& tree);

bool isfunctionknown(const TreeFunctionDefinitions& definitions, const std::string& name,
                     int32_t count, OstrelContextBase& context);

// The texts of the best-scoring near names, joined by ",".
std::string buildsuggestions(const TreeFunctionDefinitions& definitions, const std::string& name,
                             OstrelContextBase* context);

using SuggestionList = std::vector<std::pair<std::string, int32_t>>;
// Keeps only the candidates of the best score so far, in arrival order, without repeats.
void addsuggestion(SuggestionList& list, const std::string& text, int32_t score);

}  // namespace ostrel
