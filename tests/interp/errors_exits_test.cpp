// `error`, `try`, `catch`, `die`, `exit` and `stop`, and how their
// statuses travel through loops and procedures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interp/commands/errors_exits.h"
#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"

// Checks how a script ends early and who may stop that: scripts raise a status, and the tests
// compare the status, the result, the console text and the error variables left behind. The
// statuses seen are 1 for an error, 3 for break, 5 for exit and die, 6 for stop and 7 for goto; 6
// also answers a call with too few words. A catch turns whatever status its script ends with into
// its result, while try handles errors and stops and lets the others pass. The quiet tests keep
// one interpreter over several runs, so error variables carry over between them.
TEST(Error, MessageCodeAndStatus) {
    // The third word becomes the status. Text that is not a number counts as 0, so "error oops
    // info abc" ends with status 0 although its result is still the message.
    expectScriptCases({
        {"error oops", 1, "oops", ""},
        {"error oops info 3", 3, "oops", ""},
        {"error oops info abc", 0, "oops", ""},
        {"error oops info -2", -2, "oops", ""},
        {"error", 6, "", nullptr},
    });
    expectVarCases({
        {"error oops", 1, "errorMsg", "oops"},
        {"error oops info 3", 3, "errorCode", "3"},
        {"error oops info 3", 3, "errorInfo", "info"},
        {"error oops info 3 line12", 3, "errorLine", "line12"},
        {"proc f {} {error inner}; f", 1, "errorMsg", "inner"},
    });
}

// The status of the inner script becomes the result, and catch itself ends with 0. A break caught
// this way no longer reaches the loop around it: in the while row the count goes on to 3, where
// the break outside the catch ends the loop.
TEST(Catch, StatusAsResult) {
    expectScriptCases({
        {"catch {error boom}", 0, "1", ""},
        {"catch {set x 5} v", 0, "0", nullptr},
        {"catch {break}", 0, "3", nullptr},
        {"catch {exit 9}", 0, "5", nullptr},
        {"catch {stop}", 0, "6", nullptr},
        {"catch {goto x}", 0, "7", nullptr},
        {"catch {proc f {} {stop}; f}", 0, "6", nullptr},
        {"catch", 6, "", nullptr},
    });
    // The variable gets the script's result or its error message. When a script fails without a
    // result, the text depends on whether a global errorMsg exists: if so, errorMsg is emptied and
    // one fixed text is stored, otherwise another.
    expectVarCases({
        {"catch {set x 5} v", 0, "v", "5"},
        {"catch {error boom} v", 0, "v", "boom"},
        {"catch {error boom} v", 0, "errorMsg", "boom"},
        // A failing script that leaves no result.
        {"set ::errorMsg old; catch {stop} v", 0, "v", "catch: Exception trapped setting variable arg"},
        {"set ::errorMsg old; catch {stop} v", 0, "errorMsg", ""},
        {"catch {stop} v", 0, "v", "catch: Exception accessing errorMsg"},
        {"catch {set x {}} v", 0, "v", ""},
        {"set ::errorCode 9; catch {set x 1}", 0, "errorCode", "0"},
        {"set ::errorInfo old; catch {set x 1}", 0, "errorInfo", ""},
        {"set n 0; while 1 {incr n; catch {break}; if {> $n 2} {break}}", 0, "n", "3"},
    });
}

TEST(Catch, QuietKeepsTheReportFromTheConsole) {
    YarelScript script;
    // The loud run comes first to show that this error does reach the console; without it, the
    // empty output below would prove nothing.
    ScriptOutcome loud = script.run("catch {switch x {a b}} v");
    EXPECT_NE(loud.output.find("No matching case for 'x'"), std::string::npos) << loud.output;
    ScriptOutcome quiet = script.run("catch {switch y {a b}} v -quiet");
    EXPECT_EQ(quiet.output, "");
    EXPECT_EQ(quiet.result, "1");
    EXPECT_EQ(script.var("errorMsg"), "");
    // -quiet as word 2 is both the variable name and the option.
    quiet = script.run("catch {switch z {a b}} -quiet");
    EXPECT_EQ(quiet.output, "");
    EXPECT_EQ(script.var("-quiet"), "catch: Exception trapped setting variable arg");
}

