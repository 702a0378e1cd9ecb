// Scope records: function registration and reuse.
#include "engine/interpreter/scope.h"

#include <utility>

namespace ostrel {

OstrelScope::OstrelScope(std::string name) : name(std::move(name)) {}

OstrelScope::~OstrelScope() = default;

const UserFunction& OstrelScope::addfunction(UserFunction function) {
    functionindex[function.name].push_back(static_cast<uint32_t>(functions.size()));
    functions.push_back(std::make_unique<UserFunction>(std::move(function)));
    return *functions.back();
}

const std::vector<uint32_t>* OstrelScope::functionsnamed(std::string_view name) const {
    const auto found = functionindex.find(name);
    return found == functionindex.end() ? nullptr : &found->second;
}

void OstrelScope::reset(std::string_view newname) {
    variables.clear();
    if (!functions.empty()) {
        functions.clear();
        functionindex.clear();
    }
    postexpressions.clear();
    name.assign(newname);
}

}  // namespace ostrel
