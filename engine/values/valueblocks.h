// The memory of values: makevalue<T>(...) makes a shared object whose one block (the object
// with its reference counts) is recycled through a small free list instead of going back to
// the general heap.
//
// A script run makes and drops values at a great rate (a loop pass makes several: constants,
// results, copies for arguments), nearly all of the same two or three sizes, and each lives a
// few steps. The general allocator pays for its generality on every one of them; a free list
// per size hands a block back in a few instructions.
//
// Each thread keeps its own lists, so no lock is taken: a block freed on another thread than
// the one that made it simply joins that thread's list. Every block is an ordinary allocation
// of its own, so a list can always give its blocks back to the heap (when it is full, and when
// its thread ends) and a block may end up on any thread. Sanitizer builds keep every block in
// the general heap, where use after release is still seen.
#pragma once

#include <cstddef>
#include <memory>
#include <new>
#include <utility>

namespace ostrel {

// A block of at least size bytes, aligned to 8 bytes; released by releasevalueblock with the
// same size.
void* allocatevalueblock(size_t size);
void releasevalueblock(void* block, size_t size) noexcept;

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
