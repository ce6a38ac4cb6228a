// The evaluator's quick paths give what reading afresh gives: recorded
// tokens are never served for changed text, a bracketed command read in
// place reports only its own text, words handed over directly act as the
// text they make, values that grow in place stay right after other writes,
// and the name index follows every change of the command table.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "interp/eval.h"
#include "interp/registry.h"
#include "interp/token_cache.h"
#include "interp/variables.h"
#include "tests/kit/script_fixture.h"

namespace {

class EvalSpeedPaths : public ScriptTest {};

}  // namespace

TEST_F(EvalSpeedPaths, RecordedTokensFollowTheTextAtTheSamePlace) {
    // One buffer evaluated again and again; then its characters change in
    // place (same address, same length): the new text must be read.
    char text[] = "set r [+ 1 2]";
    for (int i = 0; i < 4; i++) {
        ASSERT_EQ(yarelEval(interp(), text, 0), 0);
        EXPECT_EQ(var("r"), "3");
    }
    static_assert(sizeof "set q [* 4 5]" == sizeof text);
    memcpy(text, "set q [* 4 5]", sizeof text);
    ASSERT_EQ(yarelEval(interp(), text, 0), 0);
    EXPECT_EQ(var("q"), "20");
    static_assert(sizeof "set q [$(x) 5" == sizeof text);
    memcpy(text, "set q [$(x) 5", sizeof text);
    EXPECT_EQ(yarelEval(interp(), text, 0), 1);  // now malformed: no closing bracket
    memcpy(text, "set q [- 9 5]", sizeof text);
    EXPECT_EQ(yarelEval(interp(), text, 0), 0);
    EXPECT_EQ(var("q"), "4");
    // An operator command on integers is done from what was learnt about
    // its recorded text: each new text at the same place is learnt afresh.
    ASSERT_EQ(run("set a 40").status, 0);
    char op[] = "- 99 5";
    const struct {
        const char* text;
        const char* result;
    } ops[] = {
        {"- 99 5", "94"}, {"- $a 5", "35"}, {"< $a 5", "0"}, {"+ 99 5", "104"}, {"- 99 x", "99"}, {"- 9 -5", "14"},
    };
    for (const auto& c : ops) {
        ASSERT_EQ(strlen(c.text), strlen(op));
        memcpy(op, c.text, sizeof op);
        for (int pass = 0; pass < 3; pass++) {
            ASSERT_EQ(yarelEval(interp(), op, 0), 0) << c.text;
            EXPECT_STREQ(yarelResultText(interp()), c.result) << c.text;
        }
    }
}

TEST_F(EvalSpeedPaths, RedefinedProcedureRunsItsNewBody) {
    EXPECT_EQ(run("proc p {} {return 1}; set a [p]; set a [p]; undef p; "
                  "proc p {} {return 2}; set b [p]; set b [p]")
                  .status,
              0);
    EXPECT_EQ(var("a"), "1");
    EXPECT_EQ(var("b"), "2");
    // A body held in a variable, assigned between runs.
    EXPECT_EQ(run("set body {incr n}; set n 0; eval $body; eval $body; set body {incr n 10}; eval $body").result,
              "12");
}

TEST_F(EvalSpeedPaths, TokenCacheEntriesAreHeldWhileTheyRun) {
    // A text recorded and replayed while nested evaluations record others.
    yarelTokenList a, b;
    const char* text = "set x 1";
    yarelCachedTokens(text, 7, &a);  // first sight: not recorded yet
    ASSERT_TRUE(yarelCachedTokens(text, 7, &a));
    ASSERT_GT(a.count, 0);
    const yarelCachedToken* tokens = a.tokens;
    yarelClearTokenCache();  // a held entry survives
    EXPECT_TRUE(yarelCachedTokens(text, 7, &b));
    EXPECT_EQ(b.tokens, tokens);
    yarelReleaseTokens(&b);
    yarelReleaseTokens(&a);
}

TEST_F(EvalSpeedPaths, BracketReadInPlaceReportsOnlyItsOwnText) {
    opt_verbose = 1;
    ScriptOutcome r = run("set x [emit $(a)] and_then_the_rest_of_the_line");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output, "eval: Parse error in root near term:\r\n'emit $(a)'...: Syntax error\r\n");
    r = run("set y [list $nosuch] past_the_bracket");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.output.find("past_the_bracket"), std::string::npos) << r.output;
}

TEST_F(EvalSpeedPaths, HundredThousandBracketsAreRefusedWithoutCopies) {
    opt_verbose = 0;
    const int depth = 100000;
    std::string nested = std::string(depth, '[') + "+ 1 1" + std::string(depth, ']');
    ScriptOutcome r = run(nested);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(var("errorMsg").find("Too many nested evaluations"), std::string::npos) << var("errorMsg");
    EXPECT_EQ(eval_depth, 0);
}

