// Memory for allocators that hand out many small blocks of their own: address ranges taken
// straight from the system and, where it offers them, backed by huge pages.
//
// A script that builds a vector of a million elements touches a fresh page every few dozen
// values; with ordinary 4 KiB pages each first touch is a fault into the kernel, and those
// faults cost more than the script's own work. One huge page serves 512 of them at once.
#pragma once

#include <cstddef>

namespace vivuzaderez {

// The size and alignment of the ranges mapregion hands out.
inline constexpr size_t largepagesize = size_t(2) << 20;

// A new range of at least size bytes (rounded up to largepagesize), aligned to largepagesize,
// zero-filled, its pages used as touched. It is never given back: the caller keeps it for the
// rest of the process. Null when the system maps no more memory.
void* mapregion(size_t size);

}  // namespace vivuzaderez

namespace vivuzaderez {

// Makes the process's allocator serve blocks of up to 32 MiB from its heap instead of mapping
// each one anew, and keep freed heap memory for reuse instead of handing it back at once. A
// growing list reallocates its storage again and again; from fresh mappings, every page of
// every copy would be faulted in anew. For programs only: it changes the whole process.
void keeplargeblocksinheap();

}  // namespace vivuzaderez
