// The math functions (see math_functions.h).
//
// A call's argument text is split at its first comma outside inner
// parentheses; each argument is an infix expression of its own. Real results
// are written with "%15.15f", integer results in 64-bit decimal.
#include "interp/commands/math_functions.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/expressions.h"
#include "interp/commands/operators.h"
#include "interp/array_elements.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "interp/yarel.h"
#include "platform/runtime.h"
#include "support/numbers.h"
#include "support/random.h"
#include "support/strings.h"

using kit::frame_level;
using kit::equals_nocase;
using command_util::heap_copy;

namespace {

// The arity is what yarelFunctArity answers; evaluating a call does not consult it.
// yarelExprCallFunct picks its path from the arguments that are actually present, so a new
// function needs a row here and also a branch in the matching call_with_... function.
struct FunctEntry {
    const char* name;
    int arity;
};

// The 40 functions, then "error", seen only by the arity lookup.
const FunctEntry kFunctions[] = {
    {"abs", 1},   {"acos", 1},  {"asin", 1},     {"atan", 1},     {"bool", 1},  {"ceil", 1},  {"decr", 1},
    {"div", 2},   {"cos", 1},   {"cosh", 1},     {"degrees", 1},  {"double", 1}, {"exp", 1},  {"fib", 1},
    {"fix", 1},   {"floor", 1}, {"fmod", 2},     {"fraction", 1}, {"hypot", 2}, {"incr", 1},  {"int", 1},
    {"integral", 1}, {"log", 1}, {"log10", 1},   {"max", 2},      {"min", 2},   {"mul", 2},   {"pow", 2},
    {"rand", 0},  {"rnd", 2},   {"round", 2},    {"sgn", 1},      {"sin", 1},   {"sinh", 1},  {"sqr", 1},
    {"sqrt", 1},  {"srand", 0}, {"tan", 1},      {"tanh", 1},     {"wide", 1},  {"error", 1},
};
constexpr int kTableSize = sizeof kFunctions / sizeof kFunctions[0];
// yarelIsFunct stops at YAREL_MATH_FUNCTION_COUNT while yarelFunctArity walks the whole table, so
// "error" has to stay the last row. A function added without raising the count stops the build
// here.
static_assert(kTableSize == YAREL_MATH_FUNCTION_COUNT + 1, "40 functions and error");

// Most decimals a rounded value is written with; the exact expansion of
// any double needs fewer.
constexpr int kMaxRoundPlaces = 1100;

// The width of 15 has no effect on finite values, since 15 decimals already take at least 17
// characters: 0 becomes "0.000000000000000". An infinity or NaN is shorter and is padded with
// blanks on the left.
std::string real_text(double v) { return yarelFormatText("%15.15f", v); }

// The value of one argument text: evaluated as an infix expression. Sets
// *failed when the evaluation reported an error.
bool evaluate_argument(yarelInterp* interp, const std::string& text, std::string& value, bool* failed) {
    // The evaluator takes a char** it can advance, so it gets a private writable copy and its own
    // cursor; the caller's text stays as it was.
    std::string copy = text;
    char* cursor = copy.data();
    int error = 0;
    char* result = yarelExprEvalInfix(interp, &cursor, &error);
    // The result is released on the error path too; freeing a null pointer does nothing, so no
    // separate test is needed.
    if (error != 0) {
        std::free(result);
        *failed = true;
        return false;
    }
    // No value and no error is a third outcome: *failed stays untouched and the caller treats the
    // argument as absent.
    if (result == nullptr) return false;
    value = result;
    std::free(result);
    return true;
}

// x rounded to places decimals, half away from zero; values whose scaled
// form would overflow are already as exact as a double can be.
double round_places(double x, int places) {
    // Scaling 1e300 by 20 places would need 1e320, which is infinite as a double, so x comes back
    // unchanged; so does an infinity or NaN. The limit of 300 also keeps the cast to int16_t below
    // in range.
    if (places > 300 || !std::isfinite(x * std::pow(10.0, places))) return x;
    return round_to_places(x, static_cast<int16_t>(places));
}

// Floor goes towards minus infinity before the conversion, so -2.5 gives -3 where truncation alone
// would give -2.
int64_t floor_to_int64(double x) { return trunc_to_int64(std::floor(x)); }

}  // namespace

