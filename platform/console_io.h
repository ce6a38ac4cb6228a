// The console as the program sees it: standard output. When standard
// output is a terminal, colours, cursor moves, clearing, the title, the
// cursor's visibility and the window size go out as ANSI/xterm escape
// sequences; when it is a pipe or a file none of these write anything.
// After the first such sequence the terminal's own colours and a visible
// cursor are put back when the process exits.
//
// Text is written as bytes of code page 437 (the console's code page): to a
// pipe or a file unchanged, to a UTF-8 terminal with the bytes 128..255
// turned into their Unicode characters.
#pragma once

#include <cstddef>
#include <cstdint>

// True when standard output is an open descriptor.
bool platform_console_available();

// True when standard output is a terminal.
bool platform_console_is_terminal();

// True when standard output is a terminal that starts a new line at its
// first column on a line feed (its output processing turns LF into CR LF),
// as the target system's console does by default.
bool platform_console_newline_returns();

// True when the terminal takes UTF-8: the first of LC_ALL, LC_CTYPE and
// LANG that is set and not empty names UTF-8 (any case, with or without the
// dash); with none of them set a terminal is taken as UTF-8.
bool platform_console_utf8();

// Writes n bytes of console text to standard output, flushing the C
// library's standard-output buffer first so that both kinds of output keep
// their order. Code page 437 translation as above. Retries partial writes;
// false when a write failed.
bool platform_console_write(const char* data, size_t n);

// Writes n raw bytes to standard output (no translation), flushing the C
// library's buffer first; false when a write failed.
bool platform_console_write_raw(const char* data, size_t n);

// Window size of the terminal in columns and rows; false when standard
// output is not a terminal or the size cannot be read.
bool platform_console_size(int* columns, int* rows);

// The escape sequences below return false (and write nothing) when standard
// output is not a terminal.
// Colours from a console attribute (foreground low four bits, background
// high four; bit 0 blue, bit 1 green, bit 2 red, bit 3 bright).
bool platform_console_set_colours(int attribute);
// Cursor to a 0-based column and row.
bool platform_console_move_cursor(int column, int row);
// Clears the whole screen in the current colours and homes the cursor.
bool platform_console_clear_screen();
// Shows or hides the cursor.
bool platform_console_show_cursor(bool visible);
// Sets the terminal's window title.
bool platform_console_set_title(const char* title);
// Scrolls the full-width band of rows top..bottom (0-based) by lines:
// positive moves the text down, negative up; the rows uncovered are filled
// in the current colours. The cursor ends at the top left.
bool platform_console_scroll_rows(int top, int bottom, int lines);
// Asks the terminal to resize its window to columns by rows.
bool platform_console_resize(int columns, int rows);

// The SGR colour sequence for an attribute, e.g. "\x1b[93;44m" for 0x1E;
// out needs 16 bytes. Returns the length.
int platform_console_colour_sequence(int attribute, char* out);

// The UTF-8 form of a code page 437 byte (128..255) into out (4 bytes);
// returns its length (1 for bytes below 128, copied unchanged).
int platform_cp437_to_utf8(unsigned char byte, char* out);
