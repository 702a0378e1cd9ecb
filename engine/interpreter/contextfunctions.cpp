// Script functions of the context: registration in the root scope and the lookups by name and
// argument count that call resolution, the pre-check of a run and callfunction use.
#include <algorithm>

#include "engine/interpreter/builtinfunctions.h"
#include "engine/interpreter/contextbase.h"

namespace ostrel {

namespace {

std::string_view unqualified(std::string_view name) {
    return name.size() >= 2 && name[0] == ':' && name[1] == ':' ? name.substr(2) : name;
}

}  // namespace

void registerfunction(OstrelContextBase& context, const std::string& name,
                      const std::vector<std::string>& parameters,
                      const std::vector<bool>& byreference, bool variadic,
                      const ExpressionPtr& body) {
    context.globalscope().addfunction(
        UserFunction{std::string(unqualified(name)), parameters, byreference, variadic, body});
}

// The first non-variadic record of exactly that name and count wins at once; otherwise the
// last variadic record of the name, which takes any count.
const UserFunction* OstrelContextBase::findscopefunction(const OstrelScope& scope,
                                                         std::string_view name,
                                                         int32_t count) const {
    const std::vector<uint32_t>* positions = scope.functionsnamed(unqualified(name));
    if (positions == nullptr) return nullptr;
    const UserFunction* variadic = nullptr;
    for (const uint32_t position : *positions) {
        const UserFunction& function = *scope.functions[position];
        if (function.variadic) {
            variadic = &function;
        } else if (count >= 0 && static_cast<size_t>(count) == function.parameters.size()) {
            return &function;
        }
    }
    return variadic;
}

const UserFunction* OstrelContextBase::findscriptfunction(std::string_view name, int32_t count) {
    if (name.size() >= 2 && name[0] == ':' && name[1] == ':') {
        return depth == 0 ? nullptr : findscopefunction(*scopes[0], name, count);
    }
    if (name.empty() || depth == 0) return nullptr;
    const UserFunction* variadic = nullptr;
    for (int32_t i = depth - 1; i >= 0; --i) {
        const OstrelScope& scope = *scopes[i];
        if (scope.functions.empty()) continue;
        const UserFunction* function = findscopefunction(scope, name, count);
        if (function == nullptr) continue;
        if (!function->variadic) return function;
        variadic = function;
    }
    return variadic;
}

bool OstrelContextBase::isscriptfunctiondefined(std::string_view name, int32_t count) {
    if (depth == 0 || count < 0) return false;
    const OstrelScope& root = *scopes[0];
    const std::vector<uint32_t>* positions = root.functionsnamed(name);
    if (positions == nullptr) return false;
    for (const uint32_t position : *positions) {
        const UserFunction& function = *root.functions[position];
        const auto parametercount = static_cast<int32_t>(function.parameters.size());
        if (count == parametercount || (function.variadic && count >= parametercount)) {
            return true;
        }
    }
    return false;
}

bool OstrelContextBase::getfunctionarities(const std::string& functionname, int32_t minimum,
                                           int32_t maximum, std::vector<int32_t>& counts) {
    counts.clear();
    if (functionname.empty()) return false;
    for (int32_t i = depth - 1; i >= 0; --i) {
        const OstrelScope& scope = *scopes[i];
        const std::vector<uint32_t>* positions = scope.functionsnamed(functionname);
        if (positions == nullptr) continue;
        for (const uint32_t position : *positions) {
            const UserFunction& function = *scope.functions[position];
            const auto parametercount = static_cast<int32_t>(function.parameters.size());
            if ((function.variadic || parametercount >= minimum) && parametercount <= maximum) {
                counts.push_back(parametercount);
            }
        }
    }
    std::vector<int32_t> builtin;
    if (const BuiltinFunctions* builtins = installedbuiltinfunctions()) {
        builtins->arities(functionname, minimum, maximum, builtin);
    }
    counts.insert(counts.end(), builtin.begin(), builtin.end());
    if (counts.empty()) return false;
    std::sort(counts.begin(), counts.end());
    return true;
}

}  // namespace ostrel
