// UserFunction: the record of a callable function that is not built in. A script's function
// definitions and the functions an extension offers by prototype text ("multiply(a,b,...)")
// are both described by it; call resolution binds parameters from it.
#pragma once

#include <string>
#include <vector>

#include "engine/syntax/expressionbase.h"

namespace ostrel {

struct UserFunction {
    std::string name;                     // without a leading "::"
    std::vector<std::string> parameters;  // the fixed parameters, without "&" and "..."
    std::vector<bool> byreference;        // one flag per fixed parameter
    bool variadic = false;                // "..." ends the list: further arguments allowed
    ExpressionPtr body;                   // empty for a function an extension implements
};

}  // namespace ostrel
