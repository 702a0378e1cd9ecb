// File tests, copies, moves, deletion and backups: existence, size and equal contents, whole and
// partial copies, moves, deleting at once, into the trash or when the program ends, and
// time-stamped backup copies.
#pragma once

#include <span>

namespace ostrel {

struct SystemFunctionCall;
struct SystemFunctionRow;

// filesize and openfilesize: the length behind an open-file value (no permission asked, -1 when
// it cannot be read), else the size of the file the text names (0 when there is none).
bool filesizeentry(SystemFunctionCall& call);

// The family's rows: each signature it serves with its handler.
std::span<const SystemFunctionRow> fileoperationfunctionrows();

}  // namespace ostrel
