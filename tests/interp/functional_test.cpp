// `pipe`, `K`, `apply`, `let`, `after` and `vwait`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/commands/functional.h"
#include "interp/hooks.h"
#include "interp/variables.h"
#include "platform/clock.h"
#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"

TEST(K, FirstArgument) {
    // A single argument is enough, and a second one has no influence on the result; with none the
    // call ends in status 6.
    expectScriptCases({
        {"K a b", 0, "a", ""},
        {"K {x y}", 0, "x y", ""},
        {"K", 6, "", nullptr},
    });
}

TEST(Pipe, FeedsEachResultOn) {
    // The pipe starts from the result of the command before it: 5 goes into + 1 and gives 6, which
    // goes into * 2 and gives 12. Commas separate the stages both inside one braced word and as
    // words of their own, and empty stages are skipped. A failing stage stops the rest.
    expectScriptCases({
        {"set x 5; pipe {+ 1, * 2}", 0, "12", nullptr},
        {"set x 5; pipe + 1 , * 2", 0, "12", nullptr},
        // The result goes in as plain text: its blanks make several words.
        {"set x {1 2}; pipe +", 0, "3", nullptr},
        {"set x 3; pipe {,, + 1 ,}", 0, "4", nullptr},
        {"set x 3; pipe", 0, "3", nullptr},
        {"set x 1; pipe {nosuch, + 1}", 1, "", nullptr},
        {"set x 1; pipe {error, + 1}", 1, "1", nullptr},
    });
}

TEST(Apply, AnonymousProcedure) {
    expectScriptCases({
        {"apply {{a b} {+ $a $b}} 1 2", 0, "3", nullptr},
        {"apply {{a {b 10}} {+ $a $b}} 1", 0, "11", nullptr},
        {"apply {{a} {return early; set x late}} 1", 0, "early", nullptr},
        {"apply {{a} {set a} ns} 7", 0, "7", nullptr},
        {"apply {{a} {error bad$a}} 1", 1, "bad1", nullptr},
        {"apply {x}", 6, "", nullptr},
    });
    // These lists have one, four and no elements, while two or three are accepted. The extra
    // argument matters: without it the call already ends in status 6, before the list is looked
    // at.
    const std::vector<std::string> refused = {"apply {x} 1", "apply {a b c d} 1", "apply {} 1"};
    for (const std::string& text : refused) {
        // A fresh interpreter per text, so errorMsg cannot be left over from the previous one.
        YarelScript script;
        EXPECT_EQ(script.run(text).status, 1) << text;
        EXPECT_EQ(script.var("errorMsg"), "apply: 1st argument must be a list pair ?namespace? at level 0 in root\r\n")
            << text;
    }
    // No temporary procedure is left behind, whatever the body did.
    YarelScript script;
    // The count is compared after a normal call, a failing body and a call with a namespace, so
    // cleanup is checked on each of these ways out.
    int before = script.interp()->command_count;
    script.run("apply {{a b} {+ $a $b}} 1 2");
    script.run("apply {{a} {error x}} 1");
    script.run("apply {{a} {set a} ns} 1");
    EXPECT_EQ(script.interp()->command_count, before);
}

