// Defining and removing variables and commands, run as scripts.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "interp/hooks.h"
#include "interp/registry.h"
#include "interp/variables.h"
#include "support/stack.h"
#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"

namespace {

// Runs short scripts that define, change, rename and remove variables and commands, then compares
// the status, the result text and the error report. The table tests pass rows to the script kit's
// helpers, and a row starts without the names of the row before it: several rows define the same
// constant again and still expect status 0. The fixture tests instead keep one interpreter over
// several run calls, so a procedure defined by one call can be called by the next and globals can
// be read with var. In the tables status 1 is a refused operation, and 6 goes with too few or too
// many words.
class DefineRemoveTest : public ScriptTest {};

// An enum counts up from 0 and returns how many names it defined. A braced word is split into
// names, so {red green} blue gives blue the value 2. After "=" the count continues from the given
// value, which may come from running a command: seven yields 7, so b becomes 8. With -nocomplain
// the two commands differ on an existing name: const replaces its value, enum leaves it alone. A
// name passed over uses up no number, which is why c gets 1 and not 2 when b exists.
TEST(DefineRemove, ConstAndEnum) {
    expectScriptCases({
        {"const pi2 6.28; set pi2", 0, "6.28", nullptr},
        {"const pi2 6.28; const pi2 7 -nocomplain; set pi2", 0, "7", nullptr},
        {"enum red green blue", 0, "3", nullptr},
        {"enum red green blue; setresult $red$green$blue", 0, "012", nullptr},
        {"enum {red green} blue; set blue", 0, "2", nullptr},
        {"enum a = 5 b; setresult $a,$b", 0, "5,6", nullptr},
        {"enum a = [setresult 9] b; setresult $a,$b", 0, "9,10", nullptr},
        {"proc seven {} {setresult 7}; enum a = seven b; setresult $a,$b", 0, "7,8", nullptr},
        {"enum a b; is_const b", 0, "1", nullptr},
        // An existing name is passed over without complaints.
        {"set b 1; enum a b c -NOCOMPLAIN; setresult $a,$b,$c", 0, "0,1,1", nullptr},
    });
    // The value after "=" has to end up as an integer: x, 1.5 and a missing value are refused with
    // status 1, not 6.
    expectStatuses({{"const pi2 6.28; const pi2 7", 1},
                    {"enum a = x", 1},
                    {"enum a = 1.5", 1},
                    {"enum a =", 1},
                    {"set b 1; enum a b", 1},
                    {"const x", 6},
                    {"enum", 6}});
}

// Without -return, append leaves an empty result, so the other rows read the value back. Quotes in
// a subscript are dropped, so a("k") reaches the element k. A swap exchanges whole variables,
// arrays included: afterwards b is the array and a holds 2.
TEST(DefineRemove, AppendAndSwap) {
    expectScriptCases({
        {"append s a b; set s", 0, "ab", nullptr},
        {"append s a b -return", 0, "ab", nullptr},
        {"append s a b", 0, "", nullptr},
        {"set s x; append s y z -return", 0, "xyz", nullptr},
        {"array set a {k v}; append a(k) 1 2; array item a k", 0, "v12", nullptr},
        {"array set a {k v}; append a(\"k\") 1; array item a k", 0, "v1", nullptr},
        {"set a 1; set b 2; swap a b; setresult $a,$b", 0, "2,1", nullptr},
        {"array set a {k 1}; set b 2; swap a b; setresult [is_array b],$a", 0, "1,2", nullptr},
    });
    // Append creates a missing plain variable, but an array element must already exist: a(z) is
    // refused although a is an array, and so is an empty subscript.
    expectStatuses({{"array set a {k v}; append a(z) x", 1},
                    {"append a() x", 1},
                    {"append nothing(k) x", 1},
                    {"append s", 6},
                    {"set a 1; const b 2; swap a b", 1},
                    {"set a 1; swap a nothing", 1},
                    {"swap a", 6},
                    {"set a 1; set b 1; swap a b c", 6}});
}

// Reports are compared to the last character, including the closing carriage return and line feed.
// They end with the level and the name of the frame: root at level 0, or p at level 1 when clear
// runs in a procedure. The swap reports put the frame name in quotes and the others do not, so one
// shared format for all of them would break rows here.
TEST(DefineRemove, ErrorReports) {
    expectErrorMessages({
        {"const pi2 6.28; const pi2 7", "const: Variable 'pi2' already exists at level 0 in root\r\n"},
        {"enum a b; enum b", "enum: Const b already defined at level 0 in root\r\n"},
        {"enum a = {{setresult x}}", "enum: Syntax error a = setresult x at level 0 in root\r\n"},
        {"set w \"a(\"; append $w x", "append: Exception at level 0 in root\r\n"},
        {"append nothing(k) x", "append: Variable 'nothing' can't store an array at level 0 in root\r\n"},
        // A reference without a name before its subscript names no variable.
        {"append (k) x", "append: Variable '' can't store an array at level 0 in root\r\n"},
        {"set a 1; swap a nothing", "swap: Variable 'nothing' not found at level 0 in 'root'\r\n"},
        {"set a 1; const b 2; swap a b", "swap: Can't swap const values at level 0 in 'root'\r\n"},
        {"unset nothing", "unset: 'nothing' not found at level 0 in root\r\n"},
        {"const c 1; unset c", "unset c: Can't unset const 'c' (use -const) at level 0 in root\r\n"},
        {"const c1 1; unset c* -glob", "unset c*: Can't unset const 'c1' (use -const) at level 0 in root\r\n"},
        {"array set x1 {k v}; unset x* -glob",
         "unset: Can't unset array 'x1' (use array unset) at level 0 in root\r\n"},
        {"array set a {1 x}; unset a(9)", "unset: Error unsetting array element 'a(9)' at level 0 in root\r\n"},
        {"proc p {} {clear}; p", "clear: Valid only at global level at level 1 in p\r\n"},
        {"rename nothing x", "rename: Command 'nothing' not found at level 0 in root\r\n"},
        {"undef -glob {}", "undef: -glob requires a filter argument at level 0 in root\r\n"},
        {"undef nothing", "undef: Error unregistering proc 'nothing' at level 0 in root\r\n"},
    });
}

// The first row gives 001: both globals are gone, while the procedure's own gx1 survives although
// its name fits the pattern. In the last row the array has the two keys "q" and q. The quotes in
// the subscript are dropped before the lookup, so q is removed and the quoted key stays.
TEST(DefineRemove, ReferencesAndScopesOfUnsetAndAppend) {
    expectScriptCases({
        // A "::" pattern removes from the root frame only.
        {"set gx1 1; set gx2 2; proc p {} {set gx1 local; unset ::gx* -glob; "
         "setresult [is_set ::gx1][is_set ::gx2][is_set gx1]}; p",
         0, "001", nullptr},
        {"set g 1; proc p {} {unset ::g; is_set ::g}; p", 0, "0", nullptr},
        // "\ " in a subscript stands for a blank; quotes around it are dropped.
        {"array set a {{k 1} v}; append {a(k\\ 1)} w; array get a", 0, "{k 1} vw", nullptr},
        {"array set a {{k 1} v}; unset {a(k\\ 1)}; array size a", 0, "0", nullptr},
        {"array set b {{\"q\"} 1 q 2}; unset {b(\"q\")}; array get b", 0, "\"q\" 1", nullptr},
    });
}

// A link made by upvar must pass the append on to its target, whose value grows in the root frame:
// x becomes xy.
TEST_F(DefineRemoveTest, AppendWritesThroughLinks) {
    ASSERT_EQ(run("set g x; proc p {} {upvar g l; append l y}; p").status, 0);
    EXPECT_EQ(var("g"), "xy");
    // The same holds for a link to a single array element: v becomes vw inside the array.
    ASSERT_EQ(run("array set a {k v}; proc q {} {upvar a(k) e; append e w}; q").status, 0);
    EXPECT_EQ(run("array item a k").result, "vw");
}

// Result and status are separate here: a missing plain name with -nocomplain gives 1, a missing
// element gives 0, both with status 0. An array can be removed by its plain name, but a -glob
// pattern does not remove one. With -nocomplain the pattern passes over the array x2 and still
// removes x1.
TEST(DefineRemove, Unset) {
    expectScriptCases({
        {"set x 1; set y 2; unset x y", 0, "1", nullptr},
        {"set x 1; set y 2; unset x y; setresult [is_set x][is_set y]", 0, "00", nullptr},
        {"unset x", 1, "0", nullptr},
        {"unset x -nocomplain", 0, "1", nullptr},
        // Word 1 is never an option.
        {"unset -nocomplain x", 1, "0", nullptr},
        {"array set a {1 x 2 y}; unset a(1) a(2); setresult [array exists a(1)][array exists a(2)]", 0, "01", nullptr},
        {"array set a {1 x}; unset a(1)", 0, "1", nullptr},
        {"array set a {1 x}; unset a(9)", 1, "0", nullptr},
        {"array set a {1 x}; unset a(9) -nocomplain", 0, "0", nullptr},
        {"array set a {K x}; unset a(k) -nocase; array size a", 0, "0", nullptr},
        {"array set a {1 x}; unset a", 0, "1", nullptr},
        {"array set a {1 x}; unset a; is_set a", 0, "0", nullptr},
        {"set x1 1; set x2 2; set y 3; unset x* -glob; setresult [is_set x1][is_set x2][is_set y]", 0, "001",
         nullptr},
        {"set x1 1; array set x2 {k v}; unset x* -glob", 1, "1", nullptr},
        {"set x1 1; array set x2 {k v}; unset x* -glob -nocomplain; setresult [is_set x1][is_set x2]", 0, "01",
         nullptr},
        {"unset q* -glob", 1, "0", nullptr},
        {"const c 1; unset c", 1, "0", nullptr},
        {"const c 1; unset c -const; is_set c", 0, "0", nullptr},
        {"set {a b} 1; unset {a\\ b}; is_set {a b}", 0, "0", nullptr},
    });
    expectStatuses({{"unset", 6}, {"const c1 1; const c2 2; unset c* -glob", 1}});
}

TEST_F(DefineRemoveTest, UnsetRefusesStaticVariables) {
    // Defining p succeeds because its body is not run yet; the refusal comes with the call below.
    ASSERT_EQ(run("proc p {} {static s 1; unset s}").status, 0);
    ScriptOutcome r = run("p");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(var("errorMsg").find("Static variable 's' is protected"), std::string::npos) << var("errorMsg");
}

TEST_F(DefineRemoveTest, UnsetOfALinkTargetLeavesNoDanglingLink) {
    // The procedure removes the global its link points at, then reads the
    // link: it is a plain variable holding the last value it saw.
    ASSERT_EQ(run("set g 5; proc p {} {upvar g l; unset ::g; setresult [is_set ::g]$l}").status, 0);
    ScriptOutcome r = run("p");
    EXPECT_EQ(r.status, 0);
    // The 0 says that the global is gone, the 5 is what the former link still holds.
    EXPECT_EQ(r.result, "05");
}

TEST_F(DefineRemoveTest, ClearRemovesEveryNonStaticGlobal) {
    ASSERT_EQ(run("set a 1; set b 2; array set arr {k v}; const c 3").status, 0);
    ScriptOutcome r = run("clear");
    EXPECT_EQ(r.status, 0);
    // The predefined constants are protected and stay.
    EXPECT_EQ(var("a"), "<unset>");
    EXPECT_EQ(var("arr"), "<unset>");
    EXPECT_EQ(var("c"), "<unset>");
    EXPECT_EQ(var("pi"), "3.14159265358979323");
    // The result is the number of removed variables. The script above made four, and the check
    // allows for more globals than those.
    int removed = std::stoi(r.result);
    EXPECT_GE(removed, 4);

    // A name with a blank must come out braced in the list, or it would read as two names.
    ASSERT_EQ(run("set x 1; set {y z} 2").status, 0);
    ScriptOutcome listed = run("clear -list");
    EXPECT_NE(listed.result.find("{y z} "), std::string::npos) << listed.result;
    EXPECT_NE(listed.result.find("x "), std::string::npos) << listed.result;
    // The listing call before this one also removed what it listed, so the second finds nothing
    // and gives an empty list, written as {}.
    EXPECT_EQ(run("clear -list").result, "{}");
    ScriptOutcome in_proc = run("proc p {} {clear}; p");
    EXPECT_EQ(in_proc.status, 1);
}

TEST_F(DefineRemoveTest, ClearFromAProcedureThroughUplevelLeavesItsLinksSound) {
    // clear runs in the root frame while a procedure holds links to the
    // globals it removes: each link keeps the value it last saw.
    ASSERT_EQ(run("set g 5; array set arr {k v}; "
                  "proc p {} {upvar g l; upvar arr a; uplevel 1 {clear}; setresult $l[is_array a][is_set ::g]}")
                  .status,
              0);
    ScriptOutcome r = run("p");
    EXPECT_EQ(r.status, 0) << r.output;
    // Read as 5, 0, 0: the link l keeps its value, a is no longer an array, and the global g is
    // gone. Without uplevel the clear would be refused, as it is valid only at global level.
    EXPECT_EQ(r.result, "500");
}

TEST_F(DefineRemoveTest, ClearRemovesStacksWithoutTheStackLibrary) {
    // The hook table lives outside the fixture's interpreter, so the old entry is kept and put
    // back at the end for later tests.
    auto saved = yarelHooks.stackCommand;
    yarelHooks.stackCommand = nullptr;
    ASSERT_EQ(run("set s <stack>").status, 0);
    yarelVar* s = yarelGetVar(interp(), "s", -1);
    ASSERT_NE(s, nullptr);
    // With the hook empty, the variable is turned into a stack by hand: type and pointer have to
    // be set together. The test does not delete the Stack, so it belongs to the variable from here
    // on.
    s->type = YAREL_VAR_STACK;
    s->stack = new Stack(10, 0);
    EXPECT_EQ(run("clear -list").result.find("s "), 0u);
    // Looked up by name, because the pointer fetched above refers to a variable that clear has
    // removed.
    EXPECT_EQ(var("s"), "<unset>");
    yarelHooks.stackCommand = saved;
}

// Renaming to an empty name deletes the command, and renaming onto an existing one is refused. For
// rename, -nocomplain does not turn a missing command into a success, while for undef it does.
// Patterns given to undef ignore case, so TMP* finds tmp1 and tmp2, and the result lists the
// removed names. By contrast, clearprocs returns a count.
TEST(DefineRemove, RenameUndefClearprocs) {
    expectScriptCases({
        {"proc p {} {setresult hi}; rename p q; q", 0, "hi", nullptr},
        {"proc p {} {setresult hi}; rename p q; is_proc p", 0, "0", nullptr},
        {"proc p {} {}; rename p {}", 0, "1", nullptr},
        {"proc p {} {}; rename p {}; is_proc p", 0, "0", nullptr},
        {"proc p {} {}; proc q {} {}; rename p q", 1, "0", nullptr},
        {"rename nothing x", 1, "0", nullptr},
        {"rename nothing x -nocomplain", 1, "0", nullptr},
        {"proc tmp1 {} {}; proc tmp2 {} {}; proc keep {} {}; undef -glob TMP* -proc", 0, "tmp1 tmp2", nullptr},
        {"proc tmp1 {} {}; undef -glob tmp* -proc; setresult [is_proc tmp1]", 0, "0", nullptr},
        {"proc a {} {}; proc b {} {}; undef a b; setresult [is_proc a][is_proc b]", 0, "00", nullptr},
        // Built-in commands can be removed too.
        {"undef varname; is_command varname", 0, "0", nullptr},
        {"undef undef; is_command undef", 0, "0", nullptr},
        {"rename rename moved; moved moved rename; is_command rename", 0, "1", nullptr},
        {"proc a1 {} {}; proc a2 {} {}; proc b1 {} {}; clearprocs a*", 0, "2", nullptr},
        {"proc a1 {} {}; proc b1 {} {}; clearprocs; setresult [is_proc a1][is_proc b1]", 0, "00", nullptr},
        {"clearprocs -nocomplain", 0, "0", nullptr},
    });
    expectStatuses({{"undef -glob {}", 1}, {"undef nothing", 1}, {"undef nothing -nocomplain", 0}, {"rename a", 6},
                    {"undef", 6}});
}

TEST_F(DefineRemoveTest, RunningProceduresAreNeverRemoved) {
    ASSERT_EQ(run("proc inner {} {rename inner x}").status, 0);
    EXPECT_EQ(run("inner").status, 1);
    EXPECT_NE(var("errorMsg").find("Can't rename the active proc 'inner'"), std::string::npos) << var("errorMsg");
    // While child runs, parent is still waiting for it on the call chain, so removing parent would
    // take away a body that has yet to finish.
    ASSERT_EQ(run("proc parent {} {child}; proc child {} {undef parent}").status, 0);
    EXPECT_EQ(run("parent").status, 1);
    EXPECT_NE(var("errorMsg").find("Can't undef active proc's parent:'parent'"), std::string::npos)
        << var("errorMsg");
    ASSERT_EQ(run("proc self {} {undef self}").status, 0);
    EXPECT_EQ(run("self").status, 1);
    EXPECT_NE(var("errorMsg").find("Can't undef the active proc 'self'"), std::string::npos);
    // clearprocs inside a procedure removes every other procedure and keeps
    // the one that runs (and its callers), then the body goes on safely.
    ASSERT_EQ(run("proc other {} {}; proc sweeper {} {set n [clearprocs * -nocomplain]; setresult $n}").status, 0);
    ScriptOutcome r = run("sweeper");
    EXPECT_EQ(r.status, 0);
    // The count depends on the procedures left by the steps above, so this only checks that the
    // result is a plainly written number.
    EXPECT_EQ(r.result, std::to_string(std::stoi(r.result)));
    EXPECT_NE(yarelGetCommand(interp(), "sweeper"), nullptr);
    EXPECT_EQ(yarelGetCommand(interp(), "other"), nullptr);
    // Without complaints an active procedure is passed over.
    ASSERT_EQ(run("proc quiet {} {undef quiet -nocomplain; setresult after}").status, 0);
    EXPECT_EQ(run("quiet").result, "after");
    // The pattern matches the running procedure itself, so the skip must also work when names come
    // from a pattern.
    ASSERT_EQ(run("proc glob_self {} {undef -glob glob_* -nocomplain; setresult done}").status, 0);
    EXPECT_EQ(run("glob_self").result, "done");
    EXPECT_NE(yarelGetCommand(interp(), "glob_self"), nullptr);
}

}  // namespace
