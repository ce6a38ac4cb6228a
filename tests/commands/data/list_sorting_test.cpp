#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "commands/data/list_sorting.h"
#include "interp/hooks.h"
#include "interp/list_text.h"
#include "support/strings.h"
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

namespace {

struct SortCase {
    const char* text;
    int order, nocase, integer, real;
    const char* expected;
};

// What the sorter must give: the splitter's non-empty elements in the order
// of a stable sort by the comparison chosen (the GNU library's qsort merges,
// so it is stable), one blank between them and braces around an element
// holding a blank.
std::string stable_reference(const std::string& text, int order, int nocase, int integer, int real) {
    std::vector<std::string> elements;
    for (yarelListWalk walk(text.c_str()); walk.next();)
        if (walk.length() > 0) elements.push_back(walk.bytes());
    if (elements.empty()) return "<null>";
    const bool up = order == 1;
    int (*cmp)(const void*, const void*);
    if (integer) cmp = up ? yarelSortCompareInt : yarelSortCompareIntDesc;
    else if (real) cmp = up ? yarelSortCompareReal : yarelSortCompareRealDesc;
    else if (nocase) cmp = up ? compare_strings_nocase_asc : compare_strings_nocase_desc;
    else cmp = up ? compare_strings_asc : compare_strings_desc;
    std::vector<const char*> order_of;
    for (const std::string& e : elements) order_of.push_back(e.c_str());
    std::stable_sort(order_of.begin(), order_of.end(), [cmp](const char* a, const char* b) { return cmp(&a, &b) < 0; });
    std::string out;
    for (size_t i = 0; i < order_of.size(); i++) {
        if (i > 0) out += ' ';
        const bool brace = strchr(order_of[i], ' ') != nullptr;
        out += brace ? std::string("{") + order_of[i] + "}" : std::string(order_of[i]);
    }
    return out;
}

}  // namespace

