// The text search, cutting and splitting commands.
#include <gtest/gtest.h>

#include <string>

#include "interp/variables.h"
#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"

namespace {

// Checks commands that search, cut, trim, split and wrap text, at first through tables of scripts
// with expected results, variables or messages. Tests that build a YarelScript themselves do so to
// read a variable's record or to bring in text the script parser would change. The last test goes
// another way: it combines commands with awkward texts and numbers and asks only for a known
// status, so exact results belong in the earlier tables.
TEST(TextSearch, PositionsAreOneBasedWithZeroForNotFound) {
    // A start position also moves the origin of the count: from position 4 instr sees only abc and
    // finds c at 3, not at 6. For the same reason aBcB searched from 3 gives 2. The r forms find
    // the last occurrence but count from the first character, so bc in abcabc is at 5. charcount
    // treats its second word as a set: l and o together occur three times in hello.
    expectScriptCases({
        {"instr abcabc c", 0, "3", nullptr},
        {"instr abcabc c 4", 0, "3", nullptr},  // counted from the start
        {"instr abcabc c 10", 0, "0", nullptr},
        {"instr abcabc c 7", 0, "0", nullptr},
        {"instr abcabc a 0", 0, "1", nullptr},
        {"instr abcabc a -2147483648", 0, "1", nullptr},
        {"instr abcabc a 2147483647", 0, "0", nullptr},
        {"instr ABC b -nocase", 0, "2", nullptr},
        {"instr ABC b", 0, "0", nullptr},
        {"instr aBcB b 3 -nocase", 0, "2", nullptr},
        {"instr abc {}", 0, "0", nullptr},
        {"strchr hello l", 0, "3", nullptr},
        {"strchr hello lx", 0, "3", nullptr},
        {"strchr hello L", 0, "0", nullptr},
        {"strchr hello L -nocase", 0, "3", nullptr},
        {"strchr hello {}", 0, "0", nullptr},
        {"strstr abcabc bc", 0, "2", nullptr},
        {"strstr abcabc", 0, "0", nullptr},  // a missing sub is an empty text
        {"strstr ABC bc -nocase", 0, "2", nullptr},
        {"strstr abc -nocase", 0, "0", nullptr},  // options count only from three arguments
        {"rinstr abcabc bc", 0, "5", nullptr},
        {"strstrr abcabc bc", 0, "5", nullptr},
        {"rinstr aBcbc BC -nocase", 0, "4", nullptr},
        {"rinstr abc", 0, "0", nullptr},
        {"set t hello; set s ll; strstr t s -var", 0, "3", nullptr},
        {"set t hello; set s l; rinstr t s -var", 0, "4", nullptr},
        {"set a(1) x; set s x; strstr a s -var", 0, "0", nullptr},
        {"charcount hello l", 0, "2", nullptr},
        {"charcount hello lo", 0, "3", nullptr},
        {"charcount Hello L -nocase", 0, "2", nullptr},
        {"charcount Hello L x -nocase", 0, "0", nullptr},  // -nocase only as the third argument
    });
    // With -var both words are names of variables, so a missing one is an error whichever side it
    // is on.
    expectErrorMessages({
        {"set t x; strstr t nosuch -var", "strstr: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"rinstr nosuch s -var", "rinstr: Variable 'nosuch' not found at level 0 in root\r\n"},
    });
}

// strto and strtor take a set of characters: strto cuts at the first one found and gives the left
// part, strtor at the last one and gives the right part; -right and -left choose the other side.
// For a=b;c with = and ; that is a or b;c, and c or a=b. If no character of the set occurs, strto
// gives an empty text, but a missing or empty set gives the whole text.
TEST(TextSearch, CuttingAtSetsAndSeparators) {
    // stripto and striptor take the separator first and as a whole string, so :: is one separator.
    // It stays in the result unless -remove is given, and a text without it comes back whole.
    // extract takes the run of set characters that begins exactly at the zero-based offset and
    // does not search ahead: 123abc from offset 3 starts at a and gives nothing, or the fallback
    // word if there is one.
    expectScriptCases({
        {"strto {a=b;c} {=;}", 0, "a", nullptr},
        {"strto {a=b;c} {=;} -right", 0, "b;c", nullptr},
        {"strto {a=b;c} xy", 0, "", nullptr},
        {"strto abc", 0, "abc", nullptr},
        {"strto abc {}", 0, "abc", nullptr},
        {"strto =abc =", 0, "", nullptr},
        {"strto xAy a -nocase", 0, "x", nullptr},
        {"set t k=v; strto t = -var", 0, "k", nullptr},
        {"set a(1) k=v; strto a = -var", 0, "", nullptr},
        {"strtor {a=b;c} {=;}", 0, "c", nullptr},
        {"strtor {a=b;c} {=;} -left", 0, "a=b", nullptr},
        {"strtor abc x", 0, "", nullptr},
        {"strtor {;b} {;} -left", 0, "", nullptr},
        {"stripto / a/b/c", 0, "/b/c", nullptr},
        {"stripto / a/b/c -remove", 0, "b/c", nullptr},
        {"stripto x abc", 0, "abc", nullptr},
        {"stripto B aBc", 0, "Bc", nullptr},
        {"stripto b aBc -nocase", 0, "Bc", nullptr},
        {"stripto :: a::b -remove", 0, "b", nullptr},
        {"set p a/b; stripto / p -var -remove", 0, "b", nullptr},
        {"striptor / a/b/c", 0, "a/b/", nullptr},
        {"striptor / a/b/c -remove", 0, "a/b", nullptr},
        {"striptor / /abc -remove", 0, "/abc", nullptr},  // an empty cut gives the whole text
        {"striptor x abc", 0, "abc", nullptr},
        {"striptor :: a::b::c", 0, "a::b::", nullptr},
        {"striptor B abcb -nocase -remove", 0, "abc", nullptr},
        {"striptor abcd abc", 0, "abc", nullptr},
        {"set p x/y/z; striptor / p -var", 0, "x/y/", nullptr},
        {"extract 123abc 0123456789", 0, "123", nullptr},
        {"extract 123abc 0123456789 -offset 3", 0, "", nullptr},
        {"extract 123abc 0123456789 none -offset 3", 0, "none", nullptr},
        {"extract abc123 0123456789 -offset 3", 0, "123", nullptr},
        {"extract abc123 0123456789 -offset 99", 0, "", nullptr},
        {"extract 12a 0123456789 -offset -5", 0, "12", nullptr},
        {"extract ABCd abc -nocase", 0, "ABC", nullptr},
        {"extract ABCd abc", 0, "", nullptr},
        {"extract abc xyz def", 0, "def", nullptr},
        {"set t 42x; extract t 0123456789 -var", 0, "42", nullptr},
    });
    // An array is reported in different ways: stripto and striptor refuse it by type, while strto
    // above succeeds with an empty text.
    expectErrorMessages({
        {"strto nosuch = -var", "strto: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"stripto / nosuch -var", "stripto: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"set a(1) 2; stripto / a -var", "stripto: Variable 'a', object type array not handled at level 0 in root\r\n"},
        {"set a(1) 2; striptor / a -var", "striptor: Variable 'a', object type array not handled at level 0 in root\r\n"},
        {"extract nosuch 1 -var", "extract: Variable 'nosuch' not found at level 0 in root\r\n"},
    });
}

TEST(TextSearch, ContentBetweenDelimiters) {
    // The closing delimiter is the partner of the first opening one: nested pairs are skipped, so
    // a(b(c)d)e gives b(c)d, yet the first pair of <b>x<c> gives just b. Without a partner the
    // whole text comes back. An empty pair depends on the delimiters: a() gives the whole text,
    // a<>b an empty one. With -var the name follows the option and the first word is ignored.
    expectScriptCases({
        {"content a(b(c)d)e ( )", 0, "b(c)d", nullptr},
        {"content a\\[bc\\] \\[ \\]", 0, "bc", nullptr},
        {"content {a[bc} {[} {]}", 0, "a[bc", nullptr},  // no partner
        {"content a() ( )", 0, "a()", nullptr},           // side by side
        {"content abc ( )", 0, "abc", nullptr},
        {"content x ( )", 0, "", nullptr},
        {"content {<b>x<c>} < >", 0, "b", nullptr},
        {"content a<>b < >", 0, "", nullptr},
        {"content a<b < >", 0, "a<b", nullptr},
        {"content {a\"q\"b} {\\\"} {\\\"}", 0, "q", nullptr},
        {"content {a{b}c} \\{ \\}", 0, "b", nullptr},
        {"content abc {} {}", 0, "abc", nullptr},
        {"set t {f(x)}; content ignored ( ) -var t", 0, "x", nullptr},
    });
    expectErrorMessages({
        {"content abc ( ) -var nosuch", "content: Variable 'nosuch' not found at level 0 in root\r\n"},
    });
}

TEST(TextSearch, TakingPartsByPosition) {
    // left and right limit the count to the text's length and treat a negative one as 0. mids is
    // one-based and runs to the end when no count is given. A start below 1 moves to the first
    // character without using up the count, so hello from -5 with 2 gives he.
    expectScriptCases({
        {"left abc 5", 0, "abc", nullptr},
        {"left abcdef 2", 0, "ab", nullptr},
        {"left abc 0", 0, "", nullptr},
        {"left abc -2147483648", 0, "", nullptr},
        {"left abc 2147483647", 0, "abc", nullptr},
        {"left abc 2 x", 0, "", nullptr},  // a fourth word must be -var
        {"set t hello; left t 2 -var", 0, "he", nullptr},
        {"right abc 0", 0, "", nullptr},
        {"right abcdef 2", 0, "ef", nullptr},
        {"right abc 9", 0, "abc", nullptr},
        {"set t hello; right t 3 -var", 0, "llo", nullptr},
        {"mids hello 2 3", 0, "ell", nullptr},
        {"mids hello 9", 0, "", nullptr},
        {"mids hello 6", 0, "", nullptr},
        {"mids hello 5", 0, "o", nullptr},
        {"mids hello 2", 0, "ello", nullptr},
        {"mids hello 1 99", 0, "hello", nullptr},
        {"mids hello 2 -1", 0, "", nullptr},
        // a start of 0 or below counts from the first character, never before it
        {"mids hello 0", 0, "hello", nullptr},
        {"mids hello -5 2", 0, "he", nullptr},
        {"mids hello -2147483648", 0, "hello", nullptr},
        {"mids hello 2147483647", 0, "", nullptr},
        {"set t hello; mids t 2 3 -var", 0, "ell", nullptr},
        {"set t hello; mids t 2 -var", 0, "ello", nullptr},
    });
    // An empty text is an error for mids, although a start past the end of a text that is not
    // empty gives an empty result.
    expectErrorMessages({
        {"left nosuch 2 -var", "left: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"mids {} 1", "mids : Improper argument at level 0 in root\r\n"},
        {"mids nosuch 1 -var", "mids nosuch: Improper argument at level 0 in root\r\n"},
    });
}

TEST(TextSearch, MidOverwritesWithoutGrowing) {
    // The position is one-based, with 0 taken as 1, and the variable keeps its length: xy at 5 in
    // hello has room for x only. A fourth word limits how many characters are taken. Position 6
    // lies past the end and fails without a change.
    expectVarCases({
        {"set v hello; mid v xy 4", 0, "v", "helxy"},
        {"set v hello; mid v xy 5", 0, "v", "hellx"},
        {"set v hello; mid v xyz 1 2", 0, "v", "xyllo"},
        {"set v hello; mid v xyz 0", 0, "v", "xyzlo"},
        {"set v hello; mid v xy 1 0", 0, "v", "hello"},
        {"set v hello; mid v xy 6", 1, "v", "hello"},
    });
    // The result is the number of characters written, 1 when only x fits. In the last row the
    // hello is the result of set, which mid leaves in place.
    expectScriptCases({
        {"set v hello; mid v xy 5", 0, "1", nullptr},
        {"set v hello; mid v xy 1", 0, "2", nullptr},
        {"set v hello; mid v xy 1 0", 0, "hello", nullptr},  // nothing written: the result stays
    });
    // An empty variable has no valid position, so even 1 is out of bounds.
    expectErrorMessages({
        {"set v hello; mid v xy 6", "mid: Bounds error. Insert position 6 in string length 5 at level 0 in root\r\n"},
        {"set e {}; mid e x 1", "mid: Bounds error. Insert position 1 in string length 0 at level 0 in root\r\n"},
        {"mid nosuch x 1", "mid: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"set a(1) x; mid a q 1", "mid: Can't assign to variable a of type array at level 0 in root\r\n"},
    });
}

TEST(TextSearch, ChompCutsTheLeadingToken) {
    // Blanks before the token are removed with it, but the one after it stays, which is why two
    // keeps its leading blank. A number takes that many characters instead of a token; -1, or more
    // than there are, takes the whole text. With -leave the variable is only read.
    expectVarCases({
        {"set v {one two}; chomp v", 0, "v", " two"},
        {"set v {one two}; chomp v -leave", 0, "v", "one two"},
        {"set v \"\t one two\"; chomp v", 0, "v", " two"},
        {"set v abcdef; chomp v 2", 0, "v", "cdef"},
        {"set v abcdef; chomp v 10", 0, "v", ""},
        {"set v abcdef; chomp v -1", 0, "v", ""},
        {"set v abcdef; chomp v 2 -leave", 0, "v", "abcdef"},
        {"set a {x y}; proc p {} {upvar a b; chomp b}; p", 0, "a", " y"},
    });
    // The result is the token without the blanks before it. An empty variable succeeds with an
    // empty result, a missing one fails.
    expectScriptCases({
        {"set v {one two}; chomp v", 0, "one", nullptr},
        {"set v \"\r\n one\"; chomp v", 0, "one", nullptr},
        {"set v abcdef; chomp v 2", 0, "ab", nullptr},
        {"set v abcdef; chomp v -1", 0, "abcdef", nullptr},
        {"set e {}; chomp e", 0, "", nullptr},
        {"chomp nosuch", 1, "", nullptr},
    });
    // Constants and arrays get the same message as a missing variable, so the text does not tell
    // these causes apart.
    expectErrorMessages({
        {"chomp nosuch", "chomp: Variable 'nosuch' is invalid at level 0 in root\r\n"},
        {"const k abc; chomp k", "chomp: Variable 'k' is invalid at level 0 in root\r\n"},
        {"set a(1) x; chomp a", "chomp: Variable 'a' is invalid at level 0 in root\r\n"},
    });
}

TEST(TextSearch, TrimAndAffixes) {
    // An empty set means the default one, which includes blank, tab, CR and LF. trimprefix gives
    // the length of the removed prefix and trimsuffix the length that is left: with an empty
    // suffix, file.txt gives 8, and without .TXT it gives 4. A result of 0 is also what a text
    // without the affix gives.
    expectScriptCases({
        {"trim {  a  }", 0, "a", nullptr},
        {"trim \"\r\n\t a \r\n\"", 0, "a", nullptr},
        {"trim xxaxx x", 0, "a", nullptr},
        {"trim {  a  } {}", 0, "a", nullptr},
        {"set v { a }; trim v {} -var", 0, "v", nullptr},  // the result is the name
        {"set f abcdef; trimprefix f abc", 0, "3", nullptr},
        {"set f abcdef; trimprefix f x", 0, "0", nullptr},
        {"set f ab; trimprefix f abc", 0, "0", nullptr},
        {"set f file.txt; trimsuffix f .TXT -nocase", 0, "4", nullptr},
        {"set f file.txt; trimsuffix f .TXT", 0, "0", nullptr},
        {"set f file.txt; trimsuffix f {}", 0, "8", nullptr},
        {"set f t; trimsuffix f txt", 0, "0", nullptr},
        {"set a(1) x; trimprefix a <", 0, "0", nullptr},
    });
    // -var is an option of trim only after a set. As the second word it is the set itself, so the
    // characters -, v, a and r are stripped: --x-- becomes x, while blanks around a stay. trim
    // then also finds the variable by its name.
    expectVarCases({
        {"set v {  a  }; trim v {} -var", 0, "v", "a"},
        {"set v {--x--}; trim v -var", 0, "v", "x"},  // the set is the word -var
        {"set v {  a  }; trim v -var", 0, "v", "  a  "},
        {"set f abcdef; trimprefix f abc", 0, "f", "def"},
        {"set f ABCdef; trimprefix f abc -nocase", 0, "f", "def"},
        {"set f file.txt; trimsuffix f .TXT -nocase", 0, "f", "file"},
        {"set a abcd; proc p {} {upvar a b; trimprefix b ab}; p", 0, "a", "cd"},
        {"set a abcd; proc p {} {upvar a b; trimsuffix b cd}; p", 0, "a", "ab"},
    });
    expectErrorMessages({
        {"trim nosuch {} -var", "trim: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"trimprefix nosuch a", "trimprefix: nosuch not found at level 0 in root\r\n"},
        {"trimsuffix nosuch a", "trimsuffix: nosuch not found at level 0 in root\r\n"},
    });
}

TEST(TextSearch, InPlaceChangesKeepTheSizeField) {
    YarelScript script;
    // The steps share one variable and build on each other: abcdef becomes cdef and then cd. The
    // last two set v afresh. Each step must shorten the text, or a stale size would go unnoticed.
    const char* steps[] = {
        "set v {  abcdef  }; trim v {} -var",
        "trimprefix v ab",
        "trimsuffix v ef",
        "set v a-b-c-d; replacechar v - {}",
        "set v {one two}; chomp v",
    };
    for (const char* step : steps) {
        ASSERT_EQ(script.run(step).status, 0) << step;
        // The record is looked up again after each step, so the check does not depend on a pointer
        // taken before the change.
        yarelVar* v = yarelGetVar(script.interp(), "v", -1);
        ASSERT_NE(v, nullptr);
        // The stored size must equal the text's length, since the text alone would look right even
        // with the old size.
        EXPECT_EQ(size_t(v->size), strlen(v->val)) << step;
    }
}

TEST(TextSearch, LinkedVariablesTakeTheNewSizeToo) {
    YarelScript script;
    // The change is made through b, the procedure's link to a. The link ends with the procedure,
    // so the check has to look at a in the root frame, whose size must have followed as well.
    ASSERT_EQ(script.run("set a abcdef; proc p {} {upvar a b; trimprefix b abc}; p").status, 0);
    yarelVar* a = yarelGetVar(script.interp(), "a", -1);
    ASSERT_NE(a, nullptr);
    EXPECT_STREQ(a->val, "def");
    EXPECT_EQ(a->size, 3);
}

TEST(TextSearch, ReplacecharReplacesOrDeletes) {
    // Without -mask only the first character of the search word counts, so -_ leaves the
    // underscore in place; with it each character is replaced. An empty replacement deletes, and
    // an empty search word changes nothing.
    expectVarCases({
        {"set v a-b-c; replacechar v - {}", 0, "v", "abc"},
        {"set v a-b-c; replacechar v - +", 0, "v", "a+b+c"},
        {"set v a-b_c; replacechar v -_ . -mask", 0, "v", "a.b.c"},
        {"set v a-b_c; replacechar v -_ .", 0, "v", "a.b_c"},
        {"set v aaaa; replacechar v a {}", 0, "v", ""},
        {"set v abab; replacechar v ab {} -mask", 0, "v", ""},
        {"set v abc; replacechar v {} x", 0, "v", "abc"},
        {"set arr(k) a-b; replacechar arr(k) - {}; set x $arr(k)", 0, "x", "ab"},
    });
    // The result counts the characters replaced or deleted. For a missing array element it is 0
    // together with status 1, so the number alone does not show the failure.
    expectScriptCases({
        {"set v a-b-c; replacechar v - {}", 0, "2", nullptr},
        {"set v a-b_c; replacechar v -_ . -mask", 0, "2", nullptr},
        {"set arr(k) a-b-c; replacechar arr(k) - +", 0, "2", nullptr},
        {"set arr(k) x; replacechar arr(zz) - {}", 1, "0", nullptr},
    });
    // An array element has a message of its own, used for a missing element, a missing array and
    // an empty index alike.
    expectErrorMessages({
        {"set arr(k) x; replacechar arr(zz) - {}", "replacechar: Error processing array element 'arr(zz)' at level 0 in root\r\n"},
        {"replacechar nosuch(1) - {}", "replacechar: Error processing array element 'nosuch(1)' at level 0 in root\r\n"},
        {"set arr(k) x; replacechar arr() - {}", "replacechar: Error processing array element 'arr()' at level 0 in root\r\n"},
        {"replacechar nosuch a b", "replacechar: 'nosuch' not found at level 0 in root\r\n"},
        {"set a(1) x; replacechar a x y", "replacechar: Variable 'a' is not a string at level 0 in root\r\n"},
    });
}

TEST(TextSearch, SplittingIntoArraysAndLists) {
    // Elements are numbered from 0 and empty pieces are skipped, so a,,b gives two and arr(1) is
    // b. chartok splits at a character, strtok and strsplit at the separator given. strsplit
    // returns a list, where a piece with a blank is braced, and also stores it if a name is given.
    // An empty text is an error for strsplit but gives 0 pieces for chartok.
    expectScriptCases({
        {"chartok a,,b , arr", 0, "2", nullptr},
        {"chartok a,,b , arr; set arr(1)", 0, "b", nullptr},
        {"chartok ,a , arr; set arr(1)", 0, "a", nullptr},
        {"chartok aXbxc x arr -nocase", 0, "3", nullptr},
        {"chartok aXbxc x arr", 0, "2", nullptr},
        {"chartok {} , arr", 0, "0", nullptr},
        {"strtok a::b :: arr", 0, "2", nullptr},
        {"strtok a::::b:: :: arr; set arr(1)", 0, "b", nullptr},
        {"strtok aXYbxyc xy arr -nocase", 0, "3", nullptr},
        {"strtok aXYb xy arr", 0, "1", nullptr},
        {"strsplit {a,b,c} ,", 0, "a b c", nullptr},
        {"strsplit {a, b,c} ,", 0, "a { b} c", nullptr},
        {"strsplit {a,,b} ,", 0, "a b", nullptr},
        {"strsplit a,b , lst; set lst", 0, "a b", nullptr},
        {"strsplit {} ,", 1, "", nullptr},
    });
}

TEST(TextSearch, StrsplitDefaultSeparatorIsBracesQuoteAndBlank) {
    YarelScript script;
    // Setting the text from C++ keeps the script parser from treating its braces and quotes as
    // syntax.
    ASSERT_EQ(set_var(script.interp(), "t", "one{}\" two{}\" {x}", 0), 0);
    ScriptOutcome r = script.run("strsplit $t");
    EXPECT_EQ(r.status, 0);
    // The separator works as a sequence of four characters, not as a set: {x} has braces but not
    // the whole sequence, so it stays intact.
    EXPECT_EQ(r.result, "one two {x}");
}

TEST(TextSearch, MatchTakesThePatternFirst) {
    // -nocase is recognised in front of the pattern or at the end. Directly after the pattern a
    // word with a dash is taken as the text, so -x is compared with *.txt and does not match.
    expectScriptCases({
        {"match *.txt readme.txt", 0, "1", nullptr},
        {"match -nocase *.TXT readme.txt", 0, "1", nullptr},
        {"match *.TXT readme.txt -nocase", 0, "1", nullptr},
        {"match *.TXT readme.txt", 0, "0", nullptr},
        {"match a?c abc", 0, "1", nullptr},
        {"match a?c ac", 0, "0", nullptr},
        {"match * {}", 0, "1", nullptr},
        {"match *.txt -x", 0, "0", nullptr},  // the word after the pattern is the text
    });
    // After a leading -nocase two more words are still required; -x then counts as the pattern and
    // the text is missing.
    expectStatuses({{"match *.txt", 6}, {"match -nocase *.txt", 6}, {"match -nocase -x", 6}});
}

TEST(TextSearch, SliceCutsEveryLineAtTheStops) {
    // Stops are columns counted anew on each line: 3 and 6 cut abcdefgh into abc, def and gh.
    // Blanks at the end of a piece are dropped, but those inside stay, so a b becomes one braced
    // element. A newline ends the last piece of a line; a text that just stops after its last stop
    // loses the remainder.
    expectScriptCases({
        {"slice \"abcdefgh\nijklmnop\n\" 3 6", 0, "abc def gh ijk lmn op", nullptr},
        // at the end of the text the rest counts only while a stop is left
        {"slice \"abcdefgh\nijklmnop\" 3 6", 0, "abc def gh ijk lmn", nullptr},
        {"slice abcdefgh 3 6 9", 0, "abc def gh", nullptr},
        {"slice {ab  cd  ef} 4 8", 0, "ab cd", nullptr},
        {"slice \"ab  cd  ef\n\" 4 8", 0, "ab cd ef", nullptr},
        {"slice {a b cd} 3", 0, "{a b}", nullptr},
        {"slice \"ab\rcd\" 3 5", 0, "ab cd", nullptr},  // a CR takes a column
        {"slice \"\rabc\" 1 4", 0, "{} abc", nullptr},
        {"slice {   abc} 2", 0, "abc", nullptr},
        {"slice abc", 0, "abc", nullptr},
        {"slice {} 3", 0, "", nullptr},
        {"slice abc 2 2", 0, "ab c", nullptr},  // a repeated stop is never reached again
    });
    // Stops may repeat but not decrease, and the smallest 32-bit value must be refused in the same
    // way as 3 after 5.
    expectErrorMessages({
        {"slice abc 5 3", "slice: stop value 3 out of sequence at level 0 in root\r\n"},
        {"slice abc 1 -2147483648", "slice: stop value -2147483648 out of sequence at level 0 in root\r\n"},
    });
}

TEST(TextSearch, WrapBreaksLines) {
    const std::string a80(80, 'a');
    const std::string long_text(200, 'a');
    // The defaults are width 80 and CR LF, so 200 characters split into 80, 80 and 40. The
    // temporary strings behind the c_str() calls live until the end of this whole call, which is
    // as long as the table needs them; a table stored in a variable first would hold dangling
    // pointers. An indent counts towards the width: with 4 and 1, later lines have room for three
    // characters. Without -wordwrap a newline uses up a column as well.
    expectScriptCases({
        {("wrap " + long_text).c_str(), 0, (a80 + "\r\n" + a80 + "\r\n" + std::string(40, 'a')).c_str(), nullptr},
        {"wrap aaaaaa 2 |", 0, "aa|aa|aa", nullptr},
        {"wrap aaaaaaaa 4 | -indent 1", 0, "aaaa| aaa| a", nullptr},
        {"wrap aaaa -indent 2", 0, "aaaa", nullptr},  // the indent's number is no end of line
        {"wrap \"ab\ncd\" 3 |", 0, "ab\n|cd", nullptr},
        {"wrap abc 0 |", 0, "a|b|c", nullptr},
        {"wrap {} 5", 0, "", nullptr},
        {"wrap {the quick brown fox} 10 | -wordwrap", 0, "the quick|brown fox", nullptr},
        {"wrap {the quick brown fox} 12 | -wordwrap", 0, "the quick|brown fox", nullptr},
        {"wrap aaaaaaaaaa 4 | -wordwrap", 0, "aaaa|aaaa|aa", nullptr},
        {"wrap {aa bb cc dd} 6 | -wordwrap -indent 2", 0, "aa bb|  cc|  dd", nullptr},
        {"wrap {a  b} 2 | -wordwrap", 0, "a| b", nullptr},
        {"wrap \"ab\ncd\" 10 | -wordwrap", 0, "ab\ncd", nullptr},
        {"wrap \"ab\ncd\" 10 | -wordwrap -crlf", 0, "ab \r\ncd", nullptr},
        {"wrap \"ab\r\ncd\" 10 | -wordwrap -crlf", 0, "ab \r\ncd", nullptr},
        {"wrap \"ab\rcd\" 10 | -wordwrap -crlf", 0, "abcd", nullptr},
    });
    // a long sentence breaks at the last blank before column 80
    std::string sentence;
    // Thirty times five characters make 150, enough for one break at column 80.
    for (int i = 0; i < 30; ++i) sentence += "word ";
    YarelScript script;
    // The braces make the sentence a single word for wrap despite its blanks.
    ScriptOutcome r = script.run("wrap {" + sentence + "} 80 | -wordwrap");
    ASSERT_EQ(r.status, 0);
    const size_t bar = r.result.find('|');
    // This has to stop the test: npos + 1 is 0, so the last check would read the sentence's own
    // first five characters and pass without any break.
    ASSERT_NE(bar, std::string::npos);
    // A blank stands at each fifth character, the sixteenth at index 79. The break replaces it, so
    // the first line has the 79 characters before it and the next starts with a full word.
    EXPECT_EQ(r.result.substr(0, bar), sentence.substr(0, 79));
    EXPECT_EQ(r.result.substr(bar + 1, 5), "word ");

    // An indent equal to the width already fails, as no column would be left for text. The first
    // row is measured against the default width of 80.
    expectErrorMessages({
        {"wrap x -indent 80", "wrap: Error: Indent >= wrap width at level 0 in root\r\n"},
        {"wrap x 5 -indent 5", "wrap: Error: Indent >= wrap width at level 0 in root\r\n"},
    });
}

TEST(TextSearch, WordCounts) {
    // Each script is one word short of what its command needs, and must end with status 6 rather
    // than the 1 of a command that ran and failed.
    expectStatuses({
        {"instr a", 6}, {"strchr a", 6}, {"strstr", 6}, {"rinstr", 6}, {"strstrr", 6}, {"charcount a", 6},
        {"strto", 6}, {"strtor", 6}, {"stripto a", 6}, {"striptor a", 6}, {"extract a", 6},
        {"content a b", 6}, {"left a", 6}, {"right a", 6}, {"mids a", 6}, {"mid v a", 6},
        {"chomp", 6}, {"trim", 6}, {"trimprefix v", 6}, {"trimsuffix v", 6}, {"replacechar v a", 6},
        {"chartok a b", 6}, {"strtok a b", 6}, {"strsplit", 6}, {"slice", 6}, {"match a", 6}, {"wrap", 6},
    });
}

}  // namespace

namespace {

// Every text command on the awkward inputs ($S a text word, T a variable):
// an empty text, a NUL-filled variable, an empty variable, counts and positions at both ends of the
// 32-bit range and options with nothing after them. Each ends with its own
// status (run under the sanitizer build, a read past a value shows here).
TEST(TextCommandsRobustness, AwkwardInputsEndWithAStatus) {
    // A few entries end in an option that lacks its value, such as -offset and -indent, so that
    // the code looking for the next word is run at the end of the list. Commands that write need
    // T, a name, in the place of the variable.
    const char* commands[] = {
        "instr $S $S $N", "strchr $S $S", "strstr T T -var", "rinstr T T -nocase -var", "charcount $S $S",
        "strto T $S -var -right", "strtor T $S -var -left", "stripto $S T -var -remove", "striptor $S T -remove -var",
        "extract T $S $S -var -offset $N", "extract $S $S -offset", "content T $S $S -var T", "left T $N -var",
        "right T $N -var", "mids T $N $N -var", "mid T $S $N $N", "chomp T $N", "chomp T -leave", "trim T $S -var",
        "trimprefix T $S -nocase", "trimsuffix T $S -nocase", "replacechar T $S $S -mask", "chartok $S $S A",
        "strtok $S $S A -nocase", "strsplit $S $S", "slice $S $N $N", "match $S $S", "wrap $S $N $S -wordwrap -crlf",
        "wrap $S $N $S -indent", "string tolower -var T", "string trim T $S -var", "string totitle T -var",
        "string initcaps T -var", "string repeat $S $N $S", "string index T $N -var", "string range $S $N end",
        "string toarray $S A", "string replace $S $S $S", "string mids T $N -var", "cmp T $S $N $N -nocase",
        "sc $S $S -verbose -expand", "trunc $S $N", "chr $S $N", "asc $S", "unwrap $S", "lastchar $S",
        "setat T $S $N $N", "setl T $S", "setr T $S", "setc T $S $N", "map {a b} T", "filter T $S -var -exclude",
        "range $S", "index T $N -var", ". T -var",
    };
    const char* texts[] = {"", "x"};
    // 4294967296 is 2^32, one more than 32 bits can hold, and the last entry is no number at all.
    const char* numbers[] = {"0", "-1", "2147483647", "-2147483648", "4294967296", ""};
    // Three setups, two texts and six numbers give 36 runs for each command.
    for (const char* setup : {"makestr 4 NUL T", "set T {}", "set T {a b}"}) {
        for (const char* t : texts) {
            for (const char* n : numbers) {
                for (const char* command : commands) {
                    // A new interpreter for each run keeps a command that changes T from altering
                    // the input of the next one.
                    YarelScript script;
                    // A is set before it is unset so that the unset cannot fail on a missing name;
                    // chartok, strtok and string toarray then find the name free. The braces keep
                    // an empty N or S as a proper word.
                    const std::string text =
                        std::string(setup) + "; set A {}; unset A; set N {" + n + "}; set S {" + t + "}\n";
                    const int status = script.run(text + command).status;
                    // The values are success, error and wrong word count. Which one comes is left
                    // open on purpose, because the same command may accept one number and refuse
                    // another.
                    EXPECT_TRUE(status == 0 || status == 1 || status == 6) << setup << " | " << command << " N=" << n;
                }
            }
        }
    }
}

}  // namespace
