// Security identifiers (advapi32: LookupAccountNameA, and
// ConvertSidToStringSidA looked up by name) and the elevated restart
// through ShellExecuteExA with the verb "runas".
#include "platform/accounts.h"

#include <windows.h>
#include <shellapi.h>

#include "platform/win32/library.h"

bool platform_account_sid(const char* account, char* out, size_t outsize) {
    if (!out || !outsize) return false;
    out[0] = 0;
    if (!account) return false;
    using ConvertFn = BOOL(WINAPI*)(PSID, LPSTR*);
    using LookupFn = BOOL(WINAPI*)(LPCSTR, LPCSTR, PSID, LPDWORD, LPSTR, LPDWORD, PSID_NAME_USE);
    Win32Library advapi("advapi32.dll");
    auto convert = advapi.entry<ConvertFn>("ConvertSidToStringSidA");
    auto lookup = advapi.entry<LookupFn>("LookupAccountNameA");
    if (!convert || !lookup) return false;
    // The identifier's bytes, kept aligned for the system's record.
    DWORD sid_words[256];
    char domain[1024];
    DWORD sid_size = sizeof sid_words, domain_size = sizeof domain;
    SID_NAME_USE use;
    if (!lookup(nullptr, account, sid_words, &sid_size, domain, &domain_size, &use)) return false;
    LPSTR text = nullptr;
    if (!convert(sid_words, &text) || !text) return false;
    const bool fits = win32_copy_text(text, out, outsize);
    LocalFree(text);
    return fits;
}

bool platform_run_elevated(void* owner, const char* parameters) {
    char program[MAX_PATH + 1] = "";
    if (!GetModuleFileNameA(nullptr, program, MAX_PATH)) return false;
    SHELLEXECUTEINFOA request;
    ZeroMemory(&request, sizeof request);
    request.cbSize = sizeof request;
    request.fMask = 0x8000;  // the new process may use this console
    request.hwnd = static_cast<HWND>(owner);
    request.lpVerb = "runas";
    request.lpFile = program;
    request.lpParameters = parameters;
    request.nShow = SW_SHOWNORMAL;
    return ShellExecuteExA(&request) != FALSE;
}
