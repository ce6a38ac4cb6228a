// Console primitives: one cached console state, colour names and text
// attributes, cursor and window control, safe writing of large texts, the
// key-wait prompts, the console line editor and a cursor-position record.
//
// The console is standard output. On a terminal the attribute, cursor and
// title changes go out as escape sequences; the program keeps its own copy
// of the current attribute, the title and the cursor position, because a
// terminal cannot be read back. On a pipe or a file nothing but text is
// written, and the cursor cannot be read (its readers answer 0 or false).
//
// All positions that callers see are 1-based; the console's own are 0-based.
#pragma once

#include <cstdint>
#include <cstdio>

// Process-wide console state.
struct ConsoleState {
    int16_t allocated;  // this process allocated its console
    int16_t open;       // the output handle is valid
    int input;          // standard input, output and error descriptors (-1 unset)
    int output;
    int error;
    void* window;       // the console window: none on this system (null)
};
extern ConsoleState& console_state;  // in the support record (support_state.h)

// Colour values 0..15.
enum ConsoleColour : int {
    BLACK = 0, DARKBLUE, DARKGREEN, DARKCYAN, DARKRED, DARKMAGENTA, DARKYELLOW, GREY,
    DARKGREY, BLUE, GREEN, CYAN, RED, MAGENTA, YELLOW, WHITE
};
// The 16 colour names in value order.
extern const char* const console_colour_names[16];

// The 11-byte record of console_get_info.
struct ConsoleInfo {
    uint8_t left, top, right, bottom;  // window, 0-based
    uint8_t attribute;                 // current attribute
    uint8_t zero;                      // 0
    uint8_t full;                      // 255
    uint8_t height, width;             // window rows and columns
    uint8_t cursor_column, cursor_row; // 1-based
};

// Largest piece SafeWriteFile hands to the system in one call, and the size
// of console_printf's buffer.
constexpr int CONSOLE_WRITE_PIECE = 52224;
constexpr int CONSOLE_PRINTF_BUFFER = 10204;

// ---- The console itself ----

// Returns the output descriptor; opens (caches the handles of) the console
// when it is not open or force is set. -1 when standard output is not
// usable.
int console_open(int16_t force);
// Clears open and allocated.
void console_close();

// ---- Colours and attributes ----

// Empty or null 0; "white" 15; "gray"/"grey" 7; "darkgrey"/"darkgray" 8;
// the 16 names (any case); a number (signs and one "." allowed) its integer
// value; anything else 7.
int colour_from_name(const char* name);
// The low 8 bits of colour_from_name times 16 (the background half).
int background_from_name(const char* name);
void set_text_attribute(int attribute);
int get_text_attribute();
// Foreground c (low four bits), background kept.
void set_foreground(int c);
// Background bits (already shifted, 0x10..0xF0), foreground kept.
void set_background(int bits);
// Attribute 7 (grey on black).
void reset_text_colour();

// ---- Window size and cursor ----

// Visible window size; 80 and 24 when the console cannot be read.
int console_width();
int console_height();
// 1-based cursor column and row; 0 when the cursor cannot be read.
int cursor_column();
int cursor_row();
// Cursor to (col, row), values below 1 counting as 1.
void console_gotoxy(int col, int row);
// Fills the record; 1, or 0 when the console cannot be read.
int console_get_info(ConsoleInfo* info);
// Fills the screen with ch in the current attribute (attribute >= 0: in
// that attribute, and the attribute is 7 afterwards) and homes the cursor.
void console_clear(char ch, int attribute);
// Writes ch (blank when 0) from the cursor column c for width - c columns
// (79 - c when the width is unknown); the cursor stays where it was.
void clear_to_eol(char ch);
void cursor_hide();
void cursor_show();

// ---- Writing ----

