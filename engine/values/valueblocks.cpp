// The per-thread free lists behind makevalue, and the regions their blocks are cut from.
#include "engine/values/valueblocks.h"

#include <cstdint>
#include <mutex>
#include <type_traits>

#include "utility/largepages.h"
#include "utility/sanitizers.h"

namespace ostrel {

namespace {

// A sanitizer must see every block come and go.
constexpr bool recycling = !vivuzaderez::sanitizedbuild;

// Sizes are rounded up to the step; larger blocks are not recycled. The values and handlers
// made here need no more than 8-byte alignment (the allocator checks), and a text handler with
// its counts takes 72 bytes: a step of 16 would waste 8 of them on every simple value.
constexpr size_t step = 8;
constexpr size_t classes = 32;
// A thread cuts its blocks from a slice of a shared region, so that it takes the lock once per
// slice rather than once per block.
constexpr size_t slicesize = size_t(256) << 10;
constexpr size_t regionsize = size_t(64) << 20;

struct FreeBlock {
    FreeBlock* next;
};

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

// Nothing to destroy: the blocks stay in their regions when a thread ends. Being trivially
// destructible and constant-initialised, the thread's lists need no guard on each access, and
// values that destructors release late at exit still find them.
class FreeLists {
public:
    void* take(size_t sizeclass) {
        FreeBlock* block = heads[sizeclass];
        if (block != nullptr) {
            heads[sizeclass] = block->next;
            return block;
        }
        return cut((sizeclass + 1) * step);
    }

    void keep(void* memory, size_t sizeclass) {
        auto* block = static_cast<FreeBlock*>(memory);
        block->next = heads[sizeclass];
        heads[sizeclass] = block;
    }

private:
    void* cut(size_t size) {
        if (static_cast<size_t>(sliceend - slicenext) < size) {
            slicenext = regions().takeslice();
            if (slicenext == nullptr) throw std::bad_alloc();
            sliceend = slicenext + slicesize;
        }
        void* block = slicenext;
        slicenext += size;
        return block;
    }

    FreeBlock* heads[classes] = {};
    char* slicenext = nullptr;
    char* sliceend = nullptr;
};

static_assert(std::is_trivially_destructible_v<FreeLists>);
constinit thread_local FreeLists lists;

size_t sizeclassof(size_t size) {
    return (size + step - 1) / step - 1;
}

bool recycled(size_t size) {
    return recycling && size != 0 && size <= step * classes;
}

}  // namespace

void* allocatevalueblock(size_t size) {
    if (!recycled(size)) return ::operator new(size);
    return lists.take(sizeclassof(size));
}

void releasevalueblock(void* block, size_t size) noexcept {
    if (block == nullptr) return;
    if (!recycled(size)) {
        ::operator delete(block);
        return;
    }
    lists.keep(block, sizeclassof(size));
}

}  // namespace ostrel
