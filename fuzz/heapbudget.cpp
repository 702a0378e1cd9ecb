// The replaced global operator new and delete of the fuzz targets, counting the live heap so
// that an armed HeapBudget can refuse requests beyond it.
#include "heapbudget.h"

#include <malloc.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace ostrel::fuzzing {
namespace {

// The heap is shared by every thread (scripts run on a large-stack thread of their own), so
// the counts are atomic; they live in one function so that their start-up order is no issue.
struct HeapCounts {
    std::atomic<int64_t> live{0};
    std::atomic<int64_t> limit{INT64_MAX};
    std::atomic<int64_t> largest{INT64_MAX};
};

HeapCounts& counts() {
    static HeapCounts instance;
    return instance;
}

void* allocate(size_t size) {
    HeapCounts& heap = counts();
    const auto requested = static_cast<int64_t>(size);
    if (requested > heap.largest.load(std::memory_order_relaxed) ||
        heap.live.load(std::memory_order_relaxed) + requested >
            heap.limit.load(std::memory_order_relaxed)) {
        throw HeapBudgetExceeded();
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) throw std::bad_alloc();
    heap.live.fetch_add(static_cast<int64_t>(malloc_usable_size(block)), std::memory_order_relaxed);
    return block;
}

void release(void* block) noexcept {
    if (block == nullptr) return;
    counts().live.fetch_sub(static_cast<int64_t>(malloc_usable_size(block)),
                            std::memory_order_relaxed);
    std::free(block);
}

}  // namespace

const char* HeapBudgetExceeded::what() const noexcept {
    return "heap budget of the fuzzed script used up";
}

HeapBudget::HeapBudget(size_t bytes) {
    HeapCounts& heap = counts();
    heap.limit = heap.live.load() + static_cast<int64_t>(bytes);
    heap.largest = static_cast<int64_t>(bytes / 4);
}

HeapBudget::~HeapBudget() {
    counts().limit = INT64_MAX;
    counts().largest = INT64_MAX;
}

}  // namespace ostrel::fuzzing

// Over-aligned requests keep the library's own operators; nothing in the engine makes them.
void* operator new(size_t size) {
    return ostrel::fuzzing::allocate(size);
}
void* operator new[](size_t size) {
    return ostrel::fuzzing::allocate(size);
}
void* operator new(size_t size, const std::nothrow_t&) noexcept {
    try {
        return ostrel::fuzzing::allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](size_t size, const std::nothrow_t&) noexcept {
    try {
        return ostrel::fuzzing::allocate(size);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void operator delete(void* block) noexcept {
    ostrel::fuzzing::release(block);
}
void operator delete[](void* block) noexcept {
    ostrel::fuzzing::release(block);
}
void operator delete(void* block, size_t) noexcept {
    ostrel::fuzzing::release(block);
}
void operator delete[](void* block, size_t) noexcept {
    ostrel::fuzzing::release(block);
}
void operator delete(void* block, const std::nothrow_t&) noexcept {
    ostrel::fuzzing::release(block);
}
void operator delete[](void* block, const std::nothrow_t&) noexcept {
    ostrel::fuzzing::release(block);
}
