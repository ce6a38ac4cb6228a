// Console primitives over the terminal layer: the console state, colours,
// the cursor and title copies, safe writing, key waits and the line editor.
#include "support/console.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/clock.h"
#include "platform/console_io.h"
#include "platform/console_window.h"
#include "support/strings.h"
#include "platform/keyboard.h"
#include "platform/last_error.h"
#include "support/support_state.h"
#include "support/windows_services.h"

// Keeps an in-process model of the terminal (attribute, title, cursor position) beside the calls
// that change it, so that later questions are answered from the model and not from the terminal.
// Text sent through SafeWriteFileN is cut into pieces, written by the platform layer, and then
// followed by the tracker, which moves the stored cursor. Code that writes straight to the
// platform must therefore set or restore the position itself. Stored positions are 0-based, while
// the public calls use 1-based ones. The line editor and prompts sit on top, using the same writer
// for echo and console_getch for keys.
ConsoleState& console_state = supportState.console.state;

const char* const console_colour_names[16] = {
    "BLACK", "DARKBLUE", "DARKGREEN", "DARKCYAN", "DARKRED", "DARKMAGENTA", "DARKYELLOW", "GREY",
    "DARKGREY", "BLUE", "GREEN", "CYAN", "RED", "MAGENTA", "YELLOW", "WHITE"};

// A reference to the pointer in the support record, so assigning here changes that record.
// SafeWriteFileN calls it after each piece written; null means nobody is listening.
void (*&console_piece_observer)(int64_t bytes) = supportState.console.piece_observer;

// Filled by ConsolePos::move when its flags are 0. They are separate from the saved_x and saved_y
// that each ConsolePos holds.
int32_t& console_saved_x = supportState.console.saved_x;
int32_t& console_saved_y = supportState.console.saved_y;

namespace {

// What the terminal cannot tell us, kept in the support record.
int& current_attribute = supportState.console.current_attribute;
std::string& current_title = supportState.console.current_title;
int& cursor_x = supportState.console.cursor_x;  // 0-based
int& cursor_y = supportState.console.cursor_y;
int& remembered_cursor_size = supportState.console.remembered_cursor_size;  // set by cursor_hide
bool& cursor_visible = supportState.console.cursor_visible;

// Follows the cursor through written text, as the terminal moves it.
void track_text(const char* data, int64_t n) {
    int width = console_width(), height = console_height();
    // A terminal that sends LF as CR LF starts the next line at column 1.
    const bool newline_returns = std::memchr(data, '\n', size_t(n)) && platform_console_newline_returns();
    // Every byte counts as at most one column, apart from a tab. Writers that bypass write_text
    // are not seen here and must put the cursor right themselves.
    for (int64_t i = 0; i < n; ++i) {
        unsigned char c = (unsigned char)data[i];
        switch (c) {
        case '\r': cursor_x = 0; break;
        case '\n':
            if (newline_returns) cursor_x = 0;
            if (cursor_y < height - 1) ++cursor_y;
            break;
        case '\b':
            if (cursor_x > 0) --cursor_x;
            break;
        // Goes to the next multiple of 8 and stops at the last column: from 5 to 8, from 8 to 16,
        // and in an 80-column window from 75 to 79.
        case '\t': cursor_x = (cursor_x / 8 + 1) * 8; if (cursor_x >= width) cursor_x = width - 1; break;
        case '\a': break;
        default:
            // Other control bytes leave the cursor alone, but a zero byte counts as a printed
            // cell.
            if (c < 32 && c != 0) break;
            // Filling the last column wraps at once: with width 80, a character at column 79
            // leaves the cursor at column 0 of the next row, or of the same row when it is already
            // the bottom one.
            if (++cursor_x >= width) {
                cursor_x = 0;
                if (cursor_y < height - 1) ++cursor_y;
            }
        }
    }
}

// Writes console text, following the cursor; false on failure.
bool write_text(const char* data, int64_t n) {
    // The tracker runs only after a successful write, so a failed one leaves the stored position
    // as it was.
    if (!platform_console_write(data, size_t(n))) return false;
    track_text(data, n);
    return true;
}

int parse_number(const char* s) {
    // Reads like the runtime's atol: optional sign, digits, wrapping.
    bool neg = false;
    if (*s == '+' || *s == '-') neg = *s++ == '-';
    // Unsigned arithmetic makes overflow wrap in a defined way: "4294967297" gives 1. Reading
    // stops at the first character that is no digit, so "12.5" gives 12.
    uint32_t v = 0;
    while (*s >= '0' && *s <= '9') v = v * 10u + uint32_t(*s++ - '0');
    return int(neg ? 0u - v : v);
}

// A loose test: digits, signs in any place and at most one dot. A lone "-" passes too, and
// parse_number then reads it as 0.
bool is_number_text(const char* s) {
    int dots = 0;
    for (const char* p = s; *p; ++p) {
        if (*p == '.') {
            if (++dots > 1) return false;
        } else if (!(*p >= '0' && *p <= '9') && *p != '+' && *p != '-') {
            return false;
        }
    }
    return true;
}

// With the console open the text goes through SafeWriteFile, so the cursor is followed. Otherwise
// it goes to stdio and is flushed, because a prompt often has no newline to push it out.
void prompt_out(const char* text) {
    if (console_state.open) {
        SafeWriteFile(text);
    } else {
        std::fputs(text, stdout);
        std::fflush(stdout);
    }
}

}  // namespace

