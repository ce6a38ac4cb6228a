// The quick paths of expr and the operator commands give what running every
// operator command gives: an operator redefined, aliased or traced is run
// as a command; texts that are no plain integers, operations that fail and
// values past 18 digits go the general way; every operator performed is
// counted as a command; the increment commands read and write plain and
// prefixed values alike.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interp/command_kit.h"
#include "tests/kit/script_cases.h"
#include "tests/kit/script_fixture.h"

namespace {

class ExprQuickPaths : public ScriptTest {};

}  // namespace

TEST(ExprQuickPathsTable, ResultsOnBothSidesOfTheQuickPath) {
    expectScriptCases({
        // plain integers: done directly
        {"expr 1 + 2 * 3", 0, "7", nullptr},
        {"expr 10 / 3 - 12 % 5", 0, "-4", nullptr},  // (10 / 3 - 12) % 5
        {"expr -5 + 2", 0, "-3", nullptr},
        {"expr 3 < 12", 0, "1", nullptr},
        {"expr 12 < 3", 0, "0", nullptr},
        {"expr 007 * 2", 0, "14", nullptr},
        {"expr 5 & 3 | 8", 0, "9", nullptr},
        {"expr 999999999999999999 - -1", 0, "1000000000000000000", nullptr},
        // past 18 digits, prefixes, reals: the command reads them itself
        {"expr 9223372036854775807 - -1", 0, "-9223372036854775808", nullptr},
        {"expr 5 - 9223372036854775807 - 3", 0, "-9223372036854775805", nullptr},
        {"expr 0x10 + 1", 0, "17", nullptr},
        {"expr 1.5 * 2", 0, "3.000000000000000", nullptr},
        {"expr 2 ** 10", 0, "1024", nullptr},
        {"expr 1 << 4", 0, "16", nullptr},
        // failures go through the command and its report
        {"expr 7 / 0", 1, "Error found in expr. Check expression arguments", nullptr},
        {"expr 7 % 0", 1, "Error found in expr. Check expression arguments", nullptr},
        // the comparison commands directly, and with their option
        {"< 9 10", 0, "1", nullptr},
        {"< -1 1 -unsigned", 0, "0", nullptr},
        {"== 007 7", 0, "1", nullptr},
        {">= -3 -3", 0, "1", nullptr},
        {"!= 1 1", 0, "0", nullptr},
        {"< 10 9a", 0, "1", nullptr},
        {"+ 1 -", 0, "1", nullptr},
        {"- 18 3 ignored", 0, "15", nullptr},
    });
}

TEST_F(ExprQuickPaths, RedefinedOrAliasedOperatorsRunAsCommands) {
    // A procedure under the operator's name gives its own result.
    EXPECT_EQ(run("undef *; proc * {a b} {return \"p${a}_$b\"}; expr 2 * 3").result, "p2_3");
    // The group's result is no number: + reads it as 0.
    EXPECT_EQ(run("expr 4 + 2 * 3").result, "4");
    // An alias of - under the name + runs the arithmetic handler, which
    // tells its operation from the word it was called with.
    EXPECT_EQ(run("undef +; alias + -; expr 10 + 3").result, "13");
    // Removed: the operator is an unknown command.
    EXPECT_EQ(run("undef -; expr 10 - 3").status, 1);
}

TEST_F(ExprQuickPaths, EveryOperatorPerformedIsCounted) {
    EXPECT_EQ(run("cmdcount {expr 1 + 2 * 3}").result, "3");
    EXPECT_EQ(run("cmdcount {expr 10 < 9 + 1 - 4}").result, "4");
    EXPECT_EQ(run("cmdcount {expr 1.5 + 2 + 3}").result, "3");
}

