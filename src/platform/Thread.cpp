#include "platform/Thread.h"

#include <cerrno>
#include <ctime>

#include <immintrin.h>
#include <sched.h>
#include <unistd.h>

namespace platform {

void SleepMilliseconds(uint32_t milliseconds) {
    if (milliseconds == 0) {
        YieldThread();
        return;
    }
    timespec left{static_cast<time_t>(milliseconds / 1000u),
                  static_cast<long>(milliseconds % 1000u) * 1000000L};
    // A signal handler interrupts the sleep; the rest is slept so the caller gets the full time.
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void YieldThread() { sched_yield(); }

void PauseProcessor() { _mm_pause(); }

uint64_t CurrentThreadId() {
    thread_local const uint64_t t_id = static_cast<uint64_t>(gettid());
    return t_id;
}

} // namespace platform
