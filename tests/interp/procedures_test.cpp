#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <string>

#include "host/command_libraries.h"
#include "interp/yarel.h"
#include "tests/kit/script_cases.h"

namespace {

// Removes a global variable from inside a procedure, as a command of
// another family could, while links to it may exist.
int drop_global(yarelInterp* interp, int argc, char** argv, void*) {
    if (argc != 2) return YAREL_ERROR;
    std::string name = std::string("::") + argv[1];
    return yarelUnsetVar(interp, name.c_str()) ? YAREL_OK : YAREL_ERROR;
}

class ProcInterp : public CoreInterpTest {
protected:
    void SetUp() override {
        CoreInterpTest::SetUp();
        yarelRegisterCommand(&interp, "drop_global", drop_global, nullptr, 0);
    }
    std::string global(const char* name) {
        std::string n = std::string("::") + name;
        yarelVar* v = yarelGetVar(&interp, n.c_str(), -1);
        return v && v->val ? v->val : "<none>";
    }
};

}  // namespace

TEST_F(ProcInterp, ParameterBinding) {
    ASSERT_EQ(run("proc p {a {b 2} args} {set ::got [set a]|[set b]|[set args]}"), YAREL_OK);
    EXPECT_EQ(result(), "");
    struct Case {
        const char* call;
        const char* got;
    } cases[] = {
        {"p 1", "1|2|"},
        {"p 1 3 4 5", "1|3|4 5"},
        {"p 1 3 {x y}", "1|3|x y"},
        {"p 1 3 {x y} z", "1|3|{x y} z"},
        {"p", "|2|"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run(c.call), YAREL_OK) << c.call;
        EXPECT_EQ(global("got"), c.got) << c.call;
    }
    // A last parameter not named args takes one word; the rest are ignored.
    ASSERT_EQ(run("proc q {a last} {set ::got [set last]}"), YAREL_OK);
    ASSERT_EQ(run("q 1 2 3"), YAREL_OK);
    EXPECT_EQ(global("got"), "2");
    // Empty items in the list take no argument.
    ASSERT_EQ(run("proc r {{} a {}} {set ::got [set a]}"), YAREL_OK);
    ASSERT_EQ(run("r first"), YAREL_OK);
    EXPECT_EQ(global("got"), "first");
    // Quoted and empty defaults.
    ASSERT_EQ(run("proc s {{a \"q w\"} {b {}}} {set ::got [set a]/[set b]/}"), YAREL_OK);
    ASSERT_EQ(run("s"), YAREL_OK);
    EXPECT_EQ(global("got"), "q w//");
    // A name given twice is one variable, set by each of its arguments in
    // turn; a name with the global prefix sets the global variable. Each
    // call runs twice, the second time in a frame made from a spare one.
    struct Repeated {
        const char* define;
        const char* call;
        const char* got;
    } repeated[] = {
        {"proc d {a a} {set ::got $a}", "d 1 2", "2"},
        {"proc d {a b a} {set ::got $a$b}", "d 1 2 3", "32"},
        {"proc d {a b a} {set ::got <$a$b>}", "d x", "<>"},
        {"proc d {::gv b} {set ::got $::gv/$b/[info exists gv]}", "d 5 6", "5/6/0"},
        {"proc d {a {a 9}} {set ::got $a}", "d 1", "9"},
    };
    for (const auto& c : repeated) {
        ASSERT_EQ(run("catch {undef d}"), YAREL_OK);
        ASSERT_EQ(run(c.define), YAREL_OK) << c.define;
        for (int pass = 0; pass < 2; pass++) {
            ASSERT_EQ(run(c.call), YAREL_OK) << c.define << " / " << c.call;
            EXPECT_EQ(global("got"), c.got) << c.define << " / " << c.call;
        }
    }
}