TEST(Try, TrapsErrorsAndStops) {
    // An error raised by the handler becomes the outcome of the whole try, so the third row ends
    // with b. The return passes through as well and leaves f before r is set, giving 4.
    expectScriptCases({
        {"try {error boom} catch {set r caught}", 0, "caught", nullptr},
        {"try {stop} catch {set r caught}", 0, "caught", nullptr},
        {"try {error a} catch {error b}", 1, "b", nullptr},
        {"try {set x ok} catch {set r caught}", 0, "ok", nullptr},
        // Other statuses pass unchanged and the handler does not run.
        {"try {break} catch {set r caught}", 3, "", nullptr},
        {"try {exit 2} catch {set r caught}", 5, "2", nullptr},
        {"try {goto L} catch {set r caught}", 7, "L", nullptr},
        {"proc f {} {try {return 4} catch {set r caught}; set r after}; f", 0, "4", nullptr},
        {"try {x} catch", 6, "", nullptr},
    });
    // Unlike catch, try lets the break through to the loop, which therefore ends with n at 1.
    expectVarCases({
        {"try {break} catch {set r caught}", 3, "r", "<unset>"},
        {"set n 0; while 1 {incr n; try {break} catch {}}", 0, "n", "1"},
        // errorCode, errorInfo and errorLine are reset in the current frame:
        // inside a procedure these are local variables.
        {"set ::errorCode 5; proc f {} {try {set x 1} catch {}; set ::local $errorCode}; f", 0, "local", "0"},
        {"set ::errorCode 5; proc f {} {try {set x 1} catch {}}; f", 0, "errorCode", "5"},
        {"set errorInfo old; try {set x 1} catch {}", 0, "errorInfo", ""},
        {"try {error e} catch {set m $::errorMsg}", 0, "m", "e"},
    });
    YarelScript script;
    // Four words are enough, but the third is not "catch": this is an error with status 1 and a
    // report, not the 6 given for missing words.
    EXPECT_EQ(script.run("try {x} cat {y}").status, 1);
    EXPECT_EQ(script.var("errorMsg"), "try: Error: Syntax is: try {code} catch {code} at level 0 in root\r\n");
}

TEST(Try, Quiet) {
    YarelScript script;
    ScriptOutcome loud = script.run("try {switch x {a b}} catch {set r 1}");
    EXPECT_NE(loud.output.find("No matching case for 'x'"), std::string::npos) << loud.output;
    ScriptOutcome quiet = script.run("try {switch y {a b}} catch {set r 1} -quiet");
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.output, "");
    // Quiet holds the report back from the console but not from errorMsg, where a handler can
    // still read it.
    EXPECT_EQ(script.var("errorMsg"), "switch: No matching case for 'y' at level 0 in root\r\n");
    // The handler runs quietly too.
    quiet = script.run("try {error a} catch {switch q {a b}} x -quiet");
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.output, "");
    // Only the first report is held back.
    ScriptOutcome second = script.run("try {catch {switch one {a b}}; switch two {a b}} catch {} -quiet");
    // The inner catch has no -quiet of its own, so it is the option of the outer try that holds
    // back this report, and it is used up by the time the second switch fails.
    EXPECT_EQ(second.output.find("'one'"), std::string::npos) << second.output;
    EXPECT_NE(second.output.find("'two'"), std::string::npos) << second.output;
}

// For die the message goes to the console with a line end added, and the result stays empty unless
// -code gives one. Braces keep the backslash sequences unread until die expands them itself. For
// exit the first word is the result. The rows with notreached show that loops and procedures do
// not absorb these statuses: exit 4 inside while and f still ends the script with 4.
TEST(DieExitStop, EndTheScript) {
    expectScriptCases({
        {"die {bye\\n}", 5, "", "bye\n\r\n"},
        {"die {tab\\there}", 5, "", "tab\there\r\n"},
        {"die msg -code 7", 5, "7", "msg\r\n"},
        {"die msg -code", 5, "", "msg\r\n"},
        {"die", 5, "", ""},
        {"exit", 5, "", ""},
        {"exit 3", 5, "3", ""},
        {"exit 3 4", 5, "3", ""},
        {"stop", 6, "", ""},
        {"stop now please", 6, "", ""},
        {"proc f {} {while 1 {exit 4}}; f; set r notreached", 5, "4", nullptr},
        {"proc f {} {loop 5 {stop}}; f; set r notreached", 6, "", nullptr},
        {"foreach a {1 2} {die out}; set r notreached", 5, "", "out\r\n"},
        {"try {stop} catch {set r trapped}", 0, "trapped", nullptr},
    });
}
