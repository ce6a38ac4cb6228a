// Whole lines from the standard input handle, one byte at a time, so the
// keyboard layer and this reader never buffer each other's bytes.
#include "platform/standard_input.h"

#include <windows.h>

long platform_stdin_read_line(char* out, size_t size) {
    if (!out || size == 0) return -1;
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    size_t len = 0;
    bool any = false;
    for (;;) {
        char c;
        DWORD n = 0;
        if (!in || in == INVALID_HANDLE_VALUE || !ReadFile(in, &c, 1, &n, nullptr) || n == 0) break;
        any = true;
        if (c == '\n') break;
        if (len + 1 < size) out[len++] = c;
    }
    out[len] = '\0';
    if (!any) return -1;
    if (len > 0 && out[len - 1] == '\r') out[--len] = '\0';
    return (long)len;
}
