// The rows of the built-in functions whose family is not built yet, grouped by the family
// that is to serve them. Each answers that it is not built yet, so that such a call is a clear
// script error rather than "function not existing" or a silent success. Building a family moves
// its rows from here into the table of its own file.
#include "engine/sysfunctions/pendingfunctions.h"

#include "engine/sysfunctions/dispatcher.h"

namespace ostrel {

namespace {

bool notbuiltyet(SystemFunctionCall& call) {
    call.error = "system function not built yet: " + call.name;
    return false;
}

constexpr SystemFunctionRow rows[] = {
    // Include and library functions: loading modules
    {"uselibrary(libraryname,...)", &notbuiltyet},
    // Native DLL calls
    {"loadlibrary(path)", &notbuiltyet},
    {"freelibrary(hmodule)", &notbuiltyet},
    {"calllibrary(library_or_module, prototype, ...)", &notbuiltyet},
};

}  // namespace

std::span<const SystemFunctionRow> pendingfunctionrows() {
    return rows;
}

}  // namespace ostrel
