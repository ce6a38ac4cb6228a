// The console window and screen buffer of the Windows console. The
// services that older systems lack (GetConsoleWindow, the display mode, the
// buffer size and the screen read-back) are looked up by name in kernel32
// and answer 0 when missing.
#include "platform/console_window.h"

#include <windows.h>

#include <cstdio>

#include "platform/win32/library.h"

namespace {

// The frame that console_frame(false) took away, put back by
// console_frame(true).
struct SavedFrame {
    // The window style as it was before console_frame(false) cleared bits from it; it means
    // nothing until saved is true.
    LONG style = 0;
    // Stops a console_frame(true) with no earlier console_frame(false) from writing a style of 0
    // to the window.
    bool saved = false;
};
SavedFrame saved_frame;

// Folds INVALID_HANDLE_VALUE into null, which GetStdHandle also returns when there is no output,
// so callers have one value to test.
HANDLE output_handle() {
    HANDLE h = GetStdHandle(STD_OUTPUT_HANDLE);
    return h == INVALID_HANDLE_VALUE ? nullptr : h;
}

HWND console_hwnd() { return static_cast<HWND>(platform_console_window()); }

// F is the exact function pointer type, calling convention included; nothing checks it against the
// real entry, so a wrong F breaks the call at run time.
template <class F>
F kernel32_entry(const char* name) {
    return win32_system_entry<F>("kernel32.dll", name);
}

}  // namespace

// Finds the window by giving the console a title no other window should have, searching for that
// title and then putting the old one back. The result is null when no window shows the title in
// time.
void* platform_console_window_by_title() {
    char saved[1024] = "";
    GetConsoleTitleA(saved, sizeof saved);
    char unique[64];
    // Tick count and process id together, for example "81234-4120", keep two programs doing this
    // at the same moment apart.
    std::snprintf(unique, sizeof unique, "%d-%d", int(GetTickCount()), int(GetCurrentProcessId()));
    SetConsoleTitleA(unique);
    // The new title reaches the window with a delay; searching at once could miss it.
    Sleep(40);
    HWND found = FindWindowA(nullptr, unique);
    SetConsoleTitleA(saved);
    return found;
}

// Asks the system directly where it can; the title search is slower and changes the title for a
// moment, so it serves only where GetConsoleWindow is missing.
void* platform_console_window() {
    using GetConsoleWindowFn = HWND(WINAPI*)();
    if (auto get = kernel32_entry<GetConsoleWindowFn>("GetConsoleWindow")) return get();
    return platform_console_window_by_title();
}

// Returns 1 once a console window was found, whatever ShowWindow and SetForegroundWindow answered,
// and 0 without one.
int platform_console_show(ConsoleShow how) {
    HWND w = console_hwnd();
    if (!w) return 0;
    // The ShowWindow steps of each way, ending at the first 0; then whether
    // the window takes the focus.
    struct Steps {
        int show[3];
        bool focus;
    };
    // Indexed by the value of how, so the rows must stay in the order of ConsoleShow, and a new
    // way needs its own row.
    static const Steps ways[] = {
        {{SW_SHOW, SW_RESTORE, SW_MAXIMIZE}, true},  // maximise
        {{SW_SHOW, SW_MINIMIZE, 0}, true},           // minimise
        {{SW_SHOW, SW_RESTORE, 0}, false},           // restore
        {{SW_SHOW, SW_RESTORE, 0}, true},            // restore_focus
        {{SW_HIDE, 0, 0}, false},                    // hide
    };
    const Steps& steps = ways[int(how)];
    for (int command : steps.show)
        if (command) ShowWindow(w, command);
    if (steps.focus) SetForegroundWindow(w);
    return 1;
}

int platform_console_visible() {
    HWND w = console_hwnd();
    return w && IsWindowVisible(w) ? 1 : 0;
}

