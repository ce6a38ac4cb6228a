// Time services beside the tick and the zone layer: the real-time clock in
// milliseconds, the process clock, and the daylight zone's name.
#pragma once

#include <cstdint>

// Milliseconds since 1970-01-01 00:00 UTC from the real-time clock.
int64_t platform_unix_time_ms();

// Milliseconds of wall-clock time since the process started (what the
// runtime's clock() answers on the program's original target).
int32_t platform_process_clock_ms();

// The daylight zone's name (the second of the C library's two zone names,
// such as "BST" or "EDT"); the standard name when the zone has no daylight
// time, an empty text when the C library has none.
const char* platform_daylight_zone_name();
