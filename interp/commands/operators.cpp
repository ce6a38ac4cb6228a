// The operator commands (see operators.h).
//
// Integer arithmetic is done on unsigned 64-bit values so that it wraps as
// two's complement without undefined behaviour; division and remainder check
// for a zero divisor and for the one quotient that does not fit
// (INT64_MIN / -1) before they divide.
#include "interp/commands/operators.h"

#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "interp/command_kit.h"
#include "interp/command_util.h"
#include "interp/value_cache.h"
#include "interp/expressions.h"
#include "interp/hooks.h"
#include "interp/array_elements.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "interp/yarel.h"
#include "platform/runtime.h"
#include "support/numbers.h"
#include "support/strings.h"

using kit::frame_level;
using kit::equals_nocase;
using kit::set_result;

namespace {

// u and s reinterpret the same 64 bits: u(-1) is 18446744073709551615 and s brings back -1. Sums,
// differences and products are formed between the two, where overflow wraps by definition.
uint64_t u(int64_t v) { return static_cast<uint64_t>(v); }
int64_t s(uint64_t v) { return static_cast<int64_t>(v); }

// Wrapping power by squaring: the same value as repeated multiplication
// modulo 2^64, without a loop as long as the exponent.
int64_t wrapping_power(int64_t base, int32_t exponent) {
    if (exponent == 0) return 1;
    // Negative exponents leave here, so the unsigned exponent below starts at 2 or more and the
    // loop ends after at most 31 rounds.
    if (exponent == 1 || exponent < 0) return base;
    uint64_t result = 1;
    uint64_t b = u(base);
    uint32_t e = static_cast<uint32_t>(exponent);
    // For 3 to the power 5, the bits of e are 101: the first round makes result 3 and b 9, the
    // second only squares b to 81, and the third gives 3 * 81 = 243.
    while (e != 0) {
        if ((e & 1u) != 0) result *= b;
        b *= b;
        e >>= 1;
    }
    return s(result);
}

// Signed division and remainder without the two undefined cases.
int64_t wrapping_divide(int64_t a, int64_t b) {
    // Negating through unsigned equals dividing by -1, and INT64_MIN wraps to itself instead of
    // trapping. The callers have to rule out b == 0 beforehand.
    if (b == -1) return s(0 - u(a));
    return a / b;
}

int64_t wrapping_remainder(int64_t a, int64_t b) {
    // Any value divides by -1 without remainder, so the answer is known without running the one
    // case that would overflow. Otherwise the sign follows the dividend: -7 % 3 is -1. Zero
    // divisors are the caller's to refuse.
    if (b == -1) return 0;
    return a % b;
}

// Shifts with counts of any size.
uint64_t shift_left(uint64_t v, int64_t count) { return count >= 64 ? 0 : v << count; }
// A shift by 64 or more is undefined in C++, hence the explicit 0. Negative counts are not caught
// here; the callers reject them first.
uint64_t shift_right_logical(uint64_t v, int64_t count) { return count >= 64 ? 0 : v >> count; }
int64_t shift_right_arith(int64_t v, int64_t count) {
    // Shifting out all the bits of a signed value leaves copies of its sign, so a negative value
    // ends at -1 and others at 0.
    if (count >= 64) return v < 0 ? -1 : 0;
    return v >> count;
}

// The status of yarelReadInteger is dropped on purpose of the zero it stores first: a null text or
// an unknown prefix simply counts as 0.
int64_t read_integer_or_zero(const char* text) {
    int64_t v = 0;
    yarelReadInteger(text, &v);
    return v;
}

// Operands that are not real go through the integer reader, so a hex, binary or octal text keeps
// its value when the other operand is real.
double read_real(const char* text) {
    return kit::is_real_operand(text) ? kit::read_atof(text) : static_cast<double>(read_integer_or_zero(text));
}

// A plain decimal integer (yarelPlainInteger): the quick paths below read
// it directly.
bool plain_integer(const char* t, int64_t* out) { return yarelPlainInteger(t, out); }

// The operations of the arithmetic commands, told from the first one or two
// characters of the command word.
enum class MathOp { None, Add, Sub, Mul, Pow, Div, Mod, BitAnd, BitOr, BitXor, LogAnd, LogOr, Shl, Shr };

// One character decides for most operators, so a longer word beginning with "+" still adds. The
// second character separates "*" from "**" and "&" from "&&"; a single "<" or ">" is no arithmetic
// operation and gives None.
MathOp math_op(const char* name) {
    char c0 = name[0];
    char c1 = c0 != 0 ? name[1] : '\0';
    switch (c0) {
        case '+': return MathOp::Add;
        case '-': return MathOp::Sub;
        case '*': return c1 == '*' ? MathOp::Pow : MathOp::Mul;
        case '/': return MathOp::Div;
        case '%': return MathOp::Mod;
        case '&': return c1 == '&' ? MathOp::LogAnd : MathOp::BitAnd;
        case '|': return c1 == '|' ? MathOp::LogOr : MathOp::BitOr;
        case '^': return MathOp::BitXor;
        case '<': return c1 == '<' ? MathOp::Shl : MathOp::None;
        case '>': return c1 == '>' ? MathOp::Shr : MathOp::None;
        default: return MathOp::None;
    }
}

// The general integer path: it reads prefixed numbers, reports errors and does powers and shifts.
// For operations that quick_integer also handles, both must give the same result, since the form
// of the operands decides which of them runs.
int math_integer(yarelInterp* interp, int argc, char** argv, MathOp op) {
    const char* name = argv[0];
    int64_t a = read_integer_or_zero(argv[1]);
    int64_t b = read_integer_or_zero(argv[2]);
    int64_t r = 0;
    switch (op) {
        case MathOp::Add: r = s(u(a) + u(b)); break;
        case MathOp::Sub: r = s(u(a) - u(b)); break;
        case MathOp::Mul: r = s(u(a) * u(b)); break;
        case MathOp::Div:
            if (b == 0) {
                kit::command_error(interp, "Integer division by zero (%s / %s)", argv[1], argv[2]);
                // The "0" is set after the error is reported, so the command fails with status
                // YAREL_ERROR and "0" as its result.
                kit::set_result(interp, "0");
                return YAREL_ERROR;
            }
            r = wrapping_divide(a, b);
            break;
        case MathOp::Mod:
            if (b == 0) {
                yarelReportException(name, "Division by zero");
                return YAREL_ERROR;
            }
            r = wrapping_remainder(a, b);
            break;
        case MathOp::BitAnd: r = a & b; break;
        case MathOp::BitOr: r = a | b; break;
        case MathOp::BitXor: r = a ^ b; break;
        case MathOp::LogAnd: r = (a != 0 && b != 0) ? 1 : 0; break;
        case MathOp::LogOr: r = (a != 0 || b != 0) ? 1 : 0; break;
        case MathOp::Pow:
            // The exponent is narrowed to 32 bits before the power is computed.
            r = wrapping_power(a, static_cast<int32_t>(b));
            // Wrapped results pass through except this one: 2 ** 63 lands exactly on INT64_MIN and
            // is reported as an overflow, while 2 ** 64 gives 0.
            if (r == INT64_MIN) {
                yarelReportException(name, "** Math overflow");
                return YAREL_ERROR;
            }
            break;
        case MathOp::Shl:
        case MathOp::Shr: {
            // The shift helpers guard only against counts that are too large, so a negative one
            // has to be stopped before it reaches them.
            if (b < 0) {
                yarelReportException(name, "Negative shift argument");
                return YAREL_ERROR;
            }
            // An optional fourth word sets a width in bits. Only 8, 16 and 32 have an effect;
            // other values mean the full 64 bits.
            int32_t width = argc > 3 ? kit::read_atol(argv[3]) : 0;
            uint64_t v = u(a);
            uint64_t out;
            if (op == MathOp::Shl) {
                if (width == 8 || width == 16 || width == 32) {
                    uint64_t mask = (uint64_t{1} << width) - 1;
                    // The value is cut to the width before and after the shift. With width 8,
                    // 0x1FF << 4 becomes 0xFF, then 0xFF0, then 0xF0, which is 240. Counts from
                    // the width upwards give 0.
                    out = b >= width ? 0 : ((v & mask) << b) & mask;
                } else {
                    out = shift_left(v, b);
                }
            } else if (width == 8 || width == 16 || width == 32) {
                uint64_t mask = (uint64_t{1} << width) - 1;
                // With a width the shift keeps the sign and is masked afterwards: -16 >> 2 at
                // width 8 is -4, masked to 252. Without a width, the branch below shifts in zeros,
                // so -16 >> 60 is 15.
                out = u(shift_right_arith(a, b)) & mask;
            } else {
                out = shift_right_logical(v, b);
            }
            // Shift results are written as unsigned, so 1 << 63 prints as 9223372036854775808 and
            // not as a negative number.
            set_result(interp, yarelIntegerText(s(out), true));
            return YAREL_OK;
        }
        case MathOp::None:
            return kit::command_error(interp, "%s: Unhandled integer operator", name);
    }
    set_result(interp, yarelIntegerText(r));
    return YAREL_OK;
}

// Taken as soon as one operand is real. The result is written with 15 decimals whatever the
// operation, so even the logical operators answer 1.000000000000000 here.
int math_real(yarelInterp* interp, char** argv, MathOp op) {
    const char* name = argv[0];
    double a = read_real(argv[1]);
    double b = read_real(argv[2]);
    double r = 0;
    switch (op) {
        case MathOp::Add: r = a + b; break;
        case MathOp::Sub: r = a - b; break;
        case MathOp::Mul: r = a * b; break;
        case MathOp::Pow: r = std::pow(a, b); break;
        case MathOp::Div:
            if (b == 0) {
                kit::command_error(interp, "Float division by zero (%s / %s)", argv[1], argv[2]);
                kit::set_result(interp, "0");
                return YAREL_ERROR;
            }
            r = a / b;
            break;
        case MathOp::Mod:
            if (b == 0) {
                yarelReportException(name, "Division by zero");
                return YAREL_ERROR;
            }
            // fmod keeps the sign of the dividend, as the integer remainder does: -7.5 % 2 is
            // -1.5.
            r = std::fmod(a, b);
            break;
        case MathOp::BitAnd:
        case MathOp::BitOr:
        case MathOp::BitXor:
        case MathOp::Shl:
        case MathOp::Shr: {
            // Bits have no meaning on doubles, so these operators read the operand texts again as
            // 64-bit integers and convert the outcome back to a real.
            int64_t x = kit::read_atoi64(argv[1]);
            int64_t y = kit::read_atoi64(argv[2]);
            int64_t v = 0;
            if (op == MathOp::BitAnd) v = x & y;
            if (op == MathOp::BitOr) v = x | y;
            if (op == MathOp::BitXor) v = x ^ y;
            if (op == MathOp::Shl || op == MathOp::Shr) {
                if (y < 0) {
                    yarelReportException(name, "Negative shift argument");
                    return YAREL_ERROR;
                }
                // A right shift keeps the sign here, unlike the integer path without a width,
                // which shifts in zeros.
                v = op == MathOp::Shl ? s(shift_left(u(x), y)) : shift_right_arith(x, y);
            }
            r = static_cast<double>(v);
            break;
        }
        case MathOp::LogAnd: r = (a != 0 && b != 0) ? 1 : 0; break;
        case MathOp::LogOr: r = (a != 0 || b != 0) ? 1 : 0; break;
        case MathOp::None:
            return kit::command_error(interp, "%s: Unhandled float operator", name);
    }
    set_result(interp, yarelRealText(r));
    return YAREL_OK;
}

// Callers pass the index after the fixed operands, so an operand that happens to spell the option
// is not mistaken for it.
bool has_word_from(int argc, char** argv, int first, const char* word) {
    for (int i = first; i < argc; i++) {
        if (std::strcmp(argv[i], word) == 0) return true;
    }
    return false;
}

enum class RelOp { None, Gt, Ge, Lt, Le, Eq, Ne };

// Unlike math_op, the whole word has to match, so ">x" or "===" gives None. The early return for
// an empty word and the order of the tests keep the reads within the string.
RelOp relational_op(const char* name) {
    const char c0 = name[0];
    if (c0 == 0) return RelOp::None;
    const char c1 = name[1];
    if (c1 == 0) return c0 == '>' ? RelOp::Gt : c0 == '<' ? RelOp::Lt : RelOp::None;
    if (c1 != '=' || name[2] != 0) return RelOp::None;
    switch (c0) {
        case '>': return RelOp::Ge;
        case '<': return RelOp::Le;
        case '=': return RelOp::Eq;
        case '!': return RelOp::Ne;
        default: return RelOp::None;
    }
}

// The truth of "a op b" for any ordered type.
template <typename T>
bool relate(RelOp op, T a, T b) {
    // Besides pairs of numbers, callers pass a string comparison's result with 0, so one switch
    // serves both. If a real operand is NaN, only Ne is true.
    switch (op) {
        case RelOp::Gt: return a > b;
        case RelOp::Ge: return a >= b;
        case RelOp::Lt: return a < b;
        case RelOp::Le: return a <= b;
        case RelOp::Eq: return a == b;
        case RelOp::Ne: return a != b;
        case RelOp::None: break;
    }
    return false;
}

// The block comes from malloc because step_command releases these words with std::free. Exhausted
// memory throws, so callers need no null test.
char* heap_text(const char* text) {
    size_t n = std::strlen(text);
    char* out = static_cast<char*>(std::malloc(n + 1));
    if (out == nullptr) throw std::bad_alloc();
    std::memcpy(out, text, n + 1);
    return out;
}

// Building a std::string from a null pointer is undefined, so an unset value becomes an empty
// string here.
std::string value_or_empty(const char* v) { return v != nullptr ? std::string(v) : std::string(); }

}  // namespace

