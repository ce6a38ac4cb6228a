// Single-file status, access tests and copies through the runtime's
// _stat64 and _access and the system's CopyFileA.
#include "platform/file_status.h"

#include <windows.h>
#include <io.h>
#include <sys/stat.h>

#include "platform/win32/win32_util.h"

// Works for files and folders alike; out is written only on success.
bool platform_file_status(const char* path, platform_file_status_data* out) {
    if (!out || !path || !*path) return false;
    struct _stat64 st;
    if (_stat64(path, &st) != 0) return false;
    platform_copy_status_fields(st, out);
    return true;
}

bool platform_file_access(const char* path, int mode) {
    if (!path || !*path) return false;
    // Only the read (4) and write (2) bits are passed on, as _access knows no execute bit: mode 7
    // tests 6, and mode 1 becomes 0, which asks only whether the path exists.
    return _access(path, mode & 6) == 0;
}

bool platform_copy_file(const char* source, const char* target, bool fail_if_exists) {
    if (!source || !target || !*source || !*target) return false;
    if (!CopyFileA(source, target, fail_if_exists ? TRUE : FALSE)) {
        // Callers read errno, which CopyFileA does not set, so the system's error is carried over.
        platform_win32_set_errno(platform_win32_store_last_error());
        return false;
    }
    return true;
}
