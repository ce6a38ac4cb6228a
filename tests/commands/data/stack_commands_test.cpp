// `stack`: creation, pushes up to the capacity, reading and walking, the
// order in which subcommands are recognised, the missing-stack rules, and
// removal by `unset`, `clear` and `static`.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/data/stack_commands.h"
#include "interp/hooks.h"
#include "interp/variables.h"
#include "support/stack.h"
#include "tests/kit/script_fixture.h"

namespace {

// Goes in the result column of rows whose point is the status or the error text, such as those
// expecting YAREL_STOP.
const char* const E = kNoResultCheck;  // the result is not checked
using Row = ScriptMessageCase;

// Each row runs on a fresh interpreter that holds the stack s with a, b, c
// (capacity 5) and the full stack f with capacity 2.
void expect_rows(const std::vector<Row>& rows) {
    // The expected counts in the rows rest on this setup. Since s has two free slots, `stack push
    // s d` succeeds and answers 4, while f has none, so a single push overflows. Rows that need a
    // stack of their own create n, because creating s again is refused.
    expectScriptMessages(rows, "stack create s 5; stack push s a b c; stack create f 2; stack push f x y");
}

// A push answers with the new item count. Values go in one at a time, so when a, b, c are pushed
// on a capacity of 2, a and b are stored before c fails. A capacity below 1 is raised to 1, as the
// rows with 0 and -4 show. Create refuses a name already in use, whether it holds a stack or a
// plain value.
TEST(StackCommand, CreatePushAndCapacity) {
    expect_rows({
        {"stack create n 2; stack push n a b", 0, "2", nullptr},
        {"stack push f z", 1, "Stack overflow", nullptr},
        {"catch {stack push f z}; stack count f", 0, "2", nullptr},
        {"stack create n 2; stack push n a b c", 1, "Stack overflow", nullptr},
        {"stack create n 2; catch {stack push n a b c}; stack listr n", 0, "a b", nullptr},  // those before stay
        {"stack create n 3; stack push n a {}", 0, "1", nullptr},  // an empty value is not stored
        {"stack create n 0; stack size n", 0, "1", nullptr},
        {"stack create n -4; stack size n", 0, "1", nullptr},
        {"stack create n 7; stack size n", 0, "7", nullptr},
        {"stack create n", YAREL_STOP, E, nullptr},
        {"stack create s 3", 1, "0", "stack create: Variable 's' already exists at level 0 in root\r\n"},
        {"set v 1; stack create v 3", 1, "0", "stack create: Variable 'v' already exists at level 0 in root\r\n"},
        {"stack x", YAREL_STOP, E, nullptr},
    });
}

// `list` runs from the top down and `listr` from the bottom up. `item` counts from 0 at the
// bottom, or from the top with -end: in a, b, c index 2 is c, and 2 -end is a. An index outside
// the stack, negative ones included, gives the fallback word, or the two characters {} when there
// is none. Pop and peek on an empty stack answer with empty text and status 0. Clear drops the
// items but keeps the capacity.
TEST(StackCommand, ReadingTheItems) {
    expect_rows({
        {"stack list s", 0, "c b a", nullptr},
        {"stack listr s", 0, "a b c", nullptr},
        {"stack create n 3; stack push n {a b} c; stack list n", 0, "c {a b}", nullptr},
        {"stack create n 3; stack list n", 0, "", nullptr},
        {"stack item s 0", 0, "a", nullptr},
        {"stack item s 2", 0, "c", nullptr},
        {"stack item s 0 -end", 0, "c", nullptr},
        {"stack item s 2 -end", 0, "a", nullptr},
        {"stack item s 9 none", 0, "none", nullptr},
        {"stack item s 9", 0, "{}", nullptr},
        {"stack item s -1 none", 0, "none", nullptr},
        {"stack item s 5 none -end", 0, "none", nullptr},
        {"stack peek s", 0, "c", nullptr},
        {"stack pop s", 0, "c", nullptr},
        {"stack pop s; stack count s", 0, "2", nullptr},
        {"stack pop s; stack peek s", 0, "b", nullptr},
        {"stack create n 3; stack pop n", 0, "", nullptr},
        {"stack create n 3; stack peek n", 0, "", nullptr},
        {"stack is_empty s", 0, "0", nullptr},
        {"stack create n 3; stack is_empty n", 0, "1", nullptr},
        {"stack size s", 0, "5", nullptr},
        {"stack clear s", 0, "1", nullptr},
        {"stack clear s; stack count s", 0, "0", nullptr},
        {"stack clear s; stack size s", 0, "5", nullptr},
    });
}

// The number of words is part of recognising a subcommand: `pop` with an extra word, `push`
// without a value and `foreach` without a body all end in the same message as the unknown word
// `bogus`. A plain variable gets a message of its own.
TEST(StackCommand, SubcommandsInTheirTestOrder) {
    expect_rows({
        {"stack PEEK s", 0, "c", nullptr},
        {"stack Pop s", 0, "c", nullptr},
        {"stack LIST s", 0, "c b a", nullptr},
        {"stack cOUNT s", 0, "3", nullptr},  // only the first letter must be a lower-case c
        {"stack Count s", 1, E, "stack: Unknown argument 'Count' at level 0 in root\r\n"},
        {"stack Clear s", 1, E, "stack: Unknown argument 'Clear' at level 0 in root\r\n"},
        {"stack PUSH s d", 0, "4", nullptr},
        {"stack pop s extra", 1, E, "stack: Unknown argument 'pop' at level 0 in root\r\n"},
        {"stack push s", 1, E, "stack: Unknown argument 'push' at level 0 in root\r\n"},
        {"stack foreach s v", 1, E, "stack: Unknown argument 'foreach' at level 0 in root\r\n"},
        {"stack bogus s", 1, E, "stack: Unknown argument 'bogus' at level 0 in root\r\n"},
        {"set v 1; stack pop v", 1, E, "stack pop: 'v' exists and is not a stack variable at level 0 in root\r\n"},
    });
}

// The stack is looked up before the subcommand is recognised, so `bogus` on a missing name reports
// the name, not the word. With -nocomplain a missing name answers 1 with status 0, for `pop` as
// well as `unset`.
TEST(StackCommand, MissingStacks) {
    expect_rows({
        {"stack unset nosuch -nocomplain", 0, "1", nullptr},
        {"stack pop nosuch -nocomplain", 0, "1", nullptr},
        {"stack pop nosuch", 1, "0", "stack pop: 'nosuch' not found at level 0 in root\r\n"},
        {"stack bogus nosuch", 1, "0", "stack bogus: 'nosuch' not found at level 0 in root\r\n"},
    });
}

// The walk goes from bottom to top, and -r or -rev turns it round, even after another word. Unlike
// in an ordinary loop, `break` and `continue` both end the walk and come out as the status of
// foreach. The stack is consulted again between items: popping in the body leaves two items after
// the first visit and one after the second, so there is no third.
TEST(StackCommand, ForeachWalksAndPassesStatusesOut) {
    expect_rows({
        {"set out {}; stack foreach s v {append out $v}; set out", 0, "abc", nullptr},
        {"set out {}; stack foreach s v {append out $v} -r; set out", 0, "cba", nullptr},
        {"set out {}; stack foreach s v {append out $v} x -rev; set out", 0, "cba", nullptr},
        {"stack foreach s v {break}", YAREL_BREAK, E, nullptr},
        {"set n 0; catch {stack foreach s v {incr n; continue}}; set n", 0, "1", nullptr},  // ends after the first
        {"stack foreach s v {continue}", YAREL_CONTINUE, E, nullptr},
        {"stack foreach s v {nosuchcommand}", 1, E, nullptr},
        {"proc p {} {stack create t 2; stack push t x; stack foreach t v {return inside}; return after}; p", 0,
         "after", nullptr},  // return ends the walk with 0
        // The body may change the stack, even remove it.
        {"set n 0; stack foreach s v {incr n; stack pop s}; set n", 0, "2", nullptr},
        {"set n 0; stack foreach s v {incr n; stack unset s -nocomplain}; set n", 0, "1", nullptr},
        {"stack create n 2; stack foreach n v {error never}", 0, E, nullptr},
    });
}

// Unset needs a word after the name, but `x` does as well as -nocomplain. Afterwards the name is
// free, so create accepts it again.
TEST(StackCommand, UnsetRemovesTheStackAndTheVariable) {
    expect_rows({
        {"stack unset s -nocomplain", 0, "1", nullptr},
        {"stack unset s -nocomplain; info exists s", 0, "0", nullptr},
        {"stack unset s x", 0, "1", nullptr},
        {"stack unset s", 1, E, "stack: Unknown argument 'unset' at level 0 in root\r\n"},
        {"stack unset s -nocomplain; stack create s 1", 0, "1", nullptr},
    });
}

class StackRemoval : public ScriptTest {};

// The variable's text is only the marker `<stack>`; the items live in the object its stack field
// points to.
TEST_F(StackRemoval, AStackVariableHoldsItsStack) {
    ASSERT_EQ(run("stack create n 4; stack push n a").status, 0);
    yarelVar* n = yarelGetVar(interp(), "n", -1);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->type, YAREL_VAR_STACK);
    EXPECT_STREQ(n->val, "<stack>");
    // An assertion that stops the test, because the next lines read through this pointer.
    ASSERT_NE(n->stack, nullptr);
    EXPECT_EQ(n->stack->capacity(), 4);
    EXPECT_EQ(n->stack->string_mode, 1);
    EXPECT_EQ(n->changed, 1);
}

