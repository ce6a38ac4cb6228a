#include "support/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>

#include "platform/runtime.h"

namespace {

// An independent model of the runtime generator for checking draw order.
struct Lcg {
    uint32_t state;
    int next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7fff);
    }
};

TEST(Twister, MatchesTheReferenceGenerator) {
    mt_seed(5489);
    EXPECT_EQ(mt_next_word(), 3499211612u);
    // The standard library's mt19937 is the same published generator; run
    // across several regenerations of the 624-word state.
    for (uint32_t seed : {5489u, 1u, 0u, 0xffffffffu}) {
        std::mt19937 reference(seed);
        mt_seed(seed);
        for (int i = 0; i < 2000; ++i) ASSERT_EQ(mt_next_word(), reference()) << "seed " << seed << " draw " << i;
    }
}

TEST(Twister, RangeMapping) {
    mt_seed(5489);
    EXPECT_EQ(mt_random_range(0, 9), 2);

    // Equal bounds return at once and leave the stream untouched.
    mt_seed(5489);
    EXPECT_EQ(mt_random_range(5, 5), 5);
    EXPECT_EQ(mt_random_range(-7, -7), -7);
    EXPECT_EQ(mt_next_word(), 3499211612u);

    // Reversed bounds are swapped; the value is lo + word mod span.
    std::mt19937 reference(99);
    mt_seed(99);
    for (int i = 0; i < 200; ++i) {
        int32_t v = mt_random_range(10, 1);
        ASSERT_EQ(v, static_cast<int32_t>(1 + reference() % 10u));
    }
    // Spans that overflow signed 32-bit arithmetic.
    for (int i = 0; i < 200; ++i) {
        uint32_t w = reference();
        int32_t v = mt_random_range(INT32_MIN, INT32_MAX - 1);
        ASSERT_EQ(v, static_cast<int32_t>(0x80000000u + w % 0xffffffffu));
    }
    // The whole 32-bit range gives 0 but still consumes a word.
    EXPECT_EQ(mt_random_range(INT32_MIN, INT32_MAX), 0);
    reference();
    EXPECT_EQ(mt_next_word(), reference());
}

TEST(Twister, SeedFromTimeWithExplicitSeed) {
    mt_seed_from_time(1234);
    uint32_t a = mt_next_word();
    mt_seed(1234);
    EXPECT_EQ(mt_next_word(), a);
    // A zero seed comes from the clock; it still leaves a working generator.
    mt_seed_from_time(0);
    int32_t v = mt_random_range(0, 100);
    EXPECT_GE(v, 0);
    EXPECT_LE(v, 100);
}

TEST(RuntimeHelpers, RangeAndBelowFollowTheRuntimeGenerator) {
    crt_seed(1);
    Lcg lcg{1};
    EXPECT_EQ(crt_random_range(0, 99), lcg.next() % 100);
    EXPECT_EQ(crt_random_range(99, 0), lcg.next() % 100);
    EXPECT_EQ(crt_random_range(-5, 5), -5 + lcg.next() % 11);
    EXPECT_EQ(crt_random_range(3, 3), 3);  // no draw
    EXPECT_EQ(crt_random_below(0), static_cast<uint32_t>(lcg.next()));
    EXPECT_EQ(crt_random_below(7), static_cast<uint32_t>(lcg.next() % 7));
    // The full range neither divides by zero nor overflows.
    EXPECT_EQ(crt_random_range(INT32_MIN, INT32_MAX), INT32_MIN + lcg.next());
    EXPECT_EQ(crt_random_range(INT32_MAX, INT32_MIN), INT32_MIN + lcg.next());
}

TEST(RandomString, DrawOrderWithRuntimeGenerator) {
    char buf[8];
    crt_seed(1);
    Lcg lcg{1};
    random_string(buf, 3, 3, 0);
    std::string want;
    for (int i = 0; i < 3; ++i) want += static_cast<char>('0' + lcg.next() % 10);
    EXPECT_EQ(std::string(buf), want);

    // Class 0 draws the case bit first, then the letter.
    crt_seed(77);
    lcg = Lcg{77};
    random_string(buf, 4, 0, 0);
    want.clear();
    for (int i = 0; i < 4; ++i) {
        int case_bit = lcg.next() % 2;
        want += static_cast<char>((case_bit << 5) | (65 + lcg.next() % 26));
    }
    EXPECT_EQ(std::string(buf), want);
}

