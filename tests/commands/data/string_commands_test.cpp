// The string command with its subcommands and the small character commands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/data/string_commands.h"
#include "interp/variables.h"
#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"

namespace {

TEST(StringCommand, CaseAndLengthSubcommands) {
    // Each row needs an interpreter of its own: one row sets s to hello, and the next expects
    // `string length s -var` to give 1 because s does not exist. When -var names no variable, the
    // word itself is taken as the text, so that 1 is the length of "s" and `nosuch` becomes
    // NOSUCH. Initcaps raises a letter after a blank, quote, hyphen or underscore but not after a
    // digit, and lowers the others. Empty text passes is_alpha.
    expectScriptCases({
        {"string tolower ABC", 0, "abc", nullptr},
        {"string toupper abc", 0, "ABC", nullptr},
        {"string toupper \"a\xe9z\"", 0, "A\xe9Z", nullptr},  // only ASCII letters change case
        {"string tolower -var nosuch", 0, "-var", nullptr},
        {"string tolower ABC -var", 0, "abc", nullptr},  // tolower takes -var only before the name
        {"string toupper nosuch -var", 0, "NOSUCH", nullptr},
        {"string isempty {}", 0, "1", nullptr},
        {"string isempty x", 0, "0", nullptr},
        {"set e {}; string isempty e -var", 0, "1", nullptr},
        {"string length hello", 0, "5", nullptr},
        {"string length {}", 0, "0", nullptr},
        {"set s hello; string length s -var", 0, "5", nullptr},
        {"string length s -var", 0, "1", nullptr},
        {"string totitle {hELLO wORLD}", 0, "Hello world", nullptr},
        {"string totitle {   abc}", 0, "   Abc", nullptr},
        {"string initcaps {o'NEIL-smith jones}", 0, "O'Neil-Smith Jones", nullptr},
        {"string initcaps {route2go x_y}", 0, "Route2go X_Y", nullptr},
        {"string is_alpha abcXYZ", 0, "1", nullptr},
        {"string is_alpha ab1", 0, "0", nullptr},
        {"string is_alpha {}", 0, "1", nullptr},
        {"string is_alpha \"\xe9t\xe9\"", 0, "0", nullptr},
        {"string is_alnum ab12", 0, "1", nullptr},
        {"string is_alnum {a b}", 0, "0", nullptr},
        {"string reverse abc", 0, "cba", nullptr},
        {"string REVERSE abc", 0, "cba", nullptr},  // subcommands compare without case
    });
}

// The last two columns are a variable and the text it must hold afterwards. In `string trim v
// -var` the last word serves both as the flag and as the set of characters to strip: from --abc--
// the left side loses the hyphens and the a, the right side only the hyphens, which leaves bc in
// v.
TEST(StringCommand, VarFormChangesTheVariableAndItsLinks) {
    expectVarCases({
        {"set v ABC; string tolower -var v", 0, "v", "abc"},
        {"set v abc; string toupper v -var", 0, "v", "ABC"},
        {"set v abc; string reverse v -var", 0, "v", "cba"},
        {"set v {aBC dEF}; string totitle v -var", 0, "v", "Abc def"},
        {"set v {x-y}; string initcaps v -var", 0, "v", "X-Y"},
        {"set v {  pad  }; string trim v {} -var", 0, "v", "pad"},
        {"set v {--abc--}; string trim v -var", 0, "v", "bc"},  // the set is the word "-var"
        {"set v {  pad  }; string trimleft v { } -var", 0, "v", "pad  "},
        {"set v {  pad  }; string trimright v { } -var", 0, "v", "  pad"},
        // through upvar the linked variable of the caller changes too
        {"set a hello; proc p {} {upvar a b; string toupper b -var}; p", 0, "a", "HELLO"},
        {"set a {A B}; proc p {} {upvar a b; string totitle b -var}; p", 0, "a", "A b"},
    });
    // The results of the var form differ by subcommand: totitle answers with the variable's name,
    // trim with the trimmed text.
    expectScriptCases({
        {"set v {aBC}; string totitle v -var", 0, "v", nullptr},  // the result is the name
        {"string totitle nosuch -var", 0, "Nosuch", nullptr},
        {"set v { x }; string trim v {} -var", 0, "x", nullptr},
    });
}

// The text starts at 7 bytes and shrinks to 3, and the size field has to follow. The text
// comparison alone would miss a stale size, since it stops at the terminating NUL.
TEST(StringCommand, VarFormKeepsTheSizeFieldEqualToTheText) {
    YarelScript script;
    ASSERT_EQ(script.run("set v {  abc  }; string trim v {} -var").status, 0);
    yarelVar* v = yarelGetVar(script.interp(), "v", -1);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->val, "abc");
    EXPECT_EQ(v->size, 3);
}

