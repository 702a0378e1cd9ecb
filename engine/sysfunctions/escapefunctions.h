// Escaping, quoting and CSV: escapestring, quotestring, unescapestring and unquotestring write
// a text with backslash escapes (the form of a text literal) and back; makecsvline,
// splitcsvlines and parsecsvline write and read lines of comma-separated values.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> escapefunctionrows();

}  // namespace ostrel
