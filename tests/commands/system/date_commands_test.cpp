// The date and time commands: fixed conversions and layouts, the messages
// and statuses of their failures, the time zone (each zone set explicitly),
// the tick source of timer, ticks and the timing of a script, and the
// shapes of the answers that read the current time.
#include <gtest/gtest.h>

#include <cmath>
#include <regex>
#include <string>

#include "commands/system/date_commands.h"
#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"
#include "tests/support/zone_guard.h"

namespace {

// TZ texts of the POSIX form count hours west of UTC, so the minus sign puts this zone nine hours
// ahead; the zone test expects a bias of 540 minutes for it.
constexpr const char* ZONE_TOKYO = "JST-9";

// A fake tick source: each reading is the next value of a table.
const uint32_t* fake_readings = nullptr;
// Index of the next reading. Nothing checks it against the length of the table, so a test must
// supply at least as many values as its commands read.
size_t fake_next = 0;
uint32_t fake_tick() { return fake_readings[fake_next++]; }

// Installs the fake source for the length of a scope. The table is not copied and must outlive the
// object, which is why the tests keep theirs static. The position is shared by the whole file, so
// two objects must not be alive together: the second would restart the first.
class FakeTicks {
public:
    explicit FakeTicks(const uint32_t* readings) {
        fake_readings = readings;
        fake_next = 0;
        yarelSetTickSource(fake_tick);
    }
    // Passing nullptr ends the use of the fake, so scripts run after the scope read real ticks
    // again, as the end of the timer test relies on.
    ~FakeTicks() { yarelSetTickSource(nullptr); }
};

// regex_match must cover the whole text, so stray blanks or extra digits before or after the
// pattern make the answer fail.
bool matches(const std::string& text, const char* pattern) { return std::regex_match(text, std::regex(pattern)); }

}  // namespace

// Serials count days from 1899-12-30, which is 0, and 1970-01-01 is 25569; so 43200 seconds, half
// a day, give 25569.5. The words of day_of_week are day, month, year, and 01x is read as 1. The
// 400-year rule holds for early years too: 1580 is a leap year, 1500 is not.
TEST(DateCommands, DayOfWeekLeapYearsAndIsoDates) {
    expectScriptCases({
        {"day_of_week 15 3 2024", 0, "5", nullptr},
        {"day_of_week 1 1 2000", 0, "6", nullptr},
        {"day_of_week 1 6 3150", 0, "4", nullptr},
        {"day_of_week 01x 1 2000", 0, "6", nullptr},
        {"is_leapyear 2000", 0, "1", nullptr},
        {"is_leapyear 1900", 0, "0", nullptr},
        {"is_leapyear 1580", 0, "1", nullptr},
        {"is_leapyear 1500", 0, "0", nullptr},
        {"iso_to_double 2024-03-15", 0, "45366.000000", nullptr},
        {"iso_to_double 15-mar-2024", 0, "45366.000000", nullptr},
        {"iso_to_double 1899/12/30", 0, "0.000000", nullptr},
        {"ctime_to_double 86400", 0, "25570.000000000000000", nullptr},
        {"ctime_to_double 43200", 0, "25569.500000000000000", nullptr},
    });
    // The years 999 and 4100 are refused while 3150 passes above. iso_to_double does not take the
    // order month/day/year.
    expectErrorMessages({
        {"day_of_week 1 1 999", "day_of_week: Invalid argument at level 0 in root\r\n"},
        {"day_of_week 1 1 4100", "day_of_week: Invalid argument at level 0 in root\r\n"},
        {"day_of_week 0 1 2000", "day_of_week: Invalid argument at level 0 in root\r\n"},
        {"day_of_week 1 0 2000", "day_of_week: Invalid argument at level 0 in root\r\n"},
        {"iso_to_double 03/15/2024", "iso_to_double: Invalid date '03/15/2024' at level 0 in root\r\n"},
    });
    // Status 6 here answers a wrong number of words, too few or too many.
    expectStatuses({{"day_of_week 1 1", 6}, {"is_leapyear", 6}, {"iso_to_double", 6}, {"ctime_to_double", 6},
                    {"ctime_to_double 1 2", 6}, {"double_to_ctime", 6}, {"double_to_ctime 1 2", 6},
                    {"date_to_ctime", 6}});
}

