#include "heap_pages.h"

#include <cstdint>
#include <cstdlib>
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

namespace paginor {

void ReserveLargeHeapPages() {
    constexpr size_t kStep = 64 << 20;
    constexpr uintptr_t kLargePage = 2 << 20;
    constexpr size_t kFromHeap = 1 << 20; // up to this, requests come from the heap
    // The heap then grows by a request and the step; a block of half the bound forces that now.
    if (mallopt(M_MMAP_THRESHOLD, kFromHeap) == 0 || mallopt(M_TRIM_THRESHOLD, 4 * kStep) == 0 ||
        mallopt(M_TOP_PAD, kStep) == 0)
        return;
    const auto start = reinterpret_cast<uintptr_t>(::sbrk(0));
    // Volatile: a compiler may drop a block that is freed unused.
    void* volatile block = std::malloc(kFromHeap / 2);
    std::free(block);
    const auto end = reinterpret_cast<uintptr_t>(::sbrk(0));
    const uintptr_t from = (start + kLargePage - 1) & ~(kLargePage - 1);
    if (end > from)
        ::madvise(reinterpret_cast<void*>(from), end - from, MADV_HUGEPAGE);
}

} // namespace paginor
