// Local time and the time zone, from the C library's zone data (the TZ
// variable or the system's zone). Time values are the program's 32-bit
// seconds since 1970-01-01 00:00 UTC, so the range 1970 to 2038 holds as on
// the program's original target: moments outside 0..INT32_MAX are refused.
#pragma once

#include <cstdint>
#include <ctime>

// Re-reads the zone data (TZ) into the C library.
void platform_tzset();

// Sets TZ to zone (null: removes it, so the system zone applies) and
// re-reads the zone data. Used by tests and by zone-switching commands.
void platform_set_time_zone(const char* zone);

// The current time in seconds since 1970 UTC, 32-bit; -1 when the clock
// cannot be read or is past 2038.
int32_t platform_time32();

// Breaks t down as local time or UTC; false (out untouched) for a negative
// time or when the C library refuses.
bool platform_localtime32(int32_t t, std::tm* out);
bool platform_gmtime32(int32_t t, std::tm* out);

// mktime: reads the record as local time (tm_isdst 0 standard time, >0
// daylight time, <0 find out), normalises it and returns the moment; -1
// when the moment lies outside 0..INT32_MAX or cannot be represented (the
// record is then left as the C library left it).
int32_t platform_mktime32(std::tm* tm);

// The standard zone's name (the first of the C library's two zone names,
// such as "GMT" or "EST"); an empty text when the C library has none.
const char* platform_standard_zone_name();

// The standard zone's offset in seconds west of UTC (18000 for UTC-5).
int32_t platform_timezone_seconds_west();

// Whether daylight saving time is in effect now, and the daylight bias in
// minutes (the change of the UTC offset, negative: -60 for one hour ahead;
// 0 when the zone has no daylight time).
struct platform_daylight_info {
    bool in_effect;
    int32_t bias_minutes;
};
platform_daylight_info platform_daylight_now();
