// The text-entry box: the system's window, or a console prompt where there
// are no windows.
#include "support/inputbox.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/input_box.h"
#include "support/console.h"
#include "support/support_state.h"

namespace {
// A reference to the shared pointer, so input_box and input_box_release work on the same single
// result.
char*& last_result = supportState.last_input_box_result;

char* copy_answer(const char* text) {
    size_t n = std::strlen(text);
    char* copy = static_cast<char*>(std::malloc(n + 1));
    if (copy) std::memcpy(copy, text, n + 1);
    return copy;
}
}  // namespace

void input_box_release() {
    std::free(last_result);
    last_result = nullptr;
}

char* input_box(void* owner, const char* prompt, const char* default_text, const char* title, int x, int y, int width,
                int height, int, int background, int16_t password) {
    // The earlier result goes first, so it is dead even when this call is cancelled or fails.
    input_box_release();
    if (platform_input_box_available()) {
        const platform_input_box_request request = {owner, prompt, default_text, title, x, y,
                                                    width, height, background, password != 0};
        char text[INPUT_BOX_MAX + 1];
        if (platform_input_box(request, text, sizeof text) != InputBoxAnswer::accepted) return nullptr;
        // The local buffer ends with this call, so a heap copy is returned. If that allocation
        // fails, the null result looks the same as a cancel.
        return last_result = copy_answer(text);
    }
    if (console_keyboard_closed()) return nullptr;
    if (title && *title) console_printf("%s\r\n", title);
    // A std::string must not be built from a null pointer, so a missing prompt becomes an empty
    // one.
    std::string label = std::string(prompt ? prompt : "") + " ";
    char text[INPUT_BOX_MAX];
    if (!console_prompt_line(label.c_str(), default_text, text, INPUT_BOX_MAX - 1, password)) return nullptr;
    return last_result = copy_answer(text);
}
