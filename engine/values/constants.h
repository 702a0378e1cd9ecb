// The built-in named constants the interpreter falls back on when a name is
// no variable: pi, e and the file-attribute flags. Names are compared exactly,
// letter case included ("PI" is no constant), and every lookup makes a new
// value, so a script cannot change a constant for the next reader.
#pragma once

#include <string>

#include "engine/values/datahandler.h"

namespace ostrel {

// False and an empty result for any other name; no error text.
bool getbuiltinconstant(const std::string& name, OstrelObjectPtr& result);
bool existsbuiltinconstant(const std::string& name);

}  // namespace ostrel
