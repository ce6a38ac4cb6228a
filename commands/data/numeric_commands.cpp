// Numeric, statistics and test commands. Numbers are read as the 32-bit
// runtime reads them (atoi/atol wrap at 32 bits, _atoi64 at 64, atof reads
// decimal texts only) and written as it writes them.
#include "commands/data/numeric_commands.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "commands/data/format_commands.h"
#include "interp/command_kit.h"
#include "interp/eval.h"
#include "interp/interp_state.h"
#include "interp/variables.h"
#include "support/numbers.h"
#include "support/stack.h"

namespace {

// "%.*f" of v at any number of places, into a text sized for it.
std::string fixed_text(double v, int places) {
    int n = snprintf(nullptr, 0, "%.*f", places, v);
    if (n <= 0) return std::string();
    std::string text(static_cast<size_t>(n) + 1, '\0');
    snprintf(text.data(), text.size(), "%.*f", places, v);
    text.resize(static_cast<size_t>(n));
    return text;
}

// The 64-bit value the x86 conversion gives for a real: values outside the
// 64-bit range, infinities and NaN give the most negative value.
int64_t x86_int64(double v) { return trunc_to_int64(v); }

// ---- is_mod ----

int yarelCommandIsMod(yarelInterp* interp, int argc, char** argv, void*) {
    int64_t a = kit::read_atoi64(argv[1]);
    int64_t b = kit::read_atoi64(argv[2]);
    // Every number is divisible by -1; the remainder itself would trap for
    // the most negative a.
    bool divides = b != 0 && (b == -1 || a % b == 0);
    if (argc < 4) {
        kit::set_result_bool(interp, divides);
        return YAREL_OK;
    }
    if (b == 0) return YAREL_OK;
    if (!divides) {
        kit::set_result(interp, "0");
        return YAREL_OK;
    }
    int status = yarelEval(interp, argv[3], 0);
    kit::set_result_int(interp, static_cast<int32_t>(status));
    return YAREL_OK;
}

// ---- character classes ----

bool class_alpha(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool class_digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool class_alnum(unsigned char c) { return class_alpha(c) || class_digit(c); }
bool class_lower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool class_upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool class_punct(unsigned char c) { return c > 32 && c < 127 && !class_alnum(c); }
bool class_space(unsigned char c) { return c == ' ' || (c >= 9 && c <= 13); }
bool class_xdigit(unsigned char c) {
    return class_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// "is_<class> text ?-var?": whether the text (or the variable's value) is
// not empty and every character is of the class.
int char_class_command(yarelInterp* interp, int argc, char** argv, bool (*test)(unsigned char)) {
    const char* text = argv[1];
    if (argc > 2 && strcmp(argv[2], "-var") == 0) {
        yarelVar* var = yarelGetVar(interp, argv[1], -1);
        if (var && var->type != YAREL_VAR_AUTO) return YAREL_ERROR;
        text = var && var->val ? var->val : "";
    }
    bool all = *text != 0;
    for (const char* p = text; all && *p; ++p) all = test(static_cast<unsigned char>(*p));
    kit::set_result_bool(interp, all);
    return YAREL_OK;
}

int yarelCommandIsAlnum(yarelInterp* interp, int argc, char** argv, void*) {
    return char_class_command(interp, argc, argv, class_alnum);
}
int yarelCommandIsAlpha(yarelInterp* interp, int argc, char** argv, void*) {
    return char_class_command(interp, argc, argv, class_alpha);
}
int yarelCommandIsDigit(yarelInterp* interp, int argc, char** argv, void*) {
    return char_class_command(interp, argc, argv, class_digit);
}
int yarelCommandIsLower(yarelInterp* interp, int argc, char** argv, void*) {
    return char_class_command(interp, argc, argv, class_lower);
}
int yarelCommandIsPunct(yarelInterp* interp, int argc, char** argv, void*) {
    return char_class_command(interp, argc, argv, class_punct);
}
int yarelCommandIsSpace(yarelInterp* interp, int argc, char** argv, void*) {
    return char_class_command(interp, argc, argv, class_space);
}
int yarelCommandIsUpper(yarelInterp* interp, int argc, char** argv, void*) {
    return char_class_command(interp, argc, argv, class_upper);
}
int yarelCommandIsXdigit(yarelInterp* interp, int argc, char** argv, void*) {
    return char_class_command(interp, argc, argv, class_xdigit);
}

// ---- precision ----

int yarelCommandPrecision(yarelInterp* interp, int, char** argv, void*) {
    const char* s = argv[1];
    int end = static_cast<int>(strlen(s)) - 1;
    while (end >= 0 && (s[end] == ' ' || s[end] == '\t')) --end;
    int digit = -1, dot = -1;
    for (int i = end; i >= 1; --i) {
        if (s[i] == '.') {
            dot = i;
            break;
        }
        if (digit < 0 && s[i] >= '1' && s[i] <= '9') digit = i;
    }
    kit::set_result_int(interp, dot >= 0 && digit > dot ? digit - dot : 0);
    return YAREL_OK;
}

// ---- statistics ----

int yarelCommandMode(yarelInterp* interp, int argc, char** argv, void*) {
    KeyList counts;
    int32_t best = 1;
    for (int i = 1; i < argc; ++i) {
        if (!*argv[i]) continue;
        int32_t n = static_cast<int32_t>(counts.get_value(argv[i])) + 1;
        counts.set_int(argv[i], n);
        if (n > best) best = n;
    }
    if (best > 1) {
        for (int i = 1; i < argc; ++i) {
            if (*argv[i] && static_cast<int32_t>(counts.get_value(argv[i])) == best) {
                kit::set_result(interp, std::string(argv[i], strnlen(argv[i], 42)));
                return YAREL_OK;
            }
        }
    }
    return kit::command_error(interp, "%s: Series has no mode", argv[0]);
}

int yarelCommandMedian(yarelInterp* interp, int argc, char** argv, void*) {
    std::vector<double> values;
    for (int i = 1; i < argc; ++i) values.push_back(kit::read_atof(argv[i]));
    qsort(values.data(), values.size(), sizeof(double), compare_doubles);
    size_t n = values.size();
    kit::set_result_real(interp, values[(n + 1) / 2 - 1], "%15.15f");
    return YAREL_OK;
}

int yarelCommandMean(yarelInterp* interp, int argc, char** argv, void*) {
    double sum = 0;
    for (int i = 1; i < argc; ++i) sum += kit::read_atof(argv[i]);
    kit::set_result_real(interp, sum / (argc - 1), "%15.15f");
    return YAREL_OK;
}

// ---- reals ----

int yarelCommandCeil(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result_int(interp, x86_int64(std::ceil(kit::read_atof(argv[1]))));
    return YAREL_OK;
}

int yarelCommandAtof(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result_real(interp, kit::read_atof(argv[1]), "%.15f");
    return YAREL_OK;
}

int yarelCommandFtoa(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result(interp, yarelWriteReal(kit::read_atof(argv[1]), 'e', false, false, 0, 15));
    return YAREL_OK;
}

int yarelCommandFmod(yarelInterp* interp, int, char** argv, void*) {
    double a = kit::read_atof(argv[1]), b = kit::read_atof(argv[2]);
    if (a < 0) a = 0;
    if (b < 0) b = 0;
    if (b == 0) return kit::command_error(interp, "%s: Division by zero", argv[0]);
    kit::set_result_real(interp, std::fmod(a, b), "%f");
    return YAREL_OK;
}

int yarelCommandFpart(yarelInterp* interp, int argc, char** argv, void*) {
    int32_t precision = 10;
    if (argc > 2) {
        precision = kit::read_atol(argv[2]);
        if (precision < 1) precision = 1;
        if (precision > 9) precision = 10;
    }
    double whole;
    double fraction = std::modf(kit::read_atof(argv[1]), &whole);
    std::string text = fixed_text(fraction, precision);
    size_t i = 0;
    while (i < text.size() && text[i] == '-') ++i;
    while (i < text.size() && text[i] == '0') ++i;
    while (i < text.size() && text[i] == '.') ++i;
    kit::set_result(interp, text.substr(i));
    return YAREL_OK;
}

// "fraction x" and "integral x". Which part goes by the word typed (case
// blind), so an alias of fraction under another name gives the integral part.
int fraction_integral(yarelInterp* interp, char** argv) {
    double whole;
    double fraction = std::modf(kit::read_atof(argv[1]), &whole);
    if (kit::equals_nocase(argv[0], "fraction")) {
        kit::set_result_real(interp, fraction, "%.15f");
    } else if (x86_int64(whole) == INT64_MIN) {
        // Beyond the 64-bit range, infinity and NaN: the x86 conversion's
        // answer, the most negative value.
        kit::set_result_int(interp, INT64_MIN);
    } else {
        kit::set_result(interp, fixed_text(whole, 0));
    }
    return YAREL_OK;
}

int yarelCommandFraction(yarelInterp* interp, int, char** argv, void*) { return fraction_integral(interp, argv); }
int yarelCommandIntegral(yarelInterp* interp, int, char** argv, void*) { return fraction_integral(interp, argv); }

int yarelCommandRound(yarelInterp* interp, int argc, char** argv, void*) {
    int16_t places = argc > 2 ? static_cast<int16_t>(kit::read_atoi(argv[2])) : 0;
    double value = round_to_places(kit::read_atof(argv[1]), places);
    // A negative count of places writes the value with none.
    kit::set_result(interp, fixed_text(value, places < 0 ? 0 : places));
    return YAREL_OK;
}

int yarelCommandVfract(yarelInterp* interp, int argc, char** argv, void*) {
    bool as_float = false;
    int32_t precision = 6;
    // Every other word is a precision and the last counts.
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "-float") == 0) {
            as_float = true;
        } else {
            precision = kit::read_atol(argv[i]);
            if (precision < 1) precision = 1;
            if (precision > 15) precision = 15;
        }
    }
    double whole;
    double f = round_to_places(std::modf(std::fabs(kit::read_atof(argv[1])), &whole), static_cast<int16_t>(precision));
    if (f == 0 || f >= 1) {
        kit::set_result(interp, "");
        return YAREL_OK;
    }
    // For each denominator only the numerators next to f * d can give
    // n / d == f; at most one of them does, so the first match is the one a
    // search over every numerator finds.
    for (int32_t d = 2; d <= 10000; ++d) {
        int32_t centre = static_cast<int32_t>(std::floor(f * d + 0.5));
        for (int32_t n = centre - 1; n <= centre + 1; ++n) {
            if (n < 1 || n > d - 1) continue;
            if (static_cast<double>(n) / static_cast<double>(d) == f) {
                char text[48];
                snprintf(text, sizeof text, as_float ? "%d.0/%d.0" : "%d/%d", n, d);
                kit::set_result(interp, text);
                return YAREL_OK;
            }
        }
    }
    kit::set_result(interp, std::string(argv[1], strnlen(argv[1], 255)));
    return YAREL_OK;
}

