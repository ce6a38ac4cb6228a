// format, printf and scan: every conversion with its typed argument and
// 32- or 64-bit width, the edge cases of the format scan, printf's count,
// scan's conversions, text movement and messages.
#include <gtest/gtest.h>

#include <string>

#include "commands/data/format_commands.h"
#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"

TEST(FormatCommand, ConversionsWithTheirTypedArguments) {
    expectScriptCases({
        {"format {%5.2f|%-4d|%x} 3.14159 7 255", 0, " 3.14|7   |ff", nullptr},
        {"format %+d 5", 0, "5", nullptr},
        {"format %05d 42", 0, "00042", nullptr},
        {"format %05d -42", 0, "-0042", nullptr},
        {"format %*d 6 42", 0, "    42", nullptr},
        {"format %-*d| -6 42", 0, "42    |", nullptr},
        {"format %*d| -6 42", 0, "42    |", nullptr},
        {"format %.*d 4 7", 0, "0007", nullptr},
        {"format %.*d -4 7", 0, "7", nullptr},
        {"format %08.3d 7", 0, "     007", nullptr},
        {"format %b 10", 0, "1010", nullptr},
        {"format %b 0", 0, "0", nullptr},
        {"format %10b 5", 0, "101", nullptr},
        {"format %b -1", 0, "1111111111111111111111111111111111111111111111111111111111111111", nullptr},
        {"format %I64d 1099511627776", 0, "1099511627776", nullptr},
        {"format %c 65", 0, "A", nullptr},
        {"format %3c 65", 0, "  A", nullptr},
        {"format %-3c| 65", 0, "A  |", nullptr},
        {"format %q hello", 0, "h", nullptr},
        {"format %n%p%E%a hello p E a", 0, "hpEa", nullptr},
        // 32-bit values without a 64-bit mark, 64-bit ones with it.
        {"format %x -1", 0, "ffffffff", nullptr},
        {"format %X 255", 0, "FF", nullptr},
        {"format %I64x -1", 0, "ffffffffffffffff", nullptr},
        {"format %llX -1", 0, "FFFFFFFFFFFFFFFF", nullptr},
        {"format %LLu -1", 0, "18446744073709551615", nullptr},
        {"format %u -1", 0, "4294967295", nullptr},
        {"format %lu -1", 0, "4294967295", nullptr},
        {"format %d 4294967297", 0, "1", nullptr},
        {"format %ld 2147483648", 0, "-2147483648", nullptr},
        {"format %lld 4294967297", 0, "4294967297", nullptr},
        {"format %i64d 4294967297", 0, "4294967297", nullptr},
        {"format %o 8", 0, "10", nullptr},
        {"format %I64o -1", 0, "1777777777777777777777", nullptr},
        // Reals: the exponent has three digits.
        {"format %e 12345.678", 0, "1.234568e+004", nullptr},
        {"format %.2e 0.000123", 0, "1.23e-004", nullptr},
        {"format %12.3e -1.5", 0, " -1.500e+000", nullptr},
        {"format %012.3e -1.5", 0, "-01.500e+000", nullptr},
        {"format %-12.3e| 1.5", 0, "1.500e+000  |", nullptr},
        {"format %g 1e20", 0, "1e+020", nullptr},
        {"format %g 0.5", 0, "0.5", nullptr},
        {"format %f 2", 0, "2.000000", nullptr},
        {"format %8.3f 2", 0, "   2.000", nullptr},
        {"format %08.3f -2", 0, "-002.000", nullptr},
        {"format %f 0x10", 0, "0.000000", nullptr},
        // Texts.
        {"format {[%s]} abc", 0, "[abc]", nullptr},
        {"format {[%5s]} abc", 0, "[  abc]", nullptr},
        {"format {[%-5s]} abc", 0, "[abc  ]", nullptr},
        {"format {[%.2s]} abc", 0, "[ab]", nullptr},
        {"format {[%05s]} abc", 0, "[00abc]", nullptr},
        {"format {%s+%s} a b", 0, "a+b", nullptr},
    });
}

