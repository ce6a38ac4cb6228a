// `format`, `printf` and `scan`. No script-given format ever reaches the C
// library: each specification is read by our own code into its parts (flag,
// width, precision, length mark, conversion), and only formats built here
// from those parts are handed to snprintf, one typed value at a time.
#include "commands/data/format_commands.h"

#include <cinttypes>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "interp/command_kit.h"
#include "interp/interp_state.h"
#include "interp/list_text.h"
#include "interp/options.h"
#include "interp/variables.h"
#include "support/numbers.h"
#include "support/strings.h"

namespace {

// Puts zeros into an exponent of fewer than three digits.
void widen_exponent(std::string& text) {
    size_t e = text.find_first_of("eE");
    if (e == std::string::npos || e + 1 >= text.size()) return;
    size_t digits = e + 1;
    if (text[digits] == '+' || text[digits] == '-') ++digits;
    size_t count = text.size() - digits;
    if (count < 3) text.insert(digits, 3 - count, '0');
}

}  // namespace

std::string yarelWriteReal(double value, char conversion, bool left, bool zero, int width, int precision) {
    if (precision > 1100) precision = 1100;  // past every exact digit of a double
    if (precision < 0) precision = 6;
    auto write = [&](char* out, size_t size) {
        switch (conversion) {
            case 'e': return snprintf(out, size, "%.*e", precision, value);
            case 'g': return snprintf(out, size, "%.*g", precision, value);
            default: return snprintf(out, size, "%.*f", precision, value);
        }
    };
    char small[128];
    int n = write(small, sizeof small);
    std::string text;
    if (n >= 0 && n < static_cast<int>(sizeof small)) {
        text.assign(small, static_cast<size_t>(n));
    } else if (n > 0) {
        text.resize(static_cast<size_t>(n) + 1);
        write(text.data(), text.size());
        text.resize(static_cast<size_t>(n));
    }
    if (conversion == 'e' || conversion == 'g') widen_exponent(text);
    if (width > 0 && text.size() < static_cast<size_t>(width)) {
        size_t pad = static_cast<size_t>(width) - text.size();
        if (left) {
            text.append(pad, ' ');
        } else if (zero && std::isfinite(value)) {
            text.insert(text[0] == '-' ? 1 : 0, pad, '0');
        } else {
            text.insert(0, pad, ' ');
        }
    }
    return text;
}

