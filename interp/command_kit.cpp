// The command kit: frames, number readers, results, the error tail, option
// scanning, subcommand dispatch and the arity records of built-in handlers.
#include "interp/command_kit.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "interp/command_util.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "platform/runtime.h"
#include "support/numbers.h"
#include "support/strings.h"

namespace kit {

// ---- Frames and scopes ----

int frame_level(const yarelInterp* interp) { return interp && interp->callframe ? interp->callframe->level : 0; }

// Follows the parent links to the outermost frame. Null when there is no interpreter or no frame.
yarelCallFrame* root_frame(yarelInterp* interp) {
    yarelCallFrame* f = interp ? interp->callframe : nullptr;
    while (f && f->parent) f = f->parent;
    return f;
}

// The tests run left to right and stop at the first mismatch, so an empty or one-character name is
// not read past its end.
bool has_global_prefix(const char* name) { return name && name[0] == ':' && name[1] == ':'; }

yarelCallFrame* scope_of(yarelInterp* interp, const char* name, const char** bare) {
    // "::x" gives the root frame and "x"; a plain "x" gives the current frame. *bare points into
    // name, so it lives only as long as name does.
    if (has_global_prefix(name)) {
        *bare = name + 2;
        return root_frame(interp);
    }
    *bare = name;
    return interp ? interp->callframe : nullptr;
}

// ---- Texts ----

bool equals_nocase(const char* a, const char* b) { return equals_nocase_ascii(a, b); }

bool equals_nocase(const std::string& a, const char* b) {
    // Comparing lengths first rejects most candidates without looking at their letters.
    return b && a.size() == strlen(b) && equals_nocase_ascii(a.c_str(), b);
}

int compare_nocase(const char* a, const char* b, size_t n) {
    // No text of the program comes near 4 GB, where the count is held.
    return strnicmp_ascii(a, b, n > UINT_MAX ? UINT_MAX : static_cast<unsigned>(n));
}

bool starts_nocase(const char* text, const char* prefix) { return starts_with_nocase_ascii(text, prefix); }

bool verbose_or_debug() { return opt_verbose != 0 || debug_on != 0; }

// A null text becomes an empty heap string; null comes back only when malloc fails.
char* dup_text(const char* s) { return dup_text(s, s ? strlen(s) : 0); }

// Copies exactly n bytes, so s needs no terminator. A null s must come with n 0, since only the
// terminator is written for it.
char* dup_text(const char* s, size_t n) {
    char* out = static_cast<char*>(malloc(n + 1));
    if (!out) return nullptr;
    if (s && n) memcpy(out, s, n);
    out[n] = 0;
    return out;
}

// ---- Variable values ----

yarelVar* find_plain_var(yarelInterp* interp, const char* name) {
    yarelVar* v = yarelGetVar(interp, name, -1);
    // Variables of other types, arrays included, look the same as missing ones to the caller.
    return v && v->type == YAREL_VAR_AUTO ? v : nullptr;
}

bool replace_value(yarelVar* var, const char* text, size_t n) {
    // var->size is 32 bits wide, so a longer text is refused.
    if (!var || n > size_t(INT32_MAX)) return false;
    // The copy is made before the old value is freed. This lets text point into var->val, and a
    // failed allocation leaves the variable untouched.
    char* copy = dup_text(text, n);
    if (!copy) return false;
    // Called while the old text is still allocated, since it is handed that pointer.
    yarelValueChanged(var->val);
    free(var->val);
    var->val = copy;
    var->size = int32_t(n);
    var->changed = 1;
    return true;
}

void value_changed(yarelVar* var) {
    if (!var) return;
    yarelValueChanged(var->val);
    // Measures the text afresh, for callers that edited var->val directly and left size out of
    // date.
    size_t n = var->val ? strlen(var->val) : 0;
    var->size = n > size_t(INT32_MAX) ? INT32_MAX : int32_t(n);
    var->changed = 1;
}

// ---- Number readers ----

int32_t read_atol(const char* text) { return yarel_atol(text); }

int64_t read_atoi64(const char* text) { return yarel_atoi64(text); }

namespace {

int digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'z') return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
    // 99 is above the largest base, 36, so the digit loop in scan_long stops at any other
    // character, the terminator included.
    return 99;
}

bool is_space(char c) { return is_c_space(c); }

