// A pseudo-terminal on standard input and output for console tests: the
// console is opened on it, the keyboard is put into raw mode, and the
// terminal's first output is read away so tests see only their own bytes.
#pragma once

#include <cstdlib>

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