// ---- The console itself ----

int console_open(int16_t force) {
    // Most callers pass 0, which makes repeated calls cheap: an open console is returned without
    // asking the platform again. A nonzero force checks afresh.
    if (console_state.open && !force) return console_state.output;
    // This process never makes a console of its own: standard output is it.
    console_state.input = 0;
    console_state.output = 1;
    console_state.error = 2;
    console_state.window = nullptr;
    console_state.open = platform_console_available() ? 1 : 0;
    if (!console_state.open) set_last_error(6);  // the handle is invalid
    return console_state.open ? console_state.output : -1;
}

// Only clears the flags; standard output itself stays open, and the next console_open can mark the
// console open again.
void console_close() {
    console_state.open = 0;
    console_state.allocated = 0;
}

// ---- Colours and attributes ----

int colour_from_name(const char* name) {
    // No name at all gives 0 (black), while a name that is given but not recognised falls through
    // to 7 (grey).
    if (!name || !*name) return 0;
    if (equals_nocase_ascii(name, "white")) return 15;
    if (equals_nocase_ascii(name, "gray") || equals_nocase_ascii(name, "grey")) return 7;
    if (equals_nocase_ascii(name, "darkgrey") || equals_nocase_ascii(name, "darkgray")) return 8;
    for (int i = 0; i < 16; ++i)
        if (equals_nocase_ascii(name, console_colour_names[i])) return i;
    // The number is returned without a range check, so callers mask it: set_foreground keeps the
    // low four bits, and background_from_name the low eight.
    if (is_number_text(name)) return parse_number(name);
    return 7;
}

// Moves the colour into the background bits: "blue" is 9 and gives 144 (0x90), the form
// set_background expects.
int background_from_name(const char* name) { return (colour_from_name(name) & 0xFF) * 16; }

// The attribute is stored even if no console can be opened, so get_text_attribute still reports
// it. Sixteen bits are kept, but only the low eight reach the terminal.
void set_text_attribute(int attribute) {
    current_attribute = attribute & 0xFFFF;
    if (console_open(0) >= 0) platform_console_set_colours(current_attribute & 0xFF);
}

int get_text_attribute() { return current_attribute; }

// Replaces the low four bits and keeps the rest: 0x1F with colour 12 becomes 0x1C.
void set_foreground(int c) { set_text_attribute((current_attribute & ~0x0F) | (c & 0x0F)); }