// A day is checked against 31, not against the length of its month: 31 February 2023 runs on to 3
// March, 44988. An empty or negative month counts as January, and no words at all give 0001-01-01,
// -693593. Below zero the time is subtracted, so day -1 at 06:00 is -1 - 0.25 = -1.25.
TEST(DateCommands, Dateserial) {
    expectScriptCases({
        {"dateserial 2024 3 15 12", 0, "45366.5000000000", nullptr},
        {"dateserial {2024 3 15}", 0, "45366.0000000000", nullptr},
        {"dateserial {2024  3 15} ignored", 0, "45366.0000000000", nullptr},
        {"dateserial 1899 12 29 6", 0, "-1.2500000000", nullptr},
        {"dateserial 1970 1 1", 0, "25569.0000000000", nullptr},
        {"dateserial 2023 2 31", 0, "44988.0000000000", nullptr},
        {"dateserial 2024 {} 15", 0, "45306.0000000000", nullptr},
        {"dateserial 2024 -3 15", 0, "45306.0000000000", nullptr},
        {"dateserial 2024 3 15 23 59 59", 0, "45366.9999884259", nullptr},
        {"dateserial", 0, "-693593.0000000000", nullptr},
    });
    // Each row puts one field just past its limit, apart from the huge year and the year 0. A year
    // written as 0 is an error, although a missing one is taken as 1.
    expectErrorMessages({
        {"dateserial 2024 13 1", "dateserial: Invalid argument '13' at level 0 in root\r\n"},
        {"dateserial 2024 3 32", "dateserial: Invalid argument '32' at level 0 in root\r\n"},
        {"dateserial 2024 3 15 24", "dateserial: Invalid argument '24' at level 0 in root\r\n"},
        {"dateserial 2024 3 15 1 60", "dateserial: Invalid argument '60' at level 0 in root\r\n"},
        {"dateserial 2024 3 15 1 1 60", "dateserial: Invalid argument '60' at level 0 in root\r\n"},
        {"dateserial 4294967295 1 1", "dateserial: Invalid argument '4294967295' at level 0 in root\r\n"},
        {"dateserial 0 1 1", "dateserial: Invalid argument 'Year 0' at level 0 in root\r\n"},
        // The checks run in order: the month before the year 0.
        {"dateserial 0 13 1", "dateserial: Invalid argument '13' at level 0 in root\r\n"},
    });
}

// The fraction 0.75 is 18 hours. An empty separator joins only the parts of the date; the blank
// before the time and the colons stay. With -list every part, time included, is parted by blanks.
// The last two rows are the first and last day that are accepted.
TEST(DateCommands, DateOfSerialsInEveryLayout) {
    expectScriptCases({
        {"date 45366.75", 0, "2024/03/15 18:00:00", nullptr},
        {"date 45366.75 -notime -separator -", 0, "2024-03-15", nullptr},
        {"date 45366.75 -list -longmonth", 0, "2024 Mar 15 18 00 00", nullptr},
        {"date 45366.75 -list -longmonth -notime", 0, "2024 Mar 15", nullptr},
        {"date 45366.75 -longmonth", 0, "2024/Mar/15 18:00:00", nullptr},
        {"date 45366.75 -longmonth -notime -separator .", 0, "2024.Mar.15", nullptr},
        {"date 45366.75 -longmonth -separator {}", 0, "2024Mar15 18:00:00", nullptr},
        {"date 45366.75 -longmonth -separator {} -notime", 0, "2024Mar15", nullptr},
        {"date 45366.75 -list", 0, "2024 03 15 18 00 00", nullptr},
        {"date 45366.75 -list -notime", 0, "2024 03 15", nullptr},
        {"date 45366.75 -separator {}", 0, "20240315 18:00:00", nullptr},
        {"date 45366.75 -separator 0x", 0, "20240315 18:00:00", nullptr},
        {"date 45366.75 -separator \"\"", 0, "20240315 18:00:00", nullptr},
        {"date 45366 -notime -separator {}", 0, "20240315", nullptr},
        {"date -693593", 0, "0001/01/01 00:00:00", nullptr},
        {"date 2958465.5", 0, "9999/12/31 12:00:00", nullptr},
    });
    // The fraction 0.99999999 is 86399.999 seconds, which rounds to 86400 and so to 24:00:00, an
    // error rather than the next day. The message shows 45367 because it prints the serial with
    // six decimals.
    expectErrorMessages({
        {"date -693594", "date: Value '-693594.000000' is outside range for 0001/01/01 to 9999/12/31\r\n"},
        {"date 2958466", "date: Value '2958466.000000' is outside range for 0001/01/01 to 9999/12/31\r\n"},
        {"date 45366.99999999",
         "date: Time value in '45367.000000' -> 24:00:00 is out of range at level 0 in root\r\n"},
    });
    // The same failure seen from the result: status 1 with 0.0 left behind.
    expectScriptCases({{"date 45366.99999999", 1, "0.0", nullptr}});
}

