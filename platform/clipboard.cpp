// There is no shared clipboard here; the caller keeps a text of its own.
#ifndef _WIN32  // the Win32 layer is platform/win32/clipboard.cpp
#include "platform/clipboard.h"

bool platform_clipboard_shared() { return false; }
char* platform_clipboard_text(size_t* length) {
    if (length) *length = 0;
    return nullptr;
}
bool platform_clipboard_put(const char*, size_t, bool) { return false; }
bool platform_clipboard_empty() { return false; }
bool platform_clipboard_is_empty() { return true; }
#endif  // _WIN32