TEST(Let, Assignments) {
    // Several names before = receive the same value. With := the text is stored without
    // evaluation: a single braced word loses its braces, but {p q} r keeps them. A variable that
    // does not exist counts as 0 for ++ and +=.
    expectVarCases({
        {"let a b = 1 + 2", 0, "a", "3"},
        {"let a b = 1 + 2", 0, "b", "3"},
        {"let a := x y", 0, "a", "x y"},
        {"let a := {x y}", 0, "a", "x y"},
        {"let a := {p q} r", 0, "a", "{p q} r"},
        {"let n ++", 0, "n", "1"},
        {"set n 5; let n --", 0, "n", "4"},
        {"set n -1; let n ++", 0, "n", "0"},
        // 64-bit counters wrap round instead of overflowing.
        {"set n 9223372036854775807; let n ++", 0, "n", "-9223372036854775808"},
        {"set n -9223372036854775808; let n --", 0, "n", "9223372036854775807"},
        {"set x 1.5; let x += 2", 0, "x", "3.500000"},
        {"let x += 2", 0, "x", "2.000000"},
        {"set x 1; let x -= 0.25", 0, "x", "0.750000"},
        // The value of a $name word is copied, not evaluated.
        {"set y {1 + 1}; let x = {$y}", 0, "x", "1 + 1"},
        {"set b(k) 4; let x = {$b(k)}", 0, "x", "4"},
    });
    expectScriptCases({
        {"let n ++", 0, "1", nullptr},
        {"set x 1.5; let x += 2", 0, "3.500000", nullptr},
        {"set a(1) 7; let a(1) ++; set a(1)", 0, "8", nullptr},
        {"set a(1) 7; let a(1) --; set a(1)", 0, "6", nullptr},
        {"set a(1) 1; let a(1) += 5; set a(1)", 0, "5", nullptr},
        {"set a(1) 1; let a(2) = z; set a(2)", 0, "z", nullptr},
        {"set a(1) 7; let a() ++; set a(1)", 0, "7", nullptr},
        {"set a(1) 7; let a(1) ++", 0, "8", nullptr},
        {"let a b c", 6, "", nullptr},
        {"let a", 6, "", nullptr},
        {"let x = 1 / 0", 1, "", nullptr},
    });
    // An element that does not exist is left alone by ++.
    YarelScript script;
    script.run("set a(1) 7; let a(2) ++");
    // Reading the element must fail, which shows that ++ did not create it.
    EXPECT_NE(script.run("set a(2)").status, 0);
    EXPECT_EQ(script.run("set a(1)").result, "7");
}

TEST(After, RunsItsScript) {
    // A negative or non-numeric delay does not stop the script from running. Words after the delay
    // keep their boundaries, so {p q} reaches set as one value.
    expectVarCases({
        {"after 0 {set a {x y}}", 0, "a", "x y"},
        {"after -5 {set a now}", 0, "a", "now"},
        {"after 1 set a {p q}", 0, "a", "p q"},
        {"after abc set a b", 0, "a", "b"},
    });
    // The status and result of the delayed script are passed on as they are, including the 5 of
    // exit.
    expectScriptCases({
        {"after 0 {error late}", 1, "late", nullptr},
        {"after 0 {exit 2}", 5, "2", nullptr},
        {"after 0", 6, "", nullptr},
    });
    YarelScript script;
    uint32_t start = tick_count_ms();
    EXPECT_EQ(script.run("after 30 {set a done}").status, 0);
    // Only a lower bound is checked, because a busy machine may take longer.
    EXPECT_GE(tick_count_ms() - start, 30u);
    EXPECT_EQ(script.var("a"), "done");
}

namespace {

// The pump hook takes no arguments, so the interpreter and the call count reach it through these
// globals, which the test must set before installing the hook.
yarelInterp* pump_interp = nullptr;
int pump_calls = 0;

// A message pump that writes the variable w on its third call.
void pump_writing_w() {
    if (++pump_calls == 3) set_var(pump_interp, "w", "ready", -1);
}

}  // namespace

TEST(Vwait, WaitsForAWrite) {
    YarelScript script;
    // A variable written before the call: at once.
    ScriptOutcome r = script.run("set v 1; vwait v");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "1");

    // A write made while vwait pumps messages ends the wait.
    yarelHookTable saved = yarelHooks;
    pump_interp = script.interp();
    pump_calls = 0;
    yarelHooks.pumpMessages = pump_writing_w;
    r = script.run("vwait w");
    // The whole table is restored before the checks; pump_interp refers to an interpreter that
    // ends with this test, so the hook must not stay installed.
    yarelHooks = saved;
    EXPECT_EQ(r.result, "1");
    // Exactly three calls show that the wait ends with the write and does not pump again.
    EXPECT_EQ(pump_calls, 3);
    EXPECT_EQ(script.var("w"), "ready");

    // Nobody writes: the time-out ends the wait, still with the result 1.
    uint32_t start = tick_count_ms();
    r = script.run("vwait nobody 50");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "1");
    EXPECT_GE(tick_count_ms() - start, 50u);
    EXPECT_EQ(script.run("vwait").status, 6);
}
