// Bringing code into a run: include runs another script file in the calling context, found
// beside the file that makes the call or along the include path; setlibrarypath adds folders
// in which extension modules are looked for; getlibrarysummary describes a registered
// extension.
#pragma once

#include <span>
#include <string>

#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelContextBase;
struct ScriptPosition;
struct SystemFunctionRow;

// The path of the included file. A failure of the included script comes back as its message
// alone; the call node raises it at the include call.
bool includehandler(const OstrelObjectPtr& filename, OstrelContextBase& context,
                    const ScriptPosition* position, OstrelObjectPtr& result, std::string& error);
// Makes every argument's module available in order, 1 when all are; the modules before a
// failing one stay loaded.
bool uselibraryhandler(const OstrelObjectList& names, OstrelContextBase& context,
                       OstrelObjectPtr& result, std::string& error);
// Adds every argument's folder in order; the folders before a failing one stay added.
bool setlibrarypathhandler(const OstrelObjectList& folders, OstrelContextBase& context,
                           OstrelObjectPtr& result, std::string& error);
// The summary of the registered extension whose file title is the name's, ignoring case.
bool getlibrarysummaryhandler(const OstrelObjectPtr& libraryname, OstrelContextBase& context,
                              OstrelObjectPtr& result, std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> includefunctionrows();

}  // namespace ostrel
