// Ranges mapped from the system, over-mapped by one large page and trimmed so that they start
// on a large-page boundary, which the kernel needs before it can back them with huge pages.
#include "utility/largepages.h"

#include <sys/mman.h>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <cstdint>

namespace vivuzaderez {

void* mapregion(size_t size) {
    const size_t length = (size + largepagesize - 1) / largepagesize * largepagesize;
    const size_t mappedlength = length + largepagesize;
    void* mapped = mmap(nullptr, mappedlength, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (mapped == MAP_FAILED) return nullptr;
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    const uintptr_t aligned = (start + largepagesize - 1) & ~(uintptr_t(largepagesize) - 1);
    const uintptr_t end = start + mappedlength;
    if (aligned > start) munmap(mapped, aligned - start);
    if (end > aligned + length)
        munmap(reinterpret_cast<void*>(aligned + length), end - aligned - length);
    // Only advice: where huge pages are off, the range works with ordinary pages.
    madvise(reinterpret_cast<void*>(aligned), length, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void keeplargeblocksinheap() {
#if defined(__GLIBC__)
    // 32 MiB is the largest mapping threshold the allocator accepts on 64-bit systems.
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_TOP_PAD, 16 << 20);
#endif
}

}  // namespace vivuzaderez
