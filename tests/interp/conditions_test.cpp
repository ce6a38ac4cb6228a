// `if`, `switch`, the switch body splitter and the real-number reading.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "interp/command_kit.h"
#include "interp/commands/conditions.h"
#include "interp/options.h"
#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"
#include "support/heap_strings.h"

// The reader takes the longest decimal prefix after leading white space and ignores the rest, so "
// -2.5e1x" gives -25. An exponent without digits is dropped ("1e" is 1), and text with no digits
// gives 0. Unlike the C library's strtod it takes no hex, inf or nan. The expected values are
// exact in binary, which is why plain equality works.
TEST(ReadReal, ReadsLikeTheRuntime) {
    struct Case {
        const char* text;
        double value;
    };
    const std::vector<Case> cases = {
        {"0.5", 0.5},   {"  -2.5e1x", -25.0}, {"abc", 0.0},  {"0x10", 0.0}, {"inf", 0.0},
        {"nan", 0.0},   {"1e", 1.0},          {".5", 0.5},   {".", 0.0},    {"+.e5", 0.0},
        {"7.", 7.0},    {"3e+2", 300.0},      {"\t\n12", 12.0}, {"", 0.0},
    };
    for (const Case& c : cases) EXPECT_EQ(kit::read_atof(c.text), c.value) << c.text;
    EXPECT_EQ(kit::read_atof(nullptr), 0.0);
}

// Quotes and braces group only where a word starts with them; inside a word, as in x"y", they are
// plain text. Text right after a closing quote joins the same word ("c d"e is c de), while a
// closing brace ends the word, so {a}{b} gives two. An empty group comes back as the two
// characters {}. Variables and brackets stay as written.
TEST(SwitchBodySplitter, GroupsWithoutSubstitution) {
    struct Case {
        const char* text;
        std::vector<std::string> words;
    };
    const std::vector<Case> cases = {
        {"{a b} \"c d\"e [x y]z", {"a b", "c de", "[x y]z"}},
        {"{} \"\" x", {"{}", "{}", "x"}},
        {"{a}{b}", {"a", "b"}},
        {"{a {b c}} d", {"a {b c}", "d"}},
        {"\"a\"b\" \"a\"b\"c", {"ab", "ab\"c"}},
        {"\"a\\\"b\" $x", {"a\\\"b", "$x"}},
        {"[a [b] c]d e", {"[a [b] c]d", "e"}},
        {"\r\n\ta\r\nb\t", {"a", "b"}},
        {"x\"y\" {p}", {"x\"y\"", "p"}},
        {"{unclosed", {"unclosed"}},
        {"\"unclosed", {"unclosed"}},
        {"[unclosed x", {"[unclosed x"}},
    };
    for (const Case& c : cases) {
        // The splitter allocates the array, so it is copied into got before argv_free releases it
        // with the same count.
        char** words = nullptr;
        int n = yarelSplitSwitchBody(c.text, &words);
        std::vector<std::string> got;
        for (int i = 0; i < n; ++i) got.emplace_back(words[i]);
        argv_free(&words, n);
        EXPECT_EQ(got, c.words) << c.text;
    }
    // Empty and null text both count 0 and leave the pointer null, so there is nothing to free
    // afterwards.
    char** words = nullptr;
    EXPECT_EQ(yarelSplitSwitchBody("", &words), 0);
    EXPECT_EQ(yarelSplitSwitchBody(nullptr, &words), 0);
    EXPECT_EQ(words, nullptr);
}

// The condition is itself a script and its result decides, which is why set x 0.5 can serve as
// one. 1e-3 is small but not zero and so true, while -0.0 equals zero and is false. In the last
// rows exit 4 passes up as status 5 with the 4 as its result, and stop passes up as 6.
TEST(If, TruthTestsAndClauses) {
    expectScriptCases({
        {"if {== 1 1} {set a 1}", 0, "1", nullptr},
        // The condition's result read as a real: 0.5 is true, abc and the
        // empty text are false.
        {"set r no; if {set x 0.5} {set r yes}; set r", 0, "yes", nullptr},
        {"set r no; if {set x abc} {set r yes}; set r", 0, "no", nullptr},
        {"set r no; if {set x {}} {set r yes}; set r", 0, "no", nullptr},
        {"set r no; if {set x -0.0} {set r yes}; set r", 0, "no", nullptr},
        {"set r no; if {set x 1e-3} {set r yes}; set r", 0, "yes", nullptr},
        // The one-digit answers 0 and 1 are read without the real reader;
        // longer texts that start with those digits still go through it.
        {"set r no; if {set x 1} {set r yes}; set r", 0, "yes", nullptr},
        {"set r no; if {set x 0} {set r yes}; set r", 0, "no", nullptr},
        {"set r no; if {set x 10} {set r yes}; set r", 0, "yes", nullptr},
        {"set r no; if {set x 01} {set r yes}; set r", 0, "yes", nullptr},
        {"set r no; if {set x 1abc} {set r yes}; set r", 0, "yes", nullptr},
        // False without else: status 0 and the condition's result stays.
        {"if {set c 0} {set r a}", 0, "0", nullptr},
        {"if {set c 0} {set r a} else {set r b}", 0, "b", nullptr},
        {"if {set c 0} {set r a} ElseIf {set c 1} {set r b} ELSE {set r c}", 0, "b", nullptr},
        {"if {set c 0} {set r a} elseif {set c 0} {set r b} else {set r c}", 0, "c", nullptr},
        {"if {set c 0} {set r a} elseif {set c 0} {set r b}", 0, "0", nullptr},
        {"if {set c 0} {set r a} elseif {set c 0} {set r b} elseif {set c 7} {set r d}", 0, "d", nullptr},
        // The status of the body that ran passes through.
        {"if 1 {error boom}", 1, "boom", nullptr},
        {"if {error bad} {set r 1}", 1, "bad", nullptr},
        {"if {set c 0} {} elseif {error worse} {set r 1}", 1, "worse", nullptr},
        {"if 1 {exit 4}", 5, "4", nullptr},
        {"if 1 {stop}", 6, "", nullptr},
    });
}

