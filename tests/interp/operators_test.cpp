// The operator commands: arithmetic, comparisons, compound assignments,
// string comparisons, the conditional and the increment commands.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>

#include "interp/command_kit.h"
#include "interp/commands/operators.h"
#include "tests/kit/script_fixture.h"
#include "tests/kit/script_cases.h"

namespace {

// The operator commands are run as scripts and judged by status, result text and the message left
// in ::errorMsg. Tables cover independent cases, while tests that build up variables, aliases or
// links keep one interpreter through several runs. real15 formats an expected real with fifteen
// decimals, the form in which the commands write reals, so that results can be compared as text.
// The last test skips the interpreter and calls the number readers directly, which shows which
// words count as integers or reals.
std::string real15(double v) {
    // The largest double takes 309 digits before the point; with sign, point, fifteen decimals and
    // the terminator it still fits well within 512 bytes.
    char buf[512];
    std::snprintf(buf, sizeof buf, "%.15f", v);
    return buf;
}

// One real operand makes the whole result real, even for bitwise and logical operators: "& 7.9 3"
// works on 7 and 3 and writes 3.000000000000000. A word counts as real by its point and not by an
// exponent, so "1e3" is read as the integer 1 and "+ 1e3 1" gives 2. Integer division cuts toward
// zero, and the remainder takes the sign of the left operand.
TEST(OperatorCommands, ArithmeticTable) {
    // Right shifts fill with zeros: -8 is the pattern 2^64 - 8, and half of that is
    // 9223372036854775804. A width masks the result after the shift and not the operand before it,
    // so width 8 keeps 252 of that value. Widths 8, 16 and 32 take effect here, while 12 changes
    // nothing. Shifting by 64 or more gives 0, a case the C++ shift operators leave undefined.
    expectScriptCases({
        // integers, reals and prefixes
        {"+ 1 2", 0, "3", nullptr},
        {"+ 1.5 2", 0, "3.500000000000000", nullptr},
        {"+ 0x10 1", 0, "17", nullptr},
        {"+ &b101 0", 0, "5", nullptr},
        {"+ &HFF 0o17", 0, "270", nullptr},
        {"+ 0B11 0X0f", 0, "18", nullptr},
        {"+ 1e3 1", 0, "2", nullptr},
        {"+ &q 1", 0, "1", nullptr},
        {"- 5 7", 0, "-2", nullptr},
        {"* 6 7", 0, "42", nullptr},
        {"* 6 7 ignored words", 0, "42", nullptr},
        {"/ 7 2", 0, "3", nullptr},
        {"/ -7 2", 0, "-3", nullptr},
        {"% -7 2", 0, "-1", nullptr},
        {"% 7.5 2", 0, "1.500000000000000", nullptr},
        {"- .5 1", 0, "-0.500000000000000", nullptr},
        // 64-bit wrapping
        {"+ 9223372036854775807 1", 0, "-9223372036854775808", nullptr},
        {"- -9223372036854775808 1", 0, "9223372036854775807", nullptr},
        {"* 4611686018427387904 4", 0, "0", nullptr},
        {"* 9223372036854775807 9223372036854775807", 0, "1", nullptr},
        {"/ -9223372036854775808 -1", 0, "-9223372036854775808", nullptr},
        {"% -9223372036854775808 -1", 0, "0", nullptr},
        {"+ 0xFFFFFFFFFFFFFFFF 1", 0, "0", nullptr},
        // powers
        {"** 2 10", 0, "1024", nullptr},
        {"** 2 64", 0, "0", nullptr},
        {"** 3 0", 0, "1", nullptr},
        {"** 5 -2", 0, "5", nullptr},
        {"** 5 1", 0, "5", nullptr},
        {"** 2 63", 1, "", nullptr},
        {"** 4 0.5", 0, "2.000000000000000", nullptr},
        // shifts
        {">> -8 1", 0, "9223372036854775804", nullptr},
        {">> -8 1 32", 0, "4294967292", nullptr},
        {">> -8 1 8", 0, "252", nullptr},
        {">> -8 1 16", 0, "65532", nullptr},
        {">> -8 1 12", 0, "9223372036854775804", nullptr},
        {">> 1 64", 0, "0", nullptr},
        {"<< 1 9 8", 0, "0", nullptr},
        {"<< 255 4 8", 0, "240", nullptr},
        {"<< 1 63", 0, "9223372036854775808", nullptr},
        {"<< 1 64", 0, "0", nullptr},
        {"<< 1 1000", 0, "0", nullptr},
        {"<< -1 1", 0, "18446744073709551614", nullptr},
        {">> 1 -1", 1, "", nullptr},
        {">> 16.5 2", 0, "4.000000000000000", nullptr},
        {"<< 1.0 70", 0, "0.000000000000000", nullptr},
        // bitwise and logical
        {"& 12 10", 0, "8", nullptr},
        {"| 12 10", 0, "14", nullptr},
        {"^ 12 10", 0, "6", nullptr},
        {"& 7.9 3", 0, "3.000000000000000", nullptr},
        {"&& 5 0", 0, "0", nullptr},
        {"|| 0 3", 0, "1", nullptr},
        {"&& 2.5 1", 0, "1.000000000000000", nullptr},
        {"|| 0.0 0", 0, "0.000000000000000", nullptr},
        // division faults
        {"/ 1 0", 1, "0", nullptr},
        {"/ 1.5 0", 1, "0", nullptr},
        {"/ 1 0.0", 1, "0", nullptr},
        {"% 5 0", 1, "", nullptr},
        {"% 5.5 0", 1, "", nullptr},
        // wrong word counts
        {"+ 1", 6, "", nullptr},
        {"+", 6, "", nullptr},
    });
}

TEST(OperatorCommands, DivisionByZeroReportsTheOperands) {
    YarelScript script;
    ScriptOutcome r = script.run("/ 12 0");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.result, "0");
    // The message repeats the operands as they were written, so the real case below shows 2.5 and
    // not its fifteen-decimal form.
    EXPECT_EQ(script.var("::errorMsg"), "Integer division by zero (12 / 0) at level 0 in root\r\n");
    // A real on either side selects the float wording, even though the zero itself is written as
    // an integer.
    r = script.run("/ 2.5 0");
    EXPECT_EQ(script.var("::errorMsg"), "Float division by zero (2.5 / 0) at level 0 in root\r\n");
}

