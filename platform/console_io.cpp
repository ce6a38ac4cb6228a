// Standard output as the console: terminal detection, escape sequences and
// the code page 437 translation for UTF-8 terminals.
#include "platform/console_io.h"

#include "platform/platform_state.h"

#include "platform/system_errors.h"


#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef _WIN32  // the Win32 console is platform/win32/console_io.cpp; the text forms below are shared
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

namespace {

// Unicode code points of the code page 437 bytes 128..255.
const uint16_t cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

#ifndef _WIN32

// Writes straight to descriptor 1, past the C library's buffer, so that buffer is flushed first to
// keep earlier printf output ahead of this text. The loop carries on after a short write from the
// first byte not yet taken.
bool write_all(const char* data, size_t n) {
    std::fflush(stdout);
    while (n > 0) {
        ssize_t put = ::write(1, data, n);
        if (put < 0) {
            if (errno == EINTR) continue;
            platform_set_last_error_from_errno();
            return false;
        }
        if (put == 0) return false;
        data += put;
        n -= size_t(put);
    }
    return true;
}

bool names_utf8(const char* v) {
    std::string s;
    for (const char* p = v; *p; ++p) s += char(std::tolower((unsigned char)*p));
    return s.find("utf-8") != std::string::npos || s.find("utf8") != std::string::npos;
}

// Refers to the shared platform state. Once set it stays set here, so the exit handler is
// registered a single time.
bool& terminal_changed = platform_state.terminal_changed;

// Leaves the terminal in its own colours with a visible cursor.
void restore_terminal_look() {
    // Runs at process exit, so it asks again whether descriptor 1 is a terminal: output may have
    // been redirected since the first sequence.
    if (terminal_changed && platform_console_is_terminal()) {
        static const char reset[] = "\x1b[0m\x1b[?25h";
        write_all(reset, sizeof reset - 1);
    }
}

// The escape sequences of this layer pass through here, which keeps them out of pipes and files.
// The flag and the exit handler are set before the write, so even a partly written sequence is
// followed by a reset.
bool write_sequence(const std::string& seq) {
    if (!platform_console_is_terminal()) return false;
    if (!terminal_changed) {
        terminal_changed = true;
        std::atexit(restore_terminal_look);
    }
    return write_all(seq.data(), seq.size());
}

#endif  // _WIN32
}  // namespace

#ifndef _WIN32
bool platform_console_available() { return ::fcntl(1, F_GETFD) != -1; }

bool platform_console_is_terminal() { return ::isatty(1) == 1; }

bool platform_console_newline_returns() {
    termios mode;
    if (::isatty(1) != 1 || ::tcgetattr(1, &mode) != 0) return false;
    // ONLCR has effect only while OPOST is on, so both must be set.
    return (mode.c_oflag & OPOST) && (mode.c_oflag & ONLCR);
}

bool platform_console_utf8() {
    for (const char* name : {"LC_ALL", "LC_CTYPE", "LANG"}) {
        const char* v = std::getenv(name);
        // The first non-empty variable decides even when it names something else: LC_ALL=C with
        // LANG=en_US.UTF-8 gives false.
        if (v && *v) return names_utf8(v);
    }
    return true;
}

#endif  // _WIN32

int platform_cp437_to_utf8(unsigned char byte, char* out) {
    if (byte < 128) {
        out[0] = char(byte);
        return 1;
    }
    unsigned cp = cp437_high[byte - 128];
    // Code points below 0x800 fit two bytes: byte 0x81 is U+00FC and becomes C3 BC.
    if (cp < 0x800) {
        out[0] = char(0xC0 | (cp >> 6));
        out[1] = char(0x80 | (cp & 0x3F));
        return 2;
    }
    // The rest of the table lies below 0x10000, so three bytes are enough: byte 0xC4 is U+2500 and
    // becomes E2 94 80.
    out[0] = char(0xE0 | (cp >> 12));
    out[1] = char(0x80 | ((cp >> 6) & 0x3F));
    out[2] = char(0x80 | (cp & 0x3F));
    return 3;
}

#ifndef _WIN32
bool platform_console_write_raw(const char* data, size_t n) { return write_all(data, n); }

