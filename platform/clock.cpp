// Time services on POSIX clocks.
#ifndef _WIN32  // the Win32 layer is platform/win32/clock.cpp
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace {

void fill_fields(const std::tm& tm, long nanoseconds, system_time* out)
{
    // struct tm counts years from 1900 and months from 0, so 126 and 0 become 2026 and 1.
    out->year = static_cast<uint16_t>(tm.tm_year + 1900);
    out->month = static_cast<uint16_t>(tm.tm_mon + 1);
    out->day_of_week = static_cast<uint16_t>(tm.tm_wday);
    out->day = static_cast<uint16_t>(tm.tm_mday);
    out->hour = static_cast<uint16_t>(tm.tm_hour);
    out->minute = static_cast<uint16_t>(tm.tm_min);
    out->second = static_cast<uint16_t>(tm.tm_sec);
    out->milliseconds = static_cast<uint16_t>(nanoseconds / 1000000);
}

void now_broken_down(system_time* out, bool local)
{
    if (!out) return;
    struct timespec ts {};
    clock_gettime(CLOCK_REALTIME, &ts);
    time_t seconds = ts.tv_sec;
    std::tm tm {};
    bool ok = local ? localtime_r(&seconds, &tm) != nullptr : gmtime_r(&seconds, &tm) != nullptr;
    // If the conversion fails, the caller still gets a valid date: 1 January 1970 was a Thursday,
    // hence weekday 4.
    if (!ok) {
        *out = system_time {1970, 1, 4, 1, 0, 0, 0, 0};
        return;
    }
    fill_fields(tm, ts.tv_nsec, out);
}

}  // namespace

uint32_t tick_count_ms()
{
    struct timespec ts {};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // The sum is made in 64 bits and only then cut to 32, which gives a clean wrap: 4294967 s and
    // 300 ms make 4294967300, returned as 4.
    uint64_t ms = static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
    return static_cast<uint32_t>(ms);
}

void sleep_ms(uint32_t ms)
{
    struct timespec want {};
    // nanosleep rejects a nanosecond part of a full second or more, so 2500 ms is split into 2 s
    // and 500000000 ns.
    want.tv_sec = static_cast<time_t>(ms / 1000);
    want.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // A signal can cut the sleep short; the loop then sleeps only for the time left, not the whole
    // span again.
    struct timespec left {};
    while (nanosleep(&want, &left) != 0 && errno == EINTR) want = left;
}

void get_local_time(system_time* out)
{
    now_broken_down(out, true);
}

void get_utc_time(system_time* out)
{
    now_broken_down(out, false);
}
#endif  // _WIN32
