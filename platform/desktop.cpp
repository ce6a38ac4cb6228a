// No monitor count, no speaker and no Print Screen key here: a beep is a
// silent wait of its length.
#ifndef _WIN32  // the Win32 layer is platform/win32/desktop.cpp
#include "platform/desktop.h"

#include <chrono>
#include <thread>

int platform_monitor_count() { return 0; }
void platform_beep(uint32_t, uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
void platform_press_print_screen(bool) {}
#endif  // _WIN32
