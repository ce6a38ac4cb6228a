/*
 * Tests, parses and formats numbers as text, and adds integer and floating-point arithmetic, digit
 * grouping, IPv4 text, a packed form for numeric strings, bit reversal and comparison callbacks.
 * Most functions stand alone; parse_int64_prefixed picks a parser by prefix, and the wider bit
 * reversals are built from the narrower ones. Results are handed back in three ways: in a caller's
 * buffer, in a malloc'ed block that the caller must free, or in a scratch buffer of supportState
 * that the next call using it overwrites. Where 64-bit values may overflow, the work is done in
 * unsigned types, whose wrapping is defined.
 */
#include "support/numbers.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cinttypes>

#include "platform/runtime.h"
#include "support/strings.h"
#include "support/support_state.h"

namespace {

// Without the cast, a char of 0x80 or more could be negative and give a wrong shift or comparison.
inline unsigned char byte(char c) { return static_cast<unsigned char>(c); }
inline bool is_digit(char c) { return c >= '0' && c <= '9'; }
inline const char* skip_blanks_tabs(const char* s) {
    while (is_blank_or_tab(*s)) ++s;
    return s;
}
inline char lower(char c) { return to_lower_ascii(c); }

// Bases up to 16 use indexes 0 to 15 as digits. The X at index 16 is too large for every base that
// base_string_to_int64 accepts.
const char DIGITS_UPPER[] = "0123456789ABCDEFX";
const char DIGITS_LOWER[] = "0123456789abcdefghijklmnopqrstuvwxyz";

// Skips one "&h" or "0x" (either case).
const char* skip_hex_prefix(const char* s) {
    // s[1] is read only when s[0] is not the terminator, so an empty text is not overrun.
    if ((s[0] == '&' && lower(s[1]) == 'h') || (s[0] == '0' && lower(s[1]) == 'x')) return s + 2;
    return s;
}

uint64_t wrap_add(uint64_t a, uint64_t b) { return a + b; }

}  // namespace

// --------------------------------------------------------- number tests ----

int is_integer_string(const char* s) {
    // Leading blanks and tabs and one sign are accepted, trailing blanks are not: "  -12" gives 1,
    // while "12 " and "+" give 0.
    if (!s || !*s) return 0;
    s = skip_blanks_tabs(s);
    if (*s == '+' || *s == '-') ++s;
    if (!*s) return 0;
    for (; *s; ++s)
        if (!is_digit(*s)) return 0;
    return 1;
}

// The dot is optional and may come first or last, but at least one digit is needed: "5." and ".5"
// pass, "." and "+." do not.
int is_decimal_number(const char* s) {
    if (!s || !*s) return 0;
    s = skip_blanks_tabs(s);
    if (*s == '+' || *s == '-') {
        ++s;
        if (!is_digit(*s) && *s != '.') return 0;
    }
    int dots = 0, digits = 0;
    for (; *s; ++s) {
        if (is_digit(*s)) ++digits;
        else if (*s == '.') {
            if (++dots > 1) return 0;
        } else return 0;
    }
    return digits > 0 ? 1 : 0;
}

// Stricter than is_decimal_number: exactly one dot is required and leading blanks are refused, so
// "1.5" passes while "15" and " 1.5" fail.
int is_float_string(const char* s) {
    if (!s || !*s) return 0;
    if (*s == '+' || *s == '-') ++s;
    int dots = 0, digits = 0;
    for (; *s; ++s) {
        if (is_digit(*s)) ++digits;
        else if (*s == '.') ++dots;
        else return 0;
    }
    return dots == 1 && digits > 0 ? 1 : 0;
}

int is_number_chars(const char* s) {
    if (!s || !*s) return 0;
    int dots = 0;
    for (int i = 0; s[i]; ++i) {
        char c = s[i];
        if (!is_digit(c) && c != '+' && c != '-' && c != '.') return 0;
        if (c == '.' && i > 0 && ++dots > 1) return 0;
    }
    return 1;
}

// An empty text passes with 1 and only null gives 0; is_binary_string and is_hex_string follow the
// same rule. Callers that need at least one digit must test for that themselves.
int is_octal_string(const char* s) {
    if (!s) return 0;
    for (; *s; ++s)
        if (*s < '0' || *s > '7') return 0;
    return 1;
}

int is_binary_string(const char* s) {
    if (!s) return 0;
    for (; *s; ++s)
        if (*s != '0' && *s != '1') return 0;
    return 1;
}

int is_hex_char(char c) { return hex_digit_value(c) >= 0 ? 1 : 0; }

