// Byte buffers and shortening: buffergetbyte, buffersetbyte and bufferfillbytes read and change
// the bytes of a text value in place; shortcut and shortmiddlecut shorten a text for display
// with "..." at its end or in its middle.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionRow;

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> bufferfunctionrows();

}  // namespace ostrel
