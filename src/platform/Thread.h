#pragma once

#include <cstdint>

namespace platform {

// Suspends the calling thread for at least the given time; 0 gives up the rest of its time slice.
void SleepMilliseconds(uint32_t milliseconds);

// Lets another ready thread run if there is one.
void YieldThread();

// The processor's spin-wait hint: one pause, for busy-wait loops that poll shared memory.
void PauseProcessor();

// The calling thread's system-wide identifier; never 0.
uint64_t CurrentThreadId();

} // namespace platform