// ---- Number texts ----

int yarelReadInteger(const char* text, int64_t* out) {
    *out = 0;
    // A null text returns 0, the same status as a number that was read, and leaves *out at 0.
    // Status 1 is reserved for an unknown prefix.
    if (text == nullptr) return 0;
    switch (prefix_of_number(text)) {
        case number_prefix::hex: *out = hex_to_int64(text); break;
        case number_prefix::binary: *out = binary_to_int64(text); break;
        case number_prefix::octal: *out = octal_to_int64(text); break;  // takes off the one prefix itself
        case number_prefix::unknown: return 1;  // every other "&" text, not only "&" and a letter
        case number_prefix::decimal: *out = kit::read_atoi64(text); break;
    }
    return 0;
}

std::string yarelFormatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    va_list copy;
    // The first vsnprintf uses up args, so the second pass for long texts needs a copy taken
    // beforehand. Both lists are ended on each path.
    va_copy(copy, args);
    char small[128];
    int n = std::vsnprintf(small, sizeof small, format, args);
    va_end(args);
    std::string out;
    // A negative count is a formatting error and yields an empty string.
    if (n < 0) {
        va_end(copy);
        return out;
    }
    // The count leaves out the terminator, so 127 characters still fit the buffer and 128 take the
    // second pass.
    if (static_cast<size_t>(n) < sizeof small) {
        out.assign(small, static_cast<size_t>(n));
    } else {
        // Room for the terminator is added for vsnprintf and trimmed off again, so the string's
        // length is the text's length.
        out.resize(static_cast<size_t>(n) + 1);
        std::vsnprintf(out.data(), out.size(), format, copy);
        out.resize(static_cast<size_t>(n));
    }
    va_end(copy);
    return out;
}

