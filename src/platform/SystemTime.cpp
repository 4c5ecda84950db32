/*
 * Reads the system's clocks: the real-time clock split into calendar fields, and the monotonic
 * clock as a wrapping millisecond count.
 */
#include "platform/SystemTime.h"

#include <ctime>

namespace platform {

namespace {

SystemTime FromBrokenDown(const std::tm& tm, long nanoseconds) {
    SystemTime t;
    // The C library counts years from 1900 and months from 0, so 2024 arrives as 124.
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.microsecond = static_cast<int>(nanoseconds / 1000);
    t.dayOfWeek = tm.tm_wday;
    return t;
}

timespec Now(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now;
}

} // namespace

SystemTime LocalTime() {
    const timespec now = Now(CLOCK_REALTIME);
    std::tm tm{};
    localtime_r(&now.tv_sec, &tm);
    return FromBrokenDown(tm, now.tv_nsec);
}

SystemTime UtcTime() {
    const timespec now = Now(CLOCK_REALTIME);
    std::tm tm{};
    gmtime_r(&now.tv_sec, &tm);
    return FromBrokenDown(tm, now.tv_nsec);
}

uint32_t MonotonicMilliseconds() {
    const timespec now = Now(CLOCK_MONOTONIC);
    const uint64_t ms =
        static_cast<uint64_t>(now.tv_sec) * 1000u + static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // The sum is made in 64 bits and only then cut to its low 32, so 4294967297 ms gives 1.
    return static_cast<uint32_t>(ms);
}

} // namespace platform