void set_background(int bits) { set_text_attribute((current_attribute & ~0xF0) | (bits & 0xF0)); }

void reset_text_colour() { set_text_attribute(7); }

// ---- Window size and cursor ----

int console_width() {
    int c = 0, r = 0;
    // 80 columns, and 24 rows below, stand in when the platform cannot tell the size, so callers
    // always have something to compute with.
    return platform_console_size(&c, &r) ? c : 80;
}

int console_height() {
    int c = 0, r = 0;
    return platform_console_size(&c, &r) ? r : 24;
}

// 1-based, so 0 is free to mean that output is not a terminal and has no cursor position.
int cursor_column() { return platform_console_is_terminal() ? cursor_x + 1 : 0; }

int cursor_row() { return platform_console_is_terminal() ? cursor_y + 1 : 0; }

// Takes 1-based positions, raising smaller values to 1; (1, 1) is stored as (0, 0). The model is
// set here directly because the move does not pass through write_text.
void console_gotoxy(int col, int row) {
    if (col < 1) col = 1;
    if (row < 1) row = 1;
    console_open(0);
    cursor_x = col - 1;
    cursor_y = row - 1;
    platform_console_move_cursor(cursor_x, cursor_y);
}

// Returns 0 and leaves the record untouched when the size is unknown. The edges are inclusive and
// 0-based, the cursor 1-based: an 80 by 24 window gives right 79 and bottom 23.
int console_get_info(ConsoleInfo* info) {
    if (!info) return 0;
    int w = 0, h = 0;
    if (!platform_console_size(&w, &h)) return 0;
    info->left = 0;
    info->top = 0;
    info->right = uint8_t(w - 1);
    info->bottom = uint8_t(h - 1);
    info->attribute = uint8_t(current_attribute);
    info->zero = 0;
    info->full = 255;
    info->height = uint8_t(h);
    info->width = uint8_t(w);
    info->cursor_column = uint8_t(cursor_x + 1);
    info->cursor_row = uint8_t(cursor_y + 1);
    return 1;
}

// A negative attribute clears in the current colours. Any other is used for the clearing only, and
// the text attribute is 7 afterwards, not the earlier one.
void console_clear(char ch, int attribute) {
    console_open(0);
    if (attribute >= 0) set_text_attribute(attribute);
    if (platform_console_is_terminal()) {
        if (ch == ' ' || ch == 0) {
            platform_console_clear_screen();
        } else {
            int w = console_width(), h = console_height();
            std::string row(size_t(w), ch);
            for (int y = 0; y < h; ++y) {
                // Each row is placed explicitly, so the result does not depend on how the terminal
                // wraps a full-width line. These writes bypass the tracker, which is why the
                // stored cursor is set to 0, 0 below.
                platform_console_move_cursor(0, y);
                platform_console_write(row.data(), row.size());
            }
            platform_console_move_cursor(0, 0);
        }
    }
    cursor_x = cursor_y = 0;
    if (attribute >= 0) set_text_attribute(7);
}

void clear_to_eol(char ch) {
    // Filling the screen has no meaning for a pipe or a file.
    if (!platform_console_is_terminal()) return;
    console_open(0);
    int c = cursor_x + 1;
    // The fill leaves the last column alone, since writing there could wrap or scroll the
    // terminal. With width 80 and cursor_x 10 it writes 69 cells, columns 10 to 78; in the last
    // column there is nothing to do.
    int n = console_width() - c;
    if (n <= 0) return;
    std::string fill(size_t(n), ch ? ch : ' ');
    platform_console_write(fill.data(), fill.size());
    // The fill moved the terminal's cursor but not the stored one, so the stored position is still
    // where the cursor belongs.
    platform_console_move_cursor(cursor_x, cursor_y);
}

void cursor_hide() {
    if (cursor_visible) remembered_cursor_size = 25;
    cursor_visible = false;
    platform_console_show_cursor(false);
}