// ---- integers ----

// "min n ..." and "max n ...": the least or the greatest of the integers.
int min_max(yarelInterp* interp, int argc, char** argv, bool want_min) {
    int64_t best = 0;
    for (int i = 1; i < argc; ++i) {
        int64_t v;
        if (!kit::read_prefixed64(argv[i], &v)) return kit::command_error(interp, "%s: Unknown type %s", argv[0], argv[i]);
        if (i == 1 || (want_min ? v < best : v > best)) best = v;
    }
    kit::set_result_int(interp, best);
    return YAREL_OK;
}

int yarelCommandMin(yarelInterp* interp, int argc, char** argv, void*) { return min_max(interp, argc, argv, true); }
int yarelCommandMax(yarelInterp* interp, int argc, char** argv, void*) { return min_max(interp, argc, argv, false); }

int64_t saturating_add(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_add_overflow(a, b, &r)) return b > 0 ? INT64_MAX : INT64_MIN;
    return r;
}

int64_t saturating_sub(int64_t a, int64_t b) {
    int64_t r;
    if (__builtin_sub_overflow(a, b, &r)) return b < 0 ? INT64_MAX : INT64_MIN;
    return r;
}

int yarelCommandInrange(yarelInterp* interp, int argc, char** argv, void*) {
    int64_t value = kit::read_atoi64(argv[1]);
    int32_t target = kit::read_atol(argv[2]);
    double percent = argc > 3 ? kit::read_atof(argv[3]) : 10.0;
    if (percent < 0) percent = 0;
    // d is truncated to 64 bits, a product beyond them held at the nearest
    // end (not turned into the most negative number, which would turn the
    // range inside out), and target +- d is held at the ends of the 64-bit
    // range where it would pass them: every 64-bit value compares with the
    // held end as it would with the exact one, so nothing wraps round.
    const double product = percent * 0.01 * target;
    const int64_t d = product != product              ? 0
                      : product >= 9223372036854775807.0 ? INT64_MAX
                      : product <= -9223372036854775808.0 ? INT64_MIN
                                                          : trunc_to_int64(product);
    const int64_t lo = target >= 0 ? saturating_sub(target, d) : saturating_add(target, d);
    const int64_t hi = target >= 0 ? saturating_add(target, d) : saturating_sub(target, d);
    kit::set_result_bool(interp, value >= lo && value <= hi);
    return YAREL_OK;
}

