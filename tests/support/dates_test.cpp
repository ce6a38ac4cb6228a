// Calendar arithmetic, date and time parsers, and conversions between day
// serials and epoch seconds under UTC and a zone with daylight saving.
#include "support/dates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/time_zone.h"
#include "tests/support/zone_guard.h"

namespace {

// The list cannot be derived from one simple rule. 1600 is a leap year and 1200 is not, though
// both divide by 400; 8 is one and 4 is not; -45 and -9 are leap years without being multiples of
// 4, while -24 is not one.
TEST(Calendar, LeapYearsWithTheSwitchYear) {
    struct Case {
        int year;
        int leap;
    } cases[] = {{1900, 0}, {2000, 1}, {2024, 1}, {2023, 0}, {2100, 0}, {1600, 1}, {1582, 0}, {1580, 1},
                 {1500, 0}, {1200, 0}, {1204, 1}, {8, 1},     {4, 0},    {-45, 1},  {-9, 1},   {-24, 0},
                 {0, 0},    {-12, 1}, {-3, 0}};
    for (const Case& c : cases) EXPECT_EQ(is_leap_year(c.year, LEAP_SWITCH_YEAR), c.leap) << c.year;
}

TEST(Calendar, MonthNamesAndOrdinals) {
    // Case does not matter and longer forms such as "Sept" are accepted, but "Ma" is too short to
    // name a month. Unknown, empty and null texts all answer 0, which is no valid month.
    struct Month {
        const char* text;
        int from_name, number;
    } months[] = {{"Jan", 1, 1},     {"march", 3, 3}, {"DECEMBER", 12, 12}, {"Sept", 9, 9},
                  {"Ma", 0, 0},      {"Foo", 0, 0},   {"", 0, 0},           {nullptr, 0, 0}};
    for (const Month& m : months) {
        EXPECT_EQ(month_from_name(m.text), m.from_name) << (m.text ? m.text : "null");
        EXPECT_EQ(month_number_from_name(m.text), m.number) << (m.text ? m.text : "null");
    }
    // Only 11, 12 and 13 themselves are exceptions to the last-digit rule. 111 and 112 are not,
    // and give "st" and "nd" in both functions.
    struct Suffix {
        int n;
        const char* day;
        const char* general;
    } suffixes[] = {{1, "st", "st"},  {2, "nd", "nd"},  {3, "rd", "rd"},   {4, "th", "th"},   {11, "th", "th"},
                    {12, "th", "th"}, {13, "th", "th"}, {21, "st", "st"},  {22, "nd", "nd"},  {23, "rd", "rd"},
                    {30, "th", "th"}, {31, "st", "st"}, {111, "st", "st"}, {112, "nd", "nd"}, {20, "th", "th"}};
    for (const Suffix& s : suffixes) {
        EXPECT_STREQ(day_ordinal_suffix(s.n), s.day) << s.n;
        char out[3] = "xx";
        EXPECT_STREQ(ordinal_suffix(s.n, out), s.general) << s.n;
    }
    // The filler shows that zero and negative numbers leave the caller's buffer untouched. Three
    // bytes hold the two letters and the NUL.
    char out[3] = "xx";
    EXPECT_STREQ(ordinal_suffix(0, out), "xx");
    EXPECT_STREQ(ordinal_suffix(-5, out), "xx");
    EXPECT_STREQ(ordinal_suffix_static(2), "nd");
}

TEST(Calendar, DayNumbersOfPackedDates) {
    // A packed date is year * 10000 + month * 100 + day. 1970-01-01 has number 719528, which is
    // 25569 more than the 693959 of 1899-12-30, the day with serial 0. A month of 13, a month or
    // day of 0, a day of 32 and a zero or negative date all give 0.
    struct Case {
        int32_t packed, number;
    } cases[] = {{18991230, 693959}, {19700101, 719528}, {10101, 366},     {99991231, 3652424},
                 {20240315, 45366 + DAY_NUMBER_OFFSET}, {20231301, 0},   {20230100, 0},
                 {0, 0},             {-20240101, 0},      {20230132, 0}};
    for (const Case& c : cases) EXPECT_EQ(date_to_day_number(c.packed), c.number) << c.packed;
    // The day is not held to the month's length.
    EXPECT_EQ(date_to_day_number(20230231), date_to_day_number(20230303));
    // Day numbers 366 to 3652424, the first day of year 1 to the last of 9999, are valid with both
    // ends included. Just outside them the answer is 0.
    EXPECT_EQ(day_number_to_date(365), 0);
    EXPECT_EQ(day_number_to_date(3652425), 0);
    EXPECT_EQ(day_number_to_date(366), 10101);
    EXPECT_EQ(day_number_to_date(3652424), 99991231);
}

TEST(Calendar, DayNumbersAgreeWithTheGregorianCountFrom1582) {
    // Every day from 1582-10-15 to 9999-12-31 in steps: the day number is the
    // proleptic Gregorian count, and the two conversions invert each other.
    const long long first = civil_days(1582, 10, 15), last = civil_days(9999, 12, 31);
    // A step of 17 shares no factor with 7, so the roughly 181,000 dates tried fall on every day
    // of the week.
    for (long long days = first; days <= last; days += 17) {
        // civil_days counts from 1970-01-01, so that day's number, 719528, is added to move to the
        // other scale.
        int32_t number = int32_t(days + 719528);
        int32_t packed = day_number_to_date(number);
        ASSERT_NE(packed, 0) << number;
        int y = packed / 10000, m = packed / 100 % 100, d = packed % 100;
        ASSERT_EQ(civil_days(y, unsigned(m), unsigned(d)), days) << packed;
        ASSERT_EQ(date_to_day_number(packed), number) << packed;
    }
}

TEST(Calendar, DayOfWeekAgreesWithTheGregorianCalendar) {
    // Day and month count from 0 and Sunday is 0: 14, 2, 2024 means 15 March 2024, a Friday, so 5.
    struct Case {
        int d0, m0, year, dow;
    } cases[] = {{14, 2, 2024, 5}, {0, 0, 2000, 6}, {0, 5, 3150, 4}, {0, 0, 1900, 1}, {28, 1, 2024, 4}};
    for (const Case& c : cases) EXPECT_EQ(calc_day_of_week(c.d0, c.m0, c.year), c.dow) << c.year;
    // With months counted from 0, 12 is the first one out of range.
    EXPECT_EQ(calc_day_of_week(0, 12, 2024), -1);
    for (int year = 1000; year < 4100; year += 7) {
        for (unsigned month = 1; month <= 12; month += 1) {
            if (year == 1200 && month <= 2) continue;
            long long days = civil_days(year, month, 9);
            // For dates before 1970 the remainder in C++ is negative or zero, so 7 is added before
            // the second modulo. The day before 1970-01-01 gives (-1 + 7 + 4) % 7 = 3, a
            // Wednesday.
            int expected = int(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
            ASSERT_EQ(calc_day_of_week(8, int(month) - 1, year), expected) << year << "-" << month;
        }
    }
}

TEST(Calendar, IsoWeeks) {
    // Dates near New Year can belong to a week of the neighbouring year: 1 January 2022 is in week
    // 52 of 2021, and 30 December 2024 is in week 1 of 2025.
    struct Case {
        int y, m, d, week;
    } cases[] = {{2022, 1, 1, 52}, {2021, 1, 1, 53}, {2020, 12, 31, 53}, {2024, 12, 30, 1},
                 {2024, 3, 5, 10}, {2026, 1, 1, 1},  {2027, 1, 3, 53},   {2015, 12, 31, 53}};
    for (const Case& c : cases) {
        std::tm tm{};
        tm.tm_year = c.y - 1900;
        // Only the year and the day of the year are filled in. The weekday stays 0 for each case,
        // so iso_week_number has to work it out from these two fields.
        tm.tm_yday = int(civil_days(c.y, unsigned(c.m), unsigned(c.d)) - civil_days(c.y, 1, 1));
        EXPECT_EQ(iso_week_number(&tm), c.week) << c.y << "-" << c.m << "-" << c.d;
    }
#ifndef _WIN32  // msvcrt's strftime has no %V to compare with
    // Against the C library's ISO week over the 32-bit range.
    for (int32_t t = 0; t < 2100000000; t += 86400 * 3 + 3600) {
        // The loop ends at 2100000000 so that its last step of 262800 seconds still stays below
        // the 32-bit maximum of 2147483647. The extra hour in each step varies the time of day.
        std::tm tm;
        ASSERT_TRUE(platform_gmtime32(t, &tm));
        char iso[8];
        std::strftime(iso, sizeof iso, "%V", &tm);
        ASSERT_EQ(iso_week_number(&tm), std::atoi(iso)) << t;
    }
#endif
}

TEST(Parsing, TimeTexts) {
    // The two functions ask different questions: is_time_string looks at the shape,
    // parse_time_string also at the range. "24:00" and "10:60" therefore count as times but parse
    // to -1, as does "12:" with its minutes absent. A doubled colon is read as one, so "12::30" is
    // half past twelve, 45000 of 86400 seconds.
    struct Case {
        const char* text;
        bool is_time;
        double fraction;
    } cases[] = {
        {"23:59:59", true, 86399.0 / 86400}, {"12:30", true, 45000.0 / 86400}, {"12::30", true, 45000.0 / 86400},
        {"0:0", true, 0},                    {"24:00", true, -1},              {"10:60", true, -1},
        {"10:00:60", true, -1},              {":10:00", false, -1},            {"1:2:3:4", false, -1},
        {"1200", false, -1},                 {"12:3a", false, -1},             {"123456:789", false, -1},
        {"", false, -1},                     {nullptr, false, -1},             {"12:", true, -1},
    };
    for (const Case& c : cases) {
        const char* label = c.text ? c.text : "null";
        EXPECT_EQ(bool(is_time_string(c.text)), c.is_time) << label;
        EXPECT_DOUBLE_EQ(parse_time_string(c.text), c.fraction) << label;
    }
    EXPECT_NEAR(parse_time_string("23:59:59"), 0.999988425925926, 1e-15);
}

TEST(Parsing, DateTexts) {
    const double bad = DATE_PARSE_INVALID;
    // The year may stand first or last, but with the year last the day comes before the month, so
    // "03/15/2024" fails on month 15. A day past the end of its month rolls over: 30 February 2024
    // gives 45352, which is 1 March. Doubled separators and a fourth part are ignored, and a
    // two-digit year is refused.
    struct Case {
        const char* text;
        double serial;
    } cases[] = {
        {"2024-03-15", 45366}, {"2024/3/15", 45366},  {"20240315", 45366},   {"2024/Mar/15", 45366},
        {"15/03/2024", 45366}, {"15-mar-2024", 45366}, {"1970-01-01", 25569}, {"2000/01/01", 36526},
        {"2024-02-30", 45352}, {"2024/03/15/x", 45366}, {"03/15/2024", bad}, {"2024-03", bad},
        {"32/01/2024", bad},   {"2024-13-01", bad},   {"2024-00-10", bad},   {"24-03-15", bad},
        {"2024/Foo/15", bad},  {"x024-03-15", bad},   {"", bad},             {nullptr, bad},
        {"0001-01-01", -693593}, {"9999-12-31", 2958465}, {"0000-01-01", bad}, {"2024//03//15", 45366},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_date_string(c.text), c.serial) << (c.text ? c.text : "null");
}

TEST(Conversions, SerialsAndEpochSeconds) {
    EXPECT_EQ(unix_to_day_serial(0), 25569.0);
    EXPECT_EQ(unix_to_day_serial(86400 * 1.5), 25570.5);
    EXPECT_EQ(day_serial_to_unix(25570.5), 129600);
    EXPECT_EQ(day_serial_to_unix(25569), 0);
    // Serials before 1970 and NaN give 0, the same as 1970-01-01 itself, and a value too large for
    // the result is held at INT64_MAX.
    EXPECT_EQ(day_serial_to_unix(-5), 0);
    EXPECT_EQ(day_serial_to_unix(NAN), 0);
    EXPECT_EQ(day_serial_to_unix(1e300), INT64_MAX);
    // 2932896 days come to about 253 billion seconds, far beyond 32 bits, so the product is worked
    // out in int64_t.
    EXPECT_EQ(day_serial_to_unix(2958465), int64_t(2958465 - 25569) * 86400);
    EXPECT_DOUBLE_EQ(hms_to_day_fraction(6, 0, 0), 0.25);
    // Minutes above 59 are not refused: 90 minutes count as an hour and a half.
    EXPECT_DOUBLE_EQ(hms_to_day_fraction(0, 90, 0), 1.5 / 24);

    // The input has the layout of the compiler's __DATE__ macro, which pads a one-digit day with a
    // space. That space becomes a 0 in the result, so "Jan  5 2025" ends in "05". The caller frees
    // the returned string.
    char* ymd = build_date_to_ymd("Mar 15 2024");
    ASSERT_NE(ymd, nullptr);
    EXPECT_STREQ(ymd, "2024/Mar/15");
    std::free(ymd);
    ymd = build_date_to_ymd("Jan  5 2025");
    ASSERT_NE(ymd, nullptr);
    EXPECT_STREQ(ymd, "2025/Jan/05");
    std::free(ymd);
    EXPECT_EQ(build_date_to_ymd(""), nullptr);
    EXPECT_EQ(build_date_to_ymd(nullptr), nullptr);
    // A text too short to hold a day and a year still gives a string, with the year empty and the
    // day "00". Only an empty or null text answers null.
    ymd = build_date_to_ymd("Ma");
    ASSERT_NE(ymd, nullptr);
    EXPECT_STREQ(ymd, "/Ma/00");
    std::free(ymd);

    system_time st{2024, 3, 5, 5, 14, 7, 9, 500};
    std::tm tm;
    // The result arrives twice, in the record passed in and as a returned copy. Months change from
    // counting from 1 to counting from 0, and 1900 is taken off the year.
    std::tm copy = systemtime_to_tm(&st, &tm);
    EXPECT_EQ(tm.tm_year, 124);
    EXPECT_EQ(tm.tm_mon, 2);
    EXPECT_EQ(tm.tm_mday, 5);
    EXPECT_EQ(tm.tm_hour, 14);
    EXPECT_EQ(tm.tm_min, 7);
    EXPECT_EQ(tm.tm_sec, 9);
    EXPECT_EQ(tm.tm_isdst, 0);
    EXPECT_EQ(copy.tm_mday, 5);
}

class ZoneConversions : public ::testing::TestWithParam<const char*> {};

TEST_P(ZoneConversions, SerialsBecomeLocalRecordsAndBack) {
    ZoneGuard zone(GetParam());
    // 2024-03-15 12:00 and 2024-07-01 12:00 (summer time in London).
    for (double serial : {45366.5, 45474.5, 45474.0 + 23.5 / 24}) {
        std::tm* tm = day_serial_to_tm(serial, 0);
        ASSERT_NE(tm, nullptr) << serial;
        // The fraction of a serial is rarely exact in binary, so the seconds are rounded and not
        // cut off. 23.5 / 24 has to give 84600, which is 23:30.
        int seconds = int(std::lround((serial - std::floor(serial)) * 86400));
        EXPECT_EQ(tm->tm_hour, seconds / 3600) << serial;
        EXPECT_EQ(tm->tm_min, seconds / 60 % 60) << serial;
        // The cast drops the time of day, and 25569 moves the start from serial 0 to 1970-01-01:
        // 45366 becomes day 19797.
        long long days = (long long)serial - 25569;
        EXPECT_EQ(civil_days(tm->tm_year + 1900, unsigned(tm->tm_mon + 1), unsigned(tm->tm_mday)), days) << serial;
        std::tm* plain = day_serial_to_tm(serial, 1);
        ASSERT_NE(plain, nullptr);
        // The other value of the second argument has to show the same hour for these serials,
        // summer dates included.
        EXPECT_EQ(plain->tm_hour, seconds / 3600) << serial;
    }
    // Serials out of range give null from day_serial_to_tm and -1 from day_serial_to_time_t, so
    // callers have to check before using either. 49710.25 is still accepted.
    EXPECT_EQ(day_serial_to_tm(49711, 0), nullptr);
    EXPECT_EQ(day_serial_to_tm(25568.5, 0), nullptr);
    EXPECT_EQ(day_serial_to_tm(NAN, 0), nullptr);
    ASSERT_NE(day_serial_to_tm(49710.25, 0), nullptr);
    EXPECT_EQ(day_serial_to_time_t(49711), -1);

    // A serial's clock time is read as local standard time: epoch seconds
    // turned into a serial come back shifted by the standard offset, the
    // same in winter, in summer and in the hour before midnight of a
    // summer day.
    const int32_t west = platform_timezone_seconds_west();
    for (int32_t t : {1710504000, 1719835200, 1719876600, 1700000000, 86400 * 3 + 17}) {
        EXPECT_EQ(day_serial_to_time_t(unix_to_day_serial(t)), t + west) << t;
    }
}

// London adds summer time to a standard offset of 0, and New York adds it to an offset that is not
// 0, so mistakes in either part show up separately.
INSTANTIATE_TEST_SUITE_P(Zones, ZoneConversions, ::testing::Values(ZONE_UTC, ZONE_LONDON, ZONE_NEW_YORK));

TEST(ZoneConversions, AdjustedMktimeKeepsTheLocalClockTime) {
    ZoneGuard zone(ZONE_LONDON);
    struct Case {
        int month, day, hour, minute;
        int32_t utc;
    } cases[] = {
        {7, 1, 12, 0, 1719831600},   // BST: 11:00 UTC
        {1, 15, 12, 0, 1705320000},  // GMT: 12:00 UTC
        {7, 1, 23, 30, 1719873000},  // BST, just before midnight: 22:30 UTC
        {7, 2, 0, 30, 1719876600},   // BST, just after midnight: 23:30 UTC the day before
    };
    for (const Case& c : cases) {
        std::tm tm{};
        tm.tm_year = 124;
        tm.tm_mon = c.month - 1;
        tm.tm_mday = c.day;
        tm.tm_hour = c.hour;
        tm.tm_min = c.minute;
        // The flag is set for the January case as well, where it is wrong. The function has to
        // find out for itself whether summer time applies.
        tm.tm_isdst = 1;
        EXPECT_EQ(mktime_adjusted(&tm), c.utc) << c.month << "/" << c.day << " " << c.hour;
        // The C library's mktime would move a January noon marked as summer time to 11:00. Here
        // the hour and the day in the record must stay as given.
        EXPECT_EQ(tm.tm_hour, c.hour);
        EXPECT_EQ(tm.tm_mday, c.day);
    }
    std::tm past{};
    past.tm_year = 140;  // 2040 is beyond the 32-bit range
    past.tm_mday = 1;
    EXPECT_EQ(mktime_adjusted(&past), -1);
}

TEST(ZoneConversions, NowReadsTheLocalClockAsStandardTime) {
    ZoneGuard zone(ZONE_UTC);
    // The two clock readings bracket the call, with a second of slack on each side. Under UTC the
    // local clock read as standard time equals the epoch time, so the values can be compared
    // directly.
    int32_t before = platform_time32();
    int32_t now = local_now_time_t();
    int32_t after = platform_time32();
    EXPECT_GE(now, before - 1);
    EXPECT_LE(now, after + 1);
    // Serials are counted in days, so the tolerance of two seconds is divided by 86400.
    EXPECT_NEAR(now_as_day_serial(), unix_to_day_serial(after), 2.0 / 86400);
    std::tm utc;
    ASSERT_TRUE(platform_gmtime32(after, &utc));
    EXPECT_EQ(current_year(), utc.tm_year + 1900);
}

}  // namespace
