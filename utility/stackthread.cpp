// The thread behind runonstackthread.
#include "utility/stackthread.h"

#include <malloc.h>
#include <pthread.h>

#include <exception>

namespace vivuzaderez {

namespace {

struct StackThreadTask {
    const std::function<void()>* work;
    std::exception_ptr failure;
};

void* runstackthreadtask(void* argument) {
    auto* task = static_cast<StackThreadTask*>(argument);
    try {
        (*task->work)();
    } catch (...) {
        task->failure = std::current_exception();
    }
    return nullptr;
}

}  // namespace

bool runonstackthread(size_t stacksize, const std::function<void()>& work) {
    // glibc gives a new thread an arena of its own, and such an arena grows its heap only by
    // what the allocation in hand needs, one page and one mprotect call at a time, where the
    // main arena grows with a generous pad. A script that builds large data spent a third of
    // its time there. The caller only waits while the work runs, so the one main arena costs
    // no contention; the setting holds for the whole process and is harmless to repeat.
    mallopt(M_ARENA_MAX, 1);
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) return false;
    StackThreadTask task{&work, nullptr};
    pthread_t thread;
    int rc = pthread_attr_setstacksize(&attributes, stacksize);
    if (rc == 0) rc = pthread_create(&thread, &attributes, runstackthreadtask, &task);
    pthread_attr_destroy(&attributes);
    if (rc != 0) return false;
    pthread_join(thread, nullptr);
    if (task.failure) std::rethrow_exception(task.failure);
    return true;
}

}  // namespace vivuzaderez
