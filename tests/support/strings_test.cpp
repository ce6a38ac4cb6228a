/*
 * Runs the string helpers on small literal inputs and compares the results, mostly through tables
 * of cases that one loop walks. Functions that edit in place get a stack buffer that is refilled
 * for each case. Functions that take the address of a string pointer get a malloc'd copy from
 * heap, which the test frees. Split and sort results go through take, which turns the C array into
 * a vector for comparison and frees it. In the tests written as a run of statements, a call often
 * works on the text the previous one left, so their order matters.
 */
#include "support/strings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Fields of a string array, "<null>" for a null entry; frees the array.
std::vector<std::string> take(char** arr, int n) {
    // Each entry is copied before it is freed, and free accepts null, so null entries need no
    // special case. An empty result also passes: with n of 0 and a null array the loop is skipped
    // and free does nothing. The array and its strings must come from malloc.
    std::vector<std::string> v;
    for (int i = 0; i < n; ++i) {
        v.push_back(arr[i] ? arr[i] : "<null>");
        std::free(arr[i]);
    }
    std::free(arr);
    return v;
}

using Fields = std::vector<std::string>;

// Positions count from 1, which leaves 0 to mean not found, and also covers null text and an empty
// search argument. In "abcabc" the first "bc" is at 2 and the last at 5. The set searches report
// the nearest character of the set, not the first one listed: " o" in "hello world" gives 5 for
// the "o", ahead of the space at 6.
TEST(StringSearch, Positions) {
    struct Case {
        int (*fn)(const char*, const char*);
        const char* s;
        const char* arg;
        int pos;
    };
    const Case cases[] = {
        {instr, "abcabc", "bc", 2},
        {instr, "abc", "x", 0},
        {instr, "abc", "", 0},
        {instr, nullptr, "a", 0},
        {instr_nocase, "Hello", "LL", 3},
        {instr_nocase, "Hi", "HIGH", 0},
        {rinstr, "abcabc", "bc", 5},
        {rinstr, "aaa", "aa", 2},
        {rinstr, "ab", "abc", 0},
        {rinstr_nocase, "abCabc", "BC", 5},
        {strpos_any, "hello world", " o", 5},
        {strpos_any, "hello", "xyz", 0},
        {strpos_any, "hello", "", 0},
        {strpos_any_checked, "a;b", ";", 2},
        {first_delim_pos, "a,b;c", ";,", 2},
        {strpos_any_nocase, "abcD", "xd", 4},
        {first_delim_pos_nocase, "abcD", "XD", 4},
        {strrpos_any, "a,b;c", ";,", 4},
        {strrpos_any_nocase, "aXbx", "x", 4},
        {strrpos_any, nullptr, ";", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.fn(c.s, c.arg), c.pos) << (c.s ? c.s : "null") << " / " << c.arg;

    EXPECT_EQ(strpos_char("abc", 'c'), 3);
    EXPECT_EQ(strpos_char("", 'c'), 0);
    EXPECT_EQ(strpos_char(nullptr, 'c'), 0);
    // Searching for the zero character gives not found, unlike strchr, which would return the
    // terminator.
    EXPECT_EQ(strpos_char("abc", 0), 0);
    EXPECT_EQ(strpos_char_nocase("abC", 'c'), 3);
    EXPECT_EQ(strrpos_char("abcabc", 'a'), 4);
    EXPECT_EQ(strrpos_char("abc", 'x'), 0);
    // High bytes compare as bytes and are never case-folded.
    EXPECT_EQ(strpos_char_nocase("x\xe9", '\xc9'), 0);
    EXPECT_EQ(strpos_char("x\xe9", '\xe9'), 2);
}

TEST(StringCount, CountsAndBrackets) {
    EXPECT_EQ(count_char("banana", 'a'), 3);
    EXPECT_EQ(count_char(nullptr, 'a'), 0);
    EXPECT_EQ(count_chars_in_set("a,b;c,", ",;"), 3);
    // Once the escapes are read the text holds three backslashes, a pair and a single one, hence
    // 2.
    EXPECT_EQ(count_chars_in_set("a\\\\b\\c", "\\"), 2);  // the doubled one counts once
    EXPECT_EQ(count_chars_in_set("a\\\\b", "b"), 1);
    EXPECT_EQ(count_chars_in_set_nocase("aAbB", "a"), 2);
    // The balance is openings minus closings: 2 - 1 = 1 here, and 0 - 2 = -2 below.
    EXPECT_EQ(bracket_balance("{{a}", "{", "}"), 1);
    EXPECT_EQ(bracket_balance("a}}", "{", "}"), -2);

    // Both functions give the 1-based position where the nesting depth is back at zero. In
    // "{a{b}c}d" the depth goes 1, 2, 1, 0 at positions 1, 3, 5 and 7, so both give 7. They differ
    // on failure: an unclosed "{a" gives -1 from one and 0 from the other. Text that does not
    // start with an opening bracket, such as "x{a}", ends the search at position 1.
    struct Case {
        const char* s;
        int match;
        int balance;
    };
    const Case cases[] = {
        {"{a{b}c}d", 7, 7},
        {"{a", -1, 0},
        {"x{a}", 1, 1},
        {"{}", 2, 2},
        {"}", 1, 0},
        {"", -3, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(find_matching_bracket(c.s, '{', '}'), c.match) << c.s;
        EXPECT_EQ(find_balance_point(c.s, '{', '}'), c.balance) << c.s;
    }
    // The negative codes tell the failures apart: -3 for null or empty text, and -4 when the
    // opening and closing characters are the same, since nesting cannot be counted then.
    EXPECT_EQ(find_matching_bracket(nullptr, '{', '}'), -3);
    EXPECT_EQ(find_matching_bracket("''", '\'', '\''), -4);
}

TEST(StringTests, CharacterClasses) {
    // The blank set is narrower than that of isspace, which also accepts vertical tab and form
    // feed.
    for (char c : {' ', '\t', '\r', '\n'}) EXPECT_EQ(is_blank_char(c), 1);
    for (char c : {'a', '\v', '\f', '\0'}) EXPECT_EQ(is_blank_char(c), 0);
    // The function takes a string but judges its first character, so "-x" passes and an empty
    // string does not.
    for (const char* s : {"+", "-x", "/", "*", "%", "!", "~", "&", "|", "^", "<", ">", "?", "="})
        EXPECT_EQ(is_operator_char(s), 1) << s;
    for (const char* s : {"a", "", ".", "(", "@"}) EXPECT_EQ(is_operator_char(s), 0) << s;
    EXPECT_EQ(is_operator_char(nullptr), 0);
    EXPECT_EQ(is_alnum_string("abc123"), 1);
    // An empty string has no character that breaks the rule, so it counts as alphanumeric. Callers
    // that need content must check the length themselves.
    EXPECT_EQ(is_alnum_string(""), 1);
    EXPECT_EQ(is_alnum_string("ab_1"), 0);
    EXPECT_EQ(is_alpha_string("abcXYZ"), 1);
    EXPECT_EQ(is_alpha_string("abc1"), 0);
    EXPECT_EQ(is_alpha_string("\xe9"), 0);
    EXPECT_EQ(strnlen_max("abcdef", 4), 4);
    EXPECT_EQ(strnlen_max("ab", 4), 2);
    EXPECT_EQ(strnlen_max(nullptr, 4), 0);
    EXPECT_EQ(length_within("", 4), 0);
    EXPECT_EQ(length_within("abc", 9), 3);
    EXPECT_EQ(to_upper_ascii('q'), 'Q');
    EXPECT_EQ(to_lower_ascii('Q'), 'q');
    EXPECT_EQ(to_upper_ascii('\xe9'), '\xe9');
    EXPECT_EQ(fold_case_ascii('z'), 'Z');
}

TEST(StringTests, BoundedCaseBlindCompare) {
    EXPECT_EQ(strnicmp_ascii("FILE.TXT", "file.txt", 8), 0);
    // The limit of 3 ends the comparison before "X" and "y", the first characters that differ.
    // Callers may rely on the sign of the result, not on its size.
    EXPECT_EQ(strnicmp_ascii("abcX", "ABCy", 3), 0);
    EXPECT_LT(strnicmp_ascii("abc", "abd", 3), 0);
    EXPECT_GT(strnicmp_ascii("abc", "ab", 3), 0);   // stops at the shorter text's end
    EXPECT_EQ(strnicmp_ascii("ab", "ab", 10), 0);
    EXPECT_EQ(strnicmp_ascii("x", "y", 0), 0);
    EXPECT_NE(strnicmp_ascii("\xe9", "\xc9", 1), 0);  // only ASCII letters fold
}

using EditFn = char* (*)(char*, const char*);

// The trim functions remove a whole run of set characters, while delete_first_if_in_set and
// strip_last_if_in_set remove at most one: "a,," becomes "a,". An empty set removes nothing.
TEST(StringEdit, TrimmingBySet) {
    struct Case {
        EditFn fn;
        const char* in;
        const char* set;
        const char* out;
    };
    const Case cases[] = {
        {rtrim_set, "a;;", ";", "a"},
        {rtrim_set, ";;", ";", ""},
        {rtrim_set, "a; ;", "; ", "a"},
        {rtrim_set, "abc", "", "abc"},
        {ltrim_set, ";;a;", ";", "a;"},
        {ltrim_set, ";;", ";", ""},
        {trim_set, "  a b  ", " ", "a b"},
        {trim_set, "xxx", "x", ""},
        {delete_first_if_in_set, ",a,", ",", "a,"},
        {delete_first_if_in_set, "a,", ",", "a,"},
        {strip_last_if_in_set, "a,,", ",", "a,"},
        {strip_last_if_in_set, "a", ",", "a"},
    };
    for (const auto& c : cases) {
        // The edits write into their argument, so the literal from the table has to be copied to
        // writable memory first.
        char buf[32];
        std::strcpy(buf, c.in);
        EXPECT_EQ(c.fn(buf, c.set), buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
    EXPECT_EQ(trim_set(nullptr, " "), nullptr);
    char buf[] = "ab";
    // A null set gives null even though the text is valid, so the result must be checked before it
    // replaces the caller's pointer.
    EXPECT_EQ(trim_set(buf, nullptr), nullptr);
    EXPECT_EQ(rtrim_set(nullptr, ";"), nullptr);
}

TEST(StringEdit, InPlaceEdits) {
    char buf[32];
    std::strcpy(buf, "xxabxx");
    EXPECT_STREQ(ltrim_char(buf, 'x'), "abxx");
    EXPECT_STREQ(rtrim_char(buf, 'x'), "ab");
    EXPECT_EQ(rtrim_char(nullptr, 'x'), nullptr);

    std::strcpy(buf, "abcdef");
    EXPECT_STREQ(delete_front_chars(buf, 2, 0), "cdef");
    std::strcpy(buf, "abcdef");
    // With a fill character the length is kept: two characters go from the front and two "x" are
    // added at the end. A fill of 0 shortens the text instead.
    EXPECT_STREQ(delete_front_chars(buf, 2, 'x'), "cdefxx");
    std::strcpy(buf, "abc");
    EXPECT_STREQ(delete_front_chars(buf, 3, 0), "");
    std::strcpy(buf, "abc");
    // A count above the length is refused rather than clamped, so 4 leaves "abc" whole while 3
    // empties it. Zero and negative counts also change nothing, which is why the buffer is not
    // refilled between these calls.
    EXPECT_STREQ(delete_front_chars(buf, 4, 0), "abc");
    EXPECT_STREQ(delete_front_chars(buf, 0, 0), "abc");
    EXPECT_STREQ(delete_front_chars(buf, -1, 0), "abc");

    struct Collapse {
        const char* in;
        const char* out;
    };
    // Each pair becomes one character in a single pass, and the output is not collapsed again.
    // "aaaa" is two pairs and gives "aa"; "aaa" is a pair and a leftover and also gives "aa".
    for (const auto& c : {Collapse{"aaaa", "aa"}, Collapse{"aaa", "aa"}, Collapse{"baab", "bab"}, Collapse{"ab", "ab"}}) {
        std::strcpy(buf, c.in);
        EXPECT_STREQ(collapse_doubled_char(buf, 'a'), c.out) << c.in;
    }
    std::strcpy(buf, "a-b-c");
    EXPECT_STREQ(replace_char(buf, '-', '+'), "a+b+c");
    std::strcpy(buf, "a-b_c");
    EXPECT_STREQ(replace_chars_in_set(buf, "-_", ' '), "a b c");
    std::strcpy(buf, "a-b_c");
    // A replacement of 0 removes the matching characters and closes the gaps. Storing the zero in
    // place would have cut the text to "a".
    EXPECT_STREQ(replace_chars_in_set(buf, "-_", 0), "abc");
}

TEST(StringCopy, BoundedCopies) {
    char buf[16];
    // The filler makes stray writes visible. The limit counts text characters without the
    // terminator, so a limit of 3 writes four bytes, indexes 0 to 3, and the destination needs
    // room for limit + 1.
    std::memset(buf, '#', sizeof buf);
    EXPECT_EQ(strcpy_max(buf, "abcdef", 3), buf);
    EXPECT_STREQ(buf, "abc");
    EXPECT_EQ(buf[4], '#');  // nothing written after the terminator
    strcpy_max(buf, "ab", 5);
    EXPECT_STREQ(buf, "ab");
    EXPECT_EQ(strcpy_max(buf, nullptr, 3), buf);
    EXPECT_STREQ(buf, "ab");

    std::strcpy(buf, "ab");
    // The limit applies to the characters appended, not to the total length: 2 + 2 gives "abcd".
    // The result points at the new terminator, except that a null source returns the start of the
    // buffer.
    char* end = strcat_max(buf, "cdef", 2);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(end, buf + 4);
    EXPECT_EQ(strcat_max(buf, nullptr, 2), buf);

    // A limit of 0 means no limit, so the copy runs to the first set character or the end of the
    // text. With a limit of 3 the copy stops there even if no set character has been met.
    EXPECT_STREQ(copy_until_set(buf, "key=value", "=", 0), "key");
    EXPECT_STREQ(copy_until_set(buf, "keyvalue", "=", 3), "key");
    EXPECT_STREQ(copy_until_set(buf, "ab", "=", 0), "ab");

    int32_t a = 1, b = -2;
    swap_int(&a, &b);
    EXPECT_EQ(a, -2);
    EXPECT_EQ(b, 1);
}

TEST(StringCopy, Makestr) {
    char* s = nullptr;
    // EXPECT_EQ binds its arguments by reference, so s is read after the call has stored the new
    // block in it.
    EXPECT_EQ(makestr(&s, 3, 'z'), s);
    EXPECT_STREQ(s, "zzz");
    std::free(s);
    // The pointer must be null again before the next call, because makestr ends the process when
    // its target already holds a pointer, as the death test below shows.
    s = nullptr;
    // A length of 0 still yields one character, not an empty string.
    makestr(&s, 0, '-');
    EXPECT_STREQ(s, "-");
    std::free(s);
}

// EXPECT_EXIT runs its statement in a child process, so the exit does not end the test run.
// GoogleTest runs suites whose names end in DeathTest ahead of the others. The empty pattern
// accepts whatever the child writes to stderr, so these checks rest on the exit code: 0 from
// makestr with an occupied target, and the given code from fatal_exit, even with null text.
TEST(StringCopyDeathTest, FatalExitPrintsAndEnds) {
    EXPECT_EXIT(
        {
            char* held = static_cast<char*>(std::malloc(2));
            makestr(&held, 2, 'a');
        },
        testing::ExitedWithCode(0), "");
    EXPECT_EXIT(fatal_exit("bye\n", 3), testing::ExitedWithCode(3), "");
    EXPECT_EXIT(fatal_exit("", 0), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(fatal_exit(nullptr, 5), testing::ExitedWithCode(5), "");
}

TEST(StringOutput, RepeatedChar) {
    // Output is held back until GetCapturedStdout, which also ends the capture. A third argument
    // of 1 adds a newline after the run, and a count of 0 prints nothing.
    testing::internal::CaptureStdout();
    print_repeated_char('=', 4, 1);
    print_repeated_char('-', 2, 0);
    print_repeated_char('x', 0, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "====\n--");
}

// Makes a malloc'd copy, with one extra byte for the terminator. The callers pass the address of
// the pointer, so the block may be exchanged, and they free whatever it points at afterwards.
char* heap(const char* s) {
    char* p = static_cast<char*>(std::malloc(std::strlen(s) + 1));
    std::strcpy(p, s);
    return p;
}

// Matches are taken from left to right without overlap, so "aaaa" holds two "aa". Inserted text is
// not searched again: "abab" with "ab" replaced by "abab" gives eight characters, where a rescan
// would find new matches without end.
TEST(StringReplace, ReplaceAllDynamic) {
    struct Case {
        const char* in;
        const char* find;
        const char* repl;
        const char* out;
    };
    const Case cases[] = {
        {"a.b.c", ".", "::", "a::b::c"},
        {"aaaa", "aa", "b", "bb"},
        {"abc", "abc", "", ""},
        {"abc", "x", "y", "abc"},
        {"Abc", "a", "y", "Abc"},  // case-sensitive
        {"abab", "ab", "abab", "abababab"},
    };
    for (const auto& c : cases) {
        char* s = heap(c.in);
        EXPECT_EQ(replaces_all_dynamic(&s, c.find, c.repl), s);
        EXPECT_STREQ(s, c.out) << c.in << " " << c.find;
        std::free(s);
    }
    char* s = nullptr;
    EXPECT_EQ(replaces_all_dynamic(&s, "a", "b"), nullptr);
    s = heap("abc");
    // An empty search text would match at every position, so it is treated as nothing to do.
    replaces_all_dynamic(&s, "", "b");
    EXPECT_STREQ(s, "abc");
    std::free(s);
}

// This variant has no way to enlarge the buffer, so it works only when the replacement is no
// longer than the search text. An empty replacement is refused as well and does not delete the
// matches. Either way the buffer comes back as the result, so the return value does not tell
// whether anything changed.
TEST(StringReplace, ReplaceAllInPlace) {
    struct Case {
        const char* in;
        const char* find;
        const char* repl;
        int nocase;
        const char* out;
    };
    const Case cases[] = {
        {"a--b--c", "--", "+", 0, "a+b+c"},
        {"aXbxc", "x", "_", 1, "a_b_c"},
        {"aXbxc", "x", "_", 0, "aXb_c"},
        {"abc", "b", "long", 0, "abc"},  // replacement longer than find: untouched
        {"abc", "b", "", 0, "abc"},
    };
    for (const auto& c : cases) {
        char buf[32];
        std::strcpy(buf, c.in);
        EXPECT_EQ(replace_all_in_place(buf, c.find, c.repl, c.nocase), buf);
        EXPECT_STREQ(buf, c.out) << c.in;
    }
}

TEST(StringReplace, ReplaceFirstNocaseInBuffer) {
    // Eleven characters and the terminator fill the 12 bytes exactly, so a replacement of equal
    // length fits and any growth does not.
    char buf[12];
    std::strcpy(buf, "Hello World");  // 11 chars, fills the buffer
    EXPECT_EQ(replace_first_nocase(buf, sizeof buf, "WORLD", "there"), buf);
    EXPECT_STREQ(buf, "Hello there");
    // Growing past the buffer is refused and leaves the text.
    EXPECT_EQ(replace_first_nocase(buf, sizeof buf, "there", "everyone"), nullptr);
    // The refused result would have 11 - 5 + 8 = 14 characters, or 15 bytes with the terminator,
    // against a size of 12.
    EXPECT_STREQ(buf, "Hello there");
    EXPECT_EQ(replace_first_nocase(buf, sizeof buf, "HELLO", "Hi"), buf);
    EXPECT_STREQ(buf, "Hi there");
    EXPECT_EQ(replace_first_nocase(buf, sizeof buf, "absent", "x"), nullptr);
    // An empty search text counts as success and returns the buffer, while text that is not found
    // returns null.
    EXPECT_EQ(replace_first_nocase(buf, sizeof buf, "", "x"), buf);
    EXPECT_EQ(replace_first_nocase(buf, 8, "Hi", "Ho"), nullptr);  // size not above the length
    EXPECT_EQ(replace_first_nocase(buf, 0, "Hi", "Ho"), nullptr);
    EXPECT_EQ(replace_first_nocase(nullptr, 5, "a", "b"), nullptr);
    EXPECT_STREQ(buf, "Hi there");
}

TEST(StringReplace, ReplaceFirstNocaseDynamic) {
    char* s = heap("one TWO two");
    // The result is the larger of the old and new lengths: going from 11 to 9 characters gives 11,
    // and the next call, from 9 back to 11, gives 11 too. Only the first match is replaced,
    // whatever its case, so the later "two" stays.
    EXPECT_EQ(replace_first_nocase_dynamic(&s, "two", "2"), 11);  // old length
    EXPECT_STREQ(s, "one 2 two");
    EXPECT_EQ(replace_first_nocase_dynamic(&s, "TWO", "three"), 11);  // new length
    EXPECT_STREQ(s, "one 2 three");
    EXPECT_EQ(replace_first_nocase_dynamic(&s, "zz", "longer"), 0);
    EXPECT_STREQ(s, "one 2 three");
    // When the replacement is not longer than the search text, the length comes back even though
    // nothing was found. A non-zero result therefore does not prove a replacement; an absent text
    // with a longer replacement gave 0 above.
    EXPECT_EQ(replace_first_nocase_dynamic(&s, "zzzzzz", "x"), 11);  // absent, not growing
    EXPECT_EQ(replace_first_nocase_dynamic(&s, "", "x"), 0);
    std::free(s);
    char* none = nullptr;
    EXPECT_EQ(replace_first_nocase_dynamic(&none, "a", "b"), 0);
}

TEST(StringReplace, ReplaceAllNocaseDynamic) {
    char* s = heap("$p and $P");
    EXPECT_EQ(replace_all_nocase_dynamic(&s, "$p", "C:"), s);
    EXPECT_STREQ(s, "C: and C:");
    std::free(s);

    // A replacement that begins with find changes nothing.
    s = heap("$p and $P");
    EXPECT_EQ(replace_all_nocase_dynamic(&s, "$p", "$px"), nullptr);
    EXPECT_STREQ(s, "$p and $P");
    // An empty replacement is refused in the same way, so the text is still intact for the next
    // call.
    EXPECT_EQ(replace_all_nocase_dynamic(&s, "$p", ""), nullptr);
    // One that contains find later on is inserted once per occurrence.
    EXPECT_EQ(replace_all_nocase_dynamic(&s, "$P", "<$p>"), s);
    EXPECT_STREQ(s, "<$p> and <$p>");
    std::free(s);
}

// Runs of delimiters act as one and a trailing delimiter adds no field, but a leading one leaves a
// null entry in front. That is why ",a,,b," gives null, "a", "b", and ",,," gives a single null.
// Callers must check entries for null before using them.
TEST(StringSplit, ByChars) {
    struct Case {
        const char* s;
        const char* delims;
        int nocase;
        Fields fields;
    };
    const std::vector<Case> cases = {
        {",a,,b,", ",", 0, {"<null>", "a", "b"}},
        {"a b\tc", " \t", 0, {"a", "b", "c"}},
        {"aXbxc", "x", 1, {"a", "b", "c"}},
        {"aXbxc", "x", 0, {"aXb", "c"}},
        {",,,", ",", 0, {"<null>"}},
        {"abc", ",", 0, {"abc"}},
    };
    for (const auto& c : cases) {
        char** arr = nullptr;
        int n = split_by_chars(c.s, &arr, c.delims, c.nocase);
        EXPECT_EQ(take(arr, n), c.fields) << c.s;
    }
    char** arr = nullptr;
    // Empty text or an empty delimiter set returns 0 and leaves the array pointer null, so there
    // is nothing to free.
    EXPECT_EQ(split_by_chars("", &arr, ",", 0), 0);
    EXPECT_EQ(split_by_chars("a", &arr, "", 0), 0);
    EXPECT_EQ(arr, nullptr);
}

// Here each delimiter is a boundary, so n delimiters give n + 1 fields, with null standing for an
// empty one. Empty text is thus one null field, and "," gives two.
TEST(StringSplit, ByCharsKeepEmpty) {
    struct Case {
        const char* s;
        Fields fields;
    };
    const std::vector<Case> cases = {
        {"a,,b", {"a", "<null>", "b"}},
        {",a", {"<null>", "a"}},
        {"a,", {"a", "<null>"}},
        {"", {"<null>"}},
        {",", {"<null>", "<null>"}},
        {"a;b,c", {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        char** arr = nullptr;
        int n = split_by_chars_keep_empty(c.s, &arr, ",;");
        EXPECT_EQ(take(arr, n), c.fields) << c.s;
    }
}

// With keep_empty set, an empty field is an empty string rather than null, and the one after a
// trailing separator is still dropped: "a," gives just "a". Separators are matched from the left,
// so in "a:::b" the first two colons split and the third starts the next field.
TEST(StringSplit, ByString) {
    struct Case {
        const char* s;
        const char* sep;
        int keep_empty;
        Fields fields;
    };
    const std::vector<Case> cases = {
        {"a::b::", "::", 0, {"a", "b"}},
        {"a,,b", ",", 0, {"a", "b"}},
        {"a,,b", ",", 1, {"a", "", "b"}},
        {"a,", ",", 1, {"a"}},
        {",a", ",", 1, {"", "a"}},
        {"abc", "x", 0, {"abc"}},
        {"a:::b", "::", 0, {"a", ":b"}},
    };
    for (const auto& c : cases) {
        char** arr = nullptr;
        int n = split_by_string(c.s, &arr, c.sep, c.keep_empty);
        EXPECT_EQ(take(arr, n), c.fields) << c.s << " keep " << c.keep_empty;
    }
    char** arr = nullptr;
    // The adjacent "and" and "AND" enclose an empty field, which is dropped.
    int n = split_by_string_nocase("oneANDtwoandANDthree", &arr, "and");
    EXPECT_EQ(take(arr, n), (Fields{"one", "two", "three"}));
    arr = nullptr;
    EXPECT_EQ(split_by_string(",", &arr, ",", 0), 0);
    EXPECT_EQ(split_by_string("a", &arr, "", 0), 0);
}

TEST(StringSplit, ByStrtok) {
    char** arr = nullptr;
    // The text is a string literal, so the splitter must not write into the caller's string, as
    // strtok does to its argument.
    int n = split_by_strtok("  a  b c ", &arr, " ");
    EXPECT_EQ(take(arr, n), (Fields{"a", "b", "c"}));
    arr = nullptr;
    EXPECT_EQ(split_by_strtok("   ", &arr, " "), 0);
    EXPECT_EQ(split_by_strtok("", &arr, " "), 0);
    EXPECT_EQ(split_by_strtok(nullptr, &arr, " "), 0);
}

// Commas inside quotes belong to the field, and line breaks inside quotes are dropped, which joins
// "x" and "y" to "xy". Empty fields are skipped, so later columns move down: in the first case "d"
// is entry 2, not 3. A maximum of 0 means no limit; otherwise splitting stops after that many
// fields.
TEST(StringSplit, CsvLine) {
    struct Case {
        const char* text;
        int max;
        Fields fields;
    };
    const std::vector<Case> cases = {
        {"a,\"b,c\",,d", 0, {"a", "b,c", "d"}},
        {"a,b\r\n", 0, {"a", "b"}},
        {"\"x\r\ny\",z", 0, {"xy", "z"}},
        {"a,b,c,d", 2, {"a", "b"}},
        {"\"\"\"q\"", 0, {"q"}},
        {",,", 0, {}},
    };
    for (const auto& c : cases) {
        char** arr = nullptr;
        int n = split_csv_line(c.text, &arr, nullptr, c.max);
        EXPECT_EQ(take(arr, n), c.fields) << c.text;
    }
    // An array pointer that is not null on entry is refused with 0 and left as it was, so callers
    // must clear it before reusing it.
    char* dummy[1] = {nullptr};
    char** held = dummy;
    EXPECT_EQ(split_csv_line("a,b", &held, nullptr, 0), 0);
    EXPECT_EQ(held, dummy);
}

TEST(StringSort, OrdersAndComparators) {
    auto sorted = [](Fields in, int16_t order, int16_t nocase) {
        // The array and its strings are built with malloc because take frees both after the sort.
        char** arr = static_cast<char**>(std::malloc(in.size() * sizeof(char*)));
        for (size_t i = 0; i < in.size(); ++i) arr[i] = heap(in[i].c_str());
        sort_strings(&arr, static_cast<int>(in.size()), order, nocase);
        return take(arr, static_cast<int>(in.size()));
    };
    // "banana" and "Banana" are equal when case is ignored, so their order is left open and only
    // the first entry is checked.
    EXPECT_EQ(sorted({"banana", "Banana", "apple"}, 1, 1)[0], "apple");
    EXPECT_EQ(sorted({"apple", "Banana", "cherry"}, 1, 0), (Fields{"Banana", "apple", "cherry"}));
    EXPECT_EQ(sorted({"apple", "Banana", "cherry"}, 1, 1), (Fields{"apple", "Banana", "cherry"}));
    // An order of 1 is ascending; 0 here and 2 below both give descending.
    EXPECT_EQ(sorted({"apple", "Banana", "cherry"}, 0, 1), (Fields{"cherry", "Banana", "apple"}));
    EXPECT_EQ(sorted({"apple", "Banana", "cherry"}, 2, 0), (Fields{"cherry", "apple", "Banana"}));
    // Bytes compare unsigned; the nocase order folds to lower case, so "_"
    // (between the two cases) sorts before any letter, unlike byte order.
    EXPECT_EQ(sorted({"\xe9", "z"}, 1, 0), (Fields{"z", "\xe9"}));
    // "_" is 0x5f, between "B" at 0x42 and "b" at 0x62, so folding to lower case puts it first and
    // plain byte order puts it last.
    EXPECT_EQ(sorted({"_a", "Ba"}, 1, 1), (Fields{"_a", "Ba"}));
    EXPECT_EQ(sorted({"_a", "Ba"}, 1, 0), (Fields{"Ba", "_a"}));

    const char* a = "abc";
    const char* b = "ABD";
    // The comparators receive pointers to the array elements, as qsort passes them. By bytes "a"
    // (0x61) is above "A" (0x41); without case the third letters decide, and "c" comes before "d".
    EXPECT_GT(compare_strings_asc(&a, &b), 0);
    EXPECT_LT(compare_strings_desc(&a, &b), 0);
    EXPECT_LT(compare_strings_nocase_asc(&a, &b), 0);
    EXPECT_GT(compare_strings_nocase_desc(&a, &b), 0);
}

// The pattern must cover the whole text; "*" stands for any run, even an empty one, and "?" for
// exactly one character. "abcbcd" against "*bcd" needs a second try: the first "bc" is followed by
// "b", so the star has to grow to "abc" before "bcd" fits.
TEST(StringMatch, Wildcards) {
    struct Case {
        const char* text;
        const char* pattern;
        int plain;
        int nocase;
    };
    const Case cases[] = {
        {"Hello", "h*O", 0, 1},
        {"abc", "a?c", 1, 1},
        {"abc", "a*", 1, 1},
        {"", "*", 1, 1},
        {"", "?", 0, 0},
        {"", "", 1, 1},
        {"abc", "", 0, 0},
        {"abc", "abc", 1, 1},
        {"abc", "ab", 0, 0},
        {"ab", "abc", 0, 0},
        {"abcbcd", "*bcd", 1, 1},
        {"abcbce", "*bcd", 0, 0},
        {"mississippi", "m*iss*p?i", 1, 1},
        {"mississippi", "m*iss*x*", 0, 0},
        {"abc", "**c", 1, 1},
        {"abc", "a*b*c*", 1, 1},
        {"a*c", "a\\*c", 0, 0},  // no escape character
        {"[a]", "[a]", 1, 1},    // no bracket classes
        {"b", "[ab]", 0, 0},
    };
    for (const auto& c : cases) {
        // Each row runs in both modes, so a row with equal results also shows that ignoring case
        // adds no match.
        EXPECT_EQ(wildcard_match(c.text, c.pattern, 0), c.plain) << c.text << " ~ " << c.pattern;
        EXPECT_EQ(wildcard_match(c.text, c.pattern, 1), c.nocase) << c.text << " ~ " << c.pattern << " nocase";
    }
    // Null text does not count as empty text, which "*" would match.
    EXPECT_EQ(wildcard_match(nullptr, "*", 0), 0);
    EXPECT_EQ(wildcard_match("a", nullptr, 0), 0);
}

}  // namespace