void cursor_show() {
    if (remembered_cursor_size == 0) remembered_cursor_size = 50;
    cursor_visible = true;
    platform_console_show_cursor(true);
}

// ---- Writing ----

int SafeWriteFileN(const char* text, int64_t length) {
    // Returns 1 only when everything was written. After a failure partway through, the earlier
    // pieces are already on the screen and have been tracked.
    if (!text || length < 0) return 0;
    if (console_open(0) < 0) {
        report_last_error("Failed to open the console", 0);
        return 0;
    }
    int64_t done = 0;
    // The body runs once even for length 0, so an empty write still tests the output and still
    // reports a piece of 0 bytes to the observer.
    do {
        int64_t piece = length - done > CONSOLE_WRITE_PIECE ? CONSOLE_WRITE_PIECE : length - done;
        if (!write_text(text + done, piece)) {
            report_last_error("SafeWriteFile: Console not open", 0);
            return 0;
        }
        if (console_piece_observer) console_piece_observer(piece);
        done += piece;
    } while (done < length);
    return 1;
}

int SafeWriteFile(const char* text) {
    if (!text) return 0;
    return SafeWriteFileN(text, int64_t(std::strlen(text)));
}

// Text longer than the buffer is cut on the screen, but the return value is vsnprintf's count, the
// length of the whole text. A formatting error returns its negative count and writes nothing.
int console_printf(const char* format, ...) {
    if (console_open(0) < 0) {
        report_last_error("Failed to open the console", 0);
        return 0;
    }
    if (!format) return 0;
    char buffer[CONSOLE_PRINTF_BUFFER];
    va_list ap;
    va_start(ap, format);
    int count = std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    if (count < 0) return count;
    SafeWriteFile(buffer);
    return count;
}

// Shows control characters instead of obeying them: a bell becomes a space, and any other code
// below 32, newline and tab included, becomes the mask in colour 12 (red).
int print_visible(char mask, const char* format, ...) {
    if (!format) return 0;
    char buffer[1024];
    va_list ap;
    va_start(ap, format);
    int count = std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);
    if (count < 0) return 0;
    // The buffer is measured rather than count trusted, because count can exceed what fitted; at
    // most 1023 characters are shown.
    int len = int(std::strlen(buffer));
    for (int i = 0; i < len; ++i) {
        unsigned char c = (unsigned char)buffer[i];
        if (c == 7) {
            SafeWriteFile(" ");
        } else if (c < 32) {
            int saved = get_text_attribute();
            set_foreground(12);
            SafeWriteFileN(&mask, 1);
            set_text_attribute(saved);
        } else {
            SafeWriteFileN(buffer + i, 1);
        }
    }
    return len;
}

// ---- Title ----

int console_set_title(const char* title) {
    // The copy is what console_get_title answers from, as the terminal is not asked for its title.
    // Null is stored as an empty title.
    current_title = title ? title : "";
    if (current_title.size() > 1023) current_title.resize(1023);
    platform_console_set_title(current_title.c_str());
    return 1;
}

// Copies at most size - 1 bytes, always ends them with a zero, and returns the number copied,
// which may be less than the full title.
int console_get_title(char* out, int size) {
    if (!out || size <= 0) return 0;
    int n = int(current_title.size());
    if (n > size - 1) n = size - 1;
    std::memcpy(out, current_title.data(), size_t(n));
    out[n] = 0;
    return n;
}

void set_console_banner_title() {
    console_set_title("Yarel");
    platform_console_clear_icons("Yarel");
}

// ---- The console window ----

void* console_window_handle() { return platform_console_window(); }
void* find_console_window_by_title() { return platform_console_window_by_title(); }

namespace {
int show_console(ConsoleShow how) {
    console_open(0);
    return platform_console_show(how);
}
}  // namespace