namespace {

// Numeric pieces hold at most this many characters.
constexpr size_t NUMERIC_PIECE_MAX = 1024;
// A piece larger than this cannot be allocated (as on the 32-bit target):
// the command reports it and fails instead.
constexpr int64_t PIECE_LIMIT = int64_t(1) << 30;
// Widths and precisions beyond these give the same first 1024 characters
// of a numeric piece as any larger ones (a double has at most 1074 exact
// fraction digits; the padding then already covers the whole cut).
constexpr int64_t WIDTH_CLAMP = 4096;
constexpr int64_t PRECISION_CLAMP = 1100;

// One conversion specification of `format`, taken apart.
struct FormatSpec {
    bool left = false;
    bool zero = false;
    int64_t width = 0;
    int64_t precision = -1;  // below 0: none
    int mark = 0;            // 0 none, 1 "l", 2 "ll" or "I64"
    char conversion = 0;
    size_t text_length = 0;  // characters of this conversion in the format
};

// Digits as a count that stops growing past 32 bits (a width or precision
// that large cannot be met anyway).
int64_t read_count(const char* s, size_t* i) {
    int64_t v = 0;
    while (s[*i] >= '0' && s[*i] <= '9') {
        if (v <= INT32_MAX) v = v * 10 + (s[*i] - '0');
        ++*i;
    }
    return v;
}

std::string cut_numeric(const char* buf, int n) {
    if (n < 0) return std::string();
    size_t len = strnlen(buf, static_cast<size_t>(n));
    return std::string(buf, len < NUMERIC_PIECE_MAX ? len : NUMERIC_PIECE_MAX);
}

// An integer conversion from formats built here: the '*' width (negative:
// left-justified) and precision (negative: none) are passed as values.
std::string integer_piece(const FormatSpec& f, int64_t value) {
    int w = static_cast<int>(f.width < WIDTH_CLAMP ? f.width : WIDTH_CLAMP);
    if (f.left) w = -w;
    int p = static_cast<int>(f.precision < PRECISION_CLAMP ? f.precision : PRECISION_CLAMP);
    char buf[8192];
    int n = -1;
    const bool z = f.zero;
    const int32_t s32 = static_cast<int32_t>(value);
    const uint32_t u32 = static_cast<uint32_t>(value);
    const uint64_t u64 = static_cast<uint64_t>(value);
    // The '0' flag counts only without a precision (as in C).
#define YAREL_PIECE(zero_format, plain_format, v) \
    (z && p < 0 ? snprintf(buf, sizeof buf, zero_format, w, v) : snprintf(buf, sizeof buf, plain_format, w, p, v))
    if (f.mark == 2) {
        switch (f.conversion) {
        case 'd': n = YAREL_PIECE("%0*" PRId64, "%*.*" PRId64, value); break;
        case 'i': n = YAREL_PIECE("%0*" PRIi64, "%*.*" PRIi64, value); break;
        case 'u': n = YAREL_PIECE("%0*" PRIu64, "%*.*" PRIu64, u64); break;
        case 'x': n = YAREL_PIECE("%0*" PRIx64, "%*.*" PRIx64, u64); break;
        case 'X': n = YAREL_PIECE("%0*" PRIX64, "%*.*" PRIX64, u64); break;
        case 'o': n = YAREL_PIECE("%0*" PRIo64, "%*.*" PRIo64, u64); break;
        default: break;
        }
    } else {
        switch (f.conversion) {
        case 'd': n = YAREL_PIECE("%0*" PRId32, "%*.*" PRId32, s32); break;
        case 'i': n = YAREL_PIECE("%0*" PRIi32, "%*.*" PRIi32, s32); break;
        case 'u': n = YAREL_PIECE("%0*" PRIu32, "%*.*" PRIu32, u32); break;
        case 'x': n = YAREL_PIECE("%0*" PRIx32, "%*.*" PRIx32, u32); break;
        case 'X': n = YAREL_PIECE("%0*" PRIX32, "%*.*" PRIX32, u32); break;
        case 'o': n = YAREL_PIECE("%0*" PRIo32, "%*.*" PRIo32, u32); break;
        default: break;
        }
    }
#undef YAREL_PIECE
    return cut_numeric(buf, n < static_cast<int>(sizeof buf) ? n : static_cast<int>(sizeof buf) - 1);
}

// Pads a text to the width: blanks after it when left-justified, else
// zeros (the '0' flag) or blanks before it, as the 32-bit runtime pads
// every conversion.
void pad_piece(std::string& text, const FormatSpec& f, int64_t width) {
    if (width <= static_cast<int64_t>(text.size())) return;
    size_t pad = static_cast<size_t>(width) - text.size();
    if (f.left) text.append(pad, ' ');
    else text.insert(0, pad, f.zero ? '0' : ' ');
}

// The conversion at fmt[at] (the character after '%').
FormatSpec read_format_spec(const char* fmt, size_t at, char** args, int nargs, int* next) {
    FormatSpec f;
    size_t i = at;
    if (fmt[i] == '+') {
        ++i;
    } else if (fmt[i] == '-') {
        f.left = true;
        ++i;
    }
    if (fmt[i] == '0') {
        f.zero = true;
        ++i;
    }
    if (fmt[i] == '*') {
        ++i;
        int64_t w = *next < nargs ? kit::read_atol(args[(*next)++]) : 0;
        if (w < 0) {
            f.left = true;
            w = -w;
        }
        f.width = w;
    } else {
        f.width = read_count(fmt, &i);
    }
    if (fmt[i] == '.') {
        ++i;
        if (fmt[i] == '*') {
            ++i;
            int64_t p = *next < nargs ? kit::read_atol(args[(*next)++]) : 0;
            f.precision = p < 0 ? -1 : p;
        } else {
            f.precision = read_count(fmt, &i);
        }
    }
    if (to_lower_ascii(fmt[i]) == 'l' && to_lower_ascii(fmt[i + 1]) == 'l') {
        f.mark = 2;
        i += 2;
    } else if (to_lower_ascii(fmt[i]) == 'i' && fmt[i + 1] == '6' && fmt[i + 2] == '4') {
        f.mark = 2;
        i += 3;
    } else if (fmt[i] == 'l') {
        f.mark = 1;
        ++i;
    }
    f.conversion = fmt[i];
    f.text_length = i - at + 2;
    return f;
}

void format_text(int argc, char** argv, std::string* out) {
    char* fmt = argv[1];
    if (opt_escape) yarelUnescapeString(fmt);
    char** args = argc > 2 ? argv + 2 : argv + 1;
    int nargs = argc > 2 ? argc - 2 : 1;
    int next = 0;
    std::string& text = *out;
    for (size_t i = 0; fmt[i];) {
        if (fmt[i] != '%') {
            text += fmt[i++];
            continue;
        }
        if (fmt[i + 1] == '%') {
            text += '%';
            i += 2;
            continue;
        }
        FormatSpec f = read_format_spec(fmt, i + 1, args, nargs, &next);
        char c = f.conversion;
        if (c == 0 || c == ' ' || c == '\t') break;
        i += f.text_length;
        if (next >= nargs || c == '%') continue;
        const char* arg = args[next++];
        int64_t size = static_cast<int64_t>(f.text_length) + (f.width > f.precision ? f.width : f.precision) +
                       (c == 's' ? static_cast<int64_t>(strlen(arg)) : 0);
        if (size > PIECE_LIMIT) throw std::bad_alloc();
        switch (c) {
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': {
            int64_t v = f.mark == 2 ? kit::read_atoi64(arg) : kit::read_atol(arg);
            text += integer_piece(f, v);
            break;
        }
        case 'c': {
            int64_t v = f.mark == 2 ? kit::read_atoi64(arg) : kit::read_atol(arg);
            std::string piece(1, static_cast<char>(static_cast<unsigned char>(v)));
            pad_piece(piece, f, f.width < WIDTH_CLAMP ? f.width : WIDTH_CLAMP);
            piece.resize(strnlen(piece.c_str(), piece.size()));
            text += piece.substr(0, NUMERIC_PIECE_MAX);
            break;
        }
        case 'e': case 'f': case 'g': {
            int w = static_cast<int>(f.width < WIDTH_CLAMP ? f.width : WIDTH_CLAMP);
            std::string piece = yarelWriteReal(kit::read_atof(arg), c, f.left, f.zero, w,
                                               static_cast<int>(f.precision < PRECISION_CLAMP ? f.precision : PRECISION_CLAMP));
            text += piece.substr(0, NUMERIC_PIECE_MAX);
            break;
        }
        case 's': {
            std::string piece = arg;
            if (opt_escape) {
                yarelUnescapeString(piece.data());
                piece.resize(strlen(piece.c_str()));
            }
            if (f.precision >= 0 && static_cast<size_t>(f.precision) < piece.size())
                piece.resize(static_cast<size_t>(f.precision));
            pad_piece(piece, f, f.width);
            text += piece;
            break;
        }
        case 'b': {
            char bits[65];
            int64_to_binary_string(kit::read_atoi64(arg), bits, 64);
            const char* first = bits;
            while (*first == '0' && first[1]) ++first;
            text += first;
            break;
        }
        default:
            // Every other conversion gives the argument's first character.
            if (*arg) text += *arg;
            break;
        }
    }
}

