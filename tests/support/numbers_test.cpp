/*
 * Checks number recognition, conversion between bases, integer and real arithmetic, digit
 * grouping, IPv4 texts, packed numeric text, bit reversal and sort comparators. Most tests walk a
 * table of inputs and expected results and then add single checks for limits and refused input.
 * Functions that return heap strings are read through take(), which frees them, while the others
 * fill a buffer of the test or return a value. Buffers and output variables are often preset to a
 * marker, so that a missing write or one too many becomes visible. The tests share no state and
 * can run in any order.
 */
#include "support/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Takes ownership of a malloc'ed string: copies it, frees it and returns the copy, so a check fits
// on one line without a leak. Null becomes "<null>" and stays distinct from an empty result; free
// accepts null.
std::string take(char* s) {
    std::string r = s ? s : "<null>";
    std::free(s);
    return r;
}

TEST(NumberTests, NumberKind) {
    // Expected kinds: 1 for whole numbers, prefixed ones included, 2 for numbers with a decimal
    // point and 0 for anything else. The table also pins odd inputs that a rewrite could easily
    // change: "1.2.3" is 1, "1x.5" is 2, yet "12a" is 0.
    struct Case {
        const char* text;
        int kind;
    };
    const Case cases[] = {
        {"12", 1},    {"1.5", 2},  {".5", 2},   {"0x1F", 1}, {"1.2.3", 1}, {"12a", 0},  {"-7", 1},
        {"+.5", 2},   {"1.", 2},   {"0b101", 1}, {" \t42", 1}, {"", 0},      {"  ", 0},   {"-", 0},
        {"abc", 0},   {"..5", 0},  {"0xZ", 0},  {"1x.5", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(number_kind(c.text), c.kind) << '"' << c.text << '"';
    EXPECT_EQ(number_kind(nullptr), 0);
}

TEST(NumberTests, TextClassifiers) {
    using Fn = int (*)(const char*);
    // Pairs a classifier with a text, so that all of them share one loop. The name is there only
    // for the failure message, as a function pointer would not tell which check failed.
    struct Case {
        Fn fn;
        const char* name;
        const char* text;
        int result;
    };
    // Empty text is treated differently: is_integer_string refuses it, while is_octal_string and
    // is_hex_chars accept it because no character breaks their rule. Blanks differ as well:
    // is_integer_string and is_decimal_number allow them in front, is_float_string does not.
    const Case cases[] = {
        {is_integer_string, "int", "123", 1},   {is_integer_string, "int", " \t+7", 1},
        {is_integer_string, "int", "-5", 1},    {is_integer_string, "int", "1-2", 0},
        {is_integer_string, "int", "+", 0},     {is_integer_string, "int", "", 0},
        {is_integer_string, "int", "12 ", 0},   {is_integer_string, "int", "1.0", 0},
        {is_decimal_number, "dec", "1.5", 1},   {is_decimal_number, "dec", "-.5", 1},
        {is_decimal_number, "dec", "5.", 1},    {is_decimal_number, "dec", " 3", 1},
        {is_decimal_number, "dec", ".", 0},     {is_decimal_number, "dec", "-x", 0},
        {is_decimal_number, "dec", "1.2.3", 0}, {is_decimal_number, "dec", "1e5", 0},
        {is_decimal_number, "dec", "1-", 0},    {is_float_string, "float", "1.5", 1},
        {is_float_string, "float", "-1.5", 1},  {is_float_string, "float", ".5", 1},
        {is_float_string, "float", "15", 0},    {is_float_string, "float", "1..5", 0},
        {is_float_string, "float", ".", 0},     {is_float_string, "float", " 1.5", 0},
        {is_number_chars, "chars", "1+2-3", 1}, {is_number_chars, "chars", ".5.", 1},
        {is_number_chars, "chars", "1.2.3", 0}, {is_number_chars, "chars", "12a", 0},
        {is_octal_string, "oct", "0127", 1},    {is_octal_string, "oct", "8", 0},
        {is_octal_string, "oct", "", 1},        {is_binary_string, "bin", "0101", 1},
        {is_binary_string, "bin", "012", 0},    {is_hex_string, "hex", "DeadBEEF09", 1},
        {is_hex_string, "hex", "0x1", 0},       {is_hex_chars, "hexc", "", 1},
        {is_hex_chars, "hexc", "fg", 0},        {is_exponent_number, "exp", "1e5", 1},
        {is_exponent_number, "exp", "1.5E-3", 1}, {is_exponent_number, "exp", "e5", 1},
        {is_exponent_number, "exp", "1e", 0},   {is_exponent_number, "exp", "1e5x", 0},
        {is_exponent_number, "exp", "15", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.text), c.result) << c.name << " \"" << c.text << '"';
    // Null gives 0 everywhere, even from the classifiers that accept an empty text.
    for (Fn fn : {is_integer_string, is_decimal_number, is_float_string, is_number_chars, is_octal_string,
                  is_binary_string, is_hex_string, is_hex_chars, is_exponent_number})
        EXPECT_EQ(fn(nullptr), 0);
    EXPECT_EQ(is_hex_char('f'), 1);
    EXPECT_EQ(is_hex_char('G'), 0);
}

TEST(NumberConversions, BaseStrings) {
    char buf[40];
    struct Case {
        int32_t value;
        int base;
        const char* text;
    };
    // 35 in base 32 is 1 * 32 + 3, hence "13". Bases 1 and 33 lie just outside the accepted range
    // and give an empty text.
    const Case cases[] = {
        {-255, 16, "-ff"}, {0, 2, "0"}, {35, 32, "13"}, {255, 1, ""}, {255, 33, ""},
        {INT32_MIN, 16, "-80000000"}, {INT32_MAX, 2, "1111111111111111111111111111111"},
    };
    for (const auto& c : cases) EXPECT_STREQ(int_to_base_string(c.value, buf, sizeof buf, c.base), c.text) << c.value;
    // A size of 31 is refused although "7" would need only two bytes, so the check looks at the
    // buffer's size and not at the length of the result.
    EXPECT_STREQ(int_to_base_string(7, buf, 31, 10), "");
    // The longest result: a sign, a 1 and 31 zeros are 33 characters, and with the terminator they
    // fill the 34 bytes exactly.
    EXPECT_STREQ(int_to_base_string(INT32_MIN, buf, 34, 2), ("-1" + std::string(31, '0')).c_str());
    // 33 chars and a terminator do not fit in 32 bytes: refused, not overrun.
    std::memset(buf, '#', sizeof buf);
    EXPECT_STREQ(int_to_base_string(INT32_MIN, buf, 32, 2), "");
    // The refusal writes the terminator into the first byte and leaves the second one alone.
    EXPECT_EQ(buf[1], '#');

    // The third argument is a minimum width filled with zeros: 5 is "101" and grows to eight
    // digits. Width 0 adds nothing.
    EXPECT_EQ(take(int64_to_base_string(5, 2, 8)), "00000101");
    EXPECT_EQ(take(int64_to_base_string(255, 16, 0)), "FF");
    EXPECT_EQ(take(int64_to_base_string(0, 10, 0)), "0");
    EXPECT_EQ(take(int64_to_base_string(UINT64_MAX, 2, 0)), std::string(64, '1'));
    // A width of 100 is cut down to 65 characters.
    EXPECT_EQ(take(int64_to_base_string(1, 10, 100)).size(), 65u);
    // A base outside the range gives null here, unlike int_to_base_string, which returns an empty
    // text.
    EXPECT_EQ(take(int64_to_base_string(1, 17, 0)), "<null>");
    EXPECT_EQ(take(int64_to_base_string(1, 1, 0)), "<null>");

    struct Parse {
        const char* text;
        int16_t base;
        int64_t value;
    };
    // A digit that does not belong to the base makes the whole result 0, as "12" in base 2 does.
    // Trailing blanks are accepted, and a minus sign is passed over without negating: "-12" gives
    // 12. Sixteen F digits fill all 64 bits, which reads as -1 in a signed type.
    const Parse parses[] = {
        {"0x1F", 16, 31}, {"101", 2, 5}, {"12", 2, 0}, {"ff", 16, 255}, {"12  ", 10, 12},
        {"-12", 10, 12},  {"zz", 10, 0}, {"77", 8, 63}, {"12", 17, 0}, {"12", 1, 0},
        {"FFFFFFFFFFFFFFFF", 16, -1},
    };
    for (const auto& p : parses) EXPECT_EQ(base_string_to_int64(p.text, p.base), p.value) << p.text << " base " << p.base;
    EXPECT_EQ(base_string_to_int64(nullptr, 10), 0);
}

TEST(NumberConversions, HexDigitsAndBytes) {
    EXPECT_EQ(hex_digit_value('0'), 0);
    EXPECT_EQ(hex_digit_value('a'), 10);
    EXPECT_EQ(hex_digit_value('F'), 15);
    EXPECT_EQ(hex_digit_value('g'), -1);
    EXPECT_EQ(hex_pair_value('4', '1'), 0x41);
    EXPECT_EQ(hex_pair_value('f', 'F'), 0xff);
    // The two digits are not treated alike: a bad first digit voids the pair, but a bad second one
    // counts as 0, so '4' and 'z' give 0x40.
    EXPECT_EQ(hex_pair_value('g', '1'), 0);
    EXPECT_EQ(hex_pair_value('4', 'z'), 0x40);
    // A terminator as second character voids the pair, in contrast to 'z' above.
    EXPECT_EQ(hex_pair_value('4', '\0'), 0);
    // Where char is signed, '\xc1' is negative. Used directly as a table index it would read in
    // front of the table, so bytes of this kind need their own check in either position.
    EXPECT_EQ(hex_pair_value('\xc1', '1'), 0);
    EXPECT_EQ(hex_pair_value('1', '\xc1'), 0);

    // -1 is no possible count, so each call has to store its own. The count tells how many digits
    // were used: 2 for "7fz", 1 for "az" and 0 for "zz".
    int used = -1;
    EXPECT_EQ(parse_hex_byte("7fz", &used), 0x7f);
    EXPECT_EQ(used, 2);
    EXPECT_EQ(parse_hex_byte("az", &used), 10);
    EXPECT_EQ(used, 1);
    EXPECT_EQ(parse_hex_byte("zz", &used), 0);
    EXPECT_EQ(used, 0);
    EXPECT_STREQ(byte_to_hex(0xab), "AB");
    EXPECT_STREQ(byte_to_hex(0x05), "05");

    unsigned char buf[8];
    std::memset(buf, 0xee, sizeof buf);
    // Five digits make three bytes: 41, 42 and a 0 for the single "4" at the end. The terminator
    // follows at index 3 and is not part of the count, and index 4 must keep its 0xee.
    EXPECT_EQ(hex_to_bytes("41424", buf, sizeof buf), 3);
    EXPECT_EQ(buf[0], 0x41);
    EXPECT_EQ(buf[1], 0x42);
    EXPECT_EQ(buf[2], 0x00);  // a lone last digit gives 0
    EXPECT_EQ(buf[3], 0x00);  // terminator
    EXPECT_EQ(buf[4], 0xee);
    std::memset(buf, 0xee, sizeof buf);
    // A single digit alone yields no byte at all, although at the end of a longer text it yields a
    // 0.
    EXPECT_EQ(hex_to_bytes("4", buf, sizeof buf), 0);
    // Two bytes and a terminator do not fit in two: refused, untouched.
    EXPECT_EQ(hex_to_bytes("4142", buf, 2), 0);
    EXPECT_EQ(buf[0], 0xee);
    EXPECT_EQ(hex_to_bytes("4142", buf, 3), 2);
    EXPECT_EQ(buf[2], 0);

    const unsigned char data[] = {0x00, 0xff, 0x10};
    char hex[8];
    // The last argument limits the number of input bytes, not of characters: 2 gives four digits.
    // A limit above the data's length has no effect, so the 10 below still produces six digits,
    // which fit in the 8 bytes with their terminator.
    EXPECT_STREQ(bytes_to_hex(data, 3, hex, 2), "00FF");
    EXPECT_STREQ(bytes_to_hex(data, 3, hex, 10), "00FF10");
    EXPECT_STREQ(bytes_to_hex(data, 0, hex, 10), "");
}

TEST(NumberConversions, HexAndBinaryIntegers) {
    struct Case32 {
        const char* text;
        int32_t value;
    };
    // Values above INT32_MAX give 0 instead of turning negative, and a bad character voids the
    // whole text. Of more than eight digits only the first eight count: "123456789" reads as
    // 0x12345678.
    const Case32 c32[] = {
        {"7FFFFFFF", 2147483647}, {"80000000", 0}, {"ffffffff", 0}, {"&hFF", 255}, {"0XfF", 255},
        {"12G", 0},  {"  \t0x10", 16}, {"", 0}, {"0x", 0}, {"123456789", 0x12345678}, {"8000000", 0x8000000},
    };
    for (const auto& c : c32) EXPECT_EQ(hex_to_int32(c.text), c.value) << c.text;
    EXPECT_EQ(hex_to_int32(nullptr), 0);

    struct Case64 {
        const char* text;
        int64_t value;
    };
    // The 64-bit reader follows other rules: it stops at a bad character and keeps what it has, so
    // "12G" is 0x12, and it lets the top bit through, so sixteen F digits give -1. A seventeenth
    // digit makes the result 0.
    const Case64 c64[] = {
        {"0x10", 16}, {"10000000000000000", 0}, {"FFFFFFFFFFFFFFFF", -1}, {"12G", 0x12}, {"G", 0},
        {"&H7f", 127}, {" 7fffffffffffffff", INT64_MAX},
    };
    for (const auto& c : c64) EXPECT_EQ(hex_to_int64(c.text), c.value) << c.text;

    // A digit other than 0 or 1 voids the text here: "102" gives 0, not the 2 that its first two
    // digits would make. Exactly 64 ones are still valid and give -1.
    const Case64 bins[] = {
        {"0b101", 5}, {"&B11", 3}, {"101", 5}, {"102", 0}, {"0b", 0}, {"", 0},
        {"1111111111111111111111111111111111111111111111111111111111111111", -1},
        // A run longer than 64 digits overflows and gives 0, as a hexadecimal
        // run longer than 16 digits does.
        {"10000000000000000000000000000000000000000000000000000000000000000", 0},
        {"10000000000000000000000000000000000000000000000000000000000000001", 0},
        {"11111111111111111111111111111111111111111111111111111111111111111", 0},
        {"0b11111111111111111111111111111111111111111111111111111111111111111", 0},
    };
    for (const auto& c : bins) EXPECT_EQ(binary_to_int64(c.text), c.value) << c.text;

    char buf[70];
    EXPECT_EQ(std::string(int64_to_binary_string(5, buf, 64)), std::string(61, '0') + "101");
    // Digits are written from the top bit down and cut to the width. The four digits of INT64_MIN
    // are therefore its highest bits, "1000", where the lowest would be "0000".
    EXPECT_STREQ(int64_to_binary_string(INT64_MIN, buf, 4), "1000");
    EXPECT_STREQ(int64_to_binary_string(-1, buf, 0), "");
    // A width above 64 is limited to 64, which keeps the text and its terminator inside the 70
    // bytes.
    EXPECT_EQ(std::strlen(int64_to_binary_string(-1, buf, 99)), 64u);
}

TEST(NumberConversions, OctalAndPrefixed) {
    // The octal texts end with a line feed, and callers have to expect it. The second argument
    // chooses the "0o" prefix.
    EXPECT_EQ(take(int64_to_octal_string(8, 0)), "10\n");
    EXPECT_EQ(take(int64_to_octal_string(8, 1)), "0o10\n");
    // 64 bits are 21 groups of three and one bit left over, hence a 1 followed by 21 sevens.
    EXPECT_EQ(take(int64_to_octal_string(-1, 0)), "1777777777777777777777\n");
    struct Case {
        const char* text;
        int64_t value;
    };
    // Reading stops at the first character that is no octal digit: "0O7x" gives 7 and "9" gives 0.
    const Case octs[] = {{"0o17", 15}, {"  17", 15}, {"0O7x", 7}, {"9", 0}, {"", 0}, {"0o", 0}};
    for (const auto& c : octs) EXPECT_EQ(octal_to_int64(c.text), c.value) << c.text;

    struct Prefixed {
        const char* text;
        int64_t value;
        int ret;
    };
    // An unknown letter after "&", as in "&q12", is the one case here that returns 1. "&5" also
    // gives the value 0 but returns 0, so the value alone does not reveal a failure.
    const Prefixed cases[] = {
        {"0x1f", 31, 0}, {"0B11", 3, 0}, {"0o17", 15, 0}, {"&hff", 255, 0}, {"&b101", 5, 0},
        {"&q12", 0, 1},  {"-42", -42, 0}, {"&5", 0, 0},   {"9223372036854775807", INT64_MAX, 0},
        {"0X7fffffffffffffff", INT64_MAX, 0},
    };
    for (const auto& c : cases) {
        // 99 is in no expected value, so it exposes a call that leaves the output unset. The
        // failing case must store 0 as well.
        int64_t out = 99;
        EXPECT_EQ(parse_int64_prefixed(nullptr, c.text, &out), c.ret) << c.text;
        EXPECT_EQ(out, c.value) << c.text;
    }
    int64_t out = 99;
    parse_int64_prefixed(nullptr, nullptr, &out);
    EXPECT_EQ(out, 0);

    struct Esc {
        const char* text;
        char value;
        int count;
    };
    // At most three digits are used: "1234" takes 123, which is 83 or 'S'. "777" is 511, of which
    // the low eight bits, 255, remain. A leading blank is skipped without being counted.
    const Esc escs[] = {{"101", 'A', 3}, {" 7", '\7', 1}, {"777", '\xff', 3}, {"8", 0, 0}, {"1234", 'S', 3}};
    for (const auto& e : escs) {
        int n = -1;
        EXPECT_EQ(octal_escape_value(e.text, &n), e.value) << e.text;
        EXPECT_EQ(n, e.count) << e.text;
    }
}

// Compares the three implementations with known values and with each other, inside and beyond the
// range that 64 bits can hold exactly.
TEST(NumberArithmetic, Fibonacci) {
    EXPECT_EQ(fibonacci(0), 0u);
    EXPECT_EQ(fibonacci(1), 1u);
    EXPECT_EQ(fibonacci(2), 1u);
    EXPECT_EQ(fibonacci(10), 55u);
    EXPECT_EQ(fibonacci(80), 23416728348467685u);
    EXPECT_EQ(fibonacci(93), 12200160415121876738u);  // largest below 2^64
    EXPECT_EQ(fibonacci(94), 1293530146158671551u);   // continued modulo 2^64
    EXPECT_EQ(fibonacci(-1), 0u);
    for (int n = -2; n <= 100; ++n) {
        EXPECT_EQ(fibonacci_recursive(n), fibonacci(n)) << n;
        // fibonacci_iter has a narrower range: outside 1 to 93 it returns 0 instead of continuing
        // modulo 2^64, as the two checks after the loop show.
        if (n >= 1 && n <= 93) {
            EXPECT_EQ(fibonacci_iter(n), fibonacci(n)) << n;
        }
    }
    EXPECT_EQ(fibonacci_iter(0), 0u);
    EXPECT_EQ(fibonacci_iter(94), 0u);
    // Far beyond the table: the step-by-step continuation modulo 2^64.
    uint64_t a = fibonacci(79), b = fibonacci(80);
    // a and b always hold two neighbouring numbers. The unsigned addition wraps modulo 2^64 by the
    // rules of the language, so it is a valid reference for every later index.
    for (int n = 81; n <= 5000; ++n) {
        uint64_t c = a + b;
        a = b;
        b = c;
        // Fatal, as one wrong step would otherwise be followed by thousands of further messages.
        ASSERT_EQ(fibonacci(n), b) << n;
    }
    EXPECT_EQ(fibonacci_recursive(5000), b);
    // No reference value exists at this index; the check is only that both functions agree.
    EXPECT_EQ(fibonacci(INT32_MAX), fibonacci_recursive(INT32_MAX));
}

TEST(NumberArithmetic, IntegerHelpers) {
    EXPECT_EQ(int64_power(2, 10), 1024);
    EXPECT_EQ(int64_power(3, 0), 1);
    // A negative exponent returns the base unchanged, here 5.
    EXPECT_EQ(int64_power(5, -2), 5);
    // 2^64 has all its low 64 bits zero, so the wrapped result is 0.
    EXPECT_EQ(int64_power(2, 64), 0);
    EXPECT_EQ(int64_power(-2, 3), -8);
    EXPECT_EQ(int64_power(3, 40), -6289078614652622815LL);  // 3^40 wrapped
    EXPECT_EQ(int64_power(1, INT32_MAX), 1);
    // INT32_MAX is odd, so the sign remains.
    EXPECT_EQ(int64_power(-1, INT32_MAX), -1);

    EXPECT_EQ(abs_int64(-5), 5);
    EXPECT_EQ(abs_int64(7), 7);
    // INT64_MIN has no positive counterpart in 64 bits; the function answers 0 instead of
    // overflowing. The neighbour below is the first value with a regular result.
    EXPECT_EQ(abs_int64(INT64_MIN), 0);
    EXPECT_EQ(abs_int64(INT64_MIN + 1), INT64_MAX);
    int64_t a = 1, b = 2;
    swap_int64(&a, &b);
    EXPECT_EQ(a, 2);
    EXPECT_EQ(b, 1);
}

TEST(NumberArithmetic, RealHelpers) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(square_double(-3), 9);
    EXPECT_EQ(abs_double(-2.5), 2.5);
    EXPECT_EQ(sign_double(-3), -1);
    EXPECT_EQ(sign_double(0.1), 1);
    // -0.0 compares equal to 0, so its sign bit does not count. NaN compares false with everything
    // and gives 0 too.
    EXPECT_EQ(sign_double(-0.0), 0);
    EXPECT_EQ(sign_double(nan), 0);

    EXPECT_EQ(trunc_to_int64(-2.7), -2);
    EXPECT_EQ(trunc_to_int64(2.7), 2);
    EXPECT_EQ(trunc_to_int64(-9223372036854775808.0), INT64_MIN);
    // Values out of range and NaN give INT64_MIN, whatever their sign. The exact value -2^63 gives
    // the same result, so a caller cannot tell the two apart from the result.
    EXPECT_EQ(trunc_to_int64(1e300), INT64_MIN);
    EXPECT_EQ(trunc_to_int64(-1e300), INT64_MIN);
    EXPECT_EQ(trunc_to_int64(nan), INT64_MIN);

    EXPECT_EQ(integer_part(-2.5), -2);
    EXPECT_EQ(fraction_part(3.25), 0.25);
    EXPECT_EQ(fraction_part(-3.25), -0.25);
    // The integer part is kept to 32 bits.
    EXPECT_EQ(fraction_part(2147483648.5), 4294967296.5);
    // 2^32 leaves 0 in the low 32 bits, so nothing is subtracted and the number comes back whole.
    EXPECT_EQ(fraction_part(4294967296.5), 4294967296.5);

    struct Round {
        double x;
        int16_t places;
        double result;
    };
    // Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. With two places 0.125 becomes 12.5,
    // then 13, then 0.13. Negative places count as none: 1.6 with -1 gives 2.
    const Round rounds[] = {
        {2.5, 0, 3}, {-2.5, 0, -3}, {0.125, 2, 0.13}, {-0.125, 2, -0.13}, {2.4, 0, 2},
        {-2.4, 0, -2}, {1.6, -1, 2}, {0, 3, 0}, {1234.5678, 2, 1234.57},
    };
    // Scaling up and down again can differ from the literal in the last bits, so the comparison
    // allows a few units of rounding.
    for (const auto& r : rounds) EXPECT_DOUBLE_EQ(round_to_places(r.x, r.places), r.result) << r.x << " " << r.places;
    EXPECT_TRUE(std::isnan(round_to_places(nan, 2)));
    EXPECT_EQ(round_to_places(1.25, 400), 1.25);  // 10^400 overflows: unchanged
    // -1e308 times 10^10 leaves the range of a double, so the number is returned as it was.
    EXPECT_EQ(round_to_places(-1e308, 10), -1e308);

    EXPECT_EQ(significant_fraction_digits(0.5), 15);
    EXPECT_EQ(significant_fraction_digits(0.0), 0);
    EXPECT_EQ(significant_fraction_digits(12.5), 18);
    EXPECT_EQ(significant_fraction_digits(0.00125), 13);
    // Only a lower bound is checked for so large a number, not an exact count.
    EXPECT_GT(significant_fraction_digits(1e300), 300);
}

TEST(NumberArithmetic, SplitDoubleParts) {
    // -9 fits neither a valid result nor a cleared one, so both elements must be written by the
    // call.
    int64_t out[2] = {-9, -9};
    EXPECT_EQ(split_double_parts(2.5, 4.0, out), 0);
    EXPECT_EQ(out[0], 10);
    EXPECT_EQ(out[1], 0);
    // 1.5 * 1.5 is 2.25. The first element takes the 2, the second the fraction in units of
    // 10^-15: 0.25 * 10^15 = 250000000000000.
    EXPECT_EQ(split_double_parts(1.5, 1.5, out), 0);
    EXPECT_EQ(out[0], 2);
    EXPECT_EQ(out[1], 250000000000000);
    // A negative product is refused with -1, and both elements are set to 0.
    EXPECT_EQ(split_double_parts(-2.0, 3.0, out), -1);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    // Out-of-range products neither trap nor read as valid.
    EXPECT_EQ(split_double_parts(1e300, 1e300, out), -1);
}

TEST(NumberFormat, GroupDigits) {
    struct Case {
        const char* number;
        int decimals;
        char sep;
        int group;
        int16_t force_sign;
        const char* out;
    };
    // The number of decimals applies only when no separator is inserted: "123.456" with 1 becomes
    // "123.4", but "1234567.891" with 2 keeps all three digits. With 0 decimals the point stays,
    // as in "123.". Leading blanks are dropped, and a group size of 0 gives an empty text.
    const Case cases[] = {
        {"1234567.891", 2, ',', 3, 0, "1,234,567.891"},
        {"-123456", 0, ',', 3, 0, "-123,456"},
        {"123.456", 1, ',', 3, 0, "123.4"},
        {"123.456", 0, ',', 3, 0, "123."},
        {"1234", 0, '.', 3, 1, "+1.234"},
        {"  12", 0, ',', 3, 1, "+12"},
        {"-12", 0, ',', 3, 1, "-12"},
        {"12345678", 0, '\'', 4, 0, "1234'5678"},
        {"", 0, ',', 3, 0, ""},
        {" \t ", 0, ',', 3, 0, ""},
        {"1234", 0, ',', 0, 0, ""},
    };
    for (const auto& c : cases) {
        char out[GROUP_DIGITS_SIZE];
        EXPECT_STREQ(group_digits(c.number, out, c.decimals, c.sep, c.group, c.force_sign), c.out) << c.number;
    }
    char out[GROUP_DIGITS_SIZE];
    // 100 digits need 33 separators, 133 characters in all. That is answered with null, not with a
    // shortened number.
    EXPECT_EQ(group_digits(std::string(100, '9').c_str(), out, 0, ',', 3, 0), nullptr);
    // 75 digits in 25 groups make 99 chars, which still fit.
    std::string grouped75 = "999";
    for (int i = 0; i < 24; ++i) grouped75 += ",999";
    EXPECT_STREQ(group_digits(std::string(75, '9').c_str(), out, 0, ',', 3, 0), grouped75.c_str());
    // A long fraction is cut to the buffer, never past it.
    std::string longfrac = "1234." + std::string(400, '5');
    char* r = group_digits(longfrac.c_str(), out, 0, ',', 3, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(std::strlen(r), static_cast<size_t>(GROUP_DIGITS_SIZE - 1));
    // The cut removes only digits at the end of the fraction; the grouped integer part in front is
    // complete.
    EXPECT_EQ(std::string(r, 7), "1,234.5");

    EXPECT_STREQ(group_digits_int(-1234567, 0, ',', 3, 0), "-1,234,567");
    EXPECT_STREQ(group_digits_static("9876543", 0, ' ', 3, 0), "9 876 543");
}

TEST(NumberFormat, Ipv4) {
    // Four extra bytes hold markers behind the official size.
    char out[IPV4_TEXT_SIZE + 4];
    std::memset(out, '#', sizeof out);
    EXPECT_STREQ(format_ipv4(out, 0xffffffffu), "255.255.255.255");
    // The address above is the longest possible text, 15 characters. Even then the byte right
    // after the declared size must be untouched.
    EXPECT_EQ(out[IPV4_TEXT_SIZE], '#');
    EXPECT_STREQ(format_ipv4(out, 0), "0.0.0.0");
    EXPECT_STREQ(format_ipv4_static(0xC0A80102u), "192.168.1.2");

    struct Parse {
        const char* text;
        uint32_t address;
    };
    // A leading zero marks an octal part: "010" is 8 and "0377" is 255. Missing parts at the end
    // are 0, so "10.1" is 10.1.0.0. A refused text gives 0, which is also the number of the
    // address 0.0.0.0.
    const Parse cases[] = {
        {"192.168.1.2", 0xC0A80102u}, {"010.0.0.1", 0x08000001u}, {"1.2.3.4.5", 0},
        {"256.1.1.1", 0},             {"10.1", 0x0A010000u},      {"1234.1.1.1", 0},
        {"0377.1.1.1", 0xFF010101u},  {"01234.1.1.1", 0},         {"1.2.3.4 ", 0x01020304u},
        {"", 0},                      {"255.255.255.255", 0xffffffffu},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_ipv4(c.text), c.address) << c.text;
    EXPECT_EQ(parse_ipv4(nullptr), 0u);
    EXPECT_EQ(ipv4_count_dots("1.2.3"), 2);
    EXPECT_EQ(ipv4_octal_part("012"), 10);
    // Without a leading zero the text is not octal, and the answer is 0.
    EXPECT_EQ(ipv4_octal_part("12"), 0);
    EXPECT_EQ(ipv4_octal_part("0"), 0);
    // The digits 8 and 9 are not refused but weighted like the others: 8 * 8 + 9 = 73.
    EXPECT_EQ(ipv4_octal_part("089"), 73);
    EXPECT_EQ(ipv4_octal_part("012345"), 0);
    EXPECT_EQ(ipv4_octal_part("01a"), 0);
}

// Packing puts two characters into one byte and unpacking restores them. No packed byte is 0, so
// the result can be handled as a C string.
TEST(NumberFormat, PackedNumericText) {
    char* p = pack_numeric_string("-1.5", 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(static_cast<unsigned char>(p[0]), 0xD2);
    EXPECT_EQ(static_cast<unsigned char>(p[1]), 0xE6);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(take(unpack_numeric_string(p, 0)), "-1.5");
    // The limit of unpacking counts packed bytes: 1 reads only the first byte and returns its two
    // characters, "-1".
    EXPECT_EQ(take(unpack_numeric_string(p, 1)), "-1");
    std::free(p);

    struct Case {
        const char* text;
        int n;
        const char* back;
    };
    // The limit of packing counts characters, not bytes: 2 keeps "12" of "1234". Packing also
    // stops at the first character it cannot represent, so "12x34" keeps "12".
    const Case cases[] = {
        {"123", 0, "123"}, {"1 2", 0, "1 2"}, {" 1", 0, " 1"}, {"1 ", 0, "1 "}, {"+1,000.25", 0, "+1,000.25"},
        {"12x34", 0, "12"}, {"1234", 2, "12"}, {"x", 0, ""},
    };
    for (const auto& c : cases) {
        char* packed = pack_numeric_string(c.text, c.n);
        ASSERT_NE(packed, nullptr) << c.text;
        // Rounded up, because an odd last character still takes a byte: "123" needs two.
        EXPECT_EQ(std::strlen(packed), (std::strlen(c.back) + 1) / 2) << c.text;
        char* back = unpack_numeric_string(packed, 0);
        // "x" packs to an empty string that is not null, but unpacking an empty string gives null.
        // The two ends of the round trip therefore differ in this one case.
        EXPECT_EQ(back ? std::string(back) : std::string("<null>"), std::strlen(c.back) ? c.back : "<null>") << c.text;
        std::free(back);
        std::free(packed);
    }
    EXPECT_EQ(pack_numeric_string("", 0), nullptr);
    EXPECT_EQ(pack_numeric_string(nullptr, 0), nullptr);
    EXPECT_EQ(unpack_numeric_string("", 0), nullptr);
}

TEST(NumberBits, ReverseAndCompare) {
    EXPECT_EQ(reverse_bits8(1), 128);
    EXPECT_EQ(reverse_bits8(0x0f), 0xf0);
    EXPECT_EQ(reverse_bits16(1), 0x8000);
    EXPECT_EQ(reverse_bits32(1), 0x80000000u);
    EXPECT_EQ(reverse_bits32(0x12345678u), 0x1E6A2C48u);
    EXPECT_EQ(reverse_bits64(1), UINT64_C(1) << 63);
    uint64_t v = 0x0123456789abcdefULL;
    // Reversing twice has to restore the value, which checks every bit position without a second
    // table.
    EXPECT_EQ(reverse_bits64(reverse_bits64(v)), v);
    EXPECT_EQ(reverse_bits64(v) >> 60, 0xfu);  // low nibble f reversed to the top

    // The two equal values make the comparator meet a tie during the sort.
    double d[] = {3.5, -1, 2, -1};
    std::qsort(d, 4, sizeof(double), compare_doubles);
    EXPECT_EQ(d[0], -1);
    EXPECT_EQ(d[3], 3.5);
    // 0x80000000 and 0xffffffff are negative as signed numbers. A comparator that subtracts or
    // compares as int would place them in front of 0.
    uint32_t u[] = {0x80000000u, 1, 0xffffffffu, 0};
    std::qsort(u, 4, sizeof(uint32_t), compare_uint32);
    EXPECT_EQ(u[0], 0u);
    EXPECT_EQ(u[1], 1u);
    EXPECT_EQ(u[3], 0xffffffffu);
}

}  // namespace
