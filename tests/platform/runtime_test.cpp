/*
 * Pins down the number parsing and the random sequence that the program takes from its own runtime
 * functions instead of the system's. The parsers skip leading white space, accept one sign, stop
 * at the first other character and wrap on overflow. The generator is checked against fixed values
 * and against a second computation of the same formula. Its state is shared between calls, so each
 * check seeds it first.
 */
#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

struct Decimal32Case {
    const char* text;
    int32_t value;
};

TEST(RuntimeAtol, ReadsLikeThe32BitRuntime) {
    const Decimal32Case cases[] = {
        {"0", 0},
        {"42", 42},
        {"  \t\n\v\f\r-17", -17},
        {"+8", 8},
        {"12abc", 12},
        {"abc", 0},
        {"", 0},
        {"-", 0},
        {"+-5", 0},
        {" - 5", 0},
        {"2147483647", INT32_MAX},
        {"-2147483648", INT32_MIN},
        // No overflow check: the total wraps modulo 2^32.
        {"2147483648", INT32_MIN},
        {"4294967297", 1},
        {"-4294967295", 1},
        // 99999999999999999999 mod 2^32
        {"99999999999999999999", 1661992959},
    };
    // Both 32-bit parsers must agree on every text. In "-4294967295" the digits wrap to -1, and
    // the minus sign turns that into 1.
    for (const auto& c : cases) {
        EXPECT_EQ(yarel_atol(c.text), c.value) << '"' << c.text << '"';
        EXPECT_EQ(yarel_atoi(c.text), c.value) << '"' << c.text << '"';
    }
    EXPECT_EQ(yarel_atol(nullptr), 0);
}

TEST(RuntimeAtoi64, Reads64BitsWithWrapping) {
    struct Case {
        const char* text;
        int64_t value;
    };
    const Case cases[] = {
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", INT64_MIN},
        {"18446744073709551617", 1},
        {"  -4294967296x", -4294967296LL},
        {"junk", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(yarel_atoi64(c.text), c.value) << c.text;
    EXPECT_EQ(yarel_atoi64(nullptr), 0);
}

TEST(RuntimeRand, FollowsTheRuntimeSequence) {
    yarel_srand(1);
    EXPECT_EQ(yarel_rand(), 41);
    EXPECT_EQ(yarel_rand(), 18467);
    EXPECT_EQ(yarel_rand(), 6334);

    // Any seed: the sequence is the LCG computed independently here.
    uint32_t state = 0xdeadbeef;
    yarel_srand(state);
    for (int i = 0; i < 1000; ++i) {
        // The state advances before a number is taken from its bits 16 to 30. With seed 1 the new
        // state is 214013 + 2531011 = 2745024, and shifted right by 16 that gives 41, the first
        // value expected above.
        state = state * 214013u + 2531011u;
        int r = yarel_rand();
        ASSERT_EQ(r, static_cast<int>((state >> 16) & 0x7fff));
        ASSERT_GE(r, 0);
        ASSERT_LE(r, YAREL_RAND_MAX);
    }

    // Reseeding restarts the same sequence.
    yarel_srand(7);
    int a = yarel_rand(), b = yarel_rand();
    yarel_srand(7);
    EXPECT_EQ(yarel_rand(), a);
    EXPECT_EQ(yarel_rand(), b);
}

}  // namespace