// With is_unsigned the same bits are written as an unsigned number: -1 becomes
// 18446744073709551615. The longest text has 20 characters, which leaves the buffer room to spare.
std::string yarelIntegerText(int64_t value, bool is_unsigned) {
    char buf[32];
    int n = is_unsigned ? kit::uint_to_text(u(value), buf) : kit::int_to_text(value, buf);
    return std::string(buf, static_cast<size_t>(n));
}

std::string yarelRealText(double value) { return yarelFormatText("%.15f", value); }

// ---- Arithmetic, bitwise and logical operators ----

namespace {

// The operations that cannot fail on two integers: their result, or false
// (division and remainder by zero, powers and shifts go the general way).
bool quick_integer(MathOp op, int64_t a, int64_t b, int64_t* r) {
    // False sends the caller to the general path and leaves *r unset. A zero divisor goes that way
    // so that math_integer can word the error; powers, shifts and None fall into the default.
    switch (op) {
        case MathOp::Add: *r = s(u(a) + u(b)); return true;
        case MathOp::Sub: *r = s(u(a) - u(b)); return true;
        case MathOp::Mul: *r = s(u(a) * u(b)); return true;
        case MathOp::Div:
            if (b == 0) return false;
            *r = wrapping_divide(a, b);
            return true;
        case MathOp::Mod:
            if (b == 0) return false;
            *r = wrapping_remainder(a, b);
            return true;
        case MathOp::BitAnd: *r = a & b; return true;
        case MathOp::BitOr: *r = a | b; return true;
        case MathOp::BitXor: *r = a ^ b; return true;
        case MathOp::LogAnd: *r = (a != 0 && b != 0) ? 1 : 0; return true;
        case MathOp::LogOr: *r = (a != 0 || b != 0) ? 1 : 0; return true;
        default: return false;
    }
}

// The arithmetic, bitwise and logical operators. The operation goes by the
// word typed (its first one or two characters), so an alias under another
// name is refused or, beginning with the same character, acts as that one.
int math_command(yarelInterp* interp, int argc, char** argv) {
    MathOp op = math_op(argv[0]);
    int64_t qa, qb, qr;
    // Further words are not looked at here. The width is the one that matters, and it belongs to
    // shifts, which quick_integer declines.
    if (plain_integer(argv[1], &qa) && plain_integer(argv[2], &qb) && quick_integer(op, qa, qb, &qr)) {
        kit::set_result_int(interp, qr);
        return YAREL_OK;
    }
    // One real operand makes the whole operation real, so 1 + 2.5 is 3.5. Two integers stay
    // integers, and 7 / 2 is 3.
    bool real = kit::is_real_operand(argv[1]) || kit::is_real_operand(argv[2]);
    try {
        // Exceptions stop here: they are reported under the command word and become YAREL_ERROR
        // instead of leaving the handler.
        return real ? math_real(interp, argv, op) : math_integer(interp, argc, argv, op);
    } catch (const std::exception& e) {
        yarelReportException(argv[0], e.what());
    } catch (...) {
        yarelReportException(argv[0], real ? "Float math error" : "Integer math error");
    }
    return YAREL_ERROR;
}

// The handlers share one body but stay separate functions, because mathHandlers and the quick path
// recognise a command by its handler's address. The operation itself comes from argv[0].
int yarelCommandPlus(yarelInterp* interp, int argc, char** argv, void*) { return math_command(interp, argc, argv); }
int yarelCommandMinus(yarelInterp* interp, int argc, char** argv, void*) { return math_command(interp, argc, argv); }
int yarelCommandStar(yarelInterp* interp, int argc, char** argv, void*) { return math_command(interp, argc, argv); }
int yarelCommandSlash(yarelInterp* interp, int argc, char** argv, void*) { return math_command(interp, argc, argv); }
int yarelCommandStarStar(yarelInterp* interp, int argc, char** argv, void*) { return math_command(interp, argc, argv); }
int yarelCommandGreaterGreater(yarelInterp* interp, int argc, char** argv, void*) {
    return math_command(interp, argc, argv);
}
int yarelCommandLessLess(yarelInterp* interp, int argc, char** argv, void*) { return math_command(interp, argc, argv); }
int yarelCommandPercent(yarelInterp* interp, int argc, char** argv, void*) { return math_command(interp, argc, argv); }
int yarelCommandAmp(yarelInterp* interp, int argc, char** argv, void*) { return math_command(interp, argc, argv); }
int yarelCommandBar(yarelInterp* interp, int argc, char** argv, void*) { return math_command(interp, argc, argv); }
int yarelCommandCaret(yarelInterp* interp, int argc, char** argv, void*) { return math_command(interp, argc, argv); }
int yarelCommandAmpAmp(yarelInterp* interp, int argc, char** argv, void*) { return math_command(interp, argc, argv); }
int yarelCommandBarBar(yarelInterp* interp, int argc, char** argv, void*) { return math_command(interp, argc, argv); }

// ---- Comparisons ----

// The numeric comparisons. The comparison goes by the word typed, so an
// alias under another name fails with "Unhandled operator".
int relational_command(yarelInterp* interp, int argc, char** argv) {
    // The operands choose the comparison: as strings if either is not a number, as doubles if
    // either is real, otherwise as 64-bit integers.
    RelOp op = relational_op(argv[0]);
    if (op == RelOp::None) {
        // Reached only through an alias under another name. The command
        // fails with status 1 instead of ending the process.
        yarelReportError(interp, "Unhandled operator '%s' in relational\r\n", argv[0]);
        return YAREL_ERROR;
    }
    const char* a = argv[1];
    const char* b = argv[2];
    int64_t qa, qb;
    // More than two operands could include -unsigned, so the signed shortcut is limited to exactly
    // three words.
    if (argc == 3 && plain_integer(a, &qa) && plain_integer(b, &qb)) {
        // Two integers, signed: the comparison the general path makes.
        kit::set_result_bool(interp, relate(op, qa, qb));
        return YAREL_OK;
    }
    bool is_unsigned = has_word_from(argc, argv, 3, "-unsigned");
    int ka = number_kind(a);
    // The second operand is classified only if the first is a number; otherwise the comparison is
    // textual whatever b holds.
    int kb = ka != 0 ? number_kind(b) : 0;
    bool truth;
    if (ka == 0 || kb == 0) {
        // A literal "{}" stands for the empty string, so it equals an empty operand. Text compares
        // byte by byte: 10 < 9 is false as numbers, but 10 < 9a is true because "1" sorts before
        // "9".
        const char* ta = std::strcmp(a, "{}") == 0 ? "" : a;
        const char* tb = std::strcmp(b, "{}") == 0 ? "" : b;
        truth = relate(op, std::strcmp(ta, tb), 0);
    } else if (ka == 2 || kb == 2) {
        double x = ka == 2 ? kit::read_atof(a) : static_cast<double>(read_integer_or_zero(a));
        double y = kb == 2 ? kit::read_atof(b) : static_cast<double>(read_integer_or_zero(b));
        truth = relate(op, x, y);
    } else {
        int64_t x = read_integer_or_zero(a);
        int64_t y = read_integer_or_zero(b);
        // With -unsigned the bits are compared as unsigned values, so -1 > 1 is true: -1 reads as
        // the largest 64-bit number.
        truth = is_unsigned ? relate(op, u(x), u(y)) : relate(op, x, y);
    }
    kit::set_result_bool(interp, truth);
    return YAREL_OK;
}

// As with the arithmetic handlers, each comparison has its own address for relationalHandlers, and
// the word typed selects the comparison.
int yarelCommandGreater(yarelInterp* interp, int argc, char** argv, void*) {
    return relational_command(interp, argc, argv);
}
int yarelCommandGreaterEquals(yarelInterp* interp, int argc, char** argv, void*) {
    return relational_command(interp, argc, argv);
}
int yarelCommandLess(yarelInterp* interp, int argc, char** argv, void*) { return relational_command(interp, argc, argv); }
int yarelCommandLessEquals(yarelInterp* interp, int argc, char** argv, void*) {
    return relational_command(interp, argc, argv);
}
int yarelCommandEqualsEquals(yarelInterp* interp, int argc, char** argv, void*) {
    return relational_command(interp, argc, argv);
}
int yarelCommandBangEquals(yarelInterp* interp, int argc, char** argv, void*) {
    return relational_command(interp, argc, argv);
}

// ---- Compound assignment ----

// "op= name value". The operation is the first character of the word typed
// when it is one character and "=", so an alias under another name fails
// with "Unhandled ... operator".
int compound_command(yarelInterp* interp, int argc, char** argv) {
    const char* name = argv[0];
    bool is_unsigned = has_word_from(argc, argv, 3, "-unsigned");
    try {
        yarelVar* var = yarelGetVar(interp, argv[1], -1);
        // Variables of any type other than YAREL_VAR_AUTO are refused before anything is computed,
        // so they keep their value.
        if (var != nullptr && var->type != YAREL_VAR_AUTO) {
            return kit::command_error(interp, "%s: Can't assign to '%s' (type %s)", name, argv[1],
                                      yarelTypeName(var->type));
        }
        std::string left;
        if (var != nullptr) {
            left = value_or_empty(var->val);
            // An unset or empty variable counts as 0, so "+= x 5" on it stores 5.
            if (left.empty()) left = "0";
        } else {
            // Without a variable of that name the word itself is the left operand: "+= 5 3"
            // answers 8 and stores nothing.
            left = argv[1];
        }
        const char* right = argv[2];
        // The third character is read only after the second proved to be "=", which keeps the test
        // inside short words. Anything else gives a null character, which falls into the default
        // branches below.
        char op = (name[0] != 0 && name[1] == '=' && name[2] == 0) ? name[0] : '\0';
        std::string text;
        if (kit::is_real_operand(left.c_str()) || kit::is_real_operand(right)) {
            double x = kit::read_atof(left.c_str());
            double y = kit::read_atof(right);
            double r;
            switch (op) {
                case '+': r = x + y; break;
                case '-': r = x - y; break;
                case '*': r = x * y; break;
                case '/':
                    if (y == 0) {
                        return kit::command_error(interp, "%s: Division by zero", name);
                    }
                    r = x / y;
                    break;
                // The bitwise operators are missing from this switch, so "&=", "|=" and "^=" fail
                // when either side is real.
                default:
                    return kit::command_error(interp, "%s: Unhandled float operator", name);
            }
            text = yarelRealText(r);
        } else {
            int64_t x = kit::read_atoi64(left.c_str());
            int64_t y = kit::read_atoi64(right);
            int64_t r;
            switch (op) {
                case '+': r = s(u(x) + u(y)); break;
                case '-': r = s(u(x) - u(y)); break;
                case '*': r = s(u(x) * u(y)); break;
                case '/':
                    if (y == 0) {
                        return kit::command_error(interp, "%s: Division by zero", name);
                    }
                    // Division is the one operation here whose bits depend on the sign: -2 divided
                    // by 2 with -unsigned is 9223372036854775807. The others differ only in how
                    // the result is written.
                    r = is_unsigned ? s(u(x) / u(y)) : wrapping_divide(x, y);
                    break;
                case '&': r = x & y; break;
                case '|': r = x | y; break;
                case '^': r = x ^ y; break;
                default:
                    return kit::command_error(interp, "%s: Unhandled integer operator", name);
            }
            text = yarelIntegerText(r, is_unsigned);
        }
        if (var != nullptr) {
            // The new text is complete before the old one is released, so a failed allocation
            // throws with the variable still intact.
            char* fresh = static_cast<char*>(std::malloc(text.size() + 1));
            if (fresh == nullptr) throw std::bad_alloc();
            std::memcpy(fresh, text.c_str(), text.size() + 1);
            std::free(var->val);
            var->val = fresh;
            var->changed = 1;
            // The links are synchronised after the new value and the changed mark are in place.
            yarelSyncLinks(var);
        }
        set_result(interp, text);
        return YAREL_OK;
    } catch (...) {
        // This also catches the std::bad_alloc thrown above, so a lack of memory ends as a
        // reported error and YAREL_ERROR.
        yarelReportException("yarelCommandCombiMath", name);
    }
    return YAREL_ERROR;
}

// These handlers differ by name only; compound_command takes the operator from argv[0].
int yarelCommandStarEquals(yarelInterp* interp, int argc, char** argv, void*) {
    return compound_command(interp, argc, argv);
}
int yarelCommandPlusEquals(yarelInterp* interp, int argc, char** argv, void*) {
    return compound_command(interp, argc, argv);
}
int yarelCommandMinusEquals(yarelInterp* interp, int argc, char** argv, void*) {
    return compound_command(interp, argc, argv);
}
int yarelCommandSlashEquals(yarelInterp* interp, int argc, char** argv, void*) {
    return compound_command(interp, argc, argv);
}
int yarelCommandAmpEquals(yarelInterp* interp, int argc, char** argv, void*) {
    return compound_command(interp, argc, argv);
}
int yarelCommandBarEquals(yarelInterp* interp, int argc, char** argv, void*) {
    return compound_command(interp, argc, argv);
}
int yarelCommandCaretEquals(yarelInterp* interp, int argc, char** argv, void*) {
    return compound_command(interp, argc, argv);
}

// ---- String comparisons ----

// How a string comparison compares: as the words are (case-blind with
// -nocase), always case-blind (eqi ...), or the first n bytes (eqn, nen).
enum class TextCompare { Plain, Folded, Counted };

// "eq a b ?-nocase?" and its kin; "eqn a b n ?-nocase?" compares n bytes.
int string_compare(yarelInterp* interp, int argc, char** argv, RelOp op, TextCompare how) {
    // The vector is indexed like argv, with slot 0 left null. The code reads words 1 and 2 without
    // a test and so relies on the command table's minimum of three words.
    std::vector<const char*> words(static_cast<size_t>(argc));
    bool nocase = false;
    int last_plain = 0;
    for (int i = 1; i < argc; i++) {
        const char* w = argv[i];
        words[static_cast<size_t>(i)] = w;
        // Both spellings of an empty string are replaced by a real one. They do not move
        // last_plain, and neither do words starting with "-", so an operand such as -5 is compared
        // but is not taken for a count.
        if (std::strcmp(w, "{}") == 0 || std::strcmp(w, "\"\"") == 0) {
            words[static_cast<size_t>(i)] = "";
        } else if (w[0] == '-') {
            if (std::strcmp(w, "-nocase") == 0) nocase = true;
        } else {
            last_plain = i;
        }
    }
    const char* a = words[1];
    const char* b = words[2];
    int cmp;
    // A plain word after the two operands is the byte count: "eqn abc abd 2" compares "ab" with
    // "ab" and answers 1. The uncounted commands treat such a word as a wrong number of arguments.
    if (last_plain >= 3) {
        int32_t n = kit::read_atol(argv[last_plain]);
        if (n < 0) n = 0;
        if (how != TextCompare::Counted) return yarelArityError(interp, argc, argv);
        size_t len = static_cast<size_t>(n);
        cmp = nocase ? kit::compare_nocase(a, b, len) : std::strncmp(a, b, len);
        kit::set_result_bool(interp, relate(op, cmp, 0));
        return YAREL_OK;
    }
    // eqn and nen need their count, and the always case-blind ones refuse
    // -nocase.
    if (how == TextCompare::Counted || (how == TextCompare::Folded && nocase)) {
        return yarelArityError(interp, argc, argv);
    }
    bool fold = nocase || how == TextCompare::Folded;
    cmp = fold ? kit::compare_nocase(a, b) : std::strcmp(a, b);
    kit::set_result_bool(interp, relate(op, cmp, 0));
    return YAREL_OK;
}

// Comparison and mode are fixed by each of these handlers and not read from argv[0], so unlike the
// symbol operators they work the same under an alias.
int yarelCommandEq(yarelInterp* interp, int argc, char** argv, void*) {
    return string_compare(interp, argc, argv, RelOp::Eq, TextCompare::Plain);
}
int yarelCommandNe(yarelInterp* interp, int argc, char** argv, void*) {
    return string_compare(interp, argc, argv, RelOp::Ne, TextCompare::Plain);
}
int yarelCommandLt(yarelInterp* interp, int argc, char** argv, void*) {
    return string_compare(interp, argc, argv, RelOp::Lt, TextCompare::Plain);
}
int yarelCommandGt(yarelInterp* interp, int argc, char** argv, void*) {
    return string_compare(interp, argc, argv, RelOp::Gt, TextCompare::Plain);
}
int yarelCommandLe(yarelInterp* interp, int argc, char** argv, void*) {
    return string_compare(interp, argc, argv, RelOp::Le, TextCompare::Plain);
}
int yarelCommandGe(yarelInterp* interp, int argc, char** argv, void*) {
    return string_compare(interp, argc, argv, RelOp::Ge, TextCompare::Plain);
}
int yarelCommandEqi(yarelInterp* interp, int argc, char** argv, void*) {
    return string_compare(interp, argc, argv, RelOp::Eq, TextCompare::Folded);
}
int yarelCommandNei(yarelInterp* interp, int argc, char** argv, void*) {
    return string_compare(interp, argc, argv, RelOp::Ne, TextCompare::Folded);
}
int yarelCommandLti(yarelInterp* interp, int argc, char** argv, void*) {
    return string_compare(interp, argc, argv, RelOp::Lt, TextCompare::Folded);
}
int yarelCommandGti(yarelInterp* interp, int argc, char** argv, void*) {
    return string_compare(interp, argc, argv, RelOp::Gt, TextCompare::Folded);
}
int yarelCommandLei(yarelInterp* interp, int argc, char** argv, void*) {
    return string_compare(interp, argc, argv, RelOp::Le, TextCompare::Folded);
}
int yarelCommandGei(yarelInterp* interp, int argc, char** argv, void*) {
    return string_compare(interp, argc, argv, RelOp::Ge, TextCompare::Folded);
}
int yarelCommandEqn(yarelInterp* interp, int argc, char** argv, void*) {
    return string_compare(interp, argc, argv, RelOp::Eq, TextCompare::Counted);
}
int yarelCommandNen(yarelInterp* interp, int argc, char** argv, void*) {
    return string_compare(interp, argc, argv, RelOp::Ne, TextCompare::Counted);
}

// ---- The conditional ----

int yarelCommandQuestion(yarelInterp* interp, int argc, char** argv, void*) {
    interp->last_code = 0;
    int status;
    std::string condition;
    // The option decides how the condition is run: as a script whose result is the condition, or
    // as an expression whose heap value is copied and then freed here.
    if (opt_flow_by_eval) {
        status = yarelEval(interp, argv[1], 0);
        condition = value_or_empty(interp->result);
    } else {
        char* value = nullptr;
        status = yarelExprEval(interp, argv[1], &value);
        condition = value_or_empty(value);
        std::free(value);
    }
    // A failed or empty condition runs neither branch. Its text becomes the result and the status
    // is passed on, so an empty condition can still end in YAREL_OK.
    if (status != YAREL_OK || condition.empty()) {
        set_result(interp, condition);
        return status;
    }
    const char* branch = argv[3];
    // Nonzero takes argv[2]. Zero takes argv[3], or argv[4] when argv[3] is a lone ":", so both "?
    // cond a b" and "? cond a : b" work. A ":" with nothing behind it is itself evaluated.
    if (kit::read_atof(condition.c_str()) != 0) {
        branch = argv[2];
    } else if (std::strcmp(argv[3], ":") == 0 && argc > 4) {
        branch = argv[4];
    }
    // The condition may still be in the result; clearing it keeps a branch that sets none from
    // answering with it.
    kit::set_result(interp, "");
    return yarelEval(interp, branch, 0);
}

// ---- +++ ----

int yarelCommandPlusPlusPlus(yarelInterp* interp, int, char** argv, void*) {
    yarelVar* var = yarelGetVar(interp, argv[1], -1);
    // A word that names no variable is read as the number itself: "+++ 5" answers 6 and nothing is
    // stored.
    std::string text = var != nullptr ? value_or_empty(var->val) : std::string(argv[1]);
    int64_t v = 0;
    if (yarelReadInteger(text.c_str(), &v) != 0) {
        return kit::command_error(interp, "%s: Unknown type %s", argv[0], text.c_str());
    }
    // The addition wraps, so the step from INT64_MAX gives INT64_MIN.
    std::string result = yarelIntegerText(s(u(v) + 1));
    if (var != nullptr && set_var(interp, argv[1], result.c_str(), -1) != 0) return YAREL_ERROR;
    set_result(interp, result);
    return YAREL_OK;
}

// ---- ~ and ! ----

// "~ value" (bitwise) and "! value" (logical).
int not_command(yarelInterp* interp, int argc, char** argv, bool bitwise) {
    bool is_unsigned = has_word_from(argc, argv, 2, "-unsigned");
    // Extra words are accepted only if -unsigned is among them.
    if (argc >= 3 && !is_unsigned) return yarelArityError(interp, argc, argv);
    const char* value = argv[1];
    // An empty value answers 1 for both commands, before the number tests that would otherwise
    // judge it.
    if (value[0] == 0) {
        kit::set_result(interp, "1");
        return YAREL_OK;
    }
    // Each test guards the next read: value[1] exists because value[0] is "0", and a bare "0x"
    // fails since a digit must follow.
    bool hex = value[0] == '0' && to_lower_ascii(value[1]) == 'x' && value[2] != 0 && is_hex_chars(value + 2);
    if (!hex && !is_decimal_number(value)) {
        return kit::command_error(interp, "%s: Invalid argument '%s' (expected a number)", argv[0], value);
    }
    int64_t v = read_integer_or_zero(value);
    // ~5 is -6, or 18446744073709551610 with -unsigned, which changes only how the bits are
    // written.
    int64_t r = bitwise ? ~v : (v == 0 ? 1 : 0);
    set_result(interp, yarelIntegerText(r, is_unsigned));
    return YAREL_OK;
}

int yarelCommandTilde(yarelInterp* interp, int argc, char** argv, void*) { return not_command(interp, argc, argv, true); }
int yarelCommandBang(yarelInterp* interp, int argc, char** argv, void*) { return not_command(interp, argc, argv, false); }

// ---- Increment commands ----

// "incr name ?step?" and "++", or with subtract "decr" and "--".
int step_command(yarelInterp* interp, int argc, char** argv, bool subtract) {
    if (argc < 2) return yarelArityError(interp, argc, argv);
    const char* cmd = argv[0];
    const char* name = argv[1];
    bool is_unsigned = false;
    int32_t width = 0;
    for (int i = 2; i < argc; i++) {
        if (argv[i][0] != '-') continue;
        if (std::strcmp(argv[i], "-unsigned") == 0) {
            is_unsigned = true;
        } else if (std::strcmp(argv[i], "-width") == 0 && i + 1 < argc) {
            // The width shapes only the text of an array element below; variables, members and
            // plain numbers are written in full.
            width = yarel_atol(argv[i + 1]);
            if (width < 0) width = 0;
        }
    }
    // The step is 1 unless a word follows the name.
    int64_t step = 1;
    if (argc > 2 && !plain_integer(argv[2], &step)) step = yarel_atoi64(argv[2]);
    // Both directions work on unsigned values, so stepping past either end of the 64-bit range
    // wraps.
    auto apply = [&](int64_t v) { return subtract ? s(u(v) - u(step)) : s(u(v) + u(step)); };

    yarelVar* var = yarelGetVar(interp, name, -1);
    // The text to read: the variable's value (left as it is until the new
    // value is made), a member's text or the name itself.
    const char* text;
    std::string member_text;
    bool is_member = false;
    if (var != nullptr) {
        if (var->type == YAREL_VAR_FIELD) {
            // Both hooks are needed, one to read the member and one to write it, so a missing one
            // is reported before either runs.
            if (yarelHooks.structItem == nullptr || yarelHooks.structSet == nullptr) {
                kit::command_error(interp, "%s: Structure member '%s' can't be updated", cmd, name);
                return YAREL_ERROR;
            }
            // The hook gets a null-terminated word list like a command's argv, with a count of 2
            // that leaves out the null.
            char* words[3] = {heap_text("item"), heap_text(var->name != nullptr ? var->name : name), nullptr};
            int status = yarelHooks.structItem(interp, 2, words, nullptr);
            // The words are released before the status is tested, so the early return does not
            // leak them.
            std::free(words[0]);
            std::free(words[1]);
            if (status != YAREL_OK) return status;
            // The member's value arrives in the interpreter's result, which later calls overwrite,
            // so it is copied at once; text then points into this copy.
            member_text = value_or_empty(interp->result);
            if (member_text.empty()) {
                yarelReportError(interp, "%s: Bad rvalue\r\n", cmd);
                return YAREL_ERROR;
            }
            text = member_text.c_str();
            is_member = true;
        } else {
            // This points into the variable itself, so the new text must be finished in its own
            // buffer before set_var replaces the value.
            text = var->val != nullptr ? var->val : "";
        }
    } else {
        char* element = nullptr;
        // A nonzero answer means the name refers to an array element. That case is completed in
        // this block, including the store and the result.
        if (yarelGetArrayElementRef(interp, name, &element, 0) != 0) {
            std::string value = value_or_empty(element);
            if (!is_number_chars(value.c_str()) && !is_decimal_number(value.c_str())) {
                kit::command_error(interp, "%s: Array argument '%s' is not a number", cmd, name);
                return YAREL_ERROR;
            }
            uint64_t r = u(apply(yarel_atoi64(value.c_str())));
            std::string out;
            // -unsigned takes precedence over a width. Otherwise the width keeps the low bits: 255
            // plus 1 at width 8 is 256, cut to 0, and 0 minus 1 is 255.
            if (is_unsigned) {
                out = yarelIntegerText(s(r), true);
            } else if (width == 8) {
                out = yarelFormatText("%i", static_cast<int>(r & 0xFF));
            } else if (width == 16) {
                out = yarelFormatText("%i", static_cast<int>(r & 0xFFFF));
            } else if (width == 32) {
                out = yarelFormatText("%" PRIu32, static_cast<uint32_t>(r));
            } else {
                out = yarelIntegerText(s(r));
            }
            int status = yarelArraySetRef(interp, name, out.c_str(), -1, 0, 0);
            if (status != 0) {
                // A failed store clears the result, so the computed value is not mistaken for a
                // stored one.
                kit::set_result(interp, "");
                return status;
            }
            set_result(interp, out);
            return YAREL_OK;
        }
        // What is neither variable nor array element must be a number: "incr 5" answers 6 without
        // storing anything.
        if (!is_number_chars(name) && !is_decimal_number(name)) {
            kit::command_error(interp, "%s: '%s' is neither scalar or number", cmd, name);
            return YAREL_ERROR;
        }
        text = name;
    }
    int64_t v = 0;
    // plain_integer is tried first; the slower reader handles prefixed numbers and refuses unknown
    // prefixes.
    if (!plain_integer(text, &v) && yarelReadInteger(text, &v) != 0) {
        kit::command_error(interp, "%s: Unknown type %s", cmd, text);
        return YAREL_ERROR;
    }
    char out[32];
    const int n = is_unsigned ? kit::uint_to_text(u(apply(v)), out) : kit::int_to_text(apply(v), out);
    // The new value goes back where it came from: through the hook for a member, through set_var
    // for a variable, and nowhere for a bare number.
    if (is_member) {
        char* words[4] = {heap_text("=>"), heap_text(var->name != nullptr ? var->name : name), heap_text(out),
                          nullptr};
        int status = yarelHooks.structSet(interp, 3, words, nullptr);
        // The loop also meets the closing null, which std::free ignores.
        for (char* w : words) std::free(w);
        if (status != YAREL_OK) return status;
    } else if (var != nullptr) {
        if (set_var(interp, name, out, -1) != 0) return YAREL_ERROR;
    }
    // The result is set last, so whatever the store left there is replaced by the new value.
    yarelSetResult(interp, out, n);
    return YAREL_OK;
}

int yarelCommandPlusPlus(yarelInterp* interp, int argc, char** argv, void*) {
    return step_command(interp, argc, argv, false);
}
int yarelCommandMinusMinus(yarelInterp* interp, int argc, char** argv, void*) {
    return step_command(interp, argc, argv, true);
}
// incr and decr act exactly like "++" and "--" but have handlers of their own;
// yarelMarkStepCommandsGapKeeping marks just these two and not the symbol forms.
int yarelCommandIncr(yarelInterp* interp, int argc, char** argv, void*) { return step_command(interp, argc, argv, false); }
int yarelCommandDecr(yarelInterp* interp, int argc, char** argv, void*) { return step_command(interp, argc, argv, true); }

// The handlers of the arithmetic and of the comparison commands, for the
// expression engine's quick path.
const yarelCmdHandler mathHandlers[] = {
    yarelCommandPlus,    yarelCommandMinus,          yarelCommandStar,     yarelCommandSlash,
    yarelCommandStarStar, yarelCommandGreaterGreater, yarelCommandLessLess, yarelCommandPercent,
    yarelCommandAmp,     yarelCommandBar,            yarelCommandCaret,    yarelCommandAmpAmp,
    yarelCommandBarBar,
};
// The order does not matter, since the table is only searched and walked through. A comparison
// handler left out would lose both the quick path and the gap-keeping mark.
const yarelCmdHandler relationalHandlers[] = {
    yarelCommandGreater,    yarelCommandGreaterEquals, yarelCommandLess,
    yarelCommandLessEquals, yarelCommandEqualsEquals,  yarelCommandBangEquals,
};

// Taking the array by reference lets the compiler supply N, so either table can grow without a
// separate count.
template <size_t N>
bool one_of(const yarelCmdHandler (&handlers)[N], yarelCmdHandler handler) {
    for (yarelCmdHandler h : handlers) {
        if (h == handler) return true;
    }
    return false;
}

}  // namespace