int console_maximise() { return show_console(ConsoleShow::maximise); }
int console_minimise() { return show_console(ConsoleShow::minimise); }
int console_restore() { return show_console(ConsoleShow::restore); }
int console_restore_focus() { return show_console(ConsoleShow::restore_focus); }
int console_hide() { return platform_console_show(ConsoleShow::hide); }
int console_is_visible() { return platform_console_visible(); }
int console_fullscreen() {
    console_open(0);
    return platform_console_fullscreen();
}
void console_set_frame(int mode) { platform_console_frame(mode == 1); }
int console_move_window(int x, int y, int width, int height) { return platform_console_move(x, y, width, height); }
void console_center_window() { platform_console_center(); }
int set_screen_buffer_size(int cols, int rows) {
    return platform_console_buffer_size(cols < 1 ? 1 : cols, rows < 1 ? 1 : rows);
}

int set_console_size(int cols, int rows) {
    if (cols < 1) cols = 1;
    if (rows < 1) rows = 1;
    console_open(0);
    return platform_console_resize(cols, rows) ? 1 : 0;
}

void console_scroll_region(int left, int top, int width, int height, int lines) {
    // The 1-based rectangle. Script values may be anywhere in the 32-bit
    // range, so the corners are worked out in 64 bits.
    int64_t x0 = left < 1 ? 0 : int64_t(left) - 1, y0 = top < 1 ? 0 : int64_t(top) - 1;
    // Both corners are inclusive: left 5 with width 10 gives x0 = 4 and x1 = 13. A width of 0 or
    // less puts x1 before x0, which the terminal path below rejects.
    int64_t x1 = x0 + width - 1, y1 = y0 + height - 1;
    // A console with a screen buffer of its own scrolls any rectangle.
    auto corner = [](int64_t v) { return int(v < -1 ? -1 : v > INT32_MAX ? INT32_MAX : v); };
    if (platform_console_scroll_rect(corner(x0), corner(y0), corner(x1), corner(y1), lines, 8)) return;
    if (!platform_console_is_terminal() || lines == 0) return;
    int w = console_width(), h = console_height();
    // Clipped to the window.
    if (x1 >= w) x1 = w - 1;
    if (y1 >= h) y1 = h - 1;
    if (x0 > x1 || y0 > y1) return;
    // A terminal scrolls whole rows only: a narrower rectangle stays as it is.
    if (x0 != 0 || x1 != w - 1) return;
    // Scrolling by more than the band's height leaves it blank either way.
    int64_t band = y1 - y0 + 1;
    int64_t by = lines;
    // Keeps the sign, which carries the direction: in a band of 5 rows, 100 becomes 5 and -100
    // becomes -5.
    if (by > band) by = band;
    if (by < -band) by = -band;
    int saved = current_attribute;
    // Goes past set_text_attribute on purpose of the model: current_attribute stays unchanged
    // while the rows scroll, and its colours are sent again afterwards.
    platform_console_set_colours(8);
    platform_console_scroll_rows(int(y0), int(y1), int(by));
    platform_console_set_colours(saved & 0xFF);
    platform_console_move_cursor(cursor_x, cursor_y);
}
// The result is allocated with malloc and belongs to the caller. Without wrap it is a plain copy,
// trailing spaces included.
char* wrap_screen_text(const char* screen, int length, int16_t wrap) {
    if (!screen || length < 0) return nullptr;
    std::string text(screen, size_t(length));
    if (wrap) {
        while (!text.empty() && text.back() == ' ') text.pop_back();
        std::string lines;
        for (size_t i = 0; i < text.size(); i += 80) {
            lines.append(text, i, 80);
            // Only a full 80-character piece gets a line end: 100 characters give 80, a break and
            // 20, while exactly 160 give two lines that both end in a break.
            if (i + 80 <= text.size()) lines += "\r\n";
        }
        text.swap(lines);
    }
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

char* read_console_text(int16_t wrap) {
    constexpr int SCREEN_TEXT_MAX = 4000;
    char screen[SCREEN_TEXT_MAX];
    const int n = platform_console_read_text(screen, SCREEN_TEXT_MAX);
    return n > 0 ? wrap_screen_text(screen, n, wrap) : nullptr;
}

// Returns a malloc block the caller must free, or null with the count at 0.
void* read_console_attributes(int* count) {
    if (count) *count = 0;
    int width = 0, height = 0;
    if (!platform_console_window_cells(&width, &height) || width <= 0 || height <= 0) return nullptr;
    const int cells = width * height;
    uint16_t* block = static_cast<uint16_t*>(std::malloc(size_t(cells) * sizeof(uint16_t)));
    if (!block) return nullptr;
    const int got = platform_console_read_attributes(block, cells);
    if (got <= 0) {
        std::free(block);
        return nullptr;
    }
    // Reports the cells actually read, which can be fewer than the block has room for.
    if (count) *count = got;
    return block;
}

int write_console_attributes(const void* block, int count) {
    return platform_console_write_attributes(static_cast<const uint16_t*>(block), count);
}

// A max of 0 or less means no limit. Values below 256 are kept as single bytes and all others
// become '?'; the caller frees the result.
char* wide_to_ansi_dup(const wchar_t* wide, int max) {
    if (!wide) return nullptr;
    size_t n = 0;
    while (wide[n]) ++n;
    if (max > 0 && n > size_t(max)) n = size_t(max);
    char* out = static_cast<char*>(std::malloc(n + 1));
    if (!out) return nullptr;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = uint32_t(wide[i]);
        out[i] = c < 256 ? char(c) : '?';
    }
    out[n] = 0;
    return out;
}