// The second argument is a set of single characters, not a word to match. Without it, trim strips
// blanks and tabs, while trimleft leaves a leading tab in place. Blanks inside the text stay, and
// text made only of characters from the set becomes empty.
TEST(StringCommand, TrimSets) {
    expectScriptCases({
        {"string trim {  a b  }", 0, "a b", nullptr},
        {"string trim \"\ta \t\"", 0, "a", nullptr},
        {"string trim xxaxx x", 0, "a", nullptr},
        {"string trim {  a  } {}", 0, "a", nullptr},  // an empty set is the default
        {"string trim xxxx x", 0, "", nullptr},
        {"string trimleft {  a  }", 0, "a  ", nullptr},
        {"string trimleft \"\ta\"", 0, "\ta", nullptr},  // the default set is only a blank
        {"string trimright {  a  }", 0, "  a", nullptr},
        {"string trimright abcc c", 0, "ab", nullptr},
    });
}

TEST(StringCommand, RepeatEqualIndexAndRange) {
    // Repeat uses only the first character of its text, so abc 3 gives aaa, and a separator goes
    // between copies but not after the last. A missing count means 1, and zero or less gives empty
    // text. Range includes both ends and cuts the end to the text: hello 3 99 takes positions 3
    // and 4, "lo". A start past the end of the text, or past the end index, gives empty text.
    expectScriptCases({
        {"string repeat abc 3", 0, "aaa", nullptr},
        {"string repeat abc 3 ,", 0, "a,a,a", nullptr},
        {"string repeat abc 3 {}", 0, "aaa", nullptr},
        {"string repeat abc 0", 0, "", nullptr},
        {"string repeat abc -5", 0, "", nullptr},
        {"string repeat abc", 0, "a", nullptr},
        {"string equal a a", 0, "1", nullptr},
        {"string equal a A", 0, "0", nullptr},
        {"set q x; string equal q x -var", 0, "1", nullptr},
        {"set q x; string equal q -var", 0, "0", nullptr},  // with four words -var is the text b
        {"string index hello 0", 0, "h", nullptr},
        {"string index hello 4", 0, "o", nullptr},
        {"set w hello; string index w 1 -var", 0, "e", nullptr},
        {"string range hello 1 end", 0, "ello", nullptr},
        {"string range hello 1 END", 0, "ello", nullptr},
        {"string range hello 3 99", 0, "lo", nullptr},
        {"string range hello 4 2", 0, "", nullptr},
        {"string range hello 5 9", 0, "", nullptr},
        {"string range hello 0 0", 0, "h", nullptr},
        {"string range {} 0 end", 0, "", nullptr},
    });
    // Index is stricter than range: for hello it accepts 0 to 4 and fails at 5, where range would
    // answer with empty text. The two extreme 32-bit values check that the bounds test holds at
    // the ends of the integer range. A negative bound to range is an error too, and its message
    // quotes the bound.
    expectErrorMessages({
        {"string index hello 5", "string index: Invalid argument at level 0 in root\r\n"},
        {"string index hello -1", "string index: Invalid argument at level 0 in root\r\n"},
        {"string index hello 2147483647", "string index: Invalid argument at level 0 in root\r\n"},
        {"string index hello -2147483648", "string index: Invalid argument at level 0 in root\r\n"},
        {"string range hello -1 3", "string: Invalid argument '-1' at level 0 in root\r\n"},
        {"string range hello 1 -2", "string: Invalid argument '-2' at level 0 in root\r\n"},
    });
}