int yarelCommandFormat(yarelInterp* interp, int argc, char** argv, void*) {
    try {
        std::string text;
        format_text(argc, argv, &text);
        kit::set_result(interp, text);
        return YAREL_OK;
    } catch (const std::exception&) {
        yarelReportException(argv[0], "format string");
        return YAREL_ERROR;
    }
}

int yarelCommandPrintf(yarelInterp* interp, int argc, char** argv, void*) {
    yarelCommandFormat(interp, argc, argv, nullptr);
    const char* text = yarelResultText(interp);
    size_t n = strlen(text);
    if (n) {
        fwrite(text, 1, n, stdout);
        fflush(stdout);
    }
    kit::set_result_int(interp, static_cast<int32_t>(n));
    return YAREL_OK;
}

// ---- scan ----

bool is_c_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Characters up to the next blank or tab.
size_t token_length(const char* s) {
    size_t n = 0;
    while (s[n] && !is_blank_or_tab(s[n])) ++n;
    return n;
}

// The characters that end a scan specification.
constexpr const char* SCAN_CONVERSIONS = "%cdefgiosxnCSXbq";

struct ScanSpec {
    std::string text;        // from '%' to the conversion character
    char conversion = 0;
    bool suppressed = false;
    int64_t width = 0;       // 0: none
    int mark = 0;            // 2 for "ll" or "I64"
    bool zero_pad = false;   // the width is written with a leading 0
    bool well_formed = true; // '%', '*'?, digits?, a length mark?, conversion
};