TEST(OperatorCommands, PowerMatchesRepeatedMultiplication) {
    // A large exponent gives the wrapped value of repeated multiplication
    // (and does not take as many steps as the exponent).
    uint64_t expected = 1;
    // The multiplication is unsigned because it overflows many times: unsigned arithmetic wraps
    // modulo 2^64, while signed overflow would be undefined behaviour.
    for (int i = 0; i < 1000003; i++) expected *= 3;
    YarelScript script;
    char want[32];
    // The command writes its result as a signed number, so the same 64 bits are read as signed
    // before they are compared.
    std::snprintf(want, sizeof want, "%" PRId64, static_cast<int64_t>(expected));
    EXPECT_EQ(script.run("** 3 1000003").result, want);
    // Only the status matters here. The exponent is the largest 32-bit int, and a loop with one
    // step for each unit of it would make the test crawl.
    EXPECT_EQ(script.run("** 3 2147483647").status, 0);
}

TEST(OperatorCommands, LargeRealsKeepTheirFullText) {
    YarelScript script;
    // Both operands at or above 2^31: an exact product, no truncation.
    EXPECT_EQ(script.run("* 4294967296.5 4294967296.0").result, "18446744075857035264.000000000000000");
    // The product is 2^62 + 2^29. Its set bits lie close enough together for a double to hold it
    // exactly, so the text can be written out by hand.
    EXPECT_EQ(script.run("* 2147483648.25 2147483648").result, "4611686018964258816.000000000000000");
    // A fraction with leading zeros keeps them.
    EXPECT_EQ(script.run("* 2147483648.0 2147483647.0625").result, real15(2147483648.0 * 2147483647.0625));
    // The remainder of a quotient beyond 32 bits.
    EXPECT_EQ(script.run("% 10000000000.5 3").result, "1.500000000000000");
    // 3 goes 3333333333 times into 10000000000.5, more than a signed 32-bit quotient can hold, and
    // leaves 1.5. The negative operand passes its sign to the remainder.
    EXPECT_EQ(script.run("% -10000000000.5 3").result, "-1.500000000000000");
    // A huge real is written in full.
    ScriptOutcome r = script.run("** 10.0 300");
    EXPECT_EQ(r.status, 0);
    // The power is the runtime's pow, computed here at run time as well: the
    // compiler's own folding of pow(10, 300) is exact, while the pow of
    // MinGW's runtime may be an ulp off.
    volatile double ten = 10.0;
    EXPECT_EQ(r.result, real15(std::pow(ten, 300.0)));
    // 10^300 has 301 digits before the point; the point and fifteen decimals add 16.
    EXPECT_EQ(r.result.size(), 301u + 16u);
}

