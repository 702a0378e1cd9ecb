// The large-stack thread and the per-thread stack floor that the stack guard compares with.
#include "engine/interpreter/largestack.h"

#include <pthread.h>

#include "utility/sanitizers.h"
#include "utility/stackthread.h"

namespace ostrel {

thread_local constinit uintptr_t stackfloor = 0;

namespace {

// AddressSanitizer leaves the stack's shadow as it was behind an exception thrown with more
// than 64 MB of the stack in use, and reports errors that are none afterwards: a sanitized
// build stops evaluation before that much is used.
constexpr size_t sanitizedstackuse = size_t{56} << 20;

}  // namespace

uintptr_t learnstackfloor() {
    uintptr_t floor = 1;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* lowest = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attributes, &lowest, &size) == 0 && size > stackreserve) {
            floor = reinterpret_cast<uintptr_t>(lowest) + stackreserve;
            if (vivuzaderez::sanitizedbuild && size > sanitizedstackuse + stackreserve) {
                floor = reinterpret_cast<uintptr_t>(lowest) + size - sanitizedstackuse;
            }
        }
        pthread_attr_destroy(&attributes);
    }
    stackfloor = floor;
    return floor;
}

void runonlargestack(const std::function<void()>& work) {
    // On the calling thread where it can be: a process with one thread runs faster (see
    // runonownstack). The guard must then measure the switched-to stack, and the caller's
    // floor holds again once the work is back.
    const uintptr_t callerfloor = stackfloor;
    const auto onownstack = [&work, callerfloor](uintptr_t lowest) {
        stackfloor = lowest + stackreserve;
        try {
            work();
        } catch (...) {
            stackfloor = callerfloor;
            throw;
        }
        stackfloor = callerfloor;
    };
    if (vivuzaderez::runonownstack(largestacksize, onownstack)) return;
    if (!vivuzaderez::runonstackthread(largestacksize, work)) work();
}

}  // namespace ostrel
