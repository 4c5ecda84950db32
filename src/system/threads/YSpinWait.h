#pragma once

#include "platform/Thread.h"

#include <atomic>
#include <cstdint>

// The framework's wait for a condition that another thread makes true soon: tries back to back,
// then with growing pauses between tries, then gives the processor away (or, with spin set, keeps
// to long pauses) and starts again. No system call is made for the first 576 tries, so a lock
// held for a few hundred cycles costs none.
//
// try_ is called with the number of the try, counted from 0, and returns true to end the wait.
template <class Try> void SpinUntil(Try&& try_, bool spin) {
    auto pause = [](int32_t count) {
        for (int32_t i = 0; i < count; ++i) platform::PauseProcessor();
    };
    uint32_t number = 0;
    for (;;) {
        for (int32_t i = 0; i < 64; ++i)
            if (try_(number++)) return;
        for (int32_t i = 0; i < 256; ++i) {
            pause(1);
            if (try_(number++)) return;
        }
        for (int32_t i = 0; i < 256; ++i) {
            pause(4);
            if (try_(number++)) return;
        }
        if (!spin) {
            platform::YieldThread();
            continue;
        }
        for (int32_t i = 0; i < 255; ++i) {
            pause(16);
            if (try_(number++)) return;
        }
    }
}

// Waits while the watched value equals the compared one, as SpinUntil does, and returns when
// they differ or when the tries of one round are used up: with keepSpinning clear after giving
// the processor away once, with it set after 256 further tries at long pauses. Callers that must
// see a change call it in a loop.
void SpinWaitWhileEqual(const std::atomic<int32_t>& watched, const std::atomic<int32_t>& compared,
                        bool keepSpinning);

// Suspends the calling thread for at least the given time; 0 gives up the rest of its time slice.
void SleepMilliseconds(uint32_t milliseconds);
