// The size of the primary display in pixels.
//
// When a display server is named (DISPLAY or WAYLAND_DISPLAY is set) the
// video subsystem of SDL2 is asked for the primary display's desktop mode.
// Without a display, or when that fails, the setting YAREL_SCREEN_SIZE
// ("WxH", for example "1920x1080") gives the size; without a usable setting
// the size is 1024 x 768.
#pragma once

// Fills width and height (pixels, both above 0).
void platform_primary_display_size(int* width, int* height);

// Reads a "WxH" setting (decimal numbers above 0, "x" or "X" between them,
// nothing else); false, and nothing changed, when the text is not one.
bool platform_parse_display_size(const char* text, int* width, int* height);
