// OstrelScope: one scope of a context's scope stack, with its variables, the script functions
// registered in it (only the root receives any), the postfix operations waiting for the end of
// the running statement, and its name.
//
// The name marks the boundaries of the outward variable search: "::" for the root and for the
// scope that running another script file pushes, the called function's name for the scope that
// holds a call's parameters, empty for the scope a function body runs in and for block and loop
// scopes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/interpreter/userfunction.h"
#include "engine/interpreter/variabletable.h"

namespace ostrel {

class OstrelScope {
public:
    explicit OstrelScope(std::string name = {});
    // The stack holds scopes by pointer and reuses them, so a scope is never copied.
    OstrelScope(const OstrelScope&) = delete;
    OstrelScope& operator=(const OstrelScope&) = delete;
    virtual ~OstrelScope();

    // Appends a function record; a record never moves once added, so call resolution may keep
    // a pointer to it while the called body registers further functions.
    const UserFunction& addfunction(UserFunction function);
    // The positions in `functions` of the records of that name, in registration order;
    // null when there are none.
    const std::vector<uint32_t>* functionsnamed(std::string_view name) const;

    // Empties the scope for reuse under a new name; the released capacity stays.
    void reset(std::string_view newname);

    VariableTable variables;
    std::vector<std::unique_ptr<UserFunction>> functions;
    ExpressionList postexpressions;
    std::string name;

private:
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    // Lets a call find the records of its name without walking every registered function.
    std::unordered_map<std::string, std::vector<uint32_t>, TextHash, std::equal_to<>> functionindex;
};

}  // namespace ostrel