bool platform_console_write(const char* data, size_t n) {
    // Translation is only for a UTF-8 terminal; pipes, files and other terminals get the bytes as
    // they are.
    if (!platform_console_is_terminal() || !platform_console_utf8()) return write_all(data, n);
    // Translate in bounded steps so a large text needs no large copy.
    char out[4096 + 8];
    size_t used = 0;
    for (size_t i = 0; i < n; ++i) {
        used += size_t(platform_cp437_to_utf8((unsigned char)data[i], out + used));
        // At most 4095 bytes are held before a character is added and it takes at most three, so
        // used never passes 4098 and stays inside the buffer's eight spare bytes.
        if (used >= 4096) {
            if (!write_all(out, used)) return false;
            used = 0;
        }
    }
    return used == 0 || write_all(out, used);
}

bool platform_console_size(int* columns, int* rows) {
    struct winsize ws;
    // Some terminals report a size of zero when they don't know it; that counts as a failure, and
    // the outputs are left untouched.
    if (::ioctl(1, TIOCGWINSZ, &ws) != 0 || ws.ws_col == 0 || ws.ws_row == 0) return false;
    if (columns) *columns = ws.ws_col;
    if (rows) *rows = ws.ws_row;
    return true;
}

#endif  // _WIN32

int platform_console_colour_sequence(int attribute, char* out) {
    // The console's bit 0 is blue and bit 2 red; ANSI has them the other way.
    auto ansi = [](int c) { return ((c & 1) << 2) | (c & 2) | ((c & 4) >> 2); };
    int fg = attribute & 15, bg = (attribute >> 4) & 15;
    // Bright colours start at 90 and 100 instead of 30 and 40. For 0x4F the foreground 15 gives 97
    // and the background 4 (red) gives 41, so the text is "\x1b[97;41m". The longest result has
    // nine characters and fits the 16 bytes.
    int f = (fg & 8 ? 90 : 30) + ansi(fg);
    int b = (bg & 8 ? 100 : 40) + ansi(bg);
    return std::snprintf(out, 16, "\x1b[%d;%dm", f, b);
}

#ifndef _WIN32
bool platform_console_set_colours(int attribute) {
    char seq[16];
    platform_console_colour_sequence(attribute, seq);
    return write_sequence(seq);
}

bool platform_console_move_cursor(int column, int row) {
    // Negative positions are moved to the edge. The sequence takes the row first and counts from
    // 1, so column 4, row 2 is sent as "3;5".
    if (column < 0) column = 0;
    if (row < 0) row = 0;
    return write_sequence("\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H");
}

// Erasing the screen leaves the cursor where it was, so a separate home sequence follows.
bool platform_console_clear_screen() { return write_sequence("\x1b[2J\x1b[H"); }

bool platform_console_show_cursor(bool visible) {
    return write_sequence(visible ? "\x1b[?25h" : "\x1b[?25l");
}

bool platform_console_set_title(const char* title) {
    std::string seq = "\x1b]0;";
    // Control characters would end or break the sequence.
    for (const char* p = title ? title : ""; *p; ++p)
        if ((unsigned char)*p >= 32 && *p != 127) seq += *p;
    // The BEL ends the title sequence; without it the terminal would take later output as part of
    // the title. A null title sends an empty one.
    seq += '\a';
    return write_sequence(seq);
}

bool platform_console_resize(int columns, int rows) {
    // The sequence wants rows before columns: 80 columns by 25 rows goes out as "8;25;80".
    return write_sequence("\x1b[8;" + std::to_string(rows) + ";" + std::to_string(columns) + "t");
}

bool platform_console_scroll_rows(int top, int bottom, int lines) {
    if (lines == 0 || top < 0 || bottom < top) return false;
    // Widened before negation, because the lowest int has no positive counterpart in an int. For
    // top 2, bottom 9 and lines -3 the margins are "3;10r" and the scroll is "3S", upwards; a
    // positive count uses "T".
    long long n = lines < 0 ? -(long long)lines : lines;
    // Margins on the rows, scroll, margins off again (which homes the cursor).
    return write_sequence("\x1b[" + std::to_string(top + 1) + ";" + std::to_string(bottom + 1) + "r\x1b[" +
                          std::to_string(n) + (lines < 0 ? "S" : "T") + "\x1b[r");
}
#endif  // _WIN32
