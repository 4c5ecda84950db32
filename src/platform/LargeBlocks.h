#pragma once

#include <cstddef>

namespace platform {

// Advises the system to back a large heap block with huge pages where it can, so that filling it
// costs a page fault per 2 MiB instead of one per 4 KiB. Only advice: blocks below a few
// megabytes, or a system without huge pages, are left as they are.
void AdviseLargeBlock(void* block, size_t bytes) noexcept;

} // namespace platform