// The common scan of strtol and strtoul: the magnitude (saturated at
// 2^32-1 with *overflow set), the sign and the end.
uint32_t scan_long(const char* text, int base, const char** end, bool* negative, bool* overflow) {
    *negative = false;
    *overflow = false;
    // Set before anything is read: when no number is found, the caller sees *end equal to text.
    if (end) *end = text;
    if (!text) return 0;
    const char* p = text;
    while (is_space(*p)) ++p;
    if (*p == '+' || *p == '-') *negative = *p++ == '-';
    // The prefix is consumed only when a hexadecimal digit follows. "0x1F" reads as 31, while
    // "0xg" reads as 0 with the end left at the "x".
    if ((base == 0 || base == 16) && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && digit_value(p[2]) < 16) {
        p += 2;
        base = 16;
    } else if (base == 0) {
        // In base 0 a leading zero means octal: "010" reads as 8.
        base = p[0] == '0' ? 8 : 10;
    }
    if (base < 2 || base > 36) return 0;
    uint64_t v = 0;
    const char* start = p;
    while (digit_value(*p) < base) {
        v = v * uint64_t(base) + uint64_t(digit_value(*p));
        // v is at most 2^32-1 before each step, so the 64-bit product cannot overflow. After
        // saturation the loop still consumes the remaining digits, so the end lies behind the
        // whole number.
        if (v > 0xffffffffull) {
            *overflow = true;
            v = 0xffffffffull;
        }
        ++p;
    }
    if (p == start) return 0;
    if (end) *end = p;
    return uint32_t(v);
}

}  // namespace

uint32_t read_strtoul(const char* text, int base, const char** end) {
    bool negative, overflow;
    uint32_t v = scan_long(text, base, end, &negative, &overflow);
    // Overflow wins over the sign. Otherwise a minus wraps modulo 2^32, so "-1" gives 4294967295.
    if (overflow) return 0xffffffffu;
    return negative ? 0u - v : v;
}

int32_t read_strtol(const char* text, int base, const char** end) {
    bool negative, overflow;
    uint32_t v = scan_long(text, base, end, &negative, &overflow);
    if (negative) {
        // The magnitude 0x80000000 is still allowed here, because "-2147483648" fits; one more is
        // clamped.
        if (overflow || v > 0x80000000u) return INT32_MIN;
        return int32_t(0u - v);
    }
    if (overflow || v > 0x7fffffffu) return INT32_MAX;
    return int32_t(v);
}

bool read_prefixed64(const char* text, int64_t* out) { return parse_int64_prefixed(nullptr, text, out) == 0; }

namespace {

// Sign and decimal digits from p on, saturated at the 64-bit limits.
int64_t saturated_decimal(const char* p) {
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    uint64_t v = 0;
    // The negative side reaches one further, to a magnitude of 2^63.
    const uint64_t limit = negative ? uint64_t(INT64_MAX) + 1u : uint64_t(INT64_MAX);
    while (*p >= '0' && *p <= '9') {
        unsigned d = unsigned(*p++ - '0');
        // Tests before multiplying, so v never passes the limit. For v = 922337203685477580 and
        // the positive limit, a next digit of 7 still fits, while 8 makes the right side
        // 922337203685477579 and the value saturates.
        if (v > (limit - d) / 10u) {
            v = limit;
            while (*p >= '0' && *p <= '9') ++p;
            break;
        }
        v = v * 10u + d;
    }
    // Negated as unsigned, because 2^63 has no positive int64_t form.
    return negative ? int64_t(0u - v) : int64_t(v);
}

}  // namespace

// Skips only spaces and tabs, where read_strtoll skips everything is_space accepts.
int64_t read_saturated64(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    return saturated_decimal(p);
}

int64_t read_strtoll(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (is_space(*p)) ++p;
    return saturated_decimal(p);
}

int32_t read_clamped32(const char* text) {
    // Reading in 64 bits first makes large values clamp instead of wrap: "3000000000" gives
    // 2147483647.
    int64_t v = read_saturated64(text);
    return int32_t(clamp64(v, INT32_MIN, INT32_MAX));
}

