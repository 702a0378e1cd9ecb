// The per-thread free lists behind makevalue.
#include "engine/values/valueblocks.h"

#include <cstdint>

#include "utility/sanitizers.h"

namespace ostrel {

namespace {

// A sanitizer must see every block come and go.
constexpr bool recycling = !vivuzaderez::sanitizedbuild;

// Sizes are rounded up to the step; larger blocks are not recycled.
constexpr size_t step = 16;
constexpr size_t classes = 16;
// A list stops taking blocks beyond this: a script that drops a million values at once gives
// most of them back to the heap.
constexpr uint32_t longestlist = 1 << 15;

struct FreeBlock {
    FreeBlock* next;
};

class FreeLists {
public:
    ~FreeLists() {
        for (FreeBlock*& head : heads) {
            while (head != nullptr) {
                FreeBlock* block = head;
                head = block->next;
                ::operator delete(block);
            }
        }
        ended = true;
    }

    void* take(size_t sizeclass) {
        FreeBlock* block = heads[sizeclass];
        if (block == nullptr) return nullptr;
        heads[sizeclass] = block->next;
        --counts[sizeclass];
        return block;
    }

    bool keep(void* memory, size_t sizeclass) {
        // After the thread's lists are gone (values dropped by later destructors at exit),
        // blocks go straight back to the heap.
        if (ended || counts[sizeclass] >= longestlist) return false;
        auto* block = static_cast<FreeBlock*>(memory);
        block->next = heads[sizeclass];
        heads[sizeclass] = block;
        ++counts[sizeclass];
        return true;
    }

private:
    FreeBlock* heads[classes] = {};
    uint32_t counts[classes] = {};
    bool ended = false;
};

thread_local FreeLists lists;

size_t sizeclassof(size_t size) {
    return (size + step - 1) / step - 1;
}

}  // namespace

void* allocatevalueblock(size_t size) {
    if (!recycling || size == 0 || size > step * classes) return ::operator new(size);
    const size_t sizeclass = sizeclassof(size);
    if (void* block = lists.take(sizeclass)) return block;
    return ::operator new((sizeclass + 1) * step);
}

void releasevalueblock(void* block, size_t size) noexcept {
    if (block == nullptr) return;
    if (!recycling || size == 0 || size > step * classes || !lists.keep(block, sizeclassof(size))) {
        ::operator delete(block);
    }
}

}  // namespace ostrel
