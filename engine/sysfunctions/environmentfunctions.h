// Environment variables and random numbers: getenv and setenv read and write the process
// environment; startrandom seeds and random draws from the engine's own generator.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> environmentfunctionrows();

}  // namespace ostrel
