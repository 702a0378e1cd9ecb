// Character tests, case, character codes and wildcard match: isnumber, ishexnumber, isalpha,
// isalphanumeric, iswhitespace, toupper, tolower, ord, chr and like. Bytes are classified and
// case-mapped as ASCII only.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "engine/values/datahandler.h"

namespace ostrel {

struct SystemFunctionRow;

using TextTest = bool (*)(const std::string& text);

// 1 when the text passes the test; 0 without error for a missing value or null.
bool texttesthandler(const OstrelObjectPtr& text, TextTest test, OstrelObjectPtr& result,
                     std::string& error);
// Upper or lower case for the 26 ASCII letters.
bool casehandler(const OstrelObjectPtr& text, bool upper, OstrelObjectPtr& result,
                 std::string& error);
// The signature text names the row in the messages.
bool ordhandler(const OstrelObjectPtr& text, std::string_view signature, OstrelObjectPtr& result,
                std::string& error);
bool chrhandler(const OstrelObjectPtr& value, std::string_view signature, OstrelObjectPtr& result,
                std::string& error);
// The whole text against the wildcard pattern, with case; '#' is a digit, '[' opens a set.
bool likehandler(const OstrelObjectPtr& text, const OstrelObjectPtr& pattern,
                 OstrelObjectPtr& result, std::string& error);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> charfunctionrows();

}  // namespace ostrel