int is_hex_string(const char* s) {
    if (!s) return 0;
    for (; *s; ++s)
        if (!is_hex_char(*s)) return 0;
    return 1;
}

int is_hex_chars(const char* s) { return is_hex_string(s); }

// Checks kinds of characters, not their order: a run of digits, signs and dots, then e or E, then
// at least one more such character, as in "1.5e-3".
int is_exponent_number(const char* s) {
    if (!s) return 0;
    auto numeric = [](char c) { return is_digit(c) || c == '+' || c == '-' || c == '.'; };
    while (numeric(*s)) ++s;
    if (*s != 'e' && *s != 'E') return 0;
    ++s;
    if (!*s) return 0;
    for (; *s; ++s)
        if (!numeric(*s)) return 0;
    return 1;
}

int number_kind(const char* s) {
    if (!s) return 0;
    s = skip_blanks_tabs(s);
    if (!*s) return 0;
    int dots = 0;
    if (*s == '+' || *s == '-') ++s;
    if (*s == '.') {
        ++dots;
        ++s;
    }
    // A digit must follow the optional sign and leading dot, so "-" and "." alone give 0.
    if (!is_digit(*s)) return 0;
    ++s;
    char c = *s;
    if (c == 'b' || c == 'o' || c == 'x' || c == 'X' || c == 'r') {
        if (is_digit(s[1])) return 1;
        ++s;
    }
    for (; *s; ++s) {
        if (*s == '.') {
            if (++dots > 1) break;
        } else if (!is_digit(*s)) {
            return 0;
        }
    }
    // dots includes a leading dot, so "1.5" and ".5" give 2, while "12" gives 1.
    return dots == 1 ? 2 : 1;
}

// ---------------------------------------------------------- conversions ----

char* int_to_base_string(int32_t value, char* dst, int dst_size, int base) {
    if (!dst || dst_size < 1) return dst;
    dst[0] = 0;
    // dst already holds an empty string here, so a refused base or a buffer under 32 bytes still
    // leaves the caller a terminated text.
    if (base < 2 || base > 32 || dst_size < 32) return dst;
    char tmp[40];
    int n = 0;
    // Negating in unsigned arithmetic also covers the smallest int32_t, whose magnitude 2147483648
    // does not fit the signed type.
    uint32_t mag = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        // Digits come out lowest first and are reversed at the end. For -10 in base 2, tmp becomes
        // "0101-" and dst "-1010".
        tmp[n++] = DIGITS_LOWER[mag % static_cast<uint32_t>(base)];
        mag /= static_cast<uint32_t>(base);
    } while (mag);
    if (value < 0) tmp[n++] = '-';
    // A negative value in base 2 can need 33 chars; such a text would not
    // fit a 32-byte buffer, so it is refused rather than overrun.
    if (n + 1 > dst_size) return dst;
    for (int i = 0; i < n; ++i) dst[i] = tmp[n - 1 - i];
    dst[n] = 0;
    return dst;
}

char* int64_to_base_string(uint64_t value, int16_t base, int16_t pad) {
    if (base < 2 || base > 16) return nullptr;
    // The limit keeps the padding inside tmp; a 64-bit value needs at most 64 digits, in base 2.
    // pad is a minimum width and does not cut: 5 in base 2 with pad 8 gives "00000101", and with
    // pad 2 gives "101".
    if (pad > 65) pad = 65;
    char tmp[70];
    int n = 0;
    do {
        tmp[n++] = DIGITS_UPPER[value % static_cast<uint64_t>(base)];
        value /= static_cast<uint64_t>(base);
    } while (value);
    while (n < pad) tmp[n++] = '0';
    char* out = static_cast<char*>(std::malloc(static_cast<size_t>(n) + 1));
    if (!out) return nullptr;
    for (int i = 0; i < n; ++i) out[i] = tmp[n - 1 - i];
    out[n] = 0;
    return out;
}

int64_t base_string_to_int64(const char* text, int16_t base) {
    if (!text || base < 2 || base > 16) return 0;
    auto digit_index = [](char c) {
        const char* p = std::strchr(DIGITS_UPPER, to_upper_ascii(c));
        // strchr also finds the terminator of the table, so a zero c has to be excluded.
        return (c && p) ? static_cast<int>(p - DIGITS_UPPER) : -1;
    };
    // The text is read from its right end. Trailing characters outside the digit table are
    // skipped, then digits are added with growing place values until one does not fit the base.
    // "0x1F" in base 16 gives 15 + 1 * 16 = 31 and stops at the x. The index is signed so that it
    // can reach -1 on an empty text.
    long i = static_cast<long>(std::strlen(text)) - 1;
    while (i >= 0 && digit_index(text[i]) < 0) --i;
    uint64_t value = 0, place = 1;
    for (; i >= 0; --i) {
        int d = digit_index(text[i]);
        if (d < 0 || d >= base) break;
        value += static_cast<uint64_t>(d) * place;
        place *= static_cast<uint64_t>(base);
    }
    return static_cast<int64_t>(value);
}

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