// ---- Keyboard ----

int console_kbhit() { return platform_key_poll() == 1; }

int console_getch() {
    int c = platform_key_read();
    // A failed read is reported as 27, the Escape code, so loops such as the line editor's end
    // instead of spinning on a closed keyboard.
    return c < 0 ? 27 : c;
}

bool console_keyboard_closed() { return platform_key_poll() < 0; }

void console_flush_keys() { platform_key_flush(); }

void console_release_keyboard() { platform_keyboard_release(); }

void console_claim_keyboard() { platform_keyboard_claim(); }

int wait_key_prompt(const char* prompt, int16_t newline) {
    // Keys typed before the prompt are dropped, so only a fresh one answers it.
    console_flush_keys();
    if (prompt) prompt_out(prompt);
    for (;;) {
        int state = platform_key_poll();
        // A negative poll, meaning the keyboard is closed, also ends the wait; console_getch then
        // gives 27 if its read fails.
        if (state != 0) break;
        sleep_ms(50);
    }
    if (newline) prompt_out("\r\n");
    return console_getch();
}

int pause_prompt(const char* prompt) { return wait_key_prompt(prompt, 1); }

// ---- Cursor-position record ----

ConsolePos::ConsolePos() : x(cursor_column()), y(cursor_row()), saved_x(0), saved_y(0) {}

// The flags act in a fixed order: recall (2), move, then save (1). With a saved column of 5, flags
// 2, 4 and 1 together go to column 6 and save 6. In each else-if chain only the first matching
// flag counts, so 4 wins over 8.
void ConsolePos::move(int flags) {
    if (flags == 0) {
        console_saved_x = cursor_column();
        console_saved_y = cursor_row();
        return;
    }
    int col = cursor_column(), row = cursor_row();
    if (flags & 2) {
        col = saved_x;
        row = saved_y;
    }
    if (flags & 4) {
        ++col;
    } else if (flags & 8) {
        if (col > 1) --col;
    } else if (flags & 0x100) {
        col = 1;
    } else if (flags & 0x200) {
        col = console_width();
    }
    if (flags & 0x10) {
        if (row > 1) --row;
    } else if (flags & 0x20) {
        ++row;
    }
    // Flag 1 alone is left out, so saving does not move the cursor.
    if (flags & (2 | 4 | 8 | 0x10 | 0x20 | 0x100 | 0x200)) console_gotoxy(col, row);
    if (flags & 1) {
        saved_x = cursor_column();
        saved_y = cursor_row();
    }
}