void yarelMarkStepCommandsGapKeeping() {
    yarelMarkGapKeepingCommand(yarelCommandIncr);
    yarelMarkGapKeepingCommand(yarelCommandDecr);
    for (yarelCmdHandler h : relationalHandlers) yarelMarkGapKeepingCommand(h);
}

// It walks the same table that yarelOperatorQuick searches, so a handler added there gets the mark
// and the quick path together.
void yarelMarkMathLentKeeping() {
    for (yarelCmdHandler h : mathHandlers) yarelMarkLentKeepingCommand(h);
}

// The handler tells which family applies, and the word op tells which operation. False means that
// neither out nor *length was written and the command has to run the regular way. The caller's
// buffer needs room for 20 characters and a terminator.
bool yarelOperatorQuick(yarelCmdHandler handler, const char* op, const char* a, const char* b, char* out,
                        int* length) {
    int64_t x, y;
    if (one_of(mathHandlers, handler)) {
        int64_t r;
        if (!plain_integer(a, &x) || !plain_integer(b, &y) || !quick_integer(math_op(op), x, y, &r)) return false;
        *length = kit::int_to_text(r, out);
        return true;
    }
    if (one_of(relationalHandlers, handler)) {
        RelOp rel = relational_op(op);
        // Options such as -unsigned are not passed in, so the comparison here is signed, as in
        // relational_command's own shortcut.
        if (rel == RelOp::None || !plain_integer(a, &x) || !plain_integer(b, &y)) return false;
        out[0] = relate(rel, x, y) ? '1' : '0';
        out[1] = 0;
        *length = 1;
        return true;
    }
    return false;
}