unsigned char hex_pair_value(char hi, char lo) {
    // A terminator in either place gives 0, so both characters must be present.
    if (hi == 0 || lo == 0 || byte(hi) > 127 || byte(lo) > 127) return 0;
    int h = hex_digit_value(hi);
    if (h < 0) return 0;
    int l = hex_digit_value(lo);
    // A bad second digit keeps the first as the high half: '4' and 'G' give 0x40.
    if (l < 0) return static_cast<unsigned char>(h << 4);
    return static_cast<unsigned char>((h << 4) | l);
}

int parse_hex_byte(const char* text, int* used) {
    int n = 0, value = 0;
    if (text) {
        while (n < 2 && hex_digit_value(text[n]) >= 0) value = value * 16 + hex_digit_value(text[n++]);
    }
    // *used tells a parsed zero from no digits at all: "00" gives value 0 with 2 used, "zz" gives
    // 0 with 0 used. "1F2" gives 31 with 2 used.
    if (used) *used = n;
    return value;
}

char* byte_to_hex(unsigned char b) {
    // The scratch buffer is shared by all calls, so a second call changes the text returned by the
    // first.
    char (&text)[3] = supportState.scratch.byte_hex;
    text[0] = DIGITS_UPPER[b >> 4];
    text[1] = DIGITS_UPPER[b & 15];
    text[2] = 0;
    return text;
}

int hex_to_bytes(const char* hex, unsigned char* buf, int buf_size) {
    if (!hex || !buf) return 0;
    size_t len = std::strlen(hex);
    if (len < 2 || buf_size < 0 || static_cast<size_t>(buf_size) < len / 2) return 0;
    size_t count = (len + 1) / 2;
    // The bytes and their terminator must fit: a buffer of exactly half the
    // text's length would be overrun by one byte, so it is refused too.
    if (count + 1 > static_cast<size_t>(buf_size)) return 0;
    // With an odd length the last pair takes the text's terminator as its second character, so the
    // read stays inside hex.
    for (size_t i = 0; i < count; ++i) buf[i] = hex_pair_value(hex[2 * i], hex[2 * i + 1]);
    buf[count] = 0;
    return static_cast<int>(count);
}

char* bytes_to_hex(const unsigned char* data, int n, char* buf, int limit) {
    if (!buf) return buf;
    // limit counts source bytes, not output characters, so buf needs room for 2 * count + 1
    // characters. Null data or a negative count gives an empty text.
    int count = n < limit ? n : limit;
    if (!data || count < 0) count = 0;
    for (int i = 0; i < count; ++i) {
        buf[2 * i] = DIGITS_UPPER[data[i] >> 4];
        buf[2 * i + 1] = DIGITS_UPPER[data[i] & 15];
    }
    buf[2 * count] = 0;
    return buf;
}

