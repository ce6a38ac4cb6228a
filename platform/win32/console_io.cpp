// The Win32 console: when standard output is a console, colours, cursor,
// clearing, title, cursor visibility, scrolling and the window size go
// through the console API; text is written in the console's own code page
// (437). When standard output is a pipe or a file the bytes go there
// unchanged and the console operations write nothing.
#include "platform/console_io.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cstring>

namespace {

// Standard output and error are binary from the start: the program writes
// its line ends itself (CR LF where a text needs them), so both builds
// write the same bytes.
[[maybe_unused]] const bool standard_streams_binary = [] {
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    return true;
}();

HANDLE out_handle() { return GetStdHandle(STD_OUTPUT_HANDLE); }

bool console_info(CONSOLE_SCREEN_BUFFER_INFO* info) {
    return GetConsoleScreenBufferInfo(out_handle(), info) != FALSE;
}

bool write_all(const char* data, size_t n) {
    std::fflush(stdout);
    HANDLE h = out_handle();
    if (!h || h == INVALID_HANDLE_VALUE) return false;
    while (n > 0) {
        DWORD step = n > 52224 ? 52224 : DWORD(n);
        DWORD put = 0;
        if (!WriteFile(h, data, step, &put, nullptr) || put == 0) return false;
        data += put;
        n -= put;
    }
    return true;
}

}  // namespace

bool platform_console_available() {
    HANDLE h = out_handle();
    return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

bool platform_console_is_terminal() {
    DWORD mode;
    return GetConsoleMode(out_handle(), &mode) != FALSE;
}

bool platform_console_newline_returns() { return platform_console_is_terminal(); }

// The console shows code page 437 itself: no translation is needed.
bool platform_console_utf8() { return false; }

bool platform_console_write_raw(const char* data, size_t n) { return write_all(data, n); }

bool platform_console_write(const char* data, size_t n) {
    if (platform_console_is_terminal()) SetConsoleOutputCP(437);
    return write_all(data, n);
}

bool platform_console_size(int* columns, int* rows) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!console_info(&info)) return false;
    if (columns) *columns = info.srWindow.Right - info.srWindow.Left + 1;
    if (rows) *rows = info.srWindow.Bottom - info.srWindow.Top + 1;
    return true;
}

bool platform_console_set_colours(int attribute) {
    if (!platform_console_is_terminal()) return false;
    std::fflush(stdout);
    return SetConsoleTextAttribute(out_handle(), WORD(attribute & 0xff)) != FALSE;
}

bool platform_console_move_cursor(int column, int row) {
    if (!platform_console_is_terminal()) return false;
    std::fflush(stdout);
    COORD at = {SHORT(column), SHORT(row)};
    return SetConsoleCursorPosition(out_handle(), at) != FALSE;
}

bool platform_console_clear_screen() {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!console_info(&info)) return false;
    std::fflush(stdout);
    DWORD cells = DWORD(info.dwSize.X) * DWORD(info.dwSize.Y), done = 0;
    COORD home = {0, 0};
    FillConsoleOutputCharacterA(out_handle(), ' ', cells, home, &done);
    FillConsoleOutputAttribute(out_handle(), info.wAttributes, cells, home, &done);
    return SetConsoleCursorPosition(out_handle(), home) != FALSE;
}

bool platform_console_show_cursor(bool visible) {
    CONSOLE_CURSOR_INFO cursor;
    if (!GetConsoleCursorInfo(out_handle(), &cursor)) return false;
    cursor.bVisible = visible ? TRUE : FALSE;
    return SetConsoleCursorInfo(out_handle(), &cursor) != FALSE;
}

bool platform_console_set_title(const char* title) {
    if (!platform_console_is_terminal()) return false;
    return SetConsoleTitleA(title ? title : "") != FALSE;
}

bool platform_console_scroll_rows(int top, int bottom, int lines) {
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!console_info(&info) || bottom < top) return false;
    std::fflush(stdout);
    SMALL_RECT band = {0, SHORT(top), SHORT(info.dwSize.X - 1), SHORT(bottom)};
    COORD to = {0, SHORT(top + lines)};
    CHAR_INFO fill;
    fill.Char.AsciiChar = ' ';
    fill.Attributes = info.wAttributes;
    ScrollConsoleScreenBufferA(out_handle(), &band, &band, to, &fill);
    COORD home = {0, 0};
    return SetConsoleCursorPosition(out_handle(), home) != FALSE;
}

bool platform_console_resize(int columns, int rows) {
    if (!platform_console_is_terminal() || columns < 1 || rows < 1) return false;
    HANDLE h = out_handle();
    CONSOLE_SCREEN_BUFFER_INFO info;
    if (!console_info(&info)) return false;
    COORD size = {SHORT(columns > info.dwSize.X ? columns : info.dwSize.X),
                  SHORT(rows > info.dwSize.Y ? rows : info.dwSize.Y)};
    SetConsoleScreenBufferSize(h, size);
    SMALL_RECT window = {0, 0, SHORT(columns - 1), SHORT(rows - 1)};
    return SetConsoleWindowInfo(h, TRUE, &window) != FALSE;
}
