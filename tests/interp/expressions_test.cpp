// Infix expressions: operator reading, the left-to-right evaluator, the
// precedence pass, the decomposition into prefix commands and the expr and
// calc commands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "interp/expr_compile.h"
#include "interp/expressions.h"
#include "tests/kit/script_fixture.h"
#include "tests/kit/script_cases.h"

namespace {

// Works on a heap copy because the pass takes the string's address: inserted parentheses make the
// text longer, so the pointer may come back changed, and whatever it holds afterwards is freed
// here. The status check is non-fatal, so the text is returned after a refusal too, which lets a
// test confirm that refused input is unchanged.
std::string precedence(const std::string& text, short expect_status = 0) {
    char* s = strdup(text.c_str());
    EXPECT_EQ(yarelExprApplyPrecedence(&s), expect_status) << text;
    std::string out = s;
    free(s);
    return out;
}

// The prefix form of text, folded or not.
std::string decompose(const std::string& text, bool fold, int* status = nullptr) {
    // fold_constants is a global that the decomposition reads, so it is saved and put back before
    // returning; otherwise one test's choice would leak into the next.
    int16_t saved = fold_constants;
    fold_constants = fold ? 1 : 0;
    char* out = nullptr;
    int st = DecomposeExpression(text.c_str(), &out, nullptr);
    fold_constants = saved;
    if (status != nullptr) *status = st;
    // A null output becomes an empty string, so a caller that must tell failure from empty text
    // has to ask for the status.
    std::string result = out != nullptr ? out : "";
    free(out);
    return result;
}

TEST(ExprOperators, ReadingTable) {
    struct OpCase {
        const char* text;
        const char* op;  // null: no operator
        int length;
    };
    // Length counts the characters of the operator itself, without leading blanks: two blanks, a
    // tab and + give 1. A mixed pair such as +- is consumed whole and read as a minus, while --
    // yields one minus and leaves the second to the operand, which is how 5--2 becomes 7. Word
    // operators must end at a blank, so equal is not eq. Empty or blank text is not a mismatch: it
    // returns the buffer holding an empty string, not null.
    const OpCase cases[] = {
        {"**", "**", 2},  {"*=", "*=", 2},   {"* 2", "*", 1},   {"/=", "/=", 2}, {"/+", "/", 1},
        {"%=", "%=", 2},  {"+-", "-", 2},    {"-+", "-", 2},    {"--", "-", 1},  {"++", "+", 1},
        {"<-3", "<", 1},  {"<<", "<<", 2},   {">=", ">=", 2},   {"!=", "!=", 2}, {"&&", "&&", 2},
        {"||", "||", 2},  {"+=", "+=", 2},   {"?x", "?", 1},    {",", ",", 1},   {"~", "~", 1},
        {"  \t+ 1", "+", 1}, {"eq b", "eq", 2}, {"ge\tb", "ge", 2}, {"equal", nullptr, 0},
        {"x", nullptr, 0}, {"(", nullptr, 0}, {"", "", 0}, {"   ", "", 0},
    };
    for (const OpCase& c : cases) {
        // The junk text and the -1 prove that the reader really writes both outputs, even for
        // empty input, where the expected values are an empty string and 0.
        char out[8] = "junk";
        int length = -1;
        char* r = yarelExprGetOperator(c.text, out, &length);
        if (c.op == nullptr) {
            EXPECT_EQ(r, nullptr) << c.text;
        } else {
            // Success is signalled by returning the caller's own buffer, so the pointer itself is
            // compared before its contents.
            ASSERT_EQ(r, out) << c.text;
            EXPECT_STREQ(out, c.op) << c.text;
            EXPECT_EQ(length, c.length) << c.text;
        }
    }
}

TEST(ExprOperators, ArityTable) {
    struct ArityCase {
        const char* op;
        int arity;
    };
    // Arity 0 marks text that is not an operator, which includes a lone colon, since the ternary
    // is counted under ? with three operands. Passed as it stands, -+ counts as unary, although
    // the reader above would turn it into a plain minus. A leading blank is skipped.
    const ArityCase cases[] = {
        {"+", 2}, {"-", 2},  {"**", 2}, {"!", 1}, {"!=", 2}, {"-+", 1}, {"~", 1}, {",", 1},
        {"?", 3}, {"eq", 2}, {"ge", 2}, {"<<", 2}, {" *", 2}, {"x", 0},  {"", 0},  {":", 0},
    };
    for (const ArityCase& c : cases) EXPECT_EQ(yarelExprOperatorArity(c.op), c.arity) << c.op;
}

TEST(ExprPrecedence, InsertsParenthesesTable) {
    struct PrecedenceCase {
        const char* input;
        const char* output;
    };
    // Parentheses go in only where strict left-to-right evaluation would go wrong. In 1 + 2 * 3
    // the product follows a sum and is wrapped, while a * b + c is already in the right order and
    // stays as it is. The % operator is not raised above +, so 1 + 5 % 3 is left alone and later
    // gives 6 % 3 = 0. A leading minus becomes a subtraction from 0. Blanks stay where they were,
    // so an opening parenthesis lands directly behind the operator.
    const PrecedenceCase cases[] = {
        {"2 * 3", "2 * 3"},
        {"a < b", "a < b"},
        {"1 + 2 * 3", "1 +( 2 * 3)"},
        {"1+2*3", "1+(2*3)"},
        {"a * b + c", "a * b + c"},
        {"$a + 2 * $b", "$a +( 2 * $b)"},
        {"1 - 2 * 3 - 4 * 5", "1 -( 2 * 3 )-( 4 * 5)"},
        {"1 + 2 * 3 * 4", "1 +( 2 * 3 * 4)"},
        {"2 - f(1 + 2) * 3", "2 -( f(1 + 2) * 3)"},
        {"a && b", "(a )&&( b)"},
        {"(1 + 2) * 3", "(1 + 2) * 3"},
        {"4 - (1 + 2) * 3", "4 -( (1 + 2) * 3)"},
        {"-x + 1", "0-x + 1"},
        {"- 5", "0- 5"},
        {"-5 + 2", "0-5 + 2"},
        {"1 + 5 % 3", "1 + 5 % 3"},
        {"1 + 2 ** 3", "1 +( 2 ** 3)"},
        {"\"a\" + b", "a + b"},  // double quotes are dropped
        {"max(1 + 2, 2 * 2)", "max(1 + 2,( 2 * 2))"},  // products stay within their argument
        {"~5 + 1", "~5 + 1"},
    };
    for (const PrecedenceCase& c : cases) EXPECT_EQ(precedence(c.input), c.output) << "input: " << c.input;
}

TEST(ExprPrecedence, RejectsRunsOfSigns) {
    // Three signs in a row are refused and the text comes back unchanged, also inside parentheses.
    // Two signs, as in 1 - -2, are still a subtraction of a negative number.
    EXPECT_EQ(precedence("1 +++ 2", 1), "1 +++ 2");
    EXPECT_EQ(precedence("(1 -+-2) * 3", 1), "(1 -+-2) * 3");
    EXPECT_EQ(precedence("1 - -2"), "1 - -2");
    // A null string counts as nothing to do and succeeds.
    char* none = nullptr;
    EXPECT_EQ(yarelExprApplyPrecedence(&none), 0);
}

TEST(ExprPrecedence, DeepNestingIsRefused) {
    // The depth is far beyond any real expression, so a pass that recursed once per parenthesis
    // without a limit could exhaust the stack. A nonzero status is required, and the string still
    // belongs to the caller after the refusal.
    std::string deep = std::string(20000, '(') + "1+2" + std::string(20000, ')');
    char* s = strdup(deep.c_str());
    EXPECT_NE(yarelExprApplyPrecedence(&s), 0);
    free(s);
}

TEST(ExprHelpers, GroupingCommasAndConstants) {
    // A name in front of the parenthesis does not matter, but text behind the closing one does:
    // x(a(b)) is grouped and (a) + 1 is not.
    EXPECT_TRUE(yarelExprIsGrouped("(a)"));
    EXPECT_TRUE(yarelExprIsGrouped("x(a(b))"));
    EXPECT_FALSE(yarelExprIsGrouped("(a) + 1"));
    EXPECT_FALSE(yarelExprIsGrouped("a + 1"));
    EXPECT_TRUE(yarelExprHasTopLevelComma("a, b"));
    EXPECT_FALSE(yarelExprHasTopLevelComma("max(a, b)"));
    char** pieces = nullptr;
    // The empty piece between the two commas is dropped, the comma inside max(1,2) does not split,
    // and the blank before b is kept, which leaves three pieces. The array and its strings are
    // separate allocations, so both are freed.
    int n = yarelExprSplitTopLevel("a,,max(1,2), b", &pieces, ',');
    ASSERT_EQ(n, 3);
    EXPECT_STREQ(pieces[0], "a");
    EXPECT_STREQ(pieces[1], "max(1,2)");
    EXPECT_STREQ(pieces[2], " b");
    for (int i = 0; i < n; i++) free(pieces[i]);
    free(pieces);
    // Being constant means that folding may replace the command by its value. Numeric operands are
    // not enough: eq is left out, and so are rand, rnd and srand, even when nested deeper, because
    // folding them would fix a value that has to be computed on every run.
    EXPECT_TRUE(yarelExprIsConstant("[+ 1 [* 2.5 3]]"));
    EXPECT_TRUE(yarelExprIsConstant("[funct max 1 2]"));
    EXPECT_FALSE(yarelExprIsConstant("[+ $a 1]"));
    EXPECT_FALSE(yarelExprIsConstant("[eq 1 2]"));
    EXPECT_FALSE(yarelExprIsConstant("[funct rand ]"));
    EXPECT_FALSE(yarelExprIsConstant("[+ 1 [funct rnd 1 6]]"));
    EXPECT_FALSE(yarelExprIsConstant("[funct srand 5]"));
}

TEST(ExprDecompose, PrefixFormsWithoutFolding) {
    struct DecomposeCase {
        const char* input;
        const char* output;
    };
    // No precedence pass runs here, so grouping follows reading order: 1 + 2 + 3 nests the first
    // sum inside the second, and a product binds first only if its parentheses are already in the
    // input. Commas between function arguments turn into blanks. The byte \x05 is accepted in
    // place of the colon of a ternary. A name that is not a known function, as in a(1 + 2), stays
    // in place while its contents are converted.
    const DecomposeCase cases[] = {
        {"1 + 2", "[+ 1 2]"},
        {"1 + 2 + 3", "[+ [+ 1 2] 3]"},
        {"$a +( 2 * $b)", "[+ $a [* 2 $b]]"},
        {"max($x, 1)", "[funct max $x 1]"},
        {"rand()", "[funct rand ]"},
        {"$c ? $a : $b", "[? $c $a $b]"},
        {"$c ? ($a + 1) : $b", "[? $c [+ $a 1] $b]"},
        {"$c ? $a \x05 $b", "[? $c $a $b]"},
        {"!$x", "[! $x] "},
        {"$a - -1", "[- $a -1]"},
        {"$s eq abc", "[eq $s abc]"},
        {"[llength $l] * 2", "[* [llength $l] 2]"},
        {"{a b} ne $x", "[ne {a b} $x]"},
        {"a(1 + 2) + 1", "[+ a([+ 1 2]) 1]"},
        {"\"$a + 1\"", "[+ $a 1]"},
        {"1 +", "1]"},
    };
    for (const DecomposeCase& c : cases) EXPECT_EQ(decompose(c.input, false), c.output) << "input: " << c.input;
}

// Folding has to compute values, so these tests run with the fixture's interpreter; the unfolded
// table above does without one.
class ExprScriptTest : public ScriptTest {};

TEST_F(ExprScriptTest, DecomposeFoldsConstantsOnly) {
    EXPECT_EQ(decompose("1 + 2", true), "3");
    // Comma-separated parts are folded one by one and joined with a blank: 1 stays and 2 + 3
    // becomes 5.
    EXPECT_EQ(decompose("1, 2 + 3", true), "1 5");
    EXPECT_EQ(decompose("$a + 1", true), "[+ $a 1]");
    EXPECT_EQ(decompose("max(1, 2)", true), "2.000000000000000");
    EXPECT_EQ(decompose("(1 + 2) * 4", true), "12");
    EXPECT_EQ(decompose("max(3 4)", true), "4.000000000000000");  // constant arguments stay apart
    // Random draws stay calls, evaluated each time they run.
    EXPECT_EQ(decompose("rand()", true), "[funct rand ]");
    EXPECT_EQ(decompose("rnd(1, 6) + 1", true), "[+ [funct rnd 1 6] 1]");
    int status = 0;
    // Both operands are constants, so the division is tried while folding and its failure already
    // shows in the status of the decomposition.
    decompose("1 / 0", true, &status);
    EXPECT_EQ(status, 1);
}

TEST_F(ExprScriptTest, DecomposeReportsItsFailures) {
    // An operator with more operands than the expression has tokens fails
    // (the process goes on) while verbose output is on.
    int status = 0;
    decompose("*", false, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(var("::errorMsg"), "decompose_expression: Mismatched arguments\n");
    // The ternary operator needs three operands, but this text has only two tokens.
    decompose("5 ?", false, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(var("::errorMsg"), "decompose_expression: Mismatched arguments\n");
    decompose("1 / 0", true, &status);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(var("::errorMsg"), "DecomposeExpression: Error 1: while optimising '[/ 1 0]' (Check /NEO /NES)\r\n");
}

TEST_F(ExprScriptTest, EvaluatorIsStrictlyLeftToRight) {
    char* value = nullptr;
    // The evaluator knows no precedence: 1 + 2 gives 3, then 3 * 3 gives 9. The usual answer of 7
    // needs the precedence pass to run first, as the expr command shows further down.
    EXPECT_EQ(yarelExprEval(interp(), "1 + 2 * 3", &value), 0);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "9");
    free(value);
    value = nullptr;
    EXPECT_EQ(yarelExprEval(interp(), "10 - 2 - 3", &value), 0);
    EXPECT_STREQ(value, "5");
    free(value);
    // Cleared so that the null check after the failing call shows that no value was handed out,
    // instead of seeing the pointer just freed.
    value = nullptr;
    EXPECT_EQ(yarelExprEval(interp(), "(2 * 3", &value), 1);
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(interp()->last_code, 1);

    char text[] = "  2 * 4";
    char* cursor = text;
    int error = -1;
    // The infix evaluator moves the cursor as it reads, so after a complete expression it rests on
    // the terminating zero. The result is a heap string owned by the caller. Empty input returns
    // null and sets the error to 1.
    char* r = yarelExprEvalInfix(interp(), &cursor, &error);
    ASSERT_NE(r, nullptr);
    EXPECT_STREQ(r, "8");
    EXPECT_EQ(error, 0);
    EXPECT_EQ(*cursor, '\0');
    free(r);
    char empty[] = "";
    cursor = empty;
    EXPECT_EQ(yarelExprEvalInfix(interp(), &cursor, &error), nullptr);
    EXPECT_EQ(error, 1);
}

TEST(ExprCommand, Table) {
    const char* kFailed = "Error found in expr. Check expression arguments";
    // These rows run the whole path, precedence included: 1+2*3-4 becomes 1+(2*3)-4 and gives 3.
    // The condition 0.5 counts as false, so the ternary picks 2. A bare word is looked up as a
    // variable and stands for itself if that variable is unset or empty. Function results carry
    // fifteen decimals, so max(2, 7) + 1 is not printed as a plain 8.
    expectScriptCases({
        {"expr 1 + 2 * 3", 0, "7", nullptr},
        {"expr {(1 + 2) * 3}", 0, "9", nullptr},
        {"expr 1+2*3-4", 0, "3", nullptr},
        {"expr 10 - 2 - 3", 0, "5", nullptr},
        {"expr -5 + 2", 0, "-3", nullptr},
        {"expr - 5", 0, "-5", nullptr},
        {"expr 5 - -2", 0, "7", nullptr},
        {"expr 5--2", 0, "7", nullptr},
        {"expr 1 + 5 % 3", 0, "0", nullptr},
        {"expr 2 ** 10", 0, "1024", nullptr},
        {"expr 7 / 2.0", 0, "3.500000000000000", nullptr},
        {"expr 0x10 + 1", 0, "17", nullptr},
        {"expr 1 < 2 && 3 > 4", 0, "0", nullptr},
        {"expr 1 < 2 || 3 > 4", 0, "1", nullptr},
        {"expr !0", 0, "1", nullptr},
        {"expr ~0", 0, "-1", nullptr},
        {"expr ~5 + 1", 0, "-5", nullptr},
        {"calc ~5 + 1", 0, "-5", nullptr},
        {"expr {\"abc\" eq \"abc\"}", 0, "1", nullptr},
        {"expr {abc ne abd}", 0, "1", nullptr},
        {"expr 0.5 ? 1 : 2", 0, "2", nullptr},
        {"expr 3 > 2 ? 10 : 20", 0, "10", nullptr},
        {"expr 0 ? 10 : 20", 0, "20", nullptr},
        {"expr max(2, 7) + 1", 0, "8.000000000000000", nullptr},
        {"expr 2 * max(1, 3)", 0, "6.000000000000000", nullptr},
        {"set a 4; expr {$a + 1}", 0, "5", nullptr},
        {"set a 4; expr {$a * $a - 1}", 0, "15", nullptr},
        {"set x 42; expr x", 0, "42", nullptr},
        {"expr x", 0, "x", nullptr},
        {"set x {}; expr x", 0, "x", nullptr},
        {"expr {[set q 3] + 1}", 0, "4", nullptr},
        {"set a 2; expr {${a} + 1}", 0, "3", nullptr},   // ${...} keeps its braces
        {"expr {[ 1 + 2}", 0, "3", nullptr},             // an unclosed [ becomes a blank
        {"set ::g 7; expr {1 ? $::g : 0}", 0, "7", nullptr},
        {"expr {0 ? 1 : [set r 9]}", 0, "9", nullptr},
        {"expr 1, 2", 0, "1 2", nullptr},
        {"expr {}", 1, kFailed, nullptr},
        // failures
        {"expr 2 *", 1, kFailed, nullptr},
        {"expr 1 / 0", 1, kFailed, nullptr},
        {"expr (2 * 3", 1, kFailed, nullptr},
        {"expr 1 +++ 2", 1, "", nullptr},
        {"expr 1 + sqrt(-1)", 1, kFailed, nullptr},
        {"expr nofunc(1)", 1, kFailed, nullptr},
        {"expr", 6, "", nullptr},
    });
}

TEST(ExprCommand, ErrorMessages) {
    // The messages name the call level and the procedure, so the same kind of fault reads level 0
    // in root or level 1 in p. A bracketed command that ends with break is an error here too,
    // reported with its code. The calc messages quote the expression without its blanks, whereas
    // expr quotes it as typed.
    expectErrorMessages({
        {"expr 2 *", "expr@1123: Missing operand at '*' (arity 2) at level 0 in root\r\n"},
        {"expr !", "expr@1124: Missing operand at '!' (arity 1) in root at level 0 in root\r\n"},
        {"proc p {} {expr 3 <}; p", "expr@1123: Missing operand at '<' (arity 2) at level 1 in p\r\n"},
        {"expr {}", "expr: Empty expression at level 0 in root\r\n"},
        {"expr {[/ 1 0] + 1}", "expr@1125: Code 1 (error) returned from sub-expression '/ 1 0'\r\n"},
        {"expr {1 + [break]}", "expr@1125: Code 3 (break) returned from sub-expression 'break'\r\n"},
        {"expr 1 +++ 2", "expr: Improper combination of + or - in '1 +++ 2' at level 0 in root\r\n"},
        {"calc 1 +++ 2", "calc: (Runtime) Improper combination of + or - in '1+++2'\r\n"},
        {"calc 1 / 0", "calc: (Runtime) Failed to decompose expression '1/0'\r\n"},
        {"calc 5 ?", "calc: (Runtime) Failed to decompose expression '5?'\r\n"},
    });
}

TEST(ExprCommand, UnbalancedParenthesesArePrinted) {
    const char* kFailed = "Error found in expr. Check expression arguments";
    // The number is the surplus of one kind of parenthesis over the other: 2 * 3)) has two closing
    // and no opening ones. This text is printed, while the result keeps the general failure
    // message.
    expectScriptCases({
        {"expr (2 * 3", 1, kFailed, "expr: bracket mismatch: '(2 * 3' - 1 too many (\n"},
        {"expr {2 * 3))}", 1, kFailed, "expr: bracket mismatch: '2 * 3))' - 2 too many )\n"},
    });
}

TEST(ExprCommand, FailingBracketedCommandsStopTheExpression) {
    YarelScript script;
    ScriptOutcome r = script.run("expr {[/ 1 0] + 1}");
    EXPECT_EQ(r.status, 1);
    r = script.run("expr {[+ [/ 1 0] 1] + 1}");
    EXPECT_EQ(r.status, 1);
    // Checks that each bracket runs exactly once: the two calls give 1 and 2, whose sum is 3. A
    // second evaluation would raise the counter and change the sum.
    r = script.run("set n 0; expr {[incr n] + [incr n]}");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "3");
}

TEST(ExprCommand, DeepNestingFailsWithoutCrashing) {
    YarelScript script;
    std::string deep = "expr {" + std::string(5000, '(') + "1" + std::string(5000, ')') + "}";
    EXPECT_EQ(script.run(deep).status, 1);
    std::string calls;
    // Nested function calls are tried separately from plain parentheses, since both forms must hit
    // a depth limit before the stack runs out.
    for (int i = 0; i < 5000; i++) calls += "abs(";
    calls += "1" + std::string(5000, ')');
    EXPECT_EQ(script.run("expr {" + calls + "}").status, 1);
    // The compiler drops the arguments it cannot reach, after a report.
    script.run("calc {" + calls + "}");
    EXPECT_NE(script.var("::errorMsg").find("nested too deeply"), std::string::npos);
}

TEST(CalcCommand, Table) {
    // Without arguments calc leaves the previous result in place, hence the 7. The last two
    // divisions fail at different moments: 1 / 0 consists of constants and fails while folding,
    // whereas 5 / $z can fail only once z is read.
    expectScriptCases({
        {"calc 1 + 2", 0, "3", nullptr},
        {"calc 1 + 2 * 3", 0, "7", nullptr},
        {"calc 1 + 5 % 3", 0, "0", nullptr},
        {"calc max(3,4)", 0, "4.000000000000000", nullptr},
        {"set a 4; calc {$a * 2 + 1}", 0, "9", nullptr},
        {"set c 1; set a 5; set b 6; calc {$c ? $a : $b}", 0, "5", nullptr},
        {"set c 0; set a 5; set b 6; calc {$c ? $a : $b}", 0, "6", nullptr},
        {"set r 7; calc", 0, "7", nullptr},
        // faults stay errors: the process goes on
        {"calc *", 1, "", nullptr},
        {"calc 5 ?", 1, "", nullptr},
        {"calc 1 / 0", 1, "0", nullptr},
        {"set z 0; calc {5 / $z}", 1, "0", nullptr},
        {"calc 1 +++ 2", 1, "", nullptr},
    });
}

TEST(CalcCommand, MismatchedOperandsArePassedOverWhenQuiet) {
    YarelScript script;
    // The same calc * is an error in the table above; with verbose output off it reports success
    // and leaves the earlier result untouched.
    opt_verbose = 0;
    ScriptOutcome r = script.run("set r keep; calc *");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "keep");
}

