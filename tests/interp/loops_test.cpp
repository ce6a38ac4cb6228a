// The loop commands, their truth tests and status handling, and the array
// element walk behind `array foreach`.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "interp/array_elements.h"
#include "interp/commands/loops.h"
#include "interp/options.h"
#include "interp/registry.h"
#include "interp/variables.h"
#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"
#include "support/hash_table.h"

// The test looks at characters, not at a number: "+-." has no digit and still counts as zero,
// while a leading space makes the text true. Empty text gives 1 but a null pointer gives 0.
TEST(IsZero, OnlySignDotAndZeroTextsAreFalse) {
    EXPECT_EQ(yarelIsZero(""), 1);
    EXPECT_EQ(yarelIsZero("0"), 1);
    EXPECT_EQ(yarelIsZero("-0.00"), 1);
    EXPECT_EQ(yarelIsZero("+-."), 1);
    EXPECT_EQ(yarelIsZero("0.5"), 0);
    EXPECT_EQ(yarelIsZero("abc"), 0);
    EXPECT_EQ(yarelIsZero(" 0"), 0);
    EXPECT_EQ(yarelIsZero(nullptr), 0);
}

// continue still leads to the step command: at i 1 the rest of the body is skipped, incr makes i
// 2, and l ends as 023. break skips the step, so i stays 2.
TEST(For, PassesAndStatuses) {
    expectVarCases({
        {"set l {}; for {set i 0} {< $i 3} {incr i} {set l $l$i}", 0, "l", "012"},
        // The body runs once before the condition is first tested.
        {"set n 0; for {set i 0} {< $i 0} {incr i} {incr n}", 0, "n", "1"},
        // The condition is read as an integer: 0.5 is false.
        {"set n 0; for {set i 0} {set x 0.5} {incr i} {incr n}", 0, "n", "1"},
        {"set l {}; for {set i 0} {< $i 4} {incr i} {if {== $i 1} {continue}; set l $l$i}", 0, "l", "023"},
        {"for {set i 0} {< $i 10} {incr i} {if {== $i 2} {break}}", 0, "i", "2"},
        // An empty condition counts as 1.
        {"set n 0; for {} {} {} {incr n; if {== $n 5} {break}}", 0, "n", "5"},
    });
    // A return in the body ends the procedure as well, so the result is 2 and not none. An error
    // or exit ends the loop with its own status and text, and so does an error in the condition.
    // Too few words give status 6.
    expectScriptCases({
        {"proc f {} {for {set i 0} {< $i 5} {incr i} {if {== $i 2} {return $i}}; return none}; f", 0, "2", nullptr},
        {"for {set i 0} {< $i 3} {incr i} {error inside}", 1, "inside", nullptr},
        {"for {set i 0} {< $i 3} {incr i} {exit 9}", 5, "9", nullptr},
        {"for {set i 0} {< $i 3} {incr i} {stop}", 6, "", nullptr},
        {"for {set i 0} {error c} {incr i} {}", 1, "c", nullptr},
        {"for a b c", 6, "", nullptr},
    });
    // The argument number in the message counts the words after the command name, so the step
    // command is arg 3. A failing start command has a message of its own.
    expectErrorMessages({
        {"for {set i 0} {< $i 3} {nosuch} {set x 1}", "for: Error processing arg 3 (nosuch) at level 0 in root\r\n"},
        {"for {nosuch} {< 1 0} {} {}", "for: Failed to initialise for {nosuch} at level 0 in root\r\n"},
    });
}

// The condition is tested before the first pass, so a false one leaves n at 0. Its text is judged
// as in yarelIsZero, which makes 0.5 true here although for and do read it as 0. Bodies under a
// condition that stays true must break, or the script would not end.
TEST(While, TruthTestAndStatuses) {
    expectVarCases({
        {"set n 0; while {set x 0.0} {incr n}", 0, "n", "0"},
        {"set n 0; while {set x +-.0} {incr n}", 0, "n", "0"},
        {"set n 0; while {set x {}} {incr n}", 0, "n", "0"},
        // 0.5 and abc are true for while.
        {"set n 0; while {set x 0.5} {incr n; break}", 0, "n", "1"},
        {"set n 0; while {set x abc} {incr n; break}", 0, "n", "1"},
        {"set i 0; set l {}; while {< $i 4} {incr i; if {== $i 2} {continue}; set l $l$i}", 0, "l", "134"},
    });
    // An error or exit ends the loop in the same way whether it comes from the condition or from
    // the body.
    expectScriptCases({
        {"proc f {} {while 1 {return 3}}; f", 0, "3", nullptr},
        {"while {error c} {}", 1, "c", nullptr},
        {"while {exit 2} {}", 5, "2", nullptr},
        {"while 1 {exit 4}", 5, "4", nullptr},
        {"while 1 {error b}", 1, "b", nullptr},
        {"while 1", 6, "", nullptr},
    });
}

