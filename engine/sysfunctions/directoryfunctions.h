// Directories and file attributes: listing, creating and removing folders, whether a folder
// exists, a file's attribute word and which of two files was written later.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> directoryfunctionrows();

}  // namespace ostrel
