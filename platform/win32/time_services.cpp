// The real-time clock (GetSystemTimeAsFileTime), the process clock and the
// daylight zone's name of the runtime.
#include "platform/time_services.h"

#include <windows.h>

#include <ctime>

namespace {
const DWORD process_start_ticks = GetTickCount();
}

int64_t platform_unix_time_ms() {
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    uint64_t t = (uint64_t(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    return int64_t(t / 10000ULL) - 11644473600000LL;
}

int32_t platform_process_clock_ms() { return int32_t(GetTickCount() - process_start_ticks); }

const char* platform_daylight_zone_name() {
    const char* name = _tzname[1];
    return name ? name : "";
}
