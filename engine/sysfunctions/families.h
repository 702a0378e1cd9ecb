// The handler families of the built-in functions: which script functions each family serves
// and the function that registers its dispatcher entries.
//
// A family that is built sets its registration function in the list (families.cpp); until
// then every row of its names answers with an error saying that the function is not built
// yet. A family registers entries only for the names it lists.
#pragma once

#include <span>

namespace ostrel {

class SystemFunctionHandlers;

struct SystemFunctionFamily {
    const char* title;
    const char* names;  // the script function names it serves, separated by blanks
    void (*registerhandlers)(SystemFunctionHandlers& handlers);  // null while not built
};

std::span<const SystemFunctionFamily> systemfunctionfamilies();

}  // namespace ostrel
