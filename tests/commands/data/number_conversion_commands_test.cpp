// The number conversion commands: each radix reader and writer, bit
// reversal of each width, IPv4 texts, hexadecimal dumps, packed numbers,
// their messages and word counts.
#include <gtest/gtest.h>

#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"

// Runs the conversion commands as scripts and compares their results as exact text, from radix
// readers and writers to address texts, hexadecimal dumps, bit reversal and packed numbers. Most
// checks are table rows with an expected status and result. Where a command must fail silently,
// the script first puts a known text in errorMsg, and finding it unchanged proves that no message
// was written. Prefixes and overlarge values are not treated alike by the commands, so a result
// from one table does not carry over to another.
TEST(NumberConversionCommands, HexadecimalOctalAndBinaryTexts) {
    // Written values are 64 bits wide, so -1 has sixteen f digits, and -full pads to that width.
    // The reader depends on the prefix: 0xFFFFFFFF comes out as 0, while 32 binary ones come out
    // as -1. inttobin knows 0o but not 0O, and inttooct ends its text with a newline. A digit
    // outside the radix makes the whole number 0, as in bintoint 102.
    expectScriptCases({
        {"inttohex 255", 0, "0xff", nullptr},
        {"inttohex 255 -noprefix", 0, "ff", nullptr},
        {"inttohex 255 -full", 0, "0x00000000000000ff", nullptr},
        {"inttohex 255 -full -noprefix", 0, "00000000000000ff", nullptr},
        {"inttohex &hFF", 0, "0xff", nullptr},
        {"inttohex 0xFFFFFFFF", 0, "0x0", nullptr},
        {"inttohex 0x7FFFFFFF", 0, "0x7fffffff", nullptr},
        {"inttohex 0b11111111111111111111111111111111", 0, "0xffffffffffffffff", nullptr},
        {"inttohex -1", 0, "0xffffffffffffffff", nullptr},
        {"inttohex 1099511627776", 0, "0x10000000000", nullptr},
        {"inttohex -full", 0, "0x0000000000000000", nullptr},
        {"inttobin 5", 0, "0b101", nullptr},
        {"inttobin 5 -noprefix", 0, "101", nullptr},
        {"inttobin 0", 0, "0b0", nullptr},
        {"inttobin 5 -full", 0, "0b0000000000000000000000000000000000000000000000000000000000000101", nullptr},
        {"inttobin 0o17", 0, "0b1111", nullptr},
        {"inttobin 0O17", 0, "0b0", nullptr},
        {"inttooct 8", 0, "0o10\n", nullptr},
        {"inttooct 0x10", 0, "0o20\n", nullptr},
        {"bintoint 0b1010", 0, "10", nullptr},
        {"bintoint 0B1010", 0, "10", nullptr},
        {"bintoint 1010", 0, "10", nullptr},
        {"bintoint 102", 0, "0", nullptr},
        {"bintoint 1111111111111111111111111111111111111111111111111111111111111111", 0, "18446744073709551615",
         nullptr},
        {"octtoint 777", 0, "511", nullptr},
        {"octtoint 0o777", 0, "511", nullptr},
        {"hextoint 0xFF", 0, "255", nullptr},
        {"hextoint &hff", 0, "255", nullptr},
        {"hextoint FFFFFFFFFFFFFFFF", 0, "0", nullptr},
        {"hextoint 7FFFFFFFFFFFFFFF", 0, "9223372036854775807", nullptr},
        {"hextoint zz", 0, "0", nullptr},
    });
    // inttohex needs at least one word, but an option counts as one: inttohex -full in the table
    // above passes and formats 0.
    expectStatuses({{"inttooct", 6}, {"inttooct 1 2", 6}, {"bintoint 1 2", 6}, {"octtoint", 6}, {"inttohex", 6}});
}

TEST(NumberConversionCommands, OtherBases) {
    // convbase reads a text in the given base and baseconv writes a number in it. Negative numbers
    // are written as unsigned 64-bit values, so -1 in base 16 is sixteen f digits.
    expectScriptCases({
        {"convbase ff 16", 0, "255", nullptr},
        {"convbase 101 2", 0, "5", nullptr},
        {"convbase 0x1F 16", 0, "31", nullptr},
        {"baseconv 255 16", 0, "ff", nullptr},
        {"baseconv 255 16 -ucase", 0, "FF", nullptr},
        {"baseconv 255 2", 0, "11111111", nullptr},
        {"baseconv 0 7", 0, "0", nullptr},
        {"baseconv -1 16", 0, "ffffffffffffffff", nullptr},
    });
    // 17 and 1 lie just outside the allowed range at either end.
    expectErrorMessages({
        {"convbase 12 17", "convbase: Base 2 to 16 only allowed at level 0 in root\r\n"},
        {"baseconv 12 1", "baseconv: Base 2 to 16 only allowed at level 0 in root\r\n"},
    });
    expectStatuses({{"convbase 1", 6}, {"convbase 1 2 3", 6}, {"baseconv 1", 6}});
}