TEST(FormatCommand, TheScanOfTheFormat) {
    expectScriptCases({
        // Two conversions and one argument: the second gives nothing.
        {"format {%d %d} 5", 0, "5 ", nullptr},
        {"format {a%dz} ", 0, "a0z", nullptr},
        // A '%' before a blank, a tab or the end ends the result there.
        {"format {ab% d} 5", 0, "ab", nullptr},
        {"format \"ab%\tcd\" 5", 0, "ab", nullptr},
        {"format {ab%} 5", 0, "ab", nullptr},
        {"format {ab%5} 5", 0, "ab", nullptr},
        // Without argument words the format word is the first argument.
        {"format %s", 0, "%s", nullptr},
        {"format %d", 0, "0", nullptr},
        {"format %%", 0, "%", nullptr},
        {"format {100%% %d} 3", 0, "100% 3", nullptr},
        {"format {%5%|%d} 3", 0, "|3", nullptr},
        // At most one flag; a second one is taken as the conversion, and
        // the scan goes on after it.
        {"format %-+5d 3", 0, "35d", nullptr},
        {"format %#x 255", 0, "2x", nullptr},
        {"format plain", 0, "plain", nullptr},
        {"format {}", 0, "", nullptr},
    });
}

TEST(FormatCommand, EscapesAreDecodedWhileTheOptionIsOn) {
    expectScriptCases({
        {"format {a\\tb}", 0, "a\tb", nullptr},
        {"format {%s} {x\\ny}", 0, "x\ny", nullptr},
        {"option escape off; format {a\\tb}", 0, "a\\tb", nullptr},
        // The format word as its own argument is decoded once more, from a
        // copy: the scan of the format is not disturbed.
        {"format {%s\\\\\\\\}", 0, "%s\\\\\\", nullptr},
    });
}

TEST(FormatCommand, HugePiecesAreCutOrRefused) {
    YarelScript script;
    ScriptOutcome r = script.run("format %*d 5000 42");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.result, std::string(1024, ' '));
    r = script.run("format %-*d| 5000 42");
    EXPECT_EQ(r.result, "42" + std::string(1022, ' ') + "|");
    r = script.run("format %.3000f 1");
    EXPECT_EQ(r.result, "1." + std::string(1022, '0'));
    r = script.run("format %3000s| x");
    EXPECT_EQ(r.result, std::string(2999, ' ') + "x|");
    // A piece that cannot be allocated is reported, never attempted.
    for (const char* text : {"format %*d 2147483647 5", "format %.*s 2147483647 x", "format %2147483647s x",
                             "format %99999999999999999999d 1"}) {
        script.run("set keep 1");
        r = script.run(text);
        EXPECT_EQ(r.status, 1) << text;
        EXPECT_NE(r.output.find("Exception in 'format'"), std::string::npos) << text;
        EXPECT_NE(r.output.find("(format string)"), std::string::npos) << text;
    }
    expectStatuses({{"format", 6}, {"printf", 6}});
}

TEST(FormatCommand, TheSharedRealWriter) {
    EXPECT_EQ(yarelWriteReal(1.5, 'e', false, false, 0, 15), "1.500000000000000e+000");
    EXPECT_EQ(yarelWriteReal(1e100, 'e', false, false, 0, 2), "1.00e+100");
    EXPECT_EQ(yarelWriteReal(-1e-5, 'g', false, false, 0, -1), "-1e-005");
    EXPECT_EQ(yarelWriteReal(2.5, 'f', false, true, 6, 1), "0002.5");
    EXPECT_EQ(yarelWriteReal(2.5, 'f', true, true, 6, 1), "2.5   ");
}

TEST(PrintfCommand, PrintsTheTextAndAnswersItsLength) {
    expectScriptCases({
        {"printf abc", 0, "3", "abc"},
        {"printf {%d-%s} 42 x", 0, "4", "42-x"},
        {"printf {}", 0, "0", ""},
        {"printf {a\\tb}", 0, "3", "a\tb"},
    });
}

