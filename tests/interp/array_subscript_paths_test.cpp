// An element read $a($name) whose subscript is one plain variable takes a
// quick path past the evaluation of the subscript; the same read spelled
// $a(${name}) always goes through the evaluation. Where the quick path
// answers, both spellings must agree; where it does not (a missing, empty or
// non-plain subscript variable), the evaluation's own messages come out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/kit/script_fixture.h"

namespace {

TEST(ArraySubscriptPaths, PlainVariableSubscriptReadsAsTheEvaluationDoes)
{
    struct Case {
        const char* what;
        const char* quick;    // $a($k)
        const char* through;  // $a(${k})
    };
    const std::vector<Case> cases = {
        {"element there", "set a(7) seven; set k 7; puts $a($k)", "set a(7) seven; set k 7; puts $a(${k})"},
        {"value with blanks", "set a(x\\ y) spaced; set k {x y}; puts $a($k)",
         "set a(x\\ y) spaced; set k {x y}; puts $a(${k})"},
        {"name with digits and _", "set a(q) Q; set _k2 q; set a($_k2)", "set a(q) Q; set _k2 q; set a(${_k2})"},
        {"element missing", "set a(1) one; set k 2; puts $a($k)", "set a(1) one; set k 2; puts $a(${k})"},
        {"not an array", "set a 5; set k 1; puts $a($k)", "set a 5; set k 1; puts $a(${k})"},
        {"changing in a loop",
         "for {set i 0} {< $i 4} {incr i} {set a($i) [* $i $i]}; set s {}; "
         "for {set i 0} {< $i 4} {incr i} {append s $a($i),}; set s",
         "for {set i 0} {< $i 4} {incr i} {set a($i) [* $i $i]}; set s {}; "
         "for {set i 0} {< $i 4} {incr i} {append s $a(${i}),}; set s"},
        {"inside a procedure", "proc f {k} {set a($k) v$k; return $a($k)}; f 3",
         "proc f {k} {set a($k) v$k; return $a(${k})}; f 3"},
        {"through a global link", "set g 4; set a(4) four; proc f {} {global g a; return $a($g)}; f",
         "set g 4; set a(4) four; proc f {} {global g a; return $a(${g})}; f"},
        {"in a quoted word", "set a(2) two; set k 2; puts \"<$a($k)>\"",
         "set a(2) two; set k 2; puts \"<$a(${k})>\""},
    };
    for (const Case& c : cases) {
        YarelScript quick, through;
        const ScriptOutcome q = quick.run(c.quick);
        const ScriptOutcome t = through.run(c.through);
        EXPECT_EQ(q.status, t.status) << c.what;
        EXPECT_EQ(q.result, t.result) << c.what;
        EXPECT_EQ(q.output, t.output) << c.what;
        EXPECT_EQ(quick.var("::errorMsg"), through.var("::errorMsg")) << c.what;
    }
}

TEST(ArraySubscriptPaths, SubscriptVariablesTheQuickPathLeavesToTheEvaluation)
{
    expectScriptCases({
        {"set a(1) one; catch {puts $a($nosuch)} r; set r", 0, "catch: Exception trapped setting variable arg",
         "(11738) eval: No variable 'nosuch' at level 0 in root near term:\r\n' $nosuch'\r\n"
         "eval: Error parsing array subscript '$nosuch' at level 0 in root \r\n"
         "(11627) eval: No variable reference to 'a' at level 0 in root \r\n"},
        {"set a(1) one; set k {}; catch {puts $a($k)} r; set r", 0, "catch: Exception trapped setting variable arg",
         "eval: Error parsing array subscript '$k' at level 0 in root \r\n"
         "(11627) eval: No variable reference to 'a' at level 0 in root \r\n"},
        // An array as the subscript reads as its value text.
        {"set a(<array>) seen; set k(1) z; set a($k)", 0, "seen", ""},
    });
}

}  // namespace
