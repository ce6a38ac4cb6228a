// Shared libraries over LoadLibraryA, GetProcAddress and FreeLibrary.
#include "platform/dynamic_library.h"

#include <windows.h>

#include <cstring>
#include <string>

#include "platform/last_error.h"
#include "platform/process_paths.h"

namespace {

// The one error code platform_library_open reports, whatever the reason for the failure.
constexpr unsigned kModuleNotFound = 126;

bool has_folder_part(const char* file) {
    return std::strchr(file, '/') != nullptr || std::strchr(file, '\\') != nullptr;
}

// The program's folder joined with name, or "" when the program's path is
// unknown.
std::string beside_program(const char* name) {
    char exe[MAX_PATH + 1];
    if (!platform_executable_path(exe, sizeof exe)) return std::string();
    char* slash = std::strrchr(exe, '\\');
    char* other = std::strrchr(exe, '/');
    // Paths may mix both separators, so the later one ends the folder: "C:\app/run.exe" is cut to
    // "C:\app/".
    if (other > slash) slash = other;
    if (!slash) return std::string();
    slash[1] = 0;
    return std::string(exe) + name;
}

// With a full path, the altered search makes the loader look for the library's own dependencies in
// that library's folder instead of the program's.
HMODULE open_exactly(const char* path) {
    // No error box for a library that fails to load.
    UINT old = SetErrorMode(SEM_FAILCRITICALERRORS | SEM_NOOPENFILEERRORBOX);
    HMODULE m = LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    // The error mode belongs to the whole process, so the old one is put back at once.
    SetErrorMode(old);
    return m;
}

}  // namespace

// A name with a folder part is tried at that place only; a bare name goes through the program's
// folder and the system's search. A null or empty name fails like a library that was not found.
void* platform_library_open(const char* file) {
    HMODULE library = nullptr;
    if (file && *file) {
        if (has_folder_part(file)) {
            std::string path(file);
            // LoadLibraryExA expects backslashes in a path.
            for (char& c : path)
                if (c == '/') c = '\\';
            library = open_exactly(path.c_str());
        } else {
            // The program's folder first; then the system's search.
            std::string nearby = beside_program(file);
            // Once a file of that name lies beside the program it is the only candidate: if it
            // fails to load, the system's search is not tried.
            if (!nearby.empty() && GetFileAttributesA(nearby.c_str()) != INVALID_FILE_ATTRIBUTES)
                library = open_exactly(nearby.c_str());
            else
                library = open_exactly(file);
        }
    }
    if (!library) set_last_error(kModuleNotFound);
    return reinterpret_cast<void*>(library);
}

void* platform_library_symbol(void* library, const char* name) {
    if (!library || !name || !*name) return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

// Asks the system which module holds the address and compares module handles. The reference count
// is left unchanged, so there is nothing to release afterwards.
bool platform_library_contains(void* library, const void* address) {
    if (!library || !address) return false;
    HMODULE holder = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(address), &holder))
        return false;
    return holder == static_cast<HMODULE>(library);
}

// Windows counts the loads of a library: it stays in memory until each open has been matched by a
// close.
bool platform_library_close(void* library) {
    if (!library) return false;
    return FreeLibrary(static_cast<HMODULE>(library)) != FALSE;
}

const char* platform_library_extension() { return ".dll"; }
