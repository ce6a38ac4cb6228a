// The window that shows the drawing surface: a full-screen window (a
// borderless one at the display's size where the desktop's full screen is
// not honoured), a window of a given size, or the small preview window. It
// shows the surface scaled to fit, keeping its shape, and turns the
// window's events into the two things the script asks about: whether the
// window is still active and whether it asked to be painted again.
#pragma once

#include <string>

#include "canvas.h"

namespace yarel_win {

struct WindowEvents {
    bool deactivated = false;      // ESC, SPACE, a mouse click or closing
    bool repaint_requested = false;
    bool exposed = false;          // the window must be shown again
};

// Size of the main display, false when the video service cannot start.
bool screen_display_size(int& width, int& height);

// Opens the window; false (with nothing left open) when it cannot.
bool screen_open(const std::string& title, int width, int height, bool fullscreen);
// Opens the screensaver preview for the window of the given handle: where
// the system lets one program draw into another's window, a child window
// filling it, which goes (and makes the preview inactive) when that window
// goes; elsewhere a small window of its own of width x height. False (with
// nothing left open) when the handle names no window or nothing can open.
bool screen_open_preview(long handle, int width, int height);
bool screen_is_open();
// Size of the window's drawing area in pixels.
void screen_size(int& width, int& height);
// A rectangle of canvas pixels.
struct Area {
    int x = 0, y = 0, w = 0, h = 0;
};

// Copies the changed area of the canvas to the window (the whole canvas
// when the area covers it or the window must be shown again), with a text
// cursor (an underline of cursor_w x 2 pixels at cursor_x, cursor_y) when
// cursor_w is above 0. The area must hold the cursor's old and new places.
void screen_show(const Canvas& canvas, const Area& changed, int cursor_x, int cursor_y, int cursor_w,
                 Colour cursor_colour);
// Handles the window's pending events.
WindowEvents screen_poll();
// Sleeps until the window has an event or ms milliseconds have passed;
// true when an event waits to be read by screen_poll.
bool screen_wait(int ms);
// Closes the window and stops the video service.
void screen_close();

}  // namespace yarel_win
