// Pointers and raw memory: addresses of variables and values, reading
// through addresses, malloc/free/memcpy/memset, sizeof and the casts, and
// the refusal of every address that names no live memory.
#include <gtest/gtest.h>

#include <string>

#include "commands/data/memory_commands.h"
#include "commands/data/memory_registry.h"
#include "tests/kit/script_cases.h"

// Runs short scripts through the interpreter and checks the status, result and message text of the
// memory commands. Real addresses differ from run to run, so the scripts take an address and use
// it at once, and only what is read back is compared. Tables of rows go to the shared helpers; the
// loops build a YarelScript for each row, so variables and blocks of one row do not reach the
// next. The later tests move from successful use to refused addresses, then to the release of
// blocks with their interpreter, and end with the numeric casts.
TEST(MemoryCommands, AddressesOfVariablesAndValuesReadBack) {
    expectScriptCases({
        {"set x hello; ofaddress [addressof x]", 0, "hello", nullptr},
        {"set x hello; ofaddressb [addressofb x]", 0, "hello", nullptr},
        {"set x hello; ofaddressb [strptr x]", 0, "hello", nullptr},
        {"set x hello; set a [addressof x]; ofaddress $a extra words", 0, "hello", nullptr},
        {"struct p {x 4}; expr {[addressofb p] == $p}", 0, "1", nullptr},
        {"struct p {x 4}; => p.x abc; ofaddressb [addressofb p.x]", 0, "abc", nullptr},
        {"struct p {x 4 y 4}; => p.x abcd; => p.y efgh; ofaddress p.x", 0, "abcd", nullptr},
        // A value that changes moves: the address is looked up again.
        {"set x a; set x bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb; ofaddressb [addressofb x]", 0,
         "bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb", nullptr},
    });
    // Compared to the last character, the trailing \r\n included. The two read commands word a bad
    // address differently: ofaddress 0 reports an invalid address, while ofaddressb 0 reports one
    // that resolves to NULL. Constants, structures and arrays are refused by name, before anything
    // is read.
    expectErrorMessages({
        {"addressof nosuch", "addressof: 'nosuch' not found at level 0 in root\r\n"},
        {"addressof pi", "addressof: Can't return the address of const 'pi' at level 0 in root\r\n"},
        {"addressofb nosuch", "addressofb: 'nosuch' not found or not handled at level 0 in root\r\n"},
        {"strptr pi", "strptr: Can't return the address of const 'pi' at level 0 in root\r\n"},
        {"ofaddress 0", "ofaddress: Invalid address '0' at level 0 in root\r\n"},
        {"ofaddress -5", "ofaddress: Invalid address '-5' at level 0 in root\r\n"},
        {"struct p {x 4}; ofaddress p", "ofaddress: Can't dereference struct or array 'p' at level 0 in root\r\n"},
        {"ofaddressb 0", "ofaddressb: '0' resolves to NULL address at level 0 in root\r\n"},
        {"ofaddressb pi", "ofaddressb: Can't dereference const 'pi' at level 0 in root\r\n"},
        {"set a(1) x; ofaddressb a",
         "ofaddressb: Can't dereference 'a' as struct member, variant or array element at level 0 in root\r\n"},
        {"set n -5; ofaddressb n", "ofaddressb: Invalid address '-5' at level 0 in root\r\n"},
    });
    // Status 6 is the answer to a wrong number of words. For ofaddress only the bare form is
    // listed, because extra words after its first argument are accepted, as a row above shows.
    expectStatuses({{"addressof", 6}, {"addressof a b", 6}, {"ofaddress", 6}, {"ofaddressb", 6}});
}

