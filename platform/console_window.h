// The console's own window and screen buffer: the services a real console
// has and a terminal lacks. Where the system has no such console (a
// terminal or a pipe) every routine answers its "missing" value: null,
// 0 or false, and changes nothing.
#pragma once

#include <cstdint>

// The console's window: GetConsoleWindow when the system has it, else the
// top-level window found by a unique console title; null when none.
void* platform_console_window();
// The top-level window whose title is the console's after it is set to a
// unique text for a moment (the title is put back); null when none.
void* platform_console_window_by_title();

// The ways of showing the console window.
enum class ConsoleShow {
    maximise,       // show, restore, maximise, focus
    minimise,       // show, minimise, focus
    restore,        // show, restore
    restore_focus,  // show, restore, focus
    hide,
};
// 1 when the window was there to be shown, else 0.
int platform_console_show(ConsoleShow how);
// 1 when the window is visible, else 0.
int platform_console_visible();
// Show, restore, maximise, then the full-screen display mode; 1 when the
// mode was taken, 0 when it failed or the service is missing.
int platform_console_fullscreen();
// framed false: the window loses its caption, menu, sizing frame and
// buttons (the style is saved) and both scroll bars; true: the scroll bars
// come back and a saved style is restored.
void platform_console_frame(bool framed);
// MoveWindow of the console window; 1 when it moved, 0 without a window.
int platform_console_move(int x, int y, int width, int height);
// Moves the window to the middle of the desktop, keeping its size.
void platform_console_center();
// Clears the small and big icons of the console window whose title is
// title, after a moment for the title to arrive.
void platform_console_clear_icons(const char* title);

// Scrolls the 0-based rectangle left..right, top..bottom of the screen
// buffer, clipped to the window, by lines (positive down, negative up),
// filling what it uncovers with blanks in attribute fill. False when the
// console has no screen buffer of its own (nothing happened).
bool platform_console_scroll_rect(int left, int top, int right, int bottom, int lines, int fill);

// The screen buffer to cols by rows (both at least 1); 1 when set.
int platform_console_buffer_size(int cols, int rows);
// Up to max characters of the screen buffer from its start into out
// (which needs max bytes); the count read, 0 when none.
int platform_console_read_text(char* out, int max);
// Width x height of the window; false when unknown.
bool platform_console_window_cells(int* width, int* height);
// The attributes of count cells from the buffer's start into out (count
// 16-bit values); the count read, 0 when none.
int platform_console_read_attributes(uint16_t* out, int count);
// Writes count attributes from the buffer's start; the count written.
int platform_console_write_attributes(const uint16_t* attributes, int count);
