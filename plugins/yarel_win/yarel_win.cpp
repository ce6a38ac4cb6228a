// The drawing plug-in: the script commands `win` (a window of character
// cells drawn with code page 437 glyphs, discs, lines, boxes and the signal
// figure, with its activity and repaint flags and a wait that keeps serving
// the window) and `gongcall` (rings a bell code), and the exports through
// which `lib` loads, links and unloads it.
//
// Everything is drawn into one software surface. A window shows it when
// there is a display; with YAREL_WIN_HEADLESS=1 there is only the surface.
// The window is given the surface only where the script waits (win snooze,
// gongcall), never in the middle of a drawing, and then only the part that
// changed; YAREL_WIN_PRESENTED=folder also writes each picture given.
// YAREL_WIN_SIZE=WxH sets the surface's size, YAREL_WIN_FRAME=file.png
// writes it to a PNG file when the window closes (or the plug-in unloads),
// and YAREL_WIN_FAST=1 makes every wait a hundredth as long.
//
// Without a window nothing ends or repaints the drawing by itself, so two
// settings stand in for the user: YAREL_WIN_INACTIVE_AFTER=ms makes the
// window inactive (as ESC would) and YAREL_WIN_REPAINT_AFTER=ms asks for one
// repaint, each once the waits of win snooze and gongcall since the window
// opened add up to ms milliseconds as the script asked for them (before
// YAREL_WIN_FAST shortens them), so a run is the same on a busy machine.
#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "bell_player.h"
#include "canvas.h"
#include "commands/system/yarel_plugin.h"
#include "glyphs.h"
#include "plugin_state.h"
#include "png_writer.h"
#include "screen_window.h"

using namespace yarel_win;

