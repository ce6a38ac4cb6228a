// There are no windows here: the dialogs are missing, and the caller asks
// on the console instead.
#ifndef _WIN32  // the Win32 layer is platform/win32/dialogs.cpp
#include "platform/dialogs.h"

bool platform_dialogs_available() { return false; }
int platform_message_box(void*, const char*, const char*, uint32_t) { return 0; }
bool platform_file_dialog(bool, void*, const char*, const char*, const char*, uint32_t, char* out, size_t outsize) {
    if (out && outsize) out[0] = 0;
    return false;
}
bool platform_folder_dialog(void*, uint32_t, const char*, const char*, char* out, size_t outsize) {
    if (out && outsize) out[0] = 0;
    return false;
}
#endif  // _WIN32
