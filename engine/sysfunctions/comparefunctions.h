// Comparison functions and callfunction: comparetext, comparetextignorecase, comparenumeric,
// strcmp and stricmp give -1, 0 or 1; callfunction calls a function whose name is a value.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelContextBase;
struct ScriptPosition;
struct SystemFunctionRow;

// Calls the function the name value gives (a name, or a prototype such as "sum(a,b)") with
// the arguments from index first on. Also what window callbacks run through.
bool callfunctionhandler(OstrelObjectPtr& result, const OstrelObjectPtr& functionname, size_t first,
                         OstrelObjectList& arguments, std::string& error,
                         OstrelContextBase& context, const ScriptPosition* position);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> comparefunctionrows();

}  // namespace ostrel