int32_t hex_to_int32(const char* text) {
    if (!text) return 0;
    const char* s = skip_hex_prefix(skip_blanks_tabs(text));
    if (!*s) return 0;
    uint32_t value = 0;
    int i = 0;
    for (; i < 8 && s[i]; ++i) {
        int d = hex_digit_value(s[i]);
        // A character that is not a hex digit among the first eight makes the whole result 0,
        // whereas hex_to_int64 stops there and keeps what it has: "1F " gives 0 here and 31 there.
        if (d < 0) return 0;
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    // Values with the top bit set are refused, so the result is never negative: "7FFFFFFF" is the
    // largest that converts.
    if (value >= 0x80000000u) return 0;
    return static_cast<int32_t>(value);
}

int64_t hex_to_int64(const char* text) {
    if (!text) return 0;
    const char* s = skip_hex_prefix(skip_blanks_tabs(text));
    int run = 0;
    while (hex_digit_value(s[run]) >= 0) ++run;
    // Sixteen digits fill all 64 bits, so sixteen F digits give -1; a longer run is refused rather
    // than cut.
    if (run == 0 || run > 16) return 0;
    uint64_t value = 0;
    for (int i = 0; i < run; ++i) value = (value << 4) | static_cast<uint64_t>(hex_digit_value(s[i]));
    return static_cast<int64_t>(value);
}

int64_t binary_to_int64(const char* text) {
    if (!text) return 0;
    const char* s = text;
    if ((s[0] == '0' || s[0] == '&') && (s[1] == 'b' || s[1] == 'B')) s += 2;
    // A run longer than 64 digits does not fit and gives 0, the rule of a
    // hexadecimal run longer than 16 digits.
    uint64_t value = 0;
    // Counting goes on past 64 digits so that the rest of the text is still checked. "0b101" gives
    // 5.
    int digits = 0;
    for (; *s; ++s) {
        if (*s != '0' && *s != '1') return 0;
        if (++digits > 64) value = 0;
        else value = (value << 1) | static_cast<uint64_t>(*s - '0');
    }
    return digits > 64 ? 0 : static_cast<int64_t>(value);
}

char* int64_to_binary_string(int64_t value, char* buf, int n) {
    if (!buf) return buf;
    if (n < 0) n = 0;
    if (n > 64) n = 64;
    uint64_t v = static_cast<uint64_t>(value);
    // Output starts at bit 63, so n = 64 writes the whole value. buf needs n + 1 characters, at
    // most 65.
    for (int i = 0; i < n; ++i) buf[i] = (v >> (63 - i)) & 1u ? '1' : '0';
    buf[n] = 0;
    return buf;
}

char* int64_to_octal_string(int64_t value, int16_t prefix) {
    char text[32];
    // The newline is part of the result. octal_to_int64 stops at it and accepts the prefix, so it
    // reads the text back to the same value. A negative value is printed as its unsigned 64-bit
    // pattern, at most 22 digits, which fits text with prefix, newline and terminator.
    std::snprintf(text, sizeof text, prefix ? "0o%" PRIo64 "\n" : "%" PRIo64 "\n", static_cast<uint64_t>(value));
    size_t n = std::strlen(text);
    char* out = static_cast<char*>(std::malloc(n + 1));
    if (out) std::memcpy(out, text, n + 1);
    return out;
}

int64_t octal_to_int64(const char* text) {
    if (!text) return 0;
    const char* s = skip_blanks_tabs(text);
    if (s[0] == '0' && lower(s[1]) == 'o') s += 2;
    uint64_t value = 0;
    // Reading ends at the first character that is not an octal digit: "0o17" gives 1 * 8 + 7 = 15.
    // Bits shifted beyond 64 are lost without an error.
    for (int n = 0; n < 41 && *s >= '0' && *s <= '7'; ++n, ++s) value = (value << 3) | static_cast<uint64_t>(*s - '0');
    return static_cast<int64_t>(value);
}

number_prefix prefix_of_number(const char* text) {
    // Blanks are not skipped here, so a text with a blank before its prefix counts as decimal.
    if (!text || (text[0] != '0' && text[0] != '&')) return number_prefix::decimal;
    const char a = text[0], b = lower(text[1]);
    if (b == 'x' && a == '0') return number_prefix::hex;
    if (b == 'h' && a == '&') return number_prefix::hex;
    if (b == 'b') return number_prefix::binary;
    if (b == 'o' && a == '0') return number_prefix::octal;
    return a == '&' ? number_prefix::unknown : number_prefix::decimal;
}

int parse_int64_prefixed(yarelInterp* /*interp*/, const char* text, int64_t* out) {
    if (!out) return 0;
    *out = 0;
    if (!text) return 0;
    // The result reports only whether the prefix is known, not whether the digits are valid:
    // "0xZZ" returns 0 with *out 0, while "&z" returns 1.
    switch (prefix_of_number(text)) {
        case number_prefix::hex: *out = hex_to_int64(text); break;
        case number_prefix::binary: *out = binary_to_int64(text); break;
        case number_prefix::octal: *out = octal_to_int64(text + 2); break;
        case number_prefix::unknown:
            // Only "&" and a letter is of unknown type; "&" and anything
            // else reads as decimal (which gives 0).
            if (lower(text[1]) >= 'a' && lower(text[1]) <= 'z') return 1;
            *out = yarel_atoi64(text);
            break;
        case number_prefix::decimal: *out = yarel_atoi64(text); break;
    }
    return 0;
}

char octal_escape_value(const char* text, int* count) {
    int n = 0;
    unsigned value = 0;
    if (text) {
        const char* s = skip_blanks_tabs(text);
        while (n < 3 && s[n] >= '0' && s[n] <= '7') value = value * 8 + static_cast<unsigned>(s[n++] - '0');
    }
    if (count) *count = n;
    // Three octal digits can exceed a byte, so only the low 8 bits are kept: "101" gives 65, "777"
    // gives 511 and is cut to 255. *count holds the digits read, without any blanks skipped before
    // them.
    return static_cast<char>(static_cast<unsigned char>(value & 0xff));
}

// ----------------------------------------------------------- arithmetic ----

namespace {
constexpr int FIB_TABLE_LAST = 80;

struct FibTable {
    uint64_t v[FIB_TABLE_LAST + 1];
    // Being constexpr, the table is built at compile time and needs no setup call. Its last entry,
    // F(80), fits well within 64 bits.
    constexpr FibTable() : v{} {
        v[0] = 0;
        v[1] = 1;
        for (int i = 2; i <= FIB_TABLE_LAST; ++i) v[i] = v[i - 1] + v[i - 2];
    }
};
constexpr FibTable FIB;

// F(n) modulo 2^64 by fast doubling: F(2k) = F(k) * (2F(k+1) - F(k)) and
// F(2k+1) = F(k)^2 + F(k+1)^2 hold in the ring of integers modulo 2^64, so
// this equals the sequence continued step by step, in O(log n) steps.
uint64_t fib_continue(int n) {
    uint64_t a = 0, b = 1;  // F(k), F(k+1) with k the bits read so far
    // Bit 30 is the highest value bit of a non-negative int. Leading zero bits leave a and b at 0
    // and 1. For n = 5, bits 101, the pair goes from (0, 1) to (1, 1), (1, 2) and (5, 8), and a =
    // 5 is returned.
    for (int bit = 30; bit >= 0; --bit) {
        uint64_t c = a * (2 * b - a);
        uint64_t d = a * a + b * b;
        if ((static_cast<unsigned>(n) >> bit) & 1u) {
            a = d;
            b = c + d;
        } else {
            a = c;
            b = d;
        }
    }
    return a;
}
}  // namespace

uint64_t fibonacci(int n) {
    if (n < 0) return 0;
    if (n <= FIB_TABLE_LAST) return FIB.v[n];
    return fib_continue(n);
}

// The defining recursion gives the same values (modulo 2^64) as the
// iteration, which is used so that large n do not take exponential time.
uint64_t fibonacci_recursive(int n) {
    if (n < 1) return 0;
    return fibonacci(n);
}

uint64_t fibonacci_iter(int n) {
    // F(93) is the largest Fibonacci number that fits in 64 bits. Larger n give 0 here, while
    // fibonacci returns the wrapped value.
    if (n <= 0 || n > 93) return 0;
    uint64_t a = 0, b = 1;
    for (int i = 1; i < n; ++i) {
        uint64_t c = a + b;
        a = b;
        b = c;
    }
    return b;
}

int64_t int64_power(int64_t base, int n) {
    if (n == 0) return 1;
    if (n < 0) return base;
    // Squaring gives the same wrapped product as n multiplications.
    uint64_t result = 1, b = static_cast<uint64_t>(base);
    // Each set bit of n multiplies in the matching power. For 3 to the 5th, bits 101, result takes
    // 3 and then 81, giving 243.
    for (unsigned e = static_cast<unsigned>(n); e; e >>= 1) {
        if (e & 1u) result *= b;
        b *= b;
    }
    return static_cast<int64_t>(result);
}

int64_t abs_int64(int64_t value) {
    uint64_t v = static_cast<uint64_t>(value);
    if (value < 0) v = 0u - v;
    // The mask keeps the result from being negative. INT64_MIN has no positive counterpart in the
    // type and becomes 0.
    return static_cast<int64_t>(v & 0x7fffffffffffffffull);
}

void swap_int64(int64_t* a, int64_t* b) {
    if (!a || !b) return;
    int64_t t = *a;
    *a = *b;
    *b = t;
}

double square_double(double x) { return x * x; }
double abs_double(double x) { return std::fabs(x); }
// Both comparisons are false for a NaN, so it gives 0 like a zero does.
int sign_double(double x) { return x > 0 ? 1 : (x < 0 ? -1 : 0); }

// The range test is written negated so that a NaN fails it too. INT64_MIN then stands for "out of
// range", because casting such a value directly is undefined.
int64_t trunc_to_int64(double x) {
    // -2^63 is exact as a double; 2^63 is the first value out of range.
    if (!(x >= -9223372036854775808.0 && x < 9223372036854775808.0)) return INT64_MIN;
    return static_cast<int64_t>(x);
}

double integer_part(double x) {
    double i;
    std::modf(x, &i);
    return i;
}

double fraction_part(double x) {
    int64_t whole = trunc_to_int64(x);
    int32_t low = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(whole)));
    return x - static_cast<double>(low);
}