TEST(CalcCommand, RandomDrawsAreNotFrozen) {
    YarelScript script;
    std::string first = script.run("calc rand()").result;
    bool changed = false;
    // Two draws may happen to be equal, so up to ten more are compared and the loop stops at the
    // first that differs. A draw folded into a constant would never differ.
    for (int i = 0; i < 10 && !changed; i++) changed = script.run("calc rand()").result != first;
    EXPECT_TRUE(changed);
    // One digit, the point and fifteen decimals make 17 characters.
    EXPECT_EQ(first.size(), 17u);
}

TEST(CalcCommand, ExplainFormThroughAlias) {
    YarelScript script;
    // The built-in command has to go first so that the alias can take over its name.
    ASSERT_EQ(yarelUnregisterCommand(script.interp(), "calc"), 1);
    ASSERT_EQ(script.run("alias calc expr").status, 0);
    ScriptOutcome r = script.run("calc {1 + 2 * $x} -explain");
    // With -explain the result is the prefix form after the precedence pass, not a value. x is
    // never set, which shows that the expression is not evaluated, and the check on fold_constants
    // makes sure that explaining leaves folding switched on.
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "[+ 1 [* 2 $x]]");
    EXPECT_EQ(fold_constants, 1);
    r = script.run("calc 1 + 2");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.result, "");
}

}  // namespace