// The body may come before or after the middle word, which is matched without regard to case; with
// no such word the condition means while. In the continue case the passes with i 1 and 2 go
// straight back to the body. At i 3 n becomes 1 and the false condition ends the loop, giving 31.
// A test after the first continue would have stopped it at i 1.
TEST(Do, FormsAndStatuses) {
    expectVarCases({
        {"set i 0; do {incr i} until {> $i 3}", 0, "i", "4"},
        {"set i 0; do {incr i} while {< $i 3}", 0, "i", "3"},
        {"set i 0; do {incr i} {< $i 5}", 0, "i", "5"},
        {"set i 0; do while {< $i 3} {incr i}", 0, "i", "3"},
        {"set i 0; do UNTIL {> $i 6} {incr i}", 0, "i", "7"},
        // Any word but until in the middle means while.
        {"set i 0; do {incr i} whilst {< $i 2}", 0, "i", "2"},
        // The body runs at least once; 0.5 reads as 0.
        {"set n 0; do {incr n} {set x 0.5}", 0, "n", "1"},
        // continue runs the body again without testing the condition.
        {"set i 0; set n 0; do {incr i; if {< $i 3} {continue}; incr n} {set x 0}; set r $i$n", 0, "r", "31"},
        {"set i 0; do {incr i; if {== $i 2} {break}} {set x 1}", 0, "i", "2"},
    });
    // A finished do leaves the value of its last condition as the result: > 4 3 gives 1. When the
    // condition itself fails the result is 0, where for and while pass on the text of the error.
    expectScriptCases({
        {"set i 0; do {incr i} until {> $i 3}", 0, "1", nullptr},
        {"do {set x 1} {error c}", 1, "0", nullptr},
        {"do {error b} {set x 1}", 1, "b", nullptr},
        {"proc f {} {do {return 8} {set x 1}}; f", 0, "8", nullptr},
        {"do {goto x} {set x 1}", 0, "x", nullptr},
        {"do {set x 1}", 6, "", nullptr},
    });
}

// The first number is the limit, counted towards from 0, and the second is the step: loop 10 3
// passes at 0, 3, 6 and 9, and loop -3 -1 at 0, -1 and -2. A step of 0 never gets nearer to the
// limit, so that case needs its break at 6.
TEST(Loop, CountForm) {
    expectVarCases({
        {"set n 0; loop 3 {incr n}", 0, "n", "3"},
        {"set n 0; loop 0 {incr n}", 0, "n", "0"},
        {"set n 0; loop -3 -1 {incr n}", 0, "n", "3"},
        {"set n 0; loop 10 3 {incr n}", 0, "n", "4"},
        {"set n 0; loop 5 {incr n; if {== $n 2} {break}}", 0, "n", "2"},
        {"set n 0; loop -2 0 {incr n; if {== $n 6} {break}}", 0, "n", "6"},
        // Counters near the ends of the 64-bit range stop instead of
        // wrapping round.
        {"set n 0; loop 9223372036854775807 4611686018427387904 {incr n}", 0, "n", "2"},
        {"set n 0; loop -9223372036854775808 -4611686018427387904 {incr n}", 0, "n", "2"},
    });
    expectScriptCases({
        {"loop 3 {error x}", 1, "x", nullptr},
        {"proc f {} {loop 3 {return r}}; f", 0, "r", nullptr},
        {"loop 3", 6, "", nullptr},
    });
}