// Writes the text to the console in pieces of at most CONSOLE_WRITE_PIECE
// bytes until all is written; 1, or 0 for a null text or a failure (which
// is reported through report_last_error).
int SafeWriteFile(const char* text);
// Same for a text of a given length (may hold NUL bytes).
int SafeWriteFileN(const char* text, int64_t length);
// Formats into CONSOLE_PRINTF_BUFFER characters (cut there) and writes it;
// returns the formatting count, 0 when the console cannot be opened.
int console_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into 1024 characters and prints character by character: BEL as a
// blank, other characters below 32 as mask in colour 12, the rest as they
// are. Returns the length.
int print_visible(char mask, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Test hook: called with the size of every piece SafeWriteFile writes.
extern void (*&console_piece_observer)(int64_t bytes);

// ---- Title ----

// Sets the console title (kept by the program; sent to a terminal). 1.
int console_set_title(const char* title);
// Copies the title (at most size - 1 characters) into out; its length.
int console_get_title(char* out, int size);
// Title "Yarel".
void set_console_banner_title();

// ---- The console window (a terminal has none: each answers 0) ----

void* console_window_handle();
void* find_console_window_by_title();
int console_maximise();
int console_minimise();
int console_restore();
int console_restore_focus();
int console_hide();
int console_is_visible();
int console_fullscreen();
void console_set_frame(int mode);
// Moves the window (MoveWindow); 1 when it moved.
int console_move_window(int x, int y, int width, int height);
void console_center_window();
// The screen buffer to cols by rows (sizes below 1 become 1); 1 when set,
// 0 without a screen buffer of its own.
int set_screen_buffer_size(int cols, int rows);
// Window size (sizes below 1 become 1): asks the terminal to resize; 1 when
// the request went out, 0 when the output is no terminal.
int set_console_size(int cols, int rows);
// Scrolls the 1-based rectangle (clipped to the window) by lines (negative
// up), filling with blanks in attribute 8. A terminal scrolls whole rows
// only, so only a rectangle as wide as the window moves; on a pipe or a
// file nothing happens.
void console_scroll_region(int left, int top, int width, int height, int lines);
// Reading the screen back: up to 4000 characters from the buffer's start
// (with wrap: trailing blanks removed and CR LF after every 80); the
// window's cell attributes (16 bits each) and their count; writing them
// back from the buffer's start. Null / 0 on a terminal.
char* read_console_text(int16_t wrap);
// The text of read_console_text from length bytes of screen: a new heap
// string, with wrap as above; null for a null screen.
char* wrap_screen_text(const char* screen, int length, int16_t wrap);
void* read_console_attributes(int* count);
int write_console_attributes(const void* block, int count);

// Converts a wide text to the ANSI code page (characters above 255 become
// "?") into a new heap string, cut to max characters when max > 0; null for
// a null text.
char* wide_to_ansi_dup(const wchar_t* wide, int max);

// ---- Keyboard ----

// Nonzero when a key is waiting.
int console_kbhit();
// The next key code (extended keys as 0 or 224, then the scan code), waiting
// for one; 27 (Escape) at once when there is no keyboard.
int console_getch();
// True when there is no keyboard: standard input is not a terminal or is
// at its end. Key-wait loops test this beside console_kbhit, so that they
// end at once (and then read 27 from console_getch).
bool console_keyboard_closed();
// Drops every pending key.
void console_flush_keys();
// Puts the terminal back into line mode before reading lines from standard
// input (the next key call switches back).
void console_release_keyboard();
// Takes the keyboard for the program at once, so that keys typed while it
// runs are not echoed to the console (only a reader shows what it reads)
// and Ctrl-C ends it (the line editor still reads Ctrl-C as a key).
void console_claim_keyboard();

// Drains pending keys, prints the prompt, waits for a key (polling every
// 50 ms), prints CR LF when newline is set and returns the key read (27
// when there is no keyboard).
int wait_key_prompt(const char* prompt, int16_t newline);
int pause_prompt(const char* prompt);

// ---- Cursor-position record ----

// The process-wide position saved by ConsolePos::move(0).
extern int32_t& console_saved_x;
extern int32_t& console_saved_y;

class ConsolePos {
public:
    int32_t x, y;              // current 1-based position when made
    int32_t saved_x, saved_y;  // saved with flag 1
    ConsolePos();
    // 0: save the cursor process-wide; 2: to the saved position; 4 right,
    // 8 left, 0x100 column 1, 0x200 last column; 0x10 up, 0x20 down; 1:
    // saves the current position in the object.
    void move(int flags);
};

// ---- Line input ----

// The console line editor: edits buffer (max 1..255 characters) and returns
// the ending key (13 Enter, 9 Tab, 27 Escape, 3 Ctrl-C, 26 Ctrl-Z, 0x3B00
// F1, 27 for F10, 0 other function keys; 10 for an empty line). Escape and
// Ctrl-C leave the buffer as it was. buffer needs max + 1 bytes.
int console_getstr(char* buffer, int max, int16_t masked, char mask);

// A one-line console prompt for the dialogs: prints label, edits a line
// that starts as initial (at most max characters, 1..255; out needs max + 1
// bytes; masked echoes "*") and prints CR LF. 1 when accepted with Enter or
// Tab, 0 when cancelled or when there is no keyboard (then at once, without
// printing).
int console_prompt_line(const char* label, const char* initial, char* out, int max, int16_t masked);