TEST_F(ExprQuickPaths, TracedOperatorsShowTheirLines) {
    interp()->trace_on = 1;
    char* names[1] = {strdup("+")};
    interp()->trace_names = names;
    interp()->trace_count = 1;
    ScriptOutcome r = run("expr 1 + 2 * 3");
    interp()->trace_on = 0;
    interp()->trace_names = nullptr;
    interp()->trace_count = 0;
    free(names[0]);
    EXPECT_EQ(r.result, "7");
    EXPECT_NE(r.output.find("'+ 1 6'"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("-> '7'"), std::string::npos) << r.output;
}

TEST(ExprQuickPathsTable, IncrementCommandsOnPlainAndPrefixedValues) {
    expectVarCases({
        {"set x 5; incr x", 0, "x", "6"},
        {"set x 5; incr x -7", 0, "x", "-2"},
        {"set x -5; decr x 3", 0, "x", "-8"},
        {"set x 0x10; incr x", 0, "x", "17"},
        {"set x &b11; ++ x 2", 0, "x", "5"},
        {"set x {}; incr x", 0, "x", "1"},
        {"set x 12abc; incr x", 0, "x", "13"},
        {"set x 9223372036854775807; incr x", 0, "x", "-9223372036854775808"},
        {"set x 999999999999999999; incr x", 0, "x", "1000000000000000000"},
        {"set x -1; incr x 0 -unsigned", 0, "x", "18446744073709551615"},
        {"set x 1; incr x 0x10", 0, "x", "1"},
        {"set x 1; decr x 1", 0, "x", "0"},
        {"set x &q; catch {incr x}", 0, "x", "&q"},
    });
}

TEST(CommandKitNumbers, IntegerTextsMatchPrintf) {
    const int64_t values[] = {0,    9,     10,     99,        100,        101,        -1,        -10,
                              1234, 99999, 100000, 123456789, 4294967296, INT64_MAX, INT64_MIN, -99};
    for (int64_t v : values) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%lld", static_cast<long long>(v));
        char buf[32];
        int n = kit::int_to_text(v, buf);
        EXPECT_STREQ(buf, expected);
        EXPECT_EQ(n, static_cast<int>(std::strlen(expected)));
    }
    char buf[32];
    EXPECT_EQ(kit::uint_to_text(UINT64_MAX, buf), 20);
    EXPECT_STREQ(buf, "18446744073709551615");
}

