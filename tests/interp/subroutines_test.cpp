// `sub`, `gosub`, `call`, `goto`, `goto_block`, `halt` and `resume`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/interp_state.h"
#include "interp/options.h"
#include "interp/commands/subroutines.h"
#include "interp/registry.h"
#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"

TEST(SubGosub, DefineAndCall) {
    expectScriptCases({
        {"sub greet {set r hi}; gosub greet", 0, "hi", nullptr},
        {"sub greet {set r hi}; greet", 0, "hi", nullptr},
        // return from a procedure called by gosub gives 0.
        {"proc f {} {return 5}; gosub f", 0, "5", nullptr},
        {"proc f {} {error inside}; gosub f", 1, "inside", nullptr},
        {"proc f {} {exit 2}; gosub f", 5, "2", nullptr},
        {"sub s", 6, "", nullptr},
        {"gosub", 6, "", nullptr},
    });
    expectVarCases({
        {"set n 0; sub bump {incr ::n}; gosub bump; gosub bump", 0, "n", "2"},
    });
    expectErrorMessages({
        // Built-in commands are never targets.
        {"gosub set", "gosub: 'set' is not a valid proc or sub at level 0 in root\r\n"},
        {"gosub nosuch", "gosub: 'nosuch' is not a valid proc or sub at level 0 in root\r\n"},
        {"sub {} {set r 1}", "sub: Name may not be empty at level 0 in root\r\n"},
    });
}

TEST(Call, ProceduresAndCommands) {
    expectScriptCases({
        {"proc add {a b} {+ $a $b}; call add 1 2", 0, "3", nullptr},
        {"call set x 5", 0, "5", nullptr},
        {"proc g {} {error boom}; call g", 1, "boom", nullptr},
        // Nothing but an error comes out of a procedure called this way.
        {"proc f {} {exit 3}; call f; set r reached", 0, "reached", nullptr},
        {"proc f {} {stop}; call f; set r reached", 0, "reached", nullptr},
        {"proc f {} {break}; set n 0; while 1 {incr n; call f; if {> $n 2} {break}}; set n", 0, "3", nullptr},
        // Built-in commands run with their own status.
        {"call error oops", 1, "oops", nullptr},
        {"call", 6, "", nullptr},
    });
}

TEST(Goto, SetsTheTarget) {
    expectScriptCases({
        {"goto abc", 7, "abc", nullptr},
        {"goto", 6, "", nullptr},
        {"proc f {} {goto x; set r after}; f", 7, "x", nullptr},
    });
}

TEST(GotoBlock, Jumps) {
    expectVarCases({
        // The goto target matches the label without regard to case.
        {"goto_block {start {set n 0} loop {incr n} check {if {< $n 3} {goto LOOP}}}", 0, "n", "3"},
        {"set t {}; goto_block {a {set t $t$this} gosub c b {set t $t$this} c {set t $t$this}}", 0, "t", "acbc"},
        {"goto_block {a {set r 1} goto c b {set r 2} c {set r $r-3}}", 0, "r", "1-3"},
        // Labels are substituted once, before anything runs.
        {"set L second; goto_block {first {goto second} $L {set r ok}}", 0, "r", "ok"},
        // An empty target runs the same block again.
        {"set n 0; goto_block {a {incr n; if {< $n 3} {goto {}}}}", 0, "n", "3"},
        // return ends the blocks; after a gosub it returns to the next one.
        {"goto_block {a {return} b {set r b}}", 0, "r", "<unset>"},
        {"set t {}; goto_block {a {set t ${t}a} gosub c b {set t ${t}b} c {set t ${t}c; return}}", 0, "t", "acbc"},
        {"goto_block {a {set r a; break} b {set r b}}", 0, "r", "a"},
        {"goto_block {a {set r a} b {}}", 0, "r", "a"},
    });
    expectScriptCases({
        {"goto_block {a {error e}}", 1, "e", nullptr},
        {"goto_block {a {exit 4} b {set r 1}}", 5, "4", nullptr},
        {"goto_block {a {stop}}", 6, "", nullptr},
        {"goto_block {a {set r 1} b {}}", 0, "", nullptr},
        {"goto_block", 6, "", nullptr},
    });
    expectErrorMessages({
        {"goto_block {a}", "goto_block: Invalid argument at level 0 in root\r\n"},
        {"goto_block {a b c}", "goto_block: Invalid argument at level 0 in root\r\n"},
        {"goto_block {a {goto zz}}", "goto: label 'zz' not found at level 0 in root\r\n"},
        // Jump instructions compare labels exactly.
        {"goto_block {a {set r 1} goto A}", "goto: label 'A' not found at level 0 in root\r\n"},
    });
}

TEST(HaltResume, SingleStepSwitch) {
    YarelScript script;
    opt_breakpoint = 0;
    EXPECT_EQ(script.run("halt").status, 0);
    EXPECT_EQ(single_step, 0);
    // With breakpoints allowed halt switches single-step mode on (called
    // directly: a script would stop at the prompt); resume switches it off.
    opt_breakpoint = 1;
    char halt[] = "HALT";
    char resume[] = "resume";
    char* words[] = {halt, nullptr};
    const yarelCmd* cmd = yarelGetCommand(script.interp(), "halt");
    ASSERT_TRUE(cmd && cmd->handler);
    EXPECT_EQ(cmd->handler(script.interp(), 1, words, nullptr), 0);
    EXPECT_EQ(single_step, 1);
    words[0] = resume;
    EXPECT_EQ(cmd->handler(script.interp(), 1, words, nullptr), 0);
    EXPECT_EQ(single_step, 0);
    opt_breakpoint = 0;
    EXPECT_EQ(script.run("resume a b c").status, 0);
}
