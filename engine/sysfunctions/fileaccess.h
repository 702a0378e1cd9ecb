// What the file and process families share: the one way from a script's text to a path the
// system is given, asking the context before a file is touched, with the family's own words on
// a refusal, and the results they give.
#pragma once

#include <cstdint>
#include <string>

#include "engine/sysfunctions/dispatcher.h"

namespace ostrel {

// The phrase through the message translator, context "interpreter".
std::string interpreterphrase(const std::string& phrase);

// What reading a path argument gave.
enum class PathArgument {
    // No path: the call's error says why.
    failed,
    // A text no file can have: the system would end the name at its NUL byte and act on a
    // shorter one. Nothing was asked or touched; the caller gives its own failure, as for a
    // file that is not there.
    unusable,
    // A path the system gets whole.
    ready,
};

// The conversion of a script value to a path, for every function that hands one to the system
// (and to the program names and command lines it starts).
PathArgument valuetopath(const OstrelObjectPtr& value, std::string& path, std::string& error);
// Two path arguments of the call, converted in this order: failed when either has no text, else
// unusable when either is.
PathArgument bothpaths(SystemFunctionCall& call, size_t first, std::string& firstpath,
                       size_t second, std::string& secondpath);

// True when the context allows the access; else false with the translated refusal, followed by
// detail, as the call's error.
bool askfileaccess(SystemFunctionCall& call, const std::string& path, char mode,
                   const char* refusal, const std::string& detail = std::string());

// The path argument, then the access asked for it (failed on a refusal, whose text ends with the
// path when namespath is set); an unusable path is asked nothing.
PathArgument pathwithaccess(SystemFunctionCall& call, size_t argument, char mode,
                            const char* refusal, std::string& path, bool namespath = false);

// Results: each stores the value, clears the error and gives true.
bool resulttext(SystemFunctionCall& call, std::string text);
bool resultbool(SystemFunctionCall& call, bool value);
bool resultlong(SystemFunctionCall& call, int64_t value);
bool resultnone(SystemFunctionCall& call);

}  // namespace ostrel