namespace {

yarelPluginRoutineTable& routines = plugin.routines;
bool& have_routines = plugin.have_routines;

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 720;
constexpr int kPreviewWidth = 200;
constexpr int kPreviewHeight = 160;
constexpr long kLimit = 1000000;
constexpr int64_t kYearMs = 86400000LL * 366;  // coordinates and sizes are clamped to +-this

// Bell timing: beats of one group follow each other quickly, groups are
// parted by a longer pause, and the last beat is left to ring out.
constexpr int kBeatGapMs = 300;
constexpr int kGroupGapMs = 900;
constexpr int kRingOutMs = 900;
constexpr int kMaxBeatsInGroup = 20;
constexpr int kMaxGroups = 20;

WinState& state = plugin.win;

using Clock = std::chrono::steady_clock;

int compare_nocase(const char* a, const char* b) {
    for (;; ++a, ++b) {
        const int x = tolower((unsigned char)*a), y = tolower((unsigned char)*b);
        if (x != y || !x) return x - y;
    }
}

bool env_on(const char* name) {
    const char* v = getenv(name);
    if (!v || !*v) return false;
    return strcmp(v, "0") != 0 && compare_nocase(v, "no") != 0 && compare_nocase(v, "off") != 0 && compare_nocase(v, "false") != 0;
}

bool env_size(int& w, int& h) {
    const char* v = getenv("YAREL_WIN_SIZE");
    if (!v || !*v) return false;
    int a = 0, b = 0;
    char x = 0, extra = 0;
    if (sscanf(v, "%d%c%d%c", &a, &x, &b, &extra) != 3 || (x != 'x' && x != 'X')) return false;
    if (a < 16 || b < 16 || a > 8192 || b > 8192) return false;
    w = a;
    h = b;
    return true;
}

int set_result(yarelInterp* interp, const std::string& text) {
    if (have_routines) routines.setResult(interp, text.c_str(), 0);
    return YAREL_OK;
}

int fail(yarelInterp* interp, const std::string& text) {
    if (have_routines) routines.setResult(interp, text.c_str(), 0);
    return YAREL_ERROR;
}

int set_number(yarelInterp* interp, long value) { return set_result(interp, std::to_string(value)); }

bool parse_number(const char* text, long& out) {
    if (!text) return false;
    while (isspace((unsigned char)*text)) ++text;
    if (!*text) return false;
    char* end = nullptr;
    const double v = strtod(text, &end);
    while (end && isspace((unsigned char)*end)) ++end;
    if (!end || *end || std::isnan(v)) return false;
    out = (long)std::clamp(std::trunc(v), (double)-kLimit, (double)kLimit);
    return true;
}

struct NamedColour {
    const char* name;
    Colour value;
};

// The console's sixteen colours by name, with the usual aliases.
const NamedColour kColours[] = {
    {"black", 0x000000},     {"darkblue", 0x000080},   {"darkgreen", 0x008000}, {"darkcyan", 0x008080},
    {"darkred", 0x800000},   {"darkmagenta", 0x800080}, {"darkyellow", 0x808000}, {"grey", 0xC0C0C0},
    {"gray", 0xC0C0C0},      {"darkgrey", 0x808080},   {"darkgray", 0x808080},  {"blue", 0x0000FF},
    {"green", 0x00FF00},     {"cyan", 0x00FFFF},       {"red", 0xFF0000},       {"magenta", 0xFF00FF},
    {"yellow", 0xFFFF00},    {"white", 0xFFFFFF},
};
const Colour kConsoleColours[16] = {0x000000, 0x000080, 0x008000, 0x008080, 0x800000, 0x800080, 0x808000, 0xC0C0C0,
                                    0x808080, 0x0000FF, 0x00FF00, 0x00FFFF, 0xFF0000, 0xFF00FF, 0xFFFF00, 0xFFFFFF};

bool parse_colour(const char* text, Colour& out) {
    if (!text || !*text) return false;
    if (text[0] == '#') {
        if (strlen(text) != 7) return false;
        for (int i = 1; i < 7; ++i)
            if (!isxdigit((unsigned char)text[i])) return false;
        out = (Colour)strtoul(text + 1, nullptr, 16);
        return true;
    }
    for (const NamedColour& c : kColours)
        if (compare_nocase(c.name, text) == 0) {
            out = c.value;
            return true;
        }
    char* end = nullptr;
    const long n = strtol(text, &end, 10);
    if (end && !*end && n >= 0 && n <= 15) {
        out = kConsoleColours[n];
        return true;
    }
    return false;
}

GlyphFont& cell_font() {
    if (!state.cell_font_ready) {
        state.cell_font = GlyphFont::for_cells(kCellWidth, kCellHeight);
        state.cell_font_ready = true;
    }
    return state.cell_font;
}

GlyphFont& label_font(int points) {
    auto it = state.label_fonts.find(points);
    if (it != state.label_fonts.end()) return it->second;
    return state.label_fonts.emplace(points, GlyphFont::of_pixel_size(label_font_pixels(points))).first->second;
}

// A setting of whole milliseconds, -1 when it is absent or no number.
int64_t env_milliseconds(const char* name) {
    const char* v = getenv(name);
    if (!v || !*v) return -1;
    char* end = nullptr;
    const long long n = strtoll(v, &end, 10);
    if (*end || n < 0) return -1;
    return std::min<int64_t>(n, kYearMs);
}

// The stand-ins for the user, once the script's waits reach their times.
void check_wait_settings() {
    if (!state.open) return;
    if (state.inactive_after_ms >= 0 && state.waited_ms >= state.inactive_after_ms) {
        state.active = false;
        state.inactive_after_ms = -1;
    }
    if (state.repaint_after_ms >= 0 && state.waited_ms >= state.repaint_after_ms) {
        state.repaint = true;
        state.repaint_after_ms = -1;
    }
}

void add_damage(Area& to, const Area& a) {
    if (a.w <= 0 || a.h <= 0) return;
    if (to.w <= 0 || to.h <= 0) {
        to = a;
        return;
    }
    const int x1 = std::max(to.x + to.w, a.x + a.w), y1 = std::max(to.y + to.h, a.y + a.h);
    to.x = std::min(to.x, a.x);
    to.y = std::min(to.y, a.y);
    to.w = x1 - to.x;
    to.h = y1 - to.y;
}

Area cursor_area() {
    if (!state.cursor_visible || !state.active) return Area{};
    return Area{state.pen_x, state.pen_y + kCellHeight - 2, state.cursor_w, 2};
}

// Shows the finished drawing: only what changed since the last time, and
// nothing at all when nothing did. Called where the script waits, so that
// the window never shows a drawing half done (a clear without its redraw).
void present() {
    if (!state.open || (!state.dirty && !state.expose_pending)) return;
    Area changed = state.damage;
    const Area cursor = cursor_area();
    add_damage(changed, state.shown_cursor);
    add_damage(changed, cursor);
    if (state.expose_pending) changed = Area{0, 0, state.canvas.width(), state.canvas.height()};
    if (screen_is_open())
        screen_show(state.canvas, changed, cursor.x, cursor.y, cursor.w, state.fg);
    if (!state.presented_folder.empty()) {
        char name[32];
        snprintf(name, sizeof name, "/shown-%04d.png", ++state.presented_count);
        write_png(state.presented_folder + name, state.canvas);
    }
    state.shown_cursor = cursor;
    state.dirty = false;
    state.expose_pending = false;
    state.damage = Area{};
}

// Takes the window's events; an uncovered window is shown again at the next
// wait.
void serve_window() {
    if (!screen_is_open()) return;
    // The script asks about the window many times a second, right after
    // each short wait: the events read at the end of a wait are still new.
    const Clock::time_point now = Clock::now();
    if (now - state.last_poll < std::chrono::milliseconds(5)) return;
    state.last_poll = now;
    const WindowEvents e = screen_poll();
    if (e.deactivated) state.active = false;
    if (e.repaint_requested) state.repaint = true;
    if (e.exposed) state.expose_pending = true;
}

// After a drawing command: the area it painted (clipped by the surface).
void drawn(int x, int y, int w, int h) {
    state.dirty = true;
    state.frame_pending = true;
    add_damage(state.damage, Area{x, y, w, h});
}

// The setting is read once a window opens; without one, at each wait.
long fast_scaled(long ms) { return (state.open ? state.fast : env_on("YAREL_WIN_FAST")) ? ms / 100 : ms; }

// Waits ms milliseconds while serving the window; with stop_when_inactive,
// returns early once the window has gone inactive.
void wait_serving(long ms, bool stop_when_inactive) {
    ms = std::clamp(ms, 0L, 86400000L);
    if (state.open) {
        state.waited_ms = std::min<int64_t>(state.waited_ms + ms, kYearMs);
        check_wait_settings();
    }
    ms = fast_scaled(ms);
    const Clock::time_point end = Clock::now() + std::chrono::milliseconds(ms);
    // The finished drawing is shown first; then the wait sleeps until its
    // end or the window's next event (without a window, one sleep).
    present();
    bell_idle();
    for (;;) {
        if (stop_when_inactive && state.open && !state.active) return;
        const Clock::time_point now = Clock::now();
        if (now >= end) break;
        if (screen_is_open()) {
            const long left = (long)std::chrono::duration_cast<std::chrono::microseconds>(end - now).count();
            if (screen_wait((int)std::clamp((left + 999) / 1000, 1L, 1000L))) {
                state.last_poll = Clock::time_point();
                serve_window();
                present();
            } else {
                // The wait itself took every event there was.
                state.last_poll = Clock::now();
            }
        } else {
            std::this_thread::sleep_until(end);
        }
    }
    bell_idle();
}

void save_frame() {
    if (state.open && state.frame_pending && !state.frame_path.empty()) {
        write_png(state.frame_path, state.canvas);
        state.frame_pending = false;
    }
}

void close_window() {
    save_frame();
    screen_close();
    state.open = false;
    state.active = false;
    state.repaint = false;
    state.canvas.reset(0, 0);
}

void start_surface(int width, int height) {
    state.canvas.reset(width, height, kDefaultBg);
    state.open = true;
    state.active = true;
    state.repaint = false;
    state.cursor_visible = true;
    state.pen_x = state.pen_y = 0;
    state.fg = kDefaultFg;
    state.bg = kDefaultBg;
    state.dirty = true;
    state.damage = Area{0, 0, width, height};
    state.expose_pending = true;
    state.shown_cursor = Area{};
    state.frame_pending = true;
    const char* frame = getenv("YAREL_WIN_FRAME");
    state.frame_path = frame ? frame : "";
    const char* presented = getenv("YAREL_WIN_PRESENTED");
    state.presented_folder = presented ? presented : "";
    state.presented_count = 0;
    state.waited_ms = 0;
    state.inactive_after_ms = env_milliseconds("YAREL_WIN_INACTIVE_AFTER");
    state.repaint_after_ms = env_milliseconds("YAREL_WIN_REPAINT_AFTER");
    // The window's own settling (its move to full screen) is no request to
    // paint; the first drawing is shown once it is done, at the first wait.
    serve_window();
    state.repaint = false;
    check_wait_settings();
}

int command_create(yarelInterp* interp, int argc, char** argv) {
    state.fast = env_on("YAREL_WIN_FAST");
    bool fullscreen = false;
    for (int i = 2; i < argc; ++i) {
        if (strcmp(argv[i], "-fullscreen") == 0) fullscreen = true;
        else return fail(interp, std::string("win create: unknown option '") + argv[i] + "'");
    }
    close_window();
    int width = kDefaultWidth, height = kDefaultHeight;
    const bool sized = env_size(width, height);
    if (!env_on("YAREL_WIN_HEADLESS")) {
        int window_w = width, window_h = height;
        if (fullscreen) {
            if (!screen_display_size(window_w, window_h)) return set_result(interp, "0");
            if (!sized) {
                // Large displays get the drawing enlarged by a whole factor.
                const int scale = std::max(1, std::min(window_w / kDefaultWidth, window_h / kDefaultHeight));
                width = window_w / scale;
                height = window_h / scale;
            }
        }
        if (!screen_open("Wystane", window_w, window_h, fullscreen)) return set_result(interp, "0");
    }
    start_surface(width, height);
    return set_result(interp, "1");
}

int command_preview(yarelInterp* interp, int argc, char** argv) {
    state.fast = env_on("YAREL_WIN_FAST");
    long handle = 0;
    if (argc != 3 || !parse_number(argv[2], handle)) return fail(interp, "win preview: expected a window handle");
    close_window();
    if (handle <= 0) return set_result(interp, "0");
    if (!env_on("YAREL_WIN_HEADLESS") && !screen_open_preview(handle, kPreviewWidth, kPreviewHeight))
        return set_result(interp, "0");
    start_surface(kPreviewWidth, kPreviewHeight);
    return set_result(interp, "1");
}

bool need_window(yarelInterp* interp, const char* sub) {
    if (state.open) return true;
    fail(interp, std::string("win ") + sub + ": no window is open");
    return false;
}

int wrong_args(yarelInterp* interp, const char* usage) { return fail(interp, std::string("wrong # args: should be \"win ") + usage + "\""); }

int bad_number(yarelInterp* interp, const char* sub, const char* text) {
    return fail(interp, std::string("win ") + sub + ": expected a number but got '" + text + "'");
}

int bad_colour(yarelInterp* interp, const char* sub, const char* text) {
    return fail(interp, std::string("win ") + sub + ": unknown colour '" + text + "'");
}

// Reads count numbers from argv[first...]; false (with the error set) on a bad one.
bool numbers(yarelInterp* interp, const char* sub, char** argv, int first, int count, long* out) {
    for (int i = 0; i < count; ++i)
        if (!parse_number(argv[first + i], out[i])) {
            bad_number(interp, sub, argv[first + i]);
            return false;
        }
    return true;
}

int command_puts(yarelInterp* interp, int argc, char** argv) {
    if (argc < 3) return wrong_args(interp, "puts text ?-size N? ?-nonewline?");
    if (!need_window(interp, "puts")) return YAREL_ERROR;
    bool newline = true;
    long size = 0;
    for (int i = 3; i < argc; ++i) {
        if (strcmp(argv[i], "-nonewline") == 0) {
            newline = false;
        } else if (strcmp(argv[i], "-size") == 0 && i + 1 < argc) {
            if (!parse_number(argv[++i], size) || size < 1 || size > 200)
                return fail(interp, std::string("win puts: bad size '") + argv[i] + "'");
        } else {
            return wrong_args(interp, "puts text ?-size N? ?-nonewline?");
        }
    }
    GlyphFont& font = size > 0 ? label_font((int)size) : cell_font();
    const unsigned char* p = (const unsigned char*)argv[2];
    int x = state.pen_x, y = state.pen_y;
    for (; *p; ++p) {
        if (*p == '\n') {
            x = 0;
            y += font.cell_height();
        } else if (*p == '\r') {
            x = 0;
        } else {
            font.draw(state.canvas, x, y, *p, state.fg, state.bg);
            state.dirty = true;
            add_damage(state.damage, Area{x, y, font.cell_width(), font.cell_height()});
            x += font.cell_width();
        }
    }
    if (newline) {
        state.pen_x = 0;
        state.pen_y = y + font.cell_height();
    } else {
        state.pen_x = x;
        state.pen_y = y;
    }
    state.frame_pending = true;
    return set_result(interp, "");
}

int command_box(yarelInterp* interp, int argc, char** argv) {
    const char* usage = "box col row w h fg ?bg? ?-single? ?-nofill?";
    if (argc < 7) return wrong_args(interp, usage);
    if (!need_window(interp, "box")) return YAREL_ERROR;
    long v[4];
    if (!numbers(interp, "box", argv, 2, 4, v)) return YAREL_ERROR;
    Colour fg = 0, bg = state.bg;
    if (!parse_colour(argv[6], fg)) return bad_colour(interp, "box", argv[6]);
    bool single = false, fill = true, have_bg = false;
    for (int i = 7; i < argc; ++i) {
        if (strcmp(argv[i], "-single") == 0) single = true;
        else if (strcmp(argv[i], "-nofill") == 0) fill = false;
        else if (!have_bg && parse_colour(argv[i], bg)) have_bg = true;
        else if (!have_bg) return bad_colour(interp, "box", argv[i]);
        else return wrong_args(interp, usage);
    }
    const long col = v[0], row = v[1];
    const long w = std::min(v[2], 2000L), h = std::min(v[3], 2000L);
    if (w < 1 || h < 1) return set_result(interp, "");
    GlyphFont& font = cell_font();
    const int cw = font.cell_width(), ch = font.cell_height();
    // Double: ╔ ╗ ╚ ╝ ═ ║; single: ┌ ┐ └ ┘ ─ │.
    const unsigned char tl = single ? 0xDA : 0xC9, tr = single ? 0xBF : 0xBB;
    const unsigned char bl = single ? 0xC0 : 0xC8, br = single ? 0xD9 : 0xBC;
    const unsigned char hz = single ? 0xC4 : 0xCD, vt = single ? 0xB3 : 0xBA;
    // Only the cells that reach into the surface are drawn.
    const long first_r = std::max(0L, -row), last_r = std::min(h, state.canvas.height() / ch + 1 - row);
    const long first_c = std::max(0L, -col), last_c = std::min(w, state.canvas.width() / cw + 1 - col);
    for (long r = first_r; r < last_r; ++r) {
        for (long c = first_c; c < last_c; ++c) {
            const bool top = r == 0, bottom = r == h - 1, left = c == 0, right = c == w - 1;
            unsigned char glyph = 0;
            if (top && left) glyph = tl;
            else if (top && right) glyph = tr;
            else if (top) glyph = hz;
            else if (bottom && left) glyph = bl;
            else if (bottom && right) glyph = br;
            else if (bottom) glyph = hz;
            else if (left || right) glyph = vt;
            const int x = (int)((col + c) * cw), y = (int)((row + r) * ch);
            if (glyph) font.draw(state.canvas, x, y, glyph, fg, bg);
            else if (fill) state.canvas.fill_rect(x, y, cw, ch, bg);
        }
    }
    drawn((int)((col + first_c) * cw), (int)((row + first_r) * ch), (int)((last_c - first_c) * cw),
          (int)((last_r - first_r) * ch));
    return set_result(interp, "");
}

int command_win(yarelInterp* interp, int argc, char** argv) {
    if (argc < 2) return wrong_args(interp, "subcommand ?arg ...?");
    const char* sub = argv[1];
    auto is = [&](const char* name) { return compare_nocase(sub, name) == 0; };

    if (is("create")) return command_create(interp, argc, argv);
    if (is("preview")) return command_preview(interp, argc, argv);
    if (is("columns") || is("rows")) {
        if (argc != 2) return wrong_args(interp, is("rows") ? "rows" : "columns");
        if (!state.open) return set_number(interp, 0);
        return set_number(interp, is("rows") ? state.canvas.height() / kCellHeight : state.canvas.width() / kCellWidth);
    }
    if (is("cursor")) {
        if (argc != 3) return wrong_args(interp, "cursor hide|show");
        if (compare_nocase(argv[2], "hide") == 0) state.cursor_visible = false;
        else if (compare_nocase(argv[2], "show") == 0) state.cursor_visible = true;
        else return fail(interp, std::string("win cursor: expected hide or show but got '") + argv[2] + "'");
        if (state.open) drawn(0, 0, 0, 0);
        return set_result(interp, "");
    }
    if (is("cls")) {
        if (!need_window(interp, "cls")) return YAREL_ERROR;
        state.canvas.clear(kDefaultBg);
        state.pen_x = state.pen_y = 0;
        drawn(0, 0, state.canvas.width(), state.canvas.height());
        return set_result(interp, "");
    }
    if (is("gotoxy") || is("setpos")) {
        const bool cells = is("gotoxy");
        if (argc != 4) return wrong_args(interp, cells ? "gotoxy col row" : "setpos x y");
        long v[2];
        if (!numbers(interp, sub, argv, 2, 2, v)) return YAREL_ERROR;
        state.pen_x = (int)(cells ? v[0] * kCellWidth : v[0]);
        state.pen_y = (int)(cells ? v[1] * kCellHeight : v[1]);
        if (state.open && state.cursor_visible) drawn(0, 0, 0, 0);
        return set_result(interp, "");
    }
    if (is("xpos")) {
        long v;
        if (argc != 3) return wrong_args(interp, "xpos col");
        if (!parse_number(argv[2], v)) return bad_number(interp, "xpos", argv[2]);
        return set_number(interp, v * kCellWidth);
    }
    if (is("ypos")) {
        long v[2] = {0, 0};
        if (argc != 3 && argc != 4) return wrong_args(interp, "ypos row ?offset?");
        if (!numbers(interp, "ypos", argv, 2, argc - 2, v)) return YAREL_ERROR;
        return set_number(interp, v[0] * kCellHeight + v[1]);
    }
    if (is("textcolor")) {
        if (argc > 4) return wrong_args(interp, "textcolor ?fg? ?bg?");
        Colour fg = kDefaultFg, bg = argc == 3 ? state.bg : kDefaultBg;
        if (argc >= 3 && !parse_colour(argv[2], fg)) return bad_colour(interp, "textcolor", argv[2]);
        if (argc == 4 && !parse_colour(argv[3], bg)) return bad_colour(interp, "textcolor", argv[3]);
        state.fg = fg;
        state.bg = bg;
        return set_result(interp, "");
    }
    if (is("puts")) return command_puts(interp, argc, argv);
    if (is("circle")) {
        const char* usage = "circle x y colour size ?-fill?";
        if (argc != 6 && argc != 7) return wrong_args(interp, usage);
        if (!need_window(interp, "circle")) return YAREL_ERROR;
        long xy[2], size = 0;
        Colour c = 0;
        if (!numbers(interp, "circle", argv, 2, 2, xy)) return YAREL_ERROR;
        if (!parse_colour(argv[4], c)) return bad_colour(interp, "circle", argv[4]);
        if (!parse_number(argv[5], size)) return bad_number(interp, "circle", argv[5]);
        const bool filled = argc == 7;
        if (filled && strcmp(argv[6], "-fill") != 0) return wrong_args(interp, usage);
        size = std::min(size, 8192L);
        if (filled) state.canvas.disc((int)xy[0], (int)xy[1], (int)size, c);
        else state.canvas.ring((int)xy[0], (int)xy[1], (int)size, c);
        if (size > 0) drawn((int)xy[0] - (int)size, (int)xy[1] - (int)size, 2 * (int)size + 2, 2 * (int)size + 2);
        return set_result(interp, "");
    }
    if (is("line")) {
        if (argc != 7 && argc != 8) return wrong_args(interp, "line x1 y1 x2 y2 colour ?width?");
        if (!need_window(interp, "line")) return YAREL_ERROR;
        long v[4], width = 1;
        Colour c = 0;
        if (!numbers(interp, "line", argv, 2, 4, v)) return YAREL_ERROR;
        if (!parse_colour(argv[6], c)) return bad_colour(interp, "line", argv[6]);
        if (argc == 8 && !parse_number(argv[7], width)) return bad_number(interp, "line", argv[7]);
        width = std::clamp(width, 1L, 1000L);
        state.canvas.line((int)v[0], (int)v[1], (int)v[2], (int)v[3], (int)width, c);
        const int reach = (int)width + 2;
        drawn((int)std::min(v[0], v[2]) - reach, (int)std::min(v[1], v[3]) - reach,
              (int)std::labs(v[2] - v[0]) + 2 * reach + 1, (int)std::labs(v[3] - v[1]) + 2 * reach + 1);
        return set_result(interp, "");
    }
    if (is("box")) return command_box(interp, argc, argv);
    if (is("para")) {
        if (argc != 10) return wrong_args(interp, "para x y w h a b colour width");
        if (!need_window(interp, "para")) return YAREL_ERROR;
        long v[6], width = 1;
        Colour c = 0;
        if (!numbers(interp, "para", argv, 2, 6, v)) return YAREL_ERROR;
        if (!parse_colour(argv[8], c)) return bad_colour(interp, "para", argv[8]);
        if (!parse_number(argv[9], width)) return bad_number(interp, "para", argv[9]);
        width = std::clamp(width, 1L, 50L);
        // A signal on a diagram: a post standing on the base below (x, y)
        // and a bracket running right from its top towards the lamp.
        const int x = (int)v[0], y = (int)v[1];
        const int arm = (int)std::clamp(v[2], 0L, 200L), rise = (int)std::clamp(v[3], 0L, 200L);
        const int top = y + kCellHeight / 2, foot = y + kCellHeight + kCellHeight / 2;
        state.canvas.line(x, top, x, foot, (int)width, c);
        state.canvas.line(x, top, x + arm + 2, top, (int)width, c);
        state.canvas.line(x - rise / 3, foot, x + rise / 3, foot, (int)width, c);
        const int reach = (int)width + 2;
        drawn(x - rise / 3 - reach, top - reach, arm + 2 + rise / 3 + 2 * reach + 1, foot - top + 2 * reach + 1);
        return set_result(interp, "");
    }
    if (is("active")) {
        if (argc != 2) return wrong_args(interp, "active");
        serve_window();
        return set_result(interp, state.open && state.active ? "1" : "0");
    }
    if (is("paint")) {
        if (argc > 3) return wrong_args(interp, "paint ?reset?");
        long reset = 1;
        if (argc == 3 && !parse_number(argv[2], reset)) return bad_number(interp, "paint", argv[2]);
        serve_window();
        const bool requested = state.open && state.repaint;
        if (reset) state.repaint = false;
        return set_result(interp, requested ? "1" : "0");
    }
    if (is("snooze")) {
        long ms = 0;
        if (argc != 3) return wrong_args(interp, "snooze ms");
        if (!parse_number(argv[2], ms)) return bad_number(interp, "snooze", argv[2]);
        wait_serving(ms, false);
        return set_result(interp, "");
    }
    if (is("close")) {
        if (argc != 2) return wrong_args(interp, "close");
        close_window();
        return set_result(interp, "");
    }
    return fail(interp, std::string("win: unknown subcommand '") + sub + "'");
}

// A bell code: groups of beats parted by "-", such as "3-1" or "1-1-3".
bool parse_code(const char* code, std::vector<int>& groups) {
    groups.clear();
    const char* p = code;
    if (!*p) return false;
    for (;;) {
        if (!isdigit((unsigned char)*p)) return false;
        long n = 0;
        while (isdigit((unsigned char)*p)) {
            n = n * 10 + (*p++ - '0');
            if (n > kMaxBeatsInGroup) return false;
        }
        if (n < 1 || (int)groups.size() >= kMaxGroups) return false;
        groups.push_back((int)n);
        if (!*p) return true;
        if (*p++ != '-') return false;
    }
}

}  // namespace