// The end is not included, and without a step the direction follows from start and end: 3 to 0
// gives 3, 2, 1 and leaves i at 0. A body that sets i to 20 has the step added to that, so i ends
// as 21 after one pass. Near the top, 9223372036854775800 and 9223372036854775805 are passes; one
// more step of 5 would leave the 64-bit range, so the loop stops there.
TEST(Loop, VariableForm) {
    expectVarCases({
        {"set l {}; loop i 0 3 {set l $l$i}", 0, "l", "012"},
        {"loop i 0 3 {}", 0, "i", "3"},
        {"set l {}; loop i 3 0 {set l $l$i}", 0, "l", "321"},
        {"loop i 3 0 {}", 0, "i", "0"},
        {"set l {}; loop i 0 9 3 {set l $l$i}", 0, "l", "036"},
        {"set l {}; loop i 6 0 -2 {set l $l$i}", 0, "l", "642"},
        // The variable holds start even when no pass runs.
        {"set n 0; loop i 5 5 {incr n}", 0, "i", "5"},
        // The counter is read back after the body.
        {"set n 0; loop i 0 10 {set i 20; incr n}", 0, "i", "21"},
        {"set n 0; loop i 0 10 {set i 20; incr n}", 0, "n", "1"},
        {"loop i 0 10 {if {== $i 4} {break}}", 0, "i", "4"},
        // Near the top and the bottom of the range: no wrap, no extra pass.
        {"set n 0; loop i 9223372036854775800 9223372036854775807 5 {incr n}", 0, "n", "2"},
        {"set n 0; loop i -9223372036854775800 -9223372036854775808 -5 {incr n}", 0, "n", "2"},
        {"set n 0; loop i 9223372036854775806 9223372036854775807 {incr n}", 0, "i", "9223372036854775807"},
    });
    // In the last case the first step goes from 0 right to the end value, so continue runs once
    // and the loop finishes with status 0.
    expectScriptCases({
        {"loop i 0 3 {error x}", 1, "x", nullptr},
        {"loop i 0 3 {exit 1}", 5, "1", nullptr},
        {"loop i 0 9223372036854775807 9223372036854775807 {continue}", 0, "", nullptr},
    });
    // A step pointing away from the end is refused before any pass. abc reads as 0 and so gets the
    // zero increment message.
    expectErrorMessages({
        {"loop i 3 0 1 {}", "loop: Invalid decrement 1 at level 0 in root\r\n"},
        {"loop i 0 3 0 {}", "loop: Invalid zero increment at level 0 in root\r\n"},
        {"loop i 0 3 abc {}", "loop: Invalid zero increment at level 0 in root\r\n"},
    });
}

// The counter is written with 15 decimals, and the steps 0.25 and 0.5 are exact in binary, so the
// texts can be compared as they are. The body's change is read back: 8.5 steps to 9.5 for a second
// pass, then 10.5 ends the loop with n 2. From 1 to 0 without a step it counts down.
TEST(Floop, RealCounter) {
    expectVarCases({
        {"set l {}; floop x 0 1 0.25 {set l \"$l $x\"}", 0, "l",
         " 0.000000000000000 0.250000000000000 0.500000000000000 0.750000000000000"},
        {"set l {}; floop x 1 0 {set l \"$l $x\"}", 0, "l", " 1.000000000000000"},
        {"floop x 0 1 0.5 {}", 0, "x", "1.000000000000000"},
        {"set n 0; floop x 0 10 {if {== $n 0} {set x 8.5}; incr n}", 0, "n", "2"},
        {"floop x 0 10 {if {> $x 2} {break}}", 0, "x", "3.000000000000000"},
    });
    expectErrorMessages({
        {"floop x 0 1 0.0 {}", "floop: Invalid zero increment at level 0 in root\r\n"},
    });
    expectScriptCases({
        {"floop x 0 1 {error e}", 1, "e", nullptr},
        {"floop x 0 1", 6, "", nullptr},
    });
}

