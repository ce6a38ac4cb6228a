/*
 * Reads one byte per call, so nothing past the line feed leaves the descriptor and its next reader
 * starts exactly at the following line.
 */
#ifndef _WIN32  // the Win32 layer is platform/win32/standard_input.cpp
#include "platform/standard_input.h"

#include <cerrno>
#include <unistd.h>

long platform_stdin_read_line(char* out, size_t size) {
    if (!out || size == 0) return -1;
    size_t len = 0;
    bool any = false;
    for (;;) {
        char c;
        ssize_t n = ::read(0, &c, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        any = true;
        if (c == '\n') break;
        // One byte stays free for the terminating zero: with size 4, "abcdef" is stored as "abc".
        if (len + 1 < size) out[len++] = c;
    }
    out[len] = '\0';
    if (!any) return -1;
    if (len > 0 && out[len - 1] == '\r') out[--len] = '\0';
    return (long)len;
}
#endif  // _WIN32