TEST(StringCommand, ToarrayStoresTheLines) {
    YarelScript script;
    // The text holds real newlines. It splits into a, an empty line, b and last, numbered from 0.
    // The empty line takes index 1, which is why b is at 2, and the final newline adds no fifth
    // element.
    ScriptOutcome r = script.run("string toarray \"a\n\nb\nlast\n\" arr");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "4");
    EXPECT_EQ(script.run("set arr(0)").result, "a");
    EXPECT_EQ(script.run("set arr(2)").result, "b");
    EXPECT_EQ(script.run("set arr(3)").result, "last");
    EXPECT_EQ(script.run("array size arr").result, "4");

    // A last line without a newline still counts, so x, y, z gives 3. Empty text is a failure with
    // result 0, not an array of no elements.
    expectScriptCases({
        {"string toarray \"x\ny\nz\" t", 0, "3", nullptr},
        {"string toarray {} t", 1, "0", nullptr},
    });
    // Any existing variable of that name blocks the call, even the plain t set here, although the
    // message speaks of an array.
    expectErrorMessages({
        {"set t 1; string toarray x t", "string toarray: Array 't' exists at level 0 in root\r\n"},
    });
}

// Matches are taken from left to right without overlap, so aaaa with aa replaced by b gives bb,
// and an empty search text changes nothing. The braces keep a backslash and an n as two characters
// up to the command, which decodes them to a newline before searching. The replacement is decoded
// as well, so {\t} inserts a tab. With -noescape the two characters match only themselves.
TEST(StringCommand, ReplaceDecodesUnlessNoescape) {
    expectScriptCases({
        {"string replace a.b.c . -", 0, "a-b-c", nullptr},
        {"string replace aaaa aa b", 0, "bb", nullptr},
        {"string replace abc {} x", 0, "abc", nullptr},
        {"string replace abc b {}", 0, "ac", nullptr},
        {"string replace bbb b {}", 0, "", nullptr},
        {"string replace \"one\ntwo\" {\\n} +", 0, "one+two", nullptr},
        {"string replace \"one\ntwo\" {\\n} + -noescape", 0, "one\ntwo", nullptr},
        {"string replace {a\\nb} {\\n} + -noescape", 0, "a+b", nullptr},
        {"string replace ab b {\\t}", 0, "a\t", nullptr},
    });
    // The -glob option is refused with an error rather than ignored, so a pattern is not silently
    // taken as literal text.
    expectErrorMessages({
        {"string replace a b c -glob", "string replace: -glob not implemented\r\n"},
        {"string replace a b c -glob -noescape", "string replace: -noescape not implemented\r\n"},
    });
}

TEST(StringCommand, WordCounts) {
    // An unknown subcommand gives the same status 6 as a known one with too few words, as long as
    // it has one or two arguments.
    expectStatuses({
        {"string", 6},
        {"string length", 6},
        {"string foo a", 6},
        {"string foo a b", 6},
        {"string equal a", 6},
        {"string toarray x", 6},
        {"string replace a b", 6},
        {"string range a 0", 6},
        {"string left abc", 6},
    });
    // With three arguments an unknown subcommand gets past the word counts and fails by name
    // instead. The second row checks that the message reports the level and procedure of the call,
    // here level 1 in p.
    expectErrorMessages({
        {"string foo a b c", "string foo: Unhandled command at level 0 in root\r\n"},
        {"proc p {} {string nope 1 2 3}; p", "string nope: Unhandled command at level 1 in p\r\n"},
    });
}

// Forwarded calls behave as the separate commands do. Mids counts from 1, so hello 2 3 is ell. Map
// given the name of a variable rewrites that variable, turning cat into bat.
TEST(StringCommand, ForwardsToTheOtherCommands) {
    expectScriptCases({
        {"string left abcdef 2", 0, "ab", nullptr},
        {"string right abcdef 2", 0, "ef", nullptr},
        {"string mids hello 2 3", 0, "ell", nullptr},
        {"string match *.txt readme.txt", 0, "1", nullptr},
        {"string match -nocase *.TXT readme.txt", 0, "1", nullptr},
        {"string map {a 1 b 2} abcab", 0, "12c12", nullptr},
        {"string slice {ab   cd} 4", 0, "ab", nullptr},
        {"set v cat; string map {c b} v; set v", 0, "bat", nullptr},
    });
    // The messages begin with `mids` and `map` rather than `string`, which shows that the errors
    // come from the commands forwarded to.
    expectErrorMessages({
        {"string mids {} 1", "mids : Improper argument at level 0 in root\r\n"},
        {"string map {a} x", "map: Error unpaired arglist:'a...' argcount:1 at level 0 in root\r\n"},
    });
}