TEST(ScanCommand, ConversionsIntoVariables) {
    expectVarCases({
        {"scan {12 ab 3.5} {%d %s %f} a b c", 0, "a", "12"},
        {"scan {12 ab 3.5} {%d %s %f} a b c", 0, "b", "ab"},
        {"scan {12 ab 3.5} {%d %s %f} a b c", 0, "c", "3.500000"},
        {"scan 0x1F %x v", 0, "v", "31"},
        {"scan 1F %X v", 0, "v", "31"},
        {"scan 17 %o v", 0, "v", "15"},
        {"scan 0x10 %i v", 0, "v", "16"},
        {"scan 010 %i v", 0, "v", "8"},
        {"scan -12 %i v", 0, "v", "-12"},
        {"scan ffffffff %x v", 0, "v", "-1"},
        {"scan {101 7} {%b %d} a b", 0, "a", "5"},
        {"scan {101 7} {%b %d} a b", 0, "b", "7"},
        {"scan 4294967297 %d v", 0, "v", "1"},
        {"scan 4294967297 %lld v", 0, "v", "4294967297"},
        {"scan 4294967297 %I64d v", 0, "v", "4294967297"},
        {"scan 42 %5d v", 0, "v", "   42"},
        {"scan 42 %05d v", 0, "v", "00042"},
        {"scan 12345 %2d v", 0, "v", "12"},
        {"scan 2.5 %g v", 0, "v", "2.5"},
        {"scan 1e20 %g v", 0, "v", "1e+020"},
        {"scan 3.14159 %3f v", 0, "v", "3.1"},
        {"scan 0.1 %f v", 0, "v", "0.100000"},
        {"scan A %c v", 0, "v", "65"},
        {"scan \xff %c v", 0, "v", "-1"},
        {"scan {  abc} %n%s%n a b c", 0, "a", "2"},
        {"scan {  abc} %n%s%n a b c", 0, "c", "5"},
        {"scan abcdef %3s v", 0, "v", "abc"},
        {"scan {x=5} x=%d v", 0, "v", "5"},
    });
    expectScriptCases({
        {"scan {12 ab 3.5} {%d %s %f} a b c", 0, "3", nullptr},
        // A conversion with no variable left gives its value as the result.
        {"scan 5 %d", 0, "5", nullptr},
        {"scan {5 6} {%d %d} a", 0, "6", nullptr},
        {"scan {ab} {%s%n} a", 0, "1", nullptr},
        // Nothing converted: nothing stored or counted.
        {"set v keep; scan xyz %d v; set v", 0, "keep", nullptr},
        {"scan xyz %d v", 0, "0", nullptr},
        // A literal that does not match is no error.
        {"scan {1,2} {%d;%d} a b", 0, "1", nullptr},
        // Suppressed conversions store nothing.
        {"scan {ab cd} {%*s %s} a", 0, "1", nullptr},
        {"scan {ab cd} {%*s %s} a; set a", 0, "cd", nullptr},
        {"scan {1 2 3} {%*d %d %*x} a; set a", 0, "2", nullptr},
        {"scan {1 2} {%*d %n} a; set a", 0, "2", nullptr},
        {"scan 5 %%", 0, "0", nullptr},
        {"scan 5 %q", 0, "0", nullptr},
        {"scan {} {}", 0, "0", nullptr},
    });
}

TEST(ScanCommand, TheTextMovesByTheConversionsRules) {
    expectVarCases({
        // x moves by its width: "456" is the next token.
        {"scan 123456 {%3x%d} a b", 0, "b", "456"},
        // Without a width it moves to the next blank.
        {"scan {12,34 5} {%x%d} a b", 0, "b", "5"},
        // d moves by the characters it took, whatever its width read.
        {"scan 12345,6 {%2d,%d} a b", 0, "b", "6"},
        // f moves to the next blank.
        {"scan {1.5xyz 7} {%f%d} a b", 0, "b", "7"},
        // c moves by one.
        {"scan AB {%c%c} a b", 0, "b", "66"},
    });
}

TEST(ScanCommand, FailuresAndTheirMessages) {
    expectErrorMessages({
        {"scan abc %.2s v", "scan: Invalid format specifier '%.2s' at level 0 in root\r\n"},
        {"scan abc %-2s v", "scan: Invalid format specifier '%-2s' at level 0 in root\r\n"},
        {"scan 12 %.1d v", "scan: Invalid format specifier '%.1d' at level 0 in root\r\n"},
        {"scan abc {%[a-z]s} v", "scan: Invalid format specifier '%[a-z]s' at level 0 in root\r\n"},
        {"scan 12 {%1$d} v", "scan: Invalid format specifier '%1$d' at level 0 in root\r\n"},
        {"scan 12 {%#x} v", "scan: Invalid format specifier '%#x' at level 0 in root\r\n"},
        {"scan 12 {%**d} v", "scan: Invalid format specifier '%**d' at level 0 in root\r\n"},
        {"scan A %2c v", "scan: Invalid format specifier '%2c' at level 0 in root\r\n"},
        {"scan {} %d v", "scan: String exhausted at '%d' at level 0 in root\r\n"},
        {"scan {5  } {%d %d} a b", "scan: String exhausted at '%d' at level 0 in root\r\n"},
        {"scan 1 %e v", "scan: Unhandled specifier %e at level 0 in root\r\n"},
        {"scan 1 %5z v", "scan: Unhandled specifier %z at level 0 in root\r\n"},
    });
    // Variables stored before a failure keep their values.
    YarelScript script;
    EXPECT_EQ(script.run("scan {7} {%d %d} a b").status, 1);
    EXPECT_EQ(script.var("a"), "7");
    expectStatuses({{"scan abc", 6}, {"scan", 6}});
}
