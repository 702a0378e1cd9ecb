// Running script text and script files inside the running script's context: eval runs a text
// as nested code and turns its errors into a text result; ostrelexecute runs a script file as a
// top-level run in a scope of its own and fails with the file's error.
#pragma once

#include <span>
#include <string>

#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelContextBase;
struct SystemFunctionRow;

// The value of the text; an error raised while it is parsed or run becomes the text result
// "<evalerror> " and the error's full text, a fatal one too, except the debugger's quit, which
// passes on. The eval depth is what it was at entry whichever way the call ends.
bool evalhandler(const OstrelObjectPtr& code, OstrelContextBase& context, OstrelObjectPtr& result,
                 std::string& error);
// The value of the script file. A file that cannot be read fails with "error reading script
// file: PATH", one that another user owns or may change (vivuzaderez::trustoffile) with that
// and " (refused PATH: another user owns it or may change it)"; an error of the script fails
// with the path, a blank and its full text, and a fatal one passes on as it is (one without a
// position as a fatal error of that text).
bool ostrelexecutehandler(const OstrelObjectPtr& scriptpath, OstrelContextBase& context,
                          OstrelObjectPtr& result, std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> evalfunctionrows();

}  // namespace ostrel