namespace {

// Texts of digit runs, operators, blanks and parentheses, made from a fixed
// seed: chains the kept programs take, and near misses they must leave to
// the general way (signs before operands, trailing blanks, lone operands,
// lone groups, operators of one operand, stray parentheses).
std::string random_text(uint32_t& seed) {
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    static const char* const numbers[] = {"0", "1", "2", "7", "10", "12", "255", "4096", "-3",
                                          "999999999999999999", "9223372036854775807", "007"};
    static const char* const ops[] = {"+",  "-",  "*",  "/",  "%",  "&",  "|", "^",  "<",  ">",   "<=",
                                      ">=", "==", "!=", "&&", "||", "**", "<<", ">>", "+-", "!", "--"};
    static const char* const gaps[] = {" ", " ", " ", "", "  "};
    std::string t;
    int open = 0;
    const int terms = 1 + static_cast<int>(next(5));
    for (int k = 0; k < terms; k++) {
        if (k > 0) {
            t += gaps[next(5)];
            t += ops[next(sizeof ops / sizeof ops[0])];
            t += gaps[next(5)];
        }
        if (next(4) == 0) {
            t += "(";
            open++;
        }
        t += numbers[next(sizeof numbers / sizeof numbers[0])];
        if (open > 0 && next(3) == 0) {
            t += next(6) == 0 ? " )" : ")";
            open--;
        }
    }
    while (open-- > 0) t += ")";
    if (next(8) == 0) t += " ";
    return t;
}

// The same text with every digit changed (same shape, other values).
std::string other_digits(std::string t, uint32_t shift) {
    for (char& c : t) {
        if (c >= '0' && c <= '9') c = static_cast<char>('0' + (c - '0' + shift) % 10);
    }
    return t;
}

struct Outcome {
    int status;
    std::string result;
    std::string message;
    int32_t counted;
};

Outcome run_expr(YarelScript& script, const std::string& text) {
    const int32_t before = script.interp()->command_counter;
    ScriptOutcome r = script.run("expr " + text);
    return {r.status, r.result, script.var("::errorMsg"), script.interp()->command_counter - before};
}

void expect_same(const Outcome& x, const Outcome& y, const std::string& text) {
    EXPECT_EQ(x.status, y.status) << text;
    EXPECT_EQ(x.result, y.result) << text;
    EXPECT_EQ(x.message, y.message) << text;
    EXPECT_EQ(x.counted, y.counted) << text;
}

// Makes an interpreter take the general way for as long as it lives: a
// command is traced there (one that never runs), so every operator goes
// through the evaluator.
class GeneralWay {
public:
    explicit GeneralWay(YarelScript& script) : interp_(script.interp()) {
        interp_->trace_on = 1;
        interp_->trace_names = names_;
        interp_->trace_count = 1;
    }
    ~GeneralWay() {
        interp_->trace_on = 0;
        interp_->trace_names = nullptr;
        interp_->trace_count = 0;
        free(names_[0]);
    }
    GeneralWay(const GeneralWay&) = delete;
    GeneralWay& operator=(const GeneralWay&) = delete;

private:
    yarelInterp* interp_;
    char* names_[1] = {strdup("no-such-command")};
};

// Runs a script on a fresh interpreter and on one that takes the general
// way: both end with the same status, result and output.
void expect_same_as_the_general_way(const char* text) {
    YarelScript a, b;
    GeneralWay general(b);
    ScriptOutcome x = a.run(text);
    ScriptOutcome y = b.run(text);
    EXPECT_EQ(x.status, y.status) << text;
    EXPECT_EQ(x.result, y.result) << text;
    EXPECT_EQ(x.output, y.output) << text;
}

}  // namespace

TEST(ExprQuickPathsTable, KeptProgramsActAsTheGeneralWay) {
    // Interpreter b never takes a quick path.
    YarelScript a, b;
    GeneralWay general(b);
    uint32_t seed = 12345;
    for (int i = 0; i < 1500; i++) {
        const std::string text = random_text(seed);
        // Each shape three times: the first keeps the program, the others
        // run it, the last with other digits.
        const std::string texts[3] = {text, text, other_digits(text, 3 + static_cast<uint32_t>(i % 5))};
        for (const std::string& t : texts) {
            expect_same(run_expr(a, t), run_expr(b, t), t);
        }
    }
}

namespace {

// Texts over variables as well as numbers: operands "$a" ... "$d" (read
// with whatever the variables hold), signs before them, groups with and
// without blanks before the closing parenthesis, function calls and
// ternaries (which the compiled paths leave to the general way).
std::string random_variable_text(uint32_t& seed) {
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    static const char* const operands[] = {"$a", "$b", "$c", "$d", "3", "12", "-$a", "$a1", "0", "abs($b)", "x"};
    static const char* const ops[] = {"+", "-", "*", "/", "%", "<", ">=", "==", "&&", "||", "**", "<<", "&", "?"};
    static const char* const gaps[] = {" ", " ", "", "  "};
    std::string t;
    int open = 0;
    const int terms = 1 + static_cast<int>(next(5));
    for (int k = 0; k < terms; k++) {
        if (k > 0) {
            t += gaps[next(4)];
            const char* op = ops[next(sizeof ops / sizeof ops[0])];
            t += op;
            t += gaps[next(4)];
            if (op[0] == '?') {
                t += operands[next(4)];
                t += " : ";
            }
        }
        if (next(3) == 0) {
            t += "(";
            open++;
        }
        t += operands[next(sizeof operands / sizeof operands[0])];
        if (open > 0 && next(3) == 0) {
            t += next(3) == 0 ? " )" : ")";
            open--;
        }
    }
    while (open-- > 0) t += next(2) ? ")" : " )";
    return t;
}

}  // namespace

