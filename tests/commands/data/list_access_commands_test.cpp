// The read-only list commands: counting, lindex and lrange with their "end"
// forms, lsearch and its options, in and ni, lrand, all and any.
#include <gtest/gtest.h>

#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "interp/list_text.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "support/heap_strings.h"
#include "tests/kit/script_cases.h"

namespace {

// Several texts go to both commands, because their splitters must stay apart. {x [y z] w} is x,
// [y, z] and w for llength, which gives 4, while lcount keeps [y z] together and gives 3. With
// -var the first word names a variable, and the option still counts when another word stands
// before it. Too few or too many words end with status 6 and an empty result.
TEST(ListCounting, SplittersCountDifferently) {
    expectScriptCases({
        {"llength {a {b c} {d e}}", 0, "3", nullptr},
        {"llength {}", 0, "0", nullptr},
        {"llength \"\"", 0, "0", nullptr},
        // a tab is no separator for the list walkers
        {"llength \"a\tb\"", 0, "1", nullptr},
        // empty groups are kept
        {"llength {a {} b}", 0, "3", nullptr},
        {"lcount {a {b c} {d e}}", 0, "3", nullptr},
        // the general splitter separates at tabs and takes brackets whole
        {"lcount \"a\tb\"", 0, "2", nullptr},
        {"lcount {x [y z] w}", 0, "3", nullptr},
        {"llength {x [y z] w}", 0, "4", nullptr},
        {"lcount {a b   }", 0, "2", nullptr},
        {"set v {p q r}; lcount v -var", 0, "3", nullptr},
        {"set v {p q r}; lcount v x -var", 0, "3", nullptr},
        {"is_list {}", 0, "0", nullptr},
        {"is_list x", 0, "1", nullptr},
        {"is_list {a b}", 0, "1", nullptr},
        {"llength", 6, "", nullptr},
        {"llength a b", 6, "", nullptr},
    });
}

TEST(ListCounting, LcountOfAMissingVariable) {
    // With -var a name that is not set is an error with a message, not a count of 0 as an empty
    // list would give.
    expectReport("lcount nothere -var", 1, rootReport("lcount: Value not found"));
}

TEST(ListIndex, EndForms) {
    // The index is the element count less one, less the number after "end-": end-2 of three
    // elements is 0 and gives a. end-5 works out to -3, which is out of range, yet it ends with
    // status 0 and an empty result. end--1 still gives the last element here, while lrange works
    // the same word out to 3 and refuses it.
    expectScriptCases({
        {"lindex {a b c} end", 0, "c", nullptr},
        {"lindex {a b c} end-1", 0, "b", nullptr},
        {"lindex {a b c} end-2", 0, "a", nullptr},
        {"lindex {a b c} END", 0, "c", nullptr},
        {"lindex {a b c} eNd-1", 0, "b", nullptr},
        {"lindex {a b c} end-5", 0, "", nullptr},
        {"lindex {a b c} end--1", 0, "c", nullptr},
        {"lindex {a b c} endless", 0, "c", nullptr},
        // later index words are ignored after an end form
        {"lindex {{a b} c} end 0", 0, "c", nullptr},
        {"lindex {a {} c} end-1", 0, "", nullptr},
    });
    // An empty list has no last element, so "end" fails with status 1, unlike end-5 on a filled
    // list. Nothing is written about it, so result and output are both checked to be empty.
    YarelScript s;
    ScriptOutcome r = s.run("lindex {} end");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.result, "");
    EXPECT_EQ(r.output, "");
}

