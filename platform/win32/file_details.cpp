// Short names (GetShortPathNameA) and program kinds (GetBinaryTypeA,
// looked up by name in kernel32).
#include "platform/file_details.h"

#include <windows.h>

#include "platform/win32/library.h"

namespace {
using GetBinaryTypeFn = BOOL(WINAPI*)(LPCSTR, LPDWORD);

GetBinaryTypeFn binary_type_entry() { return win32_system_entry<GetBinaryTypeFn>("kernel32.dll", "GetBinaryTypeA"); }
}  // namespace

// The path must exist, since the short name is read from the disk. out is empty after these early
// failures.
bool platform_short_path_name(const char* path, char* out, size_t outsize) {
    if (!out || !outsize) return false;
    out[0] = 0;
    if (!path || !*path) return false;
    char buffer[MAX_PATH + 1];
    DWORD n = GetShortPathNameA(path, buffer, sizeof buffer);
    // When the buffer is too small the call returns the size it needs, not 0, so both cases are
    // tested.
    if (n == 0 || n >= sizeof buffer) return false;
    return win32_copy_text(buffer, out, outsize);
}

bool platform_binary_type_available() { return binary_type_entry() != nullptr; }

// Returns -1 without the service, for a null path or for a file that is not a program. 0 is a real
// kind, the 32-bit Windows program, so test for -1 and not for zero.
int platform_binary_type(const char* path) {
    GetBinaryTypeFn get = binary_type_entry();
    if (!get || !path) return -1;
    DWORD type = DWORD(-1);
    if (!get(path, &type)) return -1;
    return int(type);
}