// A text goes the other way, to a serial: a whole number when there is no time, ten decimals when
// there is one. With -ctime the answer is in seconds from 25569, so noon on 1970-01-02 is 1.5 *
// 86400 = 129600.
TEST(DateCommands, DateOfTexts) {
    expectScriptCases({
        {"date 2024-03-15", 0, "45366", nullptr},
        {"date {2024-03-15 12:00}", 0, "45366.5000000000", nullptr},
        {"date {12:00 2024-03-15}", 0, "45366.5000000000", nullptr},
        {"date \"2024-03-15\t06:00\"", 0, "45366.2500000000", nullptr},
        // A missing time or date comes from the second word.
        {"date 2024-03-15 12:00", 0, "45366.5000000000", nullptr},
        {"date 12:00 2024-03-15", 0, "45366.5000000000", nullptr},
        {"date 2024-03-15 -x", 0, "45366", nullptr},
        {"date 06:00", 0, "0.2500000000", nullptr},
        {"date 1970-01-02 -ctime", 0, "86400", nullptr},
        {"date {1970-01-02 12:00} -ctime", 0, "129600", nullptr},
        // A date before 1899-12-30 takes its time away.
        {"date {1899/12/29 06:00}", 0, "-1.2500000000", nullptr},
    });
    // A date with month 13 gets no message of its own: it reaches the range check as 9999999 and
    // fails there.
    expectErrorMessages({
        {"date 2024-13-01", "date: Value '9999999.000000' is outside range for 0001/01/01 to 9999/12/31\r\n"},
        {"date {2024-03-15 25:00}", "date: Invalid time value in '25:00' at level 0 in root\r\n"},
    });
}

TEST(DateCommands, PartsOfTodayFollowTheLocalClock) {
    // The guard comes before the script, so the zone is in place when the first command reads the
    // clock.
    ZoneGuard zone(ZONE_UTC);
    YarelScript script;
    std::string today = script.run("date").result;
    ASSERT_TRUE(matches(today, "\\d{4}/\\d{2}/\\d{2}")) << today;
    EXPECT_TRUE(matches(script.run("date -separator -").result, "\\d{4}-\\d{2}-\\d{2}"));
    EXPECT_TRUE(matches(script.run("date -separator {}").result, "\\d{8}"));
    // The first word does not matter once -year, -month, -day or -yday is
    // among the words.
    EXPECT_EQ(script.run("date anything -year").result, today.substr(0, 4));
    // The command gives the month without a leading zero; stoi turns a text such as 03 into 3
    // before the two are compared.
    EXPECT_EQ(script.run("date x -month").result, std::to_string(std::stoi(today.substr(5, 2))));
    // With both switches given the month is the answer, even though -day comes first.
    EXPECT_EQ(script.run("date x -day -month").result, std::to_string(std::stoi(today.substr(5, 2))));
    EXPECT_EQ(script.run("date x -day").result, std::to_string(std::stoi(today.substr(8, 2))));
    // Only the shape can be checked here: one to three digits that do not begin with 0, so the
    // days of the year count from 1.
    EXPECT_TRUE(matches(script.run("date x -yday").result, "[1-9]\\d{0,2}"));
    // date now: a serial with ten decimals in a field of 15; it agrees with
    // now.
    std::string now = script.run("date NOW").result;
    // Five digits, a point and ten decimals make 16 characters, more than the field of 15, so no
    // padding blank appears before the number.
    ASSERT_TRUE(matches(now, "\\d{5}\\.\\d{10}")) << now;
    double serial = std::stod(script.run("now").result);
    EXPECT_TRUE(matches(script.run("now").result, "\\d{5}\\.\\d{15}"));
    // The two serials come from separate readings of the clock, so they may differ by up to two
    // seconds, written as a part of a day.
    EXPECT_NEAR(std::stod(now), serial, 2.0 / 86400);
    // The cast drops the time of day; the whole serial must lead back to the date that the plain
    // command gave.
    EXPECT_EQ(today, script.run("date " + std::to_string(static_cast<int>(serial)) + " -notime").result);
    EXPECT_TRUE(matches(script.run("date now -format Y-m-d").result, "\\d{4}-\\d{2}-\\d{2}"));
}