double round_to_places(double x, int16_t places) {
    if (x == 0 || std::isnan(x)) return x;
    if (places < 0) places = 0;
    double m = std::pow(10.0, places);
    // Beyond the double's precision (or range) there is nothing to round.
    if (!std::isfinite(x * m)) return x;
    double i;
    // Halves are rounded away from zero, with modf giving the fraction the sign of x. For 1.125
    // and 2 places, x * m is 112.5, f is 0.5 and the result is 113 / 100; -1.125 gives -1.13.
    double f = std::modf(x * m, &i);
    if (x >= 0) return f >= 0.5 ? (i + 1) / m : i / m;
    return f <= -0.5 ? (i - 1) / m : i / m;
}

int significant_fraction_digits(double x) {
    // Large enough for the largest double, which has 309 digits before the dot.
    char text[512];
    std::snprintf(text, sizeof text, "%.15f", x);
    const char* p = text;
    while (*p == '0' || *p == '.') ++p;
    // Leading zeros and the dot are skipped but trailing zeros count, so 0.25 gives 15. Zero
    // itself gives 0.
    return static_cast<int>(std::strlen(p));
}

int split_double_parts(double x, double y, int64_t out[2]) {
    if (!out) return 0;
    double ix, iy;
    double fx = std::modf(x, &ix);
    double fy = std::modf(y, &iy);
    out[0] = out[1] = 0;
    // The product is built from four partial products, each passing its fraction on to the next.
    // For 2.5 * 3.5, whole starts at 6, gains 1 from 2 * 0.5 and 1 from 3 * 0.5 = 1.5, and the
    // left-over 0.5 plus 0.25 makes f3 = 0.75, so out becomes 8 and 750000000000000.
    uint64_t whole = static_cast<uint64_t>(trunc_to_int64(ix * iy));
    double i1, i2, i3;
    double f1 = std::modf(ix * fy, &i1);
    whole = wrap_add(whole, static_cast<uint64_t>(trunc_to_int64(i1)));
    double f2 = std::modf(iy * fx + f1, &i2);
    whole = wrap_add(whole, static_cast<uint64_t>(trunc_to_int64(i2)));
    double f3 = std::modf(fx * fy + f2, &i3);
    whole = wrap_add(whole, static_cast<uint64_t>(trunc_to_int64(i3)));
    // A negative sum, from a negative product or from wrapping, is refused with both outputs still
    // 0.
    if (static_cast<int64_t>(whole) < 0) return -1;
    int n = significant_fraction_digits(f3);
    out[0] = static_cast<int64_t>(whole);
    out[1] = trunc_to_int64(f3 * std::pow(10.0, n));
    return 0;
}

