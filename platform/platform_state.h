// The state of the platform layer in one record: the output captures, the
// last-error cell, the runtime's random state, and on POSIX systems the
// terminal's look and keyboard mode, the version services, the children
// started without waiting and the stack limit once asked, and on Windows the
// version services put in place, the children not waited for yet, the sound
// playing and the last system error text. Each file names its part through
// a reference into this record, so platform_reset_state() puts all of it
// back.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <cstdio>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/os_version.h"

#ifndef _WIN32
#include <sys/types.h>
#include <termios.h>
#endif

// One output capture: fd 1 as it was, and the file it points at now.
struct platform_capture {
    int saved_fd;
    FILE* file;
};

#ifndef _WIN32
struct platform_sound_record;  // the sound's worker, lock and device (sound.cpp)
struct SdlEntryPoints;         // sdl_library.h

// The keyboard over a terminal on standard input.
struct platform_keyboard_record {
    bool raw = false;          // the terminal is in raw mode
    bool interrupts = false;   // Ctrl-C ends the program (claimed keyboard)
    bool editing = false;      // the line editor runs: Ctrl-C is a key
    bool ended = false;        // the terminal has hung up or reached its end
    termios saved{};           // its mode before raw mode
    std::deque<int> codes;     // decoded, not yet read
    std::string bytes;         // read, not yet decoded (an unfinished sequence)
    bool exit_hook_set = false;
};

// No version services exist on this system.
inline constexpr platform_version_services platform_no_version_services = {nullptr, nullptr, false, nullptr, nullptr};
#else
// The sound winmm plays (platform/win32/sound.cpp): its image when it came
// from memory (the system plays from it), when it started and how long it
// lasts, in milliseconds of GetTickCount.
struct platform_win32_playback_record {
    std::vector<char> image;
    unsigned long started = 0;
    unsigned long length_ms = 0;
    bool looping = false;
    bool active = false;
};
#endif

struct platform_state_record {
    std::vector<platform_capture> captures;
    uint32_t last_error_code = 0;
    uint32_t crt_state = 1;  // the runtime's rand() state
#ifndef _WIN32
    bool terminal_changed = false;  // colours or the cursor were changed
    platform_keyboard_record keyboard;
    const platform_version_services* version_services = &platform_no_version_services;
    std::vector<pid_t> detached_children;  // reaped as they end
    size_t stack_limit_bytes = 0;          // 0 until first asked
    // The sound player, made on first use.
    std::shared_ptr<platform_sound_record> sound;
    // SDL's entry points: looked up on first use (on the main thread, before
    // the sound's worker starts); sdl_loaded -1 until then, 0 when missing.
    int sdl_loaded = -1;
    std::shared_ptr<SdlEntryPoints> sdl;
#else
    // Version services put in place of the system's own (null: the system's).
    const platform_version_services* version_services = nullptr;
    // The process handles of children started and not yet waited for, by
    // process id, so that their exit codes stay readable.
    std::map<int, void*> open_children;
    platform_win32_playback_record playback;
    // The system's text for the last code beyond the program's own table.
    std::string system_error_text;
#endif
};

extern platform_state_record platform_state;

// Puts the record back to its values at process start. Output captures
// still running are ended first, the sound's worker is stopped and a
// terminal in raw mode is given its mode back; on Windows the sound stops
// and the handles of children not waited for are closed.
void platform_reset_state();

#ifndef _WIN32
// Stops a sound, its worker thread and SDL's audio (sound.cpp).
void platform_sound_shutdown();
#else
// Closes the handles of the children not waited for (win32/process_control.cpp).
void platform_win32_forget_children();
#endif