// The names repeat the first 40 rows of kFunctions in the same order, followed by a null that ends
// the list. The static_assert counts only the table, so a name added there has to be added here by
// hand.
const char* const yarelMathFunctionNames[] = {
    "abs", "acos", "asin", "atan", "bool", "ceil", "decr", "div", "cos", "cosh",
    "degrees", "double", "exp", "fib", "fix", "floor", "fmod", "fraction", "hypot", "incr",
    "int", "integral", "log", "log10", "max", "min", "mul", "pow", "rand", "rnd",
    "round", "sgn", "sin", "sinh", "sqr", "sqrt", "srand", "tan", "tanh", "wide", nullptr,
};

// The loop ends before the extra last row, so "error" is not accepted as a function even though
// yarelFunctArity knows it.
short yarelIsFunct(const char* name) {
    if (name == nullptr) return 0;
    for (int i = 0; i < YAREL_MATH_FUNCTION_COUNT; i++) {
        if (equals_nocase(name, kFunctions[i].name)) return 1;
    }
    return 0;
}

int yarelFunctArity(const char* name) {
    if (name == nullptr) return -1;
    for (int i = 0; i < kTableSize; i++) {
        if (std::strcmp(name, kFunctions[i].name) == 0) return kFunctions[i].arity;
    }
    return -1;
}

