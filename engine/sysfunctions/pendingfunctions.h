// The rows of the built-in functions not built yet, each with a handler that says so.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

std::span<const SystemFunctionRow> pendingfunctionrows();

}  // namespace ostrel
