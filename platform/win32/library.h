// Services looked up by name: a library loaded for as long as the object
// lives, and its entry points found when first needed, so that a service
// that an older system lacks gives its "missing" answer instead of keeping
// the program from starting.
#pragma once

#include <windows.h>

#include "platform/win32/win32_util.h"

// The entry point name of a system library that stays loaded (kernel32,
// user32), as a function of type F; null when missing.
template <class F>
F win32_system_entry(const char* library, const char* name) {
    // Through the generic function type, which converts to any other.
    return reinterpret_cast<F>(reinterpret_cast<void (*)()>(platform_win32_entry(library, name)));
}

class Win32Library {
public:
    explicit Win32Library(const char* name) : module_(LoadLibraryA(name)) {}
    ~Win32Library() {
        if (module_) FreeLibrary(module_);
    }
    Win32Library(const Win32Library&) = delete;
    Win32Library& operator=(const Win32Library&) = delete;

    bool loaded() const { return module_ != nullptr; }

    // The entry point name as a function of type F; null when missing.
    template <class F>
    F entry(const char* name) const {
        if (!module_) return nullptr;
        FARPROC found = GetProcAddress(module_, name);
        // Through the generic function type, which converts to any other.
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(found));
    }

private:
    HMODULE module_;
};

// Copies text into out (outsize bytes), cut to fit; false when it did not
// fit or there is no room at all.
inline bool win32_copy_text(const char* text, char* out, size_t outsize) {
    if (!out || !outsize) return false;
    size_t n = 0;
    while (text && text[n] && n + 1 < outsize) {
        out[n] = text[n];
        ++n;
    }
    out[n] = 0;
    return !text || !text[n];
}