TEST(RandomString, EveryClassStaysInItsAlphabet) {
    struct Case {
        int cls;
        const char* alphabet;  // null: checked separately
    };
    const char* letters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const char* alnum = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    const Case cases[] = {
        {0, letters},
        {1, "abcdefghijklmnopqrstuvwxyz"},
        {2, "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {3, "0123456789"},
        {4, alnum},
        {17, alnum},
        {-1, alnum},
        {6, "0123456789ABCDEF"},
        {7, "01"},
        {8, "01"},
        {9, "01"},
        {10, "0123456789abcdef"},
        {12, "0123456789ABCDEFabcdef"},
        {13, "01234567"},
        {14, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-:#"},
        {15, "abcdefghijkmnopqrstuvwxyzACDEFGHIJKLMNPRSTUVWXYZ0123456789"},
        {16, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    };
    const int len = 600;
    char buf[len + 1];
    mt_seed(4242);
    crt_seed(4242);
    for (const auto& c : cases) {
        for (int16_t use_mt : {int16_t(1), int16_t(0)}) {
            std::memset(buf, '@', sizeof buf);
            ASSERT_EQ(random_string(buf, len, c.cls, use_mt), buf);
            ASSERT_EQ(buf[len], 0);
            ASSERT_EQ(std::strlen(buf), static_cast<size_t>(len)) << "class " << c.cls;
            for (int i = 0; i < len; ++i)
                ASSERT_NE(std::strchr(c.alphabet, buf[i]), nullptr) << "class " << c.cls << " char " << int(buf[i]);
        }
    }
    // Classes 4, 17 and -1 give both letters and digits.
    random_string(buf, len, 4, 1);
    EXPECT_NE(std::strpbrk(buf, "0123456789"), nullptr);
    EXPECT_NE(std::strpbrk(buf, letters), nullptr);
}

TEST(RandomString, PrintableAndByteClasses) {
    const int len = 4000;
    static char buf[len + 1];
    mt_seed(7);
    random_string(buf, len, 11, 1);
    for (int i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(buf[i]);
        ASSERT_GE(c, 33);
        ASSERT_LE(c, 126);
        ASSERT_NE(c, '`');
    }
    crt_seed(7);
    bool saw_del = false;
    random_string(buf, len, 11, 0);
    for (int i = 0; i < len; ++i) {
        unsigned char c = static_cast<unsigned char>(buf[i]);
        ASSERT_GE(c, 33);
        ASSERT_LE(c, 127);
        saw_del |= c == 127;
    }
    EXPECT_TRUE(saw_del);

    // Class 5 may hold NUL bytes inside the text; the length still counts.
    mt_seed(7);
    random_string(buf, len, 5, 1);
    EXPECT_EQ(buf[len], 0);
    EXPECT_NE(std::memchr(buf, 0, len), nullptr);
}

TEST(RandomString, WeightedBinaryClasses) {
    const int len = 8000;
    static char buf[len + 1];
    mt_seed(2024);
    random_string(buf, len, 8, 1);
    int zeros = static_cast<int>(std::count(buf, buf + len, '0'));
    EXPECT_GT(zeros, len * 70 / 100);  // about three quarters
    EXPECT_LT(zeros, len * 80 / 100);
    random_string(buf, len, 9, 1);
    int ones = static_cast<int>(std::count(buf, buf + len, '1'));
    EXPECT_GT(ones, len * 70 / 100);
    EXPECT_LT(ones, len * 80 / 100);
}

TEST(RandomString, DegenerateArguments) {
    EXPECT_EQ(random_string(nullptr, 5, 1, 1), nullptr);
    char buf[4] = "xyz";
    EXPECT_EQ(random_string(buf, 0, 1, 1), buf);
    EXPECT_EQ(buf[0], 0);
    std::strcpy(buf, "xyz");
    random_string(buf, -3, 1, 0);
    EXPECT_EQ(buf[0], 0);
}

}  // namespace