TEST_F(EvalSpeedPaths, WordsRunAsTheTextTheyMake) {
    const char* plus[] = {"+", "2", "40"};
    EXPECT_EQ(yarelEvalWords(interp(), 3, plus), 0);
    EXPECT_STREQ(yarelResultText(interp()), "42");
    const char* unknown[] = {"no_such_command", "1"};
    EXPECT_EQ(yarelEvalWords(interp(), 2, unknown), 1);
    struct {
        const char* word;
        bool command;
        bool plain;
    } cases[] = {
        {"12", false, true},  {"-3.5", false, true}, {"==", true, true},  {"", false, false},
        {"a b", false, false}, {"$x", false, false},  {"[x]", false, false}, {"{}", false, false},
        {"a\"b", false, false}, {"a\\b", false, false}, {"#c", true, false},  {"#c", false, true},
        {"a;b", false, false},
    };
    for (const auto& c : cases) EXPECT_EQ(yarelWordIsPlain(c.word, c.command), c.plain) << c.word;
    // The infix evaluator runs its operators this way, and through text for
    // operands that are not plain.
    EXPECT_EQ(run("expr 6 * 7 - 2").result, "40");
    EXPECT_EQ(run("set s abc; expr {$s == \"abc\"}").result, run("== abc abc").result);
}

TEST_F(EvalSpeedPaths, AppendedValuesStayRightAfterOtherWrites) {
    ScriptCase cases[] = {
        {"set s abc; append s def; append s g", 0, "", nullptr},
        {"set s abc; append s def -return", 0, "abcdef", nullptr},
        {"append s ab; set s x; append s y; set s", 0, "xy", nullptr},
        {"append s abcdef; string trimright s f -var; append s Z; set s", 0, "abcdeZ", nullptr},
        {"append s abcdef; string toupper s -var; append s z; set s", 0, "ABCDEFz", nullptr},
        {"set t xyz; append s $t $t; append s [set s]; set s", 0, "xyzxyzxyzxyz", nullptr},
        {"proc f {} {upvar g h; append h 1; append h 2}; set g 0; f; f; set g", 0, "01212", nullptr},
    };
    expectScriptCases(std::vector<ScriptCase>(std::begin(cases), std::end(cases)));
    // A long run of appends, checked against the text built plainly.
    std::string expected;
    for (int i = 0; i < 3000; i++) expected += std::to_string(i % 10) + "ab";
    EXPECT_EQ(run("set s {}; for {set i 0} {< $i 3000} {incr i} {append s [% $i 10] ab}; set s").result,
              expected);
    // The engine routine on its own, with a piece of the value as a part.
    ASSERT_EQ(run("set v hello").status, 0);
    yarelVar* v = yarelGetVar(interp(), "v", -1);
    ASSERT_NE(v, nullptr);
    const char* parts[] = {v->val + 1, "!"};
    ASSERT_TRUE(yarelAppendToValue(v, parts, 2));
    EXPECT_STREQ(v->val, "helloello!");
    EXPECT_EQ(yarelValueLength(v), 10u);
}

TEST_F(EvalSpeedPaths, ReplayedCommandWordsFollowTheTableAndTheirPieces) {
    // A replayed command word keeps the place of its record: the place is
    // used again only for the same word while no command was added, removed
    // or renamed. A word made of pieces (a name and a variable, a variable
    // alone, a bracketed command) names another command on each run.
    ScriptCase cases[] = {
        {"proc p1 {} {return one}; proc p2 {} {return two}; set s {}; foreach x {1 2 1 2} {append s [p$x]}; set s",
         0, "onetwoonetwo", nullptr},
        {"proc p1 {} {return one}; proc p2 {} {return two}; set s {}; foreach c {p1 p2 p1} {append s [$c]}; set s", 0,
         "onetwoone", nullptr},
        {"proc p1 {} {return one}; proc p2 {} {return two}; proc nm {x} {return p$x}; set s {}; "
         "foreach x {2 1 2} {append s [[nm $x]]}; set s",
         0, "twoonetwo", nullptr},
        {"proc q {} {return a}; set s {}; for {set i 0} {< $i 4} {incr i} "
         "{if {== $i 2} {rename q q2; proc q {} {return b}}; append s [q]}; append s [q2]; set s",
         0, "aabba", nullptr},
        {"proc r {} {return c}; set s {}; for {set i 0} {< $i 4} {incr i} "
         "{if {== $i 2} {undef r; proc zz {} {}; proc r {} {return d}}; append s [r]}; set s",
         0, "ccdd", nullptr},
    };
    expectScriptCases(std::vector<ScriptCase>(std::begin(cases), std::end(cases)));
}

