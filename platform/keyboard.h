// The keyboard: standard input when it is a terminal, read in raw mode
// (no echo, no line buffering) and decoded into the key codes of the
// console runtime: a plain key is one code; an extended key is two codes,
// a prefix of 0 (function keys) or 224 (cursor and editing keys) followed
// by its scan code (for example Up is 224 then 72, F1 is 0 then 59).
// Enter reads as 13, the terminal's erase key as 8, Ctrl-C as 3 and Ctrl-Z
// as 26 (raw mode makes them keys, not signals, until a program claims the
// keyboard: then Ctrl-C ends it outside the line editor); a lone Escape byte
// (nothing following within a few milliseconds) is Escape, 27.
//
// When standard input is not a terminal, or the terminal has reached its
// end, there is no keyboard: nothing waits, and the readers below say so at
// once.
#pragma once

#include <cstddef>

// 1 when a key code is waiting, 0 when none is, -1 when there is no
// keyboard. Never waits longer than a few milliseconds (to complete an
// escape sequence).
int platform_key_poll();

// The next key code, waiting for one; -1 at once when there is no keyboard
// (or it ends while waiting).
int platform_key_read();

// Drops every key code already typed.
void platform_key_flush();

// Puts the terminal back into its normal (line-editing, echoing) mode, for
// readers of whole lines from standard input; the next key call enters raw
// mode again. Also run at process exit.
void platform_keyboard_release();

// Takes the terminal into raw mode now, before any key is read, so that
// keys typed while the program runs are not echoed (a console shows a key
// only when a reader echoes it), and makes Ctrl-C end the program, as it
// ends a console program.
void platform_keyboard_claim();

// While on (the line editor runs), Ctrl-C is a key (3) even after the
// keyboard was claimed.
void platform_key_editing(bool on);

// Forgets the keyboard state (the raw-mode record and pending codes) after
// restoring the terminal, so that a new standard input is looked at afresh.
void platform_keyboard_reset();

// Decodes terminal input bytes into key codes. in/n are the bytes; at_end
// says no more bytes follow soon (so a trailing lone Escape, or an
// unfinished sequence, is complete). Writes at most out_max codes into out
// and sets *out_count; returns how many input bytes were consumed (bytes of
// an unfinished sequence are left when at_end is false). Unknown sequences
// are dropped whole.
size_t platform_decode_keys(const unsigned char* in, size_t n, bool at_end,
                            int* out, size_t out_max, size_t* out_count);
