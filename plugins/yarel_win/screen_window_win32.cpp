// The window of the drawing surface on Windows: a topmost popup window
// covering the primary display without a mouse cursor, a window of a given
// size, or the screensaver preview as a child of the settings dialog's
// little screen. The surface is copied into a device-independent bitmap and
// stretched into the window, keeping its shape, centred on black; the
// window paints itself again from that copy whenever the system asks, so
// being covered and uncovered needs nothing from the script.
//
// Messages are taken only when the plug-in polls (or when the program's own
// message pump dispatches them); the window procedure records what happened
// and the next poll hands it on.
#include "screen_window.h"
#include "plugin_state.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace yarel_win {

namespace {

constexpr const char* kClassName = "WystaneDrawingWindow";

static_assert(std::is_same_v<HWND, HWND__*>, "the record's window handles are HWNDs");

Win32Screen& screen = plugin.screen;

HINSTANCE module_instance() {
    HMODULE module = nullptr;
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&module_instance), &module);
    return module ? module : GetModuleHandleA(nullptr);
}

// Paints the stored frame into the client area: scaled to fit, keeping
// its shape, the rest black. A frame of the window's size is copied pixel
// for pixel.
void paint_frame(HDC dc) {
    RECT client;
    if (!GetClientRect(screen.window, &client)) return;
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    if (cw <= 0 || ch <= 0) return;
    if (screen.frame.empty()) {
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        return;
    }
    const double scale = std::min(static_cast<double>(cw) / screen.frame_w, static_cast<double>(ch) / screen.frame_h);
    const int dw = std::max(1, static_cast<int>(screen.frame_w * scale));
    const int dh = std::max(1, static_cast<int>(screen.frame_h * scale));
    const int dx = (cw - dw) / 2, dy = (ch - dh) / 2;
    if (dw != cw || dh != ch) {
        HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        const RECT bars[4] = {{0, 0, cw, dy}, {0, dy + dh, cw, ch}, {0, dy, dx, dy + dh}, {dx + dw, dy, cw, dy + dh}};
        for (const RECT& r : bars)
            if (r.right > r.left && r.bottom > r.top) FillRect(dc, &r, black);
    }
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = screen.frame_w;
    info.bmiHeader.biHeight = -screen.frame_h;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // Shrinking (the preview) averages the pixels it drops; a whole-number
    // enlargement or a copy keeps every pixel exact.
    if (dw < screen.frame_w || dh < screen.frame_h) {
        SetStretchBltMode(dc, HALFTONE);
        SetBrushOrgEx(dc, 0, 0, nullptr);
    } else {
        SetStretchBltMode(dc, COLORONCOLOR);
    }
    StretchDIBits(dc, dx, dy, dw, dh, 0, 0, screen.frame_w, screen.frame_h, screen.frame.data(), &info, DIB_RGB_COLORS,
                  SRCCOPY);
}

Area clip_area(const Area& a, int w, int h) {
    const int x0 = std::max(0, a.x), y0 = std::max(0, a.y);
    const int x1 = std::min(w, a.x + a.w), y1 = std::min(h, a.y + a.h);
    if (x1 <= x0 || y1 <= y0) return Area{};
    return Area{x0, y0, x1 - x0, y1 - y0};
}

Area unite(const Area& a, const Area& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    return Area{x0, y0, std::max(a.x + a.w, b.x + b.w) - x0, std::max(a.y + a.h, b.y + b.h) - y0};
}

// Paints one area of the stored frame. Where the frame is shown at a whole
// factor, only that area is copied; at any other scale, the whole frame.
void paint_area(HDC dc, const Area& a) {
    RECT client;
    if (!GetClientRect(screen.window, &client) || screen.frame.empty()) return;
    const int cw = client.right - client.left, ch = client.bottom - client.top;
    const double scale = std::min(static_cast<double>(cw) / screen.frame_w, static_cast<double>(ch) / screen.frame_h);
    const int factor = static_cast<int>(scale);
    const bool at_factor = factor >= 1 && static_cast<int>(screen.frame_w * scale) == screen.frame_w * factor &&
                           static_cast<int>(screen.frame_h * scale) == screen.frame_h * factor;
    const bool whole = a.x == 0 && a.y == 0 && a.w >= screen.frame_w && a.h >= screen.frame_h;
    if (!at_factor || whole) {
        paint_frame(dc);
        return;
    }
    const int dx = (cw - screen.frame_w * factor) / 2, dy = (ch - screen.frame_h * factor) / 2;
    std::vector<uint32_t> part(static_cast<size_t>(a.w) * a.h);
    for (int y = 0; y < a.h; ++y)
        std::copy(screen.frame.begin() + static_cast<long>(static_cast<size_t>(a.y + y) * screen.frame_w + a.x),
                  screen.frame.begin() + static_cast<long>(static_cast<size_t>(a.y + y) * screen.frame_w + a.x + a.w),
                  part.begin() + static_cast<long>(static_cast<size_t>(y) * a.w));
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = a.w;
    info.bmiHeader.biHeight = -a.h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, dx + a.x * factor, dy + a.y * factor, a.w * factor, a.h * factor, 0, 0, a.w, a.h, part.data(), &info,
                  DIB_RGB_COLORS, SRCCOPY);
}