TEST(ListIndex, PlainAndNestedIndexes) {
    // Each index is applied to the element the one before it chose: in {{a b} c} the 0 gives a b
    // and the 1 then gives b, whether the two stand in separate words or in one. The digit test
    // lets a sign and one decimal point pass, so 1.5 is read as 1. An out-of-range index is no
    // failure; it gives an empty result with status 0.
    expectScriptCases({
        {"lindex {a b c}", 0, "a b c", nullptr},
        {"lindex {a b c} 0", 0, "a", nullptr},
        {"lindex {a b c} 2", 0, "c", nullptr},
        {"lindex {a b c} 5", 0, "", nullptr},
        {"lindex {a b c} -1", 0, "", nullptr},
        // a one-element value is returned whatever the index
        {"lindex {x} 7", 0, "x", nullptr},
        {"lindex {{a b}} 3", 0, "a b", nullptr},
        {"lindex {{a b} c} 0 1", 0, "b", nullptr},
        {"lindex {{a b} c} {0 1}", 0, "b", nullptr},
        {"lindex {{a {b c}} d} 0 1 1", 0, "c", nullptr},
        // once an index is out of range no later index counts
        {"lindex {{a b} c} 9 0", 0, "", nullptr},
        // an empty index word gives the whole list
        {"lindex {a b} {}", 0, "a b", nullptr},
        {"lindex {{a b} c} 0 {}", 0, "{a b} c", nullptr},
        // only the first index of a word is tested for digits
        {"lindex {a b c} {1 x}", 0, "b", nullptr},
        {"lindex {a b c} +1", 0, "b", nullptr},
        {"lindex {a b c} 1.5", 0, "b", nullptr},
        {"lindex {a {} c} 1", 0, "", nullptr},
        {"lindex {a \"b c\" d} 1", 0, "b c", nullptr},
    });
}

TEST(ListIndex, NonNumericIndexFailsSilently) {
    // The three rows fail the digit test in different ways: a letter, a second decimal point, and
    // a bad word after a good index. The last one shows that the element already found by index 0
    // is not given as a partial result.
    for (const char* script : {"lindex {a b} x", "lindex {a b} 1..2", "lindex {a b} 0 y"}) {
        YarelScript s;
        ScriptOutcome r = s.run(script);
        EXPECT_EQ(r.status, 1) << script;
        EXPECT_EQ(r.result, "") << script;
        EXPECT_EQ(r.output, "") << script;
    }
}

TEST(ListIndex, QuoteFollowedByLineEnd) {
    YarelScript s;
    // The newline directly after the closing quote stands where a blank is needed, so the list
    // cannot be split. The message names the line end as \r\n although the text holds a lone \n.
    ScriptOutcome r = s.run("lindex {\"a\"\nb} 0");
    EXPECT_EQ(r.status, 1);
    // Unlike the silent index failures, this one leaves "0" as the result beside status 1, so a
    // caller cannot tell it from a real element by the result alone.
    EXPECT_EQ(r.result, "0");
    EXPECT_EQ(s.var("::errorMsg"), "lindex: List element in quotes followed by \"\\r\\n\" instead of space\r\n");
}

TEST(ListRange, SelectsAndWrites) {
    // An element holding a blank or a tab gets its braces back, and one whose text is {} is
    // written as it stands. An empty list gives the text {} and not an empty result. end-9 of four
    // elements works out to -6 and is raised to 0, so a is selected. When the first index lies
    // after the last, nothing is selected and the result of the previous command stays.
    expectScriptCases({
        {"lrange {a {b c} d} 0 end", 0, "a {b c} d", nullptr},
        {"lrange {a {b c} d} 1 1", 0, "{b c}", nullptr},
        {"lrange {a b c d} 1 end-1", 0, "b c", nullptr},
        {"lrange {a b c d} 0 end-9", 0, "a", nullptr},
        {"lrange {} 0 5", 0, "{}", nullptr},
        {"lrange {a {{}} b} 0 2", 0, "a {} b", nullptr},
        {"lrange {a {x\ty} b} 1 1", 0, "{x\ty}", nullptr},
        // "end" is compared with regard to case: End reads as 0
        {"lrange {a b c} 0 End", 0, "a", nullptr},
        {"set r before; lrange {a b c} 2 1", 0, "before", nullptr},
        {"lrange {a b}", 6, "", nullptr},
    });
}

TEST(ListRange, RangeErrors) {
    struct Row {
        const char* script;
        const char* text;
    };
    // With two elements the last valid index is 1, so 2 is refused. A plain -1 is refused too,
    // although an end form below zero is raised to 0. The third row shows that the message quotes
    // the index worked out, 3 for end--1 of three elements, and not the word as typed.
    const Row rows[] = {
        {"lrange {a b} 0 2", "lrange: Invalid range value in 0 2"},
        {"lrange {a b} -1 1", "lrange: Invalid range value in -1 1"},
        {"lrange {a b c} 0 end--1", "lrange: Invalid range value in 0 3"},
    };
    for (const Row& row : rows) expectReport(row.script, 1, rootReport(row.text));
}

