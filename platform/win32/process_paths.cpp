// The program's own file (GetModuleFileNameA) and the user's local
// application-data folder (shell32's SHGetFolderPathA, looked up by name).
#include "platform/process_paths.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

#include "platform/win32/win32_util.h"

namespace {

// Copies the whole path or fails with out left as an empty string. A null module means the running
// program's own file.
bool module_file(HMODULE module, char* out, size_t outsize) {
    if (!out || outsize == 0) return false;
    out[0] = 0;
    char path[MAX_PATH + 1];
    DWORD n = GetModuleFileNameA(module, path, sizeof path);
    // A path that does not fit makes GetModuleFileNameA return the full buffer size, here 261, so
    // n equal to the size means a cut path. n leaves out the terminator, hence n + 1 against
    // outsize.
    if (n == 0 || n >= sizeof path || n + 1 > outsize) return false;
    std::memcpy(out, path, n + 1);
    return true;
}

// Folds ASCII letters alone, independent of the locale.
char fold(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }

}  // namespace

bool platform_executable_path(char* out, size_t outsize) { return module_file(nullptr, out, outsize); }

bool platform_module_path(void* module, char* out, size_t outsize) {
    return module_file(static_cast<HMODULE>(module), out, outsize);
}

bool platform_local_appdata_dir(char* out, size_t outsize) {
    if (!out || outsize == 0) return false;
    out[0] = 0;
    typedef HRESULT(WINAPI * Fn)(HWND, int, HANDLE, DWORD, LPSTR);
    auto fn = reinterpret_cast<Fn>(platform_win32_entry("shell32.dll", "SHGetFolderPathA"));
    char path[MAX_PATH + 1] = "";
    const int local_appdata = 0x1c;  // CSIDL_LOCAL_APPDATA
    // The environment variable stands in when the shell function is absent or fails.
    if (!fn || fn(nullptr, local_appdata, nullptr, 0, path) != S_OK) {
        const char* env = std::getenv("LOCALAPPDATA");
        if (!env || !*env) return false;
        std::strncpy(path, env, MAX_PATH);
        // strncpy writes no terminator when the value fills all MAX_PATH characters.
        path[MAX_PATH] = 0;
    }
    size_t n = std::strlen(path);
    if (n == 0 || n + 1 > outsize) return false;
    std::memcpy(out, path, n + 1);
    return true;
}

// The result points into the runtime's own block, so copy it before the environment changes.
const char* platform_getenv_nocase(const char* name) {
    if (!name || !_environ) return nullptr;
    size_t n = std::strlen(name);
    for (char** e = _environ; *e; ++e) {
        const char* entry = *e;
        size_t i = 0;
        while (i < n && entry[i] && fold(entry[i]) == fold(name[i])) ++i;
        // The equals sign must follow directly: "path" matches "Path=x" and returns "x", but not
        // "PATHEXT=x", whose fifth character is E.
        if (i == n && entry[n] == '=') return entry + n + 1;
    }
    return nullptr;
}
