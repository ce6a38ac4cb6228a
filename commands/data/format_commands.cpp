// `format`, `printf` and `scan`. No script-given format ever reaches the C
// library: each specification is read by our own code into its parts (flag,
// width, precision, length mark, conversion), and only formats built here
// from those parts are handed to snprintf, one typed value at a time.
#include "commands/data/format_commands.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>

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
    const char* spec = conversion == 'e' ? "%.*e" : conversion == 'g' ? "%.*g" : "%.*f";
    if (precision < 0) precision = 6;
    char small[128];
    int n = snprintf(small, sizeof small, spec, precision, value);
    std::string text;
    if (n >= 0 && n < static_cast<int>(sizeof small)) {
        text.assign(small, static_cast<size_t>(n));
    } else if (n > 0) {
        text.resize(static_cast<size_t>(n) + 1);
        snprintf(text.data(), text.size(), spec, precision, value);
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