// Too few words, or an else without a body, end with 6. The number in the clause message counts
// the words from if as 0: in the first such row the condition is 1, b is 2 and x is 3.
TEST(If, ArgumentCountsAndClauseWordFault) {
    expectScriptCases({
        {"if {set c 1}", 6, "", nullptr},
        {"if {set c 1} {set r 1} else", 6, "", nullptr},
        {"if {set c 0} {set r 1} elseif {set c 0} {set r 2} else", 6, "", nullptr},
        // A wrong clause word is printed, not reported, and gives 1.
        {"if {set c 0} b x y", 1, "0", "if: expected 'elseif' / 'else': found 'x' as arg 3...\r\n"},
        {"if {set c 0} b elseif 0 c x y", 1, "0", "if: expected 'elseif' / 'else': found 'x' as arg 6...\r\n"},
        // An elseif without its body never reads past the words.
        {"if {set c 0} b elseif {set c 1}", 1, "0",
         "if: expected 'elseif' / 'else': found 'elseif' as arg 3...\r\n"},
    });
    // The marker shows that the clause message goes to the output alone: had it been reported as
    // an error, errorMsg would have been overwritten.
    YarelScript script;
    script.run("set ::errorMsg untouched");
    script.run("if {set c 0} b x y");
    EXPECT_EQ(script.var("errorMsg"), "untouched");
}

// An if must hand break, continue and return on to the loop or procedure around it. In the second
// row continue skips incr s when n is 2, so five rounds leave s at 4. In f the return ends the
// procedure with 7 before x is set.
TEST(If, StatusesTravelThroughTheBody) {
    expectVarCases({
        {"set n 0; while 1 {incr n; if {== $n 3} {break}}", 0, "n", "3"},
        {"set n 0; set s 0; while {< $n 5} {incr n; if {== $n 2} {continue}; incr s}", 0, "s", "4"},
    });
    expectScriptCases({
        {"proc f {} {if 1 {return 7}; set x 9}; f", 0, "7", nullptr},
    });
}

// With opt_flow_by_eval at 0 the condition is an infix expression instead of a command, so 1 == 1
// replaces == 1 1. It may span lines, and its value is still tested as a real: 0 + 0.5 is true.
TEST(If, ExpressionOption) {
    YarelScript script;
    opt_flow_by_eval = 0;
    EXPECT_EQ(script.run("if {1 == 1} {set a 1}").result, "1");
    EXPECT_EQ(script.run("set x 3; if {\r\n $x > 2\r\n} {set r big} else {set r small}").result, "big");
    EXPECT_EQ(script.run("set x 1; if {$x > 2} {set r big} elseif {$x == 1} {set r one}").result, "one");
    EXPECT_EQ(script.run("set x 0; if {$x + 0.5} {set r half}").result, "half");
    EXPECT_EQ(script.run("set r none; if {0} {set r zero}; set r").result, "none");
}

