// OstrelScope: one scope of a context's scope stack, with its variables, the script functions
// registered in it (only the root receives any: registerfunction is the one way in), the
// postfix operations waiting for the end of the running statement, and its name.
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

class OstrelContextBase;

class OstrelScope {
public:
    // The stamps go to the variable table (see VariableTable).
    explicit OstrelScope(std::string name = {}, LayoutStamps* stamps = nullptr);
    // The stack holds scopes by pointer and reuses them, so a scope is never copied.
    OstrelScope(const OstrelScope&) = delete;
    OstrelScope& operator=(const OstrelScope&) = delete;
    virtual ~OstrelScope();

    // The records of one name, kept ready for the lookup by argument count.
    struct FunctionsNamed {
        std::vector<const UserFunction*> records;  // in registration order
        // Per parameter count the first non-variadic record: a later one of that count is
        // never found by a call.
        std::vector<const UserFunction*> firstfixed;
        const UserFunction* lastvariadic = nullptr;
    };

    // The records of that name; null when there are none.
    const FunctionsNamed* functionsnamed(std::string_view name) const;
    // The record a call of that name (without "::") with that many arguments reaches in this
    // scope: the first non-variadic one whose parameter count is exactly the count, else the
    // last variadic one, which takes any count; null when none fits. A negative count reaches
    // only a variadic record.
    const UserFunction* findfunction(std::string_view name, int32_t count) const;

    // Empties the scope for reuse; the released capacity stays, and so does the name, which
    // the next push sets (a popped scope's name is never read).
    void reset() {
        if (!variables.empty()) variables.clear();
        if (!functions.empty()) dropfunctions();
        if (!postexpressions.empty()) postexpressions.clear();
        borrowed = 0;
    }

    // Sets the name unless it is that already.
    void rename(std::string_view newname) {
        if (name != newname) name.assign(newname);
    }
    // The name of the root and of a scope in which another script file runs.
    static bool isglobalname(std::string_view text) {
        return text.size() == 2 && text[0] == ':' && text[1] == ':';
    }

    VariableTable variables;
    std::vector<std::unique_ptr<UserFunction>> functions;
    ExpressionList postexpressions;
    // One bit per variable position (the first 32): the variable is a by-value parameter
    // bound to the caller's value itself (see borrowedparameters.h).
    uint32_t borrowed = 0;
    // Set only by the context's pushscope and popscope: cached variable lookups rely on it.
    std::string name;
    // For a scope with a name: the index of the nearest scope with a name below it when it was
    // pushed (0 when none), which the context's frame base returns to when it is popped.
    int32_t outerframe = 0;
    // Changes whenever the registered functions change, to a value no scope had before (0
    // while there are none): cached function lookups rely on it.
    uint64_t functionsversion = 0;

private:
    struct TextHash {
        using is_transparent = void;
        size_t operator()(std::string_view text) const noexcept {
            return std::hash<std::string_view>{}(text);
        }
    };
    // Lets a call find its record without walking every registered function.
    std::unordered_map<std::string, FunctionsNamed, TextHash, std::equal_to<>> functionindex;

    // Appends a function record; a record never moves once added, so call resolution may keep
    // a pointer to it while the called body registers further functions.
    const UserFunction& addfunction(UserFunction function);
    void dropfunctions();
    friend void registerfunction(OstrelContextBase& context, const std::string& name,
                                 const std::vector<std::string>& parameters,
                                 const std::vector<bool>& byreference, bool variadic,
                                 const ExpressionPtr& body);
};

}  // namespace ostrel
