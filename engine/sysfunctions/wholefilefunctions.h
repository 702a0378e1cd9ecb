// Whole-file reading and writing: a file read or written in one call by its name, as text (line
// ends translated), as a vector of lines or as bytes.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> wholefilefunctionrows();

}  // namespace ostrel