TEST(StringCommand, ToWcharRunsTheEncodingWorker) {
    // The text goes into the target as 16-bit units, two bytes a character.
    YarelScript script;
    EXPECT_EQ(script.run("string to_wchar abc target").status, 0);
    // The length is counted in characters, 3, not in the 6 bytes they take up. Converting back
    // then checks the contents, which a length alone would not.
    EXPECT_EQ(script.run("wchar_length target").result, "3");
    EXPECT_EQ(script.run("wchar_to_string target").result, "abc");
}

TEST(CharacterCommands, CaseLengthsAndCharacters) {
    // Tab treats a count below 1 as 1. Unescape drops the backslash of an unknown escape, so \q
    // becomes q. Unwrap strips outer blanks and tabs and then one pair of braces, but only if that
    // pair encloses everything: {a} b keeps its braces. Asc reads the byte as unsigned, 233 and
    // not a negative number, and for a braced backslash and n it gives 110, the code of n, not
    // that of a newline.
    expectScriptCases({
        {"tolower ABC XYZ", 0, "abc", nullptr},
        {"toupper abc", 0, "ABC", nullptr},
        {"len abc", 0, "3", nullptr},
        {"len {}", 0, "0", nullptr},
        {"lastchar abc", 0, "c", nullptr},
        {"lastchar {}", 0, "", nullptr},
        {"tab", 0, " ", nullptr},
        {"tab 3", 0, "   ", nullptr},
        {"tab 0", 0, " ", nullptr},
        {"tab -4", 0, " ", nullptr},
        {"escape {a$b[c]{d}\\e}", 0, "a\\$b\\[c\\]\\{d\\}\\\\e", nullptr},
        {"escape {}", 0, "", nullptr},
        {"unescape {a\\tb\\q}", 0, "a\tbq", nullptr},
        {"unescape {}", 0, "", nullptr},
        {"unwrap {  {abc}  }", 0, "abc", nullptr},
        {"unwrap {{}}", 0, "", nullptr},
        {"unwrap \" \tabc\t \"", 0, "abc", nullptr},
        {"unwrap {{a} b}", 0, "{a} b", nullptr},
        {"concat { a } {b  } c", 0, "a b c", nullptr},
        {"concat", 0, "", nullptr},
        {"set x 5; concat {}", 0, "5", nullptr},  // an empty join leaves the result
        {"asc A", 0, "65", nullptr},
        {"asc {\\n}", 0, "110", nullptr},
        {"asc \"\xe9\"", 0, "233", nullptr},
        {"asc {}", 0, "0", nullptr},
        {"asc \\\\", 0, "92", nullptr},
    });
    // Too many words are refused as well as too few for escape, unescape and asc, whereas tolower
    // above accepts an extra word and ignores it.
    expectStatuses({
        {"escape", 6}, {"escape a b", 6}, {"unescape a b", 6}, {"asc a b", 6},
        {"tolower", 6}, {"len", 6}, {"lastchar", 6}, {"unwrap", 6}, {"chr", 6},
        {"makestr", 6}, {"cmp a", 6}, {"sc a", 6}, {"trunc 1", 6},
    });
}

