// The number-literal rewrite of script texts.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "interp/number_literals.h"

namespace {

std::string rewrite(const std::string& text) {
    char* s = strdup(text.c_str());
    EXPECT_EQ(yarelConvertNumberLiterals(&s), 1) << text;
    std::string out = s;
    free(s);
    return out;
}

struct LiteralCase {
    const char* input;
    const char* expected;
};

TEST(NumberLiterals, RewritesPrefixedLiteralsOutsideQuotes) {
    const LiteralCase cases[] = {
        {"set a 0x1F", "set a 31"},
        {"set a &HFF", "set a 255"},
        {"set a 0b1010", "set a 10"},
        {"set a &b11", "set a 3"},
        {"set a 0o17", "set a 15"},
        {"set a 0O17", "set a 15"},
        {"0xFFFFFFFFFFFFFFFF", "18446744073709551615"},
        {"0x1FFFFFFFFFFFFFFFF", "0"},                 // seventeen hex digits
        {"0b11111111111111111111111111111111111111111111111111111111111111111", "0"},  // 65 binary digits
        {"0b1111111111111111111111111111111111111111111111111111111111111111", "18446744073709551615"},
        {"0b102", "0"},                               // a non-binary digit in the literal
        {"0o9", "0"},                                 // no octal digits
        {"0o17x", "15"},                              // octal stops at the first other character
        {"0x10g", "16"},                              // the rest of the literal is lost
        {"0x1F.5", "31"},
        {"&hello", "14"},                             // "e" is a hex digit, the rest goes
        {"abc0x1F", "abc31"},                         // nothing before the literal matters
        {"10x5", "15"},
        {"0xyz 1", "0xyz 1"},                         // no hex digit after the prefix: unchanged
        {"&b alone", "&b alone"},
        {"&bc", "&bc"},
        {"&o17 0h5", "&o17 0h5"},                     // radix letters without a conversion
        {"puts \"0x10\" 0x10", "puts \"0x10\" 16"},   // quoted text is left alone
        {"{0x10}", "{16}"},                           // braces do not protect
        {"a \\\"0x10 0x11", "a \\\"16 17"},           // an escaped quote does not open quotes
        {"a \\\\\"0x10\" 0x11", "a \\\\\"0x10\" 17"}, // after a doubled backslash it does
        {"x0x1 y", "x1 y"},
        {"", ""},
        {"0x", "0x"},
        {"&", "&"},
    };
    for (const LiteralCase& c : cases) EXPECT_EQ(rewrite(c.input), c.expected) << "input: " << c.input;
}

TEST(NumberLiterals, NullTextDoesNothing) {
    char* s = nullptr;
    EXPECT_EQ(yarelConvertNumberLiterals(&s), 0);
    EXPECT_EQ(s, nullptr);
    EXPECT_EQ(yarelConvertNumberLiterals(nullptr), 0);
}

TEST(NumberLiterals, LongTextIsRewrittenWhole) {
    std::string text;
    std::string expected;
    for (int i = 0; i < 2000; i++) {
        text += "0x10 \"0x10\" ";
        expected += "16 \"0x10\" ";
    }
    EXPECT_EQ(rewrite(text), expected);
}

}  // namespace
