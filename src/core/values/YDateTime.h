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
    // A date, a blank and a time ('2024-05-09 13:05:09', white space around it ignored). Fields
    // the text does not reach keep their defaults and a field without digits becomes 0. Throws
    // YException "Invalid datetime format." (code 0) when the text holds no blank.
    explicit YDateTime(const YString& text);

    void SetToLocalTime();
    void SetToSystemTime(); // UTC

    // '2024-05-09 13:05:09', without microseconds.
    void ToText(YString& text) const;

    int64_t ToMicroseconds() const;
    int64_t ToSeconds() const; // microseconds ignored
    // The date and time that many seconds after 0001-01-01 00:00:00; microseconds become 0.
    void SetFromSeconds(int64_t seconds);
    // -1 when this stamp is earlier than the other, 1 when later, 0 when equal (to the microsecond).
    int32_t Compare(const YDateTime& other) const;
    // The file time of this stamp: UTC seconds since 1970-01-01, microseconds dropped. A day the
    // month does not have is lowered by up to 3 (31 April becomes 30 April, 31 February 28 or 29
    // February); false, leaving the result alone, when even that gives no date a file may carry.
    bool ToFileTime(int64_t& fileTime) const;
};

// '2024-05-09'.
void DateToText(const YDate& date, YString& text);
// '13:05:09'; with the microseconds '13:05:09.5' for 5 microseconds (a plain count, not a fraction).
void TimeToText(const YTime& time, bool withMicroseconds, YString& text);
// Read from 1980-01-01 on: year, month and day as far as the text reaches.
YDate DateFromText(const YString& text);
// Read from 00:00:00.000000 on: hour, minute, second and microseconds as far as the text reaches.
YTime TimeFromText(const YString& text);
