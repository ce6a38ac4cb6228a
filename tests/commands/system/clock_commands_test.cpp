// The clock command: format with its own codes, scan of the slash and blank
// forms with every error number, split into new variables, and the shapes
// of the clock readings.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"
#include "tests/support/zone_guard.h"

namespace {

// regex_match must cover the whole text, so a pattern such as \d{4} also rejects anything before
// or after the four digits.
bool matches(const std::string& text, const char* pattern) { return std::regex_match(text, std::regex(pattern)); }

// Builds the expected value without the clock command: days since 1970-01-01 times 86400, plus the
// seconds within the day. For 2024-03-15 that is 19797 * 86400 = 1710460800. It is returned as
// text, ready to put into a script or to compare with a result.
std::string seconds_of(long long y, unsigned m, unsigned d, long long seconds_of_day = 0) {
    return std::to_string(civil_days(y, m, d) * 86400 + seconds_of_day);
}

}  // namespace

TEST(ClockCommand, FormatWithItsOwnCodes) {
    // The expected texts are in UTC, so the zone is fixed for the length of the test, whatever the
    // machine uses.
    ZoneGuard zone(ZONE_UTC);
    // 2024-03-03 04:05:06 UTC and 2024-11-22.
    const std::string march = seconds_of(2024, 3, 3, 4 * 3600 + 5 * 60 + 6);
    const std::string november = seconds_of(2024, 11, 22);
    // %D and %N are day and month without a leading zero, while %d keeps its zero; %o and %O give
    // the English ending, rd for 3 and nd for 22. An empty format means the default one. The
    // strings behind c_str() are temporaries that live to the end of this whole call, so the rows
    // can hold bare pointers to them.
    expectScriptCases({
        {"clock format 0 -format {%Y-%m-%dT%H:%M:%S}", 0, "1970-01-01T00:00:00", nullptr},
        {"clock format 0", 0, "Thu Jan 01 00:00:00 1970", nullptr},
        {"clock format 0 -format {}", 0, "Thu Jan 01 00:00:00 1970", nullptr},
        {("clock format " + march + " -format {%D%o of %N, %d %O}").c_str(), 0, "3rd of 3, 03 rd", nullptr},
        {("clock format " + november + " -format {%D%o/%N}").c_str(), 0, "22nd/11", nullptr},
        {"clock format 86400 -format {100%% %D}", 0, "100% 2", nullptr},
        {"clock FORMAT 0 -format %Y", 0, "1970", nullptr},
    });
    // At most 128 characters.
    YarelScript script;
    // A hundred letters and ten years would make 140 characters. The cut at 128 leaves room for 28
    // more, which is seven whole years.
    std::string wide = script.run("clock format 0 -format {" + std::string(100, 'x') + "%Y%Y%Y%Y%Y%Y%Y%Y%Y%Y}").result;
    EXPECT_EQ(wide, std::string(100, 'x') + "1970197019701970197019701970");
    // The current time can't be known in advance, so only its shape is checked.
    EXPECT_TRUE(matches(script.run("clock format now").result, "\\w{3} \\w{3} \\d{2} \\d{2}:\\d{2}:\\d{2} \\d{4}"));
    EXPECT_TRUE(matches(script.run("clock format NOW -format %Y").result, "\\d{4}"));

    const char* usage =
        "clock: clock format <seconds|now> -format \"%Y-%m-%dT%H:%M:%S\" at level 0 in root\r\n";
    // Negative seconds get the same usage text as a missing or a surplus word.
    expectErrorMessages({
        {"clock format -5", usage},
        {"clock format", usage},
        {"clock format 0 -format", usage},
        {"clock format 0 -pattern %Y", usage},
        {"clock format 0 -format %Y extra", usage},
    });
}

