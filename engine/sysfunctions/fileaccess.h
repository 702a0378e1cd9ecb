// What the file and process families share: asking the context before a file is touched, with
// the family's own words on a refusal, and the results they give.
#pragma once

#include <cstdint>
#include <string>

#include "engine/sysfunctions/dispatcher.h"

namespace ostrel {

// The phrase through the message translator, context "interpreter".
std::string interpreterphrase(const std::string& phrase);

// True when the context allows the access; else false with the translated refusal, followed by
// detail, as the call's error.
bool askfileaccess(SystemFunctionCall& call, const std::string& path, char mode,
                   const char* refusal, const std::string& detail = std::string());

// The path argument's text, then the access asked for it.
bool pathwithaccess(SystemFunctionCall& call, size_t argument, char mode, const char* refusal,
                    std::string& path);

// Results: each stores the value, clears the error and gives true.
bool resulttext(SystemFunctionCall& call, std::string text);
bool resultbool(SystemFunctionCall& call, bool value);
bool resultlong(SystemFunctionCall& call, int64_t value);
bool resultnone(SystemFunctionCall& call);

}  // namespace ostrel
