// Integer range lists. The scanning is the string library's; the handler adds the size limit
// and the messages.
#include "engine/sysfunctions/rangelistfunctions.h"

#include <vector>

#include "engine/sysfunctions/dispatcher.h"
#include "engine/values/conversions.h"
#include "engine/values/factories.h"
#include "utility/numbertext.h"

namespace ostrel {

// Negative numbers are not part of the syntax: "-3" fails like a letter would, since a '-'
// only ever joins the two ends of a range.
bool parseintrangelisthandler(const OstrelObjectPtr& text, OstrelObjectPtr& result,
                              std::string& error) {
    std::string list;
    if (!valuetostring(text, list, error)) return false;
    std::vector<int32_t> numbers;
    bool toolarge = false;
    if (!vivuzaderez::parseintranges(list, numbers, maxrangelistcount, toolarge)) {
        error = toolarge ? "range list too large" : "parseintrangelist invalid range list syntax";
        return false;
    }
    result = makelongvectorobject(numbers);
    return true;
}

namespace {

constexpr SystemFunctionRow rows[] = {
    {"parseintrangelist(text)",
     [](SystemFunctionCall& call) {
         return parseintrangelisthandler(call.argument(0), call.result, call.error);
     }},
};

}  // namespace

std::span<const SystemFunctionRow> rangelistfunctionrows() {
    return rows;
}

}  // namespace ostrel
