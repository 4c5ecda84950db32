/*
 * Checks date-time stamps: their conversion to and from seconds since 1 January of year 1, their
 * comparison, their texts, the system clock readings and the conversion to file times. Most tests
 * build a stamp from plain numbers and compare either its count or its single fields. Both views
 * are needed, because a count clamps the month and so hides differences that the fields show.
 * Reading a text splits it at a blank into a date and a time part, and each part keeps its
 * defaults where its text stops.
 */
#include "core/values/YDateTime.h"
#include "core/YException.h"
#include "core/text/YString.h"

#include "support/TextTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Builds a stamp without any range check, so tests can pass month 13 or hour 25. The casts wrap
// silently, though: a year must fit 16 signed bits, and the month, day and time fields must stay
// within 0 to 255.
YDateTime Stamp(int year, int month, int day, int hour = 0, int minute = 0, int second = 0,
                int microseconds = 0) {
    YDateTime stamp;
    stamp.date = {static_cast<int16_t>(year), static_cast<uint8_t>(month), static_cast<uint8_t>(day)};
    stamp.time = {static_cast<uint8_t>(hour), static_cast<uint8_t>(minute), static_cast<uint8_t>(second),
                  microseconds};
    return stamp;
}

// Compares the fields as stored. 2024-00-01 and 2024-01-01 give the same count of seconds but
// differ here.
bool SameDate(const YDate& a, const YDate& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

TEST(YDateTime, DefaultIs1980) {
    const YDateTime stamp;
    EXPECT_TRUE(SameDate(stamp.date, {1980, 1, 1}));
    EXPECT_EQ(stamp.time.hour + stamp.time.minute + stamp.time.second + stamp.time.microseconds, 0);
    // 719162 days lead from year 1 to 1970, and 3652 more to 1980, which makes 722814.
    EXPECT_EQ(stamp.ToSeconds(), 722814LL * 86400);
}

TEST(YDateTime, SecondsAndMicrosecondsSinceYearOne) {
    const struct {
        YDateTime stamp;
        int64_t seconds;
    } cases[] = {
        {Stamp(1, 1, 1), 0},
        {Stamp(1970, 1, 1), 62135596800},
        {Stamp(2000, 1, 1), 730119LL * 86400},
        {Stamp(2000, 2, 29, 12), 63087422400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.stamp.ToSeconds(), c.seconds) << c.stamp.date.year;
        EXPECT_EQ(c.stamp.ToMicroseconds(), c.seconds * 1000000) << c.stamp.date.year;
    }
    const YDateTime stamp = Stamp(2024, 5, 9, 13, 5, 9, 250);
    EXPECT_EQ(stamp.ToMicroseconds(), stamp.ToSeconds() * 1000000 + 250);
}

TEST(YDateTime, DayCountAgreesWithTheCLibraryCalendar) {
    // timegm counts from 1970 in the same proleptic Gregorian calendar.
    for (int year : {1970, 1999, 2000, 2023, 2024, 2100, 2400}) {
        for (int month = 1; month <= 12; ++month) {
            std::tm tm{};
            tm.tm_year = year - 1900;
            tm.tm_mon = month - 1;
            // Day 28 exists in every month, so timegm has nothing to carry into the next month.
            tm.tm_mday = 28;
            tm.tm_hour = 23;
            tm.tm_min = 59;
            tm.tm_sec = 58;
            // 62135596800 is 719162 days of 86400 seconds, the distance from year 1 to the 1970
            // epoch of timegm.
            EXPECT_EQ(Stamp(year, month, 28, 23, 59, 58).ToSeconds(), 62135596800 + timegm(&tm))
                << year << "-" << month;
        }
    }
}

TEST(YDateTime, OutOfRangeFieldsAreCountedAsTheyStand) {
    // Months clamp to 1..12; the day is taken as it is; year 0 and before count as common years.
    EXPECT_EQ(Stamp(2001, 13, 1).ToSeconds(), Stamp(2001, 12, 1).ToSeconds());
    EXPECT_EQ(Stamp(2001, 0, 1).ToSeconds(), Stamp(2001, 1, 1).ToSeconds());
    // January has 31 days, so day 40 is 9 February.
    EXPECT_EQ(Stamp(2001, 1, 40).ToSeconds(), Stamp(2001, 2, 9).ToSeconds());
    EXPECT_EQ(Stamp(0, 1, 1).ToSeconds(), -365 * 86400);
    // January and February of year 0 count 31 + 28 = 59 days. A leap year 0 would give 60.
    EXPECT_EQ(Stamp(0, 3, 1).ToSeconds(), (-365 + 59) * 86400);
}

TEST(YDateTime, SetFromSecondsInvertsEveryDayOfYearsOneTo9999) {
    // Every date in turn is one day after the one before, and comes back from its count.
    int64_t expected = Stamp(1, 1, 1, 13, 5, 9).ToSeconds();
    // Failures are counted and reported once with the first bad date, since one expectation for
    // each of over three million days could flood the output.
    int failures = 0;
    YDateTime firstFailure;
    for (int year = 1; year <= 9999; ++year) {
        const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
        const int lengths[12] = {31, leap ? 29 : 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        for (int month = 1; month <= 12; ++month) {
            // The expected count grows with the day loop and is not reset between months or years,
            // so a wrong month length or leap rule shows up on the next date.
            for (int day = 1; day <= lengths[month - 1]; ++day, expected += 86400) {
                const YDateTime original = Stamp(year, month, day, 13, 5, 9);
                YDateTime back;
                // A leftover value that SetFromSeconds has to clear; Compare sees microseconds and
                // would report a difference.
                back.time.microseconds = 77;
                back.SetFromSeconds(expected);
                // Tests both directions: the date must give the running count, and the count must
                // give back the date.
                if (original.ToSeconds() != expected || back.Compare(original) != 0) {
                    if (failures++ == 0) firstFailure = original;
                }
            }
        }
    }
    EXPECT_EQ(failures, 0) << "first at " << firstFailure.date.year << "-" << int(firstFailure.date.month)
                           << "-" << int(firstFailure.date.day);
}

TEST(YDateTime, SetFromSecondsSplitsTheTimeOfDay) {
    YDateTime stamp;
    stamp.SetFromSeconds(Stamp(3016, 1, 1, 23, 59, 59).ToSeconds());
    EXPECT_TRUE(SameDate(stamp.date, {3016, 1, 1}));
    EXPECT_EQ(stamp.time.hour, 23);
    EXPECT_EQ(stamp.time.minute, 59);
    EXPECT_EQ(stamp.time.second, 59);
    // The last day of a leap year lies 1460 days after the start of year 1. Dividing 1460 by 365
    // gives exactly 4 whole years, which would wrongly land in year 5.
    stamp.SetFromSeconds(Stamp(4, 12, 31).ToSeconds());
    EXPECT_TRUE(SameDate(stamp.date, {4, 12, 31}));
    // A count before year 1 still gives a time of day in range.
    stamp.SetFromSeconds(-1);
    // -1 is the last second of the day before year 1, 23:59:59. A plain C++ remainder would be
    // negative here.
    EXPECT_EQ(stamp.time.hour, 23);
    EXPECT_EQ(stamp.time.second, 59);
}

TEST(YDateTime, CompareSeesMicroseconds) {
    const YDateTime early = Stamp(2024, 5, 9, 13, 5, 9, 1);
    const YDateTime late = Stamp(2024, 5, 9, 13, 5, 9, 2);
    EXPECT_EQ(early.Compare(late), -1);
    EXPECT_EQ(late.Compare(early), 1);
    EXPECT_EQ(late.Compare(late), 0);
    // The two stamps differ by one microsecond only, which the count of seconds drops.
    EXPECT_EQ(early.ToSeconds(), late.ToSeconds());
    EXPECT_EQ(Stamp(0, 1, 1).Compare(Stamp(1, 1, 1)), -1);
}

TEST(YDateTime, ClockReadingsAreRealDatesToTheMillisecond) {
    YDateTime local, utc;
    // The two clocks are read one after the other, so the comparison below allows a minute on top
    // of the largest zone offset.
    local.SetToLocalTime();
    utc.SetToSystemTime();
    for (const YDateTime* stamp : {&local, &utc}) {
        EXPECT_GE(stamp->date.year, 2020);
        EXPECT_GE(stamp->date.month, 1);
        EXPECT_LE(stamp->date.month, 12);
        EXPECT_LE(stamp->time.hour, 23);
        EXPECT_EQ(stamp->time.microseconds % 1000, 0);
    }
    // Time zones lie within 14 hours of UTC.
    EXPECT_LE(std::abs(local.ToSeconds() - utc.ToSeconds()), 14 * 3600 + 60);
}

TEST(YDateTime, TextsOfStampsDatesAndTimes) {
    // Starts with old content to show that ToText replaces the text instead of appending to it.
    YString text("stale");
    YDateTime().ToText(text);
    EXPECT_EQ(Text(text), u"1980-01-01 00:00:00");
    // The microseconds are cut off, not rounded: 999999 still prints second 09.
    Stamp(2024, 5, 9, 13, 5, 9, 999999).ToText(text);
    EXPECT_EQ(Text(text), u"2024-05-09 13:05:09");
    DateToText({5, 12, 31}, text);
    EXPECT_EQ(Text(text), u"0005-12-31");

    // Microseconds print as a plain number without leading zeros, so 40 gives ".40" and 5 gives
    // ".5". The digits are a count, not a decimal fraction.
    const struct {
        int32_t microseconds;
        bool withMicroseconds;
        const char16_t* expected;
    } times[] = {
        {500000, true, u"01:02:03.500000"}, {40, true, u"01:02:03.40"}, {5, true, u"01:02:03.5"},
        {0, true, u"01:02:03.0"},           {40, false, u"01:02:03"},
    };
    for (const auto& c : times) {
        TimeToText({1, 2, 3, c.microseconds}, c.withMicroseconds, text);
        EXPECT_EQ(Text(text), c.expected);
    }
}

TEST(YDateTime, ReadFromTextKeepsDefaultsWhereTheTextStops) {
    // The digits after the point are read as a count of microseconds, so ".25" means 25. In "x y"
    // the year becomes 0 and ends the date, which leaves month and day at 1.
    const struct {
        YString text;
        YDateTime expected;
    } cases[] = {
        {"2024-05-09 13:05:09", Stamp(2024, 5, 9, 13, 5, 9)},
        {"  2024-05-09 13:05:09  ", Stamp(2024, 5, 9, 13, 5, 9)},
        {"2024-05-09 13:05:09.25", Stamp(2024, 5, 9, 13, 5, 9, 25)},
        {"2024-05-09 13", Stamp(2024, 5, 9, 13)},
        {"2024-5-9 7:3:1", Stamp(2024, 5, 9, 7, 3, 1)},
        {"2024 13:05:09", Stamp(2024, 1, 1, 13, 5, 9)},
        {"x y", Stamp(0, 1, 1)},
        // A field without digits becomes 0 and ends the reading of its part.
        {"2024-xx-09 13:05:09", Stamp(2024, 0, 1, 13, 5, 9)},
        // Out of range fields are kept as read.
        {"2024-13-40 25:61:99", Stamp(2024, 13, 40, 25, 61, 99)},
        // The stored form's length with a field that is not all digits reads as any other text.
        {"2024-05-09 13:05:0x", Stamp(2024, 5, 9, 13, 5, 0)},
        {"2024-05-09 13:5:091", Stamp(2024, 5, 9, 13, 5, 91)},
        {"0000-00-00 00:00:00", Stamp(0, 0, 0)},
    };
    for (const auto& c : cases) {
        const YDateTime stamp(c.text);
        // The fields are compared besides the count, because month 0 counts as month 1 and only
        // the fields tell them apart.
        EXPECT_TRUE(SameDate(stamp.date, c.expected.date)) << c.text.GetNarrowText();
        EXPECT_EQ(stamp.ToMicroseconds(), c.expected.ToMicroseconds()) << c.text.GetNarrowText();
        EXPECT_EQ(stamp.time.hour, c.expected.time.hour) << c.text.GetNarrowText();
    }
}

// The stored form's quick reading must agree with the general one (date and time read apart) for
// 8-bit (borrowed) and UTF-16 text alike, and must not take a UTF-16 unit for the byte it ends in.
TEST(YDateTime, StoredFormLengthReadsAsTheGeneralReading) {
    const std::u16string texts[] = {
        u"2024-05-09 13:05:09",
        u"0000-00-00 00:00:00",
        u"9999-99-99 99:99:99",
        u"0001-01-01 00:00:00",
        u"2024-05-09 13:05:0x",
        u"2024-05-09 13:5:091",
        u"2024/05/09 13:05:09",
        u"2024-05-09 13-05-09",
        u"/024-05-09 13:05:09",
        u"2024-05-09 13:05::9",
        u"2024-05-09  3:05:09",
        u"\u00e9\u00e9\u00e9\u00e9-05-09 13:05:09",
        // Units whose low byte is a digit or a separator.
        u"2024-05-09 13:05:0\u0139",
        u"\u0132024-05-09 13:05:09",
        u"2024\u012d05-09 13:05:09",
        u"2024-05-09 13\u013a05:09",
        u"2024-05-09 1\u0133:05:09",
    };
    // The reference reading: it cuts at the first blank and hands the two parts to the separate
    // date and time readers. Its texts must contain a blank.
    const auto general = [](const YString& text) {
        const int32_t blank = text.Find(" ");
        YDateTime stamp;
        stamp.date = DateFromText(text.Mid(0, blank));
        stamp.time = TimeFromText(text.Mid(blank + 1, text.GetLength() - blank - 1));
        return stamp;
    };
    const auto expectSame = [](const YDateTime& read, const YDateTime& expected) {
        EXPECT_TRUE(SameDate(read.date, expected.date));
        EXPECT_EQ(read.time.hour, expected.time.hour);
        EXPECT_EQ(read.time.minute, expected.time.minute);
        EXPECT_EQ(read.time.second, expected.time.second);
        EXPECT_EQ(read.time.microseconds, expected.time.microseconds);
    };
    for (const std::u16string& text : texts) {
        // The index comes from the element's address, so the loop variable has to stay a reference
        // into the array.
        SCOPED_TRACE(static_cast<int>(&text - texts));
        const YString wide(text.c_str());
        // Makes sure the text really is held as UTF-16, as otherwise the wide reading would go
        // untested.
        ASSERT_NE(wide.GetWideText(), nullptr);
        expectSame(YDateTime(wide), general(wide));
        // Only texts whose units all fit one byte have an 8-bit form. The one with U+00E9
        // qualifies; those with U+0139 and the like do not.
        if (std::all_of(text.begin(), text.end(), [](char16_t c) { return c < 0x100; })) {
            // Must outlive the string below, which borrows these bytes.
            const std::string bytes(text.begin(), text.end());
            const YString narrow = YString::FromLiteral(bytes.c_str());
            ASSERT_NE(narrow.GetNarrowText(), nullptr);
            expectSame(YDateTime(narrow), general(wide));
        }
    }
    // A unit ending in the blank's byte is no blank.
    EXPECT_THROW(YDateTime(YString(u"2024-05-09\u012013:05:09")), YException);
}

TEST(YDateTime, TextWithoutBlankIsRejected) {
    // Blanks around a text do not count as the separator, so three blanks alone are refused too,
    // and a tab does not replace the blank.
    for (const YString& text :
         {YString("2024-05-09"), YString(""), YString("   "), YString("2024-05-09\t13:05:09")}) {
        try {
            YDateTime stamp(text);
            // Reached only when the constructor did not throw.
            ADD_FAILURE() << "accepted " << text.GetNarrowText();
        } catch (const YException& e) {
            EXPECT_EQ(Text(e.GetMessage()), u"Invalid datetime format.");
            EXPECT_EQ(e.GetCode(), 0);
        }
    }
}

TEST(YDateTime, TextRoundTrip) {
    // The stamps carry no microseconds, since ToText leaves them out and they could not come back.
    for (const YDateTime& original :
         {Stamp(1, 1, 1), Stamp(1999, 12, 31, 23, 59, 59), Stamp(2024, 2, 29, 0, 0, 1)}) {
        YString text;
        original.ToText(text);
        EXPECT_EQ(YDateTime(text).Compare(original), 0) << text.GetLength();
    }
}

// Expected seconds from Python's calendar.timegm.
TEST(YDateTime, FileTimesLowerAMissingDayAndRefuseWhatNoFileCarries) {
    struct Case {
        YDateTime stamp;
        bool converts;
        // Seconds since 1970, negative before it.
        int64_t fileTime;
    };
    // A day missing from its month is lowered by at most three: 31 February 2023 reaches the 28th,
    // while the 32nd only gets to the 29th and is refused. The earliest year accepted here is
    // 1601.
    const Case cases[] = {
        {Stamp(1970, 1, 1, 0, 0, 0, 999999), true, 0},
        {Stamp(2038, 1, 19, 3, 14, 8), true, 2147483648},
        {Stamp(1601, 1, 1), true, -11644473600},
        {Stamp(2024, 4, 31, 12, 34, 56), true, 1714480496}, // 30 April
        {Stamp(2023, 2, 31), true, 1677542400},             // 28 February
        {Stamp(2024, 2, 32, 23, 59, 59), true, 1709251199}, // 29 February, three days lower
        {Stamp(2023, 2, 32), false, 0},                     // 29 February 2023 does not exist either
        {Stamp(1600, 12, 31), false, 0},
        {Stamp(2024, 13, 1), false, 0},
        {Stamp(2024, 1, 0), false, 0},
        {Stamp(2024, 1, 1, 24), false, 0},
    };
    for (const Case& c : cases) {
        // 77 marks an untouched output, since a refused conversion must leave it alone. 0 would
        // not do, as it is the valid time of 1 January 1970.
        int64_t fileTime = 77;
        EXPECT_EQ(c.stamp.ToFileTime(fileTime), c.converts) << c.stamp.date.year << "-" << int(c.stamp.date.month);
        EXPECT_EQ(fileTime, c.converts ? c.fileTime : 77) << c.stamp.date.year << "-" << int(c.stamp.date.month);
    }
}

} // namespace
