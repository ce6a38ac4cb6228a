// The text-entry window: a prompt, an edit field with a default text and
// Ok/Cancel. This system shows it as a console prompt while standard input
// is a terminal (Enter accepts, Escape cancels); otherwise it is cancelled
// at once.
#pragma once

#include <cstdint>

// Longest result text.
constexpr int INPUT_BOX_MAX = 256;

// The entered text, or null when cancelled. The result belongs to the
// input box: it stays valid until the next call, which frees it (callers
// copy it and never free it).
char* input_box(void* owner, const char* prompt, const char* default_text, const char* title,
                int x, int y, int width, int height, int unused, int background, int16_t password);

// Frees the last result (also done by the next input_box call).
void input_box_release();