// Variables left without a value in the last pass are set empty: {a b} over {1 2 3} ends with a 3
// and an empty b. The sum 44850 is 0 to 299 added up, which comes out only if the changes made to
// l by the body do not reach the walk. A tab outside braces drops out of the element, as in
// yarelSplitList.
TEST(Foreach, PassesOverPairs) {
    expectVarCases({
        {"set r {}; foreach {a b} {1 2 3} {set r \"$r<$a,$b>\"}", 0, "r", "<1,2><3,>"},
        {"set r {}; foreach a {1 2} b {x y z} {set r \"$r<$a,$b>\"}", 0, "r", "<1,x><2,y><,z>"},
        // Each pair uses up its own list: the pair with one variable and
        // five values needs five passes.
        {"set r {}; foreach {a b c} {1} x {1 2 3 4 5} {set r $r$x}", 0, "r", "12345"},
        {"set r {}; foreach a {p {q r} {}} {set r \"$r<$a>\"}", 0, "r", "<p><q r><>"},
        {"set r {}; foreach a {x \"y z\" \"\" {} w} {set r \"$r<$a>\"}", 0, "r", "<x><y z><><><w>"},
        {"set r {}; foreach a {p\nq  r} {set r \"$r<$a>\"}", 0, "r", "<p><q><r>"},
        {"set r {}; foreach {a b} {1 {} {} 4} {set r \"$r<$a,$b>\"}", 0, "r", "<1,><,4>"},
        {"set l {a b c}; set r {}; foreach a $l {set l {}; set r $r$a}", 0, "r", "abc"},
        // A long list changed and replaced by the body is walked as it was.
        {"set l {}; for {set i 0} {< $i 300} {incr i} {lappend l $i}; set s 0; "
         "foreach a $l {lset l 0 x; set l [lrange $l 1 end]; incr s $a}", 0, "s", "44850"},
        {"set r {}; foreach a \"p\tq {r\ts} t\\\"\" {set r \"$r<$a>\"}", 0, "r", "<pq><r\ts><t\\>"},
        {"set n 0; foreach a {} {incr n}", 0, "n", "0"},
        // Without any variable there is nothing to assign and no pass.
        {"set n 0; foreach {} {1 2 3} {incr n}", 0, "n", "0"},
        {"set n 0; foreach {} {1 2} a {x y z} {incr n}", 0, "n", "3"},
        {"set r {}; foreach a {1 2 3 4} {if {== $a 2} {continue}; if {== $a 4} {break}; set r $r$a}", 0, "r", "13"},
        {"set r {}; foreach a {1 2} {set r $r$a} -tail", 0, "r", "12"},
    });
    // The 3 counts the words before the body: a, {1} and b. An odd number gives status 1 with a
    // message, while too few words altogether give 6.
    expectScriptCases({
        {"foreach a {1} b {set x 1}", 1, "", "foreach requires matching pairs of lvalue and rvalue (3 found)\r\n"},
        {"proc f {} {foreach a {1 2 3} {if {== $a 2} {return $a}}}; f", 0, "2", nullptr},
        {"foreach a {1 2} {error e$a}", 1, "e1", nullptr},
        {"foreach a {1 2}", 6, "", nullptr},
    });
}

// Outside a loop the two commands show their raw statuses, 3 and 4, which the loops above take up.
// An extra word gives 6 instead.
TEST(BreakContinue, Statuses) {
    expectScriptCases({
        {"break", 3, "", nullptr},
        {"continue", 4, "", nullptr},
        {"break now", 6, "", nullptr},
        {"continue 1", 6, "", nullptr},
    });
}

// With opt_flow_by_eval at 0 conditions are read as expressions, so {$i < 3} works where the tests
// above write the command {< $i 3}. The runs share one interpreter, so each script sets i afresh.
TEST(Loops, ExpressionOption) {
    YarelScript script;
    opt_flow_by_eval = 0;
    EXPECT_EQ(script.run("set l {}; for {set i 0} {$i < 3} {incr i} {set l $l$i}; set l").result, "012");
    EXPECT_EQ(script.run("set i 0; while {$i < 4} {incr i}; set i").result, "4");
    EXPECT_EQ(script.run("set i 0; do {incr i} until {$i > 2}; set i").result, "3");
    EXPECT_EQ(script.run("set i 0; do {incr i} while {$i < 5}; set i").result, "5");
}

