// Local time and zone facts from the C library's zone data.
#ifndef _WIN32  // the Win32 layer is platform/win32/time_zone.cpp
#include "platform/time_zone.h"

#include <cstdlib>
#include <ctime>
#include <time.h>

void platform_tzset() { tzset(); }

void platform_set_time_zone(const char* zone) {
    if (zone)
        setenv("TZ", zone, 1);
    else
        unsetenv("TZ");
    // The C library keeps the zone data it has read, so a changed TZ counts for certain only after
    // this call.
    tzset();
}

int32_t platform_time32() {
    time_t now = time(nullptr);
    // Compared before narrowing: 2147483648 would turn negative as a 32-bit value.
    if (now < 0 || now > time_t(INT32_MAX)) return -1;
    return int32_t(now);
}

bool platform_localtime32(int32_t t, std::tm* out) {
    if (!out || t < 0) return false;
    time_t value = t;
    std::tm result;
    if (!localtime_r(&value, &result)) return false;
    *out = result;
    return true;
}

bool platform_gmtime32(int32_t t, std::tm* out) {
    if (!out || t < 0) return false;
    time_t value = t;
    std::tm result;
    if (!gmtime_r(&value, &result)) return false;
    *out = result;
    return true;
}

int32_t platform_mktime32(std::tm* tm) {
    if (!tm) return -1;
    time_t value = mktime(tm);
    // mktime's own failure value, -1, falls under the same test as moments before 1970.
    if (value < 0 || value > time_t(INT32_MAX)) return -1;
    return int32_t(value);
}

const char* platform_standard_zone_name() {
    const char* name = tzname[0];
    return name ? name : "";
}

int32_t platform_timezone_seconds_west() { return int32_t(timezone); }

platform_daylight_info platform_daylight_now() {
    platform_daylight_info info{false, 0};
    time_t now = time(nullptr);
    std::tm local;
    if (!localtime_r(&now, &local)) return info;
    info.in_effect = local.tm_isdst > 0;
    if (info.in_effect) {
        // The offset now (east of UTC) against the standard one.
        long shift = local.tm_gmtoff + timezone;
        // For New York in summer, tm_gmtoff is -14400 and timezone 18000, so the shift is 3600 and
        // the bias -60.
        info.bias_minutes = int32_t(-shift / 60);
    } else if (daylight) {
        // Outside daylight time the current offset does not show the size of the shift, so one
        // hour is assumed.
        info.bias_minutes = -60;
    }
    return info;
}
#endif  // _WIN32
