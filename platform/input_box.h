// The text-entry window: a prompt, an edit field with a default text and
// the buttons Ok and Cancel, with a message loop of its own so that it
// works from a console program. Where the system has no windows
// platform_input_box_available answers false; the caller then asks on the
// console instead.
#pragma once

#include <cstddef>

bool platform_input_box_available();

struct platform_input_box_request {
    void* owner;
    const char* prompt;
    const char* default_text;
    const char* title;
    int x, y, width, height;  // a negative x or y centres; a width or height below 2 takes the default
    int background;           // -1: the button face colour, else a colour value
    bool password;
};

// What the window ended with.
enum class InputBoxAnswer { accepted, cancelled, failed };

// Shows the window until it is closed. accepted: out (outsize bytes) holds
// the text. failed: the window could not be made; the reason has been
// printed.
InputBoxAnswer platform_input_box(const platform_input_box_request& request, char* out, size_t outsize);