// ---- Line input ----

namespace {
int edit_line(char* buffer, int max, int16_t masked, char mask);
}

int console_getstr(char* buffer, int max, int16_t masked, char mask) {
    // Ctrl-C ends the edit (a key), not the program, while the editor runs.
    platform_key_editing(true);
    const int key = edit_line(buffer, max, masked, mask);
    platform_key_editing(false);
    return key;
}

namespace {
int edit_line(char* buffer, int max, int16_t masked, char mask) {
    if (!buffer) return 27;
    // At most 255 characters, which with the closing zero just fill line[256]. The caller's buffer
    // needs room for max characters and the zero.
    if (max > 254) max = 255;
    if (max < 1) max = 1;
    char line[256];
    int len = 0;
    while (len < max && buffer[len]) {
        line[len] = buffer[len];
        ++len;
    }
    line[len] = 0;
    console_open(0);
    if (len > 0) {
        if (masked) {
            std::string shown(size_t(len), mask);
            SafeWriteFile(shown.c_str());
        } else {
            SafeWriteFileN(line, len);
        }
        // Trailing blanks of the initial text are dropped after it is shown, with one backspace
        // each to keep the cursor at the end of the line: "ab" and two spaces leaves it right
        // after the b.
        while (len > 0 && (line[len - 1] == ' ' || line[len - 1] == '\t')) {
            SafeWriteFile("\b");
            line[--len] = 0;
        }
    }
    int key = 0;
    for (;;) {
        int c = console_getch();
        if (c == 13 || c == 9 || c == 27 || c == 3 || c == 26) {
            key = c;
            break;
        }
        if (c == 0) {
            // A 0 announces an extended key whose scan code follows. Code 59 returns 0x3B00, 68
            // counts as Escape, and any other ends the edit with key 0.
            int scan = console_getch();
            key = scan == 59 ? 0x3B00 : scan == 68 ? 27 : 0;
            break;
        }
        if (c == 224) {
            // The second half of the key is read and dropped; left in the queue, it would be taken
            // as typed text.
            console_getch();
            continue;
        }
        if (c == 8) {
            if (len > 0) {
                line[--len] = 0;
                SafeWriteFile("\b \b");
            } else {
                SafeWriteFile("\a");
            }
            continue;
        }
        if (c < 32) continue;
        if (len < max) {
            line[len++] = char(c);
            line[len] = 0;
            char echo = masked ? mask : char(c);
            SafeWriteFileN(&echo, 1);
        } else {
            SafeWriteFile("\a");
        }
    }
    // Cancelling returns before the copy, so the caller's buffer keeps its initial text.
    if (key == 3 || key == 27) return key;
    // An empty line gives 10 whichever other key ended it, which console_prompt_line accepts as a
    // valid empty answer.
    if (len == 0) {
        buffer[0] = 0;
        return 10;
    }
    std::memcpy(buffer, line, size_t(len) + 1);
    return key;
}
}  // namespace

int console_prompt_line(const char* label, const char* initial, char* out, int max, int16_t masked) {
    if (!out) return 0;
    if (max > 255) max = 255;
    if (max < 1) max = 1;
    out[0] = 0;
    // Checked before the label is written, so a closed keyboard leaves no prompt behind; out is
    // already an empty string.
    if (console_keyboard_closed()) return 0;
    char line[256];
    int n = 0;
    for (const char* p = initial ? initial : ""; *p && n < max; ++p) line[n++] = *p;
    line[n] = 0;
    if (label) SafeWriteFile(label);
    int key = console_getstr(line, max, masked, '*');
    SafeWriteFile("\r\n");
    // Only Enter, Tab and the empty-line code 10 accept the text. For 0x3B00 the low byte is 0, so
    // that key is refused, and out stays empty.
    if ((key & 0xFF) != 13 && (key & 0xFF) != 9 && key != 10) return 0;
    std::memcpy(out, line, std::strlen(line) + 1);
    return 1;
}
