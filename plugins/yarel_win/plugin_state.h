// The drawing plug-in's state in one record: the routine table the program
// handed over, the window and drawing state of `win`, and the SDL backend's
// window, bell player and font engine, or the Win32 backend's window, bell
// and built-in fonts. Each file names its part through a
// reference into this record; reset_plugin_state() closes what is open and
// puts the rest back, keeping the routine table.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "canvas.h"
#include "commands/system/yarel_plugin.h"
#include "glyphs.h"
#include "screen_window.h"

#ifndef _WIN32
struct SDL_Window;
#else
#include "glyph_raster.h"

struct HWND__;  // what HWND points at (<windows.h> with STRICT)
#endif

namespace yarel_win {

constexpr int kCellWidth = 10;
constexpr int kCellHeight = 16;
constexpr Colour kDefaultFg = 0xC0C0C0;
constexpr Colour kDefaultBg = 0x000000;

// The window and drawing state of `win`.
struct WinState {
    Canvas canvas;
    bool open = false;
    bool active = false;
    bool repaint = false;
    bool cursor_visible = true;
    int pen_x = 0, pen_y = 0;
    int cursor_w = kCellWidth;
    Colour fg = kDefaultFg, bg = kDefaultBg;
    GlyphFont cell_font;
    bool cell_font_ready = false;
    std::map<int, GlyphFont> label_fonts;
    // What changed since the window last showed the surface, and whether
    // the window must be shown again whole (it was uncovered or resized).
    bool dirty = false;
    Area damage;
    bool expose_pending = false;
    Area shown_cursor;  // the cursor as last shown (w 0: none)
    bool frame_pending = false;
    std::string frame_path;
    // With YAREL_WIN_PRESENTED=folder every picture shown is also written
    // there as shown-NNNN.png, so that a run can be checked frame by frame.
    std::string presented_folder;
    int presented_count = 0;
    std::chrono::steady_clock::time_point last_poll;
    bool fast = false;  // YAREL_WIN_FAST: every wait a hundredth as long
    // The waits asked for since the window opened, and the times at which
    // the window goes inactive or asks to be repainted (-1: never).
    // 64 bits: a year of milliseconds does not fit a 32-bit long (Windows).
    int64_t waited_ms = 0;
    int64_t inactive_after_ms = -1;
    int64_t repaint_after_ms = -1;
};

#ifndef _WIN32
constexpr int kBellVoices = 8;

// Everything the SDL bell player holds (reset by bell_shutdown).
struct BellPlayerState {
    bool audio_started = false;
    bool device_failed = false;  // not tried again until the player is shut down
    uint32_t device = 0;         // the SDL audio device (0: none)
    bool playing = false;        // the device is open and unpaused
    bool has_device = false;     // a device could be opened once
    std::string loaded_path;
    std::vector<int16_t> samples;  // interleaved stereo at the player's rate
    size_t voice_pos[kBellVoices] = {};
    bool voice_on[kBellVoices] = {};
    float gain = 1.0f;     // the limiter's gain
    bool ringing = false;  // some voice had samples left at the last mix
    uint32_t silent_since = 0;  // SDL ticks when the bell was first found silent, 0: ringing
    BellPlayerState() = default;
    BellPlayerState(const BellPlayerState&) = default;
    BellPlayerState& operator=(const BellPlayerState&) = default;
    // Closes the device when the program ends without unloading the plug-in.
    ~BellPlayerState();
};

// The SDL window.
struct ScreenState {
    bool video_started = false;
    SDL_Window* window = nullptr;
    bool was_hidden = false;
};

// The SDL font engine: started once, stopped when no font is open.
struct TtfEngineState {
    bool started = false;
    int open_fonts = 0;
};
#else
// One size of the built-in font, decoded from the glyph masks.
struct BakedFont {
    int pixels = 0;
    int advance = 0;
    int line_height = 0;
    RasterGlyph glyphs[256];
    bool present[256] = {};
};

// The built-in fonts, decoded on first use.
struct BakedFontsState {
    bool decoded = false;
    std::vector<BakedFont> fonts;
};

// The Win32 window (screen_window_win32.cpp).
struct Win32Screen {
    HWND__* window = nullptr;
    HWND__* parent = nullptr;     // the preview's host window, else null
    bool class_registered = false;
    bool fullscreen = false;
    bool cursor_hidden = false;
    bool minimised = false;
    int client_w = 0, client_h = 0;
    // The last surface shown, with its text cursor, as 0x00RRGGBB pixels
    // (the layout of a 32-bit top-down bitmap).
    std::vector<uint32_t> frame;
    int frame_w = 0, frame_h = 0;
    // What the window procedure saw since the last poll.
    WindowEvents pending;

    void reset() { *this = Win32Screen(); }
};

// The waveOut bell's sound and streams (bell_output_win32.cpp).
struct WaveBell;
#endif

struct PluginState {
    yarelPluginRoutineTable routines = {};
    bool have_routines = false;
    WinState win;
#ifndef _WIN32
    BellPlayerState bell;
    ScreenState screen;
    TtfEngineState ttf;
#else
    BakedFontsState baked;
    Win32Screen screen;
    std::shared_ptr<WaveBell> wave_bell;  // made on first use
#endif
};

extern PluginState plugin;

// Closes the window, the fonts and the bell (as the plug-in's clean-up
// does) and puts every part of the record back to its start, the routine
// table excepted.
void reset_plugin_state();

}  // namespace yarel_win
