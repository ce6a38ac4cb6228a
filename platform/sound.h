// Asynchronous playback of WAV sounds through the audio device (SDL2's
// audio subsystem, started on first use). One sound plays at a time: a new
// one replaces the one playing. Sound data are copied, so the caller's
// image may change or go once the call returns.
#pragma once

#include <cstddef>

// Starts playing a WAV file (named with either separator, "C:" standing
// for the root); false when the audio service, the device or the file is
// not usable.
bool platform_sound_play_file(const char* path, bool loop);
// Starts playing a WAV image held in memory; false as above.
bool platform_sound_play_memory(const void* data, size_t size, bool loop);
// Stops any sound.
void platform_sound_stop();
// True while a sound is playing (a looping sound plays until stopped).
bool platform_sound_playing();
