#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/data/list_sorting.h"
#include "interp/hooks.h"
#include "tests/kit/script_fixture.h"

namespace {

std::string sorted(const char* text, int order, int nocase, int integer, int real) {
    char* out = yarelSortList(text, static_cast<int16_t>(order), static_cast<int16_t>(nocase),
                              static_cast<int16_t>(integer), static_cast<int16_t>(real));
    if (!out) return "<null>";
    std::string s = out;
    free(out);
    return s;
}

int compare(int (*cmp)(const void*, const void*), const char* a, const char* b) {
    const char* x = a;
    const char* y = b;
    return cmp(&x, &y);
}

}  // namespace

TEST(ListSortCommand, OrdersByTheChosenComparison) {
    expectScriptCases({
        {"lsort {b a c}", 0, "a b c", nullptr},
        {"lsort {b a c} -decreasing", 0, "c b a", nullptr},
        {"lsort {b a c} -descending", 0, "c b a", nullptr},
        {"lsort {B a c} -nocase", 0, "a B c", nullptr},
        {"lsort {B a c}", 0, "B a c", nullptr},
        {"lsort {b A c} -nocase -descending", 0, "c b A", nullptr},
        {"lsort {10 9 100} -integer", 0, "9 10 100", nullptr},
        {"lsort {10 9 100}", 0, "10 100 9", nullptr},
        {"lsort {4294967296 1} -integer", 0, "1 4294967296", nullptr},
        {"lsort {-5 3} -integer -descending", 0, "3 -5", nullptr},
        {"lsort {1.5 1.25 x} -real", 0, "x 1.25 1.5", nullptr},
        // integer wins over real, real over nocase
        {"lsort {1e3 5} -real -integer", 0, "1e3 5", nullptr},
        {"lsort {1e3 5} -real", 0, "5 1e3", nullptr},
        {"lsort {c 0.5 -1} -nocase -real", 0, "-1 c 0.5", nullptr},
        {"lsort {{a b} 2 {} 1} -integer", 0, "{a b} 1 2", nullptr},
        // options are compared exactly and unknown words are ignored
        {"lsort {b a c} -Decreasing -bogus", 0, "a b c", nullptr},
        {"lsort {b a} -decreasing -decreasing", 0, "b a", nullptr},
    });
}

// The C library's qsort puts equal elements in the order it leaves them:
// the GNU library merges, so equal numbers keep the order they came in; the
// Windows runtime's quicksort does not, so these orders are not its.
TEST(ListSortCommand, EqualNumbersStayInTheOrderTheyCameIn) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows runtime's qsort does not keep equal elements in the order they came in";
#endif
    expectScriptCases({
        {"lsort {5 01 1 +1 001 -0 0 3 -2 x 1x} -integer", 0, "-2 -0 0 x 01 1 +1 001 1x 3 5", nullptr},
        {"lsort {5 01 1 +1 001 -0 0 3 -2 x 1x} -integer -decreasing", 0, "5 3 01 1 +1 001 1x -0 0 x -2", nullptr},
        {"lsort {99999999999999999999 9223372036854775807 -99999999999999999999 -9223372036854775808 7} -integer", 0,
         "-99999999999999999999 -9223372036854775808 7 99999999999999999999 9223372036854775807", nullptr},
        {"lsort {1.5 1.50 nan 2e0 2 -inf inf NaN .5 abc} -real", 0, "nan NaN -inf abc .5 1.5 1.50 2e0 2 inf",
         nullptr},
        {"lsort {1.5 1.50 nan 2e0 2 -inf inf NaN .5 abc} -real -decreasing", 0,
         "inf 2e0 2 1.5 1.50 .5 abc -inf nan NaN", nullptr},
        // Ties in a list long enough to be merged, not only inserted.
        {"set l {}; for {set i 0} {< $i 40} {incr i} {lappend l [string repeat 0 [% $i 4]][% $i 3]}; "
         "lsort $l -integer",
         0,
         "0 0000 000 00 0 0000 000 00 0 0000 000 00 0 0000 01 1 0001 001 01 1 0001 001 01 1 0001 001 01 002 02 2 0002 "
         "002 02 2 0002 002 02 2 0002 002",
         nullptr},
        {"set l {}; for {set i 0} {< $i 40} {incr i} {lappend l [string repeat 0 [% $i 4]][% $i 3]}; "
         "lsort $l -integer -decreasing",
         0,
         "002 02 2 0002 002 02 2 0002 002 02 2 0002 002 01 1 0001 001 01 1 0001 001 01 1 0001 001 01 0 0000 000 00 0 "
         "0000 000 00 0 0000 000 00 0 0000",
         nullptr},
    });
}