TEST(ListSearch, MatchingAndResults) {
    // The word after the list is the pattern even when it starts with "-", so -glob there is
    // searched for and not found. A start past the end is lowered to the last index: -start 10 on
    // three elements still finds c at 2 but no longer a. Without a match -all gives {} and a plain
    // search -1. In the row with -sort and -start 1, a full sort to a c z would put c at 1, yet 2
    // is expected, so the two options affect each other.
    expectScriptCases({
        {"lsearch {apple banana cherry} b*", 0, "1", nullptr},
        {"lsearch {apple banana cherry} -glob", 0, "-1", nullptr},
        {"lsearch -exact {a b*} b*", 0, "1", nullptr},
        {"lsearch -exact {a bc} b*", 0, "-1", nullptr},
        {"lsearch -all {a b a} a", 0, "0 2", nullptr},
        {"lsearch -all -inline {a b a} a", 0, "a a", nullptr},
        {"lsearch -all -inline {{a x} b {a y}} a*", 0, "{a x} {a y}", nullptr},
        {"lsearch -inline {b {a x}} a*", 0, "a x", nullptr},
        {"lsearch -inline {b {}} {}", 0, "{}", nullptr},
        {"lsearch -all -inline {b {} {}} {}", 0, "{} {}", nullptr},
        {"lsearch -all {a b} z", 0, "{}", nullptr},
        {"lsearch {a b} z", 0, "-1", nullptr},
        {"lsearch {} z", 0, "-1", nullptr},
        {"lsearch -not -exact {a b a} a", 0, "1", nullptr},
        {"lsearch -not -all {a b a c} a", 0, "1 3", nullptr},
        {"lsearch -nocase {Alpha beta} alpha", 0, "0", nullptr},
        {"lsearch -nocase -exact {Alpha beta} ALPHA", 0, "0", nullptr},
        {"lsearch -exact {Alpha beta} alpha", 0, "-1", nullptr},
        {"lsearch -start 1 {a b a} a", 0, "2", nullptr},
        {"lsearch -start 10 {a b c} c", 0, "2", nullptr},
        {"lsearch -start 10 {a b c} a", 0, "-1", nullptr},
        {"lsearch -all -start 1 {a b a a} a", 0, "2 3", nullptr},
        // indexes refer to the sorted order
        {"lsearch -sort {c a b} a", 0, "0", nullptr},
        {"lsearch -sort -decreasing {c a b} a", 0, "2", nullptr},
        {"lsearch -sort -all -inline {c a b} *", 0, "a b c", nullptr},
        {"lsearch -sort -start 1 {z c a} c", 0, "2", nullptr},
        // accepted options without effect
        {"lsearch -sorted -increasing -integer -real -ascii {a b} b", 0, "1", nullptr},
        // an unknown "-" word is passed over and keeps the list position
        {"lsearch -x b", 0, "-1", nullptr},
        {"lsearch -x {a b} b", 1, "", nullptr},
        {"lsearch {-x y} y", 0, "1", nullptr},
        {"lsearch -q b", 0, "-1", nullptr},
        {"lsearch -q -r b", 1, "", nullptr},
        {"lsearch -exact", 6, "", nullptr},
    });
}

