// The program's own file and the per-user folders, from /proc and the
// environment.
#ifndef _WIN32  // the Win32 layer is platform/win32/process_paths.cpp
#include "platform/process_paths.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

extern char** environ;

namespace {

// The text must leave room for its terminator: 10 characters need an outsize of at least 11. Text
// that is empty or too long yields an empty string rather than a cut path.
bool copy_out(const std::string& text, char* out, size_t outsize) {
    if (!out || outsize == 0) return false;
    if (text.empty() || text.size() >= outsize) {
        out[0] = 0;
        return false;
    }
    std::memcpy(out, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

bool platform_executable_path(char* out, size_t outsize) {
    char buffer[4096];
    // readlink writes no terminator, so the string is built from the returned length.
    ssize_t len = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (len <= 0) {
        if (out && outsize) out[0] = 0;
        return false;
    }
    return copy_out(std::string(buffer, size_t(len)), out, outsize);
}

bool platform_module_path(void* module, char* out, size_t outsize) {
    if (!module) return platform_executable_path(out, outsize);
    struct link_map* map = nullptr;
    // The loader's link map holds the path it loaded the module from. The main program's entry has
    // an empty name there, so that case, like a failed lookup, answers with the executable's path.
    if (dlinfo(module, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name || !*map->l_name)
        return platform_executable_path(out, outsize);
    return copy_out(map->l_name, out, outsize);
}

bool platform_local_appdata_dir(char* out, size_t outsize) {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return copy_out(config, out, outsize);
    const char* home = std::getenv("HOME");
    if (home && *home) {
        std::string dir(home);
        // Avoids a doubled slash: both "/home/u" and "/home/u/" give "/home/u/.config".
        if (dir.back() != '/') dir += '/';
        return copy_out(dir + ".config", out, outsize);
    }
    if (out && outsize) out[0] = 0;
    return false;
}

// Returns a pointer into the environment itself, so the text is not the caller's to free and may
// change when the variable does.
const char* platform_getenv_nocase(const char* name) {
    if (!name || !*name) return nullptr;
    size_t len = std::strlen(name);
    for (char** entry = environ; entry && *entry; ++entry) {
        const char* text = *entry;
        size_t i = 0;
        for (; i < len; ++i) {
            char a = text[i], b = name[i];
            if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
            // Stopping at the entry's end keeps the later look at text[len] inside the string.
            if (!a || a != b) break;
        }
        // The "=" must follow directly: "path" matches "Path=/bin" and gives "/bin", but not
        // "PATHEXT=x", where position 4 holds "E".
        if (i == len && text[len] == '=') return text + len + 1;
    }
    return nullptr;
}
#endif  // _WIN32
