/*
 * Checks the wall clock and the millisecond counter against other sources: UTC against
 * std::chrono, local time against UTC in a fixed zone, and the counter against a sleep of known
 * length. The counter has 32 bits and wraps, so the tests compare unsigned differences and not the
 * values themselves.
 */
#include "platform/SystemTime.h"
#include "platform/Thread.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

int64_t SecondsOfDay(const platform::SystemTime& t) { return t.hour * 3600 + t.minute * 60 + t.second; }

TEST(SystemTime, UtcMatchesTheSystemClockFieldByField) {
    const auto before = std::chrono::system_clock::now();
    const platform::SystemTime t = platform::UtcTime();
    const auto after = std::chrono::system_clock::now();

    const std::chrono::sys_days days{std::chrono::year{t.year} / t.month / t.day};
    const auto stamp = days + std::chrono::hours{t.hour} + std::chrono::minutes{t.minute} +
                       std::chrono::seconds{t.second} + std::chrono::microseconds{t.microsecond};
    // The lower bound is cut to whole microseconds because the stamp has no finer digits; a
    // reading in the same microsecond could otherwise seem too early.
    EXPECT_GE(stamp, std::chrono::floor<std::chrono::microseconds>(before));
    EXPECT_LE(stamp, after);
    EXPECT_EQ(t.dayOfWeek, static_cast<int>(std::chrono::weekday{days}.c_encoding()));
    EXPECT_GE(t.microsecond, 0);
    EXPECT_LE(t.microsecond, 999999);
}

// Sets the process time zone for the test's lifetime.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* zone) {
        // The old value is copied because setenv may invalidate the text getenv points to. If TZ
        // was not set, m_old stays empty and the destructor removes the variable.
        if (const char* old = std::getenv("TZ")) m_old = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ScopedTimeZone() {
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

TEST(SystemTime, LocalFollowsTheTimeZone) {
    ScopedTimeZone zone("KWT-3"); // three hours east of UTC, no daylight saving
    const platform::SystemTime utc = platform::UtcTime();
    const platform::SystemTime local = platform::LocalTime();
    // Adding a day before the remainder covers a local time past midnight: 22:00 UTC is 01:00
    // local, and 3600 - 79200 + 86400 = 10800, three hours. The tolerance below allows for a
    // second that turns between the two readings.
    const int64_t difference = (SecondsOfDay(local) - SecondsOfDay(utc) + 86400) % 86400;
    EXPECT_NEAR(static_cast<double>(difference), 3 * 3600.0, 2.0);
}

TEST(MonotonicMilliseconds, AdvancesBySleptTime) {
    const uint32_t start = platform::MonotonicMilliseconds();
    platform::SleepMilliseconds(50);
    const uint32_t elapsed = platform::MonotonicMilliseconds() - start; // wrap-safe
    EXPECT_GE(elapsed, 50u);
}

TEST(MonotonicMilliseconds, NeverGoesBackAcrossZeroSleepsAndYields) {
    uint32_t previous = platform::MonotonicMilliseconds();
    for (int i = 0; i < 1000; ++i) {
        if (i % 2)
            platform::SleepMilliseconds(0);
        else
            platform::YieldThread();
        const uint32_t now = platform::MonotonicMilliseconds();
        // A step back by one would give 0xFFFFFFFF, far above the half range.
        EXPECT_LT(now - previous, 0x80000000u) << "the clock went back at step " << i; // wrap-safe order
        previous = now;
    }
}

} // namespace
