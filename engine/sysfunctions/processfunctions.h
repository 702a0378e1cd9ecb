// Starting programs and processes: finding a program along PATH, starting a command line without
// waiting, opening a file or program with its application, and running a shell command while
// capturing its output and exit code.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> processfunctionrows();

}  // namespace ostrel
