// The one record of the platform layer's state.
#include "platform/platform_state.h"

#include "platform/capture_output.h"
#include "platform/keyboard.h"

platform_state_record platform_state;

void platform_reset_state() {
    while (!platform_state.captures.empty()) capture_output_stop();
#ifndef _WIN32
    platform_sound_shutdown();
    platform_keyboard_release();
#endif
    platform_state = platform_state_record{};
}