TEST(OperatorCommands, RelationalTable) {
    // Two numbers compare by value whatever their spelling, so 0x1F equals 31 and 1.5 equals 1.50.
    // One word that is not a number turns the comparison into text: "9" is not below "10a" because
    // the byte "9" is above "1". With -unsigned, -1 stands for 18446744073709551615 and is
    // therefore above 1. The option is also found behind an extra word.
    expectScriptCases({
        {"== abc abc", 0, "1", nullptr},
        {"!= abc abc", 0, "0", nullptr},
        {"< abc abd", 0, "1", nullptr},
        {"> abc abd", 0, "0", nullptr},
        {"== 1.0 1", 0, "1", nullptr},
        {"== 0x1F 31", 0, "1", nullptr},
        {"> {} a", 0, "0", nullptr},
        {"< {} a", 0, "1", nullptr},
        {"< 9 10", 0, "1", nullptr},      // numbers compare as numbers
        {"< 9 10a", 0, "0", nullptr},     // texts compare byte by byte
        {"< -1 1", 0, "1", nullptr},
        {"< -1 1 -unsigned", 0, "0", nullptr},
        {"> -1 1 x -unsigned", 0, "1", nullptr},
        {">= 2 2", 0, "1", nullptr},
        {"<= 2.5 2", 0, "0", nullptr},
        {"!= 1.5 1.50", 0, "0", nullptr},
        {"> 9223372036854775807 -9223372036854775808", 0, "1", nullptr},
        {"== 1", 6, "", nullptr},
    });
}

// An alias runs the handler under the new name, and the handler picks its operation from that
// name. A comparison or compound assignment therefore fails under a name it does not recognize,
// while an arithmetic command works as long as the first character is still the operator.
TEST(OperatorCommands, AliasUnderAnotherNameIsAnError) {
    YarelScript script;
    ASSERT_EQ(script.run("alias greater >").status, 0);
    ScriptOutcome r = script.run("greater 2 1");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(script.var("::errorMsg").find("greater"), std::string::npos);
    ASSERT_EQ(script.run("alias +plus +").status, 0);  // arithmetic goes by the first character
    EXPECT_EQ(script.run("+plus 2 3").result, "5");
    ASSERT_EQ(script.run("alias plus +").status, 0);
    EXPECT_EQ(script.run("plus 2 3").status, 1);
    ASSERT_EQ(script.run("alias addto +=").status, 0);
    EXPECT_EQ(script.run("addto 2 3").status, 1);
}

TEST(OperatorCommands, ErrorMessages) {
    // The prefix of a message is not uniform: compound assignments and increments begin with the
    // name they were called by, aliases included, while plain division begins with the kind of
    // division. The relational message carries no level or procedure. "0x" without a digit behind
    // it is not accepted as a number.
    expectErrorMessages({
        {"alias greater >; greater 2 1", "Unhandled operator 'greater' in relational\r\n"},
        {"proc p {} {/ 4 0}; p", "Integer division by zero (4 / 0) at level 1 in p\r\n"},
        {"set n 5; /= n 0", "/=: Division by zero at level 0 in root\r\n"},
        {"set n 5.0; /= n 0.0", "/=: Division by zero at level 0 in root\r\n"},
        {"set n 5.0; &= n 1", "&=: Unhandled float operator at level 0 in root\r\n"},
        {"alias addto +=; addto 2 3", "addto: Unhandled integer operator at level 0 in root\r\n"},
        {"+++ &q", "+++: Unknown type &q at level 0 in root\r\n"},
        {"! abc", "!: Invalid argument 'abc' (expected a number) at level 0 in root\r\n"},
        {"~ 0x", "~: Invalid argument '0x' (expected a number) at level 0 in root\r\n"},
        {"incr foo", "incr: 'foo' is neither scalar or number at level 0 in root\r\n"},
        {"set a(1) abc; incr a(1)", "incr: Array argument 'a(1)' is not a number at level 0 in root\r\n"},
        {"set x &z; decr x", "decr: Unknown type &z at level 0 in root\r\n"},
    });
}