namespace {

// The text between the parentheses that follow a function's name; the
// cursor moves to the closing one. False after a syntax error (reported) or
// unbalanced parentheses (described when verbose or debugging).
bool read_call_text(yarelInterp* interp, const char* name, char** cursor, std::string& inner) {
    char* p = *cursor;
    while (*p == ' ' || *p == '\t') p++;
    // A missing "(" is reported whatever the options are, while unbalanced parentheses are
    // described only when verbose or debugging. The caller's cursor moves on success alone.
    if (*p != '(') {
        kit::command_error(interp, "Syntax error in '%s'", name);
        return false;
    }
    int close = find_matching_bracket(p, '(', ')');  // 1-based position of the ")"
    if (close < 1) {
        if (opt_verbose || debug_on) {
            std::printf("Expression in function '%s' '%s' has ", name, *cursor);
            if (close == -1) {
                std::printf("too many (");
            } else if (close == -2) {
                std::printf("too many )");
            } else if (close == -3) {
                std::printf("an empty string");
            } else {
                std::printf("an unknown error (%i)", close);
            }
            std::printf("\r\n");
        }
        return false;
    }
    // With "(2,3)" close is 5: the 3 characters after the "(" give "2,3", and the cursor lands on
    // p + 4, the ")" itself, not the character after it.
    inner.assign(p + 1, static_cast<size_t>(close - 2));
    *cursor = p + close - 1;
    return true;
}

// Splits the call's text at the first comma outside inner parentheses;
// false when there is none (a_text is then the whole text).
bool split_arguments(const std::string& inner, std::string& a_text, std::string& b_text) {
    a_text = inner;
    int depth = 0;
    for (size_t i = 0; i < inner.size(); i++) {
        char c = inner[i];
        if (c == '(') depth++;
        if (c == ')') depth--;
        // Depth keeps commas of nested calls out of the split: "max(1,2),3" gives "max(1,2)" and
        // "3". Later commas stay in the second part, so "1,2,3" gives "1" and "2,3". Quotes have
        // no special meaning here.
        if (c == ',' && depth == 0) {
            a_text = inner.substr(0, i);
            b_text = inner.substr(i + 1);
            return true;
        }
    }
    return false;
}

// A function called with an empty argument list: rand draws, the others give 0.
char* call_without_arguments(const char* name) {
    if (equals_nocase(name, "rand")) {
        double r = static_cast<double>(mt_random_range(0, 2147483647)) / 2147483647.0;
        return heap_copy(yarelRealText(r));
    }
    return heap_copy(real_text(0));
}

// A function of one argument (its value a).
char* call_with_one_argument(yarelInterp* interp, const char* name, const std::string& a) {
    // The real value serves most branches, but the integer ones read the text a again: a double
    // has 53 bits of precision, so 9007199254740993 would already have become 9007199254740992 in
    // x.
    double x = kit::read_atof(a.c_str());
    auto is = [&](const char* n) { return equals_nocase(name, n); };
    // Returning null after the message is what turns a domain error into a failed call;
    // yarelCommandFunct then answers YAREL_ERROR.
    auto domain_error = [&]() -> char* {
        kit::command_error(interp, "%s(%s): Domain error", name, a.c_str());
        return nullptr;
    };
    if (is("abs")) return heap_copy(real_text(std::fabs(x)));
    if (is("bool")) {
        int truth = is_decimal_number(a.c_str()) ? (kit::read_atol(a.c_str()) != 0) : equals_nocase(a.c_str(), "true");
        return heap_copy(yarelIntegerText(truth ? 1 : 0));
    }
    if (is("srand")) {
        crt_seed(static_cast<uint32_t>(kit::read_atoi(a.c_str())));
        return heap_copy(yarelIntegerText(0));
    }
    if (is("incr") || is("decr")) {
        // Stepping on unsigned values makes incr of INT64_MAX wrap to INT64_MIN instead of
        // overflowing a signed integer.
        uint64_t v = static_cast<uint64_t>(kit::read_atoi64(a.c_str()));
        v = is("incr") ? v + 1 : v - 1;
        return heap_copy(yarelIntegerText(static_cast<int64_t>(v)));
    }
    if (is("int") || is("wide")) {
        // Negative values are floored, so int(-2.5) is -3, whereas "fix" truncates to -2. Other
        // values are read from the text as 64-bit integers and so avoid the rounding of a double.
        int64_t v = x < 0 ? floor_to_int64(x) : kit::read_atoi64(a.c_str());
        return heap_copy(yarelIntegerText(v));
    }
    if (is("acos") || is("asin")) {
        // The range test is written as a negation so that NaN, which fails both comparisons, is
        // refused as well.
        if (!(x >= -1 && x <= 1)) return domain_error();
        return heap_copy(real_text(is("acos") ? std::acos(x) : std::asin(x)));
    }
    if (is("atan")) return heap_copy(real_text(std::atan(x)));
    if (is("ceil")) return heap_copy(real_text(std::ceil(x)));
    if (is("floor")) return heap_copy(real_text(std::floor(x)));
    if (is("cos")) return heap_copy(real_text(std::cos(x)));
    if (is("sin")) return heap_copy(real_text(std::sin(x)));
    if (is("tan")) return heap_copy(real_text(std::tan(x)));
    if (is("cosh")) return heap_copy(real_text(std::cosh(x)));
    if (is("sinh")) return heap_copy(real_text(std::sinh(x)));
    if (is("tanh")) return heap_copy(real_text(std::tanh(x)));
    if (is("double")) return heap_copy(real_text(x));
    if (is("exp")) return heap_copy(real_text(std::exp(x)));
    if (is("fix")) return heap_copy(yarelIntegerText(trunc_to_int64(x)));
    if (is("fib")) return heap_copy(yarelIntegerText(static_cast<int64_t>(fibonacci(kit::read_atol(a.c_str())))));
    if (is("fraction")) {
        // modf gives the fraction the sign of x, so fraction(-2.75) is -0.75; the whole part is
        // dropped.
        double whole;
        return heap_copy(real_text(std::modf(x, &whole)));
    }
    if (is("integral")) return heap_copy(yarelIntegerText(kit::read_atol(a.c_str())));
    // Rounding comes before formatting because "%.0f" settles an exact tie on the even digit: 2.5
    // would print as 2, while round_places makes it 3 first.
    if (is("round")) return heap_copy(yarelFormatText("%.0f", round_places(x, 0)));
    if (is("log") || is("log10")) {
        if (x < 0) return domain_error();
        return heap_copy(real_text(is("log") ? std::log(x) : std::log10(x)));
    }
    if (is("sqr")) return heap_copy(real_text(x * x));
    if (is("sqrt")) {
        if (x < 0) return domain_error();
        return heap_copy(real_text(std::sqrt(x)));
    }
    if (is("sgn")) return heap_copy(yarelIntegerText(sign_double(x)));
    if (is("degrees")) return heap_copy(real_text(x * 57.29577951471995));
    // A two-argument name called with one value, such as max(1), ends here. The error is reported,
    // yet a zero text is returned, so callers that test for null still see a value.
    kit::command_error(interp, "function: Error, wrong # of args (%d) for '%s'", 1, name);
    return heap_copy(real_text(0));
}

// A function of two arguments (their values a and b).
char* call_with_two_arguments(yarelInterp* interp, const char* name, const std::string& a, const std::string& b) {
    double x = kit::read_atof(a.c_str());
    double y = kit::read_atof(b.c_str());
    auto is = [&](const char* n) { return equals_nocase(name, n); };
    // A zero divisor gives 0 instead of an infinity. The division is on reals, so div(7,2) is 3.5.
    if (is("div")) return heap_copy(real_text(y == 0 ? 0 : x / y));
    if (is("mul")) return heap_copy(real_text(x * y));
    if (is("fmod")) return heap_copy(real_text(std::fmod(x, y)));
    if (is("hypot")) return heap_copy(real_text(std::hypot(x, y)));
    if (is("max")) return heap_copy(real_text(x > y ? x : y));
    if (is("min")) return heap_copy(real_text(x < y ? x : y));
    if (is("pow")) {
        // The exponent alone decides, before anything is computed, so a base of 1 is refused with
        // such an exponent too.
        if (y > 1000) {
            kit::command_error(interp, "Error: RValue overflow - pow(%s,%s)", a.c_str(), b.c_str());
            return nullptr;
        }
        return heap_copy(real_text(std::pow(x, y)));
    }
    if (is("rnd")) {
        int32_t lo = kit::read_atol(a.c_str());
        int32_t hi = kit::read_atol(b.c_str());
        return heap_copy(yarelIntegerText(mt_random_range(lo < 0 ? 0 : lo, hi < 0 ? 0 : hi)));
    }
    if (is("round")) {
        int32_t places = kit::read_atol(b.c_str());
        if (places < 0) places = 0;
        if (places > kMaxRoundPlaces) {
            kit::command_error(interp, "round(%s,%s): Too many decimal places", a.c_str(), b.c_str());
            return nullptr;
        }
        // round(2.125,2) scales to 212.5, rounds to 213 and prints 2.13. Above 300 places
        // round_places returns x as it is and the format writes out its digits.
        return heap_copy(yarelFormatText("%.*f", static_cast<int>(places), round_places(x, places)));
    }
    kit::command_error(interp, "Error: Wrong number of arguments (%d) for function '%s'", 2, name);
    return heap_copy(yarelIntegerText(0));
}

}  // namespace

