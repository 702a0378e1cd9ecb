// The thread behind runonstackthread and the stack switch behind runonownstack.
#include "utility/stackthread.h"

#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <ucontext.h>

#include <exception>

#include "utility/sanitizers.h"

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

// A sanitizer must follow every stack the program runs on.
constexpr bool canswitchstacks = !sanitizedbuild;

// The reserved stack, released however the run ends.
class OwnStack {
public:
    explicit OwnStack(size_t size) : size(size) {
        void* mapped = mmap(nullptr, size, PROT_READ | PROT_WRITE,
                            MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE | MAP_STACK, -1, 0);
        if (mapped == MAP_FAILED) return;
        // The lowest page stays unmapped for use: running off the end faults at once instead
        // of writing into whatever lies below.
        if (mprotect(mapped, pagesize, PROT_NONE) != 0) {
            munmap(mapped, size);
            return;
        }
        base = static_cast<char*>(mapped);
    }
    OwnStack(const OwnStack&) = delete;
    OwnStack& operator=(const OwnStack&) = delete;
    ~OwnStack() {
        if (base != nullptr) munmap(base, size);
    }

    bool usable() const { return base != nullptr; }
    char* lowest() const { return base + pagesize; }
    size_t usablesize() const { return size - pagesize; }

private:
    static constexpr size_t pagesize = 4096;
    char* base = nullptr;
    size_t size;
};

struct OwnStackTask {
    const std::function<void(uintptr_t)>* work;
    uintptr_t lowest;
    std::exception_ptr failure;
    ucontext_t caller;
};

// makecontext passes int arguments only: the task's address goes in two halves.
void runownstacktask(unsigned int high, unsigned int low) {
    auto* task = reinterpret_cast<OwnStackTask*>((static_cast<uintptr_t>(high) << 32) | low);
    try {
        (*task->work)(task->lowest);
    } catch (...) {
        task->failure = std::current_exception();
    }
    // Returning resumes the caller through uc_link.
}

}  // namespace

namespace {

// getcontext returns twice to its caller, which may keep nothing in registers across it: kept
// apart from the stack's owner, whose locals would otherwise be at risk.
[[gnu::noinline]] bool switchandrun(OwnStackTask& task, char* lowest, size_t size) {
    ucontext_t worker;
    if (getcontext(&worker) != 0) return false;
    worker.uc_stack.ss_sp = lowest;
    worker.uc_stack.ss_size = size;
    worker.uc_link = &task.caller;
    const auto address = reinterpret_cast<uintptr_t>(&task);
    makecontext(&worker, reinterpret_cast<void (*)()>(&runownstacktask), 2,
                static_cast<unsigned int>(address >> 32),
                static_cast<unsigned int>(address & 0xFFFFFFFFu));
    return swapcontext(&task.caller, &worker) == 0;
}

}  // namespace

bool runonownstack(size_t stacksize, const std::function<void(uintptr_t lowest)>& work) {
    if (!canswitchstacks) return false;
    OwnStack stack(stacksize);
    if (!stack.usable()) return false;
    OwnStackTask task{&work, reinterpret_cast<uintptr_t>(stack.lowest()), nullptr, {}};
    if (!switchandrun(task, stack.lowest(), stack.usablesize())) return false;
    if (task.failure) std::rethrow_exception(task.failure);
    return true;
}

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