// lsearch reads a list an element at a time (or through the index kept with
// a lent value) where it once split it whole: for random lists, short and
// long, of every kind of element, what it finds is what the splitter gives.
TEST(ListSearch, ReadsTheElementsTheSplitterGives) {
    // Some pieces open a quote or a brace without closing it, or hold line ends and lone
    // backslashes. The number of pieces therefore says nothing sure about the number of elements,
    // and the expected values are taken from the splitter.
    static const char* const pieces[] = {"a", "bc", "{}", "{p q}", "\"x y\"", "\\{", "z\tw", "\"\"", "[x]", "{a {b}}",
                                         "\\}", "\r\n", "\"q\"\n", "\\", "\"open", "{open"};
    // The fixed seed gives the same lists on each run of one build, so a failing round can be
    // repeated.
    std::mt19937 rng(5);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        // Every third round joins 60 pieces, the others 0 to 7, so the empty list is reached as
        // well.
        const int words = round % 3 == 0 ? 60 : static_cast<int>(rng() % 8);
        // About one separator in five is left out, which runs neighbours together: a and {p q}
        // become a{p q}.
        for (int k = 0; k < words; ++k) text += std::string(pieces[rng() % std::size(pieces)]) + (rng() % 5 ? " " : "");
        char** items = nullptr;
        const int count = yarelSplitList(text.c_str(), &items, nullptr, 0, 1);
        std::vector<std::string> elements;
        // A null array or a null item is taken as an empty element. The texts are copied because
        // argv_free releases the split array right after.
        for (int i = 0; i < count; ++i) elements.emplace_back(items && items[i] ? items[i] : "");
        argv_free(&items, count);
        // Written back as lsearch -all -inline writes them.
        std::string all;
        for (const std::string& e : elements) {
            if (!all.empty()) all += ' ';
            // An empty element becomes {} and one with a blank gets braces, while a tab alone does
            // not lead to them, unlike in lrange. Since even an empty element adds text, testing
            // whether the text so far is empty is enough to place the separators.
            all += e.empty() ? "{}" : e.find(' ') != std::string::npos ? "{" + e + "}" : e;
        }
        // Starts run from 0 to 69, so many of them lie past the end of the list and test the
        // lowering to the last index.
        const int start = static_cast<int>(rng() % 70);
        YarelScript script;
        // The value is set from C++ because an unclosed brace or quote written into the script
        // would upset the script's own parsing. As $l it reaches the command as one word.
        ASSERT_EQ(set_var(script.interp(), "l", text.c_str(), 0), 0);
        // The pattern * matches each element, so the result is the whole list written back. An
        // empty list gives -1 here, even with -all and -inline.
        EXPECT_EQ(script.run("lsearch -all -inline $l *").result, count ? all : "-1") << text;
        // Because * matches at once, the index found is where the search began. With 5 elements a
        // start of 3 gives 3 and a start of 40 gives 4.
        EXPECT_EQ(script.run("lsearch -start " + std::to_string(start) + " $l *").result,
                  std::to_string(count == 0 ? -1 : start < count ? start : count - 1))
            << text;
        EXPECT_EQ(script.run("llength $l").result, std::to_string(count)) << text;
        // Each element is found first where it first stands.
        for (int i = 0; i < count; i += 7) {
            // The pieces repeat often, so the index i itself may not be the first match. The loop
            // needs no bound, as it stops at i at the latest.
            int first = 0;
            while (elements[first] != elements[i]) first++;
            ASSERT_EQ(set_var(script.interp(), "e", elements[i].c_str(), 0), 0);
            // -exact compares the element as plain text, so a backslash or [x] in it is not taken
            // as a pattern.
            EXPECT_EQ(script.run("lsearch -exact $l $e").result, std::to_string(first)) << text << " / " << i;
        }
    }
}

TEST(ListSearch, OptionErrors) {
    struct Row {
        const char* script;
        int status;
        const char* text;
    };
    // Too few words in all end with status 6, as the check after the loop shows. Once there are
    // enough words, a wrong number left after the options gives status 1 and a message: -exact {a
    // b} leaves one, and -all -x {a b} a leaves three, since -x is not taken off. A negative start
    // is refused, while one past the end is accepted.
    const Row rows[] = {
        {"lsearch -start -1 {a b} a", 1, "lsearch: Invalid argument -start '-1'"},
        {"lsearch -exact {a b}", 1, "lsearch: Missing or malformed argument"},
        {"lsearch {a b} a b", 1, "lsearch: Missing or malformed argument"},
        {"lsearch -all -x {a b} a", 1, "lsearch: Missing or malformed argument"},
    };
    for (const Row& row : rows) expectReport(row.script, row.status, rootReport(row.text));
    YarelScript s;
    EXPECT_EQ(s.run("lsearch {a b}").status, 6);
}

