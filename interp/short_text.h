// Measuring and copying texts that are usually a few bytes long (words,
// names, results): done in line, with the library routines only for longer
// ones, whose call costs more than the work for a short text.
#pragma once

#include <cstddef>
#include <cstring>

inline size_t yarelTextLength(const char* s) {
    for (size_t i = 0; i < 16; ++i)
        if (!s[i]) return i;
    return 16 + strlen(s + 16);
}

// Copies n bytes; the ranges do not overlap, or `from` lies after `to` (a
// piece of a text moved to its start).
inline void yarelCopyBytes(char* to, const char* from, size_t n) {
    if (n <= 16) {
        for (size_t i = 0; i < n; ++i) to[i] = from[i];
    } else {
        memmove(to, from, n);
    }
}