// The window is maximised before the display mode is tried, and stays so when the service is
// missing or refuses; a 0 therefore does not mean that nothing changed.
int platform_console_fullscreen() {
    using SetDisplayModeFn = BOOL(WINAPI*)(HANDLE, DWORD, PCOORD);
    auto set_mode = kernel32_entry<SetDisplayModeFn>("SetConsoleDisplayMode");
    // Without a console window there is nothing to show full screen.
    if (!platform_console_show(ConsoleShow::maximise) || !set_mode) return 0;
    // SetConsoleDisplayMode writes the new buffer size here; the value is not used.
    COORD size = {0, 0};
    HANDLE out = output_handle();
    if (set_mode(out, 1, &size)) return 1;
    return set_mode(out, 2, &size) ? 1 : 0;
}

// Taking the frame away stores the current style in saved_frame first, and putting it back writes
// that style whole, so other style changes made in between are lost.
void platform_console_frame(bool framed) {
    HWND w = console_hwnd();
    if (!w) return;
    if (!framed) {
        LONG style = GetWindowLongA(w, GWL_STYLE);
        saved_frame.style = style;
        saved_frame.saved = true;
        style &= ~LONG(WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX);
        SetWindowLongA(w, GWL_STYLE, style);
        // Windows keeps the old frame on screen until SWP_FRAMECHANGED makes it work the frame out
        // again. The zero position and size are ignored because of SWP_NOMOVE and SWP_NOSIZE.
        SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        ShowScrollBar(w, SB_BOTH, FALSE);
    } else {
        // The scroll bars come back even when no style was saved.
        ShowScrollBar(w, SB_BOTH, TRUE);
        if (saved_frame.saved) {
            SetWindowLongA(w, GWL_STYLE, saved_frame.style);
            SetWindowPos(w, nullptr, 0, 0, 0, 0, SWP_FRAMECHANGED | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        }
    }
}

// Position and size are in pixels and cover the whole window with its frame, not character cells.
int platform_console_move(int x, int y, int width, int height) {
    HWND w = console_hwnd();
    return w && MoveWindow(w, x, y, width, height, TRUE) ? 1 : 0;
}

void platform_console_center() {
    HWND w = console_hwnd();
    if (!w) return;
    RECT window, desktop;
    if (!GetWindowRect(w, &window) || !GetWindowRect(GetDesktopWindow(), &desktop)) return;
    const int width = window.right - window.left, height = window.bottom - window.top;
    // Half of the space left over goes on each side: a desktop 1920 wide and a window 800 wide
    // give x = 560. A window larger than the desktop gets a negative offset and sticks out equally
    // on both sides.
    const int x = desktop.left + (desktop.right - desktop.left - width) / 2;
    const int y = desktop.top + (desktop.bottom - desktop.top - height) / 2;
    SetWindowPos(w, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}

// Sends a null icon for both sizes to the console window with this title. The short wait lets a
// title set just before reach the window.
void platform_console_clear_icons(const char* title) {
    Sleep(20);
    HWND w = FindWindowA("ConsoleWindowClass", title);
    if (!w) return;
    SendMessageA(w, WM_SETICON, ICON_SMALL, 0);
    SendMessageA(w, WM_SETICON, ICON_BIG, 0);
}

// Moves the text inside a rectangle by lines, down when positive and up when negative, and fills
// the uncovered rows with blanks in the fill attribute. False means only that the console could
// not be asked; a rectangle outside the window or a move by 0 lines is a success that does
// nothing.
bool platform_console_scroll_rect(int left, int top, int right, int bottom, int lines, int fill) {
    HANDLE out = output_handle();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!out || !GetConsoleScreenBufferInfo(out, &info)) return false;
    const SMALL_RECT& view = info.srWindow;
    // Clipped to the window; script values may lie anywhere, so the
    // corners are compared as ints before they become console coordinates.
    const int l = left > view.Left ? left : view.Left, r = right < view.Right ? right : view.Right;
    const int t = top > view.Top ? top : view.Top, b = bottom < view.Bottom ? bottom : view.Bottom;
    if (l > r || t > b || lines == 0) return true;
    SMALL_RECT rect = {SHORT(l), SHORT(t), SHORT(r), SHORT(b)};
    const int band = rect.Bottom - rect.Top + 1;
    // Moving by the full height already blanks the rectangle, so larger values are cut to it: rows
    // 5 to 9 make a band of 5, and lines = -8 becomes -5. This also keeps the target row within
    // SHORT.
    if (lines > band) lines = band;
    if (lines < -band) lines = -band;
    COORD to = {rect.Left, SHORT(rect.Top + lines)};
    CHAR_INFO blank;
    blank.Char.AsciiChar = ' ';
    blank.Attributes = WORD(fill);
    // The rectangle is also the clip area, so text moved past its edge is dropped instead of
    // overwriting the cells around it.
    ScrollConsoleScreenBufferA(out, &rect, &rect, to, &blank);
    return true;
}

int platform_console_buffer_size(int cols, int rows) {
    using SetSizeFn = BOOL(WINAPI*)(HANDLE, COORD);
    auto set_size = kernel32_entry<SetSizeFn>("SetConsoleScreenBufferSize");
    if (!set_size) return 0;
    if (cols < 1) cols = 1;
    if (rows < 1) rows = 1;
    // COORD holds 16-bit values; without the limit 40000 would turn into a negative size.
    if (cols > 32767) cols = 32767;
    if (rows > 32767) rows = 32767;
    COORD size = {SHORT(cols), SHORT(rows)};
    return set_size(output_handle(), size) ? 1 : 0;
}

// Reads from the top left cell of the buffer, not of the visible window, and runs on from row to
// row without line breaks: with 80 columns, 200 characters are two rows and 40 cells of the third.
// No terminator is written; the returned count is the only end mark.
int platform_console_read_text(char* out, int max) {
    using ReadTextFn = BOOL(WINAPI*)(HANDLE, LPSTR, DWORD, COORD, LPDWORD);
    auto read = kernel32_entry<ReadTextFn>("ReadConsoleOutputCharacterA");
    if (!read || !out || max <= 0) return 0;
    DWORD got = 0;
    COORD start = {0, 0};
    if (!read(output_handle(), out, DWORD(max), start, &got)) return 0;
    return int(got);
}

bool platform_console_window_cells(int* width, int* height) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    HANDLE out = output_handle();
    if (!out || !GetConsoleScreenBufferInfo(out, &info)) return false;
    // Both corners belong to the window, hence the + 1: columns 0 to 79 are 80 cells.
    if (width) *width = info.srWindow.Right - info.srWindow.Left + 1;
    if (height) *height = info.srWindow.Bottom - info.srWindow.Top + 1;
    return true;
}

