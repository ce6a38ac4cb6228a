/*
 * Tests for the functions that split text into arrays of words and for those that join, escape and
 * unescape it. Split results go through take and joined ones through owned; both copy the text
 * into C++ strings and free the C memory, so the cases can compare plain values. The splitters
 * differ in how they treat tabs, quotes, empty elements and line ends, and the case tables pin
 * those differences down.
 */
#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "interp/list_text.h"

namespace {

// Stands in for a null pointer in the copied results, so a null element can be told from an empty
// string.
const char* kNull = "<null>";

// Takes over arr: the elements and then the array are released with free. With n 0 and arr still
// null nothing is read and free(nullptr) does nothing, which gives an empty vector.
std::vector<std::string> take(char** arr, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; i++) out.push_back(arr[i] ? arr[i] : kNull);
    for (int i = 0; i < n; i++) free(arr[i]);
    free(arr);
    return out;
}

std::vector<std::string> tokenised3(const char* text) {
    char** arr = nullptr;
    int n = TclTokenised3(text, &arr, 0);
    // The count-only call has no holder to fill, and its count must equal the number of elements
    // the first call stored.
    EXPECT_EQ(n, TclTokenised3(text, nullptr, 1)) << "count-only disagrees for " << text;
    return take(arr, n);
}

// keep_empty matters when the text is just {}: 1 gives one null element, 0 gives none. In "{} x"
// the null element comes back either way.
std::vector<std::string> split_list(const char* text, int keep_empty, int* flag = nullptr) {
    char** arr = nullptr;
    int n = yarelSplitList(text, &arr, flag, 0, static_cast<int16_t>(keep_empty));
    return take(arr, n);
}

std::vector<std::string> split_words(const char* text) {
    char** arr = nullptr;
    int n = yarelSplitWords(text, &arr, 0);
    return take(arr, n);
}

std::vector<std::string> split_lines(const char* text) {
    char** arr = nullptr;
    int n = yarelSplitLines(text, &arr);
    return take(arr, n);
}

std::string owned(char* s) {
    std::string out = s ? s : kNull;
    free(s);
    return out;
}

using V = std::vector<std::string>;

}  // namespace

// Empty elements come back as null pointers. A closed bracket group is wrapped in braces, so [y z]
// becomes {[y z]}, while the unclosed [y stays as it is.
TEST(ListText, Tokenised3Cases) {
    struct Case {
        const char* text;
        V want;
    } cases[] = {
        {"a {b c} \"d e\"", {"a", "b c", "d e"}},
        {"{}", {kNull}},
        {"\"\"", {kNull}},
        {"x [y z] w", {"x", "{[y z]}", "w"}},
        {"x [y", {"x", "[y"}},
        {"a\\ b", {"a\\ b"}},
        {"  \r\n a\tb  ", {"a", "b"}},
        {"{a {b} c} d", {"a {b} c", "d"}},
        {"{unclosed b", {"unclosed b"}},
        {"\"q\r\nr\"", {"q", "r"}},         // CR LF inside quotes ends the element
        {"a\r\nb\nc", {"a", "b", "c"}},     // a lone LF between words drops out
        {"p\"q\"r", {"p\"q\"r"}},           // quotes inside a plain word are ordinary
        {"\"a\"b", {"a", "b"}},
        {"[a [b] c] d", {"{[a [b] c]}", "d"}},
        {"a\\", {"a"}},
    };
    for (const auto& c : cases) EXPECT_EQ(tokenised3(c.text), c.want) << c.text;
}

// A holder that already points somewhere is refused with 0. The later calls share arr, so it must
// stay null throughout, or they would be refused for that reason and not for their empty or null
// text.
TEST(ListText, SplittersRefuseBusyHolderAndEmptyText) {
    char* busy_slot = nullptr;
    char** busy = &busy_slot;
    EXPECT_EQ(TclTokenised3("a b", &busy, 0), 0);
    EXPECT_EQ(yarelSplitList("a b", &busy, nullptr, 0, 0), 0);
    EXPECT_EQ(yarelSplitWords("a b", &busy, 0), 0);
    EXPECT_EQ(yarelSplitLines("a b", &busy), 0);
    char** arr = nullptr;
    EXPECT_EQ(TclTokenised3("", &arr, 0), 0);
    EXPECT_EQ(TclTokenised3(nullptr, &arr, 0), 0);
    EXPECT_EQ(yarelSplitList(nullptr, &arr, nullptr, 0, 1), 0);
    EXPECT_EQ(arr, nullptr);
}

// A tab outside braces is dropped without ending the word, so "a\tb" gives ab, where TclTokenised3
// gives two words.
TEST(ListText, SplitListCases) {
    struct Case {
        const char* text;
        int keep_empty;
        V want;
    } cases[] = {
        {"a\tb", 0, {"ab"}},
        {"{a {b c}} d", 0, {"a {b c}", "d"}},
        {"{}", 1, {kNull}},
        {"{}", 0, {}},
        {"{} x", 0, {kNull, "x"}},
        {"{} x", 1, {kNull, "x"}},
        {"  a   b  ", 0, {"a", "b"}},
        {"\"a b\" c", 0, {"a b", "c"}},
        {"\"a{b}c\"", 0, {"abc"}},         // braces inside quotes drop out
        {"{x \"y\"}", 0, {"x \"y\""}},     // quotes inside braces stay
        {"a\nb\r\nc", 0, {"a", "b", "c"}},
        {"{a\nb} c", 0, {"a\nb", "c"}},
    };
    for (const auto& c : cases) EXPECT_EQ(split_list(c.text, c.keep_empty), c.want) << c.text;
    EXPECT_EQ(yarelListLength("{} x {a b}"), 3);
    EXPECT_EQ(yarelListLength("{}"), 1);
    EXPECT_EQ(yarelListLength(""), 0);

    // Starting from 7, a value neither call gives, shows that the flag is written both times. The
    // texts differ in what follows the quoted word: a line end gives 1, a space gives 0.
    int flag = 7;
    split_list("\"a\"\nb", 0, &flag);
    EXPECT_EQ(flag, 1);
    split_list("\"a\" b", 0, &flag);
    EXPECT_EQ(flag, 0);
}

