#pragma once

#include <cstddef>
#include <memory>

namespace platform {

// Advises the system to back a large heap block with huge pages where it can, so that filling it
// costs a page fault per 2 MiB instead of one per 4 KiB. Only advice: blocks below a few
// megabytes, or a system without huge pages, are left as they are.
void AdviseLargeBlock(void* block, size_t bytes) noexcept;

// A block of at least the given size, 2 MiB aligned and advised as above, mapped fresh from the
// system: the system hands it out zero-filled, so no one has to clear it again. The block is
// unmapped when the last owner lets it go; null when the system refuses it.
std::shared_ptr<void> MapZeroedLargeBlock(size_t bytes) noexcept;

} // namespace platform
