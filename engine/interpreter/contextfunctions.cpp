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
        UserFunction{std::string(unqualified(name)), parameters, byreference, variadic, body, {}});
}

const UserFunction* OstrelContextBase::findscopefunction(const OstrelScope& scope,
                                                         std::string_view name,
                                                         int32_t count) const {
    return scope.findfunction(unqualified(name), count);
}

// The lookup rules walk the stack outward, a non-variadic match ending the walk, a variadic one
// found further out replacing a nearer one. Only the root ever holds records, though
// (registerfunction is the one way in), so the walk always ends with the root's answer: asking
// the root alone gives the same record without one step per scope of a deep recursion.
const UserFunction* OstrelContextBase::findscriptfunction(std::string_view name, int32_t count) {
    if (name.size() >= 2 && name[0] == ':' && name[1] == ':') {
        return depth == 0 ? nullptr : findscopefunction(*scopes[0], name, count);
    }
    if (name.empty() || depth == 0) return nullptr;
    return scopes[0]->findfunction(name, count);
}

const UserFunction* OstrelContextBase::findscriptfunctionuncached(std::string_view name,
                                                                  int32_t count,
                                                                  FunctionLookupCache& cache) {
    if (depth == 0) return nullptr;
    const OstrelScope* root = scopes[0].get();
    const UserFunction* found = findscriptfunction(name, count);
    cache = {root, root->functionsversion, found};
    return found;
}

bool OstrelContextBase::isscriptfunctiondefined(std::string_view name, int32_t count) {
    if (depth == 0 || count < 0) return false;
    const OstrelScope::FunctionsNamed* named = scopes[0]->functionsnamed(name);
    if (named == nullptr) return false;
    return std::any_of(
        named->records.begin(), named->records.end(), [count](const UserFunction* function) {
            const auto parametercount = static_cast<int32_t>(function->parameters.size());
            return count == parametercount || (function->variadic && count >= parametercount);
        });
}

bool OstrelContextBase::getfunctionarities(const std::string& functionname, int32_t minimum,
                                           int32_t maximum, std::vector<int32_t>& counts) {
    counts.clear();
    if (functionname.empty()) return false;
    // The root holds every script function (see findscriptfunction).
    const OstrelScope::FunctionsNamed* named =
        depth == 0 ? nullptr : scopes[0]->functionsnamed(functionname);
    if (named != nullptr) {
        for (const UserFunction* function : named->records) {
            const auto parametercount = static_cast<int32_t>(function->parameters.size());
            if ((function->variadic || parametercount >= minimum) && parametercount <= maximum) {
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
