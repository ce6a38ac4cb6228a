// There are no shell shortcuts here.
#ifndef _WIN32  // the Win32 layer is platform/win32/shell_links.cpp
#include "platform/shell_links.h"

bool platform_shortcut_target(const char*, char* out, size_t outsize) {
    if (out && outsize) out[0] = 0;
    return false;
}
#endif  // _WIN32