// Empty words vanish here, and a quote inside a word ends it: x"y z"w gives three words. Lines are
// trimmed and blank ones dropped; braces protect a line end, quotes do not.
TEST(ListText, SplitWordsAndLines) {
    EXPECT_EQ(split_words("  a\tb \"c d\" {e {f}}  g"), (V{"a", "b", "c d", "e {f}", "g"}));
    EXPECT_EQ(split_words("x\"y z\"w"), (V{"x", "y z", "w"}));
    EXPECT_EQ(split_words("\"\" {} a"), (V{"a"}));
    EXPECT_EQ(split_words("a\\ b"), (V{"a\\", "b"}));  // no backslash handling
    EXPECT_EQ(split_lines("  x 1\r\n\n{y 2\nz {3}}\n  w 4  "), (V{"x 1", "y 2\nz {3}", "w 4"}));
    EXPECT_EQ(split_lines("\"a\nb\""), (V{"\"a", "b\""}));
}

TEST(ListText, Joiners) {
    {
        char a[] = "a", e[] = "", bc[] = "b c";
        char* words[] = {a, e, bc, nullptr};
        // Null and empty words both become {}. With 2 as the last argument just the first two
        // words come out.
        EXPECT_EQ(owned(yarelBuildList(words, 4, 0)), "a {} {b c} {}");
        EXPECT_EQ(owned(yarelBuildList(words, 4, 2)), "a {}");
        EXPECT_EQ(owned(yarelBuildList(words, 0, 0)), kNull);
        EXPECT_EQ(owned(yarelBuildList(nullptr, 2, 0)), kNull);
    }
    {
        char xy[] = "{x y}", tab[] = "p\tq";
        char* words[] = {xy, tab};
        EXPECT_EQ(owned(yarelBuildList(words, 1, 0)), "{x y}");
        EXPECT_EQ(owned(yarelBuildList(words + 1, 1, 0)), "{p\tq}");
    }
    {
        char ab[] = "a b";
        char* one[] = {ab};
        char* out = nullptr;
        // A single word is copied as it stands; among several words, one with a space gets braces.
        // A tab does not call for braces here, though yarelBuildList adds them.
        EXPECT_EQ(owned(yarelArgvToList(&out, 1, one)), "a b");
        char a[] = "a", btc[] = "b\tc", e[] = "", sp[] = "x y";
        char* words[] = {a, btc, e, sp};
        out = nullptr;
        EXPECT_EQ(owned(yarelArgvToList(&out, 4, words)), "a b\tc {} {x y}");
        char keep[] = "kept";
        out = keep;
        // A holder already in use gives null and is left alone.
        EXPECT_EQ(yarelArgvToList(&out, 4, words), nullptr);
        EXPECT_EQ(out, keep);
    }
    {
        // The words are writable arrays because yarelJoinArgs changes them. The last argument 1
        // skips w0, and a lone joined word keeps its braces.
        char w0[] = "let", w1[] = "{{a b}}", w2[] = "{c}", w3[] = "d";
        char* words[] = {w0, w1, w2, w3};
        EXPECT_EQ(owned(yarelJoinArgs(words, 4, 1)), "{a b} c d");
        EXPECT_STREQ(w1, "a b");  // stripped in place
        char single[] = "{x y}";
        char* one[] = {w0, single};
        EXPECT_EQ(owned(yarelJoinArgs(one, 2, 1)), "{x y}");
    }
}

TEST(ListText, EscapeAndUnescape) {
    EXPECT_EQ(owned(yarelEscapeString("a$b[c]")), "a\\$b\\[c\\]");
    EXPECT_EQ(owned(yarelEscapeString("\\")), "\\\\");
    EXPECT_EQ(owned(yarelEscapeString("{x}")), "\\{x\\}");
    EXPECT_EQ(owned(yarelEscapeString(nullptr)), "");

    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"a\\tb", "a\tb"}, {"a\\qb", "aqb"}, {"end\\", "end\\"}, {"\\r\\n", "\r\n"}, {"\\\\x", "\\x"}, {"", ""},
    };
    // Unescaping works in place and returns the same pointer, so each case needs a writable copy
    // with its own end mark. An unknown escape loses its backslash, one at the very end keeps it.
    for (const auto& c : cases) {
        std::string buf(c.in);
        std::vector<char> text(buf.begin(), buf.end());
        text.push_back('\0');
        EXPECT_EQ(yarelUnescapeString(text.data()), text.data());
        EXPECT_STREQ(text.data(), c.out) << c.in;
    }
    EXPECT_EQ(yarelUnescapeString(nullptr), nullptr);

    // Escaping then unescaping gives the text back.
    const char* sample = "p\\a$[b]{c}";
    std::string esc = owned(yarelEscapeString(sample));
    std::vector<char> buf(esc.begin(), esc.end());
    buf.push_back('\0');
    EXPECT_STREQ(yarelUnescapeString(buf.data()), sample);
}

// The text is 10003 characters long and holds the same element once in braces and once plain, so
// both ways of reading an element meet a long one.
TEST(ListText, LongElementsAreUnbounded) {
    std::string big(5000, 'x');
    std::string text = "{" + big + "} " + big;
    EXPECT_EQ(tokenised3(text.c_str()), (V{big, big}));
    EXPECT_EQ(split_list(text.c_str(), 0), (V{big, big}));
}