TEST(NumberConversionCommands, AddressesAndByteDumps) {
    expectScriptCases({
        {"ip_to_long 192.168.0.1", 0, "3232235521", nullptr},
        {"ip_to_long 10.1", 0, "167837696", nullptr},
        {"ip_to_long 1.2.3.4.5", 0, "0", nullptr},
        {"long_to_ip 3232235521", 0, "192.168.0.1", nullptr},
        {"long_to_ip -1", 0, "255.255.255.255", nullptr},
        {"long_to_ip 4294967297", 0, "0.0.0.1", nullptr},
        {"tohex AB", 0, "4142", nullptr},
        {"tohex AB 1", 0, "41", nullptr},
        {"tohex AB 9", 0, "4142", nullptr},
        {"set x keep; tohex AB 0", 0, "keep", nullptr},
        {"set x keep; tohex AB -3", 0, "keep", nullptr},
        {"fromhex 0x4142", 0, "AB", nullptr},
        {"fromhex 414243", 0, "ABC", nullptr},
        {"fromhex 41424", 0, "AB", nullptr},
        {"fromhex 41004243", 0, "A", nullptr},
    });
    // Fewer than two digits: status 1 without a message.
    YarelScript script;
    // Sets a marker that any message would overwrite.
    script.run("set errorMsg none");
    // Once the prefix is taken off, a single digit is left, which is not enough for one byte.
    EXPECT_EQ(script.run("fromhex 0x4").status, 1);
    EXPECT_EQ(script.var("errorMsg"), "none");
    expectStatuses({{"fromhex", 6}, {"fromhex 41 42", 6}, {"ip_to_long", 6}, {"tohex", 6}});
}

TEST(NumberConversionCommands, BitReversalOfEachWidth) {
    // Reversal mirrors the bits within the chosen width: 3 is 00000011, which becomes 11000000 =
    // 192 in eight bits. Without a width it is 64, and of several widths the last one counts. 0010
    // is decimal ten, not octal or binary: 00001010 becomes 01010000 = 80.
    expectScriptCases({
        {"bit invert 1 -8", 0, "128", nullptr},
        {"bit invert 1 -16", 0, "32768", nullptr},
        {"bit invert 1 -32", 0, "2147483648", nullptr},
        {"bit invert 1", 0, "9223372036854775808", nullptr},
        {"bit invert 1 -64", 0, "9223372036854775808", nullptr},
        {"bit invert 1 -8 -16", 0, "32768", nullptr},
        {"bit invert 0x80 -8", 0, "1", nullptr},
        {"bit invert &h3 -8", 0, "192", nullptr},
        {"bit invert 0b11 -8", 0, "192", nullptr},
        {"bit invert 0o1 -8", 0, "128", nullptr},
        {"bit invert 0O1 -8", 0, "128", nullptr},
        {"bit invert &B11 -8", 0, "192", nullptr},
        {"bit invert 0010 -8", 0, "80", nullptr},
        {"bit invert -1 -32", 0, "4294967295", nullptr},
    });
    // Another subcommand: status 1, no message.
    YarelScript script;
    script.run("set errorMsg none");
    EXPECT_EQ(script.run("bit flip 1").status, 1);
    EXPECT_EQ(script.var("errorMsg"), "none");
    // The subcommand is matched with regard to case.
    EXPECT_EQ(script.run("bit INVERT 1").status, 1);
    // The number is read before the subcommand is looked at, so bit flip &q1 reports the bad
    // number although flip alone would fail without a message.
    expectErrorMessages({
        {"bit invert &q1", "bit: Unknown type &q1 at level 0 in root\r\n"},
        {"bit flip &q1", "bit: Unknown type &q1 at level 0 in root\r\n"},
        {"bit invert &5", "bit: Unknown type &5 at level 0 in root\r\n"},
    });
    expectStatuses({{"bit invert", 6}});
}

TEST(NumberConversionCommands, PackedNumbers) {
    YarelScript script;
    ScriptOutcome packed = script.run("mkn -1.5");
    ASSERT_EQ(packed.status, 0);
    // Four characters go into two bytes. They are not printable text, so the other checks unpack
    // them again with cvn.
    EXPECT_EQ(packed.result, "\xD2\xE6");
    EXPECT_EQ(script.run("cvn [mkn -1.5]").result, "-1.5");
    // A space between the digits survives the round trip.
    EXPECT_EQ(script.run("cvn [mkn {12 345}]").result, "12 345");
    // A character that cannot be packed gives an empty result.
    EXPECT_EQ(script.run("mkn x").result, "");
    // Called through an alias, the command fails, and the message quotes the words as they were
    // typed.
    expectErrorMessages({{"alias pack mkn; pack 12", "Error in: pack 12 at level 0 in root\r\n"}});
}
