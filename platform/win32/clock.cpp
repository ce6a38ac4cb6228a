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
}  // namespace

uint32_t tick_count_ms() { return GetTickCount(); }

void sleep_ms(uint32_t ms) { Sleep(ms); }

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