TEST(ExprQuickPathsTable, CompiledPathsActAsTheGeneralWay) {
    // As above: interpreter b evaluates every text the general way. Each
    // text runs four times in a row under other values of its variables, so
    // that the later runs replay what the first recorded.
    YarelScript a, b;
    GeneralWay general(b);
    static const char* const values[] = {"5", "-3", "0", "7", "1 2", "abc", "0x10", "2.5", "999999999999999999",
                                         "", "{x}", "$b", "6"};
    const size_t value_count = sizeof values / sizeof values[0];
    uint32_t seed = 777;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    auto set_all = [&](uint32_t pick) {
        std::string setup;
        const char* const vars[] = {"a", "b", "c", "d", "a1"};
        for (int v = 0; v < 5; v++) {
            const char* value = values[(pick + static_cast<uint32_t>(v) * 3) % value_count];
            setup += std::string("set ") + vars[v] + " {" + value + "}; ";
        }
        // A variable named like a value the evaluator may look up.
        setup += (pick % 2) ? "set 6 six; set 15 fifteen; " : "catch {unset 6}; catch {unset 15}; ";
        a.run(setup);
        b.run(setup);
    };
    for (int i = 0; i < 1200; i++) {
        const std::string text = random_variable_text(seed);
        for (int pass = 0; pass < 4; pass++) {
            set_all(static_cast<uint32_t>(next(1000)));
            for (const std::string& form : {text, "{" + text + "}"}) {
                expect_same(run_expr(a, form), run_expr(b, form), form);
            }
        }
    }
}

TEST(ExprQuickPathsTable, CompiledPathsRunOperatorsAsTheyAreNow) {
    // A text recorded, then run again after an operator, a variable or a
    // looked-up name changed: each later run must see the change as the
    // general way (interpreter b, as above) does.
    const char* const cases[] = {
        "set a 4; proc t {} {global a; expr {($a * 2 )+ 1}}; puts [t]; puts [t]; set a 10; puts [t]",
        "set a 4; proc t {} {global a; expr {($a * 2 )+ 1}}; t; t; set a {1 2}; catch t r; puts <$r>",
        "proc t {} {expr {(2 * 3 )+ (1 + 2 )}}; puts [t]; puts [t]; set 6 six; set 3 three; puts [t]",
        "set a 3; proc t {} {global a; expr {$a * 5 - 1}}; t; t; undef *; proc * {x y} {return $x$y}; puts [t]",
        "set a 3; proc t {} {global a; expr {$a * 5 - 1}}; t; t; unset a; catch t r; puts <$r>",
        "set a 3; proc t {} {global a; expr {$a * 5 - 1}}; t; t; set a {}; catch t r; puts <$r>",
        "set a 3; proc t {} {global a; expr {$a * 5 - 1}}; t; t; array set a {k v}; catch t r; puts <$r>",
        ("set a 1; proc + {x y} {global a; incr a; return [- $x $y]}; for {set i 0} {< $i 4} {incr i} "
        "{puts [expr {$a + $i + 2}]}"),
        "set a 2; set b 3; for {set i 0} {< $i 3} {incr i} {puts [cmdcount {expr {($a + 1) * $b - 4}}]}",
        "set a 7; for {set i 0} {< $i 3} {incr i} {catch {expr {$a / ($i - 1)}} r; puts <$r>}",
        "set a 9; proc t {} {global a; upvar 0 a b; expr {$b - 1}}; puts [t]; puts [t]; set a 100; puts [t]",
    };
    for (const char* text : cases) expect_same_as_the_general_way(text);
}

