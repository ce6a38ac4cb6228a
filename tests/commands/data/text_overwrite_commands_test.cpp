// Text overwrite, mapping and filtering commands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "interp/variables.h"
#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"

namespace {

// Checks commands that overwrite, map, filter and generate text, with short scripts in tables. The
// tables look at different effects of the same command: expectVarCases at the variable left
// behind, expectScriptCases at the result, and expectErrorMessages at the text of a failure. A
// change to one command may therefore need new rows in several tables. One test reads the
// variable's record directly, since a wrong size field would not show in the text.
TEST(TextOverwrite, OverwritesKeepTheLength) {
    // setc starts at half the difference in length, rounded down: (6 - 2) / 2 = 2 gives abXYef and
    // (5 - 2) / 2 = 1 gives aXYde. Its last word limits the text, so 2 cuts XYZ to XY, while 0
    // means no limit. A text longer than the target loses its tail.
    expectVarCases({
        {"set x abcdef; setl x XY", 0, "x", "XYcdef"},
        {"set x abcdef; setr x XY", 0, "x", "abcdXY"},
        {"set x abcdef; setc x XY", 0, "x", "abXYef"},
        {"set x abcdef; setr x 0123456789", 0, "x", "012345"},
        {"set x abcdef; setl x 0123456789", 0, "x", "012345"},
        {"set x abcdef; setc x 0123456789", 0, "x", "012345"},
        {"set x abcdef; setc x XYZ 2", 0, "x", "abXYef"},
        {"set x abcdef; setc x XYZ 0", 0, "x", "aXYZef"},
        {"set x abcde; setc x XY", 0, "x", "aXYde"},
        {"set x abc; setl x {}", 0, "x", "abc"},
        {"set a abcd; proc p {} {upvar a b; setr b XY}; p", 0, "a", "abXY"},
    });
    // The results differ for a text that is too long: setl gives the text's full length, 10, while
    // setr gives the 6 characters written.
    expectScriptCases({
        {"set x abcdef; setl x XY", 0, "2", nullptr},
        {"set x abcdef; setl x 0123456789", 0, "10", nullptr},
        {"set x abcdef; setr x XY", 0, "2", nullptr},
        {"set x abcdef; setr x 0123456789", 0, "6", nullptr},
        {"set x abcdef; setc x XYZ 2", 0, "2", nullptr},
        {"set x abcdef; setc x XY", 0, "2", nullptr},
        {"set e {}; setr e X", 0, "0", nullptr},
        {"set e {}; setc e X", 0, "0", nullptr},
    });
    // Only setl treats an empty target as an error; setr and setc above succeed with 0.
    expectErrorMessages({
        {"set e {}; setl e X", "setl: Target string is empty at level 0 in root\r\n"},
        {"setl nosuch X", "setl: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"setr nosuch X", "setr: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"setc nosuch X", "setc: Variable 'nosuch' not found at level 0 in root\r\n"},
        {"set a(1) x; setl a X", "setl: Variable 'a' not found at level 0 in root\r\n"},
    });
}

TEST(TextOverwrite, SetatCopiesASubstring) {
    // The start is one-based and is pulled into the text: 9 becomes the last character and a
    // negative start the first. A count of 0 or less gives an empty value. An element can be added
    // to an existing array, but the array itself is not created, as the messages below show.
    expectVarCases({
        {"setat y hello 2 3", 0, "y", "ell"},
        {"setat y hello 0 99", 0, "y", "hello"},
        {"setat y hello 9 2", 0, "y", "o"},
        {"setat y {} 1 1", 0, "y", ""},
        {"setat y hello 2 0", 0, "y", ""},
        {"setat y hello 2 -5", 0, "y", ""},
        {"setat y hello -2147483648 2147483647", 0, "y", "hello"},
        {"set y old; setat y hello 4 2", 0, "y", "lo"},
        {"set a(1) x; setat a(2) hello 1 2; set z $a(2)", 0, "z", "he"},
    });
    expectScriptCases({
        {"set r keep; setat y hello 2 3", 0, "keep", nullptr},  // the result is not set
    });
    expectErrorMessages({
        {"setat nosuch(1) hello 1 2", "setat: Variable 'nosuch(1)' not found at level 0 in root\r\n"},
        {"set a(1) x; setat a hello 1 2", "setat: Variable 'a' not found at level 0 in root\r\n"},
    });
    expectStatuses({{"setat y hello 1", 6}});
}

TEST(TextOverwrite, MapTriesTheKeysInOrder) {
    // At each position the keys are tried in list order and the first match wins, not the longest.
    // For aab with ab first, position 0 matches only a and gives Y, then ab gives X; with a first,
    // both a's become Y and b remains.
    expectScriptCases({
        {"map {a 1 b 2} abcab", 0, "12c12", nullptr},
        {"map {ab X a Y} aab", 0, "YX", nullptr},
        {"map {a Y ab X} aab", 0, "YYb", nullptr},
        {"map -nocase {A 1} aA", 0, "11", nullptr},
        {"map {A 1} aA", 0, "a1", nullptr},
        {"map {aa a} aaaa", 0, "aa", nullptr},  // the scan goes on after the replaced text
        {"map {a aa} aaa", 0, "aaaaaa", nullptr},
        {"map {a {}} banana", 0, "bnn", nullptr},
        {"map {x y} {}", 0, "", nullptr},
        {"map {{a b} c} {a b a}", 0, "c a", nullptr},
        {"map {. ,} 1.5", 0, "1,5", nullptr},
        {"map {c b} v", 0, "v", nullptr},
    });
    // A text word that names a variable stands for its value, and the mapped text is stored back
    // there; without such a variable the word itself is mapped.
    expectVarCases({
        {"set v cat; map {c b} v", 0, "v", "bat"},
        {"set v {}; map {v w} v", 0, "v", "w"},  // an empty value: the name is mapped
        {"set v cat; map -nocase {C b} v", 0, "v", "bat"},
        {"set a cat; proc p {} {upvar a b; map {t r} b}; p", 0, "a", "car"},
    });
    // The message quotes at most 25 characters of the list. The number of an empty key counts the
    // list's words from 0, so the second pair's key is 2.
    expectErrorMessages({
        {"map {a} x", "map: Error unpaired arglist:'a...' argcount:1 at level 0 in root\r\n"},
        {"map {} x", "map: Error unpaired arglist:'...' argcount:0 at level 0 in root\r\n"},
        {"map {abcdefghijklmnopqrstuvwxyz0123} x",
         "map: Error unpaired arglist:'abcdefghijklmnopqrstuvwxy...' argcount:1 at level 0 in root\r\n"},
        {"map {{} x} y", "map: Error list lvalue 0 is empty: {} at level 0 in root\r\n"},
        {"map {a b {} x} y", "map: Error list lvalue 2 is empty: {} at level 0 in root\r\n"},
        {"set v cat; map {c} v", "map: Error unpaired arglist:'c...' argcount:1 at level 0 in root\r\n"},
    });
    // A rejected list leaves the variable as it was.
    expectVarCases({{"set v cat; map {c} v", 1, "v", "cat"}});
    expectStatuses({{"map {a b}", 6}});
}

TEST(TextOverwrite, MapOnAVariableKeepsTheSizeField) {
    YarelScript script;
    ASSERT_EQ(script.run("set v aaaa; map {aa b} v").status, 0);
    yarelVar* v = yarelGetVar(script.interp(), "v", -1);
    ASSERT_NE(v, nullptr);
    EXPECT_STREQ(v->val, "bb");
    // The stored size must follow the text when it shrinks from four characters to two.
    EXPECT_EQ(v->size, 2);
}

TEST(TextOverwrite, FilterKeepsOrDropsASet) {
    // The second word is a set of characters, not a substring. With -nocase the kept characters
    // retain their own case, hence LL. An empty set keeps nothing, or with -exclude drops nothing.
    // With -var the variable is only read.
    expectScriptCases({
        {"filter hello lo", 0, "llo", nullptr},
        {"filter hello lo -exclude", 0, "he", nullptr},
        {"filter HeLLo l -nocase", 0, "LL", nullptr},
        {"filter HeLLo l", 0, "", nullptr},
        {"filter HeLLo L -nocase -exclude", 0, "Heo", nullptr},
        {"filter abc {}", 0, "", nullptr},
        {"filter abc {} -exclude", 0, "abc", nullptr},
        {"set s banana; filter s an -var", 0, "anana", nullptr},
        {"set s banana; filter s an -var; set s", 0, "banana", nullptr},
    });
    expectErrorMessages({
        {"filter nosuch a -var", "filter: Variable 'nosuch' not found at level 0 in root\r\n"},
    });
}

TEST(TextOverwrite, RangeBuildsCharacterRuns) {
    // Numbers on both sides are character codes, so 65-67 gives ABC. The separator follows the
    // last character too. Codes stop at 255, and larger numbers wrap at 32 bits: 4294967337 is
    // 2^32 + 41, which leaves 41, the closing parenthesis.
    expectScriptCases({
        {"range a-e", 0, "abcde", nullptr},
        {"range e-a", 0, "edcba", nullptr},
        {"range {a-c x-z}", 0, "abcxyz", nullptr},
        {"range a-c x-z", 0, "abcxyz", nullptr},
        {"range 65-67", 0, "ABC", nullptr},
        {"range 67-65", 0, "CBA", nullptr},
        {"range a-c -separator ,", 0, "a,b,c,", nullptr},
        {"range a-a -separator {, }", 0, "a, ", nullptr},
        {"range abc", 0, "", nullptr},
        {"range {  }", 0, "", nullptr},
        {"range 253-999", 0, "\xfd\xfe\xff", nullptr},
        {"range \xfd-", 0, "\xfd\xfe\xff", nullptr},  // no end character: up to 255
        {"range 40-4294967337", 0, "()", nullptr},  // the numbers are 32-bit decimals
        {"range -separator ,", 0, "", nullptr},
    });
}

TEST(TextOverwrite, IndexAndDotTakeOneCharacter) {
    // Positions are zero-based here, unlike setat. Below 0 the first character is taken, past the
    // end nothing. With -var a missing variable falls back to the word itself, so position 2 of
    // nosuch is s, while an existing empty variable gives an empty text.
    expectScriptCases({
        {"index hello 1", 0, "e", nullptr},
        {"index hello 9", 0, "", nullptr},
        {"index hello -3", 0, "h", nullptr},
        {"index hello 2147483647", 0, "", nullptr},
        {"index {} 0", 0, "", nullptr},
        {"set w world; index w 1 -var", 0, "o", nullptr},
        {"set w world; index w 1 x -var", 0, "o", nullptr},
        {"index nosuch 2 -var", 0, "s", nullptr},
        {"set e {}; index e 0 -var", 0, "", nullptr},
        {". hello", 0, "h", nullptr},
        {". {}", 0, "", nullptr},
        {"set x value; . x -var", 0, "v", nullptr},
        {". nosuch -var", 0, "n", nullptr},
        {"set e {}; . e -var", 0, "", nullptr},
    });
    expectStatuses({{"index a", 6}, {".", 6}, {"filter a", 6}, {"range", 6}, {"setl x", 6}});
}

}  // namespace