TEST(ClockCommand, ScanReadsSlashAndBlankForms) {
    ZoneGuard zone(ZONE_UTC);
    YarelScript script;
    // A date without a year takes the current one, which is read here from the command itself for
    // the checks further down.
    const std::string year = script.run("clock format now -format %Y").result;
    const long long this_year = std::stoll(year);
    const std::string march15 = seconds_of(2024, 3, 15);
    // Two-digit years fall on both sides of 2000: 24 is 2024 and 99 is 1999. A time adds to
    // midnight, 12:30:15 giving 45015 seconds, but 99:00 is dropped and the date stands alone. A
    // day up to 31 that the month lacks rolls over: February 2024 has 29 days, so 2/30 becomes 1
    // March.
    expectScriptCases({
        {"clock scan 3/15/24", 0, march15.c_str(), nullptr},
        {"clock scan 3/15/2024", 0, march15.c_str(), nullptr},
        {"clock scan 15/Mar/2024", 0, march15.c_str(), nullptr},
        {"clock scan 15 March 24", 0, march15.c_str(), nullptr},
        {"clock scan Mar 15, 2024", 0, march15.c_str(), nullptr},
        {"clock scan {Mar  15,\t2024}", 0, march15.c_str(), nullptr},
        {"clock scan 15. March 2024", 0, march15.c_str(), nullptr},
        {"clock scan 15 March 99", 0, seconds_of(1999, 3, 15).c_str(), nullptr},
        {"clock scan Mar 15, 2024 12:30:15", 0, seconds_of(2024, 3, 15, 45015).c_str(), nullptr},
        {"clock scan 3/15/2024 06:00", 0, seconds_of(2024, 3, 15, 21600).c_str(), nullptr},
        {"clock scan 3/15/2024 99:00", 0, march15.c_str(), nullptr},
        {"clock scan 1/1/1970", 0, "0", nullptr},
        {"clock scan 2/30/2024", 0, seconds_of(2024, 3, 1).c_str(), nullptr},
        {"clock scan {}", 0, "0", nullptr},
        // Seconds outside the 32-bit range give 0, not a wrapped date.
        {"clock scan 1/1/2100", 0, "0", nullptr},
        {"clock scan 12/31/1969", 0, "0", nullptr},
    });
    // The year may be left out in the slash form and in both word orders of the blank form.
    EXPECT_EQ(script.run("clock scan 3/15").result, seconds_of(this_year, 3, 15));
    EXPECT_EQ(script.run("clock scan Mar 15").result, seconds_of(this_year, 3, 15));
    EXPECT_EQ(script.run("clock scan 15 march").result, seconds_of(this_year, 3, 15));

    // Numeric slash dates read the month first, so 31/12 fails on its month with error 3 and
    // 3/32/2024 on its day with error 2. For the blank forms the message quotes just the first
    // word of the date.
    expectErrorMessages({
        {"clock scan 1/2/3/4", "clock scan: Error 1 in date 1/2/3/4' at level 0 in root\r\n"},
        {"clock scan 15 March 2050", "clock scan: Error 1 in date 15' at level 0 in root\r\n"},
        {"clock scan 32 March 2024", "clock scan: Error 2 in date 32' at level 0 in root\r\n"},
        {"clock scan 3/32/2024", "clock scan: Error 2 in date 3/32/2024' at level 0 in root\r\n"},
        {"clock scan 31/12", "clock scan: Error 3 in date 31/12' at level 0 in root\r\n"},
        {"clock scan 15 Foo 2024", "clock scan: Error 3 in date 15' at level 0 in root\r\n"},
        {"clock scan 3/15/", "clock scan: Error 4 in date 3/15/' at level 0 in root\r\n"},
        {"clock scan 2/0/2024", "clock scan: Error 5 in date 2/0/2024' at level 0 in root\r\n"},
        {"clock scan 3/15/500", "clock scan: Error 5 in date 3/15/500' at level 0 in root\r\n"},
        {"clock scan { }", "clock scan: Error 6 in date  ' at level 0 in root\r\n"},
        {"clock scan", "clock scan: <date-string> at level 0 in root\r\n"},
    });
}

TEST(ClockCommand, SplitIntoNewVariables) {
    // 90061 is 86400 + 3600 + 60 + 1, so each of the four parts is 1; 3725 is 1 hour, 2 minutes
    // and 5 seconds. A "-" skips its part and creates no variable. The rows reuse the same names,
    // which split refuses if they exist, so each row has to start without the variables of the one
    // before.
    expectVarCases({
        {"clock split 90061 d h m s", 0, "d", "1"},
        {"clock split 90061 d h m s", 0, "h", "1"},
        {"clock split 90061 d h m s", 0, "m", "1"},
        {"clock split 90061 d h m s", 0, "s", "1"},
        {"clock split 3725 - h m", 0, "m", "2"},
        {"clock split 3725 - - - s", 0, "s", "5"},
        {"clock split 3725 - - - s", 0, "h", "<unset>"},
    });
    // The result is the number of variables set, so skipped parts don't count.
    expectScriptCases({
        {"clock split 90061 d h m s", 0, "4", nullptr},
        {"clock split 3725 - h -", 0, "1", nullptr},
        {"clock split 0 d", 0, "1", nullptr},
    });
    expectErrorMessages({
        {"set h 1; clock split 90061 d h m", "clock split: Variable 'h' already exists at level 0 in root\r\n"},
        {"clock split -1 d", "clock split: Error at level 0 in root\r\n"},
        {"clock split 5", "clock split: Error at level 0 in root\r\n"},
    });
    // The variables set before a failing name stay.
    YarelScript script;
    // m already exists, so split stops at its third name, with d and h set and s not reached.
    EXPECT_EQ(script.run("set m 0; clock split 90061 d h m s").status, 1);
    EXPECT_EQ(script.var("d"), "1");
    EXPECT_EQ(script.var("h"), "1");
    EXPECT_EQ(script.var("s"), "<unset>");
    // In a procedure the names are those of its frame.
    EXPECT_EQ(script.run("set d 9; proc p {} {clock split 86400 d; return $d}; p").result, "1");
}

TEST(ClockCommand, ReadingsAndOtherWords) {
    YarelScript script;
    long long seconds = std::stoll(script.run("clock seconds").result);
    long long ms = std::stoll(script.run("clock milliseconds").result);
    // The seconds are cut to a whole second and read by an earlier command, so the two readings
    // may differ by up to a second plus the time between them. The 2000 ms allow for both.
    EXPECT_NEAR(static_cast<double>(ms), seconds * 1000.0, 2000.0);
    long long later = std::stoll(script.run("clock milliseconds").result);
    EXPECT_GE(later, ms);
    EXPECT_LT(later - ms, 1000);
    EXPECT_TRUE(matches(script.run("clock clicks").result, "\\d+"));
    EXPECT_TRUE(matches(script.run("clock Seconds").result, "\\d+"));
    expectErrorMessages({{"clock tick", "clock: clock clicks|seconds|milliseconds|format seconds at level 0 in root\r\n"}});
    expectStatuses({{"clock", 6}});
}