TEST(OperatorCommands, CompoundAssignment) {
    // The variables live on in this interpreter, so n is set again before the step that needs a
    // different starting value.
    YarelScript script;
    script.run("set n 2");
    EXPECT_EQ(script.run("+= n 5").result, "7");
    EXPECT_EQ(script.var("n"), "7");
    script.run("set n 2.5");
    EXPECT_EQ(script.run("+= n 5").result, "7.500000000000000");
    // The stored value is the formatted result, so adding an integer to a real variable leaves all
    // fifteen decimals in it.
    EXPECT_EQ(script.var("n"), "7.500000000000000");
    // No variable of that name: the name is the left value, nothing is made.
    EXPECT_EQ(script.run("+= 3 4").result, "7");
    EXPECT_EQ(script.var("3"), "<unset>");
    script.run("set e {}");
    // An empty variable counts as 0, hence 0 - 1.
    EXPECT_EQ(script.run("-= e 1").result, "-1");

    // For subtraction -unsigned affects how the wrapped result is written, but for division it
    // changes the quotient: -1 is taken as 2^64 - 1 and halved to 9223372036854775807, where
    // signed division would give 0. A failed assignment returns the old text as it was, "5.0" and
    // not fifteen decimals. The prefix in 0x10 is not understood, so reading stops after the 0 and
    // the sum is 1.
    expectScriptCases({
        {"set n 0; -= n 1 -unsigned", 0, "18446744073709551615", nullptr},
        {"set n 9223372036854775807; += n 1", 0, "-9223372036854775808", nullptr},
        {"set n -9223372036854775808; /= n -1", 0, "-9223372036854775808", nullptr},
        {"set n 20; /= n 3", 0, "6", nullptr},
        {"set n -1; /= n 2 -unsigned", 0, "9223372036854775807", nullptr},
        {"set n 12; &= n 10", 0, "8", nullptr},
        {"set n 12; |= n 3", 0, "15", nullptr},
        {"set n 12; ^= n 4", 0, "8", nullptr},
        {"set n 3; *= n 0.5", 0, "1.500000000000000", nullptr},
        {"set n 0x10; += n 1", 0, "1", nullptr},  // plain decimal reading here
        {"set n 5; /= n 0", 1, "5", nullptr},
        {"set n 5.0; /= n 0", 1, "5.0", nullptr},
        {"set n 5.0; &= n 1", 1, "5.0", nullptr},
        {"+= n", 6, "", nullptr},
    });
}

TEST(OperatorCommands, CompoundAssignmentUpdatesLinks) {
    YarelScript script;
    // t is only a link to total in the caller. The assignment has to write through it; if it
    // replaced t with a local variable, the final read would still give 1.
    ScriptOutcome r = script.run("set total 1; proc add {} {upvar total t; += t 4}; add; set total");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_EQ(r.result, "5");
}

TEST(OperatorCommands, StringComparisonTable) {
    // The n forms compare just the given number of leading characters: "abcd" and "abxx" agree for
    // 2 but not for 3. The i forms already ignore case and refuse -nocase as a surplus word.
    // Folding direction matters for "_", which is 95: it lies below "a" at 97 but above "A" at 65.
    // The byte 0xE9 is 233 when unsigned and so above "a"; as a signed char it would be negative
    // and sort first.
    expectScriptCases({
        {"eq a A", 0, "0", nullptr},
        {"eqi a A", 0, "1", nullptr},
        {"eq a A -nocase", 0, "1", nullptr},
        {"ne a A -nocase", 0, "0", nullptr},
        {"eqn abcd abxx 2", 0, "1", nullptr},
        {"eqn abcd abxx 3", 0, "0", nullptr},
        {"nen abcd abxx 3", 0, "1", nullptr},
        {"eqn ABcd abxx 2 -nocase", 0, "1", nullptr},
        {"eqn abc abd 0", 0, "1", nullptr},        // a zero count compares nothing
        {"eqn abc xyz -5", 6, "", nullptr},        // a word beginning with "-" is no count
        {"eqi a A -nocase", 6, "", nullptr},
        {"eq a b c", 6, "", nullptr},
        {"eqn a b", 6, "", nullptr},
        {"eq {} \"\"", 0, "1", nullptr},
        {"lt a b", 0, "1", nullptr},
        {"gt a b", 0, "0", nullptr},
        {"le b b", 0, "1", nullptr},
        {"ge a b", 0, "0", nullptr},
        {"gti B a", 0, "1", nullptr},
        {"lti _ A", 0, "1", nullptr},              // folded to lower case before comparing
        {"lt _ A", 0, "0", nullptr},
        {"lt \xe9 a", 0, "0", nullptr},            // bytes compare unsigned
        {"eq -x -x", 0, "1", nullptr},
        {"eq a", 6, "", nullptr},
    });
}