TEST(CharacterCommands, ChrReadsRadixFormsAndRefusesOverflow) {
    // The prefixes 0x and &h mean hexadecimal, 0b and &b binary, and 0o octal, but a bare leading
    // zero stays decimal: 065 is 65, the letter A. A negative value is reduced to its low byte, so
    // -191 + 256 = 65 is also A. Text that is no number counts as 0, and character 0 shows as an
    // empty result because a NUL ends the text.
    expectScriptCases({
        {"chr 65", 0, "A", nullptr},
        {"chr 0x41", 0, "A", nullptr},
        {"chr 0X41", 0, "A", nullptr},
        {"chr &h41", 0, "A", nullptr},
        {"chr &H41", 0, "A", nullptr},
        {"chr 0b1000001", 0, "A", nullptr},
        {"chr &b1000001", 0, "A", nullptr},
        {"chr 0o101", 0, "A", nullptr},
        {"chr 065", 0, "A", nullptr},
        {"chr 64 1", 0, "A", nullptr},
        {"chr 65 256", 0, "A", nullptr},  // the offset counts by its low 8 bits
        {"chr 250 5", 0, "\xff", nullptr},
        {"chr 255", 0, "\xff", nullptr},
        {"chr 0", 0, "", nullptr},
        {"chr abc", 0, "", nullptr},
        {"chr -191", 0, "A", nullptr},  // the value's low byte
        {"chr 0xZZ", 0, "", nullptr},
    });
    // The limit applies to the sum with the offset: 250 and 5 make 255 and pass, while 250 and 10
    // make 260 and fail. The message quotes the first word as it was written, not the sum, and
    // keeps its radix prefix.
    expectErrorMessages({
        {"chr 256", "chr: Overflow in '256' at level 0 in root\r\n"},
        {"chr 250 10", "chr: Overflow in '250' at level 0 in root\r\n"},
        {"chr 255 1", "chr: Overflow in '255' at level 0 in root\r\n"},
        {"chr 2147483647", "chr: Overflow in '2147483647' at level 0 in root\r\n"},
        {"chr 0x7FFFFFFF", "chr: Overflow in '0x7FFFFFFF' at level 0 in root\r\n"},
        {"chr 0b111111111", "chr: Overflow in '0b111111111' at level 0 in root\r\n"},
    });
}

TEST(CharacterCommands, MakestrFillsTextsAndVariables) {
    // A length below 1 counts as 1. Only the first character of the fill word is used, `--` stands
    // for the default blank, and NUL in either case fills with zero bytes. With a variable name as
    // third word the result is left as it was, and an array as the target makes the command fail.
    expectScriptCases({
        {"makestr 3", 0, "   ", nullptr},
        {"makestr 0", 0, " ", nullptr},
        {"makestr -7", 0, " ", nullptr},
        {"makestr 3 x", 0, "xxx", nullptr},
        {"makestr 3 xyz", 0, "xxx", nullptr},
        {"makestr 3 --", 0, "   ", nullptr},
        {"makestr 3 NUL", 0, "", nullptr},
        {"set v hello; makestr 3 z v", 0, "hello", nullptr},  // the result stays
        {"set a(1) x; makestr 3 z a", 1, "x", nullptr},
    });
    // The target need not exist: the first row creates v, the second replaces its five characters
    // with three.
    expectVarCases({
        {"makestr 2 ab v", 0, "v", "aa"},
        {"set v hello; makestr 3 z v", 0, "v", "zzz"},
    });
    // A zero fill keeps its bytes, and the size field counts them.
    YarelScript script;
    // Covers both ways to a target, buf which exists already and fresh which does not, and both
    // spellings of the fill word.
    ASSERT_EQ(script.run("set buf x; makestr 4 nul buf; makestr 3 NUL fresh").status, 0);
    for (const char* name : {"buf", "fresh"}) {
        yarelVar* v = yarelGetVar(script.interp(), name, -1);
        ASSERT_NE(v, nullptr) << name;
        const int expected = strcmp(name, "buf") == 0 ? 4 : 3;
        EXPECT_EQ(v->size, expected) << name;
        // The loop runs to expected inclusive, so it also checks the terminator behind the counted
        // bytes: for buf, indexes 0 to 4.
        for (int i = 0; i <= expected; ++i) EXPECT_EQ(v->val[i], 0) << name << " byte " << i;
    }
    // As text the buffer ends at its first byte, so its length is 0 and only the size field tells
    // that it holds 4 bytes.
    EXPECT_EQ(script.run("len $buf").result, "0");
}

