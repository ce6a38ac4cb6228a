// The real-time clock, the process clock and the daylight zone name on
// POSIX clocks and the C library's zone data.
#ifndef _WIN32  // the Win32 layer is platform/win32/time_services.cpp
#include "platform/time_services.h"

#include <ctime>
#include <time.h>

#include "platform/posix_helpers.h"

namespace {

// Taken when the program's static data is set up, before main runs.
const int64_t process_start_ms = posix_monotonic_ms();

}  // namespace

int64_t platform_unix_time_ms() {
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

int32_t platform_process_clock_ms() { return int32_t(posix_monotonic_ms() - process_start_ms); }

const char* platform_daylight_zone_name() {
    const char* name = tzname[1];
    return name ? name : "";
}
#endif  // _WIN32