// A text with a colon becomes a fraction of a day: 12:30 is 45000 / 86400 = 0.520833. A number
// becomes a clock time, for which the whole days and the sign are dropped, so -0.25 is 06:00:00.
TEST(DateCommands, TimeTextsSerialsAndTheCurrentTime) {
    expectScriptCases({
        {"time 12:30", 0, "0.520833", nullptr},
        {"time 0.75", 0, "18:00:00", nullptr},
        {"time 45366.5", 0, "12:00:00", nullptr},
        {"time -0.25", 0, "06:00:00", nullptr},
        {"time 25570.5 -ctime", 0, "129600", nullptr},
        {"time 25569 -ctime", 0, "0", nullptr},
    });
    expectErrorMessages({
        {"time 25:00", "time: Invalid time value '25:00' at level 0 in root\r\n"},
        {"time 25568 -ctime", "time: Invalid C epoch time: 25568.000000 < 25569 at level 0 in root\r\n"},
        {"time 0.99999999", "time: Time value in '1.000000' -> 24:00:00 is out of range at level 0 in root\r\n"},
    });
    // The two failures leave different results: 0 for a text that cannot be read, 0.0 for a serial
    // that rounds up to 24:00:00.
    expectScriptCases({{"time 25:00", 1, "0", nullptr}, {"time 0.99999999", 1, "0.0", nullptr}});

    ZoneGuard zone(ZONE_UTC);
    YarelScript script;
    EXPECT_TRUE(matches(script.run("time").result, "\\d{2}:\\d{2}:\\d{2}"));
    EXPECT_TRUE(matches(script.run("time -hyphen").result, "\\d{2}-\\d{2}-\\d{2}"));
    EXPECT_TRUE(matches(script.run("time -noseconds").result, "\\d{2}:\\d{2}"));
    EXPECT_TRUE(matches(script.run("time -separator .").result, "\\d{2}\\.\\d{2}\\.\\d{2}"));
    // With an empty separator the whole answer must be two digits, unlike date, which keeps its
    // other parts.
    EXPECT_TRUE(matches(script.run("time -separator {}").result, "\\d{2}"));
    int64_t seconds = std::stoll(script.run("time -ctime").result);
    // Three commands read the clock one after another, so their seconds are compared with a
    // tolerance of 2 instead of for equality.
    EXPECT_NEAR(static_cast<double>(seconds), std::stod(script.run("now -ctime").result), 2);
    EXPECT_NEAR(static_cast<double>(seconds), std::stod(script.run("clock seconds").result), 2);
}

// Each timed loop takes two readings, one at the start and one at the end, so the table serves
// four loops. The result is the difference in milliseconds times 1000, divided by the count: 10 ms
// over 2 runs is 5000.
TEST(DateCommands, TimingAScript) {
    static const uint32_t readings[] = {1000, 1010, 2000, 2010, 3000, 3010, 4000, 4001};
    FakeTicks ticks(readings);
    YarelScript script;
    ScriptOutcome r = script.run("set n 0; time {incr n} 2 -info");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "5000");
    // The variable n counts the runs that really took place, apart from the count that was asked
    // for.
    EXPECT_EQ(script.var("n"), "2");
    EXPECT_EQ(r.output,
              "Exit code:0 (ok) start:1000 ms end:1010 ms diff:10 ms iters:2\r\n"
              "5000 microsecond(s) per iteration\r\n");
    r = script.run("time {incr n} 4 -quiet");
    EXPECT_EQ(r.result, "2500");
    EXPECT_EQ(r.output, "");
    // A script that fails on its first run ends the loop; the requested
    // count divides.
    r = script.run("set n 0; time {incr n; error stop} 4");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.result, "2500");
    EXPECT_EQ(script.var("n"), "1");
    // A return ends the loop too (the top level then turns it into 0).
    r = script.run("set n 0; time {incr n; return} 3 -quiet");
    // One millisecond over 3 is 333.3 microseconds, and the expected 334 shows that the division
    // rounds up.
    EXPECT_EQ(r.result, "334");
    EXPECT_EQ(script.var("n"), "1");
    // A count below 1 runs nothing and leaves the result.
    r = script.run("set n 0; set keep x; time {incr n} 0");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "x");
    EXPECT_EQ(script.var("n"), "0");
}

