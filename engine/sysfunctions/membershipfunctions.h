// Membership and removal: containskey, containsvalue, removekey and removevalue. The operator
// `in` asks containshandler with a collection on its right. Values take part by their text
// form, compared byte for byte.
#pragma once

#include <span>
#include <string>

#include "engine/values/datahandler.h"

namespace ostrel {

struct SystemFunctionRow;

// With bykey: a member name of a structure, an index of a vector (read as an integer), never
// for a simple value. Without: a member or element whose text equals the search text, or for
// a simple value a part of its text. No collection or an empty search text gives 0.
bool containshandler(OstrelObjectPtr& result, const OstrelObjectPtr& collection,
                     const OstrelObjectPtr& search, bool bykey, std::string& error);
// Removes the member (or element) of that name or index, or with bykey false every member
// (or element) whose text equals the search text; the result is the collection itself. An
// empty search text removes nothing and succeeds.
bool removehandler(OstrelObjectPtr& result, const OstrelObjectPtr& collection,
                   const OstrelObjectPtr& search, bool bykey, std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> membershipfunctionrows();

}  // namespace ostrel
