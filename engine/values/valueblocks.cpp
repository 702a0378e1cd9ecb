// The per-thread free lists behind makevalue, and the regions their blocks are cut from.
#include "engine/values/valueblocks.h"

#include <cstdint>
#include <mutex>
#include <type_traits>

#include "utility/largepages.h"
#include "utility/sanitizers.h"

namespace ostrel {

namespace valueblocks {

constinit thread_local FreeBlock* freelists[classes] = {};

namespace {

// A thread cuts its blocks from a slice of a shared region, so that it takes the lock once per
// slice rather than once per block.
constexpr size_t slicesize = size_t(256) << 10;
constexpr size_t regionsize = size_t(64) << 20;

// The regions, shared by all threads and never given back: a block lives in one of them from
// its first use to the end of the process, on some thread's list while nobody uses it.
class Regions {
public:
    // A slice of slicesize bytes, or null when the system maps no more memory.
    char* takeslice() {
        std::lock_guard<std::mutex> lock(mutex);
        if (next == end) {
            next = static_cast<char*>(vivuzaderez::mapregion(regionsize));
            if (next == nullptr) return nullptr;
            end = next + regionsize;
        }
        char* slice = next;
        next += slicesize;
        return slice;
    }

private:
    std::mutex mutex;
    char* next = nullptr;
    char* end = nullptr;
};

Regions& regions() {
    // Never destroyed: values dropped by destructors at exit still release into it.
    static auto* shared = new Regions;
    return *shared;
}

// The part of this thread's current slice not yet cut into blocks. Like the lists, nothing to
// destroy: the blocks stay in their regions when a thread ends.
struct Slice {
    char* next = nullptr;
    char* end = nullptr;
};
static_assert(std::is_trivially_destructible_v<Slice>);
constinit thread_local Slice slice;

void* cut(size_t size) {
    if (static_cast<size_t>(slice.end - slice.next) < size) {
        slice.next = regions().takeslice();
        if (slice.next == nullptr) throw std::bad_alloc();
        slice.end = slice.next + slicesize;
    }
    void* block = slice.next;
    slice.next += size;
    return block;
}

}  // namespace

void* allocateslow(size_t size) {
    if (!recycled(size)) return ::operator new(size);
    return cut((sizeclassof(size) + 1) * step);
}

void releaseslow(void* block) noexcept {
    ::operator delete(block);
}

}  // namespace valueblocks

}  // namespace ostrel
