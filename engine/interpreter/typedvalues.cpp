// Typed readings of node values, raising at the node.
#include "engine/interpreter/typedvalues.h"

#include <string>

#include "engine/values/casts.h"
#include "engine/values/conversions.h"

namespace ostrel {

namespace {

// Runs one conversion; its failure is raised at the node.
template <class Result, class Conversion>
Result converted(const OstrelExpressionBase& node, const OstrelObjectPtr& value,
                 Conversion conversion) {
    // Value initialisation gives the conversion a defined start: zero, false or a null handle.
    Result result{};
    std::string error;
    // The conversion reports failure by returning false and leaves its message in error, which is
    // raised at the given node rather than where the value was produced.
    if (!conversion(value, result, error)) node.raiseerror(nullptr, error, false);
    return result;
}

}  // namespace

// The result type has to be spelled out in these wrappers because it appears in no parameter of
// converted and cannot be deduced.
double valueasdouble(const OstrelExpressionBase& node, const OstrelObjectPtr& value) {
    return converted<double>(node, value, valuetodouble);
}

int64_t valueaslong(const OstrelExpressionBase& node, const OstrelObjectPtr& value) {
    return converted<int64_t>(node, value, valuetolong);
}

bool valueasbool(const OstrelExpressionBase& node, const OstrelObjectPtr& value) {
    return converted<bool>(node, value, valuetobool);
}

// Here the result is itself an object handle, which the cast fills in; the caller's handle is
// const and stays as it was.
OstrelObjectPtr valueasstructure(const OstrelExpressionBase& node, const OstrelObjectPtr& value) {
    return converted<OstrelObjectPtr>(node, value, casttostructure);
}

OstrelObjectPtr valueasvector(const OstrelExpressionBase& node, const OstrelObjectPtr& value) {
    return converted<OstrelObjectPtr>(node, value, casttovector);
}

}  // namespace ostrel