// The call text is cut out, split, and its arguments evaluated; the arguments found then choose
// the function that computes the result. Null means failure, and otherwise the caller owns the
// returned string.
char* yarelExprCallFunct(yarelInterp* interp, const char* name, char** cursor) {
    if (name == nullptr || cursor == nullptr || *cursor == nullptr) return nullptr;
    std::string inner;
    if (!read_call_text(interp, name, cursor, inner)) return nullptr;
    std::string a_text, b_text;
    const bool has_comma = split_arguments(inner, a_text, b_text);
    std::string a, b;
    bool failed = false;
    // Both sides are evaluated before failed is looked at, so an error in the first argument does
    // not keep the second from running.
    bool has_a = !a_text.empty() && evaluate_argument(interp, a_text, a, &failed);
    bool has_b = has_comma && !b_text.empty() && evaluate_argument(interp, b_text, b, &failed);
    if (failed) return nullptr;

    if (!has_a && !has_comma) return call_without_arguments(name);
    if (has_a && !has_comma) return call_with_one_argument(interp, name, a);
    if (has_a && has_b) return call_with_two_arguments(interp, name, a, b);
    // A comma with one side missing or without a value, as in "(,3)", ends here: the error is
    // reported and a zero text is still returned.
    kit::command_error(interp, "Error: Improper argument for function %s(%s,%s)", name, a.c_str(), b.c_str());
    return heap_copy(real_text(0));
}

namespace {

int yarelCommandFunct(yarelInterp* interp, int argc, char** argv, void*) {
    if (yarelFunctArity(argv[1]) < 0) {
        return kit::command_error(interp, "%s: %s is not a funct", argv[0], argv[1]);
    }
    // The words are joined back into call text, so "funct max 3 7" evaluates "(3,7)". A comma
    // inside a word takes part in the split like the ones added here.
    std::string call = "(";
    for (int i = 2; i < argc; i++) {
        if (i > 2) call += ",";
        call += argv[i];
    }
    call += ")";
    char* cursor = call.data();
    char* value = yarelExprCallFunct(interp, argv[1], &cursor);
    if (value == nullptr) {
        kit::set_result(interp, "");
        return YAREL_ERROR;
    }
    kit::take_result(interp, value);
    return YAREL_OK;
}

int yarelCommandArity(yarelInterp* interp, int, char** argv, void*) {
    // yarelIsFunct is asked first because yarelFunctArity alone would answer 1 for "error".
    int arity = yarelIsFunct(argv[1]) ? yarelFunctArity(argv[1]) : -1;
    kit::set_result_int(interp, arity);
    return YAREL_OK;
}

}  // namespace

const yarelCommandSpec yarelMathCommands[] = {
    {"arity", yarelCommandArity, 2, -1},
    {"funct", yarelCommandFunct, 2, -1},
    {nullptr, nullptr},
};