TEST(DateCommands, TimerAndTicksReadTheTickSource) {
    static const uint32_t readings[] = {5, 0xFFFFFFFFu, 7, 0xFFFFFFFFu};
    {
        FakeTicks ticks(readings);
        YarelScript script;
        // The high half is still 0 here, so the answer is the bare reading.
        EXPECT_EQ(script.run("ticks").result, "5");
        // A reading of all 32 bits set moves the kept value up.
        EXPECT_EQ(script.run("ticks").result, "25769803775");
        // Later readings replace only the low half: the high part stays.
        EXPECT_EQ(script.run("ticks").result, "21474836487");
        // timer gives the reading as an unsigned number with no high part, so the same full
        // reading is 4294967295 here.
        EXPECT_EQ(script.run("timer").result, "4294967295");
    }
    YarelScript script;
    uint32_t before = static_cast<uint32_t>(std::stoul(script.run("timer").result));
    uint32_t after = static_cast<uint32_t>(std::stoul(script.run("timer").result));
    // Unsigned subtraction stays right if the counter wraps between the readings: from 0xFFFFFFF0
    // to 5 is 21. A counter that ran backwards would give a huge difference and fail.
    EXPECT_LT(after - before, 1000u);
    EXPECT_TRUE(matches(script.run("ticks").result, "\\d+"));
}

// Unreadable, empty or missing input is answered with 0 and status 0, not with an error. As with
// dateserial, 30 February passes. The lower limit is not that of date: -693959 is accepted here,
// while date refuses anything below -693593.
TEST(DateCommands, IsDate) {
    expectScriptCases({
        {"is_date 45366", 0, "1", nullptr},
        {"is_date -693959", 0, "1", nullptr},
        {"is_date 2958466", 0, "0", nullptr},
        {"is_date 2024-02-30", 0, "1", nullptr},
        {"is_date 2024-13-01", 0, "0", nullptr},
        {"is_date {}", 0, "0", nullptr},
        {"is_date", 0, "0", nullptr},
        {"is_date 12:30", 0, "1", nullptr},
        {"is_date 24:30", 0, "0", nullptr},
        {"is_date {2024-03-15 12:30}", 0, "1", nullptr},
        {"is_date {2024-03-15 12:60}", 0, "0", nullptr},
        {"is_date 2024-03-15 12:30", 0, "1", nullptr},
        {"is_date 12:30 2024/03/15", 0, "1", nullptr},
        {"is_date hello", 0, "0", nullptr},
    });
}

