#pragma once

#include <cstddef>

namespace platform {

// The size of a virtual memory page in bytes.
size_t PageSize();

// Reserves address space of the given size (rounded up to whole pages) with nothing committed.
// Returns null, with the last error set, when the system refuses or the size is 0.
void* ReserveMemory(size_t size);

// Makes the pages that cover [address, address + size) of a reserved region readable and writable.
// Newly committed pages read as zero.
bool CommitMemory(void* address, size_t size);

// Gives the pages that cover [address, address + size) back to the system; they stay reserved and
// read as zero when committed again.
bool DecommitMemory(void* address, size_t size);

// Releases a whole region given by the base address that ReserveMemory returned. A null address does
// nothing; an address that is not a region's base fails with EINVAL.
bool ReleaseMemory(void* base);

// Maps the pages that cover [address, address + size) of a readable mapping in one call, so that a
// write from them does not fault on each page in turn. Only advice: false when the system cannot.
bool PrefaultForReading(const void* address, size_t size);

} // namespace platform
