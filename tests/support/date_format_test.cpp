// Date format codes, their macros and zone codes, and the "$"-macros of
// texts such as the command line's prompt.
#include "support/date_format.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/time_zone.h"
#include "tests/platform/saved_variable.h"
#include "tests/support/zone_guard.h"

namespace {

// 2024-03-05 14:07:09, a Tuesday, day 64 of the year.
std::tm sample_record() {
    // Value initialisation zeroes the fields not set below, such as tm_isdst.
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 124 and 2 stand for March 2024.
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_hour = 14;
    tm.tm_min = 7;
    tm.tm_sec = 9;
    tm.tm_wday = 2;
    // Counted from 0: 31 days of January, 29 of February and 5 of March, less 1.
    tm.tm_yday = 64;
    return tm;
}

// The record is taken by value because formatting can change it, as the U code does; the caller's
// copy stays as it was.
std::string formatted(const char* fmt, std::tm tm = sample_record()) {
    char out[DATE_FORMAT_BUFFER_SIZE];
    return format_date(fmt, out, &tm);
}

// The macro functions take the address of a string pointer and can put a new string in its place,
// so the text has to be on the heap and is freed through the updated pointer. "(null)" keeps a
// null text apart from an empty one.
std::string expanded(const char* text, std::tm tm = sample_record()) {
    char* s = nullptr;
    if (text) s = strdup(text);
    expand_date_macros(&s, &tm);
    std::string result = s ? s : "(null)";
    std::free(s);
    return result;
}

TEST(FormatDate, CodesOfTheDate) {
    ZoneGuard zone(ZONE_UTC);
    // A backslash makes the next character plain, and one at the very end prints itself. A lone R
    // stays R, while "Rr" gives the full date once, followed by a plain r. W is the ISO week, 10
    // here, which differs from the $week macro.
    struct Case {
        const char* fmt;
        const char* out;
    } cases[] = {
        {"Y-m-d H:i:s", "2024-03-05 14:07:09"},
        {"jS F Y", "5th March 2024"},
        {"\\T\\h\\e \\d\\a\\y", "The day"},
        {"D l N w", "Tue Tuesday 2 2"},
        {"z W t L", "64 10 31 1"},
        {"M n m", "Mar 3 03"},
        {"y o", "24 24"},
        {"g h G H a A", "2 02 14 14 pm PM"},
        {"B", "0"},
        {"Y\\", "2024\\"},
        {"x-Y-x", "x-2024-x"},
        {"c", "2024-03-05T14:07:09+0000"},
        {"r", "Tue, 05 Mar 2024 14:07:09 +0000"},
        {"C", "Tue Mar 05 14:07:09 2024"},
        {"R", "R"},
        {"Rr", "Tue, 05 Mar 2024 14:07:09 +0000r"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatted(c.fmt), c.out) << c.fmt;

    // Only these fields change, so the day of the year no longer fits the date; the codes tested
    // here do not need it. Sunday is 7 for N but 0 for w, and midnight is 0 for g, not 12.
    std::tm sunday = sample_record();
    sunday.tm_mday = 3;
    sunday.tm_wday = 0;
    sunday.tm_hour = 0;
    EXPECT_EQ(formatted("N w g a jS", sunday), "7 0 0 am 3rd");
    std::tm old = sample_record();
    old.tm_year = 99;
    old.tm_mon = 1;
    EXPECT_EQ(formatted("y t L", old), "99 28 0");
}

TEST(FormatDate, EpochSecondsAndZoneCodes) {
#ifdef _WIN32
    GTEST_SKIP() << "POSIX zone names and rules in TZ are a C library service of Linux: msvcrt keeps three-letter names";
#endif
    {
        // The inner blocks end the life of one zone guard before the next is created.
        ZoneGuard zone(ZONE_UTC);
        std::tm tm = sample_record();
        EXPECT_EQ(formatted("U", tm), "1709647629");
        EXPECT_EQ(formatted("e T Z P I O"), "UTC UTC 0 +00:00 0 +0000");
    }
    {
        ZoneGuard zone(ZONE_NEW_YORK);
        const platform_daylight_info daylight = platform_daylight_now();
        std::string expected = std::string("EST EST 18000 -05:00 ") + (daylight.in_effect ? "1 +0100" : "0 +0000");
        EXPECT_EQ(formatted("e T Z P I O"), expected);
        // U reads the record as standard time and normalises it.
        std::tm tm = sample_record();
        // March 35 is April 4, 30 days after the sample's March 5. The extra 18000 seconds appear
        // because 14:07:09 in New York standard time is 19:07:09 UTC.
        tm.tm_mday = 35;
        EXPECT_EQ(formatted("U", tm), std::to_string(1709647629 + 30 * 86400 + 18000));
        std::tm normalised = sample_record();
        normalised.tm_mday = 35;
        char out[DATE_FORMAT_BUFFER_SIZE];
        // Called directly, not through formatted, because the change to the record itself is what
        // the next lines check.
        format_date("U", out, &normalised);
        EXPECT_EQ(normalised.tm_mon, 3);
        EXPECT_EQ(normalised.tm_mday, 4);
    }
}

TEST(FormatDate, BoundsAndBadFormats) {
    char out[DATE_FORMAT_BUFFER_SIZE] = "junk";
    std::tm tm = sample_record();
    EXPECT_STREQ(format_date(nullptr, out, &tm), "");
    EXPECT_STREQ(format_date("", out, &tm), "");
    // A format may have up to 512 characters. One more gives an empty text, not a shortened one.
    std::string too_long(513, 'x');
    EXPECT_STREQ(format_date(too_long.c_str(), out, &tm), "");
    std::string longest(512, 'x');
    EXPECT_EQ(formatted(longest.c_str()), longest);
    // Each F grows by four characters: expansion stops before the text
    // would pass 511 characters, and the rest stay as written.
    std::string many(200, 'F');
    std::string result = formatted(many.c_str());
    EXPECT_LE(result.size(), 511u);
    // Each replaced F turns one character into five. From 200 characters, 77 replacements give 508
    // and a 78th would give 512, so 77 months are followed by 123 plain F.
    size_t months = 0;
    while (result.compare(months * 5, 5, "March") == 0) ++months;
    EXPECT_EQ(result.substr(months * 5), std::string(200 - months, 'F'));
    EXPECT_GT(result.size() + 4, 511u);
}

TEST(FormatDate, FromEpochSecondsIsUtc) {
    // A zone other than UTC is chosen so that a local conversion would show: it would give
    // 09:07:09 in place of 14:07:09.
    ZoneGuard zone(ZONE_NEW_YORK);
    char out[DATE_FORMAT_BUFFER_SIZE];
    int32_t t = 1709647629;
    EXPECT_STREQ(format_date_from_time("Y-m-d H:i:s", out, &t), "2024-03-05 14:07:09");
    EXPECT_STREQ(format_date_va("D jS", out, t), "Tue 5th");
    EXPECT_STREQ(format_date_from_time("Y", out, nullptr), "");
    EXPECT_STREQ(format_date_va("Y", out, -5), "");
    std::tm tm = sample_record();
    char* first = format_date_static("Y", &tm);
    EXPECT_STREQ(first, "2024");
    // Both calls answer the same buffer, so the second overwrites "2024" with "03". A caller who
    // needs the first text has to copy it before calling again.
    EXPECT_EQ(format_date_static("m", &tm), first);
    EXPECT_STREQ(first, "03");
}

TEST(FormatDate, WeekOfYearCountsFromTheFirstMonday) {
    std::tm tm = sample_record();
    // Days before the first Monday are week 1, so the first Monday opens week 2. In 2024 that is
    // January 1; March 4 is the tenth Monday, which makes March 5 week 11.
    EXPECT_EQ(week_of_year(&tm), 11);
    std::tm new_year{};
    new_year.tm_year = 123;  // 2023-01-01, a Sunday: before the first Monday
    new_year.tm_mday = 1;
    new_year.tm_wday = 0;
    EXPECT_EQ(week_of_year(&new_year), 1);
    EXPECT_EQ(week_of_year(nullptr), 0);
}

TEST(DateMacros, DatesTimesAndNames) {
    ZoneGuard zone(ZONE_UTC);
    // Macro names ignore case, except that $O is a macro and $o is left alone. Where names share a
    // beginning the longest one wins, so $ddd is not read as $d followed by "dd". $yearday counts
    // from 1 and gives 65 for a tm_yday of 64, and $h, $i and $s are not padded.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"$ukdate", "05-03-2024"},
        {"$DATE and $Date", "05-03-2024 and 05-03-2024"},
        {"$fulldate", "Tuesday, 5th March 2024"},
        {"$usdate $isodate", "03-05-2024 20240305"},
        {"$yyyymmdd|$mmddyyyy|$ddmmyyyy", "2024-03-05|03-05-2024|05-03-2024"},
        {"$time = $hhmmss = $hh:$ii:$ss", "14:07:09 = 14:07:09 = 14:07:09"},
        {"$h.$i.$s", "14.7.9"},
        {"$year $yy $yearday", "2024 24 65"},
        {"$day $ddd $dd $d", "Tuesday Tue 05 5"},
        {"$mmmm $mmm $mm $m", "March Mar 03 3"},
        {"$d$ordday", "5th"},
        {"$week$ordweek", "11th"},
        {"$r", "Tue, 5th Mar 2024 14:07:09 +0000"},
        {"$exename $EXENAME", "Yarel Yarel"},
        {"no macros here", "no macros here"},
        {"$O", "+0000"},
        {"$o stays", "$o stays"},
    };
    for (const Case& c : cases) EXPECT_EQ(expanded(c.in), c.out) << c.in;
    EXPECT_EQ(expanded(""), "");
    EXPECT_EQ(expanded(nullptr), "(null)");
}

TEST(DateMacros, EnvironmentReferences) {
    SavedVariable box("YAREL_BOX"), empty("YAREL_EMPTY"), loop("YAREL_LOOP"), missing("YAREL_MISSING");
    setenv("YAREL_BOX", "Wrenborough", 1);
    setenv("YAREL_EMPTY", "", 1);
    setenv("YAREL_LOOP", "$env.YAREL_LOOP$env.YAREL_LOOP", 1);
    unsetenv("YAREL_MISSING");
    // A name runs up to a delimiter such as >, |, &, < or a tab, or to the end of the text, and
    // the delimiter is kept. Names are found whatever their case. An empty variable counts as
    // missing, while a reference with no name at all gives "$env-error".
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"$env.YAREL_BOX>log", "Wrenborough>log"},
        {"[$env.yarel_box|x]", "[Wrenborough|x]"},
        {"$env.YAREL_MISSING&", "$env-missing&"},
        {"$env.YAREL_EMPTY", "$env-missing"},
        {"$env.>", "$env-error>"},
        {"$ENV.YAREL_BOX\t$env.YAREL_BOX", "Wrenborough\tWrenborough"},
        // A value is not searched again, so a variable naming itself stops.
        {"$env.YAREL_LOOP<", "$env.YAREL_LOOP$env.YAREL_LOOP<"},
    };
    for (const Case& c : cases) EXPECT_EQ(expanded(c.in), c.out) << c.in;
    // A name of 255 characters is too long to be looked up, and the whole reference stays as
    // written.
    std::string long_name = "$env." + std::string(255, 'N');
    EXPECT_EQ(expanded(long_name.c_str()), long_name);
}

