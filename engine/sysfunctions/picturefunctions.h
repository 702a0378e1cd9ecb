// Pictures and colours for scripts: pictures held by handle, loaded, painted and saved, and
// colour values taken apart and put together.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> picturefunctionrows();

}  // namespace ostrel
