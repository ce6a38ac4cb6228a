// This file system keeps no short names and no program kinds.
#ifndef _WIN32  // the Win32 layer is platform/win32/file_details.cpp
#include "platform/file_details.h"

bool platform_short_path_name(const char*, char* out, size_t outsize) {
    if (out && outsize) out[0] = 0;
    return false;
}
bool platform_binary_type_available() { return false; }
int platform_binary_type(const char*) { return -1; }
#endif  // _WIN32