ScanSpec read_scan_spec(const char* fmt, size_t* pos) {
    ScanSpec s;
    size_t start = *pos, end = start + 1;
    while (fmt[end] && !strchr(SCAN_CONVERSIONS, fmt[end])) ++end;
    // Without a conversion character the conversion runs to the end of
    // the format, and its last character is taken as the conversion.
    if (!fmt[end]) end = end > start + 1 ? end - 1 : start;
    s.text.assign(fmt + start, end - start + 1);
    s.conversion = fmt[end];
    *pos = end + 1;
    size_t i = start + 1;
    if (i < end && fmt[i] == '*') {
        s.suppressed = true;
        ++i;
    }
    s.zero_pad = i < end && fmt[i] == '0';
    while (i < end && fmt[i] >= '0' && fmt[i] <= '9') {
        if (s.width <= INT32_MAX) s.width = s.width * 10 + (fmt[i] - '0');
        ++i;
    }
    if (end - i >= 2 && to_lower_ascii(fmt[i]) == 'l' && to_lower_ascii(fmt[i + 1]) == 'l') {
        s.mark = 2;
        i += 2;
    } else if (end - i >= 3 && to_lower_ascii(fmt[i]) == 'i' && fmt[i + 1] == '6' && fmt[i + 2] == '4') {
        s.mark = 2;
        i += 3;
    } else if (end - i >= 1 && (fmt[i] == 'l' || fmt[i] == 'h')) {
        ++i;
    }
    s.well_formed = i >= end;
    return s;
}

// An integer as scanf reads x, X, o and i: white space, a sign, an
// optional 0x prefix (x, X, i), digits of the base, at most width
// characters after the white space. The value wraps at 32 bits.
bool scan_int32(const char* s, char conversion, int64_t width, int32_t* out) {
    while (is_c_space(*s)) ++s;
    int64_t left = width > 0 ? width : INT64_MAX;
    bool negative = false;
    if (left > 0 && (*s == '+' || *s == '-')) {
        negative = *s++ == '-';
        --left;
    }
    int base = conversion == 'o' ? 8 : (conversion == 'i' ? 10 : 16);
    bool digits = false;
    if (conversion != 'o' && left > 0 && s[0] == '0') {
        if (left > 1 && (s[1] == 'x' || s[1] == 'X')) {
            if (conversion == 'i') base = 16;
            if (base == 16) {
                digits = true;  // the 0 of the prefix counts as read
                s += 2;
                left -= 2;
            }
        } else if (conversion == 'i') {
            base = 8;
        }
    }
    uint32_t v = 0;
    for (; left > 0 && *s; ++s, --left) {
        int d = hex_digit_value(*s);
        if (d < 0 || d >= base) break;
        v = v * static_cast<uint32_t>(base) + static_cast<uint32_t>(d);
        digits = true;
    }
    *out = static_cast<int32_t>(negative ? 0u - v : v);
    return digits;
}

