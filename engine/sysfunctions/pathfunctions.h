// Paths and special folders: joining and taking apart path texts, quoting one for a command
// line, the temporary, documents, program and application-data folders, and temporary names.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> pathfunctionrows();

}  // namespace ostrel