TEST_F(EvalSpeedPaths, NameIndexFollowsTheTable) {
    auto handler = [](yarelInterp* i, int, char**, void*) -> int {
        yarelSetResult(i, "mine", 0);
        return 0;
    };
    EXPECT_EQ(run("zz_cmd").status, 1);
    ASSERT_EQ(yarelRegisterCommand(interp(), "zz_cmd", handler, nullptr, 0), 0);
    EXPECT_EQ(run("zz_cmd").result, "mine");
    EXPECT_EQ(run("rename zz_cmd zz_other").status, 0);
    EXPECT_EQ(run("zz_cmd").status, 1);
    EXPECT_EQ(run("zz_other").result, "mine");
    EXPECT_EQ(yarelUnregisterCommand(interp(), "zz_other"), 1);
    EXPECT_EQ(run("zz_other").status, 1);
    EXPECT_EQ(yarelGetCommand(interp(), "::set"), yarelGetCommand(interp(), "set"));
    // A record renamed behind the registry's back is still found by the
    // binary search, and a stale entry of the index is never served.
    yarelCmd* rec = yarelGetCommand(interp(), "alias");
    ASSERT_NE(rec, nullptr);
    char* old = rec->name;
    rec->name = strdup("alias");
    free(old);
    EXPECT_EQ(yarelGetCommand(interp(), "alias"), rec);
}

TEST_F(EvalSpeedPaths, ReplayedCommandWordsFollowTheTable) {
    // A replayed command word remembers where its record was: names swapped
    // by rename, a record moved by a new one sorted before it, a procedure
    // removed and made again, and one word naming other commands in turn.
    struct Case {
        const char* script;
        const char* result;
    } cases[] = {
        {"proc a {} {return A}; proc b {} {return B}; set r {}; "
         "for {set i 0} {< $i 6} {incr i} {append r [a][b] { }; "
         "if {== $i 1} {rename a c; rename b a; rename c b}; "
         "if {== $i 2} {proc 0first {} {return F}}; "
         "if {== $i 3} {undef a; proc a {} {return N}}}; set r",
         "AB AB BA BA NA NA "},
        {"proc a {} {return A}; proc b {} {return B}; proc 0f {} {return F}; set r {}; "
         "foreach cmd {a b a 0f b} {append r [$cmd]}; set r",
         "ABAFB"},
        {"proc a {} {return A}; set r {}; "
         "for {set i 0} {< $i 4} {incr i} {if {== $i 2} {undef a}; append r [catch {a}]}; set r",
         "0011"},
    };
    for (const Case& c : cases) {
        ScriptOutcome r = run(c.script);
        EXPECT_EQ(r.status, 0) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script;
        run("catch {undef a}; catch {undef b}; catch {undef 0f}; catch {undef 0first}");
    }
}

TEST_F(EvalSpeedPaths, ManyAndLongWordsReachTheCommandWhole) {
    // The argument vector is kept as the words are gathered: it must follow
    // the word buffer when that grows in the middle of a command (many
    // words, and words far longer than the buffer's first size).
    std::string script = "list";
    std::string expected;
    for (int i = 0; i < 40; ++i) {
        // One word of 2 MB: the buffer is given back after such a command,
        // so it grows again in the middle of every pass.
        const size_t size = i == 20 ? (size_t(2) << 20) : i % 3 == 0 ? 300 : 2;
        std::string word = std::to_string(i) + std::string(size, char('a' + i % 26));
        script += " " + word;
        expected += (i ? " " : "") + word;
    }
    for (int pass = 0; pass < 3; ++pass) {  // read afresh, then replayed
        ScriptOutcome r = run(script.c_str());
        EXPECT_EQ(r.status, 0);
        EXPECT_TRUE(r.result == expected);
    }
    // A procedure taking them all, called from a replayed body.
    EXPECT_EQ(run("proc count_words {args} {llength $args}").status, 0);
    std::string call = "set n 0; foreach k {1 2 3} {set n [" + script.replace(0, 4, "count_words") + "]}; set n";
    EXPECT_EQ(run(call.c_str()).result, "40");
}

TEST_F(EvalSpeedPaths, RecordedTextChangedInOneByteIsReadAfresh) {
    // Texts of many lengths, recorded, then changed in one byte near the
    // end, where a blank becomes part of a word: the words follow the new
    // text every time (replaying the old tokens would keep three words).
    for (size_t pad = 0; pad < 24; ++pad) {
        const std::string a(pad, 'a');
        std::string text = "set r [list " + a + " b c]";
        std::vector<char> buf(text.begin(), text.end());
        buf.push_back('\0');
        for (int i = 0; i < 3; i++) ASSERT_EQ(yarelEval(interp(), buf.data(), 0), 0);
        EXPECT_EQ(var("r"), (pad ? a + " " : "") + "b c") << buf.data();
        buf[buf.size() - 4] = '_';  // the blank before c
        ASSERT_EQ(yarelEval(interp(), buf.data(), 0), 0);
        EXPECT_EQ(var("r"), (pad ? a + " " : "") + "b_c") << buf.data();
    }
}
