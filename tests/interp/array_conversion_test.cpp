// array_to_string and string_to_array, run as scripts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "interp/variables.h"
#include "tests/kit/script_fixture.h"

namespace {

class ArrayConversionTest : public ScriptTest {};

TEST_F(ArrayConversionTest, StringToArraySplitsLines) {
    // The text is set from C++ so that its CR and LF reach the variable as they are. A run of them
    // counts as one break, so the blank line gives no element and the result is 3.
    ASSERT_EQ(set_var(interp(), "t", "one\r\ntwo\r\n\r\nthree", 0), 0);
    EXPECT_EQ(run("string_to_array $t v").result, "3");
    EXPECT_EQ(run("array_to_string v -join |").result, "one|two|three");
    ASSERT_EQ(set_var(interp(), "u", "\n\nfour\r\rfive\n", 0), 0);
    // With -append the result counts the elements this call added, 2 and not the 5 that v then
    // holds. Leading breaks and the lone CRs in u make no empty elements.
    EXPECT_EQ(run("string_to_array $u v -append").result, "2");
    EXPECT_EQ(run("array_to_string v -join |").result, "one|two|three|four|five");
}

// -stopchar ends before the character it names, so abc stopped at b gives one element. A negative
// -start becomes 0, and -append outranks -start: after a and b, c goes to 2 and not to 9.
TEST(ArrayConversion, StringToArray) {
    expectScriptCases({
        {"string_to_array abc v -chars; array_to_string v -join ,", 0, "a,b,c", nullptr},
        {"string_to_array abc v -chars -asc; array_to_string v -join ,", 0, "97,98,99", nullptr},
        {"string_to_array abc v -chars -stopchar b", 0, "1", nullptr},
        {"string_to_array abc v -chars -stopchar b; array size v", 0, "1", nullptr},
        {"string_to_array x v -start 5; array item v 5", 0, "x", nullptr},
        {"string_to_array x v -start -3; array item v 0", 0, "x", nullptr},
        {"string_to_array ab v -chars; string_to_array cd v -chars -append; array_to_string v", 0, "abcd", nullptr},
        {"string_to_array ab v -chars; string_to_array cd v -chars -append -start 9; array item v 2", 0, "c",
         nullptr},
        {"string_to_array {} v -chars", 0, "0", nullptr},
    });
}

TEST(ArrayConversion, StringToArrayErrors) {
    // Without -append the target must not exist yet, and with it v must exist. The rows reuse the
    // name v, which is why each gets an interpreter of its own.
    for (const auto& c : std::vector<std::pair<const char*, int>>{
             {"string_to_array ab v; string_to_array cd v", 1},
             {"string_to_array cd v -append", 1},
             {"string_to_array cd v -bogus", 1},
             {"string_to_array cd v -start", 1},
             {"string_to_array cd", 6},
         }) {
        YarelScript script;
        EXPECT_EQ(script.run(c.first).status, c.second) << c.first;
    }
}

// -start is included and -stop is not: -stop 2 joins elements 0 and 1. A bound of 9 is drawn back
// into the range, giving the last element or the whole array. Subscripts run from 0 to the size
// less one, so {0 a 2 c 3 d}, with size 3, ends at 2 and leaves d out.
TEST(ArrayConversion, ArrayToString) {
    expectScriptCases({
        {"array setint v {a b c}; array_to_string v", 0, "abc", nullptr},
        {"array setint v {a b c}; array_to_string v -join ,", 0, "a,b,c", nullptr},
        {"array setint v {a b c}; array_to_string v -join , -start 1", 0, "b,c", nullptr},
        {"array setint v {a b c}; array_to_string v -join , -stop 2", 0, "a,b", nullptr},
        {"array setint v {a b c}; array_to_string v -join , -start 9", 0, "c", nullptr},
        {"array setint v {a b c}; array_to_string v -join , -stop 9", 0, "a,b,c", nullptr},
        {"array setint v {a b c}; array_to_string v -stopstr B -nocase", 0, "a", nullptr},
        {"array setint v {a b c}; array_to_string v -stopstr B", 0, "abc", nullptr},
        {"array setint v {a {two words} c}; array_to_string v -join ,", 0, "a,two words,c", nullptr},
        // A vector that starts at 1 loses its last element (and element 0,
        // which is missing, still counts as the start).
        {"array setint v {a b c} -base 1; array_to_string v -join ,", 0, ",a,b", nullptr},
        // A missing element is passed over; the separator stands for it.
        {"array set v {0 a 2 c 3 d}; array_to_string v -join ,", 0, "a,c", nullptr},
        {"array create v; array_to_string v", 0, "", nullptr},
    });
    for (const auto& c : std::vector<std::pair<const char*, int>>{
             {"set v 1; array_to_string v", 1},
             {"array_to_string nothing", 1},
             {"array setint v {a}; array_to_string v -join", 1},
             {"array setint v {a}; array_to_string v -what", 1},
             {"array_to_string", 6},
         }) {
        YarelScript script;
        EXPECT_EQ(script.run(c.first).status, c.second) << c.first;
    }
}

}  // namespace
