// The sort functions: sort, sortnumeric, sortalphabetic, sortignorecase and their inverse
// twins, sort and inversesort also with a script compare function and extra arguments for it.
// A sort returns a new vector whose elements share their data with the argument's elements;
// the argument keeps its order. The sort is stable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelContextBase;
struct FunctionLookupCache;
struct SystemFunctionRow;
struct ScriptPosition;

// How texts compare without a compare function. standard: number texts by value, other texts
// by bytes; numeric: number texts by value, others by upper-cased bytes; alphabetic: bytes
// only ("10" before "9"); ignorecase: upper-cased bytes only.
enum class SortMode : int32_t { alphabetic = 0, numeric = 1, standard = 2, ignorecase = 3 };

// How a compare function is called: the call resolution's own form for a call site that calls
// the same name again (name, arguments a, b and the extra arguments, result, error, context,
// position, and what the site keeps of its lookups); false when the call failed.
using SortFunctionCaller = bool (*)(const std::string& functionname, OstrelObjectList& arguments,
                                    OstrelObjectPtr& result, std::string& error,
                                    OstrelContextBase& context, const ScriptPosition* position,
                                    int32_t& builtinrow, FunctionLookupCache* functionlookup);

// -1, 0 or 1. Inverse swaps the operands (it does not negate the result).
int comparesorttexts(const std::string& a, const std::string& b, SortMode mode, bool inverse);

// comparefunction is empty for the forms without one; the extra arguments for it are the
// arguments from firstextra on. A compare function that cannot be called, or whose answer
// is no boolean, raises a non-fatal OstrelErrorException; the argument stays untouched.
bool sorthandler(const OstrelObjectPtr& comparefunction, const OstrelObjectList& arguments,
                 size_t firstextra, SortMode mode, bool inverse, OstrelObjectPtr& result,
                 std::string& error, OstrelContextBase* context, SortFunctionCaller caller);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> sortfunctionrows();

}  // namespace ostrel
