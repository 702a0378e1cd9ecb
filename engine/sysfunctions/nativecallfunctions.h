// Calls of functions in any shared library, described by a C prototype the script writes:
// loadlibrary, freelibrary and calllibrary. A prototype's type names become one-letter codes,
// and only five shapes of call are supported. Handles given to scripts are keys of the context's
// table of opened libraries, never addresses.
#pragma once

#include <span>
#include <string>
#include <vector>

#include "engine/values/datahandler.h"

namespace ostrel {

class OstrelContextBase;
struct SystemFunctionRow;

// One supported shape: its return code, its parameter codes and its id.
struct LibrarySignature {
    char returncode;
    const char* parametercodes;
    int32_t shape;
};

// The code of a C type name (exact, blanks included): v, c, i, l or p; 0 for an unknown name.
char librarytypecode(const std::string& typename_);
// The supported shape of those codes, or null.
const LibrarySignature* findlibrarysignature(char returncode, const std::string& parametercodes);
// Splits "int f(HANDLE, const char*)" into its return type, name and parameter types.
bool parselibraryprototype(std::string& error, std::string& returntype,
                           const std::string& prototype, std::string& functionname,
                           std::vector<std::string>& parameters);

bool loadlibraryhandler(const OstrelObjectPtr& path, OstrelContextBase& context,
                        OstrelObjectPtr& result, std::string& error);
bool freelibraryhandler(const OstrelObjectPtr& handle, OstrelContextBase& context,
                        std::string& error);
bool calllibraryhandler(const OstrelObjectList& arguments, OstrelContextBase& context,
                        OstrelObjectPtr& result, std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> nativecallfunctionrows();

}  // namespace ostrel
