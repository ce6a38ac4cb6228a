// The 32-bit time values and the zone facts of the time-zone layer.
#include "platform/time_zone.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Checks the 32-bit time conversions and the zone name, offset and daylight facts under chosen TZ
// values. Each test holds a guard object that sets the zone on construction and puts the former
// one back when it goes out of scope, so one test's zone does not reach the next.
class Zone {
public:
    explicit Zone(const char* zone) {
        // The value is copied into a string, since changing the environment can invalidate this
        // pointer. An unset variable is remembered separately from an empty one.
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        platform_set_time_zone(zone);
    }
    ~Zone() { platform_set_time_zone(had_ ? old_.c_str() : nullptr); }

private:
    bool had_;
    std::string old_;
};

TEST(TimeZone, ThirtyTwoBitRange) {
    Zone zone("UTC0");
    std::tm tm;
    ASSERT_TRUE(platform_gmtime32(INT32_MAX, &tm));
    EXPECT_EQ(tm.tm_year + 1900, 2038);
    EXPECT_EQ(platform_mktime32(&tm), INT32_MAX);
    // INT32_MAX is 03:14:07 on 19 January 2038; one second more no longer fits in 32 bits and
    // gives -1.
    tm.tm_sec += 1;
    EXPECT_EQ(platform_mktime32(&tm), -1);
    EXPECT_FALSE(platform_localtime32(-1, &tm));
    EXPECT_FALSE(platform_gmtime32(-1, &tm));
    // This is one day before the epoch, -86400 seconds, and is answered with the error value -1.
    std::tm before_1970{};
    before_1970.tm_year = 69;
    before_1970.tm_mday = 31;
    before_1970.tm_mon = 11;
    EXPECT_EQ(platform_mktime32(&before_1970), -1);
    EXPECT_GT(platform_time32(), 1700000000);
}

TEST(TimeZone, ZoneFactsFollowTz) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX zone rules in TZ are a C library service of Linux: msvcrt reads only a name, an offset and the US daylight rules";
#endif
    struct Case {
        const char* tz;
        const char* name;
        // Seconds west of UTC, so zones to the east are negative: EST5 gives 5 * 3600 = 18000 and
        // JST-9 gives -32400.
        int32_t west;
    } cases[] = {{"UTC0", "UTC", 0}, {"GMT0BST,M3.5.0/1,M10.5.0/2", "GMT", 0}, {"EST5EDT,M3.2.0,M11.1.0", "EST", 18000},
                 {"JST-9", "JST", -32400}, {"AEST-10AEDT,M10.1.0,M4.1.0/3", "AEST", -36000}};
    for (const Case& c : cases) {
        Zone zone(c.tz);
        EXPECT_STREQ(platform_standard_zone_name(), c.name) << c.tz;
        EXPECT_EQ(platform_timezone_seconds_west(), c.west) << c.tz;
        // Daylight time now as local time reports it (December is summer
        // in the southern zone); its bias is the hour it adds.
        platform_daylight_info daylight = platform_daylight_now();
        std::tm local;
        ASSERT_TRUE(platform_localtime32(platform_time32(), &local));
        EXPECT_EQ(daylight.in_effect, local.tm_isdst > 0) << c.tz;
        if (daylight.in_effect) {
            EXPECT_EQ(daylight.bias_minutes, -60) << c.tz;
        }
    }
}

TEST(TimeZone, LocalTimeUsesDaylightSaving) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX zone rules in TZ are a C library service of Linux: msvcrt reads only a name, an offset and the US daylight rules";
#endif
    Zone zone("GMT0BST,M3.5.0/1,M10.5.0/2");
    std::tm tm;
    ASSERT_TRUE(platform_localtime32(1719835200, &tm));  // 2024-07-01 12:00 UTC
    // July lies between the last Sundays of March and October, so the clock is one hour ahead of
    // UTC.
    EXPECT_EQ(tm.tm_hour, 13);
    EXPECT_GT(tm.tm_isdst, 0);
    ASSERT_TRUE(platform_localtime32(1705320000, &tm));  // 2024-01-15 12:00 UTC
    EXPECT_EQ(tm.tm_hour, 12);
    EXPECT_EQ(tm.tm_isdst, 0);
}

}  // namespace
