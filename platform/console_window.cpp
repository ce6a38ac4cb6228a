// A terminal has no window of its own and cannot be read back: every
// service of the console window answers its "missing" value.
#ifndef _WIN32  // the Win32 layer is platform/win32/console_window.cpp
#include "platform/console_window.h"

void* platform_console_window() { return nullptr; }
void* platform_console_window_by_title() { return nullptr; }
int platform_console_show(ConsoleShow) { return 0; }
int platform_console_visible() { return 0; }
int platform_console_fullscreen() { return 0; }
void platform_console_frame(bool) {}
int platform_console_move(int, int, int, int) { return 0; }
void platform_console_center() {}
void platform_console_clear_icons(const char*) {}
bool platform_console_scroll_rect(int, int, int, int, int, int) { return false; }
int platform_console_buffer_size(int, int) { return 0; }
int platform_console_read_text(char*, int) { return 0; }
bool platform_console_window_cells(int*, int*) { return false; }
int platform_console_read_attributes(uint16_t*, int) { return 0; }
int platform_console_write_attributes(const uint16_t*, int) { return 0; }
#endif  // _WIN32