double read_atof(const char* text) {
    using command_util::is_ascii_digit;
    if (!text) return 0.0;
    const char* p = text;
    while (is_c_space(*p)) ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    const char* int_from = p;
    // Set by digits on either side of the point, so "5." and ".5" are numbers but "." alone is
    // not.
    bool digits = false;
    while (is_ascii_digit(*p)) {
        ++p;
        digits = true;
    }
    const char* int_to = p;
    bool fraction = false;
    if (*p == '.') {
        fraction = true;
        ++p;
        while (is_ascii_digit(*p)) {
            ++p;
            digits = true;
        }
    }
    if (!digits) return 0.0;
    bool exponent = false;
    if (*p == 'e' || *p == 'E') {
        // Looks ahead with q and moves p only when the exponent has a digit, so "2e+" reads as 2.
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (is_ascii_digit(*q)) {
            while (is_ascii_digit(*q)) ++q;
            p = q;
            exponent = true;
        }
    }
    // A plain integer of at most 15 digits is exact in a double: its value
    // is what strtod gives.
    if (!fraction && !exponent && int_to - int_from <= 15) {
        double v = 0;
        for (const char* q = int_from; q < int_to; ++q) v = v * 10 + (*q - '0');
        // Negating the double keeps the sign of "-0", as strtod does.
        return *start == '-' ? -v : v;
    }
    // Only the matched decimal text reaches strtod, so none of its extra
    // forms (hexadecimal, inf, nan) can be read.
    std::string number(start, size_t(p - start));
    return strtod(number.c_str(), nullptr);
}

bool is_real_operand(const char* text) {
    using command_util::is_ascii_digit;
    if (!text) return false;
    const char c = text[0];
    // Refuses a leading blank or letter before is_float_string sees the text.
    if (!(is_ascii_digit(c) || c == '.' || c == '+' || c == '-')) return false;
    return is_float_string(text) != 0;
}

// ---- Number texts and results ----

int uint_to_text(uint64_t v, char* buf) {
    // Two digits per division, written from the end of a scratch buffer.
    static const char kPairs[] =
        "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
        "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
        "8081828384858687888990919293949596979899";
    // The largest 64-bit value has 20 digits, so 24 characters are enough.
    char tmp[24];
    char* const end = tmp + sizeof tmp;
    char* p = end;
    while (v >= 100u) {
        // kPairs holds the two digits of each number from 0 to 99 at twice its value. 12345 writes
        // "45", then "23", and leaves 1 for the code below the loop.
        const unsigned pair = unsigned(v % 100u) * 2u;
        v /= 100u;
        *--p = kPairs[pair + 1];
        *--p = kPairs[pair];
    }
    // One or two digits are left. A single digit is written alone to avoid a leading zero, and 0
    // itself gives "0".
    if (v >= 10u) {
        const unsigned pair = unsigned(v) * 2u;
        *--p = kPairs[pair + 1];
        *--p = kPairs[pair];
    } else {
        *--p = char('0' + v);
    }
    const int n = int(end - p);
    // The caller's buffer needs 21 bytes for the longest number and its terminator; int_to_text
    // needs no more, sign included.
    memcpy(buf, p, size_t(n));
    buf[n] = 0;
    return n;
}

int int_to_text(int64_t v, char* buf) {
    if (v < 0) {
        buf[0] = '-';
        // The negation is done unsigned because -v would overflow for INT64_MIN.
        return 1 + uint_to_text(0u - uint64_t(v), buf + 1);
    }
    return uint_to_text(uint64_t(v), buf);
}

std::string int_text(int64_t v) {
    char buf[24];
    int n = int_to_text(v, buf);
    return std::string(buf, size_t(n));
}

void set_result(yarelInterp* interp, const char* text) {
    if (!text) text = "";
    yarelSetResult(interp, text, int(strlen(text)));
}

void set_result(yarelInterp* interp, const std::string& text) { yarelSetResult(interp, text.c_str(), int(text.size())); }

void set_result_int(yarelInterp* interp, int64_t v) {
    char buf[24];
    int n = int_to_text(v, buf);
    yarelSetResult(interp, buf, n);
}

void set_result_uint(yarelInterp* interp, uint64_t v) {
    char buf[24];
    int n = uint_to_text(v, buf);
    yarelSetResult(interp, buf, n);
}

void set_result_bool(yarelInterp* interp, bool v) { yarelSetResult(interp, v ? "1" : "0", 1); }

// format is one of the callers' literal formats, which the declaration's
// format attribute checks where they are written.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void set_result_real(yarelInterp* interp, double v, const char* format) {
    char small[64];
    // snprintf returns the full length even when the text was cut, so a long number such as 1e300
    // in "%f" is formatted again below into a buffer of the right size.
    int n = snprintf(small, sizeof small, format, v);
    if (n < 0) {
        yarelSetResult(interp, "", 0);
        return;
    }
    if (size_t(n) < sizeof small) {
        yarelSetResult(interp, small, n);
        return;
    }
    std::vector<char> big(size_t(n) + 1);
    snprintf(big.data(), big.size(), format, v);
    yarelSetResult(interp, big.data(), n);
}
#pragma GCC diagnostic pop

