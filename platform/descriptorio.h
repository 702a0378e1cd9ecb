// Whole-buffer reads and writes on file descriptors, retried after signals, for the platform
// code that works below stdio (ini engine, trash).
#pragma once

#include <cstddef>
#include <string>

namespace ostrel::platform {

// Appends everything up to the end of the file to content; false on a read error.
bool readtoend(int fd, std::string& content);

// Writes all size bytes; false when the system takes fewer.
bool writeall(int fd, const char* data, size_t size);

}  // namespace ostrel::platform
