#include "screen_window.h"

#include "plugin_state.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace yarel_win {

namespace {

bool& video_started = plugin.screen.video_started;
SDL_Window*& window = plugin.screen.window;
bool& was_hidden = plugin.screen.was_hidden;

bool explicitly_asked(const char* driver) {
    const char* asked = getenv("SDL_VIDEODRIVER");
    return asked && strstr(asked, driver) != nullptr;
}

bool start_video() {
    if (video_started) return true;
    // SIGINT and SIGTERM keep ending the process: SDL would otherwise turn
    // them into quit events that nothing here waits for.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The window's surface is plain memory copied to the window: no
    // accelerated renderer behind it, so no shaders to build at start.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    // Only the display the environment names is tried, so that a machine
    // without one gets no window (and no library's complaints about it).
    if (!getenv("SDL_VIDEODRIVER")) {
        const char* x11 = getenv("DISPLAY");
        const char* wayland = getenv("WAYLAND_DISPLAY");
        if (x11 && *x11) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        else if (wayland && *wayland) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
        else SDL_SetHint(SDL_HINT_VIDEODRIVER, "kmsdrm");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    // A driver that shows nothing is no display unless asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || ((strcmp(driver, "offscreen") == 0 || strcmp(driver, "dummy") == 0 || strcmp(driver, "evdev") == 0) &&
                    !explicitly_asked(driver))) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    video_started = true;
    return true;
}

void stop_video() {
    if (video_started) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_started = false;
    }
}

}  // namespace

bool screen_display_size(int& width, int& height) {
    if (!start_video()) return false;
    SDL_Rect r;
    if (SDL_GetDisplayBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) {
        if (!window) stop_video();
        return false;
    }
    width = r.w;
    height = r.h;
    return true;
}

bool screen_open(const std::string& title, int width, int height, bool fullscreen) {
    screen_close();
    if (!start_video()) return false;
    Uint32 flags = SDL_WINDOW_SHOWN;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect display = {0, 0, width, height};
    if (fullscreen) {
        if (SDL_GetDisplayBounds(0, &display) == 0) {
            x = display.x;
            y = display.y;
            width = display.w;
            height = display.h;
        }
        // A borderless window covering the display, then the desktop's full
        // screen where it is honoured.
        flags |= SDL_WINDOW_BORDERLESS;
    }
    window = SDL_CreateWindow(title.c_str(), x, y, width, height, flags);
    if (!window) {
        stop_video();
        return false;
    }
    if (fullscreen) {
        SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        int w = 0, h = 0;
        SDL_GetWindowSize(window, &w, &h);
        if (w != display.w || h != display.h) {
            SDL_SetWindowFullscreen(window, 0);
            SDL_SetWindowBordered(window, SDL_FALSE);
            SDL_SetWindowPosition(window, display.x, display.y);
            SDL_SetWindowSize(window, display.w, display.h);
        }
        SDL_ShowCursor(SDL_DISABLE);
    }
    SDL_RaiseWindow(window);
    was_hidden = false;
    // The window's own events of its opening (mapping, the move to full
    // screen) are taken in now, without waiting for any of them.
    SDL_PumpEvents();
    return true;
}

// No other program's window can be drawn into here: the preview gets a
// small window of its own.
bool screen_open_preview(long, int width, int height) { return screen_open("Wystane preview", width, height, false); }

bool screen_is_open() { return window != nullptr; }

void screen_size(int& width, int& height) {
    width = height = 0;
    if (window) SDL_GetWindowSize(window, &width, &height);
}

