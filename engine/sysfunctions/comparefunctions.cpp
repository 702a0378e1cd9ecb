// Comparison functions and callfunction. comparetext looks at every byte, strcmp stops at the
// first NUL as the C library does; comparenumeric compares numbers of the same sort as numbers.
// callfunction passes a variadic function every argument and keeps the callee's own error
// text: only a call that reaches no function at all is reported as not existing.
#include "engine/sysfunctions/comparefunctions.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "engine/interpreter/builtinfunctions.h"
#include "engine/interpreter/callresolution.h"
#include "engine/interpreter/contextbase.h"
#include "engine/interpreter/functionprototype.h"
#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "engine/values/numbertexts.h"
#include "utility/stringbasics.h"
#include "utility/translatable.h"

namespace ostrel {

namespace {

using vivuzaderez::TranslatableText;

// Each comparison converts its two arguments to text through readtexts, orders the texts by its
// own rule and stores the sign of the outcome as a number. callfunctionhandler takes another path:
// it reads a name or prototype, lets passedcount decide how many of the remaining arguments go
// along, and evaluates the call. Only after a failed evaluation does it look at whether the name
// can be called at all, to choose between the callee's error text and its own. On success the
// comparison handlers leave the error text empty.
int32_t sign(int value) {
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

// Both texts, the first converted first; upper-cased when asked.
bool readtexts(const OstrelObjectPtr& a, const OstrelObjectPtr& b, bool ignorecase,
               std::string& first, std::string& second, std::string& error) {
    // The || stops at the first failure, so when both values are unconvertible the error is the
    // one for a, and b is never converted.
    if (!valuetostring(a, first, error) || !valuetostring(b, second, error)) return false;
    if (ignorecase) {
        // Only the local copies change, not the script's values. Folding to upper case also
        // decides where letters stand against the signs between "Z" and "a": "a" (97) sorts after
        // "_" (95), but as "A" (65) it sorts before it.
        vivuzaderez::makeupper(first);
        vivuzaderez::makeupper(second);
    }
    return true;
}

bool comparetexthandler(const OstrelObjectPtr& a, const OstrelObjectPtr& b, bool ignorecase,
                        OstrelObjectPtr& result, std::string& error) {
    std::string first;
    std::string second;
    if (!readtexts(a, b, ignorecase, first, second, error)) return false;
    // compare may return a number of any size, so sign brings it to -1, 0 or 1. A text that is the
    // beginning of the other is the smaller: "ab" against "abc" gives -1.
    result = makelongobject(sign(first.compare(second)));
    error.clear();
    return true;
}

bool comparenumerichandler(const OstrelObjectPtr& a, const OstrelObjectPtr& b,
                           OstrelObjectPtr& result, std::string& error) {
    std::string first;
    std::string second;
    int outcome = 0;
    // The comparison can fail after both conversions succeeded; its own error text then goes to
    // the caller and result stays untouched.
    if (!readtexts(a, b, false, first, second, error) ||
        !comparetextvalues(first, second, outcome, error)) {
        return false;
    }
    result = makelongobject(sign(outcome));
    error.clear();
    return true;
}

bool strcmphandler(const OstrelObjectPtr& a, const OstrelObjectPtr& b, bool ignorecase,
                   OstrelObjectPtr& result, std::string& error) {
    std::string first;
    std::string second;
    if (!readtexts(a, b, ignorecase, first, second, error)) return false;
    int32_t outcome = 0;
    // An empty text sorts before a non-empty one and equals another empty one. Past these cases
    // strcmp ignores what follows a NUL: "ab", NUL, "x" and "ab", NUL, "y" give 0 here, where
    // comparetext gives -1.
    if (first.empty())
        outcome = second.empty() ? 0 : -1;
    else if (second.empty())
        outcome = 1;
    else
        outcome = sign(std::strcmp(first.c_str(), second.c_str()));
    result = makelongobject(outcome);
    error.clear();
    return true;
}

// Whether a call of the name with that many arguments reaches any function.
bool isfunctioncallable(const std::string& name, size_t count, OstrelContextBase& context) {
    const auto arguments = static_cast<int32_t>(count);
    if (context.findscriptfunction(name, arguments) != nullptr) return true;
    if (context.finduserfunction(name, arguments) != nullptr) return true;
    const BuiltinFunctions* builtins = installedbuiltinfunctions();
    // Row 0 is a valid match, so the test is >= 0. The pointer is tested first because the
    // built-in table may not be installed.
    return builtins != nullptr && builtins->findrow(name, count) >= 0;
}

// How many of the given arguments the call passes on: at most the largest count the name is
// callable with, unless a variadic form takes them all.
size_t passedcount(const std::string& name, int32_t lowest, int32_t highest, size_t given,
                   OstrelContextBase& context) {
    std::vector<int32_t> counts;
    // Without known counts nothing is cut off, and the evaluation itself reports what is wrong
    // with the call.
    if (!context.getfunctionarities(name, lowest, highest, counts)) return given;
    // The last count is taken as the largest, so getfunctionarities must deliver a non-empty list
    // in ascending order whenever it returns true.
    const auto largest = static_cast<size_t>(counts.back());
    if (given <= largest) return given;
    // With counts {1, 2} and three arguments given, all three pass only if the name is callable
    // with three; otherwise two do. A prototype without a variadic part sets highest to its own
    // count, so surplus arguments fail the first test and are dropped.
    if (given <= static_cast<size_t>(highest) && isfunctioncallable(name, given, context))
        return given;
    return largest;
}

// The case rule is a template argument, so each instantiation is a plain function whose address
// fits a row.
template <bool ignorecase>
bool comparetextentry(SystemFunctionCall& call) {
    return comparetexthandler(call.argument(0), call.argument(1), ignorecase, call.result,
                              call.error);
}

template <bool ignorecase>
bool strcmpentry(SystemFunctionCall& call) {
    return strcmphandler(call.argument(0), call.argument(1), ignorecase, call.result, call.error);
}

}  // namespace

bool callfunctionhandler(OstrelObjectPtr& result, const OstrelObjectPtr& functionname, size_t first,
                         OstrelObjectList& arguments, std::string& error,
                         OstrelContextBase& context, const ScriptPosition* position) {
    std::string name;
    if (!valuetostring(functionname, name, error)) return false;
    // A bare name accepts any number of arguments. A prototype narrows this range: "sum(a,b)"
    // makes both bounds 2, while a variadic one raises only the lower bound.
    int32_t lowest = 0;
    int32_t highest = std::numeric_limits<int32_t>::max();
    if (name.find('(') != std::string::npos) {
        const std::unique_ptr<UserFunction> prototype = parsefunctionprototype(name, error);
        if (!prototype) return false;
        name = prototype->name;
        lowest = static_cast<int32_t>(prototype->parameters.size());
        if (!prototype->variadic) highest = lowest;
    }
    // The sizes are unsigned, so the comparison has to come before the subtraction; with no
    // argument from first on, given is 0.
    const size_t given = arguments.size() > first ? arguments.size() - first : 0;
    const size_t count = passedcount(name, lowest, highest, given, context);
    // Counting back from the end stays within the list even when first lies beyond it. With four
    // arguments, first 1 and count 2, the arguments at 1 and 2 are passed.
    OstrelObjectList passed(
        arguments.begin() + static_cast<std::ptrdiff_t>(arguments.size() - given),
        arguments.begin() + static_cast<std::ptrdiff_t>(arguments.size() - given + count));
    if (evaluatefunctioncall(name, passed, result, error, context, position)) return true;
    // A callable function that failed with a text keeps that text. The other failures get the "not
    // existing" message, unless the error already contains that phrase in the current translation.
    if (error.empty() || !isfunctioncallable(name, passed.size(), context)) {
        const std::string phrase =
            TranslatableText("function not existing", "interpreter").totext();
        if (error.find(phrase) == std::string::npos)
            error = phrase + ": " + callkey(name, passed.size());
    }
    return false;
}

namespace {

constexpr SystemFunctionRow rows[] = {
    {"comparetext(a,b)", &comparetextentry<false>},
    {"comparetextignorecase(a,b)", &comparetextentry<true>},
    {"comparenumeric(a,b)",
     [](SystemFunctionCall& call) {
         return comparenumerichandler(call.argument(0), call.argument(1), call.result, call.error);
     }},
    {"strcmp(text1,text2)", &strcmpentry<false>},
    {"stricmp(text1,text2)", &strcmpentry<true>},
    {"callfunction(functionname,...)",
     [](SystemFunctionCall& call) {
         // Argument 0 is the function's name, so the arguments to pass on start at index 1.
         return callfunctionhandler(call.result, call.argument(0), 1, call.arguments, call.error,
                                    call.context, call.position);
     }},
};

}  // namespace

std::span<const SystemFunctionRow> comparefunctionrows() {
    return rows;
}

}  // namespace ostrel
