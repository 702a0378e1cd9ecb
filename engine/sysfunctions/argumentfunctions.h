// What a script was started with and what its variables are: getargs, getarg, getfunctionargs,
// getglobalvariables, isdefined, isvariabledefined; translate, which runs a text through the
// program's translator; __VERSION__ and __USEVERSION__, which tell and test the engine version.
#pragma once

#include <span>
#include <string>

#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelContextBase;
struct SystemFunctionRow;

// The parameter scope of the running call (the body's own variables are not in it).
bool getfunctionargshandler(OstrelContextBase& context, OstrelObjectPtr& result,
                            std::string& error);
// The options, then "scriptfilename" and "param1"... from the positional parameters.
bool getargshandler(OstrelContextBase& context, OstrelObjectPtr& result, std::string& error);
bool getglobalvariableshandler(OstrelContextBase& context, OstrelObjectPtr& result,
                               std::string& error);
// The text of the root scope's variable, or of the default (an empty pointer: none given).
bool getarghandler(OstrelContextBase& context, const OstrelObjectPtr& name,
                   const OstrelObjectPtr& defvalue, OstrelObjectPtr& result, std::string& error);
bool isvariabledefinedhandler(OstrelContextBase& context, const OstrelObjectPtr& name,
                              OstrelObjectPtr& result, std::string& error);
// A literal's text names the variable to look for; any other value answers for itself.
bool isdefinedhandler(OstrelContextBase& context, const OstrelObjectPtr& value,
                      OstrelObjectPtr& result, std::string& error);
bool translatehandler(const OstrelObjectPtr& text, const OstrelObjectPtr& contextword,
                      OstrelObjectPtr& result);
bool versionhandler(OstrelObjectPtr& result);
bool useversionhandler(const OstrelObjectPtr& version, OstrelObjectPtr& result, std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> argumentfunctionrows();

}  // namespace ostrel
