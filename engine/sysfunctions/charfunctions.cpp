// Character tests, case, character codes and wildcard match. The classifications are the
// value layer's text tests, the case mapping and the matcher the string library's.
#include "engine/sysfunctions/charfunctions.h"

#include <cstdint>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/simplevalues.h"
#include "utility/numbertext.h"
#include "utility/stringbasics.h"
#include "utility/translatable.h"
#include "utility/wildcard.h"

namespace ostrel {

// Five rows of the table share this body and differ only in the test they pass as a function
// pointer. The null check comes first, so a null never reaches the conversion or the test.
bool texttesthandler(const OstrelObjectPtr& text, TextTest test, OstrelObjectPtr& result,
                     std::string& error) {
    if (isnullvalue(text)) {
        result = makeboolobject(false);
        return true;
    }
    std::string source;
    // On failure the conversion has put its message in error, and result is left as the caller
    // passed it.
    if (!valuetostring(text, source, error)) return false;
    result = makeboolobject(test(source));
    return true;
}

// The case change works in place on a local copy of the text, so the caller's value keeps its case
// and only the result carries the change. Unlike the tests above, a null is not caught here but
// goes to valuetostring.
bool casehandler(const OstrelObjectPtr& text, bool upper, OstrelObjectPtr& result,
                 std::string& error) {
    std::string source;
    if (!valuetostring(text, source, error)) return false;
    if (upper)
        vivuzaderez::makeupper(source);
    else
        vivuzaderez::makelower(source);
    result = makestringobject(std::move(source), typetagnone);
    return true;
}

// Returns the code of a single byte.
bool ordhandler(const OstrelObjectPtr& text, std::string_view signature, OstrelObjectPtr& result,
                std::string& error) {
    std::string source;
    if (!valuetostring(text, source, error)) return false;
    // The length is counted in bytes. An empty text is refused, which also keeps source[0] below
    // valid, and so is a character that UTF-8 stores in two or more bytes.
    if (source.size() != 1) {
        error = vivuzaderez::TranslatableText("function " + std::string(signature) +
                                                  " requires a string with length 1 as argument",
                                              "interpreter")
                    .totext();
        return false;
    }
    // Without the unsigned step a byte such as 0xE9 would give -23 instead of 233 where char is
    // signed.
    result = makelongobject(static_cast<unsigned char>(source[0]));
    return true;
}

// The counterpart of ordhandler: a number from 0 to 255 becomes a text. The range is checked on
// the full 64-bit value, before the narrowing to char, so 321 is refused and does not turn into
// 65.
bool chrhandler(const OstrelObjectPtr& value, std::string_view signature, OstrelObjectPtr& result,
                std::string& error) {
    int64_t code = 0;
    if (!valuetolong(value, code, error)) return false;
    // Taken as unsigned, so every negative code is out of range as well.
    if (static_cast<uint64_t>(code) >= 256) {
        error = "function " + std::string(signature) + " expects a number between 0 and 255";
        return false;
    }
    // The cast keeps the bits: 200 may become -56 as a char, but it is the same byte, which
    // ordhandler reads as 200 again.
    result = makestringobject(vivuzaderez::char2str(static_cast<char>(code)), typetagnone);
    return true;
}

bool likehandler(const OstrelObjectPtr& text, const OstrelObjectPtr& pattern,
                 OstrelObjectPtr& result, std::string& error) {
    std::string source, wildcards;
    // The text is converted first; if that fails, the pattern is not looked at and the error is
    // the text's.
    if (!valuetostring(text, source, error) || !valuetostring(pattern, wildcards, error))
        return false;
    // An empty pattern would match only the empty text; like has always read it as "|".
    if (wildcards.empty()) wildcards.assign(1, '|');
    // The matcher's switches are shared with its other users: set all three every time.
    vivuzaderez::wildcardcasesensitive = true;
    vivuzaderez::wildcardsets = true;
    vivuzaderez::wildcarddigits = true;
    // The matcher receives just the two strings and takes its mode from the switches, so they have
    // to be set before this call.
    result = makeboolobject(vivuzaderez::wildcardmatch(source, wildcards));
    return true;
}

namespace {

// Pairs each signature with a lambda that captures nothing: arguments, result and error all travel
// in the call object. Argument numbers follow the order in the signature text, so a change to one
// needs the same change in the other.
constexpr SystemFunctionRow rows[] = {
    {"ord(text)",
     [](SystemFunctionCall& call) {
         return ordhandler(call.argument(0), call.signature, call.result, call.error);
     }},
    {"isnumber(text)",
     [](SystemFunctionCall& call) {
         return texttesthandler(call.argument(0), isnumbertext, call.result, call.error);
     }},
    {"ishexnumber(text)",
     [](SystemFunctionCall& call) {
         return texttesthandler(call.argument(0), ishexnumbertext, call.result, call.error);
     }},
    {"isalpha(text)",
     [](SystemFunctionCall& call) {
         return texttesthandler(call.argument(0), isalphatext, call.result, call.error);
     }},
    {"isalphanumeric(text)",
     [](SystemFunctionCall& call) {
         return texttesthandler(call.argument(0), isalphanumerictext, call.result, call.error);
     }},
    {"iswhitespace(text)",
     [](SystemFunctionCall& call) {
         return texttesthandler(call.argument(0), iswhitespacetext, call.result, call.error);
     }},
    {"chr(value)",
     [](SystemFunctionCall& call) {
         return chrhandler(call.argument(0), call.signature, call.result, call.error);
     }},
    {"toupper(text)",
     [](SystemFunctionCall& call) {
         return casehandler(call.argument(0), true, call.result, call.error);
     }},
    {"tolower(text)",
     [](SystemFunctionCall& call) {
         return casehandler(call.argument(0), false, call.result, call.error);
     }},
    {"like(text,pattern)",
     [](SystemFunctionCall& call) {
         return likehandler(call.argument(0), call.argument(1), call.result, call.error);
     }},
};

}  // namespace

// The span points into the constant table, which has static storage, so it stays valid after the
// return.
std::span<const SystemFunctionRow> charfunctionrows() {
    return rows;
}

}  // namespace ostrel