void take_result(yarelInterp* interp, char* heap_text) { take_result(interp, heap_text, heap_text ? strlen(heap_text) : 0); }

void same_text_result(yarelInterp* interp, const char* text, size_t n) {
    // The text already is the current result, so there is nothing to copy.
    if (text == interp->result && static_cast<size_t>(interp->result_len) == n) return;
    size_t len;
    // Lending avoids a copy, but only if the length on record equals n. Otherwise the text is
    // copied below and measured with strlen, so n must be the length up to the terminator.
    if (yarelBorrowedLength(text, &len) && len == n && yarelLendResult(interp, const_cast<char*>(text), n)) return;
    set_result(interp, text);
}

void take_result(yarelInterp* interp, char* heap_text, size_t n) {
    if (!heap_text) {
        yarelSetResult(interp, "", 0);
        return;
    }
    yarelAdoptResult(interp, heap_text, n);
}

// ---- Errors ----

std::string error_tail(yarelInterp* interp, const char* after) {
    // Only the level goes through the fixed buffer; the procedure name is appended to the string,
    // so its length does not matter.
    char buf[64];
    snprintf(buf, sizeof buf, " at level %i in ", frame_level(interp));
    std::string tail = buf;
    tail += yarelProcName(interp);
    tail += after;
    return tail;
}

namespace {

// The message of format and ap followed by tail, reported.
int report_with_tail(yarelInterp* interp, const std::string& tail, const char* format, va_list ap) YAREL_PRINTF(3, 0);
int report_with_tail(yarelInterp* interp, const std::string& tail, const char* format, va_list ap) {
    // The first vsnprintf uses up ap, so the second pass for long messages needs its own copy.
    va_list copy;
    va_copy(copy, ap);
    char small[512];
    int n = vsnprintf(small, sizeof small, format, ap);
    std::string text;
    if (n < 0) {
        // If formatting fails, the raw format text is still reported.
        text = format;
    } else if (size_t(n) < sizeof small) {
        text.assign(small, size_t(n));
    } else {
        // The extra byte is for the terminator vsnprintf writes; the second resize drops it again.
        text.resize(size_t(n) + 1);
        vsnprintf(&text[0], text.size(), format, copy);
        text.resize(size_t(n));
    }
    va_end(copy);
    text += tail;
    // Passed as an argument to "%s", because the finished message may contain percent signs.
    yarelReportError(interp, "%s", text.c_str());
    return YAREL_ERROR;
}

}  // namespace

// Returns YAREL_ERROR, as its variants below do, so a handler can report and return in one
// statement.
int command_error(yarelInterp* interp, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const int status = report_with_tail(interp, error_tail(interp), format, ap);
    va_end(ap);
    return status;
}

int command_error_lf(yarelInterp* interp, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    const int status = report_with_tail(interp, error_tail(interp, "\n"), format, ap);
    va_end(ap);
    return status;
}

int command_error_level(yarelInterp* interp, const char* format, ...) {
    char tail[64];
    // This variant names no procedure, only the level, and ends the line with CR LF.
    snprintf(tail, sizeof tail, " at level %i\r\n", frame_level(interp));
    va_list ap;
    va_start(ap, format);
    const int status = report_with_tail(interp, tail, format, ap);
    va_end(ap);
    return status;
}

int command_error_quoted(yarelInterp* interp, const char* format, ...) {
    char buf[64];
    snprintf(buf, sizeof buf, " at level %i in '", frame_level(interp));
    std::string tail = buf;
    tail += yarelProcName(interp);
    tail += "'\r\n";
    va_list ap;
    va_start(ap, format);
    const int status = report_with_tail(interp, tail, format, ap);
    va_end(ap);
    return status;
}

int too_many_arguments(yarelInterp* interp, int argc, char** argv) {
    // The count printed includes the command word itself.
    return command_error(interp, "%s: Too many arguments (%i)", argv && argv[0] ? argv[0] : "", argc);
}

// ---- Options ----

