// Time services on the Win32 clocks.
#include "platform/clock.h"

#include <windows.h>

namespace {

void fill(const SYSTEMTIME& st, system_time* out) {
    out->year = st.wYear;
    out->month = st.wMonth;
    out->day_of_week = st.wDayOfWeek;
    out->day = st.wDay;
    out->hour = st.wHour;
    out->minute = st.wMinute;
    out->second = st.wSecond;
    out->milliseconds = st.wMilliseconds;
}
// Milliseconds of the performance counter: GetTickCount moves in steps of
// the timer interrupt (about 16 ms), too coarse for the waits measured
// against it.
uint64_t counter_ms() {
    static const LONGLONG frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f.QuadPart > 0 ? f.QuadPart : 1;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return uint64_t(now.QuadPart / frequency) * 1000u + uint64_t(now.QuadPart % frequency) * 1000u / uint64_t(frequency);
}

}  // namespace

uint32_t tick_count_ms() { return uint32_t(counter_ms()); }

// Sleep may wake up to a timer step early; the counter decides.
void sleep_ms(uint32_t ms) {
    if (ms == 0) {
        Sleep(0);
        return;
    }
    const uint64_t until = counter_ms() + ms;
    for (uint64_t now = counter_ms(); now < until; now = counter_ms()) Sleep(DWORD(until - now));
}

void get_local_time(system_time* out) {
    SYSTEMTIME st;
    GetLocalTime(&st);
    fill(st, out);
}

void get_utc_time(system_time* out) {
    SYSTEMTIME st;
    GetSystemTime(&st);
    fill(st, out);
}
