// The numeric, statistics and test commands: their exact texts, the edge
// cases of each, the error messages and the word counts.
#include <gtest/gtest.h>

#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"

// Runs the numeric, statistics and truth commands as scripts and compares their results character
// by character, which fixes the number of decimals as well as the value. The rows gather around
// the places where behaviour changes: signs, ties, empty texts, the ends of the 64-bit range and
// missing arguments. Error messages and word counts are checked in separate tables, with status 6
// for a wrong number of words. A few tests use a YarelScript directly, where errorMsg or the
// length of the result has to be examined.
TEST(NumericCommands, DivisibilityAndTheScriptForm) {
    // Without a script the result is 1 or 0, and a divisor of 0 simply gives 0. With a script the
    // result is that script's status, so a clean run gives 0 and {error boom} gives 1, while
    // is_mod itself still succeeds. With a zero divisor the script is skipped and the earlier
    // result stays. The most negative number with -1 needs care because the quotient does not fit
    // in 64 bits, and the plain C++ remainder is undefined there.
    expectScriptCases({
        {"is_mod 10 5", 0, "1", nullptr},
        {"is_mod 10 3", 0, "0", nullptr},
        {"is_mod 10 0", 0, "0", nullptr},
        {"is_mod -10 5", 0, "1", nullptr},
        {"is_mod 20000000000 4", 0, "1", nullptr},
        // Every number is divisible by -1, the most negative one included.
        {"is_mod -9223372036854775808 -1", 0, "1", nullptr},
        {"is_mod 7 -1", 0, "1", nullptr},
        // With a script: the result is the script's status.
        {"is_mod 10 5 {set x 1}", 0, "0", nullptr},
        {"is_mod 10 5 {error boom}", 0, "1", nullptr},
        {"is_mod 10 3 {set x 1}", 0, "0", nullptr},
        {"set x keep; is_mod 10 0 {set x 1}", 0, "keep", nullptr},
        {"is_mod -9223372036854775808 -1 {set y ran}; set y", 0, "ran", nullptr},
    });
    expectStatuses({{"is_mod 1", 6}});
}

TEST(NumericCommands, CharacterClassesOfTextsAndVariables) {
    // Each character must belong to the class, so one stray letter or blank gives 0, and an empty
    // text belongs to none. In is_digit -var v the option comes first and is itself the text being
    // tested, hence 0 although v holds digits.
    expectScriptCases({
        {"is_digit 123", 0, "1", nullptr},
        {"is_digit 12a", 0, "0", nullptr},
        {"is_digit {}", 0, "0", nullptr},
        {"is_space \"\t\"", 0, "1", nullptr},
        {"is_space \" x\"", 0, "0", nullptr},
        {"is_alpha abcXYZ", 0, "1", nullptr},
        {"is_alpha ab1", 0, "0", nullptr},
        {"is_alnum ab1", 0, "1", nullptr},
        {"is_alnum ab_1", 0, "0", nullptr},
        {"is_lower abc", 0, "1", nullptr},
        {"is_lower abC", 0, "0", nullptr},
        {"is_upper ABC", 0, "1", nullptr},
        {"is_punct {!?,.}", 0, "1", nullptr},
        {"is_punct a!", 0, "0", nullptr},
        {"is_xdigit 09afAF", 0, "1", nullptr},
        {"is_xdigit 0g", 0, "0", nullptr},
        // Bytes past ASCII belong to no class.
        {"is_alpha \xe9", 0, "0", nullptr},
        // -var tests a variable's value; a missing one is empty.
        {"set v 42; is_digit v -var", 0, "1", nullptr},
        {"set v 4x; is_digit v -var", 0, "0", nullptr},
        {"is_digit nosuch -var", 0, "0", nullptr},
        // -var only as the second argument.
        {"set v 42; is_digit -var v", 0, "0", nullptr},
    });
    // A variable of another type ends the command without a message.
    YarelScript script;
    script.run("set errorMsg none; array set a {x 1}");
    // An array has no single value to test, so this is a failure with status 1 and not the answer
    // 0 that a missing variable gets.
    EXPECT_EQ(script.run("is_digit a -var").status, 1);
    EXPECT_EQ(script.var("errorMsg"), "none");
}

