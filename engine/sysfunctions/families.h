// The handler families of the built-in functions: each is a title and the table of rows it
// serves, kept in the family's own file (see dispatcher.h for how a table looks).
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

struct SystemFunctionFamily {
    const char* title;
    std::span<const SystemFunctionRow> rows;
};

// The built families and, last, the rows not built yet.
std::span<const SystemFunctionFamily> systemfunctionfamilies();

}  // namespace ostrel