// Reads one attribute per cell in the same order as platform_console_read_text, so the same index
// means the same cell in both results.
int platform_console_read_attributes(uint16_t* out, int count) {
    using ReadAttrFn = BOOL(WINAPI*)(HANDLE, LPWORD, DWORD, COORD, LPDWORD);
    auto read = kernel32_entry<ReadAttrFn>("ReadConsoleOutputAttribute");
    if (!read || !out || count <= 0) return 0;
    DWORD got = 0;
    COORD start = {0, 0};
    if (!read(output_handle(), reinterpret_cast<LPWORD>(out), DWORD(count), start, &got)) return 0;
    return int(got);
}

// The counterpart of platform_console_read_attributes: it recolours cells from the top left of the
// buffer and leaves their characters alone. The result may be less than count when the buffer ends
// first.
int platform_console_write_attributes(const uint16_t* attributes, int count) {
    using WriteAttrFn = BOOL(WINAPI*)(HANDLE, const WORD*, DWORD, COORD, LPDWORD);
    auto write = kernel32_entry<WriteAttrFn>("WriteConsoleOutputAttribute");
    if (!write || !attributes || count <= 0) return 0;
    DWORD done = 0;
    COORD start = {0, 0};
    if (!write(output_handle(), reinterpret_cast<const WORD*>(attributes), DWORD(count), start, &done)) return 0;
    return int(done);
}