void screen_show(const Canvas& canvas, const Area& changed, int cursor_x, int cursor_y, int cursor_w,
                 Colour cursor_colour) {
    if (!window || canvas.empty()) return;
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (!target) return;
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(canvas.pixels()), canvas.width(),
                                                             canvas.height(), 32, canvas.width() * 4,
                                                             SDL_PIXELFORMAT_RGB888);
    if (!source) return;
    // Scaled to fit, keeping the surface's shape, centred on black.
    const double scale = std::min((double)target->w / canvas.width(), (double)target->h / canvas.height());
    SDL_Rect dest;
    dest.w = std::max(1, (int)(canvas.width() * scale));
    dest.h = std::max(1, (int)(canvas.height() * scale));
    dest.x = (target->w - dest.w) / 2;
    dest.y = (target->h - dest.h) / 2;
    // Only the changed area is copied where the surface is shown at a whole
    // factor (the usual case: the surface is the window's size divided by
    // one); at any other scale the whole picture is.
    const int factor = (int)scale;
    const bool whole_factor = factor >= 1 && dest.w == canvas.width() * factor && dest.h == canvas.height() * factor;
    SDL_Rect area = {std::max(0, changed.x), std::max(0, changed.y), 0, 0};
    area.w = std::min(canvas.width(), changed.x + changed.w) - area.x;
    area.h = std::min(canvas.height(), changed.y + changed.h) - area.y;
    const bool everything =
        !whole_factor || (area.x == 0 && area.y == 0 && area.w >= canvas.width() && area.h >= canvas.height());
    SDL_Rect shown = dest;
    if (everything) {
        if (dest.w != target->w || dest.h != target->h)
            SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
        if (factor == 1 && whole_factor) SDL_BlitSurface(source, nullptr, target, &shown);
        else SDL_BlitScaled(source, nullptr, target, &shown);
        shown = {0, 0, target->w, target->h};
    } else if (area.w > 0 && area.h > 0) {
        shown = {dest.x + area.x * factor, dest.y + area.y * factor, area.w * factor, area.h * factor};
        SDL_Rect to = shown;
        if (factor == 1) SDL_BlitSurface(source, &area, target, &to);
        else SDL_BlitScaled(source, &area, target, &to);
    } else {
        shown.w = shown.h = 0;
    }
    SDL_FreeSurface(source);
    if (cursor_w > 0) {
        SDL_Rect c;
        c.x = dest.x + (int)(cursor_x * scale);
        c.y = dest.y + (int)(cursor_y * scale);
        c.w = std::max(1, (int)(cursor_w * scale));
        c.h = std::max(2, (int)(2 * scale));
        SDL_FillRect(target, &c,
                     SDL_MapRGB(target->format, (cursor_colour >> 16) & 0xFF, (cursor_colour >> 8) & 0xFF, cursor_colour & 0xFF));
    }
    if (everything) SDL_UpdateWindowSurface(window);
    else if (shown.w > 0 && shown.h > 0) SDL_UpdateWindowSurfaceRects(window, &shown, 1);
}

bool screen_wait(int ms) {
    if (!window) return false;
    // Returns at once for an event already queued, which stays queued for
    // screen_poll to read.
    return SDL_WaitEventTimeout(nullptr, std::max(0, ms)) == 1;
}

WindowEvents screen_poll() {
    WindowEvents e;
    if (!window) return e;
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) {
        switch (ev.type) {
        case SDL_QUIT:
            e.deactivated = true;
            break;
        case SDL_KEYDOWN:
            if (ev.key.keysym.sym == SDLK_ESCAPE || ev.key.keysym.sym == SDLK_SPACE) e.deactivated = true;
            break;
        case SDL_MOUSEBUTTONDOWN:
            e.deactivated = true;
            break;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                e.deactivated = true;
                break;
            case SDL_WINDOWEVENT_HIDDEN:
            case SDL_WINDOWEVENT_MINIMIZED:
                was_hidden = true;
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESTORED:
                e.repaint_requested = true;
                e.exposed = true;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                e.exposed = true;
                if (was_hidden) e.repaint_requested = true;
                was_hidden = false;
                break;
            default:
                break;
            }
            break;
        default:
            break;
        }
    }
    return e;
}

void screen_close() {
    if (window) {
        SDL_ShowCursor(SDL_ENABLE);
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    stop_video();
}

}  // namespace yarel_win
