// UserFunction: the record of a callable function that is not built in. A script's function
// definitions and the functions an extension offers by prototype text ("multiply(a,b,...)")
// are both described by it; call resolution binds parameters from it.
#pragma once

#include <cstdint>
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
    // Per fixed parameter, the context's changed-names stamp under which a call last marked
    // the parameter's name changed: while it stands, the name is in that record already, and a
    // call of a script function binds its parameters without searching it.
    mutable std::vector<uint32_t> markedstamps;
    // Whether a parameter is taken by reference: worked out on the first ask (-1 before), as
    // every call asks it twice, and most functions have none.
    mutable int8_t referenceparameters = -1;
    // The parameters a call may bind to the caller's value (see borrowedparameters.h): worked
    // out on the first call, -1 before.
    mutable int64_t borrowable = -1;

    bool hasreferenceparameters() const {
        if (referenceparameters < 0) {
            referenceparameters = 0;
            for (const bool flag : byreference) {
                if (flag) referenceparameters = 1;
            }
        }
        return referenceparameters != 0;
    }
};

}  // namespace ostrel