TEST(DateMacros, NowUsesTheLocalTime) {
    ZoneGuard zone(ZONE_UTC);
    char* s = strdup("$yyyy");
    expand_date_macros_now(&s);
    std::tm now;
    // Under UTC the local year and the UTC year are the same, so this call can supply the expected
    // value.
    ASSERT_TRUE(platform_gmtime32(platform_time32(), &now));
    EXPECT_EQ(std::string(s), std::to_string(now.tm_year + 1900));
    std::free(s);
}

}  // namespace

namespace {

TEST(FormatDate, ExtremeRecordFieldsStayDefined) {
    // Records with fields far out of range give some text, never a fault.
    std::tm tm{};
    tm.tm_year = INT32_MAX;
    tm.tm_mon = INT32_MAX;
    tm.tm_mday = INT32_MIN;
    tm.tm_wday = -100;
    tm.tm_yday = INT32_MAX;
    char out[DATE_FORMAT_BUFFER_SIZE];
    std::string text = format_date("d j D l N w S z W F M m n t L Y y a g h", out, &tm);
    EXPECT_FALSE(text.empty());
    // 2147483647 + 1900 does not fit in 32 bits, so the year has to be added up in a wider type.
    EXPECT_NE(text.find("2147485547"), std::string::npos) << text;  // the year, in full
    char* s = strdup("$fulldate $yearday $week $mm");
    expand_date_macros(&s, &tm);
    std::string macros = s;
    // Only the replacement of the macros is checked, as no particular text is expected for such a
    // record.
    EXPECT_EQ(macros.find("$fulldate"), std::string::npos) << s;
    EXPECT_EQ(macros.find("$yearday"), std::string::npos) << s;
    EXPECT_EQ(macros.find("$mm"), std::string::npos) << s;
    std::free(s);
}

}  // namespace