YAREL_PLUGIN_EXPORT int yarel_win_command(yarelInterp* interp, int argc, char** argv, void*) {
    return command_win(interp, argc, argv);
}

YAREL_PLUGIN_EXPORT int yarel_gongcall_command(yarelInterp* interp, int argc, char** argv, void*) {
    bool quiet = false;
    std::vector<const char*> words;
    for (int i = 1; i < argc; ++i) {
        if (strcmp(argv[i], "-nocomplain") == 0) quiet = true;
        else words.push_back(argv[i]);
    }
    if (words.empty() || words.size() > 2)
        return fail(interp, "wrong # args: should be \"gongcall code ?wavfile? ?-nocomplain?\"");
    std::vector<int> groups;
    if (!parse_code(words[0], groups)) {
        if (quiet) return set_result(interp, "0");
        return fail(interp, std::string("gongcall: bad bell code '") + words[0] + "'");
    }
    if (words.size() == 2 && !bell_load(words[1]) && !quiet)
        return fail(interp, std::string("gongcall: cannot play '") + words[1] + "'");
    const bool sound = words.size() == 2 && bell_audible();
    int beats = 0;
    for (size_t g = 0; g < groups.size(); ++g) {
        for (int b = 0; b < groups[g]; ++b) {
            if (state.open && !state.active) return set_number(interp, beats);
            if (sound) bell_strike();
            ++beats;
            const bool last_of_group = b + 1 == groups[g];
            const bool last = last_of_group && g + 1 == groups.size();
            wait_serving(last ? kRingOutMs : last_of_group ? kGroupGapMs : kBeatGapMs, true);
        }
    }
    return set_number(interp, beats);
}

