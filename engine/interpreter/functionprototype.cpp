// Parsing and writing prototype texts.
#include "engine/interpreter/functionprototype.h"

#include <string_view>

#include "utility/stringbasics.h"

namespace ostrel {

using vivuzaderez::isIdentifier;
using vivuzaderez::trim;

// By-reference marks are not written, so a text that is parsed and written back loses them:
// "swap(&x,&y)" comes back as "swap(x,y)".
std::string userfunctionprototype(const UserFunction& function) {
    std::string text = function.name;
    text += '(';
    for (size_t i = 0; i < function.parameters.size(); ++i) {
        if (i > 0) text += ',';
        text += function.parameters[i];
    }
    if (function.variadic) text += function.parameters.empty() ? "..." : ",...";
    text += ')';
    return text;
}

// Each named parameter adds one entry to parameters and one to byreference, so both lists keep the
// same length and index. A failure after the record was made drops it half filled.
std::unique_ptr<UserFunction> parsefunctionprototype(const std::string& text, std::string& error) {
    const std::string invalid = "invalid user function definition: " + text;
    const size_t open = text.find('(');
    if (open == std::string::npos) {
        error = invalid;
        return nullptr;
    }
    std::string name = text.substr(0, open);
    std::string rest = text.substr(open + 1);
    trim(name);
    // The opening parenthesis stays out of the rest, so trimming starts after it.
    trim(rest);
    // The test for empty comes first because back() on an empty string is undefined.
    if (rest.empty() || rest.back() != ')') {
        error = invalid;
        return nullptr;
    }
    rest.pop_back();

    auto function = std::make_unique<UserFunction>();
    function->name = std::move(name);
    // Handled before the loop, which would otherwise take the empty text between the parentheses
    // as one nameless field instead of no parameters.
    if (rest.empty()) {
        error.clear();
        return function;
    }
    size_t start = 0;
    for (;;) {
        const size_t comma = rest.find(',', start);
        const bool last = comma == std::string::npos;
        std::string field = rest.substr(start, last ? std::string::npos : comma - start);
        trim(field);
        bool byreference = false;
        if (!field.empty() && field[0] == '&') {
            byreference = true;
            field.erase(0, 1);
        }
        // The dots set a flag and add no parameter: "multiply(a,b,...)" gives a and b plus
        // variadic, while "f(...,a)" has a comma after the dots and fails.
        if (field == "...") {
            if (!last) {
                error = "... in user function definition is only allowed at end: " + text;
                return nullptr;
            }
            function->variadic = true;
            break;
        }
        if (!isIdentifier(field)) {
            error = invalid;
            return nullptr;
        }
        function->parameters.push_back(std::move(field));
        function->byreference.push_back(byreference);
        if (last) break;
        start = comma + 1;
    }
    error.clear();
    return function;
}

}  // namespace ostrel
