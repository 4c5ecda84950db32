#pragma once

// Asking for memory ahead of the walks over large trees.

namespace yxml {

// Asks for the cache line that holds the address. An instruction of its own, because the compiler
// may drop a loop whose only work is __builtin_prefetch: the fetches of an item's attribute nodes
// were gone from the optimised destruction.
inline void FetchLine(const void* address) {
#if defined(__x86_64__) || defined(__i386__)
    asm volatile("prefetcht0 %0" : : "m"(*static_cast<const char*>(address)));
#else
    __builtin_prefetch(address);
#endif
}

} // namespace yxml