// ------------------------------------------------------------- grouping ----

char* group_digits(const char* number, char* out, int decimals, char sep, int group, int16_t force_sign) {
    if (!out) return out;
    // The whole size is cleared, so out must have GROUP_DIGITS_SIZE bytes however short the number
    // is.
    std::memset(out, 0, GROUP_DIGITS_SIZE);
    if (!number || !*number || group < 1) return out;
    if (!*skip_blanks_tabs(number)) return out;

    char work[GROUP_DIGITS_SIZE];
    if (force_sign) {
        const char* s = number;
        while (*s == ' ') ++s;
        if (*s == '-' || *s == '+') std::snprintf(work, sizeof work, "%s", s);
        else std::snprintf(work, sizeof work, "+%s", s);
    } else {
        std::snprintf(work, sizeof work, "%s", number);
    }

    const char* dot = std::strchr(work, '.');
    size_t int_len = dot ? static_cast<size_t>(dot - work) : std::strlen(work);
    // The limit matches int_part, which holds 100 characters and a terminator.
    if (int_len > 100) int_len = 100;
    char int_part[101];
    std::memcpy(int_part, work, int_len);
    int_part[int_len] = 0;
    char* ip = int_part;
    while (*ip == ' ') ++ip;
    rtrim_char(ip, ' ');

    bool has_sign = *ip == '-' || *ip == '+';
    int digit_count = static_cast<int>(std::strlen(ip)) - (has_sign ? 1 : 0);

    if (digit_count <= group) {
        std::snprintf(out, GROUP_DIGITS_SIZE, "%s", work);
        char* odot = std::strchr(out, '.');
        // The fraction is cut, not rounded: "12.3456" with 2 decimals becomes "12.34". A negative
        // decimals keeps it whole.
        if (odot && decimals >= 0 && static_cast<int>(std::strlen(odot + 1)) > decimals) odot[1 + decimals] = 0;
        return out;
    }

    char grouped[GROUP_DIGITS_SIZE];
    size_t g = 0;
    const char* digits = ip;
    if (has_sign) grouped[g++] = *digits++;
    for (int i = 0; i < digit_count; ++i) {
        // A separator goes in wherever the digits still to come fill whole groups. For "1234567"
        // in groups of 3 that is at i = 1 and i = 4, giving "1,234,567" with a comma. A zero sep
        // adds none.
        if (i > 0 && sep && (digit_count - i) % group == 0) grouped[g++] = sep;
        grouped[g++] = digits[i];
        // Each pass starts with g at 100 or less and writes at most two characters, so
        // GROUP_DIGITS_SIZE must be at least 102. A longer text clears out and returns null, a
        // result the caller has to expect.
        if (g > 100) {
            std::memset(out, 0, GROUP_DIGITS_SIZE);
            return nullptr;
        }
    }
    grouped[g] = 0;
    std::snprintf(out, GROUP_DIGITS_SIZE, "%s%s", grouped, dot ? dot : "");
    return out;
}

