// The text-entry box as a console prompt.
#include "support/inputbox.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "support/console.h"

namespace {
char* last_result = nullptr;
}

void input_box_release() {
    std::free(last_result);
    last_result = nullptr;
}

char* input_box(void*, const char* prompt, const char* default_text, const char* title, int, int, int, int, int,
                int, int16_t password) {
    input_box_release();
    if (console_keyboard_closed()) return nullptr;
    if (title && *title) console_printf("%s\r\n", title);
    std::string label = std::string(prompt ? prompt : "") + " ";
    char text[INPUT_BOX_MAX];
    if (!console_prompt_line(label.c_str(), default_text, text, INPUT_BOX_MAX - 1, password)) return nullptr;
    size_t n = std::strlen(text);
    last_result = static_cast<char*>(std::malloc(n + 1));
    if (last_result) std::memcpy(last_result, text, n + 1);
    return last_result;
}
