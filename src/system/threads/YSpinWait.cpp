#include "system/threads/YSpinWait.h"

namespace {

// The tries of SpinUntil's round before it gives the processor away: 64 without a pause, 256
// after one and 256 after four pauses.
constexpr uint32_t kShortRound = 64 + 256 + 256;
// With spinning kept up, 256 more tries at long pauses end the round.
constexpr uint32_t kLongRound = kShortRound + 256;

} // namespace

void SpinWaitWhileEqual(const std::atomic<int32_t>& watched, const std::atomic<int32_t>& compared,
                        bool keepSpinning) {
    const uint32_t limit = keepSpinning ? kLongRound : kShortRound;
    SpinUntil(
        [&](uint32_t number) {
            if (number >= limit) return true;
            return watched.load(std::memory_order_acquire) != compared.load(std::memory_order_acquire);
        },
        keepSpinning);
}

void SleepMilliseconds(uint32_t milliseconds) { platform::SleepMilliseconds(milliseconds); }