TEST(NumericCommands, PrecisionModeMedianMean) {
    // precision ignores trailing zeros and blanks, so 3.1400 has two places and 2.0 none; a number
    // without a digit before the point also gives 0. mode settles a tie in favour of the value met
    // first, 2 over 3 in the first row, skips empty words even when they are the most frequent,
    // and returns at most the first 42 characters of a long value. median sorts first and takes
    // the lower middle of an even count: 4 1 3 2 gives 2, not 2.5.
    expectScriptCases({
        {"precision 3.1400", 0, "2", nullptr},
        {"precision 2.0", 0, "0", nullptr},
        {"precision 7", 0, "0", nullptr},
        {"precision 0.005", 0, "3", nullptr},
        {"precision .5", 0, "0", nullptr},
        {"precision \"1.25 \t\"", 0, "2", nullptr},
        {"mode 1 2 2 3 3", 0, "2", nullptr},
        {"mode a b b {} {} {}", 0, "b", nullptr},
        {"mode 3 1 3 1 1", 0, "1", nullptr},
        {"mode 1234567890123456789012345678901234567890123456789 1234567890123456789012345678901234567890123456789",
         0, "123456789012345678901234567890123456789012", nullptr},
        {"median 5 1 3", 0, "3.000000000000000", nullptr},
        {"median 4 1 3 2", 0, "2.000000000000000", nullptr},
        {"median 7", 0, "7.000000000000000", nullptr},
        {"mean 1 2 3 4", 0, "2.500000000000000", nullptr},
        {"mean 3.5", 0, "3.500000000000000", nullptr},
    });
    // When no value occurs twice there is no mode, which is an error and not the first value.
    expectErrorMessages({{"mode 1 2 3", "mode: Series has no mode at level 0 in root\r\n"}});
    expectStatuses({{"mode", 6}, {"median", 6}, {"mean", 6}, {"precision", 6}});
}

TEST(NumericCommands, RealsAndTheirParts) {
    // Reals outside the 64-bit range come out of ceil and integral as the most negative integer.
    // fpart returns the decimals as a whole number, ten places unless told otherwise: 3.14159
    // gives 1415900000. Its place count is held between 1 and 10, so 0 places turns 2.26 into 3,
    // from 2.6 rounded. round moves halves away from zero, also for 0.125 at two places, and
    // treats negative places as none. fraction and integral keep the sign.
    expectScriptCases({
        {"ceil 2.1", 0, "3", nullptr},
        {"ceil -2.9", 0, "-2", nullptr},
        {"ceil 1e30", 0, "-9223372036854775808", nullptr},
        {"ceil abc", 0, "0", nullptr},
        {"atof 2.5x", 0, "2.500000000000000", nullptr},
        {"atof 0x10", 0, "0.000000000000000", nullptr},
        {"ftoa 1.5", 0, "1.500000000000000e+000", nullptr},
        {"ftoa -12345.678", 0, "-1.234567800000000e+004", nullptr},
        {"ftoa 1e-300", 0, "1.000000000000000e-300", nullptr},
        {"fmod 7 3", 0, "1.000000", nullptr},
        {"fmod 7.5 2", 0, "1.500000", nullptr},
        {"fmod -7 3", 0, "0.000000", nullptr},
        {"set x 3.14159; fpart $x", 0, "1415900000", nullptr},
        {"set x -2.5; fpart $x 3", 0, "500", nullptr},
        {"set x 2.26; fpart $x 0", 0, "3", nullptr},
        {"set x 1.123456789012; fpart $x 99", 0, "1234567890", nullptr},
        {"fraction 3.75", 0, "0.750000000000000", nullptr},
        {"fraction -3.25", 0, "-0.250000000000000", nullptr},
        // The command word decides, without regard to case.
        {"alias Fraction fraction; Fraction 1.5", 0, "0.500000000000000", nullptr},
        {"alias FracPart fraction; set x 1.5; FracPart $x", 0, "1", nullptr},
        {"integral 3.75", 0, "3", nullptr},
        {"integral -3.75", 0, "-3", nullptr},
        {"integral 123456789012.5", 0, "123456789012", nullptr},
        {"integral 1e300", 0, "-9223372036854775808", nullptr},
        {"round 2.5", 0, "3", nullptr},
        {"round -2.5", 0, "-3", nullptr},
        {"round 3.14159 2", 0, "3.14", nullptr},
        {"round 0.125 2", 0, "0.13", nullptr},
        {"round 1.5 -2", 0, "2", nullptr},
    });
    // A negative divisor is reported in the same way as 0.
    expectErrorMessages({{"fmod 7 0", "fmod: Division by zero at level 0 in root\r\n"},
                         {"fmod 7 -2", "fmod: Division by zero at level 0 in root\r\n"}});
    expectStatuses({{"fraction", 6}, {"fraction 1 2", 6}, {"integral 1 2", 6}, {"fmod 1", 6}, {"ceil", 6}});

    // Many places are written in full.
    YarelScript script;
    ScriptOutcome r = script.run("round 1.5 3000");
    ASSERT_EQ(r.status, 0);
    // One digit, the point and 3000 decimals make 3002 characters. A fixed buffer of ordinary size
    // would cut this text short.
    EXPECT_EQ(r.result.size(), 3002u);
    EXPECT_EQ(r.result.substr(0, 5), "1.500");
}

