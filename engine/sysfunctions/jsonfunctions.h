// JSON functions: createjson writes a script value as indented JSON text, parsejson reads JSON
// text into structures, vectors and texts.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> jsonfunctionrows();

}  // namespace ostrel