// ofaddressb has two ways of reading. Given an address, as in ofaddressb $p, it returns text;
// given the name of a variable that holds an address, as in ofaddressb q, it returns the bytes
// there as a signed integer. The optional last word sets the width in bytes. The first part checks
// the sign and the second part which bytes are read.
TEST(MemoryCommands, OfaddressbReadsSignedIntegersOfEachWidth) {
    struct Row {
        const char* width;
        const char* result;
    };
    // With every bit set, a signed integer of any width is -1, so an unsigned read of the narrower
    // widths would show up at once. The rows also include widths that match no integer type, 3, 7,
    // 9 and abc, which must still give a number and not an error.
    const Row rows[] = {
        {"1", "-1"}, {"2", "-1"}, {"3", "-1"}, {"4", "-1"}, {"7", "-1"}, {"8", "-1"}, {"9", "-1"}, {"abc", "-1"},
    };
    for (const Row& r : rows) {
        YarelScript script;
        // The C++ escape ends at the space, so the script receives one raw byte of value 255. The
        // address is copied to q because the read below passes the name of a variable, not its
        // value.
        ASSERT_EQ(script.run("set p [malloc 8]; memset $p \xFF 8; set q $p").status, 0);
        ScriptOutcome out = script.run(std::string("ofaddressb q ") + r.width);
        EXPECT_EQ(out.status, 0) << r.width;
        EXPECT_EQ(out.result, r.result) << r.width;
    }
    // The numbers follow from little-endian order. ABCD is 41 42 43 44 in hexadecimal, so four
    // bytes, the default, give 0x44434241 = 1145258561, two give 0x4241 = 16961 and one gives 0x41
    // = 65. Width 0 reads one byte and width 3 reads two. A variable holding 0 gives an empty
    // result with status 0, unlike a literal 0, which is an error.
    expectScriptCases({
        {"set x ABCD; set a [addressofb x]; ofaddressb a", 0, "1145258561", nullptr},
        {"set x ABCD; set a [addressofb x]; ofaddressb a 2", 0, "16961", nullptr},
        {"set x ABCD; set a [addressofb x]; ofaddressb a 1", 0, "65", nullptr},
        {"set x ABCD; set a [addressofb x]; ofaddressb a 0", 0, "65", nullptr},
        {"set x ABCD; set a [addressofb x]; ofaddressb a 3", 0, "16961", nullptr},
        {"set p [malloc 8]; memset $p A 8; set q $p; ofaddressb q 8", 0, "4702111234474983745", nullptr},
        {"set z 0; ofaddressb z", 0, "", nullptr},
        // Eight bytes from a value that holds four and its terminator.
        {"set x ABCD; set a [addressofb x]; ofaddressb a 8", 1, "", nullptr},
    });
}

// A block is one byte longer than requested and starts zeroed, so four bytes written by memset
// read back as terminated text. memset and memcpy return the count they were given.
TEST(MemoryCommands, MallocMemsetMemcpyAndFree) {
    // With -t the last byte of the count becomes the terminator: copying 5 bytes of hello leaves
    // "hell", though the result is still 5. memset on a variable name works on the value itself: a
    // count of 3 shortens hello to ZZZ, and a count of 10 is held to the five bytes present while
    // the result stays 10. free with -var takes the name on either side of the option and leaves 0
    // in the variable, so the old address cannot be used again through it.
    expectScriptCases({
        {"set p [malloc 4]; memset $p A 4; ofaddressb $p", 0, "AAAA", nullptr},
        {"set p [malloc 4]; memset $p A 5; ofaddressb $p", 0, "AAAAA", nullptr},  // the extra byte
        {"set p [malloc 4]; memset $p A 4", 0, "4", nullptr},
        {"set p [malloc 4]; ofaddressb $p", 0, "", nullptr},  // zeroed
        {"set s hello; set p [malloc 8]; memcpy $p [addressofb s] 5 -t", 0, "5", nullptr},
        {"set s hello; set p [malloc 8]; memcpy $p [addressofb s] 5 -t; ofaddressb $p", 0, "hell", nullptr},
        {"set s hello; set p [malloc 8]; memcpy $p [addressofb s] 6; ofaddressb $p", 0, "hello", nullptr},
        {"set p [malloc 8]; memset $p A 8; memcpy [+ $p 2] $p 4; ofaddressb $p", 0, "AAAAAAAA", nullptr},
        {"set p [malloc 4]; free $p", 0, "1", nullptr},
        {"set p [malloc 4]; free p -var; set p", 0, "0", nullptr},
        {"set p [malloc 4]; free -var p", 0, "1", nullptr},
        {"set x hello; memset x Z 3; set x", 0, "ZZZ", nullptr},
        {"set x hello; memset x Z 10; set x", 0, "ZZZZZ", nullptr},  // never past the value
        {"set x hello; memset x Z 10", 0, "10", nullptr},
        {"free", 1, "0", nullptr},
    });
    // Wrong word counts and wrong values have separate messages in memcpy: two words give "Invalid
    // argument(s)", a null address or a zero count gives "Error in arguments". A count of 1 with
    // -t is refused too, as the terminator would take the only byte. The message for a missing
    // variable in free carries no level or procedure name.
    expectErrorMessages({
        {"malloc 0", "malloc: Invalid argument '0' at level 0 in root\r\n"},
        {"malloc -3", "malloc: Invalid argument '-3' at level 0 in root\r\n"},
        {"malloc", "malloc: Invalid argument(s) at level 0 in root\r\n"},
        {"memcpy 0 1 5", "memcpy: Error in arguments at level 0 in root\r\n"},
        {"set p [malloc 4]; memcpy $p 0 5", "memcpy: Error in arguments at level 0 in root\r\n"},
        {"set p [malloc 4]; memcpy $p $p 0", "memcpy: Error in arguments at level 0 in root\r\n"},
        {"set p [malloc 4]; memcpy $p $p 1 -t", "memcpy: Error in arguments at level 0 in root\r\n"},
        {"memcpy 1 2", "memcpy: Invalid argument(s) at level 0 in root\r\n"},
        {"memset x A", "memset: Invalid argument(s) at level 0 in root\r\n"},
        {"set x a; memset x A 0", "memset: Invalid argument(s) at level 0 in root\r\n"},
        {"set a(1) x; memset a A 1", "memset: Invalid argument(s) at level 0 in root\r\n"},
        {"memset 0 A 1", "memset: Address 0 not found at level 0 in root\r\n"},
        {"free 0", "free: Bad argument at level 0 in root\r\n"},
        {"free nosuch -var", "free: Variable 'nosuch' not found\r\n"},
        {"set a(1) x; free a -var", "free: Bad argument at level 0 in root\r\n"},
    });
}

