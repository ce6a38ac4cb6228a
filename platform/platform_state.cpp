// The one record of the platform layer's state.
#include "platform/platform_state.h"

#include "platform/capture_output.h"
#include "platform/keyboard.h"
#include "platform/sound.h"

platform_state_record platform_state;

void platform_reset_state() {
    while (!platform_state.captures.empty()) capture_output_stop();
#ifndef _WIN32
    platform_sound_shutdown();
    platform_keyboard_release();
#else
    // winmm may be playing from the image the record holds.
    if (platform_state.playback.active || !platform_state.playback.image.empty()) platform_sound_stop();
    platform_win32_forget_children();
#endif
    platform_state = platform_state_record{};
}
