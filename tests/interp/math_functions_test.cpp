// The math functions of expressions and the funct and arity commands.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interp/commands/math_functions.h"
#include "tests/kit/script_fixture.h"

namespace {

// The math functions are exercised here by three routes: direct calls to the lookup and call
// functions, "expr" scripts that use parentheses, and the "funct" and "arity" commands that take
// plain words. The tables pair a script with its expected status and result text. Where the
// wording of a report matters, the script runs first and ::errorMsg is read from the same
// interpreter afterwards. The last tests hand yarelExprCallFunct a cursor into a text and check
// the returned value, the cursor and the failure cases.
TEST(MathFunctions, NamesAndArities) {
    EXPECT_TRUE(yarelIsFunct("sqrt"));
    EXPECT_TRUE(yarelIsFunct("MAX"));
    EXPECT_FALSE(yarelIsFunct("error"));
    EXPECT_FALSE(yarelIsFunct("sqrtx"));
    EXPECT_FALSE(yarelIsFunct(""));
    // The arity of round is its largest count, since round(2.5) with one argument also works in
    // the tables below.
    EXPECT_EQ(yarelFunctArity("round"), 2);
    EXPECT_EQ(yarelFunctArity("srand"), 0);
    // The direct lookup knows an arity for "error" although yarelIsFunct refuses the name, while
    // the arity command answers -1 for it. An unknown name gives -1, and "Round" shows that case
    // matters here.
    EXPECT_EQ(yarelFunctArity("error"), 1);
    EXPECT_EQ(yarelFunctArity("Round"), -1);
    int count = 0;
    // The name list ends with a null pointer, so the walk needs no length. Counting along the way
    // ties the list to YAREL_MATH_FUNCTION_COUNT: a name added without raising the constant fails
    // the last check.
    for (const char* const* n = yarelMathFunctionNames; *n != nullptr; n++, count++) {
        EXPECT_TRUE(yarelIsFunct(*n)) << *n;
        EXPECT_GE(yarelFunctArity(*n), 0) << *n;
    }
    EXPECT_EQ(count, YAREL_MATH_FUNCTION_COUNT);
}

TEST(MathFunctions, ExpressionTable) {
    // A failed expr leaves this fixed text as its result, whereas a failed funct leaves an empty
    // one. The specific cause is found only in ::errorMsg.
    const char* kFailed = "Error found in expr. Check expression arguments";
    // Domain errors and the pow overflow give status 1, but a wrong argument count gives status 0
    // with a zero as result. Halves show the rounding rules: round(-2.5) goes away from zero to
    // -3, int(-2.5) goes down to -3, and fix(-2.5) cuts to -2. Integer results wrap at 64 bits:
    // fib(93) is 12200160415121876738, which less 2^64 reads as -6246583658587674878.
    expectScriptCases({
        {"expr sqrt(16)", 0, "4.000000000000000", nullptr},
        {"expr sqrt(-1)", 1, kFailed, nullptr},
        {"expr round(2.5)", 0, "3", nullptr},
        {"expr round(-2.5)", 0, "-3", nullptr},
        {"expr round(3.14159, 2)", 0, "3.14", nullptr},
        {"expr round(1.5, -3)", 0, "2", nullptr},
        {"expr int(-2.5)", 0, "-3", nullptr},
        {"expr int(2.9)", 0, "2", nullptr},
        {"expr wide(7.5)", 0, "7", nullptr},
        {"expr fix(-2.5)", 0, "-2", nullptr},
        {"expr MAX(1, 2)", 0, "2.000000000000000", nullptr},
        {"expr min(1, 2)", 0, "1.000000000000000", nullptr},
        {"expr max(1)", 0, "0.000000000000000", nullptr},
        {"expr sqrt(1, 2)", 0, "0", nullptr},
        {"expr max(1, )", 0, "0.000000000000000", nullptr},
        {"expr abs()", 0, "0.000000000000000", nullptr},
        {"expr pow(2, 10)", 0, "1024.000000000000000", nullptr},
        {"expr pow(2, 1001)", 1, kFailed, nullptr},
        {"expr bool(yes)", 0, "0", nullptr},
        {"expr bool(TRUE)", 0, "1", nullptr},
        {"expr bool(2)", 0, "1", nullptr},
        {"expr bool(0.5)", 0, "0", nullptr},
        {"expr fib(10)", 0, "55", nullptr},
        {"expr fib(93)", 0, "-6246583658587674878", nullptr},
        {"expr incr(9223372036854775807)", 0, "-9223372036854775808", nullptr},
        {"expr decr(5)", 0, "4", nullptr},
        {"expr integral(2.7)", 0, "2", nullptr},
        {"expr fraction(2.25)", 0, "0.250000000000000", nullptr},
        {"expr fraction(5000000000.25)", 0, "0.250000000000000", nullptr},
        {"expr sgn(-3)", 0, "-1", nullptr},
        {"expr sgn(0)", 0, "0", nullptr},
        {"expr sqr(1.5)", 0, "2.250000000000000", nullptr},
        {"expr hypot(3, 4)", 0, "5.000000000000000", nullptr},
        {"expr fmod(-7, 2)", 0, "-1.000000000000000", nullptr},
        {"expr div(1, 0)", 0, "0.000000000000000", nullptr},
        {"expr div(1, 4)", 0, "0.250000000000000", nullptr},
        {"expr mul(2.5, 4)", 0, "10.000000000000000", nullptr},
        {"expr floor(-1.5)", 0, "-2.000000000000000", nullptr},
        {"expr ceil(1.2)", 0, "2.000000000000000", nullptr},
        {"expr double(3)", 0, "3.000000000000000", nullptr},
        {"expr exp(0)", 0, "1.000000000000000", nullptr},
        {"expr log10(1000)", 0, "3.000000000000000", nullptr},
        {"expr log(-1)", 1, kFailed, nullptr},
        {"expr log(0)", 0, "           -inf", nullptr},
        {"expr acos(2)", 1, kFailed, nullptr},
        {"expr asin(1)", 0, "1.570796326794897", nullptr},
        {"expr sqrt(abs(-16)) + 1", 0, "5.000000000000000", nullptr},
        {"expr max(1 + 2, 2 * 2)", 0, "4.000000000000000", nullptr},
        {"expr srand(5)", 0, "0", nullptr},
        {"expr rand(1)", 0, "0.000000000000000", nullptr},
    });
}

TEST(MathFunctions, RoundWritesTheFullTextOrFails) {
    YarelScript script;
    ScriptOutcome r = script.run("expr round(1.25, 400)");
    EXPECT_EQ(r.status, 0);
    // One digit, the point and 400 decimals make 402 characters.
    ASSERT_EQ(r.result.size(), 402u);
    EXPECT_EQ(r.result.substr(0, 6), "1.2500");
    // "1.25" fills positions 0 to 3, so from position 4 on there may be nothing but zeros.
    EXPECT_EQ(r.result.find_first_not_of('0', 4), std::string::npos);
    r = script.run("expr round(123456789.5, 1100)");
    EXPECT_EQ(r.status, 0);
    // Nine integer digits, the point and 1100 decimals make 1110 characters.
    EXPECT_EQ(r.result.size(), 1110u);
    // Too many decimals must fail instead of giving a shortened text. The second count is the
    // largest 32-bit int, where adding even one more character to a length would overflow.
    EXPECT_EQ(script.run("expr round(2.5, 5000)").status, 1);
    EXPECT_EQ(script.run("expr round(2.5, 2147483647)").status, 1);
    r = script.run("funct round 1e300 3");
    EXPECT_EQ(r.status, 0);
    // 1e300 has 301 digits before the point, and the point with three decimals adds 4.
    EXPECT_EQ(r.result.size(), 301u + 4u);
}

TEST(MathFunctions, RandomDraws) {
    YarelScript script;
    // The draws are random, so only their range can be checked. Both bounds of rnd are inclusive,
    // which is why 2 and 4 themselves are accepted.
    for (int i = 0; i < 20; i++) {
        ScriptOutcome r = script.run("expr rand()");
        ASSERT_EQ(r.status, 0);
        double v = std::atof(r.result.c_str());
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
        r = script.run("funct rnd 2 4");
        int n = std::atoi(r.result.c_str());
        EXPECT_GE(n, 2);
        EXPECT_LE(n, 4);
    }
    EXPECT_EQ(script.run("funct rnd -5 0").result, "0");
    // Equal bounds leave a single possible value, so this draw can be compared exactly.
    EXPECT_EQ(script.run("funct rnd 3 3").result, "3");
}

TEST(MathFunctions, FunctAndArityCommands) {
    // A third word after "max 1 2" is ignored, and a missing argument still gives status 0 with a
    // zero. Status 6 is for a missing function name. The arity command reports an unknown name
    // through the value -1 with status 0, so scripts must test the result and not the status.
    expectScriptCases({
        {"funct max 1 2", 0, "2.000000000000000", nullptr},
        {"funct MAX 1 2", 1, "", nullptr},
        {"funct nosuch 1", 1, "", nullptr},
        {"funct abs", 0, "0.000000000000000", nullptr},
        {"funct error 5", 0, "0.000000000000000", nullptr},
        {"funct round 2.5", 0, "3", nullptr},
        {"funct int -1e300", 0, "-9223372036854775808", nullptr},
        {"funct int 1e300", 0, "1", nullptr},
        {"funct sqrt -4", 1, "", nullptr},
        {"funct max 1 2 3", 0, "2.000000000000000", nullptr},
        {"funct", 6, "", nullptr},
        {"arity round", 0, "2", nullptr},
        {"arity srand", 0, "0", nullptr},
        {"arity sqrt", 0, "1", nullptr},
        {"arity error", 0, "-1", nullptr},
        {"arity Round", 0, "-1", nullptr},
        {"arity nosuch", 0, "-1", nullptr},
        {"arity", 6, "", nullptr},
    });
}

TEST(MathFunctions, MessagesOfWrongArgumentCounts) {
    YarelScript script;
    script.run("expr max(1)");
    // Both wrong counts leave status 0, so the message is the only sign of them. Its wording
    // differs between max with one argument and sqrt with two, and each text is compared whole,
    // with the level, the procedure and the line end.
    EXPECT_EQ(script.var("::errorMsg"), "function: Error, wrong # of args (1) for 'max' at level 0 in root\r\n");
    script.run("expr sqrt(1, 2)");
    EXPECT_EQ(script.var("::errorMsg"),
              "Error: Wrong number of arguments (2) for function 'sqrt' at level 0 in root\r\n");
    script.run("expr sqrt(-4)");
    EXPECT_EQ(script.var("::errorMsg"), "sqrt(-4): Domain error at level 0 in root\r\n");
    script.run("funct MAX 1 2");
    EXPECT_EQ(script.var("::errorMsg"), "funct: MAX is not a funct at level 0 in root\r\n");
}

TEST(MathFunctions, ReportsOfFaultyCalls) {
    struct ReportCase {
        const char* script;
        int status;
        const char* result;
        const char* message;
    };
    // The improper argument reports show the list without its blank: "max(1, )" comes back as
    // "max(1,)". The case inside a procedure checks that the level and name follow the caller,
    // giving "level 1 in p" where the others say "level 0 in root".
    const ReportCase cases[] = {
        {"expr pow(2, 1001)", 1, "Error found in expr. Check expression arguments",
         "Error: RValue overflow - pow(2,1001) at level 0 in root\r\n"},
        {"expr max(1, )", 0, "0.000000000000000", "Error: Improper argument for function max(1,) at level 0 in root\r\n"},
        {"expr min(, 2)", 0, "0.000000000000000", "Error: Improper argument for function min(,2) at level 0 in root\r\n"},
        {"funct error 5", 0, "0.000000000000000", "function: Error, wrong # of args (1) for 'error' at level 0 in root\r\n"},
        {"proc p {} {funct acos 2}; p", 1, "", "acos(2): Domain error at level 1 in p\r\n"},
        {"expr log(-1)", 1, "Error found in expr. Check expression arguments", "log(-1): Domain error at level 0 in root\r\n"},
    };
    for (const ReportCase& c : cases) {
        // A fresh interpreter for each case keeps a message of an earlier case from satisfying a
        // later one.
        YarelScript script;
        ScriptOutcome r = script.run(c.script);
        EXPECT_EQ(r.status, c.status) << c.script;
        EXPECT_EQ(r.result, c.result) << c.script;
        EXPECT_EQ(script.var("::errorMsg"), c.message) << c.script;
    }
    YarelScript script;
    // The call takes the address of a char pointer, so the texts are writable arrays and not
    // string literals. After the blanks this one has a digit where the opening parenthesis must
    // stand.
    char bad[] = "  2)";
    char* cursor = bad;
    EXPECT_EQ(yarelExprCallFunct(script.interp(), "pow", &cursor), nullptr);
    EXPECT_EQ(script.var("::errorMsg"), "Syntax error in 'pow' at level 0 in root\r\n");
    // An argument list that is never closed is only printed about.
    char open[] = " (2, (3)";
    cursor = open;
    // Capturing covers just this one call and ends before the checks, so their own failure output
    // is not swallowed.
    ASSERT_TRUE(capture_output_start());
    char* value = yarelExprCallFunct(script.interp(), "pow", &cursor);
    std::string printed = capture_output_stop();
    EXPECT_EQ(value, nullptr);
    EXPECT_EQ(printed, "Expression in function 'pow' ' (2, (3)' has too many (\r\n");
}

TEST(MathFunctions, CallFunctMovesTheCursor) {
    YarelScript script;
    char text[] = "  (2, 3) + 1";
    char* cursor = text;
    char* value = yarelExprCallFunct(script.interp(), "pow", &cursor);
    ASSERT_NE(value, nullptr);
    EXPECT_STREQ(value, "8.000000000000000");
    // The cursor is left on the closing parenthesis, not behind it, so a caller must step over it
    // before reading on.
    EXPECT_EQ(*cursor, ')');
    EXPECT_STREQ(cursor + 1, " + 1");
    // The returned text belongs to the caller and is released with free.
    free(value);
    char bad[] = "2)";
    // The cursor has to be set anew before each call, because the call moves it. Neither a missing
    // opening nor a missing closing parenthesis yields a value.
    cursor = bad;
    EXPECT_EQ(yarelExprCallFunct(script.interp(), "pow", &cursor), nullptr);
    char open[] = "(2, 3";
    cursor = open;
    EXPECT_EQ(yarelExprCallFunct(script.interp(), "pow", &cursor), nullptr);
}

}  // namespace