namespace {
// The loader only reads these lists; the interface hands them over as char**.
constexpr const char* const command_names[] = {"win", "gongcall"};
constexpr const char* const function_names[] = {"yarel_win_command", "yarel_gongcall_command"};
}  // namespace

YAREL_PLUGIN_EXPORT char** _get_command_list(void) { return const_cast<char**>(command_names); }
YAREL_PLUGIN_EXPORT char** _get_function_list(void) { return const_cast<char**>(function_names); }
YAREL_PLUGIN_EXPORT int _get_export_count(void) { return 2; }
YAREL_PLUGIN_EXPORT void _lib_init(void) {}

YAREL_PLUGIN_EXPORT int _export_common_routines(
    yarelPluginGetVar getVar, yarelPluginSetVar setVar, yarelPluginStrcatDynamic strcatDynamic,
    yarelPluginFreeDynamic freeDynamic, yarelPluginGetCallFrame getCallFrame,
    yarelPluginFindCommandIndex findCommandIndex, yarelPluginGetCommand getCommand, yarelPluginTokenise tokenise,
    yarelPluginArgvFree argvFree, yarelPluginSetResult setResult, yarelPluginMalloc malloc_, yarelPluginFree free_,
    yarelPluginArrayGet arrayGet, yarelPluginArraySet arraySet, yarelPluginArgvAppend argvAppend,
    yarelPluginUnsetVar unsetVar, yarelPluginSetOrGetVar setOrGetVar) {
    routines = {getVar,   setVar,  strcatDynamic, freeDynamic, getCallFrame, findCommandIndex,
                getCommand, tokenise, argvFree,    setResult,   malloc_,      free_,
                arrayGet,  arraySet, argvAppend,   unsetVar,    setOrGetVar};
    have_routines = setResult != nullptr;
    return YAREL_PLUGIN_ROUTINE_COUNT;
}

// Before the library is closed: the window, the fonts and the audio device
// go, so that no thread or callback of the audio and video services is left
// pointing into the library's code.
YAREL_PLUGIN_EXPORT int _lib_cleanup(int) {
    close_window();
    state.label_fonts.clear();
    state.cell_font = GlyphFont();
    state.cell_font_ready = false;
    glyph_fonts_shutdown();
    bell_shutdown();
    state.cursor_visible = true;
    state.fg = kDefaultFg;
    state.bg = kDefaultBg;
    return 0;
}

void yarel_win::reset_plugin_state() {
    _lib_cleanup(0);
    const yarelPluginRoutineTable kept = plugin.routines;
    const bool had_routines = plugin.have_routines;
    plugin = PluginState{};
    plugin.routines = kept;
    plugin.have_routines = had_routines;
}

YAREL_PLUGIN_EXPORT int _get_dll_version(void) { return 100; }
YAREL_PLUGIN_EXPORT const char* _get_dll_date(void) { return "2026-12-16"; }
YAREL_PLUGIN_EXPORT const char* _get_dll_comment(void) { return "Wystane drawing window and bell player"; }
