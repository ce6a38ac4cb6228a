// Test helper: runs a test under a chosen time zone and puts the zone of
// the process back afterwards.
#pragma once

#include <cstdlib>
#include <string>

#include "platform/time_zone.h"

// Zone rules written out, so that no zone database is needed: UTC, and the
// British zone (GMT, BST from the last Sunday of March 01:00 UTC to the
// last Sunday of October 01:00 UTC), and US Eastern.
inline constexpr const char* ZONE_UTC = "UTC0";
inline constexpr const char* ZONE_LONDON = "GMT0BST,M3.5.0/1,M10.5.0/2";
inline constexpr const char* ZONE_NEW_YORK = "EST5EDT,M3.2.0,M11.1.0";

class ZoneGuard {
public:
    explicit ZoneGuard(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        if (had_) old_ = old;
        platform_set_time_zone(zone);
    }
    ~ZoneGuard() { platform_set_time_zone(had_ ? old_.c_str() : nullptr); }
    ZoneGuard(const ZoneGuard&) = delete;
    ZoneGuard& operator=(const ZoneGuard&) = delete;

private:
    bool had_ = false;
    std::string old_;
};

// Days from 1970-01-01 of a proleptic Gregorian date, computed the
// era-based way (independent of the routines under test).
inline long long civil_days(long long y, unsigned m, unsigned d) {
    y -= m <= 2;
    const long long era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + (long long)doe - 719468;
}
