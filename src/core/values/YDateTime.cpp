// Calendar time stamps: the system clock, day counts from the start of year 1 and their inverse.

#include "core/values/YDateTime.h"
#include "core/YException.h"
#include "core/format/YFormatScanner.h"
#include "core/format/YFormatter.h"
#include "core/text/YString.h"

#include "platform/SystemTime.h"

#include <algorithm>

namespace {

constexpr int32_t kDaysBeforeMonth[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kMicrosecondsPerSecond = 1000000;

bool IsLeapYear(int64_t year) { return year > 0 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// Days since 0001-01-01. Months out of range count as the nearest real month; the day is taken as
// it is, so a day 40 runs into the next month.
int64_t DayCount(const YDate& date) {
    const int64_t y = date.year;
    const int32_t month = std::clamp<int32_t>(date.month, 1, 12);
    return 365 * y + (y - 1) / 4 - (y - 1) / 100 + (y - 1) / 400 +
           kDaysBeforeMonth[IsLeapYear(y)][month - 1] + date.day - 366;
}

// The seconds from 0001-01-01 to 1970-01-01.
constexpr int64_t kSecondsBeforeFileTimes = 62135596800;

// The stamps a file time can hold: the system's file clock starts in 1601.
bool IsFileDate(const YDateTime& stamp) {
    static constexpr int32_t kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const YDate& date = stamp.date;
    if (date.year < 1601 || date.month < 1 || date.month > 12 || date.day < 1) return false;
    const int32_t days = kMonthDays[date.month - 1] + (date.month == 2 && IsLeapYear(date.year) ? 1 : 0);
    return date.day <= days && stamp.time.hour < 24 && stamp.time.minute < 60 && stamp.time.second < 60;
}

int64_t SecondOfDay(const YTime& time) { return time.hour * 3600 + time.minute * 60 + time.second; }

int64_t FloorDivide(int64_t value, int64_t divisor) {
    const int64_t quotient = value / divisor;
    return quotient - (value % divisor < 0 ? 1 : 0);
}

// The inverse of DayCount for every year from 1 on, by 400-year cycles counted from 0000-03-01 so
// that the leap day ends a cycle's year.
YDate DateOfDayCount(int64_t days) {
    const int64_t shifted = days + 306; // 0000-03-01 is day -306
    const int64_t era = FloorDivide(shifted, 146097);
    const int64_t dayOfEra = shifted - era * 146097;
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    YDate date;
    date.day = static_cast<uint8_t>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    date.month = static_cast<uint8_t>(monthFromMarch < 10 ? monthFromMarch + 3 : monthFromMarch - 9);
    // The field is 16 bits wide: years beyond it wrap.
    date.year = static_cast<int16_t>(era * 400 + yearOfEra + (date.month <= 2 ? 1 : 0));
    return date;
}

YDateTime FromSystemTime(const platform::SystemTime& now) {
    YDateTime stamp;
    stamp.time.hour = static_cast<uint8_t>(now.hour);
    stamp.time.minute = static_cast<uint8_t>(now.minute);
    stamp.time.second = static_cast<uint8_t>(now.second);
    // The clock is read to the millisecond.
    stamp.time.microseconds = now.microsecond / 1000 * 1000;
    stamp.date.year = static_cast<int16_t>(now.year);
    stamp.date.month = static_cast<uint8_t>(now.month);
    stamp.date.day = static_cast<uint8_t>(now.day);
    return stamp;
}

// The stored form "YYYY-MM-DD hh:mm:ss" read directly, as the scanners read it; false for any
// other text. Package databases hold thousands of such times, and the scanners' generality costs
// more than the rest of reading a package's entry. Units are 8-bit (borrowed) or UTF-16 codes.
template <class Unit>
bool ReadPlainDateTimeUnits(const Unit* chars, int32_t length, YDate& date, YTime& time) {
    if (length != 19) return false;
    if (chars[4] != u'-' || chars[7] != u'-' || chars[10] != u' ' || chars[13] != u':' || chars[16] != u':')
        return false;
    uint32_t notDigit = 0;
    const auto number = [&](int32_t first, int32_t count) {
        uint32_t value = 0;
        for (int32_t i = first; i < first + count; ++i) {
            const uint32_t digit = static_cast<uint32_t>(chars[i]) - u'0'; // wraps below '0'
            notDigit |= digit > 9 ? 1u : 0u;
            value = value * 10 + digit;
        }
        return value;
    };
    const uint32_t year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const uint32_t hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    if (notDigit != 0) return false;
    date.year = static_cast<int16_t>(year);
    date.month = static_cast<uint8_t>(month);
    date.day = static_cast<uint8_t>(day);
    time.hour = static_cast<uint8_t>(hour);
    time.minute = static_cast<uint8_t>(minute);
    time.second = static_cast<uint8_t>(second);
    time.microseconds = 0;
    return true;
}

bool ReadPlainDateTime(const YString& text, YDate& date, YTime& time) {
    return text.VisitText(
        [&](const auto* chars, int32_t length) { return ReadPlainDateTimeUnits(chars, length, date, time); });
}

} // namespace

YDateTime::YDateTime(const YString& text) {
    if (ReadPlainDateTime(text, date, time)) return;
    YString trimmed = text;
    trimmed.TrimLeft();
    trimmed.TrimRight();
    const int32_t blank = trimmed.Find(" ");
    if (blank < 0) throw YException("Invalid datetime format.", YErrorCode::General);
    date = DateFromText(trimmed.Mid(0, blank));
    time = TimeFromText(trimmed.Mid(blank + 1, trimmed.GetLength() - blank - 1));
}

void YDateTime::SetToLocalTime() { *this = FromSystemTime(platform::LocalTime()); }

void YDateTime::SetToSystemTime() { *this = FromSystemTime(platform::UtcTime()); }

void YDateTime::ToText(YString& text) const {
    YString timeText;
    DateToText(date, text);
    TimeToText(time, false, timeText);
    text.Append(u' ');
    text.Append(timeText);
}

int64_t YDateTime::ToMicroseconds() const {
    return DayCount(date) * kSecondsPerDay * kMicrosecondsPerSecond +
           SecondOfDay(time) * kMicrosecondsPerSecond + time.microseconds;
}

int64_t YDateTime::ToSeconds() const { return DayCount(date) * kSecondsPerDay + SecondOfDay(time); }

bool YDateTime::ToFileTime(int64_t& fileTime) const {
    YDateTime tried = *this;
    tried.time.microseconds = 0;
    for (int32_t lowered = 0; lowered <= 3; ++lowered) {
        if (IsFileDate(tried)) {
            fileTime = tried.ToSeconds() - kSecondsBeforeFileTimes;
            return true;
        }
        if (tried.date.day <= 1) return false;
        --tried.date.day;
    }
    return false;
}

void YDateTime::SetFromSeconds(int64_t seconds) {
    // Floor division keeps the time of day in range even for a count before year 1.
    const int64_t days = FloorDivide(seconds, kSecondsPerDay);
    const int64_t rest = seconds - days * kSecondsPerDay;
    time.hour = static_cast<uint8_t>(rest / 3600);
    time.minute = static_cast<uint8_t>(rest / 60 % 60);
    time.second = static_cast<uint8_t>(rest % 60);
    time.microseconds = 0;
    date = DateOfDayCount(days);
}

int32_t YDateTime::Compare(const YDateTime& other) const {
    const int64_t mine = ToMicroseconds(), theirs = other.ToMicroseconds();
    return mine < theirs ? -1 : (mine > theirs ? 1 : 0);
}

void DateToText(const YDate& date, YString& text) {
    text = YFormatter("{0:04}-{1:02}-{2:02}")
               .AddInteger(date.year)
               .AddInteger(date.month)
               .AddInteger(date.day)
               .GetResult();
}

void TimeToText(const YTime& time, bool withMicroseconds, YString& text) {
    if (!withMicroseconds) {
        text = YFormatter("{0:02}:{1:02}:{2:02}")
                   .AddInteger(time.hour)
                   .AddInteger(time.minute)
                   .AddInteger(time.second)
                   .GetResult();
        return;
    }
    text = YFormatter("{0:02}:{1:02}:{2:02}.{3}")
               .AddInteger(time.hour)
               .AddInteger(time.minute)
               .AddInteger(time.second)
               .AddInteger(time.microseconds)
               .GetResult();
}

YDate DateFromText(const YString& text) {
    YDate date;
    YFormatScanner("{0:04}-{1:02}-{2:02}", text).ReadInt16(date.year).ReadInt8(date.month).ReadInt8(date.day);
    return date;
}

YTime TimeFromText(const YString& text) {
    YTime time;
    YFormatScanner("{0:02}:{1:02}:{2:02}.{3}", text)
        .ReadInt8(time.hour)
        .ReadInt8(time.minute)
        .ReadInt8(time.second)
        .ReadInt32(time.microseconds);
    return time;
}