TEST(CharacterCommands, CmpComparesARange) {
    // The start counts from 1 and applies to the first text only: xbc from 2 is bc and equals bc.
    // Without a length, a text equals a longer one that begins with it, in either order. An empty
    // remainder is the exception, as it equals only an empty second text. With s1 set to hello,
    // four characters give hell, which differs from help.
    expectScriptCases({
        {"cmp abc abcdef", 0, "1", nullptr},
        {"cmp abcdef abc", 0, "1", nullptr},
        {"cmp abc abd", 0, "0", nullptr},
        {"cmp abc abcdef 2", 0, "0", nullptr},
        {"cmp xbc bc 2", 0, "1", nullptr},
        {"cmp abc abd 1 2", 0, "1", nullptr},
        {"cmp ABC abc -nocase", 0, "1", nullptr},
        {"cmp ABC abc", 0, "0", nullptr},
        {"cmp Abc xBC 2 -nocase", 0, "0", nullptr},
        {"cmp xABC abc 2 -nocase", 0, "1", nullptr},
        // a start beyond s1 compares its empty remainder
        {"cmp abc xyz 10", 0, "0", nullptr},
        {"cmp abc {} 10", 0, "1", nullptr},
        {"cmp abc abc 2147483647", 0, "0", nullptr},
        {"cmp {} {}", 0, "1", nullptr},
        // the value of a variable named s1 is compared
        {"set s1 hello; cmp s1 help 1 4", 0, "0", nullptr},
        {"set s1 hello; cmp s1 hell 1 4", 0, "1", nullptr},
        {"cmp a b 0", 1, "0", nullptr},
        {"cmp a b 1 -3", 1, "0", nullptr},
    });
    // Start and length must both be at least 1. The smallest 32-bit value has to be refused before
    // it is turned into an offset from 0, since subtracting 1 from it would leave the 32-bit
    // range.
    expectErrorMessages({
        {"cmp a b 0", "cmp: Bad start index 0 at level 0 in root\r\n"},
        {"cmp a b -2147483648", "cmp: Bad start index -2147483648 at level 0 in root\r\n"},
        {"cmp a b 1 0", "cmp: Bad compare length 0 at level 0 in root\r\n"},
    });
}

TEST(CharacterCommands, ScGivesTheFirstDifference) {
    // The answer is a position counted from 1, with 0 for equal texts. If one text ends first, the
    // difference lies just past its end: abc against abcd gives 4, and abcd against ab gives 3.
    // The last column is the message, which stays empty without -verbose, so -expand alone prints
    // nothing.
    expectScriptCases({
        {"sc abc abd", 0, "3", ""},
        {"sc abc abc", 0, "0", ""},
        {"sc abc abcd", 0, "4", ""},
        {"sc abcd ab", 0, "3", ""},
        {"sc ABC abc -nocase", 0, "0", ""},
        {"sc {} {}", 0, "0", ""},
        {"sc abc abd -verbose", 0, "3", "sc: Mismatch at char 3, 'c' != 'd'\r\n"},
        {"sc abc abc -verbose", 0, "0", "sc: Strings match at length 3\r\n"},
        {"sc abc abcde -verbose", 0, "4", "sc: String length mismatch: lvalue < rvalue, remaining 'de'...\r\n"},
        {"sc abcde abc -verbose", 0, "4", "sc: String length mismatch: lvalue > rvalue, remaining 'de'...\r\n"},
        {"sc abcx abdy -verbose -expand", 0, "3", "sc: Mismatch at char 3, 'cx'... != '                  dy'...\r\n"},
        {"sc abc abd -expand", 0, "3", ""},
    });
}

TEST(CharacterCommands, TruncCutsDecimals) {
    // Digits are cut, not rounded: -2.567 to one place is -2.5, where rounding would give -2.6.
    // Zero or fewer places keeps the point, as in "3.", and a number with fewer decimals than
    // asked for is not padded.
    expectScriptCases({
        {"trunc 3.14159 2", 0, "3.14", nullptr},
        {"trunc 3.14 0", 0, "3.", nullptr},
        {"trunc 3.14 -1", 0, "3.", nullptr},
        {"trunc 3.1 5", 0, "3.1", nullptr},
        {"trunc 42 3", 0, "42", nullptr},
        {"trunc -2.567 1", 0, "-2.5", nullptr},
        {"trunc .5 0", 0, ".", nullptr},
    });
    // The whole word must be a number, so 1.2.3 is refused for its second point even though it
    // begins like one.
    expectErrorMessages({
        {"trunc abc 2", "trunc: Expected real number. Got abc at level 0 in root\r\n"},
        {"trunc 1.2.3 1", "trunc: Expected real number. Got 1.2.3 at level 0 in root\r\n"},
    });
}

}  // namespace
