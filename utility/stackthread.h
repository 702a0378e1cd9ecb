// Running a piece of work on a thread of its own with a stack of a chosen size, for work that
// recurses deeper than the caller's stack allows. The caller waits for the work to finish.
#pragma once

#include <cstddef>
#include <functional>

namespace vivuzaderez {

// Runs the work on a new thread with the given stack size and waits for it. An exception the
// work throws is thrown again here. False, without running the work, when no such thread can
// be made.
bool runonstackthread(size_t stacksize, const std::function<void()>& work);

}  // namespace vivuzaderez