TEST(OperatorCommands, Conditional) {
    // The result is that of the branch that ran, and the colon between the branches is optional.
    // 0.5 counts as true, so a real condition is not cut to an integer first. An empty condition
    // runs neither branch and still gives status 0. When the condition itself fails, its status
    // and its result "0" are passed on.
    expectScriptCases({
        {"? 1 {set r yes} {set r no}", 0, "yes", nullptr},
        {"? 0 {set r yes} {set r no}", 0, "no", nullptr},
        {"? 0 {set r a} : {set r b}", 0, "b", nullptr},
        {"? 1 {set r a} : {set r b}", 0, "a", nullptr},
        {"? 0.0 {set r a} {set r b}", 0, "b", nullptr},
        {"? 0.5 {set r a} {set r b}", 0, "a", nullptr},
        {"? {} {set r a} {set r b}", 0, "", nullptr},
        {"? {> 3 2} {set r big} {set r small}", 0, "big", nullptr},
        {"? {/ 1 0} {set r a} {set r b}", 1, "0", nullptr},
        {"? 1 {set r a}", 6, "", nullptr},
    });
}

TEST(OperatorCommands, ConditionalThroughTheExpressionEngine) {
    YarelScript script;
    // With this switch at 0 the condition may be an infix expression. "1 + 1 == 2" begins with a
    // number, not with an operator command as the condition "> 3 2" in the table above does.
    opt_flow_by_eval = 0;
    EXPECT_EQ(script.run("? {1 + 1 == 2} {set r y} {set r n}").result, "y");
    EXPECT_EQ(script.run("? {2 * 3 < 5} {set r y} {set r n}").result, "n");
}

TEST(OperatorCommands, TriplePlusAndNot) {
    YarelScript script;
    script.run("set x 5");
    EXPECT_EQ(script.run("+++ x").result, "6");
    // Reading the variable back shows that +++ stores the new value and does not merely return it.
    EXPECT_EQ(script.var("x"), "6");
    // On a plain number there is nothing to store, and the increased value is just returned. An
    // empty word gives 1 for both "!" and "~", although "~ 0" gives -1. "~" drops the fraction
    // before inverting, so 1.5 becomes 1 and then -2. "!" refuses the prefixed 0b1, while "~"
    // reads 0x0F as 15.
    expectScriptCases({
        {"+++ 41", 0, "42", nullptr},
        {"+++ 0x0F", 0, "16", nullptr},
        {"+++ 9223372036854775807", 0, "-9223372036854775808", nullptr},
        {"+++ &q", 1, "", nullptr},
        {"+++", 6, "", nullptr},
        {"! 0", 0, "1", nullptr},
        {"! 7", 0, "0", nullptr},
        {"! {}", 0, "1", nullptr},
        {"~ {}", 0, "1", nullptr},
        {"! 0b1", 1, "", nullptr},
        {"! abc", 1, "", nullptr},
        {"~ 0", 0, "-1", nullptr},
        {"~ 0 -unsigned", 0, "18446744073709551615", nullptr},
        {"~ 0x0F", 0, "-16", nullptr},
        {"~ 1.5", 0, "-2", nullptr},
        {"! 0 extra", 6, "", nullptr},
    });
}

TEST(OperatorCommands, IncrementCommands) {
    // The word after the name is taken as the step even when it looks like an option, so -unsigned
    // has to follow an explicit step to take effect. On array elements -width keeps the low bits
    // of the sum: 255 + 1 is 256, which is 0 in 8 bits, and 65535 + 2 is 1 in 16. A value that
    // cannot be read is returned unchanged with status 1, whereas an unknown name gives an empty
    // result.
    expectScriptCases({
        {"set x 1; incr x 5; set x", 0, "6", nullptr},
        {"set x 1; incr x", 0, "2", nullptr},
        {"set x 1; incr x -unsigned", 0, "1", nullptr},  // an option as the step gives 0
        {"set x 1; -- x", 0, "0", nullptr},
        {"set x 1; decr x 3", 0, "-2", nullptr},
        {"set x 0; decr x -unsigned", 0, "0", nullptr},
        {"set x 0; -- x 1 -unsigned", 0, "18446744073709551615", nullptr},
        {"set x 9223372036854775807; ++ x", 0, "-9223372036854775808", nullptr},
        {"set x 0x10; incr x", 0, "17", nullptr},
        {"set x {}; incr x", 0, "1", nullptr},
        {"set x &z; incr x", 1, "&z", nullptr},
        {"incr 5", 0, "6", nullptr},
        {"incr 5 2", 0, "7", nullptr},
        {"incr foo", 1, "", nullptr},
        {"set a(1) 255; incr a(1) 1 -width 8; set a(1)", 0, "0", nullptr},
        {"set a(1) 65535; incr a(1) 2 -width 16", 0, "1", nullptr},
        {"set a(1) 4294967295; incr a(1) 1 -width 32", 0, "0", nullptr},
        {"set a(1) 0; decr a(1) 1 -unsigned", 0, "18446744073709551615", nullptr},
        {"set a(1) 10; incr a(1) 5; set a(1)", 0, "15", nullptr},
        {"set a(1) abc; incr a(1)", 1, "abc", nullptr},
        {"incr", 6, "", nullptr},
    });
}

