// Accounts have numeric ids rather than security identifiers here, and a
// running program cannot be restarted with raised rights on request.
#ifndef _WIN32  // the Win32 layer is platform/win32/accounts.cpp
#include "platform/accounts.h"

bool platform_account_sid(const char*, char* out, size_t outsize) {
    if (out && outsize) out[0] = 0;
    return false;
}
bool platform_run_elevated(void*, const char*) { return false; }
#endif  // _WIN32
