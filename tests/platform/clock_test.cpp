/*
 * Checks the platform clock against the C runtime and the last-error cell against the values just
 * stored in it. Calendar readings are compared only once both sides are known to come from the
 * same second, which a helper arranges by retrying. The tick is tested through unsigned
 * differences.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ctime>

#include "platform/clock.h"
#include "platform/last_error.h"

TEST(Clock, SleepAdvancesTheTickAtLeastThatLong) {
    uint32_t start = tick_count_ms();
    sleep_ms(30);
    uint32_t elapsed = tick_count_ms() - start;  // wrap-safe difference
    EXPECT_GE(elapsed, 30u);
    uint32_t a = tick_count_ms();
    uint32_t b = tick_count_ms();
    // A step back by 1 would wrap to 0xFFFFFFFF and fail this bound.
    EXPECT_LT(b - a, 0x80000000u);  // never runs backwards
}

namespace {
// Reads the platform's time and the runtime's broken-down time of the same
// second (retrying when a second boundary falls between them).
void same_second(void (*get)(system_time*), std::tm* (*runtime)(const std::time_t*), system_time* out,
                 std::tm* expected) {
    for (int attempt = 0; attempt < 5; attempt++) {
        std::time_t before = std::time(nullptr);
        get(out);
        std::time_t after = std::time(nullptr);
        // Equal seconds before and after the call show that get ran within that second, so its
        // fields can be compared exactly.
        if (before == after) {
            *expected = *runtime(&before);
            return;
        }
    }
    FAIL() << "clock kept crossing second boundaries";
}
}  // namespace

TEST(Clock, FieldsMatchTheRuntimeCalendar) {
    struct Case {
        const char* name;
        void (*get)(system_time*);
        std::tm* (*runtime)(const std::time_t*);
    } cases[] = {{"local", get_local_time, std::localtime}, {"utc", get_utc_time, std::gmtime}};
    for (const Case& c : cases) {
        system_time t {};
        std::tm tm {};
        same_second(c.get, c.runtime, &t, &tm);
        // The runtime counts years from 1900 and months from 0.
        EXPECT_EQ(t.year, tm.tm_year + 1900) << c.name;
        EXPECT_EQ(t.month, tm.tm_mon + 1) << c.name;
        EXPECT_EQ(t.day, tm.tm_mday) << c.name;
        EXPECT_EQ(t.day_of_week, tm.tm_wday) << c.name;
        EXPECT_EQ(t.hour, tm.tm_hour) << c.name;
        EXPECT_EQ(t.minute, tm.tm_min) << c.name;
        EXPECT_EQ(t.second, tm.tm_sec) << c.name;
        // std::tm has no milliseconds, so only the range is checked.
        EXPECT_LE(t.milliseconds, 999) << c.name;
    }
}

TEST(LastError, CellKeepsTheLastCode) {
    uint32_t saved = get_last_error();
    for (uint32_t code : {0u, 2u, 5u, 0xffffffffu}) {
        set_last_error(code);
        EXPECT_EQ(get_last_error(), code);
    }
    // Puts back the code found at the start.
    set_last_error(saved);
}