// In the 64-bit row both patterns round to the same double, so comparing as reals would pick the
// first; the result 2 shows an integer comparison. abc matches 0.0 because it reads as zero. Of
// several mode options the last one counts. A body of - runs the next body that is not -. A $name
// pattern stands for the variable's value, and an unknown variable just fails to match.
TEST(Switch, MatchingRules) {
    expectScriptCases({
        {"switch abc {a {set r 1} abc {set r 2}}", 0, "2", nullptr},
        {"switch x {a {set r 1} default {set r d}}", 0, "d", nullptr},
        {"switch x {a {set r 1} DEFAULT {}}", 0, "", nullptr},
        // Numbers compare as numbers: integers as 64-bit values, and a real
        // text on either side makes both reals.
        {"switch 5 {05 {set r 1}}", 0, "1", nullptr},
        {"switch 0.0 {abc {set r 1}}", 0, "1", nullptr},
        {"switch 1.50 {1.5 {set r 1}}", 0, "1", nullptr},
        {"switch +7 {7 {set r 1}}", 0, "1", nullptr},
        {"switch 9223372036854775807 {9223372036854775806 {set r 1} 9223372036854775807 {set r 2}}", 0, "2",
         nullptr},
        {"switch -glob hello {h* {set r 1}}", 0, "1", nullptr},
        {"switch -glob hello {h?llo {set r 1}}", 0, "1", nullptr},
        {"switch -glob -nocase HELLO {h* {set r 1}}", 0, "1", nullptr},
        {"switch -nocase ABC {abc {set r 1}}", 0, "1", nullptr},
        {"switch -exact -glob -exact h* {hello {set r 1} h* {set r 2}}", 0, "2", nullptr},
        {"switch -- abc {abc {set r 1}}", 0, "1", nullptr},
        // Fall-through by name, and the fall-through flag of a match.
        {"switch a {a - b {set r 1}}", 0, "1", nullptr},
        {"switch a {a - b - c {set r 3}}", 0, "3", nullptr},
        {"switch -glob ab {a* - zz {set r 1}}", 0, "1", nullptr},
        {"switch b {a - b {set r 1}}", 0, "1", nullptr},
        // Separate words behave like the braced list.
        {"switch v a {set r 1} v {set r 2}", 0, "2", nullptr},
        {"set p abc; switch abc {$p {set r var} abc {set r text}}", 0, "var", nullptr},
        {"switch abc {$nosuch {set r var} abc {set r text}}", 0, "text", nullptr},
        // return (2) from the body becomes 0; other statuses pass.
        {"proc f {} {switch a {a {return 5}}; set r after}; f", 0, "after", nullptr},
        {"switch a {a {error boom}}", 1, "boom", nullptr},
        {"switch a {a {exit 2}}", 5, "2", nullptr},
    });
}

// The switched value stays behind in the variable this. The break belongs to the while, not to the
// switch, so the loop ends with n at 3. The empty default is needed because rounds 1 and 2 would
// otherwise fail with no matching case.
TEST(Switch, SetsThisAndBreaksOutOfLoops) {
    YarelScript script;
    EXPECT_EQ(script.run("switch abc {a {set r 1} abc {set r 2}}").status, 0);
    EXPECT_EQ(script.var("this"), "abc");
    EXPECT_EQ(script.run("set n 0; while 1 {incr n; switch $n {3 {break} default {}}}; set n").result, "3");
}

// Without a default, a value that matches nothing is an error. The message ends with the frame it
// arose in: level 0 in root for top-level scripts, level 1 in f inside the procedure.
TEST(Switch, Failures) {
    struct Case {
        const char* script;
        int status;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"switch x {a {set r 1}}", 1, "switch: No matching case for 'x' at level 0 in root\r\n"},
        {"switch ABC {abc {set r 1}}", 1, "switch: No matching case for 'ABC' at level 0 in root\r\n"},
        // default must be last even when a later pattern would match.
        {"switch a {default {set r d} a {set r 1}}", 1, "switch: default statement must appear last at level 0 in root\n"},
        {"switch a {a b c}", 1, "switch: Error: Odd number of switch argument pairs (3) at level 0 in root\r\n"},
        {"switch -glob a", 1, "switch: Invalid argument count at level 0 in root\r\n"},
        {"proc f {} {switch q {a b}}; f", 1, "switch: No matching case for 'q' at level 1 in f\r\n"},
    };
    for (const Case& c : cases) {
        // A new interpreter for each row keeps errorMsg from carrying over, so the text compared
        // comes from this row's script.
        YarelScript script;
        ScriptOutcome r = script.run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(script.var("errorMsg"), c.message) << c.script;
    }
    // Here the words on the command line do not fit and the status is 6. The odd braced list {a b
    // c} above is one word to the command line, so it is found later and gives 1 with a message.
    expectScriptCases({
        {"switch v a {set r 1} b", 6, "", nullptr},
        {"switch v", 6, "", nullptr},
    });
}

// With -eval each pattern is worked out as an expression before it is compared. 1 + 2 gives 3 and
// is the first match, so the plain 3 after it is not reached; with x at 4, 2 * $x gives 8.
TEST(Switch, EvalPatterns) {
    YarelScript script;
    EXPECT_EQ(script.run("switch -eval 3 {{1 + 2} {set r sum} 3 {set r plain}}").result, "sum");
    EXPECT_EQ(script.run("set x 4; switch -eval 8 {{2 * $x} {set r double}}").result, "double");
    // A pattern written $name names a variable even with -eval.
    EXPECT_EQ(script.run("set v 8; switch -eval 8 {$v {set r var}}").result, "var");
}
