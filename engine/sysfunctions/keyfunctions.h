// Keys, values and filtering: collectionkeys and collectionvalues list the names and the
// members of a structure (or the indices and elements of a vector); grepkeys and grepvalues
// keep the members or elements that pass pairs of compare operators and patterns.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> keyfunctionrows();

}  // namespace ostrel