TEST_F(ProcInterp, CallsAfterCallsSeeFreshVariables) {
    // The records of a finished call's variables serve the next call: each
    // call must still start with only its parameters, whatever the last one
    // left (links to its variables, long values, other names, removed
    // variables, constants, deeper calls of itself).
    struct Case {
        const char* define;
        const char* calls;
        const char* result;
    } cases[] = {
        {"proc b {} {upvar 1 x y; set y 2}; proc a {v} {set x $v; b; return $x/$v}", "list [a 1] [a 7] [a 9]",
         "2/1 2/7 2/9"},
        {"proc a {v} {set w [string repeat $v 300]; return [string length $w]/$v}", "list [a ab] [a x] [a abc]",
         "300/ab 300/x 300/abc"},
        {"proc a {p q} {set z 1; return [info vars]}", "list [a 1 2] [a 3 4]", "{p q z} {p q z}"},
        {"proc a {x} {global g; set g $x; return [info exists x]}", "list [a 5] $g [a 6] $g", "1 5 1 6"},
        {"proc a {a b} {set ::r [list $a $b]; unset a; return [info exists a]}", "list [a 1 2] $r [a 3 4] $r",
         "0 {1 2} 0 {3 4}"},
        {"proc a {n} {if {< $n 1} {return 0}; set loc$n $n; return [+ $n [a [- $n 1]]]}", "list [a 5] [a 12]",
         "15 78"},
        {"proc a {x} {const kc 3; return [+ $x $kc]}", "list [a 1] [a 2]", "4 5"},
        {"proc a {x} {return [info exists y]$x}; proc b {y} {return [a $y]}", "list [b 1] [a 2] [b 3]", "01 02 03"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(run("catch {undef a}; catch {undef b}"), YAREL_OK);
        ASSERT_EQ(run(c.define), YAREL_OK) << c.define;
        ASSERT_EQ(run(c.calls), YAREL_OK) << c.define;
        EXPECT_EQ(result(), c.result) << c.define;
    }
}

TEST_F(ProcInterp, DefinitionErrorsAndDefaultsEvaluatedOnce) {
    EXPECT_EQ(run("proc p {{a b c}} {}"), YAREL_ERROR);
    EXPECT_NE(error_msg().find("proc: Invalid argument 'a b c'"), std::string::npos) << error_msg();
    EXPECT_EQ(yarelGetCommand(&interp, "p"), nullptr);
    EXPECT_EQ(run("proc p {} {}"), YAREL_OK);
    EXPECT_EQ(run("proc p {} {}"), YAREL_ERROR);
    EXPECT_NE(error_msg().find("proc: 'p' is already defined"), std::string::npos);
    EXPECT_EQ(run("proc set {} {}"), YAREL_ERROR);
    EXPECT_EQ(run("proc x {}"), YAREL_STOP);
    yarelCmd* cmd = yarelGetCommand(&interp, "p");
    ASSERT_NE(cmd, nullptr);
    EXPECT_EQ(cmd->flags, 1);

    // The bracketed default runs when proc runs, not at each call.
    run("set n first");
    ASSERT_EQ(run("proc cur {} {return $::n}"), YAREL_OK);
    ASSERT_EQ(run("proc d {{a at-[cur]}} {return $a}"), YAREL_OK);
    run("set n second");
    ASSERT_EQ(run("set r [d]"), YAREL_OK);
    EXPECT_EQ(result(), "at-first");
}

TEST_F(ProcInterp, RedefinitionReadsTheParametersFirst) {
    ASSERT_EQ(run("proc p {} {return old}"), YAREL_OK);
    // The bracketed default runs before the taken name is refused.
    EXPECT_EQ(run("proc p {{a [set ::ran yes]}} {}"), YAREL_ERROR);
    EXPECT_EQ(global("ran"), "yes");
    EXPECT_NE(error_msg().find("proc: 'p' is already defined"), std::string::npos) << error_msg();
    // A bad parameter list is reported as such, taken name or not.
    EXPECT_EQ(run("proc p {{a b c}} {}"), YAREL_ERROR);
    EXPECT_NE(error_msg().find("proc: Invalid argument 'a b c'"), std::string::npos) << error_msg();
    EXPECT_EQ(run("p"), YAREL_OK);
    EXPECT_EQ(result(), "old");
}

TEST_F(ProcInterp, ReturnCodes) {
    ASSERT_EQ(run("proc five {} {return 5; set ::after yes}"), YAREL_OK);
    EXPECT_EQ(run("set r [five]"), YAREL_OK);
    EXPECT_EQ(result(), "5");
    EXPECT_EQ(global("after"), "<none>");
    struct Case {
        const char* body;
        int status;
        const char* result;
    } cases[] = {
        {"return -code break", YAREL_BREAK, ""},
        {"return -code CONTINUE", YAREL_CONTINUE, ""},
        {"return -code error msg", YAREL_ERROR, "msg"},
        {"return v -code 5", YAREL_EXIT, "v"},
        {"return v -code", YAREL_OK, "v"},
        {"return -code 7", YAREL_GOTO, ""},
        {"return -code junk x", YAREL_OK, "x"},
        {"return", YAREL_OK, ""},
    };
    int i = 0;
    for (const auto& c : cases) {
        std::string name = "rc" + std::to_string(i++);
        ASSERT_EQ(run(("proc " + name + " {} {" + c.body + "}").c_str()), YAREL_OK);
        EXPECT_EQ(run(name.c_str()), c.status) << c.body;
        EXPECT_EQ(result(), c.result) << c.body;
    }
    EXPECT_EQ(run("return a b c d"), YAREL_STOP);
    // return at the top level ends the script with status 0.
    EXPECT_EQ(run("return top; set ::after yes"), YAREL_OK);
    EXPECT_EQ(global("after"), "<none>");
}

TEST_F(ProcInterp, RecursionStopsAtTheLevelLimit) {
    ASSERT_EQ(run("proc deep {} {set ::lvl [level]; deep}"), YAREL_OK);
    EXPECT_EQ(run("deep"), YAREL_ERROR);
    EXPECT_NE(error_msg().find("Stack overflow in proc 'deep' at level 1000 (check recursion)"), std::string::npos)
        << error_msg();
    EXPECT_EQ(global("lvl"), "1000");
    EXPECT_EQ(interp.callframe->level, 0);
    EXPECT_EQ(interp.callframe->vars != nullptr, true);
}

TEST_F(ProcInterp, LongProcedureNamesInMessages) {
    std::string name(3000, 'n');
    ASSERT_EQ(run(("proc " + name + " {} {" + name + "}").c_str()), YAREL_OK);
    EXPECT_EQ(run(name.c_str()), YAREL_ERROR);
    std::string msg = error_msg();
    EXPECT_EQ(msg.rfind("Stack overflow in proc 'nnn", 0), 0u) << msg.substr(0, 60);
    EXPECT_LE(msg.size(), 1023u);
}

TEST_F(ProcInterp, UplevelChoosesFrames) {
    ASSERT_EQ(run("proc inner {} {uplevel {set x 1}; uplevel 1 {set y 2}; set st [catchless]}"), YAREL_OK);
    ASSERT_EQ(run("proc outer {} {inner; set ::y_in_outer [set y]}"), YAREL_OK);
    ASSERT_EQ(run("proc catchless {} {return ok}"), YAREL_OK);
    EXPECT_EQ(run("outer"), YAREL_OK);
    EXPECT_EQ(global("x"), "1");
    EXPECT_EQ(global("y_in_outer"), "2");
    EXPECT_EQ(global("y"), "<none>");

    ASSERT_EQ(run("proc far {} {set ::st [uplevel @7 {set z 1}]}"), YAREL_OK);
    ASSERT_EQ(run("proc two {} {far}"), YAREL_OK);
    EXPECT_EQ(run("two"), YAREL_ERROR);
    EXPECT_NE(error_msg().find("uplevel: Callframe 7 not found at level 2 in far"), std::string::npos) << error_msg();
    ASSERT_EQ(run("proc lvl {} {uplevel @0 {set ::where [level]}; set ::after [level]}"), YAREL_OK);
    EXPECT_EQ(run("lvl"), YAREL_OK);
    EXPECT_EQ(global("where"), "0");
    EXPECT_EQ(global("after"), "1");
    EXPECT_EQ(run("uplevel 99999999999999999999 {set big 1}"), YAREL_OK);  // clamps to the root
    EXPECT_EQ(global("big"), "1");
    EXPECT_EQ(run("uplevel"), YAREL_STOP);
}

TEST_F(ProcInterp, UpvarForms) {
    run("set x 1; set arr(k) v");
    ASSERT_EQ(run("proc p {} {upvar x y; set y 5}"), YAREL_OK);
    EXPECT_EQ(run("p"), YAREL_OK);
    EXPECT_EQ(global("x"), "5");

    ASSERT_EQ(run("proc q {} {upvar ::made m; set m 9}"), YAREL_OK);
    EXPECT_EQ(run("q"), YAREL_OK);
    EXPECT_EQ(global("made"), "9");  // created in the target frame

    ASSERT_EQ(run("proc e {} {upvar arr(k) el; set ::seen [set el]; set el w}"), YAREL_OK);
    EXPECT_EQ(run("e"), YAREL_OK);
    EXPECT_EQ(global("seen"), "v");
    EXPECT_EQ(run("set arr(k)"), YAREL_OK);
    EXPECT_EQ(result(), "w");

    ASSERT_EQ(run("proc dup {} {set y 1; upvar x y}"), YAREL_OK);
    EXPECT_EQ(run("dup"), YAREL_ERROR);
    EXPECT_NE(error_msg().find("upvar: 'y' already exists"), std::string::npos) << error_msg();
    ASSERT_EQ(run("proc conflict {} {upvar 0 ::x y}"), YAREL_OK);
    ASSERT_EQ(run("proc c2 {} {conflict}"), YAREL_OK);
    EXPECT_EQ(run("c2"), YAREL_ERROR);
    EXPECT_NE(error_msg().find("Conflict between requested level 2"), std::string::npos) << error_msg();
    ASSERT_EQ(run("proc badsub {} {upvar arr() y}"), YAREL_OK);
    EXPECT_EQ(run("badsub"), YAREL_ERROR);
    EXPECT_NE(error_msg().find("Invalid array subscript 'arr()'"), std::string::npos) << error_msg();
    EXPECT_EQ(run("upvar -nocomplain"), YAREL_STOP);

    // A whole array through a link shares its table.
    ASSERT_EQ(run("proc a {} {upvar arr local; set local(n) new}"), YAREL_OK);
    EXPECT_EQ(run("a"), YAREL_OK);
    EXPECT_EQ(run("set arr(n)"), YAREL_OK);
    EXPECT_EQ(result(), "new");
    // A plain caller variable written as an array through a link becomes one.
    run("set plain 1");
    ASSERT_EQ(run("proc b {} {upvar plain pl; set pl(1) one}"), YAREL_OK);
    EXPECT_EQ(run("b"), YAREL_OK);
    EXPECT_EQ(run("set plain(1)"), YAREL_OK);
    EXPECT_EQ(result(), "one");
}

TEST_F(ProcInterp, LinksStaySafeWhenTheTargetGoes) {
    run("set g 1");
    ASSERT_EQ(run("proc p {} {upvar g y; drop_global g; set ::after [set y]; set y 2; set y}"), YAREL_OK);
    EXPECT_EQ(run("p"), YAREL_OK);
    EXPECT_EQ(result(), "2");
    EXPECT_EQ(global("after"), "1");
    EXPECT_EQ(global("g"), "<none>");
    // A whole array removed by force while a link shares its table: the
    // link forgets the table and becomes a plain variable of its own.
    run("set arr(1) a");
    yarelRegisterCommand(&interp, "force_global",
                         [](yarelInterp* in, int, char** argv, void*) -> int {
                             std::string name = std::string("::") + argv[1];
                             return yarelForceUnsetVar(in, name.c_str());
                         },
                         nullptr, 0);
    ASSERT_EQ(run("proc q {} {upvar arr l; force_global arr; set l(2) b; set l(2)}"), YAREL_OK);
    EXPECT_EQ(run("q"), YAREL_OK);
    EXPECT_EQ(result(), "b");
    EXPECT_EQ(global("arr"), "<none>");
}

TEST_F(ProcInterp, GlobalAndStatic) {
    ASSERT_EQ(run("proc p {v} {global g -value $v; set ::seen [set g]}"), YAREL_OK);
    EXPECT_EQ(run("p 7"), YAREL_OK);
    EXPECT_EQ(global("seen"), "7");
    EXPECT_EQ(result(), "7");
    EXPECT_EQ(run("p 9"), YAREL_OK);
    EXPECT_EQ(global("g"), "7");
    ASSERT_EQ(run("proc two {} {global ::a b; set a 1; set b 2; return ok}"), YAREL_OK);
    EXPECT_EQ(run("two"), YAREL_OK);
    EXPECT_EQ(global("a"), "1");
    EXPECT_EQ(global("b"), "2");
    EXPECT_EQ(run("global g"), YAREL_ERROR);  // at the top level the link would be the global itself
    EXPECT_EQ(result(), "0");
    EXPECT_EQ(run("global"), YAREL_STOP);

    ASSERT_EQ(run("proc counter {} {static n 0; set n [set n]x; static n; set n}"), YAREL_OK);
    EXPECT_EQ(run("counter"), YAREL_OK);
    EXPECT_EQ(result(), "0x");
    EXPECT_EQ(run("counter"), YAREL_OK);
    EXPECT_EQ(result(), "0xx");
    EXPECT_EQ(run("::counter"), YAREL_OK);  // the same static when called as ::counter
    EXPECT_EQ(result(), "0xxx");
    yarelVar* g = yarelGetVar(&interp, "::counter::n", -1);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->is_protected, 1);
    EXPECT_EQ(yarelCountLinksTo(g), 0);  // the call's link went with its frame

    // The static and its link are protected against `unset`.
    ASSERT_EQ(run("proc tryunset {} {static n 0; unset n}"), YAREL_OK);
    EXPECT_EQ(run("tryunset"), YAREL_ERROR);
    EXPECT_EQ(run("unset ::tryunset::n"), YAREL_ERROR);
    EXPECT_EQ(global("tryunset::n"), "0");

    ASSERT_EQ(run("proc drop {} {static n -unset}"), YAREL_OK);
    EXPECT_EQ(run("drop"), YAREL_ERROR);
    EXPECT_NE(error_msg().find("static: Variable 'n' not found"), std::string::npos) << error_msg();
    ASSERT_EQ(run("proc counter2 {} {static n 0; static n -unset}"), YAREL_OK);
    EXPECT_EQ(run("counter2"), YAREL_OK);
    EXPECT_EQ(yarelGetVar(&interp, "::counter2::n", -1), nullptr);
    ASSERT_EQ(run("proc ns {} {set plain 1; static plain -unset}"), YAREL_OK);
    EXPECT_EQ(run("ns"), YAREL_ERROR);
    EXPECT_NE(error_msg().find("Can't unset non-static variable 'plain'"), std::string::npos) << error_msg();

    // At the top level a static is the plain global.
    EXPECT_EQ(run("static top 5"), YAREL_OK);
    EXPECT_EQ(global("top"), "5");
    EXPECT_EQ(run("static top 6"), YAREL_OK);
    EXPECT_EQ(global("top"), "5");
    run("set tarr(1) x");
    EXPECT_EQ(run("static tarr 1"), YAREL_ERROR);
    EXPECT_NE(error_msg().find("Can't assign to variable tarr of type array"), std::string::npos) << error_msg();
}