TEST(ListSortCommand, ElementsAndWriting) {
    expectScriptCases({
        {"lsort {{a b} c}", 0, "{a b} c", nullptr},
        {"lsort {c {a b}}", 0, "{a b} c", nullptr},
        {"lsort {a {} b}", 0, "a b", nullptr},
        {"lsort {}", 0, "", nullptr},
        {"lsort {{} {}}", 0, "", nullptr},
        {"lsort single", 0, "single", nullptr},
    });
}

TEST(ListSortCommand, VariableValueIsSortedAndKept) {
    YarelScript script;
    ScriptOutcome r = script.run("set x {c b a}; lsort x");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "a b c");
    EXPECT_EQ(script.var("x"), "c b a");
    // a word that names no variable is sorted as it stands
    EXPECT_EQ(script.run("lsort {y x}").result, "x y");
}

TEST(ListSortCommand, NeedsAList) {
    YarelScript script;
    EXPECT_EQ(script.run("lsort").status, 6);
}

TEST(ListSorter, NullAndEmptyGiveNull) {
    EXPECT_EQ(yarelSortList(nullptr, 1, 0, 0, 0), nullptr);
    EXPECT_EQ(yarelSortList("", 1, 0, 0, 0), nullptr);
    EXPECT_EQ(sorted("{}", 1, 0, 0, 0), "<null>");
}

TEST(ListSorter, TabsAndBracedElements) {
    // only a blank leads to braces; an element beginning with a brace and
    // holding a blank is braced too
    EXPECT_EQ(sorted("{b\tx} a", 1, 0, 0, 0), "a b\tx");
    EXPECT_EQ(sorted("{{q} r} a", 1, 0, 0, 0), "a {{q} r}");
}

TEST(ListSorter, IntegerComparison) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    } cases[] = {
        {"1", "2", -1},
        {"2", "1", 1},
        {"  7", "+7", 0},
        {"-9223372036854775808", "9223372036854775807", -1},
        // beyond 64 bits the value stays at the end of the range
        {"99999999999999999999", "9223372036854775807", 0},
        {"abc", "0", 0},
        {"12abc", "12", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compare(yarelSortCompareInt, c.a, c.b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(compare(yarelSortCompareIntDesc, c.a, c.b), -c.expected) << c.a << " vs " << c.b;
    }
    // the hook the core uses is the ascending integer comparison
    yarelInstallCommandLibraries();
    EXPECT_EQ(yarelHooks.compareIntegers, &yarelSortCompareInt);
    ASSERT_NE(yarelHooks.sortList, nullptr);
    char* viaHook = yarelHooks.sortList("b C a", 1, 1, 0, 0);
    ASSERT_NE(viaHook, nullptr);
    EXPECT_STREQ(viaHook, "a b C");
    free(viaHook);
}

TEST(ListSorter, RealComparisonIsConsistentWithNaN) {
    // Every pair must compare antisymmetrically and every triple
    // transitively, or the sort may misplace elements.
    const std::vector<const char*> values = {"nan", "-nan", "inf", "-inf", "0", "-0", "1.5", "x", "1e308", "-1e308",
                                             "2"};
    for (const char* a : values) {
        for (const char* b : values) {
            int ab = compare(yarelSortCompareReal, a, b);
            int ba = compare(yarelSortCompareReal, b, a);
            EXPECT_EQ(ab, -ba) << a << " vs " << b;
            EXPECT_EQ(compare(yarelSortCompareRealDesc, a, b), ba) << a << " vs " << b;
            for (const char* c : values) {
                if (ab <= 0 && compare(yarelSortCompareReal, b, c) <= 0) {
                    EXPECT_LE(compare(yarelSortCompareReal, a, c), 0) << a << " " << b << " " << c;
                }
            }
        }
    }
    EXPECT_EQ(compare(yarelSortCompareReal, "inf", "inf"), 0);
    EXPECT_EQ(compare(yarelSortCompareReal, "nan", "nan"), 0);
    EXPECT_EQ(compare(yarelSortCompareReal, "nan", "-inf"), -1);
    EXPECT_EQ(sorted("2 nan 1 -inf", 1, 0, 0, 1), "nan -inf 1 2");
    EXPECT_EQ(sorted("2 nan 1 -inf", 0, 0, 0, 1), "2 1 -inf nan");
}

TEST(ListSorter, LargeListComesOutOrdered) {
    std::string text;
    std::vector<long> numbers;
    unsigned state = 12345;
    for (int i = 0; i < 2000; i++) {
        state = state * 1103515245u + 12345u;
        long n = static_cast<long>(state % 100000) - 50000;
        numbers.push_back(n);
        text += std::to_string(n) + " ";
    }
    std::sort(numbers.begin(), numbers.end());
    std::string expected;
    for (size_t i = 0; i < numbers.size(); i++) expected += (i ? " " : "") + std::to_string(numbers[i]);
    EXPECT_EQ(sorted(text.c_str(), 1, 0, 1, 0), expected);
}