// Lists of plain words are sorted by their places in the text; lists with
// any other element by terminated copies. Both must order, tie and write
// elements alike.
TEST(ListSorter, PlainWordsAndOtherElementsSortAlike) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows runtime's qsort does not keep equal elements in the order they came in";
#endif
    const SortCase cases[] = {
        // ties keep the list's order, either way
        {"1 01 +1 1", 1, 0, 1, 0, "1 01 +1 1"},
        {"1 01 +1 1", 0, 0, 1, 0, "1 01 +1 1"},
        {"2 1 01 3 +1", 0, 0, 1, 0, "3 2 1 01 +1"},
        {"3 -2 -10 0 -0", 1, 0, 1, 0, "-10 -2 0 -0 3"},
        // beyond 64 bits a value stays at the end of the range
        {"99999999999999999999 9223372036854775807 -9223372036854775809 -9223372036854775808 1", 1, 0, 1, 0,
         "-9223372036854775809 -9223372036854775808 1 99999999999999999999 9223372036854775807"},
        // a number ends at the first byte that is no digit
        {"12abc 12 0x10 5 - + abc", 1, 0, 1, 0, "0x10 - + abc 5 12abc 12"},
        {"1e3 5 10", 1, 0, 1, 1, "1e3 5 10"},
        {"1e5 2 inf -inf nan 0x10 1e 1e+ infinity .5e1 -nan", 1, 0, 0, 1,
         "nan -nan -inf 1e 1e+ 2 .5e1 0x10 1e5 inf infinity"},
        {"1e5 2 inf -inf nan 0x10 1e 1e+ infinity .5e1 -nan", 0, 0, 0, 1,
         "inf infinity 1e5 0x10 .5e1 2 1e 1e+ -inf nan -nan"},
        {"1.5 1.50 2 x -0 0", 1, 0, 0, 1, "x -0 0 1.5 1.50 2"},
        // letter case, bytes above 127 (never folded, after every ASCII
        // byte) and prefixes
        {"b A a B", 1, 1, 0, 0, "A a b B"},
        {"b A a B", 0, 1, 0, 0, "b B A a"},
        {"\xc3\xa9 z e \xc3\x89 E", 1, 1, 0, 0, "e E z \xc3\x89 \xc3\xa9"},
        {"\xc3\xa9 z e \xc3\x89 E \xff~", 1, 0, 0, 0, "E e z \xc3\x89 \xc3\xa9 \xff~"},
        {"abc ab a abcd AB", 1, 0, 0, 0, "AB a ab abc abcd"},
        {"abc ab a abcd AB", 0, 0, 0, 0, "abcd abc ab a AB"},
        {"abc ab a abcd AB", 1, 1, 0, 0, "a ab AB abc abcd"},
        {"abc ab a abcd AB", 0, 1, 0, 0, "abcd abc ab AB a"},
        // separators other than one blank; a tab joins what it stands in
        {"b\na  c\r\nd \n e ", 1, 0, 0, 0, "a b c d e"},
        {"  b \t a\t  ", 1, 0, 0, 0, "a b"},
        {"b\ta c", 1, 0, 0, 0, "ba c"},
        // grouped elements; only one holding a blank is braced
        {"{a b} c a", 1, 0, 0, 0, "a {a b} c"},
        {"{c} b \"a\"", 1, 0, 0, 0, "a b c"},
        {"{ 5} 3 {7 }", 1, 0, 1, 0, "3 { 5} {7 }"},
        {"a\rb a", 1, 0, 0, 0, "a a\rb"},
        // an element of white space the number readers skip reads as 0,
        // not as the number after it; white space before a number is skipped
        {"3 \r\t\n2 1", 1, 0, 1, 0, "\r 1 2 3"},
        {"3 \v 2 1", 1, 0, 0, 1, "\v 1 2 3"},
        {"3 \f\f 2 1", 0, 0, 1, 0, "3 2 1 \f\f"},
        {"3 \v7 1", 0, 0, 1, 0, "\v7 3 1"},
        // empty elements take no part
        {"b {} a \"\"", 1, 0, 0, 0, "a b"},
        {"{} \"\"", 1, 0, 1, 0, "<null>"},
        {"x", 0, 0, 1, 0, "x"},
    };
    for (const SortCase& c : cases) {
        const std::string got = sorted(c.text, c.order, c.nocase, c.integer, c.real);
        EXPECT_EQ(got, c.expected) << c.text << " order " << c.order << " nocase " << c.nocase << " integer "
                                   << c.integer << " real " << c.real;
        EXPECT_EQ(got, stable_reference(c.text, c.order, c.nocase, c.integer, c.real)) << c.text;
    }
}

// The places of a plain list are sorted at the far end of the block the
// sorted list is written in. Lists whose long elements come first in the
// order chosen would have the writing reach places not yet read: they take
// a block of places of their own. Both ways, and lists too short for the
// places to fit beside the text, must give the reference order.
TEST(ListSorter, PlacesBesideTheWritingOrApartGiveTheSameOrder) {
    std::string mixed, long_only, words, short_only;
    for (int i = 0; i < 150; i++) {
        mixed += std::to_string(100000000 + (i * 37) % 150) + " " + std::to_string(i % 10) + " ";
        long_only += std::to_string(1000000 + (i * 53) % 150) + " ";
        words += std::string(10, static_cast<char>('a' + i % 3)) + " b" + std::to_string(i % 7) + " ";
        short_only += std::to_string(i % 10) + " ";
    }
    const std::string texts[] = {mixed, long_only, words, short_only, "7", "3 1", "  12  4 "};
    for (const std::string& text : texts)
        for (int integer : {1, 0})
            for (int order : {1, 0})
                EXPECT_EQ(sorted(text.c_str(), order, 0, integer, 0), stable_reference(text, order, 0, integer, 0))
                    << "list '" << text << "' order " << order << " integer " << integer;
}

