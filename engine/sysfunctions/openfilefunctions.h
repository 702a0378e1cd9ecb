// Open-file objects: fileopen gives a script an open file as a value; the openfile functions
// read, write, seek, resize and close it.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> openfilefunctionrows();

}  // namespace ostrel
