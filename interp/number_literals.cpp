// The number-literal rewrite of script texts (see number_literals.h).
//
// The text is read once from left to right. A literal starts at a "0" or
// "&" followed by one of the radix letters and runs over letters, digits,
// "$", "&" and "."; the whole run is replaced by the decimal value when the
// prefix and the first digit fit, and copied unchanged otherwise.
#include "interp/number_literals.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/numbers.h"
#include "support/strings.h"

namespace {

bool is_radix_letter(char c) {
    return c != 0 && std::strchr("xXhHbBoO", c) != nullptr;
}

bool is_literal_char(char c) {
    unsigned char u = static_cast<unsigned char>(c);
    return (u < 128 && (std::isalnum(u) != 0)) || c == '$' || c == '&' || c == '.';
}

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (to_lower_ascii(c) >= 'a' && to_lower_ascii(c) <= 'f');
}

// Appends the decimal form of the literal, or the literal itself when its
// prefix and first digit do not make a number.
void convert_literal(const std::string& lit, std::string& out) {
    char buf[32];
    char p0 = lit[0];
    char p1 = to_lower_ascii(lit[1]);
    char d = lit.size() > 2 ? lit[2] : '\0';
    if (((p0 == '0' && p1 == 'x') || (p0 == '&' && p1 == 'h')) && is_hex_digit(d)) {
        std::snprintf(buf, sizeof buf, "%" PRIu64, static_cast<uint64_t>(hex_to_int64(lit.c_str())));
        out += buf;
    } else if ((p0 == '0' || p0 == '&') && p1 == 'b' && (d == '0' || d == '1')) {
        std::snprintf(buf, sizeof buf, "%" PRIu64, static_cast<uint64_t>(binary_to_int64(lit.c_str())));
        out += buf;
    } else if (p0 == '0' && p1 == 'o' && d >= '0' && d <= '9') {
        std::snprintf(buf, sizeof buf, "%" PRId64, octal_to_int64(lit.c_str()));
        out += buf;
    } else {
        out += lit;
    }
}

}  // namespace

short yarelConvertNumberLiterals(char** text) {
    if (text == nullptr || *text == nullptr) return 0;
    const char* s = *text;
    size_t n = std::strlen(s);
    std::string out;
    out.reserve(n + 16);
    bool in_quotes = false;
    char prev = '\0';  // the previous character copied on its own
    size_t i = 0;
    while (i < n) {
        char c = s[i];
        if (c == '\\' && s[i + 1] == '\\') {
            out += "\\\\";
            i += 2;
            prev = '\0';
            continue;
        }
        if (c == '"' && prev != '\\') in_quotes = !in_quotes;
        if (!in_quotes && (c == '0' || c == '&') && is_radix_letter(s[i + 1])) {
            size_t j = i;
            while (j < n && is_literal_char(s[j])) j++;
            convert_literal(std::string(s + i, j - i), out);
            prev = s[j - 1];
            i = j;
            continue;
        }
        out += c;
        prev = c;
        i++;
    }
    char* fresh = static_cast<char*>(std::malloc(out.size() + 1));
    if (fresh == nullptr) return 1;  // keep the old text rather than lose it
    std::memcpy(fresh, out.c_str(), out.size() + 1);
    std::free(*text);
    *text = fresh;
    return 1;
}
