#include "platform/display_info.h"

#include <cstdlib>

#include "platform/sdl_library.h"
#ifdef _WIN32
#include "platform/win32/win32_util.h"
#endif

namespace {

bool display_named() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// The primary display's desktop mode through SDL2's video subsystem. Once
// started for the question the subsystem stays up for the rest of the run:
// starting it costs a good part of a second on a remote display, and a
// script asks for the width and the height one after the other (and the
// drawing plug-in starts the same subsystem next).
bool query_sdl(int* width, int* height) {
#ifdef YAREL_HAVE_SDL2
    const SdlEntryPoints* sdl = platform_sdl();
    if (!sdl) return false;
    if (sdl->WasInit(SDL_INIT_VIDEO) == 0) {
        // SIGINT and SIGTERM keep ending the process.
        sdl->SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (sdl->InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    }
    SDL_DisplayMode mode;
    bool ok = sdl->GetDesktopDisplayMode(0, &mode) == 0 && mode.w > 0 && mode.h > 0;
    if (ok) {
        *width = mode.w;
        *height = mode.h;
    }
    return ok;
#else
    (void)width;
    (void)height;
    return false;
#endif
}

bool read_positive(const char*& p, int* out) {
    if (*p < '0' || *p > '9') return false;
    long long v = 0;
    while (*p >= '0' && *p <= '9') {
        v = v * 10 + (*p++ - '0');
        if (v > 1000000) return false;
    }
    if (v < 1) return false;
    *out = int(v);
    return true;
}

}  // namespace

bool platform_parse_display_size(const char* text, int* width, int* height) {
    if (!text) return false;
    const char* p = text;
    int w = 0, h = 0;
    if (!read_positive(p, &w)) return false;
    if (*p != 'x' && *p != 'X') return false;
    ++p;
    if (!read_positive(p, &h) || *p) return false;
    *width = w;
    *height = h;
    return true;
}

void platform_primary_display_size(int* width, int* height) {
    int w = 1024, h = 768;
#ifdef _WIN32
    // Windows always has the screen: its size from the system metrics.
    if (platform_win32_screen_size(&w, &h)) {
        if (width) *width = w;
        if (height) *height = h;
        return;
    }
#endif
    if (!(display_named() && query_sdl(&w, &h))) {
        if (!platform_parse_display_size(std::getenv("YAREL_SCREEN_SIZE"), &w, &h)) {
            w = 1024;
            h = 768;
        }
    }
    if (width) *width = w;
    if (height) *height = h;
}