namespace {

// The kinds of yarelOperatorQuickKind: a math operation, or kRelational
// plus a comparison.
constexpr int kRelational = 64;

}  // namespace

// This lets a caller resolve handler and word once and then call yarelOperatorQuickInts
// repeatedly. Zero means no quick path; a nonzero kind is no promise, as "**" gets one although
// quick_integer declines it.
int yarelOperatorQuickKind(yarelCmdHandler handler, const char* op) {
    if (one_of(mathHandlers, handler)) {
        const MathOp m = math_op(op);
        return m == MathOp::None ? 0 : static_cast<int>(m);
    }
    if (one_of(relationalHandlers, handler)) {
        const RelOp rel = relational_op(op);
        // Comparisons sit above kRelational and math operations below it: "==" is 64 + 5 = 69,
        // while "+" is 1. MathOp therefore has to stay under 64 values.
        return rel == RelOp::None ? 0 : kRelational + static_cast<int>(rel);
    }
    return 0;
}

// Does the work of yarelOperatorQuick on operands already parsed. On false, for kind 0, a zero
// divisor, a power or a shift, the outputs are left unwritten.
bool yarelOperatorQuickInts(int kind, int64_t a, int64_t b, char* out, int* length) {
    if (kind <= 0) return false;
    if (kind < kRelational) {
        int64_t r;
        if (!quick_integer(static_cast<MathOp>(kind), a, b, &r)) return false;
        *length = kit::int_to_text(r, out);
        return true;
    }
    // Subtracting kRelational restores the RelOp. The value is not checked, so kind should come
    // from yarelOperatorQuickKind.
    out[0] = relate(static_cast<RelOp>(kind - kRelational), a, b) ? '1' : '0';
    out[1] = 0;
    *length = 1;
    return true;
}