TEST_F(StackRemoval, ClearAndStaticRemoveStacksThroughTheHook) {
    // Checked first, as the removals by `clear` and `static` below depend on this pointer leading
    // to the stack command.
    EXPECT_EQ(yarelHooks.stackCommand, yarelCommandStack);
    ASSERT_EQ(run("stack create s 3; stack push s a; set plain 1").status, 0);
    EXPECT_EQ(run("clear").status, 0);
    EXPECT_EQ(run("info exists s").result, "0");
    EXPECT_EQ(run("info exists plain").result, "0");

    // A static stack: the procedure's link and the global behind it go.
    ASSERT_EQ(run("stack create ::p::st 3").status, 0);
    // The push through the static link answers 1, which n keeps, and after -unset `info exists st`
    // gives 0, hence "1-0". The global has to be created beforehand under ::p::st, the name that
    // `static st` links to inside p.
    ScriptOutcome in_proc = run(
        "proc p {} {static st; set n [stack push st x]; static st -unset; return \"$n-[info exists st]\"}; p");
    EXPECT_EQ(in_proc.status, 0);
    EXPECT_EQ(in_proc.result, "1-0");
    EXPECT_EQ(run("info exists ::p::st").result, "0");
}

TEST_F(StackRemoval, ALinkSharesTheStackUntilItsOwnerRemovesIt) {
    // The push is made through the link l inside add, yet the item is found in g, so both names
    // reach one stack.
    ASSERT_EQ(run("stack create g 3; proc add {} {upvar g l; stack push l from_proc}; add").status, 0);
    EXPECT_EQ(run("stack peek g").result, "from_proc");
    // Removing the link leaves the owner's stack.
    ASSERT_EQ(run("proc drop {} {upvar g l; stack unset l -nocomplain}; drop").status, 0);
    // The count is still 1, the item pushed by add, so dropping the link did not empty or free the
    // shared stack.
    EXPECT_EQ(run("stack count g").result, "1");
    // Removing the owner leaves a link of a running procedure plain.
    ScriptOutcome owner_gone =
        run("proc both {} {upvar g l; stack unset ::g -nocomplain; return [info exists l]}; both");
    EXPECT_EQ(owner_gone.status, 0);
    EXPECT_EQ(owner_gone.result, "1");  // the link is a plain variable now
    // The link survived inside the procedure, so the owner is looked up separately here to show
    // that its variable is gone.
    yarelVar* g = yarelGetVar(interp(), "g", -1);
    EXPECT_EQ(g, nullptr);
}

}  // namespace
