// Number helpers: tests on numeric text, conversions between numbers and
// text in several bases, small integer and real arithmetic, digit grouping,
// IPv4 addresses, packed numeric text and bit reversal.
//
// No state of their own except the static result buffers of byte_to_hex,
// format_ipv4_static, group_digits_static and group_digits_int (each call
// overwrites the previous text). Null and empty arguments give the neutral
// answer; nothing reports errors.
#pragma once

#include <cstdint>

struct yarelInterp;

// ---- Number-text tests ----
int is_integer_string(const char* s);
int is_decimal_number(const char* s);
int is_float_string(const char* s);
int is_number_chars(const char* s);
int is_octal_string(const char* s);
int is_binary_string(const char* s);
int is_hex_string(const char* s);
int is_hex_chars(const char* s);
int is_hex_char(char c);
int is_exponent_number(const char* s);
// 0 not a number, 1 integer (also radix-prefixed), 2 decimal.
int number_kind(const char* s);

// ---- Conversions ----
// value in base 2..32 (lower-case letters); empty text for a bad base or
// dst_size below 32. Returns dst.
char* int_to_base_string(int32_t value, char* dst, int dst_size, int base);
// New heap string in base 2..16 (upper-case), zero-padded to pad digits
// (at most 65); null for another base.
char* int64_to_base_string(uint64_t value, int16_t base, int16_t pad);
int64_t base_string_to_int64(const char* text, int16_t base);
int hex_digit_value(char c);
unsigned char hex_pair_value(char hi, char lo);
// Value of one or two leading hex digits; *used gets 0, 1 or 2.
int parse_hex_byte(const char* text, int* used);
// Two upper-case hex digits (static buffer).
char* byte_to_hex(unsigned char b);
// One byte per digit pair and a terminator; returns the byte count
// (0 and buf unchanged when the text is too short or buf too small).
int hex_to_bytes(const char* hex, unsigned char* buf, int buf_size);
// Two upper-case digits for each of the first min(n, limit) bytes; buf
// needs 2 * min(n, limit) + 1 chars. Returns buf.
char* bytes_to_hex(const unsigned char* data, int n, char* buf, int limit);
int32_t hex_to_int32(const char* text);
int64_t hex_to_int64(const char* text);
int64_t binary_to_int64(const char* text);
// The n highest bits (bit 63 first) as "0"/"1" and a terminator; n <= 64.
char* int64_to_binary_string(int64_t value, char* buf, int n);
// New heap string: the octal digits (after "0o" with prefix) and a LF.
char* int64_to_octal_string(int64_t value, int16_t prefix);
int64_t octal_to_int64(const char* text);
// The base a number text's first two characters name, letters compared
// without case: "0x" and "&h" hexadecimal, "0b" and "&b" binary, "0o"
// octal; any other text beginning with "&" has an unknown prefix; the rest
// is decimal. Null text is decimal.
enum class number_prefix { decimal, hex, binary, octal, unknown };
number_prefix prefix_of_number(const char* text);
// "0x", "0b", "0o", "&h", "&b" prefixes or decimal; returns 1 (and *out 0)
// for an unknown "&" prefix ("&" and a letter), else 0. interp is not used.
int parse_int64_prefixed(yarelInterp* interp, const char* text, int64_t* out);
// Up to 3 octal digits after blanks and tabs, as an 8-bit char.
char octal_escape_value(const char* text, int* count);

// ---- Arithmetic ----
uint64_t fibonacci(int n);
uint64_t fibonacci_recursive(int n);
uint64_t fibonacci_iter(int n);
int64_t int64_power(int64_t base, int n);
int64_t abs_int64(int64_t value);
void swap_int64(int64_t* a, int64_t* b);
double square_double(double x);
double abs_double(double x);
int sign_double(double x);
// Truncates toward zero; NaN and values beyond the int64 range give the
// most negative value, as the x86 conversion does.
int64_t trunc_to_int64(double x);
double integer_part(double x);
double fraction_part(double x);
double round_to_places(double x, int16_t places);
int significant_fraction_digits(double x);
// out[0] whole part of x*y, out[1] significant digits of its fraction;
// -1 (out cleared) when the whole part is negative, else 0.
int split_double_parts(double x, double y, int64_t out[2]);

// ---- Formatting, addresses and bits ----
constexpr int GROUP_DIGITS_SIZE = 256;
// out holds GROUP_DIGITS_SIZE bytes; returns out, or null when the grouped
// integer part would exceed 100 chars.
char* group_digits(const char* number, char* out, int decimals, char sep, int group, int16_t force_sign);
char* group_digits_static(const char* number, int decimals, char sep, int group, int16_t force_sign);
char* group_digits_int(int32_t value, int decimals, char sep, int group, int16_t force_sign);
// Room for "255.255.255.255" and its terminator.
constexpr int IPV4_TEXT_SIZE = 16;
// out holds IPV4_TEXT_SIZE bytes: the four bytes, highest first.
char* format_ipv4(char* out, uint32_t address);
char* format_ipv4_static(uint32_t address);
int ipv4_count_dots(const char* text);
int ipv4_octal_part(const char* digits);
uint32_t parse_ipv4(const char* text);
// New heap strings (see numbers.cpp for the code table).
char* pack_numeric_string(const char* text, int n);
char* unpack_numeric_string(const char* packed, int n);
uint8_t reverse_bits8(uint8_t v);
uint16_t reverse_bits16(uint16_t v);
uint32_t reverse_bits32(uint32_t v);
uint64_t reverse_bits64(uint64_t v);
int compare_doubles(const void* a, const void* b);
int compare_uint32(const void* a, const void* b);