int yarelCommandComma(yarelInterp* interp, int argc, char** argv, void*) {
    char separator = argc > 2 ? argv[2][0] : ',';
    int32_t decimals = 2;
    int at = kit::find_word(argc, argv, 2, "-round");
    if (at >= 0 && at + 1 < argc) {
        decimals = kit::read_atol(argv[at + 1]);
        if (decimals < 0) decimals = 0;
    }
    // The fraction keeps at most that many decimals, however long the
    // integer part is.
    std::string number = argv[1];
    size_t dot = number.find('.');
    if (dot != std::string::npos && number.size() - dot - 1 > static_cast<size_t>(decimals))
        number.resize(dot + 1 + static_cast<size_t>(decimals));
    char out[GROUP_DIGITS_SIZE];
    const char* text = group_digits(number.c_str(), out, decimals, separator, 3, 0);
    kit::set_result(interp, text ? text : "");
    return YAREL_OK;
}

int yarelCommandLessEqualsGreater(yarelInterp* interp, int, char** argv, void*) {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(argv[1]);
    const unsigned char* b = reinterpret_cast<const unsigned char*>(argv[2]);
    while (*a && *a == *b) ++a, ++b;
    kit::set_result_int(interp, *a < *b ? -1 : (*a > *b ? 1 : 0));
    return YAREL_OK;
}

