// The keyboard on Win32: the console runtime's _kbhit and _getch when
// standard input is a console (they give the key codes directly, 0 or 224
// before an extended key's scan code); no keyboard otherwise.
#include "platform/keyboard.h"

#include <windows.h>
#include <conio.h>

namespace {
bool have_keyboard() {
    DWORD mode;
    return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != FALSE;
}
}  // namespace

int platform_key_poll() {
    if (!have_keyboard()) return -1;
    return _kbhit() ? 1 : 0;
}

int platform_key_read() {
    if (!have_keyboard()) return -1;
    return _getch();
}

void platform_key_flush() {
    if (!have_keyboard()) return;
    while (_kbhit()) _getch();
}

void platform_keyboard_release() {}

void platform_keyboard_reset() {}

// The console runtime's _getch never echoes, so there is nothing to take
// before the first key.
void platform_keyboard_claim() {}

// The line editor reads Ctrl-C as the key 3: the console stops turning it
// into the interrupt while the editor runs.
void platform_key_editing(bool on) {
    HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
    DWORD mode;
    if (!GetConsoleMode(in, &mode)) return;
    SetConsoleMode(in, on ? (mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT)) : (mode | ENABLE_PROCESSED_INPUT));
}