TEST(ListMembership, InAndNi) {
    // The answer is 1 or 0, not an index. The row for ni with a matters because a stands at index
    // 0, which must count as found.
    expectScriptCases({
        {"in {a b c} b", 0, "1", nullptr},
        {"in {a b c} d", 0, "0", nullptr},
        {"in {a b c} B -nocase", 0, "1", nullptr},
        {"in {a b c} B", 0, "0", nullptr},
        // the value is a pattern
        {"in {a b c} b*", 0, "1", nullptr},
        {"in {a b c} ?", 0, "1", nullptr},
        {"in {a b c} b -glob", 0, "1", nullptr},
        // only the fourth word is examined
        {"in {a b c} B -exact -nocase", 0, "0", nullptr},
        {"in {} a", 0, "0", nullptr},
        {"ni {a b c} d", 0, "1", nullptr},
        {"ni {a b c} a", 0, "0", nullptr},
        {"ni {a b c} A -nocase", 0, "0", nullptr},
        {"in {a b}", 6, "", nullptr},
    });
}

TEST(ListMembership, FailureOfTheSearchIsReportedTwice) {
    YarelScript s;
    // The list word -all is taken by the search as an option, which leaves it too few words. Its
    // own message is looked for in the output, while ::errorMsg must hold the one that in adds
    // afterwards, with both words quoted.
    ScriptOutcome r = s.run("in -all a");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("lsearch: Missing or malformed argument"), std::string::npos);
    EXPECT_EQ(s.var("::errorMsg"), rootReport("in: '-all'... 'a'"));
}

TEST(ListRandom, ChoosesAnElement) {
    // An empty list gives an empty result with status 0. -norepeat may be given twice, but another
    // word in its place ends with status 6.
    expectScriptCases({
        {"lrand {x}", 0, "x", nullptr},
        {"lrand {x} -norepeat", 0, "x", nullptr},
        {"lrand {x} -norepeat -norepeat", 0, "x", nullptr},
        {"lrand {}", 0, "", nullptr},
        {"lrand {{a b}}", 0, "a b", nullptr},
        {"lrand {a b} -x", 6, "", nullptr},
        {"lrand {a b} -norepeat -x", 6, "", nullptr},
        {"lrand", 6, "", nullptr},
    });
    YarelScript s;
    std::set<std::string> seen;
    // With fair draws the chance that 200 of them miss one of the three elements is about 2 in 10
    // to the 35th. The set also catches a result that is not an element.
    for (int i = 0; i < 200; i++) {
        ScriptOutcome r = s.run("lrand {a b c}");
        ASSERT_EQ(r.status, 0);
        seen.insert(r.result);
    }
    EXPECT_EQ(seen, (std::set<std::string>{"a", "b", "c"}));
}

TEST(ListRandom, NoRepeatNeverGivesTheSameIndexTwice) {
    YarelScript s;
    // The first draw may be either element, so it only sets the starting point. After it a
    // two-element list has to alternate.
    std::string previous = s.run("lrand {a b} -norepeat").result;
    for (int i = 0; i < 50; i++) {
        std::string now = s.run("lrand {a b} -norepeat").result;
        ASSERT_NE(now, previous);
        previous = now;
    }
    // the last index is shared by every list: after index 1 of one list,
    // the next draw from another two-element list is index 0
    std::string last = s.run("lrand {p q} -norepeat").result;
    std::string next = s.run("lrand {r s} -norepeat").result;
    // If p came first, index 0 was used and the other list must give s, its index 1; after q it
    // must give r.
    EXPECT_EQ(last == "p" ? "s" : "r", next);
    // a one-element list ends at once
    EXPECT_EQ(s.run("lrand {z} -norepeat; lrand {z} -norepeat").result, "z");
}

TEST(ListTests, AllAndAny) {
    // A word counts as true when the number at its start is not zero: 1abc reads as 1, x as 0, and
    // -1 is true.
    expectScriptCases({
        {"all 1 2 3", 0, "1", nullptr},
        {"all 1 2 x", 0, "0", nullptr},
        {"all 1abc", 0, "1", nullptr},
        {"all 0", 0, "0", nullptr},
        {"any 0 0 3", 0, "1", nullptr},
        {"any 0 x", 0, "0", nullptr},
        {"any -1", 0, "1", nullptr},
        {"all", 6, "", nullptr},
        {"any", 6, "", nullptr},
    });
}

}  // namespace
