#pragma once

#include "core/Forward.h"

#include <cstdint>

// The time of day inside a time stamp. Fields are not range-checked: whatever a text or a caller
// puts there is kept.
struct YTime {
    uint8_t hour = 0;
    uint8_t minute = 0;
    uint8_t second = 0;
    int32_t microseconds = 0;
};

// The Gregorian date inside a time stamp; month 1 to 12, day of the month. Not range-checked.
struct YDate {
    int16_t year = 1980;
    uint8_t month = 1;
    uint8_t day = 1;
};

// A calendar time stamp: a time of day with microseconds and a Gregorian date, by default
// 1980-01-01 00:00:00.000000. Counts run from 0001-01-01 00:00:00 in the proleptic Gregorian
// calendar; years of 0 or less count as common years.
struct YDateTime {
    YTime time;
    YDate date;

    YDateTime() = default;

    void SetToLocalTime();
    void SetToSystemTime(); // UTC

    int64_t ToMicroseconds() const;
    int64_t ToSeconds() const; // microseconds ignored
    // The date and time that many seconds after 0001-01-01 00:00:00; microseconds become 0.
    void SetFromSeconds(int64_t seconds);
    // -1 when this stamp is earlier than the other, 1 when later, 0 when equal (to the microsecond).
    int32_t Compare(const YDateTime& other) const;
};