TEST(OperatorCommands, IncrementOfAStructureMemberWithoutStructures) {
    YarelScript script;
    script.run("set m 5");
    // This assertion comes before the hooks are changed, because a failed ASSERT leaves the test
    // at once and would skip restoring them.
    ASSERT_EQ(yarelSetVarType(script.interp(), "m", YAREL_VAR_FIELD), 1);
    // The hooks are shared outside this interpreter, so the handlers are kept aside while both are
    // null for the one run.
    yarelCmdHandler item = yarelHooks.structItem;
    yarelCmdHandler set = yarelHooks.structSet;
    yarelHooks.structItem = nullptr;
    yarelHooks.structSet = nullptr;
    ScriptOutcome r = script.run("incr m");
    // The handlers go back before anything is checked, so later tests find them in place whatever
    // this one finds.
    yarelHooks.structItem = item;
    yarelHooks.structSet = set;
    // The variable is returned to its automatic type so that nothing after this treats m as a
    // structure member.
    yarelSetVarType(script.interp(), "m", YAREL_VAR_AUTO);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(script.var("::errorMsg").find("incr"), std::string::npos);
}

TEST(NumberReading, PrefixesRealsAndDecimal) {
    struct IntCase {
        const char* text;
        int64_t value;
        // The expected return value of the reader: 1 for an "&" that no known radix letter
        // follows, 0 otherwise, even for an empty text.
        int unknown;
    };
    // Reading stops at the first character that does not fit: "0o178" gives 15 and "-42x" gives
    // -42. A leading zero alone does not mean octal, so "012" is 12. Octal has no "&" form, which
    // makes "&o7" unknown. Overflow wraps, and 18446744073709551617, being 2^64 + 1, reads as 1.
    const IntCase ints[] = {
        {"0x1f", 31, 0},  {"&Hff", 255, 0}, {"0b101", 5, 0}, {"&B11", 3, 0}, {"0o17", 15, 0},
        {"  -42x", -42, 0}, {"012", 12, 0}, {"&x", 0, 1},    {"", 0, 0},     {"18446744073709551617", 1, 0},
        {"0o0o7", 0, 0},  {"0O17", 15, 0},  {"0o", 0, 0},    {"0o178", 15, 0}, {"&5", 0, 1},  {"&o7", 0, 1},
    };
    for (const IntCase& c : ints) {
        // No row expects -1, so a row expecting 0 also proves that the reader wrote the value.
        int64_t v = -1;
        EXPECT_EQ(yarelReadInteger(c.text, &v), c.unknown) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
    }
    // The whole word must have the form of a real with exactly one point; an exponent, a leading
    // blank or a second point rules it out.
    EXPECT_TRUE(kit::is_real_operand("1.5"));
    EXPECT_TRUE(kit::is_real_operand("-.5"));
    EXPECT_TRUE(kit::is_real_operand("3."));
    EXPECT_FALSE(kit::is_real_operand("1e5"));
    EXPECT_FALSE(kit::is_real_operand(" 1.5"));
    EXPECT_FALSE(kit::is_real_operand("1.2.3"));
    // The reader is looser than the test for a real operand: it skips blanks, takes an exponent
    // and stops at the "x". Unlike the standard atof it knows neither hexadecimal nor "inf", and
    // both give 0.
    EXPECT_DOUBLE_EQ(kit::read_atof("  2.5e2x"), 250.0);
    EXPECT_DOUBLE_EQ(kit::read_atof("0x10"), 0.0);
    EXPECT_DOUBLE_EQ(kit::read_atof("inf"), 0.0);
    EXPECT_DOUBLE_EQ(kit::read_atof("-.25"), -0.25);
}

}  // namespace
