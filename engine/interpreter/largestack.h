// Deep scripts need a deep stack: recursion up to tens of thousands of calls and data nested
// just as deep. runonlargestack runs a piece of work on a stack that reserves 1 GB of address
// space (pages are only used as they are touched), switched to on the calling thread where the
// platform allows and on a thread of its own otherwise, and the stack guard lets evaluation
// stop with a script error long before any stack runs out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace ostrel {

inline constexpr size_t largestacksize = size_t{1} << 30;
// Evaluation stops when less than this is left of the thread's stack.
inline constexpr size_t stackreserve = 256 * 1024;

// Runs the work on a large stack and waits for it; an exception the work throws is thrown again
// here. When no such stack can be had, the work runs on the caller's stack (whose guard then
// applies).
void runonlargestack(const std::function<void()>& work);

// The address below which this thread's stack has less than stackreserve left; 0 until the
// thread first asks. Read on every node evaluation, so it is a plain thread-local.
extern thread_local constinit uintptr_t stackfloor;
// Learns this thread's floor (1 when the thread's stack cannot be told: no guard then). In a
// sanitized build the floor lies at most 56 MB below the top of the stack, however large it is.
uintptr_t learnstackfloor();

// The current stack position. The frame address would do, but asking for it gives every
// function that checks (the evaluation of every node) a frame pointer to keep.
inline uintptr_t stackposition() {
#if defined(__x86_64__)
    uintptr_t position;
    asm("mov %%rsp, %0" : "=r"(position));
    return position;
#else
    return reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
#endif
}

// Whether the current thread has less than stackreserve of its stack left.
inline bool isstacknearlyfull() {
    uintptr_t floor = stackfloor;
    if (floor == 0) floor = learnstackfloor();
    return stackposition() < floor;
}

}  // namespace ostrel