// The handlers of the symbol commands are named after the symbols spelled
// out, one word per character ("+" Plus, "-" Minus, "*" Star, "/" Slash,
// "%" Percent, "&" Amp, "|" Bar, "^" Caret, ">" Greater, "<" Less,
// "=" Equals, "!" Bang, "~" Tilde, "?" Question):
//   + Plus, - Minus, * Star, / Slash, ** StarStar, >> GreaterGreater, << LessLess, % Percent
//   & Amp, | Bar, ^ Caret, && AmpAmp, || BarBar, > Greater, >= GreaterEquals, < Less
//   <= LessEquals, == EqualsEquals, != BangEquals, *= StarEquals, += PlusEquals, -= MinusEquals
//   /= SlashEquals, &= AmpEquals, |= BarEquals, ^= CaretEquals, ? Question, +++ PlusPlusPlus
//   ~ Tilde, ! Bang, ++ PlusPlus, -- MinusMinus
const yarelCommandSpec yarelOperatorCommands[] = {
    {"+", yarelCommandPlus, 3, -1},
    {"-", yarelCommandMinus, 3, -1},
    {"*", yarelCommandStar, 3, -1},
    {"/", yarelCommandSlash, 3, -1},
    {"**", yarelCommandStarStar, 3, -1},
    {">>", yarelCommandGreaterGreater, 3, -1},
    {"<<", yarelCommandLessLess, 3, -1},
    {"%", yarelCommandPercent, 3, -1},
    {"&", yarelCommandAmp, 3, -1},
    {"|", yarelCommandBar, 3, -1},
    {"^", yarelCommandCaret, 3, -1},
    {"&&", yarelCommandAmpAmp, 3, -1},
    {"||", yarelCommandBarBar, 3, -1},
    {">", yarelCommandGreater, 3, -1},
    {">=", yarelCommandGreaterEquals, 3, -1},
    {"<", yarelCommandLess, 3, -1},
    {"<=", yarelCommandLessEquals, 3, -1},
    {"==", yarelCommandEqualsEquals, 3, -1},
    {"!=", yarelCommandBangEquals, 3, -1},
    {"*=", yarelCommandStarEquals, 3, -1},
    {"+=", yarelCommandPlusEquals, 3, -1},
    {"-=", yarelCommandMinusEquals, 3, -1},
    {"/=", yarelCommandSlashEquals, 3, -1},
    {"&=", yarelCommandAmpEquals, 3, -1},
    {"|=", yarelCommandBarEquals, 3, -1},
    {"^=", yarelCommandCaretEquals, 3, -1},
    {"eq", yarelCommandEq, 3, -1},
    {"ne", yarelCommandNe, 3, -1},
    {"lt", yarelCommandLt, 3, -1},
    {"gt", yarelCommandGt, 3, -1},
    {"le", yarelCommandLe, 3, -1},
    {"ge", yarelCommandGe, 3, -1},
    {"eqi", yarelCommandEqi, 3, -1},
    {"nei", yarelCommandNei, 3, -1},
    {"lti", yarelCommandLti, 3, -1},
    {"gti", yarelCommandGti, 3, -1},
    {"lei", yarelCommandLei, 3, -1},
    {"gei", yarelCommandGei, 3, -1},
    {"eqn", yarelCommandEqn, 3, -1},
    {"nen", yarelCommandNen, 3, -1},
    {"?", yarelCommandQuestion, 4, -1},
    {"+++", yarelCommandPlusPlusPlus, 2, -1},
    {"~", yarelCommandTilde, 2, -1},
    {"!", yarelCommandBang, 2, -1},
    {"++", yarelCommandPlusPlus, 2, -1},
    {"--", yarelCommandMinusMinus, 2, -1},
    {"incr", yarelCommandIncr, 2, -1},
    {"decr", yarelCommandDecr, 2, -1},
    {nullptr, nullptr},
};