// The rows cover numbers that were never addresses, ranges that run past a block, blocks already
// freed, addresses inside a block, and memory that may be read but not written. For malloc 4 the
// limit is five bytes, so a memset of 6 fails, and so does one byte at offset 5.
TEST(MemoryCommands, AddressesOutsideLiveMemoryAreRefused) {
    // Each is refused with status 1 and the script goes on.
    const char* refused[] = {
        "ofaddress 12345",
        "ofaddressb 12345",
        "set q 12345; ofaddressb q",
        "memset 12345 A 4",
        "memcpy 12345 12345 4",
        "set p [malloc 4]; memcpy 12345 $p 4",
        "set p [malloc 4]; memcpy $p 12345 4",
        "set p [malloc 4]; memset $p A 6",
        "set p [malloc 4]; memset [+ $p 5] A 1",
        "set p [malloc 4]; free $p; free $p",
        "set p [malloc 4]; free $p; ofaddressb $p",
        "set p [malloc 4]; free $p; memset $p A 1",
        "set p [malloc 4]; free [+ $p 1]",
        "set x hello; free [addressofb x]",
        "struct s {x 4}; free $s",
        "set p [malloc 4]; ofaddress $p",  // holds a null pointer
        "set x abc; set a [addressof x]; unset x; ofaddress $a",
        "set x hello; memcpy [addressof x] [addressofb x] 8",  // variable records are read only
        "set x hello; memset [addressofb x] A 6",               // never the terminator
        "set a(1) x; memset [addressofb a] A 1",                // only plain values are written
        "set x hello; memcpy [addressofb x] 12345 2",
    };
    // Each text runs twice in the same interpreter, first bare to see its status, then inside
    // catch to show that the script continues after it.
    for (const char* text : refused) {
        YarelScript script;
        ScriptOutcome r = script.run(text);
        EXPECT_EQ(r.status, 1) << text;
        // The text is placed between braces, so a new row must have balanced braces of its own or
        // the catch argument would end in the wrong place.
        ScriptOutcome next = script.run(std::string("catch {") + text + "}; set after ran");
        EXPECT_EQ(next.status, 0) << text;
        EXPECT_EQ(next.result, "ran") << text;
    }
    // Free refuses an address without releasing anything.
    YarelScript script;
    // Four bytes are filled and the fifth keeps its zero, which ends the text read back below.
    ASSERT_EQ(script.run("set p [malloc 4]; memset $p A 4").status, 0);
    EXPECT_EQ(script.run("free [+ $p 1]").status, 1);
    // Reading the old content through the start address proves that the refused free left the
    // block registered and untouched.
    EXPECT_EQ(script.run("ofaddressb $p").result, "AAAA");
    // Five bytes is the most that may be written to hello; the table above refuses six.
    EXPECT_EQ(script.run("set x hello; memset [addressofb x] A 5; set x").result, "AAAAA");
}

