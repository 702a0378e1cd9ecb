// The memory of values: makevalue<T>(...) makes a shared object whose one block (the object
// with its reference counts) is recycled through a small free list instead of going back to
// the general heap.
//
// A script run makes and drops values at a great rate (a loop pass makes several: constants,
// results, copies for arguments), nearly all of the same two or three sizes, and each lives a
// few steps. The general allocator pays for its generality on every one of them; a free list
// per size hands a block back in a few instructions, inline at the caller.
//
// Each thread keeps its own lists, so no lock is taken: a block freed on another thread than
// the one that made it simply joins that thread's list. Blocks are cut from large regions that
// are never given back (valueblocks.cpp). Sanitizer builds keep every block in the general
// heap, where use after release is still seen.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

#include "utility/sanitizers.h"

namespace ostrel {

namespace valueblocks {

// A sanitizer must see every block come and go.
inline constexpr bool recycling = !vivuzaderez::sanitizedbuild;
// Sizes are rounded up to the step; larger blocks are not recycled. The values and handlers
// made here need no more than 8-byte alignment (the allocator checks), and a text handler with
// its counts takes 72 bytes: a step of 16 would waste 8 of them on every simple value.
inline constexpr size_t step = 8;
inline constexpr size_t classes = 32;

struct FreeBlock {
    FreeBlock* next;
};

// This thread's free lists, one per size class. Constant-initialised and with nothing to
// destroy, so an access needs no guard and values released late at exit still find them.
extern constinit thread_local FreeBlock* freelists[classes];

constexpr bool recycled(size_t size) {
    return recycling && size != 0 && size <= step * classes;
}
constexpr size_t sizeclassof(size_t size) {
    return (size + step - 1) / step - 1;
}

// A block for an empty list, cut from this thread's slice of a region; a size that is not
// recycled comes from the general heap.
void* allocateslow(size_t size);
void releaseslow(void* block) noexcept;

}  // namespace valueblocks

// A block of at least size bytes, aligned to 8 bytes; released by releasevalueblock with the
// same size.
inline void* allocatevalueblock(size_t size) {
    using namespace valueblocks;
    if (recycled(size)) {
        FreeBlock*& head = freelists[sizeclassof(size)];
        if (FreeBlock* block = head) {
            head = block->next;
            return block;
        }
    }
    return valueblocks::allocateslow(size);
}

inline void releasevalueblock(void* block, size_t size) noexcept {
    using namespace valueblocks;
    if (block == nullptr) return;
    if (!recycled(size)) {
        releaseslow(block);
        return;
    }
    FreeBlock*& head = freelists[sizeclassof(size)];
    auto* freed = static_cast<FreeBlock*>(block);
    freed->next = head;
    head = freed;
}

template <class T>
class ValueBlockAllocator {
public:
    using value_type = T;

    ValueBlockAllocator() noexcept = default;
    template <class Other>
    ValueBlockAllocator(const ValueBlockAllocator<Other>&) noexcept {}

    T* allocate(size_t count) {
        static_assert(alignof(T) <= 8, "value blocks are aligned to 8 bytes");
        if (count != 1) return static_cast<T*>(::operator new(count * sizeof(T)));
        return static_cast<T*>(allocatevalueblock(sizeof(T)));
    }
    void deallocate(T* block, size_t count) noexcept {
        if (count != 1) {
            ::operator delete(block);
            return;
        }
        releasevalueblock(block, sizeof(T));
    }

    template <class Other>
    bool operator==(const ValueBlockAllocator<Other>&) const noexcept {
        return true;
    }
};

template <class T, class... Arguments>
std::shared_ptr<T> makevalue(Arguments&&... arguments) {
    return std::allocate_shared<T>(ValueBlockAllocator<T>(), std::forward<Arguments>(arguments)...);
}

}  // namespace ostrel