// The element walk, reached through a test command that hands its words
// on as `array foreach` does (the first word stands for the subcommand).
class ArrayWalk : public ScriptTest {
protected:
    void SetUp() override {
        register_helpers();
    }
    // Commands are registered with one interpreter, so a test that calls restart() must call this
    // again before it uses them. The lambdas capture nothing, which lets them pass as plain
    // function pointers.
    void register_helpers() {
        // The words are handed on unchanged, so argv[0] is test_walk and the walk's messages begin
        // with that name.
        yarelRegisterCommand(interp(), "test_walk",
                             [](yarelInterp* i, int argc, char** argv, void*) { return yarelArrayForeach(i, argc, argv); },
                             nullptr, 0);
        // drop name key: removes one element from the array's table.
        yarelRegisterCommand(interp(), "test_drop",
                             [](yarelInterp* i, int argc, char** argv, void*) {
                                 // A missing variable, one without a table or a wrong word count
                                 // is passed over with status 0. The walk tests need that
                                 // leniency, since they also ask for keys beyond the last one,
                                 // such as 300 and 301.
                                 yarelVar* v = argc == 3 ? yarelGetVar(i, argv[1], -1) : nullptr;
                                 if (v && v->table) v->table->remove(argv[2]);
                                 return 0;
                             },
                             nullptr, 0);
        // kill name: removes the whole array.
        yarelRegisterCommand(interp(), "test_kill",
                             [](yarelInterp* i, int argc, char** argv, void*) {
                                 if (argc == 2) yarelForceUnsetVar(i, argv[1]);
                                 return 0;
                             },
                             nullptr, 0);
    }
    // Keys run from 0 to n-1 and each value is v followed by its key. Scripts rely on this
    // relation when they compare $v with v$k.
    void fill(int n) {
        for (int k = 0; k < n; ++k) {
            std::string key = std::to_string(k);
            yarelArraySet(interp(), "a", key.c_str(), ("v" + key).c_str(), 0, 0, 0);
        }
    }
    // The words are sorted because the walk follows a hash table, whose order the tests must not
    // depend on. Empty pieces are skipped, which takes care of the space that seen starts with.
    static std::vector<std::string> words(const std::string& text) {
        std::vector<std::string> out;
        size_t p = 0;
        while (p < text.size()) {
            size_t q = text.find(' ', p);
            if (q == std::string::npos) q = text.size();
            if (q > p) out.push_back(text.substr(p, q - p));
            p = q + 1;
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Both iterator variables are gone after the walk, with or without a subscript name. That also
// matters to the second walk, which would be refused if v still existed.
TEST_F(ArrayWalk, VisitsEveryElementAndRemovesIterators) {
    fill(5);
    ScriptOutcome r = run("set seen {}; test_walk a v k {set seen \"$seen $k=$v\"}");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(words(var("seen")), (std::vector<std::string>{"0=v0", "1=v1", "2=v2", "3=v3", "4=v4"}));
    EXPECT_EQ(var("v"), "<unset>");
    EXPECT_EQ(var("k"), "<unset>");
    r = run("set n 0; test_walk a v {incr n}; set n");
    EXPECT_EQ(r.result, "5");
    EXPECT_EQ(var("v"), "<unset>");
}

// continue must count 4 passes without reaching set n 99. The iterators are removed after an error
// too. Inside the procedure the array is written ::a because it lives in the root frame, and
// return has to end f with found, not none.
TEST_F(ArrayWalk, StatusesOfTheBody) {
    fill(4);
    EXPECT_EQ(run("set n 0; test_walk a v {incr n; break}; set n").result, "1");
    EXPECT_EQ(run("set n 0; test_walk a v {incr n; continue; set n 99}; set n").result, "4");
    ScriptOutcome r = run("test_walk a v k {error stop$k}");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(var("v"), "<unset>");
    EXPECT_EQ(var("k"), "<unset>");
    EXPECT_EQ(run("proc f {} {test_walk ::a v {return found}; return none}; f").result, "found");
    EXPECT_EQ(run("test_walk a v {exit 3}").status, 5);
}

TEST_F(ArrayWalk, BodyChangingTheArray) {
    fill(300);
    // Each pass removes the element visited and two that may lie ahead: the
    // walk never touches a freed node and visits only elements still there.
    ScriptOutcome r = run(
        "set n 0; test_walk a v k {incr n; test_drop a $k; test_drop a [+ $k 1]; test_drop a [+ $k 2]}; set n");
    EXPECT_EQ(r.status, 0);
    // A pass removes at most three elements, so 300 elements need at least 100 passes. Staying
    // below 300 shows that elements removed ahead of the walk were skipped.
    int visited = std::stoi(r.result);
    EXPECT_GE(visited, 100);
    EXPECT_LT(visited, 300);
    // Values set by the body are the values handed out later.
    restart();
    register_helpers();
    fill(50);
    // Each pass sets keys 0 to 9 to new. Keys above 9 must still hold v$k; a low key may show
    // either text, since the first pass hands out its value before the body has changed anything.
    // bad counts whatever fits neither rule.
    r = run("set bad 0; test_walk a v k {foreach j {0 1 2 3 4 5 6 7 8 9} {set a($j) new}; "
            "if {> $k 9} {if {ne $v v$k} {incr bad}} else {if {ne $v v$k} {if {ne $v new} {incr bad}}}}; set bad");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.result, "0");
    // Elements added by the body (growing the table, which relinks its
    // nodes) are not visited; every element present at the start is.
    restart();
    register_helpers();
    fill(300);
    r = run("set n 0; test_walk a v k {incr n; set a(new$k) x; set a(more$k) y}; set n");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.result, "300");
    // The 300 elements from the start plus two added in each of 300 passes make 900, so the
    // additions did reach the table although the walk skipped them.
    EXPECT_EQ(yarelGetVar(interp(), "a", -1)->table->size(), 900);
    // Removing the whole array ends the walk.
    restart();
    register_helpers();
    fill(20);
    // The array goes away during the first pass, so n stops at 1, and the walk ends with status 0
    // and not with an error.
    r = run("set n 0; test_walk a v {incr n; test_kill a}; set n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "1");
}

// An iterator name already in use is refused, so the walk cannot overwrite or remove a variable
// the script owns. Plain variables and missing names share one message.
TEST_F(ArrayWalk, Refusals) {
    fill(2);
    struct Case {
        const char* script;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"set v 1; test_walk a v {}", "test_walk: Value iterator 'v' already exists at level 0 in root\r\n"},
        {"set k 1; test_walk a v k {}", "test_walk: Subscript iterator 'k' already exists at level 0 in root\r\n"},
        {"set s plain; test_walk s v {}", "test_walk: 's' is not an array at level 0 in root\r\n"},
        {"test_walk nosuch v {}", "test_walk: 'nosuch' is not an array at level 0 in root\r\n"},
    };
    for (const Case& c : cases) {
        // Clears v and k left by the case before. Without this the v set by the first case would
        // make the second fail on its value iterator before the subscript was looked at.
        run("catch {test_kill v}; catch {test_kill k}");
        EXPECT_EQ(run(c.script).status, 1) << c.script;
        EXPECT_EQ(var("errorMsg"), c.message) << c.script;
    }
    // An array whose table is gone.
    yarelVar* a = yarelGetVar(interp(), "a", -1);
    ASSERT_NE(a, nullptr);
    // The table is taken off the variable but kept at hand, so that a is still an array by kind
    // and has no table. This gives a message of its own, unlike a name that is no array.
    hash_table* table = a->table;
    a->table = nullptr;
    EXPECT_EQ(run("test_walk a v {}").status, 1);
    EXPECT_EQ(var("errorMsg"), "test_walk: Array 'a' does not exist at level 0 in root\r\n");
    // Gives the table back to its variable before the fixture ends, since nothing else would hold
    // it.
    a->table = table;
}

// In the last script the body removes x, y and z whichever comes first and adds q, so one pass is
// right in any order and n holds a single x.
TEST(ArrayForeach, ThroughTheArrayCommand) {
    expectScriptCases({
        {"array set a {x 1 y 2 z 3}; set s 0; array foreach a v {set s [+ $s $v]}; set s", 0, "6", nullptr},
        {"array set a {x 1}; array foreach a v k {set r $k=$v}; set r", 0, "x=1", nullptr},
        {"array set a {x 1}; array foreach a v k {}; is_set v", 0, "0", nullptr},
        // Elements removed by the body are not reached; new ones are not
        // visited.
        {"array set a {x 1 y 2 z 3}; set n {}; array foreach a v k {array unset a(x); array unset a(y); "
         "array unset a(z); array set a q 9; append n x}; set n",
         0, "x", nullptr},
    });
}

// Removing the one key leaves a table of size 0. That is a valid array: the walk makes no pass and
// leaves no iterators behind, whereas a null table is refused.
TEST_F(ArrayWalk, EmptyArray) {
    fill(1);
    yarelVar* a = yarelGetVar(interp(), "a", -1);
    ASSERT_NE(a, nullptr);
    a->table->remove("0");
    EXPECT_EQ(run("set n 0; test_walk a v k {incr n}; set n").result, "0");
    EXPECT_EQ(var("v"), "<unset>");
    EXPECT_EQ(var("k"), "<unset>");
}
