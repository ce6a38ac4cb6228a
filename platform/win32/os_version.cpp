// The Windows version services: GetVersionExA called directly; the true
// version (ntdll's RtlGetVersion), the condition-mask builder, the version
// probe (VerifyVersionInfoA) and the 32-on-64 test (IsWow64Process) looked
// up by name on every use, so a system without one takes its missing path.
#include "platform/os_version.h"

#include <windows.h>

#include <cstring>

#include "platform/platform_state.h"

namespace {

// Answers questions about the Windows version through a table of functions. system_services fills
// the table with the functions here and marks what the system lacks, and
// platform_version_services_current builds it once, at its first call. A table set through
// platform_set_version_services takes precedence over it. The functions return false or 0 when an
// entry point they need is absent.
typedef LONG(WINAPI* RtlGetVersionFn)(OSVERSIONINFOEXW*);
typedef ULONGLONG(WINAPI* VerSetConditionMaskFn)(ULONGLONG, DWORD, BYTE);
typedef BOOL(WINAPI* VerifyVersionInfoFn)(OSVERSIONINFOEXA*, DWORD, DWORDLONG);
typedef BOOL(WINAPI* IsWow64ProcessFn)(HANDLE, PBOOL);

// kernel32 is loaded in every Win32 process, so the handle is only looked up and needs no release.
template <typename T> T kernel32_entry(const char* name) {
    HMODULE k = GetModuleHandleA("kernel32.dll");
    return k ? reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(k, name))) : nullptr;
}

bool get_version(platform_os_version* out, bool extended) {
    OSVERSIONINFOEXA info;
    std::memset(&info, 0, sizeof info);
    // The size tells the system which form is wanted. The shorter structure is the beginning of
    // the longer one, so one variable and the cast below serve both.
    info.dwOSVersionInfoSize = extended ? sizeof(OSVERSIONINFOEXA) : sizeof(OSVERSIONINFOA);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExA(reinterpret_cast<OSVERSIONINFOA*>(&info))) return false;
#pragma GCC diagnostic pop
    out->major = info.dwMajorVersion;
    out->minor = info.dwMinorVersion;
    out->build = info.dwBuildNumber;
    out->platform_id = info.dwPlatformId;
    std::memcpy(out->service_pack, info.szCSDVersion, sizeof out->service_pack);
    out->service_pack[sizeof out->service_pack - 1] = 0;
    return true;
}

bool true_version(platform_os_version* out) {
    HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
    if (!ntdll) return false;
    auto fn = reinterpret_cast<RtlGetVersionFn>(reinterpret_cast<void*>(GetProcAddress(ntdll, "RtlGetVersion")));
    if (!fn) return false;
    OSVERSIONINFOEXW info;
    std::memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    // The function returns an NTSTATUS, where 0 is success.
    if (fn(&info) != 0) return false;
    out->major = info.dwMajorVersion;
    out->minor = info.dwMinorVersion;
    out->build = info.dwBuildNumber;
    out->platform_id = info.dwPlatformId;
    size_t i = 0;
    for (; i + 1 < sizeof out->service_pack && info.szCSDVersion[i]; ++i)
        out->service_pack[i] = char(info.szCSDVersion[i] < 128 ? info.szCSDVersion[i] : '?');
    out->service_pack[i] = 0;
    return true;
}

// Compares only the parts named in type_mask, each for equality. With major 6 and minor 1 and
// those two bits set, the build number is filled in but plays no part in the result.
bool verify_version(const platform_os_version* want, uint32_t type_mask) {
    auto mask_fn = kernel32_entry<VerSetConditionMaskFn>("VerSetConditionMask");
    auto verify = kernel32_entry<VerifyVersionInfoFn>("VerifyVersionInfoA");
    if (!mask_fn || !verify) return false;
    OSVERSIONINFOEXA info;
    std::memset(&info, 0, sizeof info);
    info.dwOSVersionInfoSize = sizeof info;
    info.dwMajorVersion = want->major;
    info.dwMinorVersion = want->minor;
    info.dwBuildNumber = want->build;
    DWORD types = 0;
    ULONGLONG mask = 0;
    if (type_mask & PLATFORM_VER_MAJORVERSION) {
        types |= VER_MAJORVERSION;
        // Each call returns the mask it was given with one more condition added, so the result
        // must be carried on to the next.
        mask = mask_fn(mask, VER_MAJORVERSION, VER_EQUAL);
    }
    if (type_mask & PLATFORM_VER_MINORVERSION) {
        types |= VER_MINORVERSION;
        mask = mask_fn(mask, VER_MINORVERSION, VER_EQUAL);
    }
    if (type_mask & PLATFORM_VER_BUILDNUMBER) {
        types |= VER_BUILDNUMBER;
        mask = mask_fn(mask, VER_BUILDNUMBER, VER_EQUAL);
    }
    return verify(&info, types, mask) != FALSE;
}

// Gives 1 for a 32-bit process on 64-bit Windows; a missing function or a failed call counts as 0.
// LoadLibraryA adds a reference to kernel32, which FreeLibrary takes back.
int is_wow64() {
    HMODULE k = LoadLibraryA("kernel32.dll");
    if (!k) return 0;
    auto fn = reinterpret_cast<IsWow64ProcessFn>(reinterpret_cast<void*>(GetProcAddress(k, "IsWow64Process")));
    BOOL wow = FALSE;
    int result = (fn && fn(GetCurrentProcess(), &wow) && wow) ? 1 : 0;
    FreeLibrary(k);
    return result;
}

platform_version_services system_services() {
    platform_version_services s;
    s.get_version = get_version;
    s.true_version = true_version;
    s.has_condition_mask = kernel32_entry<VerSetConditionMaskFn>("VerSetConditionMask") != nullptr;
    // A null entry lets the caller tell a missing service from a version that does not match;
    // verify_version itself returns false for both.
    s.verify_version = kernel32_entry<VerifyVersionInfoFn>("VerifyVersionInfoA") ? verify_version : nullptr;
    s.is_wow64 = is_wow64;
    return s;
}

// A reference to the pointer in platform_state, so assigning to current changes the shared state
// itself.
const platform_version_services*& current = platform_state.version_services;

}  // namespace

const platform_version_services* platform_version_services_current() {
    static const platform_version_services own = system_services();
    return current ? current : &own;
}

// Keeps the pointer, not a copy, so the table must live as long as it is in use. Null brings the
// system's own table back.
void platform_set_version_services(const platform_version_services* services) { current = services; }