TEST(NumericCommands, VulgarFractions) {
    // Only the decimals are turned into a fraction: the whole part and the sign are dropped, so
    // -2.5 gives 1/2. 0.75 starts as 75/100 and is reduced to 3/4. Four decimals still convert,
    // while 0.333333 comes back unchanged unless a smaller number of places is given, as in
    // 333/1000. A number with no fraction left gives an empty result with status 0.
    expectScriptCases({
        {"vfract 0.75", 0, "3/4", nullptr},
        {"vfract 2.5", 0, "1/2", nullptr},
        {"vfract -2.5", 0, "1/2", nullptr},
        {"vfract 0.1", 0, "1/10", nullptr},
        {"vfract 0.3333", 0, "3333/10000", nullptr},
        {"vfract 0.333333", 0, "0.333333", nullptr},
        {"vfract 0.333333 3", 0, "333/1000", nullptr},
        {"vfract 0.333333 2", 0, "33/100", nullptr},
        {"vfract 0.75 -float", 0, "3.0/4.0", nullptr},
        {"vfract 3", 0, "", nullptr},
        {"vfract 0.9999999", 0, "", nullptr},
    });
}

TEST(NumericCommands, MinMaxInrangeCommaCompareFib) {
    // inrange takes a value, a target and a tolerance of 10 by default, with both ends included:
    // 110 passes and 111 does not. comma cuts surplus decimals without rounding, so .891 becomes
    // .89. Its second word is taken as the separator, which is why -round in that place puts a
    // dash between the groups. <=> compares bytes as unsigned, placing \xe9 after a. The max row
    // with both 64-bit extremes would go wrong if the numbers were compared by subtraction, since
    // their difference overflows.
    expectScriptCases({
        {"min 5 0x10 3", 0, "3", nullptr},
        {"min 0x10 5", 0, "5", nullptr},
        {"max -1 &b11", 0, "3", nullptr},
        {"max 7", 0, "7", nullptr},
        {"max 9223372036854775807 -9223372036854775808", 0, "9223372036854775807", nullptr},
        {"min 0o17 20", 0, "15", nullptr},
        {"inrange 95 100", 0, "1", nullptr},
        {"inrange 89 100", 0, "0", nullptr},
        {"inrange 110 100", 0, "1", nullptr},
        {"inrange 111 100", 0, "0", nullptr},
        {"inrange 5 100 0", 0, "0", nullptr},
        {"inrange 100 100 0", 0, "1", nullptr},
        {"inrange 100 100 -5", 0, "1", nullptr},
        {"inrange -95 -100", 0, "1", nullptr},
        {"inrange -111 -100", 0, "0", nullptr},
        {"inrange 150 100 50", 0, "1", nullptr},
        {"comma 1234567.891", 0, "1,234,567.89", nullptr},
        {"comma 1234567", 0, "1,234,567", nullptr},
        {"comma -123456", 0, "-123,456", nullptr},
        {"comma 1234567 - -round 0", 0, "1-234-567", nullptr},
        {"comma 1234567.891 . -round 1", 0, "1.234.567.8", nullptr},
        {"comma 123.456", 0, "123.45", nullptr},
        {"comma 1234.5 -round 3", 0, "1-234.5", nullptr},
        {"<=> abc abd", 0, "-1", nullptr},
        {"<=> abc ab", 0, "1", nullptr},
        {"<=> ab abc", 0, "-1", nullptr},
        {"<=> abc abc", 0, "0", nullptr},
        {"<=> \xe9 a", 0, "1", nullptr},
        {"fib 10", 0, "55", nullptr},
        {"fib 0", 0, "0", nullptr},
        {"fib -4", 0, "0", nullptr},
        {"fib 93", 0, "12200160415121876738", nullptr},
    });
    // fib 93 is the largest Fibonacci number that fits in 64 unsigned bits, so 94 must be refused.
    // max checks its number even when there is nothing to compare it with.
    expectErrorMessages({
        {"fib 94", "fib: 94 Overflow at level 0 in root\r\n"},
        {"min 1 &q2", "min: Unknown type &q2 at level 0 in root\r\n"},
        {"max &z", "max: Unknown type &z at level 0 in root\r\n"},
    });
    expectStatuses({{"min", 6}, {"inrange 1", 6}, {"<=> a", 6}, {"fib", 6}, {"comma", 6}});
}

TEST(NumericCommands, TruthTexts) {
    // bool converts in both directions: a number becomes the word true or false, and a word, in
    // any of the cases shown, becomes 1 or 0. The commands true and false give their own digit
    // when alone, but with a number they answer for that number, so false 7 is true. sbool uses -1
    // for a nonzero number and reads the word true as 0.
    expectScriptCases({
        {"true", 0, "1", nullptr},
        {"false", 0, "0", nullptr},
        {"bool", 0, "false", nullptr},
        {"bool 5", 0, "true", nullptr},
        {"bool 0", 0, "false", nullptr},
        {"bool TRUE", 0, "1", nullptr},
        {"bool False", 0, "0", nullptr},
        {"true 0", 0, "false", nullptr},
        {"false 7", 0, "true", nullptr},
        {"sbool 3", 0, "-1", nullptr},
        {"sbool 0", 0, "0", nullptr},
        {"sbool true", 0, "0", nullptr},
    });
    // Unlike bool, true and false, sbool has no form without an argument.
    expectStatuses({{"sbool", 6}});
}