LRESULT CALLBACK window_procedure(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
    const bool ours = hwnd == screen.window;
    switch (message) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        if (ours) paint_frame(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        return 1;  // the frame covers the whole client area
    case WM_KEYDOWN:
        if (ours && (wparam == VK_ESCAPE || wparam == VK_SPACE)) screen.pending.deactivated = true;
        return 0;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        if (ours) screen.pending.deactivated = true;
        return 0;
    case WM_SETCURSOR:
        if (ours && screen.fullscreen && LOWORD(lparam) == HTCLIENT) {
            SetCursor(nullptr);
            return TRUE;
        }
        break;
    case WM_SIZE:
        if (!ours) break;
        if (wparam == SIZE_MINIMIZED) {
            screen.minimised = true;
        } else {
            // The frame is kept, so a new size only shows it again; coming
            // back from the taskbar asks the script to draw afresh, as the
            // SDL window does.
            const int w = LOWORD(lparam), h = HIWORD(lparam);
            if (screen.minimised) screen.pending.repaint_requested = true;
            if (screen.minimised || w != screen.client_w || h != screen.client_h) screen.pending.exposed = true;
            screen.minimised = false;
            screen.client_w = w;
            screen.client_h = h;
        }
        return 0;
    case WM_DISPLAYCHANGE:
        if (ours) {
            screen.pending.repaint_requested = true;
            screen.pending.exposed = true;
        }
        break;
    case WM_CLOSE:
        // Closing makes the window inactive; it goes when the script closes it.
        if (ours) screen.pending.deactivated = true;
        return 0;
    case WM_DESTROY:
        // Destroyed from outside: the preview's host window went.
        if (ours) {
            screen.window = nullptr;
            screen.pending.deactivated = true;
        }
        return 0;
    default:
        break;
    }
    return DefWindowProcA(hwnd, message, wparam, lparam);
}

bool register_class() {
    if (screen.class_registered) return true;
    WNDCLASSEXA wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = window_procedure;
    wc.hInstance = module_instance();
    wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
    wc.lpszClassName = kClassName;
    if (!RegisterClassExA(&wc) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
    screen.class_registered = true;
    return true;
}

// Takes the messages already waiting for the window (its first size and
// paint), so that the first drawing shown lands in a window on the screen.
void settle() {
    MSG msg;
    for (int i = 0; i < 64 && screen.window && PeekMessageA(&msg, screen.window, 0, 0, PM_REMOVE); ++i) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

bool finish_open() {
    if (!screen.window) {
        screen_close();
        return false;
    }
    RECT client;
    GetClientRect(screen.window, &client);
    screen.client_w = client.right - client.left;
    screen.client_h = client.bottom - client.top;
    ShowWindow(screen.window, SW_SHOW);
    if (!screen.parent) {
        SetForegroundWindow(screen.window);
        SetFocus(screen.window);
    }
    UpdateWindow(screen.window);
    settle();
    screen.pending = WindowEvents();
    return true;
}

}  // namespace

bool screen_display_size(int& width, int& height) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    if (w <= 0 || h <= 0) return false;
    width = w;
    height = h;
    return true;
}

bool screen_open(const std::string& title, int width, int height, bool fullscreen) {
    screen_close();
    if (!register_class()) return false;
    screen.fullscreen = fullscreen;
    if (fullscreen) {
        int w = width, h = height;
        screen_display_size(w, h);
        screen.window = CreateWindowExA(WS_EX_TOPMOST | WS_EX_APPWINDOW, kClassName, title.c_str(), WS_POPUP, 0, 0, w, h,
                                        nullptr, nullptr, module_instance(), nullptr);
        if (screen.window) {
            ShowCursor(FALSE);
            screen.cursor_hidden = true;
        }
    } else {
        const DWORD style = WS_OVERLAPPEDWINDOW;
        RECT r = {0, 0, std::max(1, width), std::max(1, height)};
        AdjustWindowRectEx(&r, style, FALSE, 0);
        screen.window = CreateWindowExA(0, kClassName, title.c_str(), style, CW_USEDEFAULT, CW_USEDEFAULT, r.right - r.left,
                                        r.bottom - r.top, nullptr, nullptr, module_instance(), nullptr);
    }
    return finish_open();
}

