// Binary data in plain variables and setb: the radix literal reader, the
// binary subcommands and their byte-count variables, and the widths setb
// writes into members and pointer variables.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "commands/data/binary_commands.h"
#include "tests/kit/script_cases.h"

namespace {

std::string temp_path(const std::string& name) { return ::testing::TempDir() + "yarel_binary_" + name; }

// The bytes of a variable's value, as many as its size field says.
std::string bytes_of(YarelScript& script, const char* name) {
    yarelVar* v = yarelGetVar(script.interp(), name, -1);
    if (!v || !v->val) return "<none>";
    return std::string(v->val, static_cast<size_t>(v->size));
}

}  // namespace

TEST(BinaryCommands, RadixLiteralsHaveKindValueAndNaturalWidth) {
    struct Row {
        const char* text;
        int kind;
        int64_t value;
        int width;
    };
    // The natural width counts the digits as written, leading zeros included: two hexadecimal,
    // eight binary or three octal digits make one byte. Thus 0x0102 gives 2, sixteen hexadecimal
    // digits give 8 although the value is 1, and 0x1 gives 0. Decimal numbers have no natural
    // width. "09" is decimal because 9 is no octal digit, and "1.5" loses its fraction.
    const Row rows[] = {
        {"0xFF", YAREL_RADIX_HEX, 255, 1},
        {"0x1", YAREL_RADIX_HEX, 1, 0},
        {"0x0102", YAREL_RADIX_HEX, 258, 2},
        {"&hFFFF", YAREL_RADIX_HEX, 65535, 2},
        {"0X0000000000000001", YAREL_RADIX_HEX, 1, 8},
        {"0b10101010", YAREL_RADIX_BINARY, 170, 1},
        {"&B1111", YAREL_RADIX_BINARY, 15, 0},
        {"0b1111111111111111", YAREL_RADIX_BINARY, 65535, 2},
        {"0o777", YAREL_RADIX_OCTAL, 511, 1},
        {"0o17", YAREL_RADIX_OCTAL, 15, 0},
        {"0777", YAREL_RADIX_OCTAL0, 511, 1},
        {"017", YAREL_RADIX_OCTAL0, 15, 0},
        {"0", YAREL_RADIX_OCTAL0, 0, 0},
        {"258", YAREL_RADIX_DECIMAL, 258, 0},
        {"-5", YAREL_RADIX_DECIMAL, -5, 0},
        {"1.5", YAREL_RADIX_DECIMAL, 1, 0},
        {"09", YAREL_RADIX_DECIMAL, 9, 0},
        {"0xZZ", YAREL_RADIX_NONE, 0, 0},
        {"abc", YAREL_RADIX_NONE, 0, 0},
        {"", YAREL_RADIX_NONE, 0, 0},
    };
    for (const Row& r : rows) {
        // Starting from -1 shows whether the parser wrote its outputs. The rows of kind NONE
        // expect 0 in both, so a refused text must clear them too.
        int64_t value = -1;
        int width = -1;
        EXPECT_EQ(yarelParseRadixLiteral(r.text, &value, &width), r.kind) << r.text;
        EXPECT_EQ(value, r.value) << r.text;
        EXPECT_EQ(width, r.width) << r.text;
    }
    // A null text is refused, and null output pointers must be tolerated with it.
    EXPECT_EQ(yarelParseRadixLiteral(nullptr, nullptr, nullptr), YAREL_RADIX_NONE);
}

TEST(BinaryCommands, SetDecodesItsEscapes) {
    struct Row {
        const char* script;
        std::string bytes;
    };
    // \x takes up to two hexadecimal digits: \x4g gives byte 4 and then g, and \xzz gives a zero
    // byte and keeps both letters. An unknown escape such as \q vanishes whole, as does one cut
    // off by the end of the text. A length that is negative or beyond the text changes nothing.
    // Expected values with a zero byte need an explicit length, or the string would end there.
    const Row rows[] = {
        {"binary set v {A\\x42\\\\C}", "AB\\C"},
        {"binary set v {\\x4g}", std::string("\x04g")},
        {"binary set v {a\\x00b}", std::string("a\0b", 3)},
        {"binary set v {a\\qb}", "ab"},
        {"binary set v {ab\\x4}", "ab"},
        {"binary set v {ab\\}", "ab"},
        {"binary set v {\\xzzq}", std::string("\0zzq", 4)},
        {"binary set v abcdef -length 3", "abc"},
        {"binary set v abc -length 10", "abc"},
        {"binary set v abc -length -2", "abc"},
        {"binary set v {}", ""},
    };
    for (const Row& r : rows) {
        // A fresh interpreter for each row keeps a value left by an earlier row from passing for
        // this one's.
        YarelScript script;
        ScriptOutcome out = script.run(r.script);
        EXPECT_EQ(out.status, 0) << r.script;
        EXPECT_EQ(out.result, "1") << r.script;
        EXPECT_EQ(bytes_of(script, "v"), r.bytes) << r.script;
        yarelVar* v = yarelGetVar(script.interp(), "v", -1);
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->type, YAREL_VAR_AUTO);
        EXPECT_EQ(v->changed, 1);
        // A terminator follows the counted bytes, so the value can still be read as ordinary text.
        EXPECT_EQ(v->val[v->size], '\0') << r.script;
    }
}

