// The slot arrays of vectors: small ones from the general heap, large ones in mappings of their
// own that go back to the system the moment the array is freed.
//
// The program lets the heap keep freed blocks of up to 32 MiB for reuse (largepages.h), which
// speeds up the many small lists a script makes. A vector that grows to a million elements
// leaves a trail of freed arrays of half, a quarter, an eighth... of its size, and the heap
// would keep every one of them resident to the end. Mapped on their own, they are gone at once,
// without changing how the rest of the program's memory is kept.
//
// A sanitized build takes every array from the heap, as it takes every value block there
// (valueblocks.h): the sanitizer then sees each array come and go and guards its ends, and
// whatever counts the heap (the fuzz targets' budget) counts the arrays too.
#pragma once

#include <cstddef>
#include <new>
#include <vector>

#include "engine/values/datahandler.h"
#include "utility/sanitizers.h"

namespace ostrel {

// Arrays of this many bytes and more get a mapping of their own, where arrays are mapped at all.
inline constexpr size_t mappedslotbytes = size_t(1) << 20;
inline constexpr bool mapslots = !vivuzaderez::sanitizedbuild;

// At least bytes bytes, aligned for any slot; throws std::bad_alloc when there is no memory.
void* allocateslots(size_t bytes);
// Frees what allocateslots gave for the same byte count.
void releaseslots(void* block, size_t bytes) noexcept;

template <class T>
class SlotAllocator {
public:
    using value_type = T;

    SlotAllocator() noexcept = default;
    template <class Other>
    SlotAllocator(const SlotAllocator<Other>&) noexcept {}

    T* allocate(size_t count) {
        if (count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        return static_cast<T*>(allocateslots(count * sizeof(T)));
    }
    void deallocate(T* block, size_t count) noexcept { releaseslots(block, count * sizeof(T)); }

    template <class Other>
    bool operator==(const SlotAllocator<Other>&) const noexcept {
        return true;
    }
};

// The elements of a vector.
using OstrelObjectSlots = std::vector<OstrelObjectPtr, SlotAllocator<OstrelObjectPtr>>;

}  // namespace ostrel
