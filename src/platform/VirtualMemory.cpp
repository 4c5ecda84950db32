/*
 * Manages address space in the steps reserve, commit, decommit and release. ReserveMemory maps
 * pages that cannot be touched and notes their length in a table under a mutex; CommitMemory and
 * DecommitMemory switch access to pages inside such a region; ReleaseMemory looks the length up
 * again to unmap the whole. Commit and decommit do not consult the table.
 */
#include "platform/VirtualMemory.h"

#include "platform/LastError.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <map>
#include <mutex>

#include <sys/mman.h>
#include <unistd.h>

namespace platform {

namespace {

// munmap needs the length that the caller of ReleaseMemory does not pass, so each region's size is kept
// here from reservation to release.
struct RegionTable {
    std::mutex lock;
    std::map<uintptr_t, size_t> sizes;
};

RegionTable& Regions() {
    static RegionTable table;
    return table;
}

std::atomic<size_t> g_pageSize{0};

// The pages that cover [address, address + size): the start is rounded down, the end up.
struct PageRange {
    void* start;
    size_t length;
};

// With 4096-byte pages, 2 bytes at 0x1FFF cover 0x1000 to 0x3000, two pages. The masks need a page
// size that is a power of two. As the range grows outwards, a decommit also drops the neighbouring
// bytes on its edge pages.
PageRange CoveringPages(void* address, size_t size) {
    const uintptr_t page = PageSize();
    const uintptr_t begin = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(address) + size + page - 1) & ~(page - 1);
    return {reinterpret_cast<void*>(begin), end - begin};
}

bool Fail() {
    SetLastErrorFromErrno();
    return false;
}

} // namespace

// Threads that race on the first call store the same value, so relaxed order is enough.
size_t PageSize() {
    size_t size = g_pageSize.load(std::memory_order_relaxed);
    if (size == 0) {
        const long queried = sysconf(_SC_PAGESIZE);
        size = queried > 0 ? static_cast<size_t>(queried) : 4096;
        g_pageSize.store(size, std::memory_order_relaxed);
    }
    return size;
}

void* ReserveMemory(size_t size) {
    const size_t page = PageSize();
    // The second test keeps the rounding below from wrapping around to a tiny length.
    if (size == 0 || size > SIZE_MAX - page) {
        SetLastError(EINVAL);
        return nullptr;
    }
    const size_t rounded = (size + page - 1) & ~(page - 1);
    void* base = mmap(nullptr, rounded, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (base == MAP_FAILED) {
        SetLastErrorFromErrno();
        return nullptr;
    }
    RegionTable& regions = Regions();
    std::lock_guard<std::mutex> guard(regions.lock);
    regions.sizes[reinterpret_cast<uintptr_t>(base)] = rounded;
    return base;
}

bool CommitMemory(void* address, size_t size) {
    if (size == 0) return true;
    const PageRange range = CoveringPages(address, size);
    return mprotect(range.start, range.length, PROT_READ | PROT_WRITE) == 0 || Fail();
}

bool DecommitMemory(void* address, size_t size) {
    if (size == 0) return true;
    const PageRange range = CoveringPages(address, size);
    if (mprotect(range.start, range.length, PROT_NONE) != 0) return Fail();
    // Removing access alone would keep the memory in use; this gives the pages back, and they read
    // as zeros once committed again.
    return madvise(range.start, range.length, MADV_DONTNEED) == 0 || Fail();
}

bool ReleaseMemory(void* base) {
    if (!base) return true;
    size_t size = 0;
    {
        RegionTable& regions = Regions();
        std::lock_guard<std::mutex> guard(regions.lock);
        const auto it = regions.sizes.find(reinterpret_cast<uintptr_t>(base));
        if (it == regions.sizes.end()) {
            SetLastError(EINVAL);
            return false;
        }
        size = it->second;
        // The entry goes before the unmapping: once unmapped, the address may be handed to another
        // thread's reservation, whose new entry would then be erased.
        regions.sizes.erase(it);
    }
    return munmap(base, size) == 0 || Fail();
}

bool PrefaultForReading(const void* address, size_t size) {
#ifdef MADV_POPULATE_READ
    if (size == 0) return true;
    const uintptr_t page = PageSize();
    // madvise demands a page-aligned start but rounds the length up itself, so the end stays as it
    // is.
    const uintptr_t start = reinterpret_cast<uintptr_t>(address) & ~(page - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(address) + size;
    return madvise(reinterpret_cast<void*>(start), end - start, MADV_POPULATE_READ) == 0;
#else
    (void)address;
    (void)size;
    return false;
#endif
}

} // namespace platform
