// Local time and the zone from the runtime's zone data (_tzset reads TZ,
// else the system's zone), with the runtime's 32-bit time calls.
#include "platform/time_zone.h"

#include <windows.h>

#include <cstdlib>
#include <ctime>

void platform_tzset() { _tzset(); }

void platform_set_time_zone(const char* zone) {
    // Both the runtime's copy and the process's own block, so that children
    // see the same zone.
    _putenv_s("TZ", zone ? zone : "");
    SetEnvironmentVariableA("TZ", zone);
    _tzset();
}

int32_t platform_time32() {
    __time64_t now = _time64(nullptr);
    if (now < 0 || now > __time64_t(INT32_MAX)) return -1;
    return int32_t(now);
}

bool platform_localtime32(int32_t t, std::tm* out) {
    if (!out || t < 0) return false;
    __time64_t value = t;
    std::tm result;
    if (_localtime64_s(&result, &value) != 0) return false;
    *out = result;
    return true;
}

bool platform_gmtime32(int32_t t, std::tm* out) {
    if (!out || t < 0) return false;
    __time64_t value = t;
    std::tm result;
    if (_gmtime64_s(&result, &value) != 0) return false;
    *out = result;
    return true;
}

int32_t platform_mktime32(std::tm* tm) {
    if (!tm) return -1;
    __time64_t value = _mktime64(tm);
    if (value < 0 || value > __time64_t(INT32_MAX)) return -1;
    return int32_t(value);
}

const char* platform_standard_zone_name() {
    const char* name = _tzname[0];
    return name ? name : "";
}

int32_t platform_timezone_seconds_west() { return int32_t(_timezone); }

platform_daylight_info platform_daylight_now() {
    platform_daylight_info info{false, 0};
    __time64_t now = _time64(nullptr);
    std::tm local;
    if (_localtime64_s(&local, &now) != 0) return info;
    info.in_effect = local.tm_isdst > 0;
    if (info.in_effect) {
        // The offset now against the standard one, from the moment's own
        // local and UTC fields.
        std::tm utc;
        if (_gmtime64_s(&utc, &now) == 0) {
            utc.tm_isdst = 0;
            __time64_t as_local = _mkgmtime64(&local);
            __time64_t as_utc = _mkgmtime64(&utc);
            long shift = long(as_local - as_utc) + _timezone;
            info.bias_minutes = int32_t(-shift / 60);
        }
    } else if (_daylight) {
        info.bias_minutes = -60;
    }
    return info;
}
