// Slot arrays from the heap or from mappings of their own, by size.
#include "engine/values/slotstorage.h"

#include <sys/mman.h>
#include <unistd.h>

namespace ostrel {

namespace {

bool ismappedsize(size_t bytes) {
    return mapslots && bytes >= mappedslotbytes;
}

size_t mappedlength(size_t bytes) {
    static const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

}  // namespace

void* allocateslots(size_t bytes) {
    if (!ismappedsize(bytes)) return ::operator new(bytes);
    const size_t length = mappedlength(bytes);
    void* block = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    // A growing vector touches every page of its new array at once: huge pages take one fault
    // where ordinary ones take 512. Only advice: without them the array works the same.
    madvise(block, length, MADV_HUGEPAGE);
    return block;
}

void releaseslots(void* block, size_t bytes) noexcept {
    if (block == nullptr) return;
    if (!ismappedsize(bytes)) {
        ::operator delete(block);
        return;
    }
    munmap(block, mappedlength(bytes));
}

}  // namespace ostrel