// A decimal integer in the characters taken (a sign, digits, at most width
// characters), wrapping at 64 bits.
bool scan_decimal(const std::string& taken, int64_t width, uint64_t* out) {
    const char* s = taken.c_str();
    int64_t left = width > 0 ? width : INT64_MAX;
    bool negative = false;
    if (left > 0 && (*s == '+' || *s == '-')) {
        negative = *s++ == '-';
        --left;
    }
    uint64_t v = 0;
    bool digits = false;
    for (; left > 0 && *s >= '0' && *s <= '9'; ++s, --left) {
        v = v * 10 + static_cast<uint64_t>(*s - '0');
        digits = true;
    }
    *out = negative ? 0 - v : v;
    return digits;
}

// A real as scanf reads f and g (decimal digits, a point, an exponent), at
// most width characters after the white space; single precision.
bool scan_float(const char* s, int64_t width, float* out) {
    while (is_c_space(*s)) ++s;
    int64_t left = width > 0 ? width : INT64_MAX;
    std::string number;
    auto take = [&](void) {
        number += *s++;
        --left;
    };
    if (left > 0 && (*s == '+' || *s == '-')) take();
    bool digits = false;
    while (left > 0 && *s >= '0' && *s <= '9') take(), digits = true;
    if (left > 0 && *s == '.') {
        take();
        while (left > 0 && *s >= '0' && *s <= '9') take(), digits = true;
    }
    if (!digits) return false;
    if (left > 1 && (*s == 'e' || *s == 'E')) {
        const char* e = s + 1;
        int64_t room = left - 1;
        if (room > 1 && (*e == '+' || *e == '-')) ++e, --room;
        if (room > 0 && *e >= '0' && *e <= '9') {
            while (s < e) take();
            while (left > 0 && *s >= '0' && *s <= '9') take();
        }
    }
    *out = static_cast<float>(kit::read_atof(number.c_str()));
    return true;
}

class Scanner {
public:
    Scanner(yarelInterp* interp, int argc, char** argv)
        : interp_(interp), argc_(argc), argv_(argv), length_(strlen(argv[1])) {}

    int run() {
        const char* text = argv_[1];
        const char* fmt = argv_[2];
        while (is_blank_or_tab(text[tp_])) ++tp_, ++consumed_;
        size_t fp = 0;
        while (fmt[fp]) {
            if (fmt[fp] != '%') {
                ++consumed_;
                if (text[tp_] == fmt[fp]) ++tp_;
                ++fp;
                continue;
            }
            ScanSpec spec = read_scan_spec(fmt, &fp);
            int status = convert(spec);
            if (status != CONTINUE) return status;
        }
        kit::set_result_int(interp_, conversions_);
        return YAREL_OK;
    }

private:
    static constexpr int CONTINUE = -1;

    yarelInterp* interp_;
    int argc_;
    char** argv_;
    size_t length_;
    size_t tp_ = 0;
    int64_t consumed_ = 0;
    int32_t conversions_ = 0;
    int var_ = 3;

    void move(size_t n) {
        if (n > length_ - tp_) n = length_ - tp_;
        tp_ += n;
        consumed_ += static_cast<int64_t>(n);
    }

    // Stores one value in the next variable; without one the command ends
    // with the value as its result. A suppressed conversion ('*') reads and
    // moves the text like any other but stores and counts nothing.
    int store(const ScanSpec& spec, const std::string& value) {
        if (spec.suppressed) return CONTINUE;
        if (var_ >= argc_) {
            kit::set_result(interp_, spec.conversion == 'n' ? kit::int_text(conversions_) : value);
            return YAREL_OK;
        }
        if (set_var(interp_, argv_[var_], value.c_str(), 0) != 0) return YAREL_ERROR;
        ++var_;
        ++conversions_;
        return CONTINUE;
    }