int yarelCommandFib(yarelInterp* interp, int, char** argv, void*) {
    int32_t n = kit::read_atol(argv[1]);
    if (n >= 94) return kit::command_error(interp, "%s: %d Overflow", argv[0], n);
    if (n < 0) n = 0;
    kit::set_result_uint(interp, fibonacci_iter(n));
    return YAREL_OK;
}

// ---- truth texts ----

// "bool ?value?", "true ?value?" and "false ?value?": a value "true" or
// "false" (any case) gives 1 or 0, another value "true" or "false" by its
// integer; without a value each gives its own answer (bare).
int truth_text(yarelInterp* interp, int argc, char** argv, const char* bare) {
    if (argc < 2) {
        kit::set_result(interp, bare);
    } else if (kit::equals_nocase(argv[1], "true")) {
        kit::set_result(interp, "1");
    } else if (kit::equals_nocase(argv[1], "false")) {
        kit::set_result(interp, "0");
    } else {
        kit::set_result(interp, kit::read_atoi(argv[1]) != 0 ? "true" : "false");
    }
    return YAREL_OK;
}

int yarelCommandBool(yarelInterp* interp, int argc, char** argv, void*) { return truth_text(interp, argc, argv, "false"); }
int yarelCommandTrue(yarelInterp* interp, int argc, char** argv, void*) { return truth_text(interp, argc, argv, "1"); }
int yarelCommandFalse(yarelInterp* interp, int argc, char** argv, void*) { return truth_text(interp, argc, argv, "0"); }

int yarelCommandSbool(yarelInterp* interp, int, char** argv, void*) {
    kit::set_result(interp, kit::read_atoi(argv[1]) != 0 ? "-1" : "0");
    return YAREL_OK;
}

}  // namespace

// <=> LessEqualsGreater (the handler of the symbol command, spelled out)
const yarelCommandSpec yarelNumericCommands[] = {
    {"<=>", yarelCommandLessEqualsGreater, 3, -1},
    {"atof", yarelCommandAtof, 2, -1},
    {"bool", yarelCommandBool, 1, -1},
    {"ceil", yarelCommandCeil, 2, -1},
    {"comma", yarelCommandComma, 2, -1},
    {"false", yarelCommandFalse, 1, -1},
    {"fib", yarelCommandFib, 2, -1},
    {"fmod", yarelCommandFmod, 3, -1},
    {"fpart", yarelCommandFpart, 2, -1},
    {"fraction", yarelCommandFraction, 2, 2},
    {"ftoa", yarelCommandFtoa, 2, -1},
    {"inrange", yarelCommandInrange, 3, -1},
    {"integral", yarelCommandIntegral, 2, 2},
    {"is_alnum", yarelCommandIsAlnum, 2, -1},
    {"is_alpha", yarelCommandIsAlpha, 2, -1},
    {"is_digit", yarelCommandIsDigit, 2, -1},
    {"is_lower", yarelCommandIsLower, 2, -1},
    {"is_mod", yarelCommandIsMod, 3, -1},
    {"is_punct", yarelCommandIsPunct, 2, -1},
    {"is_space", yarelCommandIsSpace, 2, -1},
    {"is_upper", yarelCommandIsUpper, 2, -1},
    {"is_xdigit", yarelCommandIsXdigit, 2, -1},
    {"max", yarelCommandMax, 2, -1},
    {"mean", yarelCommandMean, 2, -1},
    {"median", yarelCommandMedian, 2, -1},
    {"min", yarelCommandMin, 2, -1},
    {"mode", yarelCommandMode, 2, -1},
    {"precision", yarelCommandPrecision, 2, -1},
    {"round", yarelCommandRound, 2, -1},
    {"sbool", yarelCommandSbool, 2, -1},
    {"true", yarelCommandTrue, 1, -1},
    {"vfract", yarelCommandVfract, 2, -1},
    {nullptr, nullptr},
};
