// The precedence pass serves texts that differ only in their digit runs
// from one pass over their common shape. Each pair below shares a shape;
// the second text of a pair, and every text on a second round, comes from
// the kept result, and must read exactly as a pass of its own would give
// (a leading minus that gains a 0, or two operands run together, are kept
// out of the shared results).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "interp/expr_compile.h"

namespace {

struct Case {
    const char* text;
    const char* expected;
};

const Case kCases[] = {
    {"1 + 2 * 3", "1 +( 2 * 3)"},
    {"4 + 5 * 6", "4 +( 5 * 6)"},
    {"-5 + 2", "0-5 + 2"},
    {"-7 + 3", "0-7 + 3"},
    {"12 * 3 - 4", "12 * 3 - 4"},
    {"7 * 30 - 4000", "7 * 30 - 4000"},
    {"a1 + b22 * c3", "a1 +( b22 * c3)"},
    {"a9 + b8 * c7", "a9 +( b8 * c7)"},
    {"[set x 10] + 2 * 3", "[set x 10] +( 2 * 3)"},
    {"[set x 99] + 2 * 3", "[set x 99] +( 2 * 3)"},
    {"1\"2 + 3", "12 + 3"},
    {"4\"5 + 6", "45 + 6"},
    {"f(1 + 2) * 3 - 4", "f(1 + 2) * 3 - 4"},
    {"f(9 + 8) * 7 - 6", "f(9 + 8) * 7 - 6"},
    {"1 && 2 || 3", "(((1 ))&&(( 2 )))||( 3)"},
    {"4 && 5 || 6", "(((4 ))&&(( 5 )))||( 6)"},
    {"1.5 * 2 + 0.25", "1.5 * 2 + 0.25"},
    {"3.75 * 8 + 0.5", "3.75 * 8 + 0.5"},
};

std::string pass(const char* text, short* status) {
    char* t = strdup(text);
    *status = yarelExprApplyPrecedence(&t);
    std::string out = t;
    free(t);
    return out;
}

}  // namespace

TEST(ExprPrecedenceShapes, TextsOfOneShapeReadAsTheirOwnPass) {
    for (int round = 0; round < 2; round++) {
        for (const Case& c : kCases) {
            short status = -1;
            EXPECT_EQ(pass(c.text, &status), c.expected) << c.text << " round " << round;
            EXPECT_EQ(status, 0) << c.text;
        }
    }
}

TEST(ExprPrecedenceShapes, RefusedTextsStayRefused) {
    // The refusal depends on the shape alone: a second text of the shape is
    // refused as well and left as it was.
    for (const char* text : {"1 +++ 2", "7 +++ 8"}) {
        short status = 0;
        EXPECT_EQ(pass(text, &status), text);
        EXPECT_EQ(status, 1) << text;
    }
}
