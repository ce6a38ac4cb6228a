// Network drives through mpr.dll (WNetGetConnectionA) and netapi32.dll
// (NetUseGetInfo, NetApiBufferFree), looked up by name at each question
// and released afterwards.
#include "platform/network_drives.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "platform/win32/library.h"

namespace {

using WNetGetConnectionFn = DWORD(WINAPI*)(LPCSTR, LPSTR, LPDWORD);
using NetUseGetInfoFn = DWORD(WINAPI*)(LPWSTR, LPWSTR, DWORD, LPBYTE*);
using NetApiBufferFreeFn = DWORD(WINAPI*)(LPVOID);

// The level-1 use information; only its status is read.
struct UseInfo1 {
    // The order and types of these fields must match the system's record, because the returned
    // buffer is cast to this type.
    LPWSTR local;
    LPWSTR remote;
    LPWSTR password;
    DWORD status;
    DWORD assignment_type;
    DWORD use_count;
    DWORD reference_count;
};

struct NetworkLibraries {
    // Members are initialised in the order of declaration, so both libraries must stand before the
    // entry points taken from them. The pointers are good only while this object lives.
    Win32Library mpr{"mpr.dll"};
    Win32Library netapi{"netapi32.dll"};
    WNetGetConnectionFn get_connection = mpr.entry<WNetGetConnectionFn>("WNetGetConnectionA");
    NetUseGetInfoFn use_info = netapi.entry<NetUseGetInfoFn>("NetUseGetInfo");
    NetApiBufferFreeFn buffer_free = netapi.entry<NetApiBufferFreeFn>("NetApiBufferFree");
    bool complete() const { return get_connection && use_info && buffer_free; }
};

}  // namespace

// True means that the service was asked; whether it found a name is in out->status. False means
// that a library or entry point is missing or that an argument is null.
bool platform_drive_remote_name(const char* drive, platform_remote_name* out) {
    if (!out) return false;
    out->status = 0;
    out->name[0] = 0;
    NetworkLibraries net;
    if (!net.complete() || !drive) return false;
    char buffer[260];
    DWORD size = sizeof buffer;
    DWORD status = net.get_connection(drive, buffer, &size);
    // The service has put the size it needs into size: for 300, calloc gives 301 zeroed bytes, so
    // the text stays terminated. If that allocation fails, ERROR_MORE_DATA is reported with an
    // empty name.
    if (status == ERROR_MORE_DATA && size > 0) {
        // Once more with the size the service asked for.
        char* larger = static_cast<char*>(std::calloc(size + 1, 1));
        if (larger) {
            status = net.get_connection(drive, larger, &size);
            if (status == NO_ERROR) win32_copy_text(larger, out->name, sizeof out->name);
            std::free(larger);
        }
    } else if (status == NO_ERROR) {
        buffer[sizeof buffer - 1] = 0;
        win32_copy_text(buffer, out->name, sizeof out->name);
    }
    out->status = status;
    return true;
}

// Gives the status field of the drive's use record, or -1 when it cannot be had.
int32_t platform_drive_use_status(const char* drive) {
    NetworkLibraries net;
    if (!net.complete() || !drive) return -1;
    wchar_t wide[8] = L"";
    // Widens byte by byte, at most 7 characters, so the last element stays zero; a drive such as
    // "Z:" needs two.
    for (int i = 0; i < 7 && drive[i]; ++i) wide[i] = wchar_t(static_cast<unsigned char>(drive[i]));
    LPBYTE buffer = nullptr;
    int32_t result = -1;
    if (net.use_info(nullptr, wide, 1, &buffer) == 0 && buffer)
        result = int32_t(reinterpret_cast<UseInfo1*>(buffer)->status);
    // The service allocated this buffer, so its own function must free it, after the status is
    // copied out and before net unloads the library.
    if (buffer) net.buffer_free(buffer);
    return result;
}
