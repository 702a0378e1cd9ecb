// Call resolution: what a call of a name with its evaluated arguments reaches, and running it.
// A function the script defines comes first, then one a registered extension offers, then a
// built-in function; the first that takes the argument count wins. Script and extension
// functions get their parameters as variables in two fresh scopes; built-ins get the argument
// values as they are.
#pragma once

#include <cstdint>
#include <string>

#include "engine/syntax/variablelookupcache.h"
#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelContextBase;
struct ScriptPosition;

// True when the call ran (result empty when the function gave no value); false with the
// reason, or with an empty text when a built-in row has no handler. An OstrelErrorException
// of the called code passes through; the scopes of the call are popped and the return flag
// restored on that path too.
//
bool evaluatefunctioncall(const std::string& functionname, OstrelObjectList& arguments,
                          OstrelObjectPtr& result, std::string& error, OstrelContextBase& context,
                          const ScriptPosition* position);
// The same for a call site that calls the same name with the same argument count again: it
// keeps builtinrow, the built-in row that name and count reach, which is
// OstrelFunctionCall::unresolvedbuiltin until the first lookup fills it in (-1 for none).
// Script and extension functions are still looked up first on every call, since they may
// come and go while the built-ins stay; with functionlookup the call site also keeps the
// script function it reaches, for as long as no function is registered or removed.
bool evaluatefunctioncall(const std::string& functionname, OstrelObjectList& arguments,
                          OstrelObjectPtr& result, std::string& error, OstrelContextBase& context,
                          const ScriptPosition* position, int32_t& builtinrow,
                          FunctionLookupCache* functionlookup = nullptr);

}  // namespace ostrel