    int convert(const ScanSpec& spec) {
        const char c = spec.conversion;
        if (c == '%' || c == 'q') return CONTINUE;
        if (c == 'n') return store(spec, kit::int_text(static_cast<int32_t>(consumed_)));
        if (!strchr("xXoidfgcbs", c) || !c)
            return kit::command_error(interp_, "scan: Unhandled specifier %%%c", c);
        const char* text = argv_[1];
        while (is_blank_or_tab(text[tp_])) ++tp_, ++consumed_;
        if (!text[tp_]) return kit::command_error(interp_, "%s: String exhausted at '%s'", argv_[0], spec.text.c_str());
        if (!spec.well_formed || (c == 'c' && spec.width > 0))
            return kit::command_error(interp_, "%s: Invalid format specifier '%s'", argv_[0], spec.text.c_str());
        if (spec.width > PIECE_LIMIT) throw std::bad_alloc();
        const char* at = text + tp_;
        switch (c) {
        case 'x': case 'X': case 'o': case 'i': {
            int32_t v;
            if (!scan_int32(at, c, spec.width, &v)) return CONTINUE;
            int status = store(spec, kit::int_text(v));
            move(spec.width > 0 ? static_cast<size_t>(spec.width) : token_length(at));
            return status;
        }
        case 'd': {
            size_t n = 0;
            while (n < 64 && (at[n] == '+' || at[n] == '-')) ++n;
            while (n < 64 && at[n] >= '0' && at[n] <= '9') ++n;
            uint64_t v;
            if (!scan_decimal(std::string(at, n), spec.width, &v)) return CONTINUE;
            std::string value = spec.mark == 2 ? kit::int_text(static_cast<int64_t>(v))
                                               : kit::int_text(static_cast<int32_t>(static_cast<uint32_t>(v)));
            // Written back with the same specification: its width pads.
            if (spec.width > static_cast<int64_t>(value.size())) {
                size_t pad = static_cast<size_t>(spec.width) - value.size();
                if (spec.zero_pad) value.insert(value[0] == '-' ? 1 : 0, pad, '0');
                else value.insert(0, pad, ' ');
            }
            int status = store(spec, value);
            move(n);
            return status;
        }
        case 'f': case 'g': {
            float v;
            if (!scan_float(at, spec.width, &v)) return CONTINUE;
            std::string value;
            if (spec.width > 0) {
                int w = static_cast<int>(spec.width);
                value = yarelWriteReal(v, 'f', false, false, w, w);
                if (w > PRECISION_CLAMP && std::isfinite(v)) value.append(static_cast<size_t>(w - PRECISION_CLAMP), '0');
                size_t dot = value.find('.');
                if (dot != std::string::npos && dot < static_cast<size_t>(w) && value.size() > static_cast<size_t>(w))
                    value.resize(static_cast<size_t>(w));
            } else {
                value = yarelWriteReal(v, c, false, false, 0, -1);
            }
            int status = store(spec, value);
            move(token_length(at));
            return status;
        }
        case 'c': {
            int status = store(spec, kit::int_text(static_cast<signed char>(*at)));
            move(1);
            return status;
        }
        case 'b': {
            size_t n = 0;
            while (n < 64 && (at[n] == '0' || at[n] == '1')) ++n;
            char digits[24];
            kit::uint_to_text(static_cast<uint64_t>(binary_to_int64(std::string(at, n).c_str())), digits);
            int status = store(spec, digits);
            move(n);
            return status;
        }
        default: {  // 's'
            const char* s = at;
            while (is_c_space(*s)) ++s;
            size_t n = 0;
            while (s[n] && !is_c_space(s[n]) && (spec.width <= 0 || static_cast<int64_t>(n) < spec.width)) ++n;
            if (n == 0) return CONTINUE;
            int status = store(spec, std::string(s, n));
            size_t token = token_length(at);
            move(token ? token : n);
            return status;
        }
        }
    }
};

int yarelCommandScan(yarelInterp* interp, int argc, char** argv, void*) {
    try {
        Scanner scanner(interp, argc, argv);
        return scanner.run();
    } catch (const std::exception&) {
        yarelReportException("yarelCommandScan", nullptr);
        return YAREL_ERROR;
    }
}

}  // namespace

const yarelCommandSpec yarelFormatCommands[] = {
    {"format", yarelCommandFormat, 2, -1},
    {"printf", yarelCommandPrintf, 2, -1},
    {"scan", yarelCommandScan, 3, -1},
    {nullptr, nullptr},
};