char* group_digits_static(const char* number, int decimals, char sep, int group, int16_t force_sign) {
    // group_digits_int ends up in this buffer as well, so a call to either replaces the text the
    // other returned.
    char (&text)[GROUP_DIGITS_SIZE] = supportState.scratch.grouped_digits;
    return group_digits(number, text, decimals, sep, group, force_sign);
}

char* group_digits_int(int32_t value, int decimals, char sep, int group, int16_t force_sign) {
    char text[16];
    std::snprintf(text, sizeof text, "%" PRId32, value);
    return group_digits_static(text, decimals, sep, group, force_sign);
}

// ------------------------------------------------------------------ IPv4 ----

char* format_ipv4(char* out, uint32_t address) {
    if (!out) return out;
    std::snprintf(out, IPV4_TEXT_SIZE, "%d.%d.%d.%d", static_cast<int>((address >> 24) & 0xff),
                  static_cast<int>((address >> 16) & 0xff), static_cast<int>((address >> 8) & 0xff),
                  static_cast<int>(address & 0xff));
    return out;
}

char* format_ipv4_static(uint32_t address) {
    char (&text)[IPV4_TEXT_SIZE] = supportState.scratch.ipv4_text;
    return format_ipv4(text, address);
}

int ipv4_count_dots(const char* text) { return count_char(text, '.'); }

int ipv4_octal_part(const char* digits) {
    if (!digits || digits[0] != '0') return 0;
    int len = static_cast<int>(std::strlen(digits));
    int value = 0, place = 1, count = 0;
    // The leading 0 only marks the octal form and is not read. Places grow from the right: "017"
    // gives 7 + 1 * 8 = 15.
    for (int i = len - 1; i >= 1; --i) {
        if (!is_digit(digits[i]) || ++count > 4) return 0;
        value += (digits[i] - '0') * place;
        place *= 8;
    }
    return value;
}

uint32_t parse_ipv4(const char* text) {
    if (!text || !*text || ipv4_count_dots(text) > 3) return 0;
    char part[8];
    int part_len = 0;
    int parts = 0;
    uint32_t address = 0;
    auto end_part = [&]() -> bool {
        part[part_len] = 0;
        int value = part[0] == '0' ? ipv4_octal_part(part) : std::atoi(part);
        if (value >= 256 || ++parts > 4) return false;
        // parts has just been raised, so the four parts shift by 24, 16, 8 and 0 bits and the
        // first lands in the top byte.
        address |= static_cast<uint32_t>(value) << (8 * (4 - parts));
        part_len = 0;
        return true;
    };
    for (const char* p = text; *p; ++p) {
        if (is_digit(*p)) {
            part[part_len++] = *p;
            // Three digits are allowed, or four with a leading 0, which also keeps part_len inside
            // part.
            if (part_len > (part[0] == '0' ? 4 : 3)) return 0;
        }
        bool last = p[1] == 0;
        if (*p == '.' || ((*p == ' ' || last) && part_len > 0)) {
            if (!end_part()) return 0;
        }
    }
    return address;
}