TEST(BinaryCommands, HexAndLengthOfTextsAndVariables) {
    // A plain set records no size, so tohex with -var fails until binary update has counted the
    // bytes, while binary length still answers 3 for such a variable. Where a failing row expects
    // "abc" or "1", that is the result of the command before it, left in place. Hexadecimal text
    // must be non-empty and have an even number of digits: 616 is refused.
    expectScriptCases({
        {"binary tohex abc", 0, "616263", nullptr},
        {"binary tohex {}", 0, "", nullptr},
        {"binary tohex \xE9\x01", 0, "e901", nullptr},
        {"binary set v {a\\x00\\xff}; binary tohex v -var", 0, "6100ff", nullptr},
        {"set v abc; binary tohex v -var", 1, "abc", nullptr},  // a new variable has no size yet
        {"set v abc; binary update v; binary tohex v -var", 0, "616263", nullptr},
        {"binary fromhex 616263 v; set v", 0, "abc", nullptr},
        {"binary fromhex 616263 v", 0, "1", nullptr},
        {"binary fromhex 610062 v; binary length v", 0, "3", nullptr},
        {"binary fromhex 4A4b v; set v", 0, "JK", nullptr},
        {"binary fromhex 616 v", 1, "0", nullptr},
        {"binary fromhex {} v", 1, "0", nullptr},
        {"binary fromhex 61", 6, "", nullptr},
        {"binary length {hello world}", 0, "11", nullptr},
        {"set v abc; binary length v", 0, "3", nullptr},
        {"binary set v {a\\x00b}; binary length v", 0, "3", nullptr},
        {"binary update nothing", 1, "0", nullptr},
        {"set v abc; binary update v", 0, "1", nullptr},
        {"set a(1) x; binary update a", 0, "0", nullptr},
        {"binary set v {}; binary tohex v -var", 1, "1", nullptr},
    });
    // An unknown subcommand and memcpy with a null address or a zero length share one general
    // message, which quotes just the first three words of the command.
    expectErrorMessages({
        {"binary tohex nosuch -var", "binary tohex: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"set a(1) x; binary tohex a -var", "binary tohex: Failed to encode at level 0 in root\r\n"},
        {"binary fromhex abc v", "binary fromhex: Failed to encode at level 0 in root\r\n"},
        {"binary update nosuch", "binary update: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"set a(1) x; binary set a abc", "binary set: Requires a simple variable, Found 2 (array) at level 0 in root\r\n"},
        {"set a(1) x; binary length a", "binary length: Requires a simple variable, Found 2 (array) at level 0 in root\r\n"},
        {"binary frobnicate v", "Exception in binary frobnicate v at level 0 in root\r\n"},
        {"binary memcpy v 0 4", "Exception in binary memcpy v at level 0 in root\r\n"},
        {"binary memcpy v 12345 0", "Exception in binary memcpy v at level 0 in root\r\n"},
    });
    // Subcommands compare exactly.
    YarelScript script;
    EXPECT_EQ(script.run("binary TOHEX abc").status, 1);
    EXPECT_EQ(script.var("errorMsg"), "Exception in binary TOHEX abc at level 0 in root\r\n");
    // Too few words is status 6 and is decided before the unknown subcommand name would give 1.
    EXPECT_EQ(script.run("binary x").status, 6);
}

TEST(BinaryCommands, UpdateSetsTheSizeOfAVariableWithoutOne) {
    YarelScript script;
    ASSERT_EQ(set_var(script.interp(), "v", "hello", -1), 0);
    yarelVar* v = yarelGetVar(script.interp(), "v", -1);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->size, 0);
    // The record fetched before the run is read again after it, so update has to fill in the size
    // of the existing variable and not replace it.
    EXPECT_EQ(script.run("binary update v").result, "1");
    EXPECT_EQ(v->size, 5);
}

TEST(BinaryCommands, Base64OfTextsAndVariables) {
    // Without a variable name the encoded text is the result; with one, the text goes into the
    // variable and the result is 1. The bytes 61 00 62 split into the six-bit groups 24, 16, 1 and
    // 34, which are Y, Q, B and i, so the zero byte must survive both ways. YWJ is refused because
    // its length is not a multiple of four.
    expectScriptCases({
        {"binary base64 abc", 0, "YWJj", nullptr},
        {"binary base64 {}", 0, "", nullptr},
        {"binary base64 YWJj -decode v", 0, "1", nullptr},
        {"binary base64 YWJj -decode v; set v", 0, "abc", nullptr},
        {"binary base64 YWJj -decode v; binary length v", 0, "3", nullptr},
        {"binary base64 abc -encode c; set c", 0, "YWJj", nullptr},
        {"binary base64 abc -encode c", 0, "1", nullptr},
        {"binary set v {a\\x00b}; binary base64 v -var", 0, "YQBi", nullptr},
        {"binary base64 YQBi -decode w; binary tohex w -var", 0, "610062", nullptr},
        {"binary base64 YWJ -decode v", 1, "0", nullptr},
    });
    expectErrorMessages({
        {"binary base64 nosuch -var", "binary base64: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"set a(1) x; binary base64 a -var", "binary base64: Invalid variable 'a' at level 0 in root\r\n"},
        {"binary base64 YWJ -decode v", "binary base64: Failed to decode at level 0 in root\r\n"},
    });
}

TEST(BinaryCommands, ReadfileStoresTheFilesBytes) {
    // Each stream below lives in its own braces, which close it and put the bytes on disk before
    // the script reads the file.
    const std::string path = temp_path("data.bin");
    { std::ofstream(path, std::ios::binary) << std::string("ab\0cd", 5); }
    const std::string empty = temp_path("empty.bin");
    { std::ofstream(empty, std::ios::binary); }
    YarelScript script;
    ScriptOutcome r = script.run("binary readfile {" + path + "} v");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "1");
    EXPECT_EQ(bytes_of(script, "v"), std::string("ab\0cd", 5));
    EXPECT_EQ(script.run("binary length v").result, "5");
    // An empty file counts as a failure, just like a missing one.
    EXPECT_EQ(script.run("binary readfile {" + empty + "} v").status, 1);
    EXPECT_EQ(script.var("errorMsg"), "binary readfile: Unexpected error at level 0 in root\r\n");
    EXPECT_EQ(script.run("binary readfile {" + temp_path("missing.bin") + "} v").status, 1);
    EXPECT_EQ(script.run("binary readfile x").status, 6);
    std::remove(path.c_str());
    std::remove(empty.c_str());
}

TEST(BinaryCommands, MemcpyCopiesLiveMemoryAndRefusesAnyOtherAddress) {
    // A block of 4 may be read for 5 bytes, the last being the zero after it, and "hello" for 6
    // with its terminator. One more byte is refused. The limit holds from inside a block too:
    // starting at $p plus 1, only 4 bytes remain, so 5 fail. The row with catch checks that a
    // refused address is an ordinary error and the script runs on.
    expectScriptCases({
        {"set p [malloc 4]; memset $p Z 4; binary memcpy v $p 5; binary tohex v -var", 0, "5a5a5a5a00", nullptr},
        {"set s hello; binary memcpy v [addressofb s] 3; set v", 0, "hel", nullptr},
        {"struct pt {x 4}; => pt.x abcd; binary memcpy v $pt 4; set v", 0, "abcd", nullptr},
        {"set s hello; binary memcpy v [addressofb s] 6; binary length v", 0, "6", nullptr},
        {"catch {binary memcpy v 12345 4}; set after ran", 0, "ran", nullptr},
    });
    // Beyond the value's bytes and terminator, or in no block at all.
    expectStatuses({
        {"set s hello; binary memcpy v [addressofb s] 7", 1},
        {"binary memcpy v 12345 4", 1},
        {"set p [malloc 4]; binary memcpy v [+ $p 1] 5", 1},
        {"set p [malloc 4]; free $p; binary memcpy v $p 1", 1},
    });
}

TEST(BinaryCommands, SetbWidthsIntoMembers) {
    struct Row {
        const char* write;
        const char* hex;  // the 8-byte block after the write
    };
    // A number is stored lowest byte first, in the smallest of its own width, the given width and
    // the member's length. For 0x0102030405 with width 8 that is 4 bytes, 05 04 03 02, and the top
    // byte 01 is lost. Decimal numbers have no width of their own and fill the member, so 258
    // gives 02 01 00 00.
    const Row rows[] = {
        {"setb s.a 0x1234", "3412000000000000"},            // 2 bytes: the natural width
        {"setb s.a 258", "0201000000000000"},               // 4 bytes: the member's length
        {"setb s.a 0xFF", "ff00000000000000"},              // 1 byte
        {"setb s.a 0x0102030405 8", "0504030200000000"},    // 5 natural, cut to the member's 4
        {"setb s.a 0x01020304 2", "0403000000000000"},      // the given width is smaller
        {"setb s.a 0b1000000011111111", "ff80000000000000"},
        {"setb s.a -1", "ffffffff00000000"},
        {"setb s.b 0x0102", "0000000002010000"},
        {"setb s.a hello", "68656c6c00000000"},             // text: at most the member's length
        {"setb s.a hi", "6869000000000000"},
    };
    for (const Row& r : rows) {
        YarelScript script;
        ASSERT_EQ(script.run("struct s {a 4 b 4}").status, 0);
        ScriptOutcome out = script.run(r.write);
        EXPECT_EQ(out.status, 0) << r.write << "\n" << out.output;
        // Reading the whole block, not just the member, shows a write that runs on into its
        // neighbour as well as one that is too short.
        EXPECT_EQ(script.run("binary memcpy v $s 8; binary tohex v -var").result, r.hex) << r.write;
    }
    // The result of setb is the value word as written. A bare word that names a variable stands
    // for that variable's value, so w stores 0x41, the letter A; -value takes the word itself.
    expectScriptCases({
        {"struct s {a 4}; setb s.a 0x1234", 0, "0x1234", nullptr},
        {"struct s {a 3}; setb s.a 258; binary memcpy v $s 3; binary tohex v -var", 0, "020100", nullptr},
        {"struct s {a 4}; set w 0x41; setb s.a w; -> s.a", 0, "A", nullptr},
        {"struct s {a 4}; set w 0x41; setb s.a w -value; -> s.a", 0, "w", nullptr},
        {"struct s {a 4 b 4}; struct setb s.b 0x42; -> s.b", 0, "B", nullptr},
        {"setb", 6, "", nullptr},
    });
}

TEST(BinaryCommands, SetbIntoPointerVariables) {
    // Naming a variable makes a plain pointer variable point at its value
    // and writes the number it holds there, in the given width.
    YarelScript script;
    // The value of x is ten characters of text, while the number it spells takes four bytes.
    // Writing 44 43 42 41 over the first four characters leaves the rest, 861636, as it was.
    ScriptOutcome r = script.run("set x 1094861636; setb p x");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "1094861636");
    EXPECT_EQ(script.run("set x").result, "DCBA861636");  // 0x41424344, lowest byte first
    yarelVar* p = yarelGetVar(script.interp(), "p", -1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->is_pointer, 1);
    EXPECT_EQ(script.run("set n 65; setb q n 1").status, 0);
    // With width 1 only the byte 65, the letter A, is written, over the 6 of "65".
    EXPECT_EQ(script.run("set n").result, "A5");
    // Four bytes do not fit the two the value holds.
    EXPECT_EQ(script.run("set m 65; setb r m").status, 1);
    EXPECT_EQ(script.run("set m").result, "65");

    // Literal values then go to the address the pointer holds.
    EXPECT_EQ(script.run("setb p 0xFF 4").status, 0);  // one byte: the natural width
    // The update is needed because x was given by set and has no size, which tohex requires. Only
    // the first byte changed, from 44 to ff, although a width of 4 was asked for.
    EXPECT_EQ(script.run("binary update x; binary tohex x -var").result, "ff434241383631363336");
    EXPECT_EQ(script.run("setb p 0x4a4b").status, 0);
    EXPECT_EQ(script.run("set x").result, "KJBA861636");
    // Other widths write all eight bytes when the storage holds them.
    EXPECT_EQ(script.run("setb p 0x4142434445464748 8").status, 0);
    // Eight bytes, 48 down to 41, replace the first eight of the ten characters and leave "36".
    EXPECT_EQ(script.run("set x").result, "HGFEDCBA36");

    // These are the ways a target is refused: an ordinary variable that is no pointer, a constant,
    // and an address that is not live. A name not yet in use is treated as a pointer, so the 5
    // given to fresh is taken as an address.
    expectErrorMessages({
        {"set v 1; setb v 5", "setb: Lvalue argument 'v' is not a pointer or member at level 0 in root\r\n"},
        {"const c 1; setb c 5", "setb: Can't set value to const 'c' at level 0 in root\r\n"},
        {"setb fresh 5", "setb: Failed to dereference address '5' (5) for var 'fresh' at level 0 in root\r\n"},
        {"set x abcd; setb p x; setb p text",
         "setb: Failed to dereference address 'text' (text) for var 'p' at level 0 in root\r\n"},
    });
}

TEST(BinaryCommands, SetbRefusesAnAddressOutsideLiveMemory) {
    YarelScript script;
    // A pointer made to point at a value that then goes away.
    ASSERT_EQ(script.run("set x abcdefgh; catch {setb p x}").status, 0);
    // Unsetting x gives up its storage while p still holds the old address. The catch above lets
    // the first setb fail without ending the script, since just the pointer it sets up matters
    // here.
    ASSERT_EQ(script.run("unset x").status, 0);
    ScriptOutcome r = script.run("setb p 0x41");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.result, "0");
    // The same interpreter must still run commands after the refusal.
    EXPECT_EQ(script.run("set after ran").result, "ran");
}
