// The desktop for scripts: message boxes, the input box, the clipboard's text and the file
// chooser.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> dialogfunctionrows();

}  // namespace ostrel