bool screen_open_preview(long handle, int, int) {
    screen_close();
    HWND parent = reinterpret_cast<HWND>(static_cast<intptr_t>(handle));
    if (!handle || !IsWindow(parent) || !register_class()) return false;
    RECT r;
    if (!GetClientRect(parent, &r)) return false;
    screen.parent = parent;
    screen.window = CreateWindowExA(0, kClassName, "Wystane preview", WS_CHILD | WS_VISIBLE, 0, 0,
                                    r.right - r.left, r.bottom - r.top, parent, nullptr, module_instance(), nullptr);
    return finish_open();
}

bool screen_is_open() { return screen.window != nullptr; }

void screen_size(int& width, int& height) {
    width = height = 0;
    RECT r;
    if (screen.window && GetClientRect(screen.window, &r)) {
        width = r.right - r.left;
        height = r.bottom - r.top;
    }
}

void screen_show(const Canvas& canvas, const Area& changed, int cursor_x, int cursor_y, int cursor_w,
                 Colour cursor_colour) {
    if (!screen.window || canvas.empty()) return;
    const int w = canvas.width(), h = canvas.height();
    // The area taken from the canvas: all of it for a new surface.
    Area a = changed;
    const bool fresh = screen.frame.empty() || screen.frame_w != w || screen.frame_h != h;
    if (fresh) {
        screen.frame_w = w;
        screen.frame_h = h;
        screen.frame.assign(canvas.pixels(), canvas.pixels() + static_cast<size_t>(w) * h);
        a = Area{0, 0, w, h};
    } else {
        a = clip_area(a, w, h);
        for (int y = a.y; y < a.y + a.h; ++y)
            std::copy(canvas.pixels() + static_cast<size_t>(y) * w + a.x, canvas.pixels() + static_cast<size_t>(y) * w + a.x + a.w,
                      screen.frame.begin() + static_cast<long>(static_cast<size_t>(y) * w + a.x));
    }
    if (cursor_w > 0) {
        const Area c = clip_area(Area{cursor_x, cursor_y, cursor_w, 2}, w, h);
        for (int y = c.y; y < c.y + c.h; ++y)
            for (int x = c.x; x < c.x + c.w; ++x) screen.frame[static_cast<size_t>(y) * w + x] = cursor_colour & 0xFFFFFF;
        a = unite(a, c);
    }
    if (a.w <= 0 || a.h <= 0) return;
    if (screen.parent) {
        // A child of another program's window paints in its own turn.
        InvalidateRect(screen.window, nullptr, FALSE);
        UpdateWindow(screen.window);
        return;
    }
    HDC dc = GetDC(screen.window);
    if (!dc) return;
    paint_area(dc, a);
    ReleaseDC(screen.window, dc);
    GdiFlush();
}

bool screen_wait(int ms) {
    if (!screen.window) return false;
    auto waiting = [] {
        const WindowEvents& p = screen.pending;
        return p.deactivated || p.repaint_requested || p.exposed || (screen.parent && !IsWindow(screen.parent));
    };
    if (waiting()) return true;
    // Wakes for messages that came since the queue was last looked at.
    const DWORD r = MsgWaitForMultipleObjectsEx(0, nullptr, static_cast<DWORD>(std::max(0, ms)), QS_ALLINPUT, 0);
    return r == WAIT_OBJECT_0 || waiting();
}

WindowEvents screen_poll() {
    if (screen.window) {
        MSG msg;
        while (screen.window && PeekMessageA(&msg, screen.window, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    if (screen.parent) {
        if (!IsWindow(screen.parent)) {
            // The host window went: so does the preview.
            screen.pending.deactivated = true;
            if (screen.window && IsWindow(screen.window)) DestroyWindow(screen.window);
            screen.window = nullptr;
        } else if (screen.window) {
            // The preview fills its host window, whatever size that takes.
            RECT r;
            if (GetClientRect(screen.parent, &r) &&
                (r.right - r.left != screen.client_w || r.bottom - r.top != screen.client_h))
                MoveWindow(screen.window, 0, 0, r.right - r.left, r.bottom - r.top, TRUE);
        }
    }
    const WindowEvents e = screen.pending;
    screen.pending = WindowEvents();
    return e;
}

void screen_close() {
    if (screen.window && IsWindow(screen.window)) DestroyWindow(screen.window);
    screen.window = nullptr;
    if (screen.cursor_hidden) ShowCursor(TRUE);
    // The class names this library's code: it goes before the library can.
    if (screen.class_registered) UnregisterClassA(kClassName, module_instance());
    screen.reset();
}

}  // namespace yarel_win
