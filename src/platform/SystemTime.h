#pragma once

#include <cstdint>

namespace platform {

// A calendar time broken into its fields.
struct SystemTime {
    int year = 0;        // e.g. 2024
    int month = 0;       // 1 to 12
    int day = 0;         // 1 to 31
    int hour = 0;        // 0 to 23
    int minute = 0;      // 0 to 59
    int second = 0;      // 0 to 60 (a leap second)
    int microsecond = 0; // 0 to 999999
    int dayOfWeek = 0;   // 0 Sunday to 6 Saturday
};

// The current time in the local time zone, and in UTC.
SystemTime LocalTime();
SystemTime UtcTime();

// Milliseconds of a monotonic clock with an arbitrary origin; wraps around every 2^32 ms (49.7 days),
// so callers compare by unsigned difference.
uint32_t MonotonicMilliseconds();

} // namespace platform
