// Shared libraries over dlopen, dlsym and dlclose.
#ifndef _WIN32  // the Win32 layer is platform/win32/dynamic_library.cpp
#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "platform/filesystem.h"
#include "platform/last_error.h"
#include "platform/process_paths.h"

namespace {

constexpr unsigned kModuleNotFound = 126;

bool has_folder_part(const char* file) {
    return std::strchr(file, '/') != nullptr || std::strchr(file, '\\') != nullptr;
}

void* open_exactly(const char* path) {
    dlerror();
    return dlopen(path, RTLD_NOW | RTLD_LOCAL);
}

// The program's folder joined with name, or "" when the program's path is
// unknown.
std::string beside_program(const char* name) {
    char exe[4096];
    if (!platform_executable_path(exe, sizeof exe)) return std::string();
    char* slash = std::strrchr(exe, '/');
    if (!slash) return std::string();
    slash[1] = 0;
    return std::string(exe) + name;
}

}  // namespace

void* platform_library_open(const char* file) {
    void* library = nullptr;
    if (file && *file) {
        if (has_folder_part(file)) {
            char native[4096];
            if (platform_native_path(file, native, sizeof native)) library = open_exactly(native);
        } else {
            // The program's folder first: a library found there is the one
            // that counts, even when it then fails to load.
            std::string near = beside_program(file);
            if (!near.empty() && access(near.c_str(), F_OK) == 0) {
                library = open_exactly(near.c_str());
            } else {
                // dlopen of a name without a slash walks the system's
                // library search, which never includes the current folder.
                library = open_exactly(file);
            }
        }
    }
    if (!library) set_last_error(kModuleNotFound);
    return library;
}

void* platform_library_symbol(void* library, const char* name) {
    if (!library || !name || !*name) return nullptr;
    dlerror();
    return dlsym(library, name);
}

bool platform_library_contains(void* library, const void* address) {
    if (!library || !address) return false;
    struct link_map* own = nullptr;
    if (dlinfo(library, RTLD_DI_LINKMAP, &own) != 0 || !own) return false;
    Dl_info info;
    struct link_map* holder = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&holder), RTLD_DL_LINKMAP) || !holder) return false;
    return holder == own;
}

bool platform_library_close(void* library) {
    if (!library) return false;
    return dlclose(library) == 0;
}
const char* platform_library_extension() { return ".so"; }

#endif  // _WIN32
