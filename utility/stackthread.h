// Running a piece of work with a stack of a chosen size, for work that recurses deeper than the
// caller's stack allows. The caller waits for the work to finish.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace vivuzaderez {

// Runs the work on a new thread with the given stack size and waits for it. An exception the
// work throws is thrown again here. False, without running the work, when no such thread can
// be made.
bool runonstackthread(size_t stacksize, const std::function<void()>& work);

// Runs the work on the calling thread, switched over to a stack of its own of the given size
// (address space reserved, pages used as touched), and back. The process stays single-threaded,
// so the C and C++ libraries keep their cheaper single-thread paths (plain reference counts,
// unlocked allocation) while the work runs. The work receives the lowest address of its stack.
// An exception the work throws is thrown again here. False, without running the work, where
// the stack cannot be made or switching is not supported (sanitizer builds, which need to
// follow every stack).
bool runonownstack(size_t stacksize, const std::function<void(uintptr_t lowest)>& work);

}  // namespace vivuzaderez
