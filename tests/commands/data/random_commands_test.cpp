// The random-number commands: ranges and bounds of rnd and rnd64, rndseq's
// alternation, randomstr's classes and -var, and srand moving only the
// runtime generator.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "platform/runtime.h"
#include "support/random.h"
#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"

namespace {

// Draws a command many times and checks every answer lies in [lo, hi];
// returns how many distinct answers came up.
int drawsWithin(YarelScript& script, const std::string& command, int64_t lo, int64_t hi, int times = 400) {
    std::set<int64_t> seen;
    for (int i = 0; i < times; ++i) {
        ScriptOutcome r = script.run(command);
        EXPECT_EQ(r.status, 0) << command;
        int64_t v = std::stoll(r.result);
        EXPECT_GE(v, lo) << command;
        EXPECT_LE(v, hi) << command;
        seen.insert(v);
    }
    return static_cast<int>(seen.size());
}

}  // namespace

TEST(RandomCommands, RndDrawsInTheRangeOfTheBoundsAbsoluteValues) {
    YarelScript script;
    EXPECT_EQ(drawsWithin(script, "rnd 1 6", 1, 6), 6);
    EXPECT_EQ(drawsWithin(script, "rnd 6 1", 1, 6), 6);
    // Negative bounds count as positive: -5 5 is 5 5.
    EXPECT_EQ(drawsWithin(script, "rnd -5 5", 5, 5), 1);
    EXPECT_EQ(drawsWithin(script, "rnd 0x10 0x10", 16, 16, 5), 1);
    EXPECT_EQ(drawsWithin(script, "rnd &b11 &h4", 3, 4), 2);
    // Only the low 32 bits count; the low half -2147483648 counts as the
    // largest 32-bit value.
    EXPECT_EQ(drawsWithin(script, "rnd 4294967297 1", 1, 1, 5), 1);
    EXPECT_EQ(drawsWithin(script, "rnd -2147483648 2147483647", 2147483647, 2147483647, 5), 1);
}

TEST(RandomCommands, Rnd64ComposesDrawsOverWideBoundsInclusively) {
    YarelScript script;
    drawsWithin(script, "rnd64 0 10000000000", 0, 10000000000LL);
    EXPECT_EQ(drawsWithin(script, "rnd64 -3 3", 3, 3, 5), 1);
    EXPECT_EQ(drawsWithin(script, "rnd64 10 1", 1, 10), 10);
    // A wide span whose two ends are both drawn.
    EXPECT_EQ(drawsWithin(script, "rnd64 4294967296 4294967297", 4294967296LL, 4294967297LL, 100), 2);
    // Large draws spread over the span rather than staying near one end.
    int high = 0;
    for (int i = 0; i < 200; ++i)
        if (std::stoll(script.run("rnd64 0 10000000000").result) > 5000000000LL) ++high;
    EXPECT_GT(high, 50);
    EXPECT_LT(high, 150);
}

TEST(RandomCommands, RndseqNeverRepeatsItsPreviousAnswer) {
    YarelScript script;
    std::string last = script.run("rndseq 1 2").result;
    for (int i = 0; i < 50; ++i) {
        std::string next = script.run("rndseq 1 2").result;
        EXPECT_NE(next, last);
        last = next;
    }
    // A range of one value gives it again after the redraws.
    EXPECT_EQ(script.run("rndseq 5 5").result, "5");
    EXPECT_EQ(script.run("rndseq 5 5").result, "5");
    // A negative bound becomes 2147483647.
    drawsWithin(script, "rndseq -1 10", 10, 2147483647, 50);
}

TEST(RandomCommands, WrongCountsAndUnknownPrefixes) {
    expectStatuses({{"rnd 1", 6}, {"rnd 1 2 3", 6}, {"rnd64 1", 6}, {"rndseq 1", 6}, {"randomstr", 6}});
    expectErrorMessages({
        {"rnd &z1 2", "rnd: Unknown type &z1 at level 0 in root\r\n"},
        {"rnd 1 &q2", "rnd: Unknown type &q2 at level 0 in root\r\n"},
        {"rnd64 &x 2", "rnd64: Unknown type &x at level 0 in root\r\n"},
    });
}