TEST(ExprQuickPathsTable, OperatorCommandsOfReplayedTextsActAsTheGeneralWay) {
    // A loop condition or bracketed command such as "< $i 3" or "- $n 1",
    // replayed from the token cache, is done without the dispatcher when its
    // operands are plain integers; interpreter b (traced, as above) always
    // dispatches. Each script repeats its texts so that they are replayed.
    const char* const cases[] = {
        "for {set i 0} {< $i 5} {incr i} {puts [- $i 1] [* $i 3] [== $i 2] [>= 2 $i] [% $i 2]}",
        "proc f {n} {if {< $n 2} {return $n}; return [+ [f [- $n 1]] [f [- $n 2]]]}; puts [f 12]",
        // Operands the quick path leaves alone: no integers, too long, empty,
        // missing, arrays, prefixed, negative.
        "foreach v {7 -7 abc 1.5 0x10 {} {1 2} 999999999999999999 9223372036854775807 12abc} {"
        "set x $v; for {set i 0} {< $i 2} {incr i} {catch {- $x 1} r; puts <$r>; catch {< $x 2} r; puts <$r>}}",
        "for {set i 0} {< $i 3} {incr i} {catch {- $nosuch 1} r; puts <$r>}",
        "array set a {1 2}; for {set i 0} {< $i 3} {incr i} {catch {- $a 1} r; puts <$r>}",
        "set x 5; for {set i 0} {< $i 3} {incr i} {catch {/ $x 0} r; puts <$r>; catch {% $x 0} r; puts <$r>}",
        // Operators redefined, aliased or removed between replays.
        "set x 4; for {set i 0} {< $i 4} {incr i} {if {== $i 2} {undef -; proc - {a b} {return $a.$b}}; "
        "puts [- $x 1]}",
        "set x 4; for {set i 0} {< $i 4} {incr i} {if {== $i 2} {undef +; alias + -}; puts [+ $x 1]}",
        "set x 4; for {set i 0} {< $i 4} {incr i} {if {== $i 2} {undef *}; catch {* $x 2} r; puts <$r>}",
        // Counted as commands, and the result left standing.
        "set x 3; for {set i 0} {< $i 3} {incr i} {puts [cmdcount {- $x 1}] [cmdcount {< $x $i}]}",
        "set x 3; proc q {} {global x; - $x 1}; puts [cmdcount {for {set i 0} {< $i 6} {incr i} {q}}]",
        "set x 3; for {set i 0} {< $i 3} {incr i} {set r [eval {- $x $i}]; puts $r}",
        // Operators aliased to other operators between replays: the kind of
        // operation is learnt again for the new handler.
        "set x 4; for {set i 0} {< $i 4} {incr i} {if {== $i 2} {undef -; alias - *}; puts [- $x 3]}",
        "set x 4; for {set i 0} {< $i 4} {incr i} {if {== $i 2} {undef <; alias < +}; puts [< $x 3]}",
        "set x 4; for {set i 0} {< $i 4} {incr i} {if {== $i 2} {undef +; alias + <}; puts [+ $x 3]}",
        // Literal operands past 18 digits, or not plain, are never done
        // directly.
        "for {set i 0} {< $i 3} {incr i} {puts [< 1234567890123456789 $i] [- 12345678901234567890 $i] [- $i -]}",
        // Operands with the global prefix, at the top and inside a procedure.
        "set x 5; for {set i 0} {< $i 3} {incr i} {puts [- $::x $i] [< $::i 2]}",
        "proc p {} {for {set i 0} {< $i 3} {incr i} {puts [- $::x $i]}}; set x 7; p; p",
        // Links and constants as operands.
        "set g 10; proc p {} {global g; for {set i 0} {< $i 3} {incr i} {puts [- $g $i]}}; p",
        "proc p {} {upvar 1 x y; for {set i 0} {< $i 3} {incr i} {puts [* $y $i]}}; set x 6; p",
    };
    for (const char* text : cases) expect_same_as_the_general_way(text);
}
