// The desktop around the program: its monitors, the speaker and the
// Print Screen key.
#pragma once

#include <cstdint>

// The number of monitors of the desktop; 0 when the system cannot tell.
int platform_monitor_count();

// Sounds frequency Hz for ms milliseconds and returns after it; without a
// speaker it only waits the time.
void platform_beep(uint32_t frequency, uint32_t ms);

// Synthesises a Print Screen key press: with whole_screen one key-down of
// the key for the whole screen, else Alt+Print Screen for the active
// window. Nothing where the system has no such key.
void platform_press_print_screen(bool whole_screen);