// Random lists, of plain words only and with other elements among them,
// long enough to be partitioned and full of ties, under every comparison.
TEST(ListSorter, RandomListsMatchAStableSortOfTheElements) {
#ifdef _WIN32
    GTEST_SKIP() << "the Windows runtime's qsort does not keep equal elements in the order they came in";
#endif
    const std::vector<std::string> plain = {
        "0", "1", "01", "+1", "-1", "-0", "007", "42", "-42", "9223372036854775807", "9223372036854775808",
        "-9223372036854775808", "-9223372036854775809", "99999999999999999999", "12abc", "0x10", "1e5", "1e",
        "1.5", "1.50", ".5", "-.5", "inf", "-inf", "nan", "NaN", "infinity", "-", "+", "a", "A", "ab", "AB", "Ab",
        "abc", "b", "B", "z", "Z", "_", "~", "[x]", "$y", "a\\b", "\xc3\xa9", "\xc3\x89", "\xff", "\x80" "a",
        "a\x80"};
    const std::vector<std::string> other = {"{a b}", "\"c d\"", "{}", "\"\"", "{x}", "\"y\"", "a\rb", "{ 5}",
                                            "{5 }", "\"\t7\"", "{-3}", "{x{y}z}", "{1 2}",
                                            "\r", "\v", "\f5", "\"  \""};
    const std::vector<std::string> separators = {" ", "  ", "\n", " \n ", "\r\n", " \t", "\t "};
    // nocase, integer, real
    const int options[][3] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {1, 1, 1}, {1, 0, 1}};
    std::mt19937 random(20240611u);
    auto pick = [&random](const std::vector<std::string>& from) { return from[random() % from.size()]; };
    for (int round = 0; round < 300; round++) {
        const bool mixed = round % 2 == 1;
        const size_t count = round % 10 == 0 ? 400 : random() % 40;
        std::string text = random() % 3 == 0 ? " " : "";
        for (size_t i = 0; i < count; i++) {
            if (i > 0) text += pick(separators);
            text += mixed && random() % 4 == 0 ? pick(other) : pick(plain);
        }
        for (const auto& o : options) {
            for (int order : {1, 0}) {
                EXPECT_EQ(sorted(text.c_str(), order, o[0], o[1], o[2]), stable_reference(text, order, o[0], o[1], o[2]))
                    << "list '" << text << "' order " << order << " nocase " << o[0] << " integer " << o[1]
                    << " real " << o[2];
            }
        }
    }
}

// Lists of integers are sorted as words of number and place while their
// numbers spread over no more than 32 bits, and by their places otherwise.
// Lists on both sides of that line, full of ties in several spellings, with
// long elements first or last (so that the writing may reach words not yet
// read), must give the reference order either way.
TEST(ListSorter, IntegerListsOfEverySpreadMatchAStableSort) {
    const int64_t base = -2147483648LL;
    struct Spread {
        int64_t low, high;
    };
    const Spread spreads[] = {
        {0, 0},                       // every number equal
        {-3, 3},                      // a few, many ties
        {0, 100000},                  // short and long elements
        {base, base + 4294967295LL},  // exactly 32 bits
        {base, base + 4294967296LL},  // one more
        {INT64_MIN, INT64_MAX},       // the whole range
    };
    std::mt19937 random(20261218u);
    for (const Spread& s : spreads) {
        for (int round = 0; round < 40; round++) {
            const size_t count = round % 8 == 0 ? 600 : 1 + random() % 30;
            std::string text;
            for (size_t i = 0; i < count; i++) {
                if (i > 0) text += random() % 5 == 0 ? "  " : " ";
                const uint64_t width = static_cast<uint64_t>(s.high) - static_cast<uint64_t>(s.low);
                const uint64_t r = (static_cast<uint64_t>(random()) << 32) | random();
                int64_t v = static_cast<int64_t>(static_cast<uint64_t>(s.low) + (width == UINT64_MAX ? r : r % (width + 1)));
                if (random() % 4 == 0) v = random() % 2 ? s.low : s.high;
                std::string word = std::to_string(v);
                switch (random() % 8) {
                case 0: if (v >= 0) word = "+" + word; break;
                case 1: if (v >= 0) word = "0" + word; break;
                case 2: if (v == 0) word = "-0"; break;
                default: break;
                }
                text += word;
            }
            // A word that reads as 0 and one past the end of a number.
            if (round % 3 == 0) text += " x 5z";
            for (int order : {1, 0})
                EXPECT_EQ(sorted(text.c_str(), order, 0, 1, 0), stable_reference(text, order, 0, 1, 0))
                    << "list '" << text << "' order " << order;
        }
    }
}
