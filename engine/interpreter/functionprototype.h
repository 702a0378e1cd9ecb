// Prototype texts of user functions: parsing the texts by which extensions describe their
// functions ("multiply(a,b,...)", "swap(&x,&y)") into records, and writing a record back as
// the text shown in suggestions.
#pragma once

#include <memory>
#include <string>

#include "engine/interpreter/userfunction.h"

namespace ostrel {

// The name, "(", the parameter names joined by "," (no "&"), "..." after them when variadic
// (alone when there are none), ")".
std::string userfunctionprototype(const UserFunction& function);

// A new record, or null with the error "invalid user function definition: " + text (or the
// message about "..." not standing last).
std::unique_ptr<UserFunction> parsefunctionprototype(const std::string& text, std::string& error);

}  // namespace ostrel
