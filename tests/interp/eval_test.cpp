/*
 * Runs short scripts through the evaluator and checks the status, result and output of each, and
 * in many tests also what the interpreter keeps afterwards: variables, the frame level and the
 * nesting counters. Scripts call three small test commands, which have to be registered again on
 * every fresh interpreter. Tables of cases go through one helper that restarts before each row,
 * while the other tests call the evaluator directly and build on the state of their earlier runs.
 * Tests that replace a hook or switch on tracing put things back by hand before they end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <cstring>
#include <string>
#include <vector>

#include "support/stack.h"
#include "tests/kit/script_fixture.h"

namespace {

// Test command: prints its word count and its words joined by "|", and
// leaves the words joined by blanks as its result.
int emit(yarelInterp* interp, int argc, char** argv, void*) {
    // argv[0] is the command's own name, so the words start at 1. The bar keeps word borders
    // visible where the result loses them: for the words "x" and "y z" this prints "2:x|y z",
    // while the result is "x y z".
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) joined += "|";
        joined += argv[i];
    }
    printf("%d:%s\n", argc - 1, joined.c_str());
    std::string result;
    for (int i = 1; i < argc; ++i) result += (i > 1 ? " " : "") + std::string(argv[i]);
    yarelSetResult(interp, result.c_str(), 0);
    return YAREL_OK;
}

// Test command: registers 600 commands while it runs (the table moves).
int grow(yarelInterp* interp, int, char**, void*) {
    // The names run from grown0 to grown599, and each runs emit, so a test can call the last one
    // and ask for the first to see that both ends of the table survived.
    for (int i = 0; i < 600; ++i) {
        std::string name = "grown" + std::to_string(i);
        yarelRegisterCommand(interp, name.c_str(), emit, nullptr, 0);
    }
    yarelSetResult(interp, "grew", 0);
    return YAREL_OK;
}

// Test command: removes the procedure named by its word while that
// procedure is running.
int remove_command(yarelInterp* interp, int argc, char** argv, void*) {
    // The count includes the command's name, so 2 means exactly one word was given.
    if (argc != 2) return yarelArityError(interp, argc, argv);
    yarelSetResult(interp, yarelUnregisterCommand(interp, argv[1]) ? "removed" : "missing", 0);
    return YAREL_OK;
}

// Commands belong to the interpreter passed in, so this has to run again after every restart().
void add_test_commands(yarelInterp* interp) {
    yarelRegisterCommand(interp, "emit", emit, nullptr, 0);
    yarelRegisterCommand(interp, "grow", grow, nullptr, 0);
    yarelRegisterCommand(interp, "remove_command", remove_command, nullptr, 0);
}

class EvalTest : public ScriptTest {
protected:
    void SetUp() override { add_test_commands(interp()); }

    // Each case on a fresh interpreter, with verbose error output as given.
    void expectCases(const std::vector<ScriptCase>& cases, int verbose = 1) {
        for (const ScriptCase& c : cases) {
            // A fresh interpreter keeps the variables and procedures of one row from reaching the
            // next.
            restart();
            add_test_commands(interp());
            // The level is left in place after the last row, so a run() later in the same test
            // still works under it.
            opt_verbose = (int16_t)verbose;
            ScriptOutcome r = run(c.script);
            EXPECT_EQ(r.status, c.status) << "script: " << c.script << "\noutput: " << r.output;
            EXPECT_EQ(r.result, c.result) << "script: " << c.script;
            // A null output means the row does not care what was printed, while "" demands
            // silence.
            if (c.output) {
                EXPECT_EQ(r.output, c.output) << "script: " << c.script;
            }
        }
    }
};

}  // namespace

TEST_F(EvalTest, WordsAndSubstitution) {
    // In "$$p" the inner $p gives a, and $a then gives 7. Expanding the list "a {} c" yields three
    // words with the empty one kept, but expanding an empty list adds no word at all. A backslash
    // stops the substitution and stays in the word, and # opens a comment only where a command
    // could start.
    expectCases({
        {"set a 5; emit $a", 0, "5", "1:5\n"},
        {"set a 5; emit \"x$a y\"", 0, "x5 y", "1:x5 y\n"},
        {"set a 5; emit {x$a}", 0, "x$a", "1:x$a\n"},
        {"set a 5; emit [set a]", 0, "5", "1:5\n"},
        {"emit [12] x[3]y", 0, "12 x3y", "2:12|x3y\n"},
        {"set a 5; emit abc$a[set a]def", 0, "abc55def", "1:abc55def\n"},
        {"set p a; set a 7; emit $$p", 0, "7", "1:7\n"},
        {"set {my var} 3; emit ${my var}", 0, "3", "1:3\n"},
        {"set {a(1 2)} x; emit $a(1 2)", 0, "x", "1:x\n"},
        {"set i 2; set a(2) two; emit $a($i)", 0, "two", "1:two\n"},
        {"set l {a {} c}; emit {*}$l", 0, "a {} c", "3:a|{}|c\n"},
        {"set l {}; emit {*}$l x", 0, "x", "1:x\n"},
        {"emit {*}{x {y z}}", 0, "x y z", "2:x|y z\n"},
        {"emit \\$x \"\\$x\" a\\ b", 0, "\\$x \\$x a\\ b", "3:\\$x|\\$x|a\\ b\n"},
        {"emit a;emit b\n# comment\nemit c", 0, "c", "1:a\n1:b\n1:c\n"},
        {"emit a #notacomment; # comment", 0, "a #notacomment", "2:a|#notacomment\n"},
        {"", 0, "", ""},
        {"# only\n\n", 0, "", ""},
    });
}

TEST_F(EvalTest, NumbersAsCommands) {
    // A number used as a command returns its own text unchanged, so "+.5" is not rewritten as 0.5.
    // Verbosity 0 keeps the failing rows from printing a report.
    expectCases(
        {
            {"42", 0, "42", ""},
            {"-3.5", 0, "-3.5", ""},
            {"+.5", 0, "+.5", ""},
            {"1e5", 1, "", ""},
            {"1.2.3", 1, "", ""},
            {"+- 1", 1, "", ""},  // a sign without digits is no number (and "-" is a command)
        },
        0);
}

TEST_F(EvalTest, StatusesTravelOut) {
    // A break inside brackets still hands over its value, so a, x and b join to "axb" and the
    // script goes on. A continue or an error there abandons the outer command and the rest of the
    // script, leaving its own value as the result.
    expectCases({
        {"return 5; emit no", 0, "5", ""},
        {"proc p {} {return 5; emit no}; emit [p]", 0, "5", "1:5\n"},
        {"emit a[return -code break x]b", 0, "axb", "1:axb\n"},
        {"emit a[return -code continue x]b; emit no", 4, "x", ""},
        {"emit [return -code error bad]; emit no", 1, "bad", ""},
        {"return -code stop", 6, "", ""},
        // A return inside a control-flow body travels up through the command
        // as 2: the top level makes it 0, a procedure call makes it 0.
        {"if 1 {return 5}; emit no", 0, "5", ""},
        {"proc p {} {if 1 {return 6}; emit no}; emit [p]", 0, "6", "1:6\n"},
        {"emit a[if 1 {return r}]b", 0, "arb", "1:arb\n"},
    }, 0);
    ScriptOutcome r = run("emit [return -code break x]");
    // The break does not reach the status of the run, but it can still be read here after the
    // outer emit has finished.
    EXPECT_EQ(interp()->last_code, YAREL_BREAK);
    EXPECT_EQ(r.status, 0);
}

TEST_F(EvalTest, GlobalCommandWordRunsInTheRootFrame) {
    // ::set writes x in the root frame although p is running, while the plain set makes y local to
    // p, so y is gone once p returns. The level of 1 shows that p's frame became current again
    // after the :: command.
    ScriptOutcome r = run("proc p {} {::set x 1; set y 2; level}; p");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "1");
    EXPECT_EQ(var("x"), "1");
    EXPECT_EQ(var("y"), "<unset>");
    EXPECT_EQ(interp()->callframe->level, 0);
    EXPECT_EQ(run("proc q {} {::level}; q").result, "0");
    // The procedure's frame is current again after a failing :: command.
    EXPECT_EQ(run("proc f {} {catch {::set}; catch {::nosuch}; level}; f").result, "1");
}

TEST_F(EvalTest, UnknownWords) {
    opt_verbose = 1;
    ScriptOutcome missing = run("foo 1 2");
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.output,
              "eval: Command, proc or sub 'foo' was not found at level 0 in root (autoexec is OFF) \r\n");

    // The procedure named unknown receives the whole command, name first, with {2 3} still
    // grouped. $args is a single word, hence the count of 1, and the procedure's own status and
    // result replace the failure.
    ScriptOutcome unknown = run("proc unknown {args} {emit $args; return handled}; foo 1 {2 3}");
    EXPECT_EQ(unknown.status, 0);
    EXPECT_EQ(unknown.output, "1:foo 1 {2 3}\n");
    EXPECT_EQ(unknown.result, "handled");

    // Autoexec on without an exec command: the same report, never a crash.
    restart();
    // The restart has dropped the unknown procedure, which would otherwise take nosuchprogram and
    // end with status 0.
    const yarelCmdHandler saved = yarelHooks.exec;
    yarelHooks.exec = nullptr;
    opt_autoexec = 1;
    ScriptOutcome noexec = run("nosuchprogram x");
    opt_autoexec = 0;
    yarelHooks.exec = saved;
    EXPECT_EQ(noexec.status, 1);
    EXPECT_NE(noexec.output.find("'nosuchprogram' was not found"), std::string::npos);
}

TEST_F(EvalTest, AutoexecRunsTheExecHandler) {
    // The hook is a plain function pointer, so its lambda cannot capture a local and the words go
    // to a static. Clearing it keeps a repeated run in the same process from seeing old words.
    static std::vector<std::string> seen;
    seen.clear();
    const yarelCmdHandler saved = yarelHooks.exec;
    yarelHooks.exec = [](yarelInterp* in, int argc, char** argv, void* priv) -> int {
        EXPECT_EQ(priv, nullptr);
        seen.assign(argv, argv + argc);
        yarelSetResult(in, "ran", 0);
        return YAREL_OK;
    };
    opt_autoexec = 1;
    ScriptOutcome r = run("someprogram a b; emit after");
    opt_autoexec = 0;
    yarelHooks.exec = saved;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(seen, (std::vector<std::string>{"someprogram", "a", "b"}));
    EXPECT_EQ(r.output, "1:after\n");
}

TEST_F(EvalTest, UndefinedVariable) {
    opt_verbose = 1;
    // The first command has already printed when the second fails. Its emit never runs, because
    // the words are substituted before the call, and the report quotes the script from its start
    // up to the failing variable.
    ScriptOutcome r = run("emit before; emit $nosuch after");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.result, "");
    EXPECT_EQ(r.output,
              "1:before\n(11738) eval: No variable 'nosuch' at level 0 in root near term:\r\n' "
              "emit before; emit $nosuch'\r\n");
    // Quiet reports show nothing, not even the place.
    error_quiet_once = 1;
    // Verbosity is still 1, so the silence comes from error_quiet_once alone.
    ScriptOutcome quiet = run("emit $nosuch");
    EXPECT_EQ(quiet.status, 1);
    EXPECT_EQ(quiet.output, "");
}

TEST_F(EvalTest, MalformedTokenIsASyntaxError) {
    opt_verbose = 0;
    // With nothing printed at verbosity 0, the failure can be seen only in the status and in
    // errorCode and errorMsg.
    for (const char* script : {"emit $(x)", "emit ${open", "emit {*} $x"}) {
        ScriptOutcome r = run(script);
        EXPECT_EQ(r.status, 1) << script;
        EXPECT_EQ(r.output, "") << script;
        EXPECT_EQ(var("errorCode"), "1") << script;
        EXPECT_EQ(var("errorMsg"), "Syntax error") << script;
    }
    opt_verbose = 1;
    EXPECT_EQ(run("set x 1; emit $(x)").output, "eval: Parse error in root near term:\r\n'set x 1; emit $(x)'...: Syntax error\r\n");
}

TEST_F(EvalTest, WordsOnlyGathersTheFirstCommand) {
    run("set a 5");
    // With 1 as the last argument the words are gathered and not run, so x need not be a command.
    // $a becomes 5, the braces around "b c" stay to keep it one word, and \t turns into a tab.
    EXPECT_EQ(yarelEval(interp(), "x $a {b c} d\\te; emit no", 1), 0);
    EXPECT_STREQ(interp()->result, "x 5 {b c} d\te");
}

TEST_F(EvalTest, Subst) {
    // Each option switches off one kind of substitution. An undefined variable gives empty text
    // with status 0 here, whereas as a command word it fails. The rows "a[]b" and "cost $" pin
    // down what is left of an empty bracket and a lone dollar.
    expectCases({
        {"set a 5; subst {$a [set a]}", 0, "5 5", nullptr},
        {"subst -nocommands {[x]}", 0, "[x]", nullptr},
        {"set a 5; subst -novariables {$a}", 0, "$a", nullptr},
        {"set a {x\\ty}; subst {$a}", 0, "x\ty", nullptr},
        {"set a {x\\ty}; subst -nobackslashes {${a}}", 0, "x\\ty", nullptr},
        {"subst {$nosuch}", 0, "", nullptr},
        {"subst {a[]b}", 0, "a]b", nullptr},
        {"subst {cost $}", 0, "cost ", nullptr},
        {"subst", 6, "", nullptr},
    }, 0);
}

TEST_F(EvalTest, TraceShowsCallsAndReturns) {
    interp()->trace_on = 1;
    char* names[1] = {strdup("emit")};
    interp()->trace_names = names;
    interp()->trace_count = 1;
    ScriptOutcome r = run("emit a {b c}; set x 1");
    // names is a local array and its string is freed below, so the interpreter has to let go of
    // both first.
    interp()->trace_on = 0;
    interp()->trace_names = nullptr;
    interp()->trace_count = 0;
    free(names[0]);
    std::string out = r.output;
    // Each pass removes one blank from a pair until no pair is left, so four blanks in a row take
    // three passes to become one.
    for (size_t i; (i = out.find("  ")) != std::string::npos;) out.erase(i, 1);  // cleared line ends
    EXPECT_NE(out.find("Exec 0 (0)> 'emit a {b c}'"), std::string::npos) << out;
    EXPECT_NE(out.find("Retn 0 (0)> 'emit' -> 'a b c'"), std::string::npos) << out;
    EXPECT_EQ(out.find("set x"), std::string::npos) << out;
}

TEST_F(EvalTest, StackTraceNamesTheFailingCommandAndItsCallers) {
    opt_verbose = 1;
    opt_stacktrace = 1;
    // The alias fails because its target does not exist. The trace shows words after substitution,
    // so nosuch$x appears as nosuch7.
    ScriptOutcome r = run("proc p {x} {alias new nosuch$x}; p 7");
    opt_stacktrace = 0;
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find("   At: alias {new} {nosuch7}"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("   In: p {7}"), std::string::npos) << r.output;
    // The recorded calls must be unwound on the failing path too, or they would show up in later
    // traces.
    EXPECT_EQ(yarelTraceStackDepth(), 0);
}

TEST_F(EvalTest, CommandTableMayGrowWhileAHandlerRuns) {
    // grown599 runs emit, so it prints its own line and returns x. is_command then gives 1, and
    // the outer emit prints both as "2:x|1".
    ScriptOutcome r = run("grow; emit [grown599 x] [is_command grown0]");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "1:x\n2:x|1\n");
}

TEST_F(EvalTest, RunningProcedureMayBeRemoved) {
    // The rest of the body and the parameter n have to outlive the removal: emit still sees 3 and
    // the return still gives done. Only the name is gone afterwards.
    ScriptOutcome r = run("proc p {n} {remove_command p; emit still $n; return done}; p 3");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "2:still|3\n");
    EXPECT_EQ(r.result, "done");
    EXPECT_EQ(yarelGetCommand(interp(), "p"), nullptr);
    // An alias keeps the body after the original goes.
    ScriptOutcome alias = run("proc p1 {} {return body}; alias p2 p1; remove_command p1; p2");
    EXPECT_EQ(alias.result, "body");
}

TEST_F(EvalTest, FrameForgetsTheWordsOfFinishedCommands) {
    // The bracketed emit runs while the outer one is still gathering its words, so the frame is
    // used by both. Neither may leave a pointer to its words behind.
    run("emit a; emit [emit b]");
    EXPECT_EQ(interp()->callframe->argv, nullptr);
    EXPECT_EQ(interp()->callframe->argc, 0);
}

TEST_F(EvalTest, DeepNestingEndsInAnError) {
    opt_verbose = 0;
    const int depth = 20000;
    // Every opening bracket starts another evaluation inside the last. The counter must come back
    // to 0 after the error, or later scripts would start with part of the limit used up.
    std::string nested = std::string(depth, '[') + "emit x" + std::string(depth, ']');
    ScriptOutcome brackets = run(nested);
    EXPECT_EQ(brackets.status, 1);
    EXPECT_EQ(eval_depth, 0);

    // uplevel 1 runs f again from the caller's level, so this recursion is stopped by the limit on
    // nested evaluations and not by the one for procedures tested below.
    ScriptOutcome uplevel = run("proc f {} {uplevel 1 f}; f");
    EXPECT_EQ(uplevel.status, 1);
    EXPECT_NE(var("errorMsg").find("Too many nested evaluations"), std::string::npos) << var("errorMsg");
    EXPECT_EQ(handler_depth, 0);

    // Procedure recursion meets its own limit first.
    ScriptOutcome procs = run("proc r {} {r}; r");
    EXPECT_EQ(procs.status, 1);
    EXPECT_NE(var("errorMsg").find("Stack overflow in proc 'r'"), std::string::npos) << var("errorMsg");
    EXPECT_EQ(interp()->callframe->level, 0);
}

TEST_F(EvalTest, ArrayElementNamingAStructure) {
    const auto saved = yarelHooks.resolveStructMember;
    // The member name arrives with its leading point, and null means that there is no such member.
    yarelHooks.resolveStructMember = [](yarelInterp*, const char* structure, const char* member) -> char* {
        if (strcmp(member, ".x") != 0) return nullptr;
        return strdup((std::string("member x of ") + structure).c_str());
    };
    // The element holds pt, so .x is looked up as a member of pt. For .y the hook gives null, and
    // the text is then simply joined to the value as "pt.y".
    ScriptOutcome r = run("set a(1) pt; emit $a(1).x $a(1).y");
    yarelHooks.resolveStructMember = saved;
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.output, "2:member x of pt|pt.y\n");
}

TEST_F(EvalTest, SecondarySubstitution) {
    run("set a 5; set p a; set {my var} 3; set arr(k) v; set k k");
    struct Case {
        const char* text;
        const char* expected;  // null: no text results
    };
    // Braces do not protect text here as they do in a command: they are dropped and $a inside them
    // is still replaced. An unknown variable ends the text where it stands, and "{}" gives null
    // instead of an empty string.
    const std::vector<Case> cases = {
        {"$a", "5"},          {"x{$a}y", "x5y"},        {"${my var}", "3"}, {"$$p", "5"},
        {"$arr(k)", "v"},     {"$arr($k)", "v"},        {"{}", nullptr},    {"pre $nosuch post", "pre "},
        {"{{{$a}}}", "5"},    {"open {brace", "open brace"},
    };
    for (const Case& c : cases) {
        char* s = yarelSubstVars(interp(), c.text);
        if (c.expected) {
            ASSERT_NE(s, nullptr) << c.text;
            EXPECT_STREQ(s, c.expected) << c.text;
        } else {
            EXPECT_EQ(s, nullptr) << c.text;
        }
        // free accepts null, so rows without a text need no branch of their own.
        free(s);
    }
    // Braces nested past any sensible depth give no text instead of
    // exhausting the stack.
    std::string deep = std::string(100000, '{') + "$a" + std::string(100000, '}');
    free(yarelSubstVars(interp(), deep.c_str()));
}

TEST_F(EvalTest, SubstitutionReadsStructureMembersByFullName) {
    char block[8] = "abcdefg";
    // The member's value is the address of block written as decimal text. With the field type and
    // a size of 3, reading it gives the first three bytes, "abc", and not the whole string.
    yarelVar* member = yarelNewVar("pt.x", std::to_string((uintptr_t)block).c_str());
    member->type = YAREL_VAR_FIELD;
    member->size = 3;
    set_var(interp(), "pt", "0", -1);
    yarelVar* pt = yarelGetVar(interp(), "pt", -1);
    ASSERT_NE(pt, nullptr);
    pt->type = YAREL_VAR_STRUCT;
    pt->list = new KeyList();
    pt->list->add_pointer(member);
    char* s = yarelSubstVars(interp(), "[$pt.x]");
    EXPECT_STREQ(s, "[abc]");
    free(s);
    // pt stays in the interpreter, so it becomes a plain variable again and loses its list
    // pointer. Otherwise the interpreter would be left holding a deleted list.
    pt->type = YAREL_VAR_AUTO;
    delete pt->list;
    pt->list = nullptr;
    yarelFreeVar(member);
}

// Texts made of the pieces that matter to the tokenizer and the evaluator,
// in random order: whatever they hold, evaluation ends with a status, leaves
// the interpreter at the top level and never reads outside the text (the
// sanitizer build checks that).
TEST_F(EvalTest, ArbitraryTextNeverCrashes) {
    const std::vector<std::string> pieces = {
        "{", "}", "[", "]", "$", "\"", "\\", ";", "\n", "\r\n", " ", "\t", "#", "(", ")", "{*}", "${",
        "$$", "::", "a", "x", "1", ".", "$a", "$x(1)", "$x($a)", "set ", "proc p ", "p ", "subst ",
        "return ", "-code ", "break ", "uplevel ", "upvar ", "alias ", "emit ", "level", "\\ ", "\"\\",
    };
    // The generator's sequence is fixed by the standard, and plain remainders are used instead of
    // library distributions, so every run and platform tries the same texts.
    std::mt19937 rng(20240517);
    for (int n = 0; n < 4000; ++n) {
        // Texts can define procedures, aliases and variables, so state builds up over 200 texts
        // before a fresh start. A failure may therefore depend on the texts before it in the same
        // group.
        if (n % 200 == 0) {
            restart();
            add_test_commands(interp());
            opt_verbose = 0;
            run("set a 1; set x(1) 2");
        }
        std::string text;
        const int count = 1 + (int)(rng() % 14);
        for (int k = 0; k < count; ++k) text += pieces[rng() % pieces.size()];
        // The buffer is exactly as long as the text and its terminator, so reading one byte
        // further leaves the allocation. The spare capacity of a std::string could hide such a
        // read.
        std::unique_ptr<char[]> exact(new char[text.size() + 1]);
        memcpy(exact.get(), text.c_str(), text.size() + 1);
        capture_output_start();
        int status = yarelEval(interp(), exact.get(), 0);
        // The same text also goes through word gathering and both substitution functions. Their
        // results are only freed, but the counters checked below cover all four calls.
        yarelEval(interp(), exact.get(), 1);
        free(yarelSubstVars(interp(), exact.get()));
        free(yarelSubstText(interp(), exact.get(), 1, 1, 1));
        capture_output_stop();
        ASSERT_GE(status, 0) << text;
        ASSERT_LE(status, 8) << text;
        ASSERT_EQ(eval_depth, 0) << text;
        ASSERT_EQ(handler_depth, 0) << text;
        ASSERT_EQ(interp()->callframe->level, 0) << text;
    }
}