TEST_F(ProcInterp, GlobalValuePairWithoutNames) {
    // "-value" and its value are set aside even when no name is left: no
    // variable is made of either word.
    EXPECT_EQ(run("global -value 7"), YAREL_OK);
    EXPECT_EQ(result(), "1");
    EXPECT_EQ(yarelFindVarInFrame(interp.callframe, "-value"), nullptr);
    EXPECT_EQ(yarelFindVarInFrame(interp.callframe, "7"), nullptr);
    EXPECT_EQ(yarelFindVarInFrame(interp.callframe, "@0"), nullptr);
}

TEST_F(ProcInterp, IsActiveAndLevel) {
    ASSERT_EQ(run("proc inner {} {set ::in_inner [is_active p]}"), YAREL_OK);
    ASSERT_EQ(run("proc p {} {set ::in_p [is_active p]; set ::lv [level]; inner}"), YAREL_OK);
    EXPECT_EQ(run("p"), YAREL_OK);
    EXPECT_EQ(global("in_p"), "1");
    EXPECT_EQ(global("in_inner"), "2");
    EXPECT_EQ(global("lv"), "1");
    EXPECT_EQ(run("is_active p"), YAREL_OK);
    EXPECT_EQ(result(), "0");
    EXPECT_EQ(run("level"), YAREL_OK);
    EXPECT_EQ(result(), "0");
    EXPECT_EQ(run("is_active"), YAREL_OK);
    EXPECT_EQ(result(), "0");
}

TEST_F(ProcInterp, ProcedureRemovingItselfWhileRunning) {
    // The body goes on from its own copy of the data after its command is gone.
    ASSERT_EQ(run("proc selfdrop {} {drop_cmd selfdrop; set ::after yes}"), YAREL_OK);
    yarelRegisterCommand(&interp, "drop_cmd",
                         [](yarelInterp* in, int argc, char** argv, void*) -> int {
                             return argc == 2 && yarelUnregisterCommand(in, argv[1]) ? YAREL_OK : YAREL_ERROR;
                         },
                         nullptr, 0);
    EXPECT_EQ(run("selfdrop"), YAREL_OK);
    EXPECT_EQ(global("after"), "yes");
    EXPECT_EQ(yarelGetCommand(&interp, "selfdrop"), nullptr);
}