TEST(MemoryCommands, TheInterpretersBlocksGoWithIt) {
    // Declared outside the inner block so that the count can be asked for again after the
    // YarelScript has gone out of scope. From then on the pointer serves only to name the
    // interpreter and must not be dereferenced here.
    yarelInterp* interp = nullptr;
    {
        YarelScript script;
        interp = script.interp();
        ASSERT_EQ(script.run("malloc 10; malloc 20; set p [malloc 30]; free $p").status, 0);
        // Three blocks were allocated and one freed, which leaves two that the script never
        // releases.
        EXPECT_EQ(yarelBlockCount(interp), 2u);
    }
    // The two remaining blocks were dropped together with the interpreter.
    EXPECT_EQ(yarelBlockCount(interp), 0u);
}

// Casts keep the low bits of the number and then apply the sign of the type: char 200 is 200 - 256
// = -56, and short 70000 is 70000 - 65536 = 4464. Here long and ulong are 32 bits wide, so long
// 4294967295 is -1, whereas uint and unsigned use 64 bits. sizeof ignores case and answers 4 for a
// name it does not know.
TEST(MemoryCommands, SizeofAndTheCasts) {
    expectScriptCases({
        {"sizeof float", 0, "8", nullptr},
        {"sizeof Int", 0, "4", nullptr},
        {"sizeof int64", 0, "8", nullptr},
        {"sizeof CHAR", 0, "1", nullptr},
        {"sizeof byte", 0, "1", nullptr},
        {"sizeof short", 0, "2", nullptr},
        {"sizeof double", 0, "8", nullptr},
        {"sizeof whatever", 0, "4", nullptr},
        {"sizeof", 6, "", nullptr},
        {"char 200", 0, "-56", nullptr},
        {"char 65", 0, "65", nullptr},
        {"uchar 0x1ff", 0, "255", nullptr},
        {"uchar -1", 0, "255", nullptr},
        {"short 70000", 0, "4464", nullptr},
        {"short 0xffff", 0, "-1", nullptr},
        {"ushort -1", 0, "65535", nullptr},
        {"long 4294967295", 0, "-1", nullptr},
        {"long 0x7fffffff", 0, "2147483647", nullptr},
        {"ulong -1", 0, "4294967295", nullptr},
        {"ulong 4294967296", 0, "0", nullptr},
        {"unsigned -1", 0, "18446744073709551615", nullptr},
        {"uint -2", 0, "18446744073709551614", nullptr},
        {"int 0b101", 0, "5", nullptr},
        {"int &h1F", 0, "31", nullptr},
        {"int &b11", 0, "3", nullptr},
        {"int 0o17", 0, "15", nullptr},
        {"int 0X10", 0, "16", nullptr},
        {"wide -9223372036854775808", 0, "-9223372036854775808", nullptr},
        {"signed 12abc", 0, "12", nullptr},
        {"double 1.5", 0, "1.500000000000000", nullptr},
        {"float 0x10", 0, "16.000000000000000", nullptr},
        {"float -2.25e1", 0, "-22.500000000000000", nullptr},
        {"double abc", 0, "0.000000000000000", nullptr},
        {"char", 6, "", nullptr},
    });
    // An ampersand starts a radix prefix, as in &h1F and &b11. With another letter after it the
    // number is refused, not read as 0, and the message quotes the whole word.
    expectErrorMessages({
        {"int &q1", "int: Unknown type &q1 at level 0 in root\r\n"},
        {"double &x", "double: Unknown type &x at level 0 in root\r\n"},
    });
}
