// Test helper: a text written through an atomic file write, as the file functions write theirs.
#pragma once

#include <string>

#include "platform/atomicfile.h"

namespace ostrel::platform {

inline bool writetext(AtomicFileWrite& file, const std::string& text) {
    return file.isopen() && file.write(text.data(), text.size());
}

}  // namespace ostrel::platform