TEST(DateCommands, TheTimeZoneThroughThePlatformLayer) {
    // One row for each zone, with the expected answers as text. The bias is in minutes east of
    // UTC, and the offset is what summer time adds.
    struct Row {
        const char* zone;
        const char* bias;
        const char* offset;
        const char* standard;
        const char* daylight;
        const char* epoch_plus_a_day;   // double_to_ctime 25570
        const char* summer_midnight;    // double_to_ctime 45474 (2024-07-01)
        const char* march_noon;         // date_to_ctime 2024 3 15 12
        const char* clock_epoch;        // clock format 0 with a pattern
        const char* date_format;        // date 25569.5 -format
    };
#ifdef _WIN32
    // The Windows runtime names no summer zone when TZ gives none.
    const char* const utc_daylight = "";
    const char* const tokyo_daylight = "";
#else
    // Here a zone without summer time repeats its standard name as the second name.
    const char* const utc_daylight = "UTC";
    const char* const tokyo_daylight = "JST";
#endif
    // double_to_ctime reads a serial as local time: midnight in New York is 86400 + 18000 =
    // 104400, in Tokyo 86400 - 32400 = 54000. New York keeps the standard five hours in the July
    // and March columns too. date -format instead reads the serial as UTC and shows it locally, so
    // noon becomes 07:00 and 21:00.
    const Row rows[] = {
        {ZONE_UTC, "0", "0", "UTC", utc_daylight, "86400", "1719792000", "1710504000", "1970-01-01 00:00",
         "1970-01-01 12:00 Thu"},
        {ZONE_NEW_YORK, "-300", "60", "EST", "EDT", "104400", "1719810000", "1710522000", "1969-12-31 19:00",
         "1970-01-01 07:00 Thu"},
        {ZONE_TOKYO, "540", "0", "JST", tokyo_daylight, "54000", "1719759600", "1710471600", "1970-01-01 09:00",
         "1970-01-01 21:00 Thu"},
    };
    bool names_cut = false;
    for (const Row& row : rows) {
        ZoneGuard zone(row.zone);
        YarelScript script;
        EXPECT_EQ(script.run("is_dst -bias").result, row.bias) << row.zone;
        EXPECT_EQ(script.run("is_dst -offset").result, row.offset) << row.zone;
        const std::string standard = script.run("is_dst -standardname").result;
#ifdef _WIN32
        // Accepts only an exact two-letter start of the expected name, such as ES for EST. Any
        // other wrong name still goes to the checks below and fails.
        if (standard.size() == 2 && std::string(row.standard).substr(0, 2) == standard) {
            // The runtime itself cut the name of TZ to two letters (the
            // runtime of wine does): nothing of this system to check here.
            names_cut = true;
        } else
#endif
        {
            EXPECT_EQ(standard, row.standard) << row.zone;
            EXPECT_EQ(script.run("is_dst -daylightname").result, row.daylight) << row.zone;
        }
        EXPECT_TRUE(matches(script.run("is_dst").result, "[01]")) << row.zone;
        EXPECT_EQ(script.run("double_to_ctime 25570").result, row.epoch_plus_a_day) << row.zone;
        EXPECT_EQ(script.run("double_to_ctime 45474").result, row.summer_midnight) << row.zone;
        EXPECT_EQ(script.run("date_to_ctime 2024 3 15 12").result, row.march_noon) << row.zone;
        // A month given by name must lead to the same second as its number.
        EXPECT_EQ(script.run("date_to_ctime 2024 Mar 15 12").result, row.march_noon) << row.zone;
        EXPECT_EQ(script.run("clock format 0 -format {%Y-%m-%d %H:%M}").result, row.clock_epoch) << row.zone;
        EXPECT_EQ(script.run("date 25569.5 -format {Y-m-d H:i D}").result, row.date_format) << row.zone;
    }
    // The skip waits until the loop is over because GTEST_SKIP leaves the test body at once;
    // inside the loop it would drop the zones still to come.
    if (names_cut) GTEST_SKIP() << "the runtime cuts the zone names of TZ to two letters (wine's does); the rest was checked";
    ZoneGuard zone(ZONE_UTC);
    // Serials that cannot be converted give -1 with status 0. That holds for 49711 although its
    // 2085868800 seconds would fit in 31 bits. Hour 24 is within range and adds a full day, while
    // 25 becomes 0. A missing day is day 0, so February 1970 alone means 31 January, 30 * 86400 =
    // 2592000.
    expectScriptCases({
        {"is_dst", 0, "0", nullptr},
        {"double_to_ctime 25568", 0, "-1", nullptr},
        {"double_to_ctime 49711", 0, "-1", nullptr},
        // Fields outside their ranges are 0: day 0 is the last of the month
        // before.
        {"date_to_ctime 1970 1 2", 0, "86400", nullptr},
        {"date_to_ctime 1970 13 2", 0, "86400", nullptr},
        {"date_to_ctime 1970 feb 1", 0, "2678400", nullptr},
        {"date_to_ctime 1970 1 2 25 61 61", 0, "86400", nullptr},
        {"date_to_ctime 1970 1 2 24", 0, "172800", nullptr},
        {"date_to_ctime 1970 2", 0, "2592000", nullptr},
    });
    // Times before 1970 are an error in date_to_ctime, unlike double_to_ctime, which answers -1
    // with status 0.
    expectErrorMessages({
        {"date_to_ctime 1969 12 31", "date_to_ctime: Error in date conversion at level 0 in root\r\n"},
    });
    expectScriptCases({{"date_to_ctime 1969", 1, "0", nullptr}});
    expectStatuses({{"is_dst -nosuch", 6}});

    // The date -format text holds at most 64 characters.
    YarelScript script;
    std::string longest;
    // Forty letters Y would give 160 characters; the cut at 64 leaves exactly 16 years of four
    // digits.
    for (int i = 0; i < 16; ++i) longest += "1970";
    EXPECT_EQ(script.run("date 25569.5 -format " + std::string(40, 'Y')).result, longest);
    // The current year is not fixed, so only the length is compared.
    EXPECT_EQ(script.run("date now -format " + std::string(40, 'Y')).result.size(), 64u);
}
