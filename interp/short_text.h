// Measuring and copying texts that are usually a few bytes long (words,
// names, results): done in line, with the library routines only for longer
// ones, whose call costs more than the work for a short text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

inline size_t yarelTextLength(const char* s) {
    for (size_t i = 0; i < 16; ++i)
        if (!s[i]) return i;
    return 16 + strlen(s + 16);
}

// Copies n bytes; the ranges do not overlap, or `from` lies after `to` (a
// piece of a text moved to its start).
// Up to 16 bytes go as two (overlapping) loads and two stores, every load
// before any store.
__attribute__((always_inline)) inline void yarelCopyBytes(char* to, const char* from, size_t n) {
    if (n >= 8 && n <= 16) {
        uint64_t a, b;
        memcpy(&a, from, 8);
        memcpy(&b, from + n - 8, 8);
        memcpy(to, &a, 8);
        memcpy(to + n - 8, &b, 8);
    } else if (n >= 4 && n < 8) {
        uint32_t a, b;
        memcpy(&a, from, 4);
        memcpy(&b, from + n - 4, 4);
        memcpy(to, &a, 4);
        memcpy(to + n - 4, &b, 4);
    } else if (n > 0 && n < 4) {
        const char a = from[0], b = from[n / 2], c = from[n - 1];
        to[0] = a;
        to[n / 2] = b;
        to[n - 1] = c;
    } else if (n > 16) {
        memmove(to, from, n);
    }
}