// ------------------------------------------------------- packed numbers ----

namespace {
// Codes 1..15 of the packed form; index 0 ends the data.
const char PACK_CHARS[] = "\0" "0123456789+,-. ";

// Codes run from 1 to 15 so that each fits half a byte. 0 marks a character that cannot be packed,
// and pack_numeric_string stops at the first one.
int pack_code(char c) {
    if (is_digit(c)) return c - '0' + 1;
    switch (c) {
    case '+': return 11;
    case ',': return 12;
    case '-': return 13;
    case '.': return 14;
    case ' ': return 15;
    default: return 0;
    }
}
}  // namespace

char* pack_numeric_string(const char* text, int n) {
    if (!text || !*text) return nullptr;
    size_t len = std::strlen(text);
    if (n > 0 && static_cast<size_t>(n) < len) len = static_cast<size_t>(n);
    unsigned char* out = static_cast<unsigned char*>(std::calloc(len / 2 + 2, 1));
    if (!out) return nullptr;
    size_t codes = 0;
    for (size_t i = 0; i < len; ++i) {
        int code = pack_code(text[i]);
        if (code == 0) break;
        // The first code of a pair fills the high half: "12.5" has codes 2, 3, 14 and 6 and
        // becomes 0x23 0xE6. As no code is 0, no data byte is 0 either, and unpack_numeric_string
        // can find the end with strlen.
        if (codes % 2 == 0) out[codes / 2] = static_cast<unsigned char>(code << 4);
        else out[codes / 2] |= static_cast<unsigned char>(code);
        ++codes;
    }
    out[(codes + 1) / 2] = 0;
    return reinterpret_cast<char*>(out);
}

char* unpack_numeric_string(const char* packed, int n) {
    if (!packed || !*packed) return nullptr;
    size_t len = std::strlen(packed);
    // n counts packed bytes here, not characters, and each byte can yield two.
    if (n > 0 && static_cast<size_t>(n) < len) len = static_cast<size_t>(n);
    char* out = static_cast<char*>(std::malloc(2 * len + 1));
    if (!out) return nullptr;
    size_t w = 0;
    for (size_t i = 0; i < len; ++i) {
        unsigned char b = byte(packed[i]);
        if (b >> 4) out[w++] = PACK_CHARS[b >> 4];
        // After an odd number of characters the last low half is 0 and adds nothing.
        if (b & 15) out[w++] = PACK_CHARS[b & 15];
    }
    out[w] = 0;
    return out;
}

// ------------------------------------------------------------------ bits ----

uint8_t reverse_bits8(uint8_t v) {
    // Halves are swapped first, then pairs of bits, then single bits: 0x01 becomes 0x10, 0x40 and
    // finally 0x80.
    v = static_cast<uint8_t>(((v & 0xf0) >> 4) | ((v & 0x0f) << 4));
    v = static_cast<uint8_t>(((v & 0xcc) >> 2) | ((v & 0x33) << 2));
    v = static_cast<uint8_t>(((v & 0xaa) >> 1) | ((v & 0x55) << 1));
    return v;
}

uint16_t reverse_bits16(uint16_t v) {
    // Each half is reversed and the two change places, so 0x0001 becomes 0x8000. The 32-bit and
    // 64-bit versions repeat this step.
    return static_cast<uint16_t>((reverse_bits8(static_cast<uint8_t>(v & 0xff)) << 8) | reverse_bits8(static_cast<uint8_t>(v >> 8)));
}

uint32_t reverse_bits32(uint32_t v) {
    return (static_cast<uint32_t>(reverse_bits16(static_cast<uint16_t>(v & 0xffff))) << 16) |
           reverse_bits16(static_cast<uint16_t>(v >> 16));
}

uint64_t reverse_bits64(uint64_t v) {
    return (static_cast<uint64_t>(reverse_bits32(static_cast<uint32_t>(v))) << 32) |
           reverse_bits32(static_cast<uint32_t>(v >> 32));
}

int compare_doubles(const void* a, const void* b) {
    double d = *static_cast<const double*>(a) - *static_cast<const double*>(b);
    return d > 0 ? 1 : (d < 0 ? -1 : 0);
}

int compare_uint32(const void* a, const void* b) {
    uint32_t x = *static_cast<const uint32_t*>(a), y = *static_cast<const uint32_t*>(b);
    // The values are compared rather than subtracted, because an unsigned difference wraps: 1 - 2
    // would be 4294967295.
    return x > y ? 1 : (x < y ? -1 : 0);
}
