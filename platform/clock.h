// Time services of the platform: a 32-bit millisecond tick from a monotonic
// clock, a millisecond sleep, and the wall-clock time broken down into
// calendar fields with milliseconds (local time and UTC).
#pragma once

#include <cstdint>

// Milliseconds since an arbitrary start, from a monotonic clock; wraps
// modulo 2^32 (about every 49.7 days), so compare ticks by subtraction.
uint32_t tick_count_ms();

// Suspends the process for at least ms milliseconds (0 yields).
void sleep_ms(uint32_t ms);

// A moment broken down into calendar fields.
struct system_time {
    uint16_t year;          // e.g. 2026
    uint16_t month;         // 1..12
    uint16_t day_of_week;   // 0 Sunday .. 6 Saturday
    uint16_t day;           // 1..31
    uint16_t hour;          // 0..23
    uint16_t minute;        // 0..59
    uint16_t second;        // 0..59 (60 for a leap second)
    uint16_t milliseconds;  // 0..999
};

// The current time in the local time zone.
void get_local_time(system_time* out);
// The current time in UTC.
void get_utc_time(system_time* out);