TEST(RandomCommands, RandomstrMakesTextOfItsClass) {
    YarelScript script;
    struct Row {
        const char* command;
        const char* allowed;
    };
    const Row rows[] = {
        {"randomstr 40 3", "0123456789"},
        {"randomstr 40 1", "abcdefghijklmnopqrstuvwxyz"},
        {"randomstr 40 2", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"randomstr 40 7", "01"},
        {"randomstr 40 99", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"randomstr 40 16", "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
        {"randomstr 40 -nocomplain", "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"},
    };
    for (const Row& r : rows) {
        ScriptOutcome out = script.run(r.command);
        ASSERT_EQ(out.status, 0) << r.command;
        ASSERT_EQ(out.result.size(), 40u) << r.command;
        EXPECT_EQ(out.result.find_first_not_of(r.allowed), std::string::npos) << r.command << ": " << out.result;
    }
    // A negative length makes the empty text.
    EXPECT_EQ(script.run("randomstr -5 3").result, "");
    EXPECT_EQ(script.run("randomstr 0").result, "");
}

TEST(RandomCommands, RandomstrVarKeepsEveryByteAndRefusesAnExistingName) {
    YarelScript script;
    // Class 5 is any byte, NULs included: the value's size field says how
    // many bytes it holds.
    ScriptOutcome r = script.run("randomstr 4096 5 -var b");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "1");
    yarelVar* b = yarelGetVar(script.interp(), "b", -1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->size, 4096);
    EXPECT_EQ(b->val[4096], '\0');
    // Among 4096 random bytes there are NULs, and bytes after them.
    const char* nul = static_cast<const char*>(memchr(b->val, 0, 4096));
    ASSERT_NE(nul, nullptr);
    EXPECT_LT(nul - b->val, 4000);
    // Without -var the text ends at its first NUL.
    EXPECT_LT(script.run("randomstr 4096 5").result.size(), 4000u);

    r = script.run("randomstr 4 3 -var b");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(script.var("errorMsg"), "randomstr: Variable 'b' exists at level 0 in root\r\n");

    r = script.run("randomstr 4 3 -var b -nocomplain");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(script.var("b").size(), 4u);
    EXPECT_EQ(script.var("b").find_first_not_of("0123456789"), std::string::npos);

    // A variable of another kind cannot take the text.
    r = script.run("array set arr {x 1}; randomstr 4 3 -var arr -nocomplain");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.result, "0");
    EXPECT_EQ(script.var("errorMsg"), "randomstr: Failed to set 'arr' at level 0 in root\r\n");
}

TEST(RandomCommands, SrandSeedsOnlyTheRuntimeGenerator) {
    YarelScript script;
    // The runtime generator starts over from the seed each time.
    int first[3], again[3];
    script.run("srand 42");
    for (int& v : first) v = yarel_rand();
    script.run("srand 42");
    for (int& v : again) v = yarel_rand();
    for (int i = 0; i < 3; ++i) EXPECT_EQ(first[i], again[i]);
    yarel_srand(42);
    EXPECT_EQ(first[0], yarel_rand());

    // The Twister is not touched: after seeding it, rnd gives the same
    // draws whether or not srand runs in between.
    mt_seed(5489);
    std::string plain = script.run("rnd 0 9").result + "," + script.run("rnd 0 1000000").result;
    mt_seed(5489);
    std::string seeded = script.run("srand 7; rnd 0 9").result + "," + script.run("srand 8; rnd 0 1000000").result;
    EXPECT_EQ(plain, seeded);
    EXPECT_EQ(plain.substr(0, 2), "2,");
    // srand leaves the result as it was.
    EXPECT_EQ(script.run("set x keep; srand 3").result, "keep");
}
