// A pseudo-terminal on standard input and output for console tests: the
// console is opened on it, the keyboard is put into raw mode, and the
// terminal's first output is read away so tests see only their own bytes.
#pragma once

#include <chrono>
#include <cstdlib>
#include <string>

#include "platform/keyboard.h"
#include "platform/pseudo_terminal.h"
#include "support/console.h"

struct TerminalSession {
    pty_session pty;
    bool started = false;
    int first_key_poll = -1;  // what the first key check answered

    // False when no pseudo-terminal can be made here.
    bool start() {
        ::setenv("LC_ALL", "C.UTF-8", 1);
        platform_keyboard_reset();
        started = pty_session_start(&pty, 100, 30);
        if (!started) return false;
        console_open(1);
        // The first key call puts the terminal into raw mode; keys typed
        // before that would be line-edited by the terminal itself.
        first_key_poll = console_kbhit();
        console_gotoxy(1, 1);
        pty_session_read(&pty, 20);
        return true;
    }

    // Reads the terminal's output into seen until text stands there count
    // times, polling every poll_ms, for at most 5 s; false on time-out.
    bool read_until(std::string& seen, const std::string& text, size_t count = 1, int poll_ms = 30) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (;;) {
            size_t found = 0;
            for (size_t pos = 0; (pos = seen.find(text, pos)) != std::string::npos; pos += text.size()) ++found;
            if (found >= count) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            seen += pty_session_read(&pty, poll_ms);
        }
    }

    void stop() {
        if (started) {
            platform_keyboard_reset();
            pty_session_stop(&pty);
            started = false;
        }
        ::unsetenv("LC_ALL");
        reset_text_colour();
    }
};
