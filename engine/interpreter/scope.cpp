// Scope records: function registration, the lookup of a call's record, and reuse.
#include "engine/interpreter/scope.h"

#include <algorithm>
#include <atomic>
#include <utility>

namespace ostrel {

OstrelScope::OstrelScope(std::string name, LayoutStamps* stamps)
    : variables(stamps), name(std::move(name)) {}

OstrelScope::~OstrelScope() = default;

namespace {

// One count for all scopes, so that a version never stands for two sets of functions.
uint64_t newfunctionsversion() {
    static std::atomic<uint64_t> last{0};
    return ++last;
}

}  // namespace

const UserFunction& OstrelScope::addfunction(UserFunction function) {
    // A definition run again (the tree of an unchanged file included once more) is the record it
    // made the first time, which counts as the latest again, as a new record would.
    if (function.body) {
        FunctionsNamed& named = functionindex[function.name];
        for (const UserFunction* record : named.records) {
            if (record->body != function.body || record->variadic != function.variadic ||
                record->parameters != function.parameters) {
                continue;
            }
            if (record->variadic && named.lastvariadic != record) {
                named.lastvariadic = record;
                functionsversion = newfunctionsversion();
            }
            return *record;
        }
    }
    functions.push_back(std::make_unique<UserFunction>(std::move(function)));
    const UserFunction& added = *functions.back();
    FunctionsNamed& named = functionindex[added.name];
    named.records.push_back(&added);
    functionsversion = newfunctionsversion();
    if (added.variadic) {
        named.lastvariadic = &added;
    } else if (std::none_of(named.firstfixed.begin(), named.firstfixed.end(),
                            [&added](const UserFunction* fixed) {
                                return fixed->parameters.size() == added.parameters.size();
                            })) {
        named.firstfixed.push_back(&added);
    }
    return added;
}

const OstrelScope::FunctionsNamed* OstrelScope::functionsnamed(std::string_view name) const {
    const auto found = functionindex.find(name);
    return found == functionindex.end() ? nullptr : &found->second;
}

const UserFunction* OstrelScope::findfunction(std::string_view name, int32_t count) const {
    const FunctionsNamed* named = functionsnamed(name);
    if (named == nullptr) return nullptr;
    if (count >= 0) {
        // As many entries as the name has distinct parameter counts: a handful at most.
        for (const UserFunction* fixed : named->firstfixed) {
            if (fixed->parameters.size() == static_cast<size_t>(count)) return fixed;
        }
    }
    return named->lastvariadic;
}

void OstrelScope::dropfunctions() {
    functionindex.clear();
    functions.clear();
    functionsversion = 0;
}

}  // namespace ostrel