bool scan_options(int argc, char** argv, int first, const Option* options, size_t noptions, char** positional,
                  int max_positional, int* npositional, const char** bad) {
    // Counts the positional words beyond max_positional too. Those are not stored, and the count
    // handed back is capped to match.
    int kept = 0;
    for (int i = first; i < argc; ++i) {
        const char* word = argv[i];
        const Option* hit = nullptr;
        if (word && word[0] == '-')
            for (size_t k = 0; k < noptions; ++k)
                if (strcmp(word, options[k].name) == 0) {
                    hit = &options[k];
                    break;
                }
        // A word starting with '-' that matches no option is kept as positional, so a negative
        // number gets through.
        if (!hit) {
            if (positional && kept < max_positional) positional[kept] = argv[i];
            ++kept;
            continue;
        }
        if (hit->value) {
            // An option with a value takes the next word whatever it looks like, even one starting
            // with '-'. As the last word it fails the scan, and options met earlier have already
            // been written.
            if (i + 1 >= argc) {
                if (bad) *bad = hit->name;
                if (npositional) *npositional = kept < max_positional ? kept : max_positional;
                return false;
            }
            *hit->value = argv[++i];
        }
        // Comes after the value check, so the flag is set only when the option was complete.
        if (hit->flag) *hit->flag = 1;
    }
    if (npositional) *npositional = kept < max_positional ? kept : max_positional;
    return true;
}

bool has_word(int argc, char** argv, int first, const char* word) { return find_word(argc, argv, first, word) >= 0; }

bool has_word_nocase(int argc, char** argv, int first, const char* word) {
    for (int i = first < 0 ? 0 : first; i < argc; ++i)
        if (equals_nocase(argv[i], word)) return true;
    return false;
}

int find_word(int argc, char** argv, int first, const char* word) {
    // Searches from the end, so the last occurrence is the one returned.
    for (int i = argc - 1; i >= first && i >= 0; --i)
        if (argv[i] && strcmp(argv[i], word) == 0) return i;
    return -1;
}

// ---- Subcommands ----

const Subcommand* find_subcommand(const Subcommand* table, size_t count, const char* word, bool exact) {
    if (!word) return nullptr;
    // The first matching row wins, so a prefix row placed early hides later rows it also covers.
    for (size_t i = 0; i < count; ++i) {
        if (!table[i].name) continue;
        const char* name = table[i].name;
        bool hit;
        // In a prefix row the word must begin with the row's name, not the reverse: a row "inf"
        // accepts "info".
        if (table[i].prefix) hit = exact ? strncmp(word, name, strlen(name)) == 0 : starts_nocase(word, name);
        else hit = exact ? strcmp(name, word) == 0 : equals_nocase_ascii(name, word);
        if (hit) return &table[i];
    }
    return nullptr;
}

int dispatch(yarelInterp* interp, int argc, char** argv, const Subcommand* table, size_t count, SubHandler on_invalid,
             bool exact, int sub_index) {
    const Subcommand* sub = argc > sub_index ? find_subcommand(table, count, argv[sub_index], exact) : nullptr;
    // A missing subcommand word is treated like an unknown one.
    if (!sub) return on_invalid ? on_invalid(interp, argc, argv) : YAREL_ERROR;
    // The limits count all words, command and subcommand included. A min_words of 0 or less and a
    // negative max_words mean no limit.
    if ((sub->min_words > 0 && argc < sub->min_words) || (sub->max_words >= 0 && argc > sub->max_words))
        return yarelArityError(interp, argc, argv);
    return sub->handler(interp, argc, argv);
}

// ---- Word counts of registered commands ----

bool handler_words_fit(yarelInterp* interp, yarelCmdHandler handler, int argc, char** argv, int* status) {
    // True means the call may go ahead; *status is written only when the answer is false.
    if (!interp || !interp->commands || !handler) return true;
    for (int i = 0; i < interp->command_count; ++i) {
        const yarelCmd& cmd = interp->commands[i];
        // The first command registered with this handler decides; later ones sharing it are not
        // consulted.
        if (cmd.handler != handler) continue;
        if (words_fit(cmd, argc)) return true;
        *status = yarelArityError(interp, argc, argv);
        return false;
    }
    return true;
}

int call_command(yarelInterp* interp, const yarelCmd& cmd, int argc, char** argv) {
    // The word count is checked first, so a handler called this way can rely on its registered
    // limits.
    if (!words_fit(cmd, argc)) return yarelArityError(interp, argc, argv);
    return cmd.handler(interp, argc, argv, cmd.privdata);
}

}  // namespace kit
