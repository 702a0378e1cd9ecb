// The large-stack thread and the per-thread stack floor that the stack guard compares with.
#include "engine/interpreter/largestack.h"

#include <pthread.h>

#include <exception>

namespace ostrel {

namespace {

struct LargeStackWork {
    const std::function<void()>* work;
    std::exception_ptr failure;
};

void* runwork(void* argument) {
    auto* job = static_cast<LargeStackWork*>(argument);
    try {
        (*job->work)();
    } catch (...) {
        job->failure = std::current_exception();
    }
    return nullptr;
}

}  // namespace

thread_local constinit uintptr_t stackfloor = 0;

uintptr_t learnstackfloor() {
    uintptr_t floor = 1;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
        void* lowest = nullptr;
        size_t size = 0;
        if (pthread_attr_getstack(&attributes, &lowest, &size) == 0 && size > stackreserve) {
            floor = reinterpret_cast<uintptr_t>(lowest) + stackreserve;
        }
        pthread_attr_destroy(&attributes);
    }
    stackfloor = floor;
    return floor;
}

void runonlargestack(const std::function<void()>& work) {
    LargeStackWork job{&work, nullptr};
    pthread_attr_t attributes;
    bool started = false;
    pthread_t thread{};
    if (pthread_attr_init(&attributes) == 0) {
        started = pthread_attr_setstacksize(&attributes, largestacksize) == 0 &&
                  pthread_create(&thread, &attributes, runwork, &job) == 0;
        pthread_attr_destroy(&attributes);
    }
    if (!started) {
        work();
        return;
    }
    pthread_join(thread, nullptr);
    if (job.failure) std::rethrow_exception(job.failure);
}

}  // namespace ostrel
