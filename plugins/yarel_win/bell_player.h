// The bell of `gongcall`: one WAV sound struck once per beat through the
// audio device. Strikes overlap (each rings out while the next begins), so
// the player mixes them itself. When the audio service, the device or the
// file cannot be had, strikes are silent and the caller keeps its timing.
#pragma once

#include <string>

namespace yarel_win {

// Loads the sound of one beat (kept until another file is asked for);
// false when the file cannot be read as a WAV sound.
bool bell_load(const std::string& path);
// True when a sound is loaded and an audio device can play it.
bool bell_audible();
// Starts one more ring of the loaded sound (opening the device for it).
void bell_strike();
// Called while waiting: closes the device once every ring has died away,
// so that nothing runs while the bell is silent.
void bell_idle();
// Stops every ring, closes the device and stops the audio service.
void bell_shutdown();

}  // namespace yarel_win
