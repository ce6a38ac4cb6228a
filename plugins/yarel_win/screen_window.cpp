#include "screen_window.h"

#include <SDL.h>

#include <algorithm>

namespace yarel_win {

namespace {

bool video_started = false;
SDL_Window* window = nullptr;
bool was_hidden = false;

bool start_video() {
    if (video_started) return true;
    // SIGINT and SIGTERM keep ending the process: SDL would otherwise turn
    // them into quit events that nothing here waits for.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    video_started = true;
    return true;
}

void stop_video() {
    if (video_started) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        video_started = false;
    }
}

// Gives a new window a moment to be mapped (its first exposure), so that
// the first drawing shown lands in a visible window. The events stay queued.
void settle() {
    const Uint32 until = SDL_GetTicks() + 300;
    while (!SDL_TICKS_PASSED(SDL_GetTicks(), until)) {
        SDL_PumpEvents();
        SDL_Event events[64];
        const int n = SDL_PeepEvents(events, 64, SDL_PEEKEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
        for (int i = 0; i < n; ++i)
            if (events[i].window.event == SDL_WINDOWEVENT_EXPOSED) return;
        SDL_Delay(5);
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
    settle();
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

void screen_show(const Canvas& canvas, int cursor_x, int cursor_y, int cursor_w, Colour cursor_colour) {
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
    if (dest.w != target->w || dest.h != target->h) SDL_FillRect(target, nullptr, SDL_MapRGB(target->format, 0, 0, 0));
    if (dest.w == canvas.width() && dest.h == canvas.height()) {
        SDL_BlitSurface(source, nullptr, target, &dest);
    } else {
        SDL_BlitScaled(source, nullptr, target, &dest);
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
    SDL_UpdateWindowSurface(window);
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
